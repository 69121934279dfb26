// The status bar of a view: record counts with their captions, "n of total"
// for a filtered view, the sort and filter indicators, and the record-set name.

#include "tests/support/GridTableFixture.h"

#include "controls/bars/KestStatusPanel.h"
#include "tests/support/Patience.h"

#include <QProgressBar>
#include <QTest>

namespace kest::test {
namespace {

// Runs a real status bar over a filter table and reads its panels back as text, hints and
// visibility. A test makes requests, opens a view on them, hands the table to the bar with
// SetTable and compares the panels after UpdateRecordInfo. Changed sorts and filters are applied
// with SetSortOrFilter before that call. The bar belongs to the fixture, so its captions and size
// are the same at the start of each test.
class KestStatusPanelTest : public GridTableFixture {
protected:
    KestStatusPanelTest()
    {
        bar.resize(800, 20);
        // The captions bring their own leading space, because the bar's text is the number
        // followed directly by the caption: 7 and " Records" give "7 Records".
        bar.SelectedCaption = QStringLiteral(" Selected");
        bar.RecordsCaption = QStringLiteral(" Records");
        bar.RecordCaption = QStringLiteral(" Record");
        bar.show();
        bar.SizePanels();
    }
    TKestStatusPanel bar;
};

TEST_F(KestStatusPanelTest, CountsRecordsWithTheRightCaption)
{
    struct Case {
        const char* name;
        int rows;
        const char* text;
    };
    // Zero takes the plural caption; only a count of exactly 1 takes RecordCaption.
    const Case cases[] = {{"empty", 0, "0 Records"}, {"one", 1, "1 Record"}, {"several", 7, "7 Records"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // Each round starts with a new database in its own folder, so the rows of the round before
        // are not counted.
        db_->Close();
        db_->SetDirectory(folder.path());
        db_->CreateDatabase(kest::db::JournalMode::WriteAhead);
        makeRequests(numbered(c.rows));
        TFilterTable t;
        openView(t);
        bar.SetTable(&t);
        bar.UpdateRecordInfo();
        EXPECT_EQ(bar.CountPanel()->Text(), QString::fromLatin1(c.text));
        EXPECT_FALSE(bar.FilterShown());
        EXPECT_FALSE(bar.SortShown());
        t.Close();
        bar.UpdateRecordInfo();
        // A closed table leaves the panel empty, which keeps "no view" apart from an open view
        // with "0 Records".
        EXPECT_EQ(bar.CountPanel()->Text(), QString());
        // Detaches the bar before t, which is local to this round, is destroyed.
        bar.SetTable(nullptr);
    }
}

TEST_F(KestStatusPanelTest, FilteredViewShowsHowManyOfAllAreSelected)
{
    makeRequests(numbered(340));
    TFilterTable t;
    openView(t);
    // The range keeps IDs 1 to 12 of the 340 requests, hence "12 of 340 Selected" below.
    t.Filters.AddRange(QStringLiteral("ID"), QStringLiteral("1"), QStringLiteral("12"));
    t.Sorts << QStringLiteral("Title");
    t.SetSortOrFilter(true);
    bar.SetTable(&t);
    const int narrow = bar.CountPanel()->Width();
    // Shrinks the panel on purpose, so that UpdateRecordInfo has to widen it to the text plus 10
    // pixels. The later check that narrow was above 20 proves this really was a shrink.
    bar.CountPanel()->SetWidth(20);
    bar.UpdateRecordInfo();
    EXPECT_EQ(bar.CountPanel()->Text(), QStringLiteral("12 of 340 Selected"));
    EXPECT_GE(bar.CountPanel()->Width(), bar.fontMetrics().horizontalAdvance(bar.CountPanel()->Text()) + 10);
    EXPECT_GT(narrow, 20);
    EXPECT_TRUE(bar.FilterShown());
    EXPECT_TRUE(bar.SortShown());
}

// The indicators have pictures, and each panel's hint tells the state the
// panel shows; the tool tip is the hint's short part, and the panel under
// the mouse follows a change at once.
TEST_F(KestStatusPanelTest, IndicatorHintsFollowTheViewsState)
{
    InitViewStatusPanel(bar);
    makeRequests(numbered(30));
    TFilterTable t;
    openView(t);
    bar.SetTable(&t);
    struct Case {
        const char* name;
        bool sort;
        bool filter;
        const char* sortHint;
        const char* filterHint;
        const char* countHint;
    };
    // Nothing follows the bar sign in these hints, so the tool tip for "Sorted|" is plain
    // "Sorted". The count hint depends on the filter alone, not on the sort.
    const Case cases[] = {
        {"plain", false, false, "Not Sorted|", "Not Filtered|", "Number of Records|"},
        {"sorted", true, false, "Sorted|", "Not Filtered|", "Number of Records|"},
        {"filtered", false, true, "Not Sorted|", "Filtered|", "Number of Records after Filtering|"},
        {"both", true, true, "Sorted|", "Filtered|", "Number of Records after Filtering|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists are emptied first, otherwise "filtered" would still carry the sort of the
        // case before it.
        t.Sorts.clear();
        t.Filters.FreeItems();
        if (c.sort) {
            t.Sorts << QStringLiteral("Title");
        }
        if (c.filter) {
            t.Filters.AddRange(QStringLiteral("ID"), QStringLiteral("1"), QStringLiteral("12"));
        }
        t.SetSortOrFilter(true);
        bar.UpdateRecordInfo();
        const QStringList& hints = bar.PanelHints();
        // Hints are looked up by the panel's own index, so the test does not depend on the order
        // of the panels.
        EXPECT_EQ(hints.value(bar.SortIndicator()->Index()), QString::fromLatin1(c.sortHint));
        EXPECT_EQ(hints.value(bar.FilterIndicator()->Index()), QString::fromLatin1(c.filterHint));
        EXPECT_EQ(hints.value(bar.CountPanel()->Index()), QString::fromLatin1(c.countHint));
        EXPECT_EQ(bar.SortShown(), c.sort);
        EXPECT_EQ(bar.FilterShown(), c.filter);
    }

    // The mouse over the sort panel, then the view's order dropped.
    int left = 0;
    // Adds up the widths of the panels before the sort panel to find its left edge; 5 pixels
    // further is inside it.
    for (int i = 0; i < bar.SortIndicator()->Index(); ++i) {
        left += bar.Panel(i)->Width();
    }
    QTest::mouseMove(&bar, QPoint(left + 5, 10));
    // The last case, "both", left the view sorted.
    EXPECT_EQ(bar.toolTip(), QStringLiteral("Sorted"));
    t.Sorts.clear();
    t.SetSortOrFilter(true);
    bar.UpdateRecordInfo();
    // No second mouse move is sent, so UpdateRecordInfo itself has to refresh the tool tip.
    EXPECT_EQ(bar.toolTip(), QStringLiteral("Not Sorted"));
}

TEST_F(KestStatusPanelTest, RecordSetNameDropsTheWordRecords)
{
    struct Case {
        const char* caption;
        const char* name;
    };
    // A caption of nothing but the word gives an empty name, and a word taken from the middle
    // leaves a single space.
    const Case cases[] = {{"All Open Records", "All Open"}, {"Records", ""}, {"Mine", "Mine"},
                          {"My Records Today", "My Today"}};
    for (const Case& c : cases) {
        EXPECT_EQ(TKestStatusPanel::RecordSetName(QString::fromLatin1(c.caption)), QString::fromLatin1(c.name)) << c.caption;
    }

    bar.RecordSetCaptions = {"All Records", "All Open Records", "Mine", "Closed", "Custom Records"};
    bar.UpdateRecordInfo();
    // With no index set yet, the last of the five captions is shown. No table is attached in this
    // test, so the name does not depend on one.
    EXPECT_EQ(bar.CaptionPanel()->Text(), QStringLiteral("Custom"));
    bar.SetCaptionIndex(1);
    bar.UpdateRecordInfo();
    EXPECT_EQ(bar.CaptionPanel()->Text(), QStringLiteral("All Open"));
    // Valid indexes here are 0 to 4; 5 is one past the end and gives an empty text.
    bar.SetCaptionIndex(5);
    bar.UpdateRecordInfo();
    EXPECT_EQ(bar.CaptionPanel()->Text(), QString());
}

TEST_F(KestStatusPanelTest, ProgressTakesOverTheCountPanel)
{
    makeRequests(numbered(3));
    TFilterTable t;
    openView(t);
    bar.SetTable(&t);
    bar.BeginProgress(QStringLiteral("Scanning"), 100);
    bar.UpdateRecordInfo();
    // While progress runs, UpdateRecordInfo must not write "3 Records" into the panel.
    EXPECT_EQ(bar.CountPanel()->Text(), QString());
    // Once the bar shows, however late a busy machine lets it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.ProgressBar()->isVisible(); }, kest::test::kPatientMs));
    bar.SetProgress(40);
    EXPECT_EQ(bar.CountPanel()->Text(), QStringLiteral("40 Read"));
    bar.EndProgress();
    bar.UpdateRecordInfo();
    // The record count comes back only after EndProgress and another update.
    EXPECT_EQ(bar.CountPanel()->Text(), QStringLiteral("3 Records"));
}

} // namespace
} // namespace kest::test
