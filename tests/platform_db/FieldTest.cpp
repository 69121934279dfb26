// Field behaviour beyond conversions: text events, validation, display
// properties and field order.

#include "tests/support/ScratchDatabase.h"

#include "platform/db/DataSource.h"
#include "platform/db/DateTimeFormat.h"
#include "platform/db/Field.h"

using namespace kest::test;

namespace {

// Checks how a field turns its value into text, what it refuses and how it is laid out, using a
// one-row table with fields of six types on each driver. The cases fetch fields by name and hang
// handlers on them or change their properties. The tests after this fixture need no database: they
// compare date and time formatting, parsing and day numbers with fixed values or with Qt's own
// results.
class Fields : public DriverScratchDatabase {
protected:
    void SetUp() override
    {
        DriverScratchDatabase::SetUp();
        // A skip in the base class does not end this function, and there would be no database to
        // make the table in.
        if (IsSkipped()) {
            return;
        }
        // Name is deliberately last: the layout case moves it to the front and expects its field
        // number to remain 6.
        createTable("T", {{"ID", ftInteger}, {"Kind", ftSmallint}, {"Done", ftBoolean}, {"Cost", ftCurrency},
                          {"Notes", ftMemo}, {"Name", ftString, 12}},
                    {{"", "ID", ixPrimary}});
        fill("T", {{1, 2, true, 3.5, "memo text", "first"}});
    }
};

KEST_ON_EVERY_DRIVER(Fields);

TEST_P(Fields, TextEventsAndValidation)
{
    TTable& t = open("T");
    TField* kind = t.FieldByName("Kind");
    const QStringList names{"low", "medium", "high"};
    // The flag tells the two texts apart. DisplayText asks for the word shown in a grid, Text for
    // what an editor starts with, so the stored 2 gives "high" and "2".
    kind->OnGetText = [&](TField& f, QString& text, bool display) {
        text = display ? names.value(f.AsInteger()) : QString::number(f.AsInteger());
    };
    // SetText passes through this handler, which turns the word into its position: "medium" is
    // stored as 1. SetAsInteger is the direct way in and does not call it again.
    kind->OnSetText = [&](TField& f, const QString& text) { f.SetAsInteger(int(names.indexOf(text))); };
    TField* name = t.FieldByName("Name");
    // Runs on assignment, not at Post, and already sees the new value through AsString. Throwing
    // makes the field go back to its old value, which is why "first" is still there after "xray".
    name->OnValidate = [](TField& f) {
        if (f.AsString().startsWith('x')) {
            throw EDatabaseError("no x");
        }
    };
    EXPECT_EQ(kind->DisplayText(), "high");
    EXPECT_EQ(kind->Text(), "2");
    t.Edit();
    kind->SetText("medium");
    EXPECT_EQ(kind->AsInteger(), 1);
    EXPECT_THROW(name->SetAsString("xray"), EDatabaseError);
    EXPECT_EQ(name->AsString(), "first");
    name->SetAsString("second");
    t.Post();
    EXPECT_EQ(kind->DisplayText(), "medium");
    EXPECT_EQ(name->AsString(), "second");
}

TEST_P(Fields, DisplayPropertiesByType)
{
    TTable& t = open("T");
    struct Case {
        const char* field;
        QString text, display;
        TAlignment alignment;
    };
    // Text and display differ where a type has a display form: currency is shown with two
    // decimals, and a memo shows a placeholder instead of its content. Of these, only the number
    // is aligned to the right.
    const Case cases[] = {
        {"Done", "True", "True", taLeftJustify},
        {"Cost", "3.5", "3.50", taRightJustify},
        {"Notes", "memo text", "(MEMO)", taLeftJustify},
        {"Name", "first", "first", taLeftJustify},
    };
    for (const Case& c : cases) {
        TField* f = t.FieldByName(c.field);
        EXPECT_EQ(f->AsString(), c.text) << c.field;
        EXPECT_EQ(f->DisplayText(), c.display) << c.field;
        EXPECT_EQ(f->Alignment(), c.alignment) << c.field;
    }
    EXPECT_EQ(t.FieldByName("Name")->DisplayWidth(), 12);
    EXPECT_EQ(t.FieldByName("Name")->DisplayLabel(), "Name");
    t.FieldByName("Name")->SetDisplayLabel("Full Name");
    EXPECT_EQ(t.FieldByName("Name")->DisplayName(), "Full Name");
}

TEST_P(Fields, MovingAndHidingFieldsIsALayoutChange)
{
    TTable& t = open("T");
    TDataSource source(&t);
    int changes = 0;
    // Hooked up after the source is attached, so only the changes made below are counted.
    source.OnDataChange = [&](TDataSource&, TField*) { ++changes; };
    TField* name = t.FieldByName("Name");
    name->SetIndex(0);
    EXPECT_EQ(t.Fields(0), name);
    // Index is the place in the layout and moves, pushing ID from 0 to 1. FieldNo is the place in
    // the table and must not follow.
    EXPECT_EQ(name->FieldNo(), 6);
    EXPECT_EQ(t.FieldByName("ID")->Index(), 1);
    name->SetVisible(false);
    // One notice for the move and one for hiding. Both change what a grid has to draw although no
    // data has changed.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(name->AsString(), "first");
}

} // namespace

// Date and time cells are written from a pattern read once; the text must
// be what Qt writes for every pattern, the numeric ones written directly
// and the others (names, quotes, odd runs) through Qt.
TEST(DateTimeFormatText, MatchesQtForEveryPattern)
{
    const QStringList datePatterns = {"dd/MM/yyyy", "M/d/yy", "d.M.yyyy", "yyyy-MM-dd", "dd MMM yyyy", "dddd d MMMM",
                                      "d 'of' M", "yyy", "y", "", "dd/MM/yyyy hh:mm"};
    // These dates strain the direct path: years 5 and 12345 do not have the usual four digits, -44
    // has a sign, and the null date must give whatever Qt gives for it.
    const QList<QDate> dates = {QDate(2026, 1, 5), QDate(1999, 12, 31), QDate(2000, 2, 29), QDate(5, 7, 8),
                                QDate(-44, 3, 15), QDate(12345, 1, 1), QDate()};
    for (const QString& pattern : datePatterns) {
        // One object serves all dates of a pattern, as it would for a column of cells, so nothing
        // may carry over from one call to the next. Apply takes the pattern anew each time and
        // must agree.
        const DateTimeFormat format(pattern, DateTimeFormat::Dates);
        for (const QDate& d : dates) {
            EXPECT_EQ(format.Format(d), d.toString(pattern)) << pattern.toStdString() << " " << d.toString(Qt::ISODate).toStdString();
            EXPECT_EQ(DateTimeFormat::Apply(d, pattern), d.toString(pattern));
        }
    }
    const QStringList timePatterns = {"h:mm:ss AP", "hh:mm:ss", "H:m:s ap", "HH:mm AP", "h:mm", "hh.mm.ss.zzz",
                                      "h:mm A", "h 'h' mm", "h:mm:ss APx", "", "hh:mm t"};
    // Midnight and noon are the awkward hours of a 12-hour clock. The hour also depends on the
    // rest of the pattern: 13:07:45 is "1:07:45 PM" with an AP mark, but "13:07" for plain "h:mm".
    const QList<QTime> times = {QTime(0, 0), QTime(0, 5, 9), QTime(9, 30, 0), QTime(12, 0, 1), QTime(13, 7, 45),
                                QTime(23, 59, 59, 999), QTime()};
    for (const QString& pattern : timePatterns) {
        const DateTimeFormat format(pattern, DateTimeFormat::Times);
        for (const QTime& t : times) {
            EXPECT_EQ(format.Format(t), t.toString(pattern)) << pattern.toStdString() << " " << t.toString(Qt::ISODate).toStdString();
            EXPECT_EQ(DateTimeFormat::Apply(t, pattern), t.toString(pattern));
        }
    }
}

// Typed dates are read in the short date (M/d/yyyy), ISO, or M/d/yy with
// two-digit years from 1950 to 2049, with or without a time.
TEST(DateTimeText, OneFormatForTypedDates)
{
    // 49 and 50 sit on either side of the century limit, giving 2049 and 1950. Month 13 is refused
    // rather than read as a day, and so are a day the month does not have and dots as separators.
    const struct {
        const char* text;
        QDateTime value;   // invalid: not a date
    } cases[] = {
        {"3/1/2024", {QDate(2024, 3, 1), QTime(0, 0)}},
        {"2024-03-01", {QDate(2024, 3, 1), QTime(0, 0)}},
        {"3/1/24", {QDate(2024, 3, 1), QTime(0, 0)}},
        {"3/1/49", {QDate(2049, 3, 1), QTime(0, 0)}},
        {"3/1/50", {QDate(1950, 3, 1), QTime(0, 0)}},
        {"3/1/2024 1:05:09 PM", {QDate(2024, 3, 1), QTime(13, 5, 9)}},
        {"3/1/24 1:05:09 PM", {QDate(2024, 3, 1), QTime(13, 5, 9)}},
        {"3/1/24 13:05", {QDate(2024, 3, 1), QTime(13, 5)}},
        {"13/1/2024", {}},
        {"2/30/2024", {}},
        {"1.3.2024", {}},
        {"soon", {}},
    };
    for (const auto& c : cases) {
        // An empty entry in the table is an invalid QDateTime, and two invalid ones compare equal,
        // so refusals need no separate check.
        EXPECT_EQ(kest::db::parseDateTimeText(QString::fromLatin1(c.text)), c.value) << c.text;
    }
}

// Day numbers of local times are worked out from a per-day offset where the
// day keeps one; every day, also those with a change of the clock and the
// calendar's day 0, must give what the full local-time conversion gives.
TEST(DateSerial, LocalTimesGiveTheSameDayNumberAsTheFullConversion)
{
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    // Days on which the clock changes stand next to ordinary ones: in Berlin it goes forward on
    // 2023-03-26 and back on 2023-10-29, in New York back on 2023-11-05. Day 0, a leap day and a
    // day beyond the range of 32-bit time stamps are there too.
    const QList<QDate> days = {QDate(1899, 12, 30), QDate(1900, 1, 1),  QDate(1970, 1, 1),  QDate(2023, 3, 25),
                               QDate(2023, 3, 26),  QDate(2023, 3, 27), QDate(2023, 6, 15), QDate(2023, 10, 29),
                               QDate(2023, 11, 5),  QDate(2024, 2, 29), QDate(2038, 1, 20), QDate(9999, 12, 31)};
    // 2:30 falls in the hour Berlin skips in March and repeats in October, and 1:30 in the one New
    // York repeats in November. A single offset for the whole day would go wrong around these.
    const QList<QTime> times = {QTime(0, 0), QTime(1, 30), QTime(2, 30), QTime(12, 0), QTime(23, 59, 59, 999)};
    // The zone belongs to the whole process, so it is saved for the tests that follow. A null
    // result means the variable was not set, which is restored differently from an empty one.
    const QByteArray zoneBefore = qgetenv("TZ");
    for (const char* zone : {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "UTC"}) {
        SCOPED_TRACE(zone);
        qputenv("TZ", zone);
        // Makes the C library read the changed variable; setting it alone need not affect local
        // times already in use.
        tzset();
        for (const QDate& day : days) {
            for (const QTime& time : times) {
                const QDateTime at(day, time);
                const double full = double(epoch.msecsTo(QDateTime(day, time))) / 86400000.0;
                // Compared exactly, not within a tolerance: the quick way must give the same
                // double as milliseconds divided by 86400000, the length of a day.
                EXPECT_EQ(kest::db::dateTimeToSerial(at), full) << at.toString(Qt::ISODateWithMs).toStdString();
            }
        }
    }
    if (zoneBefore.isNull()) {
        qunsetenv("TZ");
    } else {
        qputenv("TZ", zoneBefore);
    }
    tzset();
}
