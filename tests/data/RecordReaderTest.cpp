// Reading rows of a view for the record list: the row cache keeps recent
// pages; the reader reads a page in view order (table or sorted key list),
// builds marker words and cell texts, and leaves the table where it was.

#include "tests/support/GridTableFixture.h"

#include "data/views/RecordReader.h"
#include "data/views/RowCache.h"
#include "data/views/FilterNavigation.h"
#include "data/views/ViewPositionGuard.h"

namespace kest::test {
namespace {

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
    // Row by row the long way: the table on the row, each field's cell text.
    auto positioned = [&](int row) {
        auto kept = TViewPositionGuard::Keep(t);
        EXPECT_TRUE(GotoViewRow(t, row));
        TGridRow r;
        r.Marker = reader.MarkerWord(t);
        for (TField* f : reader.VisibleFields()) {
            r.Cells << TRecordReader::CellText(*f, display.FloatDigits, display.FloatPrecision);
        }
        return r;
    };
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
