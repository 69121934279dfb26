/*
 * Turns passwords into stored hashes and checks typed ones at log-in. Two schemes meet here: a
 * 32-bit legacy value built from byte sums, and libsodium's salted hash text. verifyPassword picks
 * the scheme by what the row holds, and on a legacy match it calls makePasswordHash so that the
 * caller can move the user over. The legacy path goes through legacyPasswordBytes, since its sums
 * run over Windows-1252 bytes, while the new path hashes UTF-8.
 */
#include "PasswordHash.h"

#include "platform/sys/Exceptions.h"
#include "platform/sys/TextCodec.h"

#include <QHash>
#include <sodium.h>

namespace {

void ensureSodium()
{
    // The static runs sodium_init once, even with several threads arriving together. It returns 1
    // when the library was already set up, so only a negative result is a failure, and that result
    // is kept: later calls throw again.
    static const int ready = sodium_init();
    if (ready < 0) {
        throw Exception(QStringLiteral("The password library cannot be initialised."));
    }
}

// The legacy value of a People row, read the forgiving way the log-in always
// read it: anything that is not an integer counts as 0.
qint32 storedLegacyValue(const QVariant& stored)
{
    if (stored.isNull() || !stored.isValid()) {
        return 0;
    }
    bool ok = false;
    // " -12 " gives -12; "abc" and 3000000000, which does not fit 32 bits, give 0.
    const qint32 value = stored.toString().trimmed().toInt(&ok);
    return ok ? value : 0;
}

qint32 legacyHashOf(const QString& text)
{
    const QByteArray bytes = kest::legacyPasswordBytes(text);
    return PasswordHash(kest::PasswordHashSeed, bytes, quint16(bytes.size()));
}

} // namespace

quint32 SumBytes(const void* Address, int Count)
{
    const auto* bytes = static_cast<const unsigned char*>(Address);
    quint32 sum = 0;
    for (int i = 0; i < Count; ++i) {
        sum += bytes[i];
    }
    return sum;
}

quint32 IntPower(quint32 Base, int Exponent)
{
    quint32 result = 1;
    for (int i = 0; i < Exponent; ++i) {
        result *= Base;
    }
    return result;
}

// Combines sums over the whole text, its first half and its first third, with all arithmetic
// wrapping at 32 bits. For Seed 1 and "abc", a is 294 + 1 = 295, b is 97 and c is 97 + 1 = 98, so
// the result is 295^5 + 98 - 97^2, wrapped. Stored values depend on each of these steps, so
// changing one stops old passwords from matching.
qint32 PasswordHash(quint32 Seed, const QByteArray& Text, quint16 Length)
{
    const int length = qMin(int(Length), int(Text.size()));
    if (length == 0) {
        return 0;
    }
    // The seed's bytes, least significant first, as they lay in memory.
    const unsigned char seedBytes[4] = {quint8(Seed), quint8(Seed >> 8), quint8(Seed >> 16), quint8(Seed >> 24)};
    const quint32 seedSum = SumBytes(seedBytes, 4);
    const quint32 a = SumBytes(Text.constData(), length) + seedSum;
    const quint32 b = SumBytes(Text.constData(), length / 2);
    const quint32 c = SumBytes(Text.constData(), length / 3) + seedSum;
    return qint32(IntPower(a, 5) + c - IntPower(b, 2));
}

bool CheckPasswordHash(const QString& Text, const QVariant& Stored)
{
    return storedLegacyValue(Stored) == legacyHashOf(Text);
}

namespace kest {

QByteArray legacyPasswordBytes(const QString& password)
{
    // Windows-1252 is Latin-1 but for 0x80..0x9F; the decoder knows that range.
    static const QHash<char16_t, char> high = [] {
        QHash<char16_t, char> map;
        for (int b = 0x80; b < 0xA0; ++b) {
            map.insert(decodeText(QByteArray(1, char(b))).at(0).unicode(), char(b));
        }
        return map;
    }();
    QByteArray bytes;
    bytes.reserve(password.size());
    for (const QChar ch : password) {
        const char16_t c = ch.unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            bytes.append(char(c));
        } else {
            // A character outside the 16-bit range arrives as two surrogates and so adds two "?".
            bytes.append(high.value(c, '?'));
        }
    }
    return bytes;
}

QString makePasswordHash(const QString& password)
{
    if (password.isEmpty()) {
        return QString();
    }
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw Exception(QStringLiteral("Not enough memory to hash the password."));
    }
    // libsodium ends the text with a zero byte inside the buffer, which is where fromLatin1 stops.
    return QString::fromLatin1(out);
}

PasswordCheck verifyPassword(const QString& typed, const QString& storedHash, const QVariant& storedLegacy)
{
    PasswordCheck check;
    // A stored hash decides alone: when it does not match, the legacy value is not tried.
    if (!storedHash.isEmpty()) {
        ensureSodium();
        const QByteArray hash = storedHash.toLatin1();
        const QByteArray utf8 = typed.toUtf8();
        check.accepted = crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
        // Rehashing needs the typed password, so it can happen only here, after a match.
        if (check.accepted
            && crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                              crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
            check.newHash = makePasswordHash(typed);
        }
        return check;
    }
    const qint32 legacy = storedLegacyValue(storedLegacy);
    if (legacy == 0) {
        // No password at all. A non-empty password whose legacy hash happens
        // to be 0 must not open such an account.
        check.accepted = typed.isEmpty();
        return check;
    }
    check.accepted = legacyHashOf(typed) == legacy;
    if (check.accepted) {
        // Never empty here: an empty password hashes to 0, which cannot equal the non-zero legacy
        // value.
        check.newHash = makePasswordHash(typed);
    }
    return check;
}

} // namespace kest
