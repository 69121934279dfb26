// Reading rows of a view for the record list: the row cache keeps recent
// pages; the reader reads a page in view order (table or sorted key list),
// builds marker words and cell texts, and leaves the table where it was.

#include "tests/support/GridTableFixture.h"

#include "data/views/FilterNavigation.h"
#include "data/views/RecordReader.h"
#include "data/views/RowCache.h"
#include "data/views/ViewPositionGuard.h"
#include "data/views/ViewRows.h"
#include "data/routines/AppUtils.h"
#include "data/routines/FieldRoutines.h"
#include "platform/db/Query.h"

#include <ctime>

namespace kest::test {
namespace {

// Row by row the long way: the table on the view row, each visible field's
// cell text and the marker word; the table goes back where it stood.
TGridRow positionedRow(TFilterTable& t, const TRecordReader& reader, const TRowDisplay& display, int row)
{
    auto kept = TViewPositionGuard::Keep(t);
    EXPECT_TRUE(GotoViewRow(t, row));
    TGridRow r;
    r.Marker = reader.MarkerWord(t);
    for (TField* f : reader.VisibleFields()) {
        r.Cells << TRecordReader::CellText(*f, display.FloatDigits, display.FloatPrecision);
    }
    return r;
}

TEST(RowCacheTest, KeepsTheMostRecentlyUsedPages)
{
    TRowCache cache(2, 2);
    auto page = [](int first) {
        return std::vector<TGridRow>{{{QString::number(first)}, 0}, {{QString::number(first + 1)}, 0}};
    };
    cache.StorePage(0, page(0));
    cache.StorePage(1, page(2));
    ASSERT_NE(cache.Row(1), nullptr);
    EXPECT_EQ(cache.Row(1)->Cells.first(), QStringLiteral("1"));
    // Page 0 was used last, so page 1 makes way for page 2.
    cache.StorePage(2, page(4));
    EXPECT_TRUE(cache.HasPage(0));
    EXPECT_FALSE(cache.HasPage(1));
    EXPECT_EQ(cache.Row(3), nullptr);
    EXPECT_EQ(cache.Row(5)->Cells.first(), QStringLiteral("5"));
    EXPECT_EQ(cache.Row(-1), nullptr);
    // A short last page has no rows past its end.
    cache.StorePage(3, {{{QStringLiteral("6")}, 0}});
    EXPECT_EQ(cache.Row(7), nullptr);
}

TEST(RowCacheTest, KeepsRunsOfRowsAcrossPages)
{
    TRowCache cache(4, 3);
    auto rows = [](int first, int count) {
        std::vector<TGridRow> out;
        for (int i = first; i < first + count; ++i) {
            out.push_back({{QString::number(i)}, 0});
        }
        return out;
    };
    // Rows 3 to 9: the end of page 0, all of page 1, the start of page 2.
    cache.StoreRows(3, rows(3, 7));
    EXPECT_EQ(cache.PageCount(), 3);
    for (int r : {2, 10}) {
        EXPECT_FALSE(cache.HasRow(r)) << r;
        EXPECT_EQ(cache.Row(r), nullptr) << r;
    }
    for (int r : {3, 4, 7, 9}) {
        ASSERT_TRUE(cache.HasRow(r)) << r;
        EXPECT_EQ(cache.Row(r)->Cells.first(), QString::number(r));
    }
    // Filling in the rest of page 0 keeps what it had.
    cache.StoreRows(0, rows(0, 3));
    EXPECT_EQ(cache.Row(0)->Cells.first(), QStringLiteral("0"));
    EXPECT_EQ(cache.Row(3)->Cells.first(), QStringLiteral("3"));
    int kept = 0;
    cache.ForEachRow([&kept](const TGridRow&) { ++kept; });
    EXPECT_EQ(kept, 10);
    // A fourth page makes way by the least recently used one (page 1).
    cache.Row(9);
    cache.StoreRows(12, rows(12, 1));
    EXPECT_FALSE(cache.HasPage(1));
    EXPECT_TRUE(cache.HasRow(9));
    EXPECT_TRUE(cache.HasRow(12));
}

class RecordReaderTest : public GridTableFixture {};

TEST_F(RecordReaderTest, ReadsPagesInViewOrderAndKeepsTheTablePosition)
{
    makeRequests(numbered(10));
    TFilterTable t;
    openView(t);
    TRowDisplay display;
    TRecordReader reader(t, display);
    MoveRecBy(t, 4);
    ASSERT_EQ(t.FieldByName(QStringLiteral("ID"))->AsInteger(), 5);

    auto ids = [](const std::vector<TGridRow>& rows) {
        QStringList l;
        for (const TGridRow& r : rows) {
            l << r.Cells.first();
        }
        return l.join(QLatin1Char(','));
    };
    EXPECT_EQ(ids(reader.ReadRows(7, 5)), QStringLiteral("8,9,10"));
    EXPECT_EQ(ids(reader.ReadRows(0, 2)), QStringLiteral("1,2"));
    EXPECT_TRUE(reader.ReadRows(10, 3).empty());
    EXPECT_EQ(t.FieldByName(QStringLiteral("ID"))->AsInteger(), 5);

    // Sorted by price: the key list gives the order.
    t.Sorts << QStringLiteral("Price");
    t.SetSortOrFilter(true);
    EXPECT_EQ(ids(reader.ReadRows(0, 3)), QStringLiteral("10,9,8"));
    ASSERT_TRUE(reader.PositionOn(2));
    EXPECT_EQ(t.FieldByName(QStringLiteral("ID"))->AsInteger(), 8);
    EXPECT_FALSE(reader.PositionOn(10));
}

TEST_F(RecordReaderTest, BrowseModeReadsPagesThroughTheBrowseQuery)
{
    QList<RequestRow> rows;
    for (int id : {3, 7, 8, 20, 21, 40}) {
        rows.append({id, QStringLiteral("T%1").arg(id), double(100 - id), id == 8 ? 1 : 0});
    }
    makeRequests(rows);
    TFilterTable t;
    openView(t);
    t.SetUseQuery(true);
    TRowDisplay display;
    TRecordReader reader(t, display);
    display.OverDueFieldName = QStringLiteral("Overdue");
    auto ids = [](const std::vector<TGridRow>& page) {
        QStringList l;
        for (const TGridRow& r : page) {
            l << r.Cells.first() + (r.Marker != 0 ? QStringLiteral("!") : QString());
        }
        return l.join(QLatin1Char(','));
    };
    EXPECT_EQ(ids(reader.ReadRows(0, 3)), QStringLiteral("3,7,8!"));
    EXPECT_EQ(ids(reader.ReadRows(4, 5)), QStringLiteral("21,40"));

    t.Sorts << QStringLiteral("Price");
    t.SetSortOrFilter(true);
    EXPECT_EQ(ids(reader.ReadRows(1, 3)), QStringLiteral("21,20,8!"));
}

TEST_F(RecordReaderTest, MarkerWordsAndCellTexts)
{
    makeRequests({{1, "plain", 0}, {2, "late", 2.5, 1}, {3, "talk", 12.34, 0, 1}, {4, "flagged", -1, 0, 0, 1},
                  {5, "gone", 0, 1, 1, 1, 2}});
    TFilterTable t;
    openView(t);
    TRowDisplay display;
    display.DiscussFieldName = QStringLiteral("Discuss");
    display.OverDueFieldName = QStringLiteral("Overdue");
    display.FlagFieldName = QStringLiteral("Flag");
    display.InactiveFieldName = QStringLiteral("Inactive");
    TRecordReader reader(t, display);
    const std::vector<TGridRow> rows = reader.ReadRows(0, 5);
    ASSERT_EQ(rows.size(), 5u);
    struct Case {
        const char* name;
        quint32 marker;
        QString price;
    };
    const Case cases[] = {
        {"nothing set, 0 shows empty", 0x0, ""},
        {"overdue, 2.5 in width 3", 0x2, "2.5"},
        {"discuss, rounded to one decimal", 0x1, "12.3"},
        {"flag, negative", 0x4, "-1.0"},
        {"all markers and inactive 2", 0x2007, ""},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(rows[i].Marker, cases[i].marker);
        EXPECT_EQ(rows[i].Cells[2], cases[i].price);
    }
    // Unknown marker names mark nothing; the reader reads the display as it is now.
    display.FlagFieldName = QStringLiteral("NoSuchField");
    EXPECT_EQ(reader.ReadRows(3, 1).front().Marker, 0u);
}

// A page read in one statement shows what the positioned record shows,
// in either order, and leaves to the positioned reads what needs them:
// a text handler, and key-list entries whose record is gone.
TEST_F(RecordReaderTest, PagesShowWhatThePositionedRecordShows)
{
    makeRequests({{1, "plain", 0}, {2, "", 2.5, 1}, {3, "talk", 12.34, 0, 1}, {4, "flagged", -1, 0, 0, 1},
                  {5, "gone", 0, 1, 1, 1, 2}, {6, "six", 1e6, 0, 0, 0, 15}});
    TFilterTable t;
    openView(t);
    TRowDisplay display;
    display.DiscussFieldName = QStringLiteral("Discuss");
    display.OverDueFieldName = QStringLiteral("Overdue");
    display.FlagFieldName = QStringLiteral("Flag");
    display.InactiveFieldName = QStringLiteral("Inactive");
    TRecordReader reader(t, display);
    auto positioned = [&](int row) { return positionedRow(t, reader, display, row); };
    auto expectSame = [&](int first, int count) {
        const std::vector<TGridRow> rows = reader.ReadRows(first, count);
        ASSERT_EQ(int(rows.size()), std::min(count, t.RecNum() - first));
        for (size_t i = 0; i < rows.size(); ++i) {
            const TGridRow want = positioned(first + int(i));
            EXPECT_EQ(rows[i].Cells, want.Cells) << i;
            EXPECT_EQ(rows[i].Marker, want.Marker) << i;
        }
    };
    auto id = [&t] { return t.FieldByName(QStringLiteral("ID"))->AsInteger(); };
    MoveRecBy(t, 2);
    expectSame(0, 6);
    expectSame(4, 5);
    EXPECT_EQ(id(), 3);
    t.Sorts << QStringLiteral("Price");
    t.SetSortOrFilter(true);
    GotoViewRow(t, 4);
    expectSame(0, 6);
    expectSame(3, 2);
    EXPECT_EQ(id(), 3);
    EXPECT_EQ(t.ListPos, 4);

    // A record another table object deleted drops out of the key list.
    TTable other;
    other.SetDatabaseName(QStringLiteral("Work"));
    other.SetTableName(QStringLiteral("Requests"));
    other.Open();
    ASSERT_TRUE(other.Locate(QStringLiteral("ID"), 2, {}));
    other.Delete();
    auto ids = [](const std::vector<TGridRow>& rows) {
        QStringList l;
        for (const TGridRow& r : rows) {
            l << r.Cells.first();
        }
        return l.join(QLatin1Char(','));
    };
    EXPECT_EQ(ids(reader.ReadRows(0, 6)), QStringLiteral("4,1,5,3,6"));
    EXPECT_EQ(t.RecNum(), 5);

    // A text handler is asked for every row.
    t.FieldByName(QStringLiteral("Title"))->OnGetText = [](TField& f, QString& text, bool) {
        text = QStringLiteral("#") + f.DataSet()->FieldByName(QStringLiteral("ID"))->AsString();
    };
    const std::vector<TGridRow> handled = reader.ReadRows(0, 2);
    ASSERT_EQ(handled.size(), 2u);
    EXPECT_EQ(handled[0].Cells[1], QStringLiteral("#4"));
    EXPECT_EQ(handled[1].Cells[1], QStringLiteral("#1"));
}

} // namespace
} // namespace kest::test

namespace kest::test {
namespace {

// A screen is read in one read of the rows it lacks; a single row asked for
// brings the rest of its page.
TEST_F(RecordReaderTest, AScreenIsFetchedInOneReadOfTheRowsNotKept)
{
    makeRequests(numbered(100));
    TFilterTable t;
    openView(t);
    TRowDisplay display;
    TViewRows rows(display);
    rows.SetTable(&t);
    std::vector<int> reads;
    rows.OnRowsRead = [&reads](int first, const std::vector<TGridRow>& read) {
        reads.push_back(first);
        reads.push_back(int(read.size()));
    };
    rows.Fetch(0, 30);
    EXPECT_EQ(reads, (std::vector<int>{0, 30}));
    // The next screen starts on the last row of this one.
    reads.clear();
    rows.Fetch(29, 30);
    EXPECT_EQ(reads, (std::vector<int>{30, 29}));
    ASSERT_NE(rows.RowAt(58), nullptr);
    EXPECT_EQ(rows.RowAt(58)->Cells[1], QStringLiteral("R0059"));
    // Kept rows cost nothing; a row alone reads its page of 12 (72 to 83).
    reads.clear();
    rows.Fetch(10, 20);
    ASSERT_NE(rows.RowAt(75), nullptr);
    EXPECT_EQ(rows.RowAt(75)->Cells[1], QStringLiteral("R0076"));
    EXPECT_EQ(reads, (std::vector<int>{72, 12}));
    // Past the view's end nothing is read.
    reads.clear();
    rows.Fetch(95, 30);
    EXPECT_EQ(reads, (std::vector<int>{95, 5}));
    EXPECT_EQ(rows.RowsRead(), 30 + 29 + 12 + 5);
}

// Calculated fields, text handlers and calculated markers are read with the
// page's one statement too: each row is shown in the fields once (the
// handler runs once a row), the texts and markers are the positioned
// record's, and the table's own record and calculated values come back.
TEST_F(RecordReaderTest, CalculatedAndHandledColumnsAreReadWithThePage)
{
    makeRequests({{1, "plain", 0}, {2, "late", 2.5, 1}, {3, "talk", 12.34, 0, 1}, {4, "flagged", -1, 0, 0, 1},
                  {5, "", 0, 1, 1, 1, 2}, {6, "six", 7, 0, 0, 0, 15}});
    TFilterTable t;
    t.SetDatabaseName(QStringLiteral("Work"));
    t.SetTableName(QStringLiteral("Requests"));
    AddCalcField(t, QStringLiteral("Twice"), ftFloat, 0)->SetVisible(true);
    AddCalcField(t, QStringLiteral("Dear"), ftSmallint, 0);
    int calcs = 0;
    t.OnCalcFields = [&calcs](TDataSet& d) {
        ++calcs;
        const double price = d.FieldByName(QStringLiteral("Price"))->AsFloat();
        d.FieldByName(QStringLiteral("Twice"))->SetAsFloat(price * 2);
        d.FieldByName(QStringLiteral("Dear"))->SetAsInteger(price > 5 ? 1 : 0);
    };
    // The small integers show "Yes" or "No"; the title, through a handler
    // reading another field of the same record.
    TMyAppUtils::SetYesNoText(t);
    t.FieldByName(QStringLiteral("Title"))->OnGetText = [](TField& f, QString& text, bool) {
        text += QStringLiteral("#") + f.DataSet()->FieldByName(QStringLiteral("ID"))->AsString();
    };
    t.SetActive(true);
    TRowDisplay display;
    display.OverDueFieldName = QStringLiteral("Dear");
    display.FlagFieldName = QStringLiteral("Flag");
    display.InactiveFieldName = QStringLiteral("Inactive");
    TRecordReader reader(t, display);

    auto expectSame = [&](int first, int count) {
        calcs = 0;
        const std::vector<TGridRow> rows = reader.ReadRows(first, count);
        ASSERT_EQ(int(rows.size()), count);
        EXPECT_EQ(calcs, count) << "one calculation a row: the page was read in one statement";
        for (size_t i = 0; i < rows.size(); ++i) {
            const TGridRow want = positionedRow(t, reader, display, first + int(i));
            EXPECT_EQ(rows[i].Cells, want.Cells) << first + int(i);
            EXPECT_EQ(rows[i].Marker, want.Marker) << first + int(i);
        }
    };
    MoveRecBy(t, 2);
    expectSame(0, 6);
    EXPECT_EQ(reader.ReadRows(1, 1).front().Cells, (QStringList{"2", "late#2", "2.5", "Yes", "No", "No", "No", "5.0"}));
    // Sorted by price: the key list's IDs.
    t.Sorts << QStringLiteral("Price");
    t.SetSortOrFilter(true);
    GotoViewRow(t, 5);
    expectSame(1, 4);
    EXPECT_EQ(t.FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    EXPECT_DOUBLE_EQ(t.FieldByName(QStringLiteral("Twice"))->AsFloat(), 24.68);
    EXPECT_EQ(t.FieldByName(QStringLiteral("Title"))->DisplayText(), QStringLiteral("talk#3"));
}

// Date-times read straight from their stored text show what the record
// shows: ordinary and odd texts, and the days the clock changes, where a
// local time may be one the clock skipped (in Berlin at 2:00, in Sao Paulo
// in 2018 at midnight) or passed twice.
TEST_F(RecordReaderTest, DateTimeCellsShowWhatTheRecordShowsInEveryZone)
{
    createTable(QStringLiteral("Dates"), {{QStringLiteral("ID"), ftInteger}, {QStringLiteral("At"), ftDateTime},
                                          {QStringLiteral("Day"), ftDate}},
                {{QString(), QStringLiteral("ID"), ixPrimary | ixUnique}});
    const QStringList stored = {
        QStringLiteral("2023-06-15 14:30:00.000"), QStringLiteral("2023-06-15 00:00:00.000"),
        QStringLiteral("2023-06-15 14:30:05.123"), QStringLiteral("2023-06-15T08:05:09"),
        QStringLiteral("2023-03-26 02:30:00.000"), QStringLiteral("2023-03-26 01:59:59.000"),
        QStringLiteral("2023-10-29 02:30:00.000"), QStringLiteral("2018-11-04 00:00:00.000"),
        QStringLiteral("2018-11-04 00:30:00.000"), QStringLiteral("2018-11-03 23:59:00.000"),
        QStringLiteral("2023-02-30 10:00:00.000"), QStringLiteral("2023-06-15 25:00:00.000"),
        QStringLiteral("2023-06-15"), QStringLiteral("not a date"), QString(),
        QStringLiteral("1899-12-30 12:00:00.000"), QStringLiteral("9999-12-31 23:59:59.999"),
    };
    TQuery insert;
    insert.SetDatabaseName(QStringLiteral("Work"));
    insert.SetSQL(QStringLiteral("INSERT INTO Dates (ID, At, Day) VALUES (:ID, :At, :Day)"));
    for (int i = 0; i < stored.size(); ++i) {
        insert.ParamByName(QStringLiteral("ID")).SetValue(i + 1);
        insert.ParamByName(QStringLiteral("At")).SetValue(stored[i].isNull() ? QVariant() : QVariant(stored[i]));
        insert.ParamByName(QStringLiteral("Day")).SetValue(stored[i].isNull() ? QVariant() : QVariant(stored[i].left(10)));
        insert.ExecSQL();
    }
    const QByteArray zoneBefore = qgetenv("TZ");
    for (const char* zone : {"Europe/Berlin", "America/Sao_Paulo", "UTC"}) {
        SCOPED_TRACE(zone);
        qputenv("TZ", zone);
        tzset();
        TFilterTable t;
        t.SetDatabaseName(QStringLiteral("Work"));
        t.SetTableName(QStringLiteral("Dates"));
        t.SetActive(true);
        TRowDisplay display;
        TRecordReader reader(t, display);
        const std::vector<TGridRow> rows = reader.ReadRows(0, int(stored.size()));
        ASSERT_EQ(rows.size(), size_t(stored.size()));
        for (int i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(rows[size_t(i)].Cells, positionedRow(t, reader, display, i).Cells) << stored[i].toStdString();
        }
        if (qstrcmp(zone, "Europe/Berlin") == 0) {
            EXPECT_EQ(rows[0].Cells[1], QStringLiteral("6/15/2023 2:30:00 PM"));
            EXPECT_EQ(rows[1].Cells[1], QStringLiteral("6/15/2023"));
        }
    }
    if (zoneBefore.isNull()) {
        qunsetenv("TZ");
    } else {
        qputenv("TZ", zoneBefore);
    }
    tzset();
}

} // namespace
} // namespace kest::test
