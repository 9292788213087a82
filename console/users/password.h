#pragma once

#include <QString>

namespace velmora {

// Stored form of a user's password (column 密码 of 用户设置):
//  - empty: no password; only an empty entry matches;
//  - hashed: "<tag>$<iterations>$<salt>$<key>", PBKDF2-HMAC-SHA-256 with a
//    16-byte random salt and a 32-byte key, both Base64 without padding;
//  - anything else: a clear-text password from older databases, replaced by
//    its hash at the user's next successful login.
enum class PasswordForm { Empty, Hashed, ClearText };

// Scheme tag of the hashed form.
inline constexpr char kPasswordScheme[] = "pbkdf2-sha256";
// Iterations of every new hash. Each value stores its own count, so raising
// this later leaves existing passwords valid.
inline constexpr int kPasswordIterations = 600000;
// A stored count above this is refused instead of computed: a damaged or
// planted row must not freeze the console for minutes at a login.
inline constexpr long long kMaxPasswordIterations = 5000000;

inline constexpr int kPasswordSaltBytes = 16;
inline constexpr int kPasswordKeyBytes = 32;

PasswordForm passwordForm(const QString &stored);

// The stored value for a typed text: empty for empty, otherwise a new hash
// with a fresh salt. Throws std::runtime_error when no random salt or key can
// be made (nothing must be stored then).
QString HashPassword(const QString &typed);
// The same with a chosen count, for tests and the benchmark.
QString HashPassword(const QString &typed, int iterations);

// Whether a typed text matches a stored value, by its form. Hashed values
// with a count of 0 or above kMaxPasswordIterations never match.
bool VerifyPassword(const QString &typed, const QString &stored);

} // namespace velmora
