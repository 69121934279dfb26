// SQL browse mode over a range of an index whose field may be blank (null
// or an empty text), as the open requests are ranged on their priority:
// every page, position and move gives each record of the range once, in the
// order the table's own range reads them (blanks first), whichever row is
// reached first and after the rows changed; a sorted view pages its sort.

#include "FilterTableFixture.h"

#include "data/views/FilterNavigation.h"
#include "data/views/FilterQuery.h"
#include "platform/db/Query.h"

#include <QRandomGenerator>

#include <functional>

namespace kest::test {
namespace {

class BrowseBlanks : public RankedFixture {
protected:
    void SetUp() override
    {
        RankedFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        // 8 sorts after the range's end; 2 and 7 are null, 4 and 11 empty texts.
        fillRanked({{1, "2"},
                    {2, QVariant()},
                    {3, "1"},
                    {4, "-"},
                    {5, "a"},
                    {6, "Z"},
                    {7, QVariant()},
                    {8, "ZZ"},
                    {9, "1"},
                    {10, "B"},
                    {11, "-"},
                    {12, "b"}});
    }

    void openRanked(TFilterTable& t)
    {
        t.SetDatabaseName("Work");
        t.SetTableName("Ranked");
        t.SetIndexName("PriIdx");
        t.Range = QStringList{"Pri==Z"};
        t.SetRangeActive(true);
        t.SetActive(true);
        t.SetUseQuery(true);
    }

    // The range as the table itself reads it, first to last.
    static QList<int> tableOrder(TFilterTable& t)
    {
        QList<int> ids;
        for (t.First(); !t.Eof(); t.Next()) {
            ids << t.FieldByName("ID")->AsInteger();
        }
        return ids;
    }

    static QList<int> ints(const QVariantList& values)
    {
        QList<int> numbers;
        for (const QVariant& v : values) {
            numbers << v.toInt();
        }
        return numbers;
    }

    // The IDs of the page BrowseQuery holds, in its rows' order.
    static QList<int> pageRows(TFilterTable& t)
    {
        QList<int> ids;
        for (t.BrowseQuery->First(); !t.BrowseQuery->Eof(); t.BrowseQuery->Next()) {
            ids << t.BrowseQuery->FieldByName("ID")->AsInteger();
        }
        return ids;
    }

    // Every page of Size rows, the positions taken in Order, against Expected.
    static void expectPages(TFilterTable& t, const QList<int>& expected, int size, const QList<int>& order)
    {
        for (const int first : order) {
            SCOPED_TRACE(QStringLiteral("page of %1 from row %2").arg(size).arg(first).toStdString());
            t.LoadBrowsePageAt(first, size);
            EXPECT_EQ(ints(t.BrowseIDs), expected.mid(first, size));
            if (first < expected.size()) {
                EXPECT_EQ(pageRows(t), expected.mid(first, size));
            }
        }
    }
};
KEST_ON_EVERY_DRIVER(BrowseBlanks);

// Blanks first (null, then empty), then the values without regard to case
// and by ID among equals; ZZ is past the range's end.
const QList<int> kRange{2, 7, 4, 11, 3, 9, 1, 5, 10, 12, 6};

QList<int> rows(int count)
{
    QList<int> all;
    for (int i = 0; i < count; ++i) {
        all << i;
    }
    return all;
}

TEST_P(BrowseBlanks, PagesAndPositionsHoldEveryRecordOfTheRangeOnceInTheTablesOrder)
{
    TFilterTable t;
    openRanked(t);
    ASSERT_EQ(tableOrder(t), kRange) << "the table's own range";
    EXPECT_EQ(t.RecNum(), kRange.size());
    EXPECT_EQ(t.GetRecordCount(), kRange.size());

    QList<int> fromTheEnd = rows(int(kRange.size()) + 1);
    std::reverse(fromTheEnd.begin(), fromTheEnd.end());
    QList<int> shuffled = rows(int(kRange.size()));
    std::shuffle(shuffled.begin(), shuffled.end(), *QRandomGenerator::global());
    for (const int size : {1, 3, 4, 11, 40}) {
        expectPages(t, kRange, size, rows(int(kRange.size()) + 1));
        expectPages(t, kRange, size, fromTheEnd);
        expectPages(t, kRange, size, shuffled);
    }

    for (int row = 0; row < kRange.size(); ++row) {
        GotoViewRow(t, row);
        EXPECT_EQ(t.BrowseID, kRange[row]) << "row " << row;
    }
    EXPECT_FALSE(GotoViewRow(t, int(kRange.size()))) << "past the last row";
    LastRec(t);
    EXPECT_EQ(t.BrowseID, kRange.last());
    EXPECT_TRUE(AtEof(t));
    for (int distance = 1; distance < kRange.size(); ++distance) {
        GotoViewRow(t, 0);
        MoveRecBy(t, distance);
        EXPECT_EQ(t.BrowseID, kRange[distance]) << "from the first, " << distance << " on";
        LastRec(t);
        MoveRecBy(t, -distance);
        EXPECT_EQ(t.BrowseID, kRange[kRange.size() - 1 - distance]) << "from the last, " << distance << " back";
    }
    GotoViewRow(t, 2);
    MoveRecBy(t, 50);
    EXPECT_EQ(t.BrowseID, kRange.last()) << "past the last it stays on the last";
}

// Pages read before a change found rows that the change moves: the next
// reads do not start from where those rows were.
TEST_P(BrowseBlanks, PagesAfterTheRowsChangedFollowTheChange)
{
    TFilterTable t;
    openRanked(t);
    expectPages(t, kRange, 3, {0, 3, 6, 9, 8, 5});
    exec("update Ranked set Pri = NULL where ID = 6");
    exec("update Ranked set Pri = 'A' where ID = 2");
    t.Refresh();
    const QList<int> changed{6, 7, 4, 11, 3, 9, 1, 2, 5, 10, 12};
    ASSERT_EQ(tableOrder(t), changed);
    expectPages(t, changed, 3, {9, 6, 8, 3, 0, 5, 7});
}

// Anchors every few rows, read with the count: a far page or position is
// walked to from the nearest one, and still gives every record of the
// range once in its place, blanks first, from either end and in any order,
// after the rows changed and once the range is gone.
TEST_P(BrowseBlanks, PagesAndPositionsFromAnchorsHoldEveryRecordOnce)
{
    QList<int> fromTheEnd = rows(int(kRange.size()) + 1);
    std::reverse(fromTheEnd.begin(), fromTheEnd.end());
    QList<int> shuffled = rows(int(kRange.size()) + 1);
    std::shuffle(shuffled.begin(), shuffled.end(), *QRandomGenerator::global());
    for (const int spacing : {1, 2, 3}) {
        SCOPED_TRACE(QStringLiteral("anchors %1 rows apart").arg(spacing).toStdString());
        // A new view for each way through, so that the pages one read leave
        // no nearer rows for the next.
        auto everyWay = [&](const QList<int>& expected, const std::function<void(TFilterTable&)>& change) {
            for (const QList<int>& order : {rows(int(expected.size()) + 1), fromTheEnd, shuffled}) {
                TFilterTable t;
                t.SetAnchorSpacing(spacing);
                openRanked(t);
                change(t);
                ASSERT_EQ(t.RecNum(), expected.size());
                for (const int size : {1, 2, 4}) {
                    expectPages(t, expected, size, order);
                }
                for (const int row : order) {
                    if (row < expected.size()) {
                        ASSERT_TRUE(GotoViewRow(t, row));
                        EXPECT_EQ(t.BrowseID, expected[row]) << "row " << row;
                    }
                }
            }
        };
        everyWay(kRange, [](TFilterTable&) {});
        // Changed after the count and its anchors were read.
        const QList<int> changed{6, 7, 4, 11, 3, 9, 1, 2, 5, 10, 12};
        everyWay(changed, [this](TFilterTable& t) {
            t.RecNum();
            t.LoadBrowsePageAt(5, 2);
            exec("update Ranked set Pri = NULL where ID = 6");
            exec("update Ranked set Pri = 'A' where ID = 2");
            t.Refresh();
        });
        everyWay(changed + QList<int>{8}, [](TFilterTable& t) {
            t.RecNum();
            t.LoadBrowsePageAt(5, 2);
            t.SetRangeActive(false);
        });
        exec("update Ranked set Pri = NULL where ID = 2");
        exec("update Ranked set Pri = 'Z' where ID = 6");
    }
}

// A sorted view pages its key list, which holds the blank records too.
TEST_P(BrowseBlanks, ASortedViewPagesEveryRecordOfTheRangeOnce)
{
    TFilterTable t;
    t.Sorts = QStringList{"Pri"};
    openRanked(t);
    t.SetSortOrFilter(true);
    ASSERT_EQ(int(t.KeyList.size()), kRange.size());
    QList<int> paged;
    for (int first = 0; first < kRange.size(); first += 4) {
        t.LoadBrowsePageAt(first, 4);
        paged << ints(t.BrowseIDs);
    }
    EXPECT_EQ(paged, keyIds(t));
    QList<int> sortedPaged = paged;
    std::sort(sortedPaged.begin(), sortedPaged.end());
    QList<int> sortedRange = kRange;
    std::sort(sortedRange.begin(), sortedRange.end());
    EXPECT_EQ(sortedPaged, sortedRange);
    EXPECT_EQ(paged.mid(0, 4), (QList<int>{2, 7, 4, 11})) << "blanks first, as the table orders them";
}

} // namespace
} // namespace kest::test
