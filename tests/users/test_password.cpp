#include "users/password.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace velmora;

namespace {

// Made with an independent PBKDF2 implementation: salt bytes 0..15, UTF-8
// password "密码Ab", 1000 iterations.
const QString kKnown1000 =
    "pbkdf2-sha256$1000$AAECAwQFBgcICQoLDA0ODw$6u+KPJa5H6+mrPSchn2pqonWuH0ogP1xW2YpMCPXF1w";
// The same key over the UTF-16 bytes of the password: what a missing UTF-8
// conversion would have stored.
const QString kKnownUtf16 =
    "pbkdf2-sha256$1000$AAECAwQFBgcICQoLDA0ODw$xDZrc4ZHUAdkZIcbhytGLuTqrPSDD4clEhZSFXk3XN0";
// The right key for "right" at one iteration above the ceiling.
const QString kOverCeiling =
    "pbkdf2-sha256$5000001$AAECAwQFBgcICQoLDA0ODw$OvgYIWt1yAg0nDnLrGbA9rDaY4bhCYwrNNe8tD32R40";
const QString kSalt16 = "AAECAwQFBgcICQoLDA0ODw";
const QString kKey32 = "6u+KPJa5H6+mrPSchn2pqonWuH0ogP1xW2YpMCPXF1w";

const char *formName(PasswordForm f)
{
    switch (f) {
    case PasswordForm::Empty: return "empty";
    case PasswordForm::Hashed: return "hashed";
    case PasswordForm::ClearText: return "clear";
    }
    return "?";
}

} // namespace

TEST(Password, ThreeStoredFormsAgainstTypedTexts)
{
    // A cheap count keeps this table fast; the real count is covered below.
    const QString hashed = HashPassword("Secret1", 1000);
    const QString hashedCjk = HashPassword("密码Ab", 1000);
    struct Case {
        QString stored;
        PasswordForm form;
        QString typed;
        bool match;
    };
    const Case cases[] = {
        {"", PasswordForm::Empty, "", true},
        {"", PasswordForm::Empty, "x", false},
        {"", PasswordForm::Empty, " ", false},
        {"Secret1", PasswordForm::ClearText, "Secret1", true},
        {"Secret1", PasswordForm::ClearText, "secret1", false},
        {"Secret1", PasswordForm::ClearText, "Secret1 ", false},
        {"Secret1", PasswordForm::ClearText, "Secret", false},
        {"Secret1", PasswordForm::ClearText, "", false},
        {hashed, PasswordForm::Hashed, "Secret1", true},
        {hashed, PasswordForm::Hashed, "sECRET1", false},
        {hashed, PasswordForm::Hashed, "Secret1 ", false},
        {hashed, PasswordForm::Hashed, "", false},
        // The stored text itself is not the password.
        {hashed, PasswordForm::Hashed, hashed, false},
        {hashedCjk, PasswordForm::Hashed, "密码Ab", true},
        {hashedCjk, PasswordForm::Hashed, "密码ab", false},
        {kKnown1000, PasswordForm::Hashed, "密码Ab", true},
        {kKnown1000, PasswordForm::Hashed, "密码AB", false},
        {kKnownUtf16, PasswordForm::Hashed, "密码Ab", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(("stored \"" + c.stored + "\" typed \"" + c.typed + "\"").toStdString());
        EXPECT_STREQ(formName(passwordForm(c.stored)), formName(c.form));
        EXPECT_EQ(VerifyPassword(c.typed, c.stored), c.match);
    }
}

TEST(Password, EveryHashHasItsOwnSaltAndTheStoredLayout)
{
    EXPECT_EQ(HashPassword(""), "");
    const QString a = HashPassword("同一个密码");
    const QString b = HashPassword("同一个密码");
    EXPECT_NE(a, b);
    for (const QString &stored : {a, b}) {
        SCOPED_TRACE(stored.toStdString());
        EXPECT_EQ(passwordForm(stored), PasswordForm::Hashed);
        EXPECT_TRUE(VerifyPassword("同一个密码", stored));
        const QStringList f = stored.split(u'$');
        ASSERT_EQ(f.size(), 4);
        EXPECT_EQ(f[0], kPasswordScheme);
        EXPECT_LE(f[0].size(), 16);
        EXPECT_EQ(f[1], QString::number(kPasswordIterations));
        // 16 and 32 bytes in Base64 without padding.
        EXPECT_EQ(f[2].size(), 22);
        EXPECT_EQ(f[3].size(), 43);
        EXPECT_FALSE(stored.contains(u'='));
        EXPECT_LE(stored.size(), 100);
    }
    EXPECT_NE(a.split(u'$')[2], b.split(u'$')[2]);
    EXPECT_FALSE(VerifyPassword("同一个密", a));
}

TEST(Password, CurrentGuidanceIterationCount)
{
    EXPECT_GE(kPasswordIterations, 600000);
    EXPECT_LT(kPasswordIterations, kMaxPasswordIterations);
}

TEST(Password, MalformedHashedValuesAreClearTextOrRefused)
{
    struct Case {
        const char *what;
        QString stored;
        PasswordForm form;
    };
    const Case cases[] = {
        {"three fields", "pbkdf2-sha256$1000$" + kSalt16, PasswordForm::ClearText},
        {"five fields", kKnown1000 + "$", PasswordForm::ClearText},
        {"other tag", "pbkdf2-sha512$1000$" + kSalt16 + "$" + kKey32, PasswordForm::ClearText},
        {"tag in capitals", "PBKDF2-SHA256$1000$" + kSalt16 + "$" + kKey32, PasswordForm::ClearText},
        {"empty count", "pbkdf2-sha256$$" + kSalt16 + "$" + kKey32, PasswordForm::ClearText},
        {"signed count", "pbkdf2-sha256$+1000$" + kSalt16 + "$" + kKey32, PasswordForm::ClearText},
        {"negative count", "pbkdf2-sha256$-1000$" + kSalt16 + "$" + kKey32, PasswordForm::ClearText},
        {"count with blank", "pbkdf2-sha256$ 1000$" + kSalt16 + "$" + kKey32, PasswordForm::ClearText},
        {"count in hex", "pbkdf2-sha256$0x3e8$" + kSalt16 + "$" + kKey32, PasswordForm::ClearText},
        {"bad base64 salt", "pbkdf2-sha256$1000$AAECAwQFBgc*CQoLDA0ODw$" + kKey32, PasswordForm::ClearText},
        {"url alphabet key", "pbkdf2-sha256$1000$" + kSalt16 + "$6u-KPJa5H6-mrPSchn2pqonWuH0ogP1xW2YpMCPXF1w",
         PasswordForm::ClearText},
        {"non-ascii in key", "pbkdf2-sha256$1000$" + kSalt16 + "$6u+KPJa5H6+mrPSchn2pqonWuH0ogP1xW2YpMCPXF1密",
         PasswordForm::ClearText},
        {"15-byte salt", "pbkdf2-sha256$1000$AAECAwQFBgcICQoLDA0O$" + kKey32, PasswordForm::ClearText},
        {"31-byte key", "pbkdf2-sha256$1000$" + kSalt16 + "$AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHg",
         PasswordForm::ClearText},
        {"33-byte key",
         "pbkdf2-sha256$1000$" + kSalt16 + "$AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8g",
         PasswordForm::ClearText},
        {"empty salt and key", "pbkdf2-sha256$1000$$", PasswordForm::ClearText},
        {"zero count", "pbkdf2-sha256$0$" + kSalt16 + "$" + kKey32, PasswordForm::Hashed},
        {"huge count", "pbkdf2-sha256$4000000000$" + kSalt16 + "$" + kKey32, PasswordForm::Hashed},
        {"count beyond 64 bits", "pbkdf2-sha256$99999999999999999999999$" + kSalt16 + "$" + kKey32,
         PasswordForm::Hashed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_STREQ(formName(passwordForm(c.stored)), formName(c.form));
        // Hashed or not, none of these is a password that "密码Ab" or an empty
        // entry opens, and none hangs: the absurd counts are not computed.
        EXPECT_FALSE(VerifyPassword("密码Ab", c.stored));
        EXPECT_FALSE(VerifyPassword("", c.stored));
        // Clear text matches exactly itself; a hashed value never does.
        EXPECT_EQ(VerifyPassword(c.stored, c.stored), c.form == PasswordForm::ClearText);
    }
}

TEST(Password, PaddedBase64StillCountsAsHashed)
{
    const QString padded = "pbkdf2-sha256$1000$" + kSalt16 + "==$" + kKey32 + "=";
    EXPECT_EQ(passwordForm(padded), PasswordForm::Hashed);
    EXPECT_TRUE(VerifyPassword("密码Ab", padded));
}

TEST(Password, CountAboveTheCeilingIsRefusedEvenWithTheRightKey)
{
    EXPECT_EQ(passwordForm(kOverCeiling), PasswordForm::Hashed);
    EXPECT_FALSE(VerifyPassword("right", kOverCeiling));
    EXPECT_THROW(HashPassword("x", static_cast<int>(kMaxPasswordIterations) + 1), std::invalid_argument);
    EXPECT_THROW(HashPassword("x", 0), std::invalid_argument);
}
