#include "data/settings/IniMemo.h"
#include "data/settings/Scrambler.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/Seams.h"
#include "tests/support/TestSeams.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(Scrambler, KnownAnswers)
{
    // Values computed independently of this code; a change here breaks every
    // settings file already written.
    const struct { QString text; const char* hex; } cases[] = {
        {"", ""},
        {"A", "7B"},
        {"secret", "490DB0645B69"},
        {"Admin;2", "7B7ED0B58E2249"},
        {QString::fromUtf8("Zo\u00eb \u20ac"), "600CA6302C4562E9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScrambleToHex(c.text), c.hex) << c.text.toStdString();
        EXPECT_EQ(UnscrambleFromHex(c.hex), c.text) << c.hex;
    }
    EXPECT_EQ(ScrambleToHex("secret", kest::ScrambleKey{1, 5, 7}), "73676E3738A1");
}

TEST(Scrambler, RoundTrips)
{
    const QString ninetyNine = QString(99, QChar(u'x'));
    const struct { const char* name; QString text; } cases[] = {
        {"empty", ""},
        {"99 bytes", ninetyNine},
        {"non-ASCII", QString::fromUtf8("Gr\u00fc\u00dfe \u65e5\u672c")},
        {"blanks kept", "  a b  "},
    };
    for (const auto& c : cases) {
        const QString hex = ScrambleToHex(c.text);
        EXPECT_EQ(hex, hex.toUpper()) << c.name;
        EXPECT_EQ(UnscrambleFromHex(hex), c.text) << c.name;
        EXPECT_EQ(UnscrambleFromHex(hex.toLower()), c.text) << c.name << " (lower-case digits)";
    }
}

TEST(Scrambler, ReadingLimitsAndBadInput)
{
    // 198 digits are 99 bytes; the 100th byte is refused on read and on write.
    const QString full = ScrambleToHex(QString(99, QChar(u'x')));
    ASSERT_EQ(full.size(), 198);
    EXPECT_EQ(UnscrambleFromHex(full), QString(99, QChar(u'x')));
    try {
        UnscrambleFromHex(full + "00");
        ADD_FAILURE() << "200 digits were read";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "Encrypt ASCII string too long");
    }
    try {
        ScrambleToHex(QString(100, QChar(u'x')));
        ADD_FAILURE() << "100 bytes were scrambled";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "Encrypt ASCII string too long");
    }
    // A dangling digit is dropped; a character that is no digit is an error.
    EXPECT_EQ(UnscrambleFromHex("490DB0645B69F"), "secret");
    EXPECT_EQ(UnscrambleFromHex("4"), "");
    EXPECT_THROW(UnscrambleFromHex("49 0D"), EConvertError);
    EXPECT_THROW(UnscrambleFromHex("4G"), EConvertError);

    const struct { char16_t c; int value; } digits[] = {
        {u'0', 0}, {u'9', 9}, {u'A', 10}, {u'F', 15}, {u'a', 10}, {u'f', 15}, {u'G', -1}, {u' ', -1}, {u'/', -1},
    };
    for (const auto& d : digits) {
        EXPECT_EQ(HexDigitValue(QChar(d.c)), d.value) << char(d.c);
    }
}

TEST(Scrambler, KeyComesFromTheSettingsFile)
{
    kest::test::TempFolder dir;
    QFile file(dir.file("KestSys.ini"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    TIniMemo ini(dir.file("KestSys.ini"));

    // Nothing in the file: the built-in key.
    EXPECT_EQ(kest::LoadScrambleKey(ini), kest::defaultScrambleKey());

    ini.WriteString("Scrambler", "Start", "1");
    ini.WriteString("Scrambler", "Multiplier", "$5");
    ini.WriteString("Scrambler", "Addend", "70000");   // out of range: keeps the built-in addend
    const kest::ScrambleKey loaded = kest::LoadScrambleKey(ini);
    EXPECT_EQ(loaded, (kest::ScrambleKey{1, 5, kest::defaultScrambleKey().addend}));
    EXPECT_EQ(kest::scrambleKey(), loaded);

    const QString hex = ScrambleToHex("secret");
    EXPECT_NE(hex, "490DB0645B69");
    EXPECT_EQ(UnscrambleFromHex(hex), "secret");
    EXPECT_NE(UnscrambleFromHex(hex, kest::defaultScrambleKey()), "secret");

    // The key is the program's for the run; the seam reset puts the built-in one back.
    kest::resetSeams();
    EXPECT_EQ(kest::scrambleKey(), kest::defaultScrambleKey());
}
