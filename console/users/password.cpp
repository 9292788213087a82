#include "password.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace velmora {

namespace {

constexpr auto kBase64 = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;

struct Hashed {
    long long iterations = 0;
    QByteArray salt;
    QByteArray key;
};

// Standard Base64; any character outside it (blanks, the URL alphabet,
// misplaced padding) makes the value clear text.
bool decodeBase64(const QString &text, QByteArray &out)
{
    auto result = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return false;
    out = std::move(*result);
    return true;
}

bool parseHashed(const QString &stored, Hashed &h)
{
    const QStringList fields = stored.split(u'$');
    if (fields.size() != 4 || fields[0] != QLatin1String(kPasswordScheme))
        return false;
    const QString &count = fields[1];
    if (count.isEmpty())
        return false;
    for (QChar c : count)
        if (c < u'0' || c > u'9')
            return false;
    if (!decodeBase64(fields[2], h.salt) || h.salt.size() != kPasswordSaltBytes)
        return false;
    if (!decodeBase64(fields[3], h.key) || h.key.size() != kPasswordKeyBytes)
        return false;
    // Digits only, so a failed conversion can only mean "too large".
    bool ok = false;
    h.iterations = count.toLongLong(&ok);
    if (!ok)
        h.iterations = kMaxPasswordIterations + 1;
    return true;
}

QByteArray derive(const QByteArray &utf8, const QByteArray &salt, int iterations)
{
    QByteArray key(kPasswordKeyBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), static_cast<int>(utf8.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(),
                          kPasswordKeyBytes, reinterpret_cast<unsigned char *>(key.data()))
        != 1)
        return {};
    return key;
}

void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size()
           && CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

} // namespace

PasswordForm passwordForm(const QString &stored)
{
    if (stored.isEmpty())
        return PasswordForm::Empty;
    Hashed h;
    return parseHashed(stored, h) ? PasswordForm::Hashed : PasswordForm::ClearText;
}

QString HashPassword(const QString &typed) { return HashPassword(typed, kPasswordIterations); }

QString HashPassword(const QString &typed, int iterations)
{
    if (typed.isEmpty())
        return {};
    if (iterations < 1 || iterations > kMaxPasswordIterations)
        throw std::invalid_argument("password iteration count out of range");
    QByteArray salt(kPasswordSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kPasswordSaltBytes) != 1)
        throw std::runtime_error("no random source for the password salt");
    QByteArray utf8 = typed.toUtf8();
    QByteArray key = derive(utf8, salt, iterations);
    wipe(utf8);
    if (key.isEmpty())
        throw std::runtime_error("password hashing failed");
    const QString stored = QLatin1String(kPasswordScheme) + u'$' + QString::number(iterations) + u'$'
                           + QString::fromLatin1(salt.toBase64(kBase64)) + u'$'
                           + QString::fromLatin1(key.toBase64(kBase64));
    wipe(key);
    return stored;
}

bool VerifyPassword(const QString &typed, const QString &stored)
{
    switch (passwordForm(stored)) {
    case PasswordForm::Empty:
        return typed.isEmpty();
    case PasswordForm::ClearText:
        return typed.size() == stored.size()
               && CRYPTO_memcmp(typed.utf16(), stored.utf16(),
                                static_cast<size_t>(stored.size()) * sizeof(char16_t))
                      == 0;
    case PasswordForm::Hashed:
        break;
    }
    Hashed h;
    parseHashed(stored, h);
    if (h.iterations < 1 || h.iterations > kMaxPasswordIterations)
        return false;
    QByteArray utf8 = typed.toUtf8();
    QByteArray key = derive(utf8, h.salt, static_cast<int>(h.iterations));
    wipe(utf8);
    const bool match = !key.isEmpty() && sameBytes(key, h.key);
    wipe(key);
    return match;
}

} // namespace velmora
