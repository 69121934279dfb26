#include "data/services/PasswordHash.h"

#include <gtest/gtest.h>

TEST(PasswordHash, LegacyHashVectors)
{
    // Values computed independently from the definition: A^5 + C - B^2 over
    // 32 bits, A the sum of all bytes and of the seed's bytes, B the first
    // half's sum, C the first third's sum plus the seed's bytes.
    const struct { quint32 seed; QByteArray text; qint32 hash; } cases[] = {
        {0, "ab", -1517229070},
        {0x01020304, "abc", -2077238358},
        {kest::PasswordHashSeed, "a", -473086699},
        {kest::PasswordHashSeed, "secret", -2039991297},
        {kest::PasswordHashSeed, "terces", -2040001632},   // same bytes, other order: only B and C differ
        {kest::PasswordHashSeed, "Password1", -1792013215},
        {kest::PasswordHashSeed, "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PasswordHash(c.seed, c.text, quint16(c.text.size())), c.hash) << c.text.constData();
    }
    EXPECT_EQ(PasswordHash(kest::PasswordHashSeed, "secret", 0), 0);
    // A Length beyond the text counts only the text.
    EXPECT_EQ(PasswordHash(0, "ab", 50), -1517229070);
    EXPECT_EQ(IntPower(3, 0), 1u);
    EXPECT_EQ(IntPower(0x10000, 2), 0u);   // wraps at 32 bits
}

TEST(PasswordHash, LegacyHashUsesTheWindowsCodePage)
{
    EXPECT_EQ(kest::legacyPasswordBytes(QString::fromUtf8("caf\u00e9\u20ac\u65e5")), QByteArray("caf\xe9\x80?"));
    EXPECT_TRUE(CheckPasswordHash(QString::fromUtf8("caf\u00e9\u20ac"), -1131156472));
}

TEST(PasswordHash, CheckAgainstStoredLegacyValue)
{
    const struct { const char* name; QString typed; QVariant stored; bool match; } cases[] = {
        {"empty password, null field", "", QVariant(), true},
        {"empty password, empty text", "", QVariant(QString()), true},
        {"password, null field", "secret", QVariant(), false},
        {"right hash as integer", "secret", QVariant(-2039991297), true},
        {"right hash as text", "secret", QVariant(QString("-2039991297")), true},
        {"other order", "terces", QVariant(-2039991297), false},
        {"unreadable field counts as 0", "", QVariant(QString("x1")), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckPasswordHash(c.typed, c.stored), c.match) << c.name;
    }
}

TEST(PasswordHash, NewHashIsSaltedAndVerified)
{
    EXPECT_TRUE(kest::makePasswordHash("").isEmpty());
    const QString first = kest::makePasswordHash(QString::fromUtf8("s\u00e9cret"));
    const QString second = kest::makePasswordHash(QString::fromUtf8("s\u00e9cret"));
    EXPECT_TRUE(first.startsWith("$argon2")) << first.toStdString();
    EXPECT_NE(first, second);   // salted

    const auto right = kest::verifyPassword(QString::fromUtf8("s\u00e9cret"), first, QVariant());
    EXPECT_TRUE(right.accepted);
    EXPECT_TRUE(right.newHash.isEmpty());
    // With a new hash present the legacy value is never consulted.
    EXPECT_FALSE(kest::verifyPassword("secret", first, -2039991297).accepted);
    EXPECT_FALSE(kest::verifyPassword("", first, QVariant()).accepted);
    EXPECT_FALSE(kest::verifyPassword("secret", "not a hash", QVariant()).accepted);
}

TEST(PasswordHash, LegacyUserMovesToTheNewHash)
{
    const QVariant legacy(-2039991297);   // "secret"

    const auto wrong = kest::verifyPassword("terces", QString(), legacy);
    EXPECT_FALSE(wrong.accepted);
    EXPECT_TRUE(wrong.newHash.isEmpty()) << "a wrong password must not change what is stored";

    const auto moved = kest::verifyPassword("secret", QString(), legacy);
    ASSERT_TRUE(moved.accepted);
    ASSERT_FALSE(moved.newHash.isEmpty());

    // The next log-in goes through the new hash alone.
    EXPECT_TRUE(kest::verifyPassword("secret", moved.newHash, QVariant()).accepted);
    EXPECT_FALSE(kest::verifyPassword("terces", moved.newHash, QVariant()).accepted);
}

TEST(PasswordHash, AccountWithoutPassword)
{
    const struct { const char* name; QString typed; QVariant legacy; bool accepted; } cases[] = {
        {"empty password, nothing stored", "", QVariant(), true},
        {"empty password, legacy 0", "", QVariant(0), true},
        {"any password, nothing stored", "secret", QVariant(), false},
        {"empty password, legacy hash stored", "", QVariant(-2039991297), false},
    };
    for (const auto& c : cases) {
        const auto check = kest::verifyPassword(c.typed, QString(), c.legacy);
        EXPECT_EQ(check.accepted, c.accepted) << c.name;
        EXPECT_TRUE(check.newHash.isEmpty()) << c.name;
    }
}
