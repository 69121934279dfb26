// The report window's decisions without widgets: how records fall onto
// pages, which page buttons work, the notices of an empty report and of a
// long printout, and what saving and closing may do.

#include "views/reports/ReportLogic.h"

#include "platform/sys/Seams.h"

#include <gtest/gtest.h>

namespace {

TEST(ReportPaging, RecordsFallOntoPages)
{
    // Pages are the records divided by the lines, rounded up: 23 at 10 gives 3 pages, and the last
    // holds 23 - 2 * 10 = 3. With 30 the division is even, so the last page holds 10 and no empty
    // fourth page appears.
    struct Case {
        const char* name;
        int records, linesPerPage, pages, linesOnLast;
    };
    const Case cases[] = {
        {"23 at 10 a page", 23, 10, 3, 3},
        {"30 at 10 a page fills the last", 30, 10, 3, 10},
        {"fewer than a page", 4, 10, 1, 4},
        {"one a page", 3, 1, 3, 1},
        {"no records", 0, 10, 0, 0},
        {"no line fits", 23, 0, 0, 0},
        {"negative lines", 23, -2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TReportLogic::PageCountFor(c.records, c.linesPerPage), c.pages);
        // Pages are numbered from 1, so the page count is also the last page's number. In the rows
        // without pages this asks for page 0, which has no lines.
        EXPECT_EQ(TReportLogic::LinesOnPage(c.records, c.linesPerPage, c.pages), c.linesOnLast);
    }
    // A page past the end is empty.
    EXPECT_EQ(TReportLogic::LinesOnPage(23, 10, 4), 0);
}

TEST(ReportPaging, LinesForRoomRefusesNoRoom)
{
    // Whole lines count: 105 holds 10 lines of 10 and the 5 left over are dropped. Negative room
    // or a line height of zero gives 0.
    EXPECT_EQ(TReportLogic::LinesFor(105, 10), 10);
    EXPECT_EQ(TReportLogic::LinesFor(9, 10), 0);
    EXPECT_EQ(TReportLogic::LinesFor(-25, 10), 0);
    EXPECT_EQ(TReportLogic::LinesFor(100, 0), 0);
}

TEST(ReportPaging, PageCommandsWalkThePagesAndStopAtTheEnds)
{
    TReportLogic logic;
    // A new run has its page count at once but stands on page 0 until one of the Go calls moves
    // it.
    logic.StartRun(25, 10);
    EXPECT_EQ(logic.PageCount(), 3);
    EXPECT_EQ(logic.PageNumber(), 0);
    EXPECT_EQ(logic.GoFirst(), 1);
    EXPECT_FALSE(logic.CanGoFirst());
    EXPECT_FALSE(logic.CanGoPrior());
    EXPECT_TRUE(logic.CanGoNext());
    EXPECT_EQ(logic.GoLast(), 3);
    // The start record counts from 0, so page 3 begins after 2 * 10 records, at 20.
    EXPECT_EQ(logic.PageStartRecord(3), 20);
    EXPECT_FALSE(logic.CanGoNext());
    EXPECT_FALSE(logic.CanGoLast());
    // On the last page GoNext stays there and returns the same number.
    EXPECT_EQ(logic.GoNext(), 3);
    EXPECT_EQ(logic.GoPrior(), 2);
    EXPECT_EQ(logic.PageStartRecord(2), 10);
    EXPECT_EQ(logic.PageInfoText(), QStringLiteral(" Page: 2 of 3"));
    EXPECT_EQ(logic.PageStatText(), QStringLiteral("25 lines,  10 lines per page"));

    // Starting again replaces the earlier run. Without records even GoLast stays on page 0, and no
    // direction is open.
    logic.StartRun(0, 10);
    EXPECT_EQ(logic.GoLast(), 0);
    EXPECT_FALSE(logic.CanGoFirst() || logic.CanGoNext());
}

TEST(ReportPaging, LongPrintoutsAskFirst)
{
    // Ten pages still print unasked; the question begins at eleven.
    EXPECT_FALSE(TReportLogic::PrintNeedsConfirm(10));
    EXPECT_TRUE(TReportLogic::PrintNeedsConfirm(11));
    EXPECT_EQ(TReportLogic::ConfirmPrintText(11), QStringLiteral("This report requires 11 Pages.\rPrint report?"));
}

TEST(ReportPaging, EmptyNoticeNamesTheFiltersAndShowsOnceUntilArmed)
{
    // The filters are named for false and true alone. When the first argument is true, the second
    // no longer matters.
    EXPECT_EQ(TReportLogic::EmptyReportText(false, true),
              QStringLiteral("The filters applied result in an empty report."));
    EXPECT_EQ(TReportLogic::EmptyReportText(false, false), QStringLiteral("There is no data to report."));
    EXPECT_EQ(TReportLogic::EmptyReportText(true, true), QStringLiteral("There is no data to report."));

    TReportLogic logic;
    // The first call takes the notice and the next one finds it gone. An argument of true gets it
    // even so, and arming makes it available again.
    EXPECT_TRUE(logic.TakeEmptyNotice(false));
    EXPECT_FALSE(logic.TakeEmptyNotice(false));
    EXPECT_TRUE(logic.TakeEmptyNotice(true));
    logic.ArmEmptyNotice();
    EXPECT_TRUE(logic.TakeEmptyNotice(false));
}

TEST(ReportPaging, OnlyAReportFileBecomesTheReportsName)
{
    TReportLogic logic;
    EXPECT_TRUE(logic.SaveNeedsDialog(false));
    // The save dialog's filter index picks the target: 2 and 3 are exports, 1 is the report file.
    // Exports leave CurrentFile as it is, whether it is empty or already holds a name.
    logic.Saved(TReportLogic::SaveTargetFor(2), QStringLiteral("/tmp/rows.csv"));
    logic.Saved(TReportLogic::SaveTargetFor(3), QStringLiteral("/tmp/rows.htm"));
    EXPECT_TRUE(logic.CurrentFile.isEmpty());
    EXPECT_TRUE(logic.SaveNeedsDialog(false));
    logic.Saved(TReportLogic::SaveTargetFor(1), QStringLiteral("/tmp/weekly.qkr"));
    EXPECT_EQ(logic.CurrentFile, QStringLiteral("/tmp/weekly.qkr"));
    logic.Saved(TReportLogic::stCsv, QStringLiteral("/tmp/rows.csv"));
    EXPECT_EQ(logic.CurrentFile, QStringLiteral("/tmp/weekly.qkr"));
    EXPECT_FALSE(logic.SaveNeedsDialog(false));
    // True asks for the dialog even though the report has a name.
    EXPECT_TRUE(logic.SaveNeedsDialog(true));
}

TEST(ReportPaging, AFailedOrCancelledSaveKeepsTheWindowOpen)
{
    struct Case {
        int answer;
        bool saved;
        bool closes;
    };
    // The save result counts after Yes alone. No and NoAnswer close without a save, and Cancel
    // keeps the window.
    const Case cases[] = {
        {kest::IdNo, false, true},     {kest::IdYes, true, true},    {kest::IdYes, false, false},
        {kest::IdCancel, false, false}, {kest::NoAnswer, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TReportLogic::MayClose(c.answer, c.saved), c.closes) << c.answer << " saved " << c.saved;
    }
}

} // namespace
