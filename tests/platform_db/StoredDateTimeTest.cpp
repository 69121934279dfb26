// The stored date-time texts both drivers read by hand: the forms taken,
// the parts they give, and the texts left to the slower readers. Then the
// drivers themselves: a stored date-time's parts agree with its value.

#include "tests/support/ScratchDatabase.h"

#include "platform/db/Driver.h"
#include "platform/db/StoredDateTime.h"

#include <QDateTime>

using namespace kest::db;
using namespace kest::test;

namespace {

// Checks the functions that read stored date-time texts, first alone and then through the drivers.
// A table of texts goes through readStoredDateTime, where an invalid date in a PartsCase means
// that the text must be refused. The readers of a date or a time alone follow. The last test
// stores texts in a real table and requires the parts from dateTimeParts and the value from the
// same column to agree.
struct PartsCase {
    const char* name;
    const char* text;
    QDate date;  // invalid: the text is not taken
    QTime time;
};

TEST(StoredDateTime, FixedFormsGiveTheirPartsAndOthersAreLeft)
{
    const QDate day(2026, 12, 16);
    // Fractions are cut to milliseconds and not rounded: .0079 gives 7 and .999999 gives 999.
    // Short ones are scaled by their place, so .5 is 500 and .05 is 50. A zone is accepted but
    // does not shift the time.
    const PartsCase cases[] = {
        {"space", "2026-12-16 21:50:15", day, QTime(21, 50, 15)},
        {"T", "2026-12-16T21:50:15", day, QTime(21, 50, 15)},
        {"milliseconds", "2026-12-16 21:50:15.123", day, QTime(21, 50, 15, 123)},
        {"fraction of 1", "2026-12-16 21:50:15.5", day, QTime(21, 50, 15, 500)},
        {"fraction of 2", "2026-12-16 21:50:15.05", day, QTime(21, 50, 15, 50)},
        {"fraction of 4", "2026-12-16 21:50:15.0079", day, QTime(21, 50, 15, 7)},
        {"fraction of 6", "2026-12-16 21:50:15.999999", day, QTime(21, 50, 15, 999)},
        {"bare point", "2026-12-16 21:50:15.", day, QTime(21, 50, 15)},
        {"zone hours", "2026-12-16 21:50:15.25+01", day, QTime(21, 50, 15, 250)},
        {"zone minutes", "2026-12-16 21:50:15-09:30", day, QTime(21, 50, 15)},
        {"leap day", "2024-02-29 00:00:00.001", QDate(2024, 2, 29), QTime(0, 0, 0, 1)},
        {"first year", "0001-01-01 00:00:00", QDate(1, 1, 1), QTime(0, 0)},
        {"date only", "2026-12-16", {}, {}},
        {"no seconds", "2026-12-16 21:50", {}, {}},
        {"month 13", "2026-13-16 21:50:15", {}, {}},
        {"no such day", "2023-02-29 21:50:15", {}, {}},
        {"year 0", "0000-12-16 21:50:15", {}, {}},
        {"hour 24", "2026-12-16 24:00:00", {}, {}},
        {"minute 60", "2026-12-16 21:60:15", {}, {}},
        {"second 60", "2026-12-16 21:50:60", {}, {}},
        {"letter in the year", "2a26-12-16 21:50:15", {}, {}},
        {"letter in the hour", "2026-12-16 2l:50:15", {}, {}},
        {"signed month", "2026--1-16 21:50:15", {}, {}},
        {"slashes", "2026/12/16 21:50:15", {}, {}},
        {"other separator", "2026-12-16_21:50:15", {}, {}},
        {"points in the time", "2026-12-16 21.50.15", {}, {}},
        {"words", "not a date-time at all", {}, {}},
        {"empty", "", {}, {}},
    };
    for (const PartsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Values that occur in no case, so that a refused text can be seen to leave both outputs
        // as they were.
        const QDate untouchedDate(1999, 1, 2);
        const QTime untouchedTime(3, 4, 5);
        QDate date = untouchedDate;
        QTime time = untouchedTime;
        const bool taken = readStoredDateTime(c.text, int(qstrlen(c.text)), date, time);
        EXPECT_EQ(taken, c.date.isValid());
        EXPECT_EQ(date, taken ? c.date : untouchedDate);
        EXPECT_EQ(time, taken ? c.time : untouchedTime);
    }
}

TEST(StoredDateTime, DateAndTimeAloneAsTheDriversReadTheirColumns)
{
    EXPECT_EQ(readStoredDate("2026-12-16", 10), QDate(2026, 12, 16));
    // Only the first ten characters count for a date; the time after them is ignored.
    EXPECT_EQ(readStoredDate("2026-12-16 21:50:15", 19), QDate(2026, 12, 16));
    EXPECT_FALSE(readStoredDate("2026-12-1", 9).isValid());
    // A sign in place of a digit is refused, even though the length is right.
    EXPECT_FALSE(readStoredDate("-026-12-16", 10).isValid());
    EXPECT_EQ(readStoredTime("21:50:15", 8), QTime(21, 50, 15));
    // The fraction .12 means 120 milliseconds, and the zone is passed over as above.
    EXPECT_EQ(readStoredTime("21:50:15.12+02", 14), QTime(21, 50, 15, 120));
    // Seconds are required for a time alone too.
    EXPECT_FALSE(readStoredTime("21:50", 5).isValid());
    EXPECT_FALSE(readStoredTime("21:5x:15", 8).isValid());
}

// Adds nothing to its base; it gives the parameterised test below a suite name of its own.
class StoredDateTimeOnDrivers : public DriverScratchDatabase {};

KEST_ON_EVERY_DRIVER(StoredDateTimeOnDrivers);

// The parts a reader shows and the value an edit starts from come from the
// same text; a fraction shorter than milliseconds (as the server writes
// them, or a file written by another program) counts on both.
TEST_P(StoredDateTimeOnDrivers, PartsAgreeWithTheValue)
{
    createTable("T", {{"ID", ftInteger}, {"At", ftDateTime}}, {{"", "ID", ixPrimary}});
    struct Row {
        const char* stored;
        QTime time;
    };
    // The fractions have none, one, two and three digits, so the two shorter ones need scaling on
    // both paths.
    const Row rows[] = {
        {"2026-06-16 21:50:15", QTime(21, 50, 15)},
        {"2026-06-16 21:50:15.5", QTime(21, 50, 15, 500)},
        {"2026-06-16 21:50:15.12", QTime(21, 50, 15, 120)},
        {"2026-06-16 21:50:15.123", QTime(21, 50, 15, 123)},
    };
    Connection& c = db_->connection();
    for (int i = 0; i < int(std::size(rows)); ++i) {
        // Plain SQL on the connection, so that the text is given as written here and does not pass
        // through a field first. The loop index becomes the ID, which lets the ordered SELECT
        // below return the rows in the order of the array.
        c.exec(QStringLiteral("INSERT INTO T (ID, At) VALUES (%1, '%2')").arg(i).arg(QLatin1String(rows[i].stored)));
    }
    auto s = c.prepare(QStringLiteral("SELECT At FROM T ORDER BY ID"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        // Without a current row there is nothing to read, so a failed step ends the test here.
        ASSERT_TRUE(s->step());
        QDate date;
        QTime time;
        ASSERT_TRUE(s->dateTimeParts(0, date, time));
        EXPECT_EQ(date, QDate(2026, 6, 16));
        EXPECT_EQ(time, row.time);
        // The expected value is built from the parts just read, so this compares the two ways of
        // reading with each other, not only with the table above.
        EXPECT_EQ(s->value(0, ftDateTime).toDateTime(), QDateTime(date, time));
    }
}

} // namespace
