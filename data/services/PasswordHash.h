#pragma once
// Passwords of the People table. A password is never stored: the new stored
// form is a salted slow hash (libsodium's Argon2 string, with its salt and
// limits inside the text); the legacy 32-bit hash is still computed so that
// a user who has only that one can log in once and be moved to the new form.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QtGlobal>

// Sum of Count bytes at Address, each taken as 0 to 255 (wraps at 32 bits).
quint32 SumBytes(const void* Address, int Count);
// Base to the power Exponent by repeated 32-bit multiplication that wraps
// (Exponent 0 gives 1).
quint32 IntPower(quint32 Base, int Exponent);
// The legacy hash of the first Length bytes of Text; 0 for an empty text or a
// Length of 0. A Length beyond the text counts only the text's bytes.
qint32 PasswordHash(quint32 Seed, const QByteArray& Text, quint16 Length);
// Whether the stored legacy value (the People field's value: null, empty
// text, or an integer) is the legacy hash of Text. A null, empty or
// unreadable value counts as 0, so an empty password matches it.
[[nodiscard]] bool CheckPasswordHash(const QString& Text, const QVariant& Stored);

namespace kest {

// The seed every program passes to the legacy hash.
inline constexpr quint32 PasswordHashSeed = 0x5EED1357u;

// The bytes the legacy hash is taken over: the password in Windows-1252, the
// code page the legacy hashes were made in ("?" for a character it lacks).
QByteArray legacyPasswordBytes(const QString& password);

// The text to store for a new password: a salted slow hash, or empty for an
// empty password (no password). Throws when the system cannot hash (memory).
QString makePasswordHash(const QString& password);

// The outcome of a log-in check.
struct PasswordCheck {
    bool accepted = false;
    // Not empty when the caller must store this text as the user's new hash
    // and clear the legacy value: a legacy hash matched, or the stored hash
    // was made with weaker limits than today's.
    QString newHash;
};

// Checks a typed password against what the People row stores: the new hash
// text when there is one, otherwise the legacy value (see CheckPasswordHash).
// A row with neither accepts only an empty password; a rejected password
// never asks for a store.
PasswordCheck verifyPassword(const QString& typed, const QString& storedHash, const QVariant& storedLegacy);

} // namespace kest
