/*
 * Checks the text and date conversions by tables of inputs and expected results: decoding bytes,
 * folding case, comparing without regard to case, and turning day numbers into dates and back. The
 * tables lean on the edges, where a simpler method would give another answer.
 */
#include "platform/sys/CaseFold.h"
#include "platform/sys/DateSerial.h"
#include "platform/sys/TextCodec.h"

#include <gtest/gtest.h>
#include <limits>

TEST(TextCodec, DecodesUtf8AndFallsBackToWindows1252)
{
    // The byte order mark is dropped and does not become a character of the text.
    EXPECT_EQ(kest::decodeText("\xEF\xBB\xBFplain"), "plain");
    EXPECT_EQ(kest::decodeText("caf\xc3\xa9"), QString::fromUtf8("café"));
    // 0x93/0x94 are curly quotes in Windows-1252, not Latin-1 controls.
    EXPECT_EQ(kest::decodeText("\x93quoted\x94 \xfc"), QString::fromUtf8("“quoted” ü"));
}

// One code point at a time by the simple mapping, never changing a text's
// number of characters: what the database servers do too.
TEST(CaseFold, LowerCasesEveryCharacterBySimpleMapping)
{
    const struct { const char* name; QString text, folded; } cases[] = {
        {"ASCII", "MiXed 42_%", "mixed 42_%"},
        {"accents", "Café CRÈME ÉCOLE", "café crème école"},
        {"sharp s stays, capital sharp s lowers", "Straße GROẞ", "straße groß"},
        {"dotted capital I is i", "İstanbul", "istanbul"},
        {"Greek sigma has one lower form", "ΣΊΣΥΦΟΣ", "σίσυφοσ"},
        {"title-case letter", "ǅemal ǄEMAL", "ǆemal ǆemal"},
        {"above U+FFFF", "\U0001F600 \U00010400", "\U0001F600 \U00010428"},
        {"halfwidth forms", "ｷｬﾌｪ", "ｷｬﾌｪ"},
        {"lone surrogate kept", QString(QChar(0xD83D)) + "A", QString(QChar(0xD83D)) + "a"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kest::foldCase(c.text), c.folded) << c.name;
    }
}

// The comparisons that skip the folded copies for ASCII texts decide as the
// folded copies do, also where a character beyond ASCII folds into ASCII.
TEST(CaseFold, ComparesAsTheFoldedTextsDo)
{
    // In "aaab" the search for "AAB" fails at the third character from position 0 and succeeds
    // from position 1, so it must restart one character on, not behind the partial match. A text
    // beyond ASCII can equal a part that is plain ASCII, so one plain side is not enough to skip
    // folding.
    const struct { const char* name; QString text, part; bool contains, equals; } cases[] = {
        {"ASCII, any case", "Login Page FAILS", "page fails", true, false},
        {"at the end", "Too Slow", "SLOW", true, false},
        {"a partial match before the match", "aaab", "AAB", true, false},
        {"longer part", "ab", "abc", false, false},
        {"equal but for case", "MiXeD", "mixed", true, true},
        {"Kelvin sign folds to k", QString::fromUtf8("Kelvin"), "kelvin", true, true},
        {"dotted capital I folds to i", QString::fromUtf8("İstanbul"), "ISTANBUL", true, true},
        {"beyond ASCII on both sides", QString::fromUtf8("CAFÉ CRÈME"), QString::fromUtf8("café"), true, false},
        {"sharp s is not ss", QString::fromUtf8("Straße"), "STRASSE", false, false},
        {"a match, then a character beyond ASCII", QString::fromUtf8("abc é"), "ABC", true, false},
        {"empty text", "", "a", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kest::containsFolded(c.text, c.part), c.contains) << c.name;
        // Ties the result to its definition, so the table's own column cannot be wrong unnoticed.
        EXPECT_EQ(kest::containsFolded(c.text, c.part), kest::foldCase(c.text).contains(kest::foldCase(c.part))) << c.name;
        EXPECT_EQ(kest::equalsFolded(c.text, c.part), c.equals) << c.name;
    }
}

TEST(DateSerial, RoundTripsAroundTheEpoch)
{
    // Day 0 is 30 December 1899 and the fraction is the time of day, also below zero: -1.5 is one
    // day back, 29 December, at 12:00. Adding -1.5 days to day 0 would give noon of the 28th.
    const struct { double serial; QDateTime value; } cases[] = {
        {36526.5, QDateTime(QDate(2000, 1, 1), QTime(12, 0))},
        {1.25, QDateTime(QDate(1899, 12, 31), QTime(6, 0))},
        {-1.5, QDateTime(QDate(1899, 12, 29), QTime(12, 0))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kest::dateTimeFromSerial(c.serial), c.value) << c.serial;
        EXPECT_DOUBLE_EQ(kest::serialFromDateTime(c.value), c.serial);
    }
    // Zero means no date in both directions, so midnight of 30 December 1899 cannot be expressed.
    EXPECT_FALSE(kest::dateTimeFromSerial(0).isValid());
    EXPECT_EQ(kest::serialFromDateTime(QDateTime()), 0);
}

TEST(DateSerial, NumbersThatNameNoDateReadAsInvalid)
{
    using limits = std::numeric_limits<double>;
    // 9.3e18 is just beyond a 64-bit integer, so the range must be checked before a conversion to
    // one. The last two are the day after 31 December 9999 and the day before 1 January of year 1.
    const double outside[] = {1e100, -1e100, limits::quiet_NaN(), limits::infinity(), -limits::infinity(),
                              limits::max(), limits::lowest(), 9.3e18, -9.3e18, 2958466.0, -693594.0};
    for (double serial : outside) {
        EXPECT_FALSE(kest::isDateSerialInRange(serial)) << serial;
        EXPECT_FALSE(kest::dateTimeFromSerial(serial).isValid()) << serial;
    }
    // The first and the last day still read.
    const struct { double serial; QDateTime value; } edges[] = {
        {-693593.0, QDateTime(QDate(1, 1, 1), QTime(0, 0))},
        {-693593.5, QDateTime(QDate(1, 1, 1), QTime(12, 0))},
        {2958465.75, QDateTime(QDate(9999, 12, 31), QTime(18, 0))},
    };
    // The range applies to the whole days: -693593.5 is below -693593 but names noon of the same
    // first day.
    for (const auto& c : edges) {
        EXPECT_EQ(kest::dateTimeFromSerial(c.serial), c.value) << c.serial;
    }
}
