/*
 * Runs free helper functions over tables of inputs and expected results: cutting up and joining
 * address lists, small number and bit helpers, date text, and the size of a folder. Output
 * parameters mostly start as "old", so a helper that leaves its output untouched on empty input
 * fails. The tests share no state and can run in any order. Date texts in the system's format are
 * built or read back through the running locale, so they do not depend on one regional setting.
 */
#include "data/services/GeneralUtils.h"
#include "tests/support/TestSeams.h"

#include <QFile>
#include <QDir>
#include <QLocale>
#include <gtest/gtest.h>

// The text is both input and output: the entry is cut off its front along with the separator that
// ended it. In "alpha\r\n;beta" the line break is that separator, so ";beta" remains, and the next
// call skips the semicolon as a leading one. Callers can loop until the address comes back empty.
TEST(AddressLists, NextAddressTakesOneEntryAtATime)
{
    const struct { const char* text; const char* address; const char* rest; } cases[] = {
        {"  alpha", "alpha", ""},                           // no separator: the whole text
        {"alpha;beta", "alpha", "beta"},
        {"; \r\n;alpha beta ;x", "alpha beta ", "x"},      // leading separators skipped, inner blanks kept
        {"alpha\r\nbeta", "alpha", "beta"},
        {"alpha\nbeta", "alpha", "beta"},                  // a bare line feed ends an entry too
        {"alpha\r\n;beta", "alpha", ";beta"},
        {" ;\r\n ", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        QString text = c.text;
        QString address = "old";
        NextAddress(text, address);
        EXPECT_EQ(address, c.address) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

// Earlier contents of the list are replaced. A run of separators yields no empty entries: after
// "alpha" the rest is " \r\n;beta", whose leading separators are all skipped.
TEST(AddressLists, SplitKeepsOrderRepeatsAndNamesWithBlanks)
{
    const struct { const char* text; QStringList entries; } cases[] = {
        {"alpha; \r\n;beta", {"alpha", "beta"}},
        {"Rich Jones;beta", {"Rich Jones", "beta"}},
        {"b;a;b", {"b", "a", "b"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        QStringList list{"old"};
        SplitAddresses(list, c.text);
        EXPECT_EQ(list, c.entries) << c.text;
    }
}

// A placeholder "[$name]" is looked up without regard to case, and its value is put in lower case
// inside the brackets: "[$Owner]" with "Owner=JDoe" gives "[jdoe]". An empty value counts as no
// value, and the list of values may be null.
TEST(AddressLists, JoinFillsPlaceholdersFromValues)
{
    const QStringList values{"Owner=JDoe", "Empty=", "CO_OWNER=Ann"};
    const struct { QStringList list; const QStringList* values; const char* text; } cases[] = {
        {{"[$Owner]", "beta"}, &values, "[jdoe]; beta"},
        {{"[$co_owner]"}, &values, "[ann]"},
        {{"[$Nobody]", "[$Empty]"}, &values, "[$Nobody]; [$Empty]"},   // no value: the entry stays
        {{"[$Owner]"}, nullptr, "[$Owner]"},
        {{"[$]", "x"}, &values, "[$]; x"},
        {{}, &values, ""},
    };
    for (const auto& c : cases) {
        QString text = "old";
        JoinAddresses(c.list, c.values, text);
        EXPECT_EQ(text, c.text) << c.list.join('|').toStdString();
    }
}

// Zero and negative numbers count as "not given": (4, -1) yields 4, and two such numbers yield 0,
// not the smaller one. SplitNameValue cuts at the first "=", so "a=b=c" gives "a" and "b=c"; with
// no "=" the whole text is the value and the name is empty.
TEST(GeneralUtils, SmallerPositiveAndSplitNameValue)
{
    const struct { int a, b, result; } cases[] = {{3, 5, 3}, {5, 3, 3}, {0, 4, 4}, {4, -1, 4}, {0, 0, 0}, {-2, -1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(SmallerPositive(c.a, c.b), c.result) << c.a << "," << c.b;
    }
    const struct { const char* text; const char* name; const char* value; } pairs[] = {
        {"a=b=c", "a", "b=c"}, {"novalue", "", "novalue"}, {"=x", "", "x"}, {"k=", "k", ""},
    };
    for (const auto& p : pairs) {
        QString name = "old", value = "old";
        SplitNameValue(p.text, name, value);
        EXPECT_EQ(name, p.name) << p.text;
        EXPECT_EQ(value, p.value) << p.text;
    }
}

namespace {
// Stands in for a data field holding an integer.
struct IntField {
    int value = 0;
    // These two methods are all the bit helpers need from a field, so they can be tested without a
    // database.
    int AsInteger() const { return value; }
    void SetAsInteger(int v) { value = v; }
};
} // namespace

TEST(GeneralUtils, FieldBits)
{
    IntField field{5};
    // Only bits inside the mask 3 are replaced: 5 is 101 in binary, clearing the low two bits
    // leaves 4, and putting in 2 gives 6.
    SetFieldBits(field, 2, 3);
    EXPECT_EQ(field.value, 6);
    // The result is masked but not shifted down: bit 4 of 6 reads as 4, not as 1.
    EXPECT_EQ(GetFieldBits(field, 4), 4);
    EXPECT_EQ(GetFieldBits(field, 1), 0);
    SetFieldBits(field, 0xFF, 0x8000);   // bits outside the mask are left alone
    EXPECT_EQ(field.value, 6);
}

// Cuts off and does not round: 12:34:56.789 becomes 12:34:00 or 12:34:56, where rounding would
// give 12:35 or 12:34:57. An invalid time stays invalid.
TEST(DateTimeText, TruncDateTime)
{
    const QDateTime t(QDate(2026, 3, 4), QTime(12, 34, 56, 789));
    EXPECT_EQ(TruncDateTime(t, false), QDateTime(QDate(2026, 3, 4), QTime(12, 34, 0)));
    EXPECT_EQ(TruncDateTime(t, true), QDateTime(QDate(2026, 3, 4), QTime(12, 34, 56)));
    EXPECT_FALSE(TruncDateTime(QDateTime(), true).isValid());
}

TEST(DateTimeText, TextToDateTimeReadsNumbersAndSystemDates)
{
    const QDateTime noon(QDate(2000, 1, 1), QTime(12, 0));
    // A plain number is a count of days from 30 December 1899, with the time as its fraction:
    // 36526 is 1 January 2000 and .5 is noon. Point and comma both work as the decimal sign,
    // whatever the locale.
    EXPECT_EQ(TextToDateTime("36526.5"), noon);
    EXPECT_EQ(TextToDateTime("36526,5"), noon);
    const QDate d(2026, 11, 30);
    EXPECT_EQ(TextToDateTime(QLocale().toString(d, kest::systemDateFormat())), QDateTime(d, QTime(0, 0)));
    EXPECT_EQ(TextToDateTime("2026-11-30"), QDateTime(d, QTime(0, 0)));
    // The whole text has to be a date or a number. A leading blank or letters before or after it
    // make the result invalid instead of being skipped.
    for (const char* text : {"", "x2026-11-30", " 2026-11-30", "12abc"}) {
        EXPECT_FALSE(TextToDateTime(text).isValid()) << text;
    }
}

TEST(DateTimeText, FormatWritesWhatTextToDateTimeReadsBack)
{
    const QDateTime t(QDate(2026, 11, 30), QTime(17, 5, 9));
    QString written;
    FormatDateTimeText("2026-11-30 17:05:09", true, written);
    EXPECT_EQ(TextToDateTime(written), t) << written.toStdString();
    EXPECT_TRUE(written.contains("2026")) << written.toStdString();   // never a two-digit year

    FormatDateTimeText("2026-11-30 17:05:09", false, written);
    // With the flag false only the time is written; a date in front would keep the text from being
    // read with the time format.
    EXPECT_EQ(QLocale().toTime(written, kest::systemTimeFormat()), t.time()) << written.toStdString();

    // Text that cannot be read as a date comes back as typed, "tomorrow 9:00" included, although
    // part of it looks like a time.
    for (const char* kept : {"", "soon", "tomorrow 9:00"}) {
        FormatDateTimeText(kept, true, written);
        EXPECT_EQ(written, kept);
    }
}

// Hidden files count and subfolders do not: 10 + 5 gives 15, without the 1000 bytes in sub. A
// missing folder has size 0 and raises no error.
TEST(GeneralUtils, FolderSizeCountsFilesOfTheFolderOnly)
{
    kest::test::TempFolder dir;
    const auto write = [](const QString& path, int bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
    };
    write(dir.file("a.txt"), 10);
    write(dir.file(".hidden"), 5);
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    write(dir.file("sub/inner.txt"), 1000);
    EXPECT_EQ(GetFolderSize(dir.path()), 15);
    EXPECT_EQ(GetFolderSize(dir.path() + "/"), 15);
    EXPECT_EQ(GetFolderSize(dir.file("missing")), 0);
}
