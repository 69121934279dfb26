// The status bar of a view: record counts with their captions, "n of total"
// for a filtered view, the sort and filter indicators, and the record-set name.

#include "tests/support/GridTableFixture.h"

#include "controls/bars/KestStatusPanel.h"

#include <QTest>

namespace kest::test {
namespace {

class KestStatusPanelTest : public GridTableFixture {
protected:
    KestStatusPanelTest()
    {
        bar.resize(800, 20);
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
    const Case cases[] = {{"empty", 0, "0 Records"}, {"one", 1, "1 Record"}, {"several", 7, "7 Records"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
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
        EXPECT_EQ(bar.CountPanel()->Text(), QString());
        bar.SetTable(nullptr);
    }
}

TEST_F(KestStatusPanelTest, FilteredViewShowsHowManyOfAllAreSelected)
{
    makeRequests(numbered(340));
    TFilterTable t;
    openView(t);
    t.Filters.AddRange(QStringLiteral("ID"), QStringLiteral("1"), QStringLiteral("12"));
    t.Sorts << QStringLiteral("Title");
    t.SetSortOrFilter(true);
    bar.SetTable(&t);
    const int narrow = bar.CountPanel()->Width();
    bar.CountPanel()->SetWidth(20);
    bar.UpdateRecordInfo();
    EXPECT_EQ(bar.CountPanel()->Text(), QStringLiteral("12 of 340 Selected"));
    EXPECT_GE(bar.CountPanel()->Width(), bar.fontMetrics().horizontalAdvance(bar.CountPanel()->Text()) + 10);
    EXPECT_GT(narrow, 20);
    EXPECT_TRUE(bar.FilterShown());
    EXPECT_TRUE(bar.SortShown());
}

TEST_F(KestStatusPanelTest, RecordSetNameDropsTheWordRecords)
{
    struct Case {
        const char* caption;
        const char* name;
    };
    const Case cases[] = {{"All Open Records", "All Open"}, {"Records", ""}, {"Mine", "Mine"},
                          {"My Records Today", "My Today"}};
    for (const Case& c : cases) {
        EXPECT_EQ(TKestStatusPanel::RecordSetName(QString::fromLatin1(c.caption)), QString::fromLatin1(c.name)) << c.caption;
    }

    bar.RecordSetCaptions = {"All Records", "All Open Records", "Mine", "Closed", "Custom Records"};
    bar.UpdateRecordInfo();
    EXPECT_EQ(bar.CaptionPanel()->Text(), QStringLiteral("Custom"));
    bar.SetCaptionIndex(1);
    bar.UpdateRecordInfo();
    EXPECT_EQ(bar.CaptionPanel()->Text(), QStringLiteral("All Open"));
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
    EXPECT_EQ(bar.CountPanel()->Text(), QString());
    QTest::qWait(600);
    bar.SetProgress(40);
    EXPECT_EQ(bar.CountPanel()->Text(), QStringLiteral("40 Read"));
    bar.EndProgress();
    bar.UpdateRecordInfo();
    EXPECT_EQ(bar.CountPanel()->Text(), QStringLiteral("3 Records"));
}

} // namespace
} // namespace kest::test
