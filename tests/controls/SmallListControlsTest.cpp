// The small list controls: the flat frame, hidden scroll bars, the outline's
// paint and scroll reports, the save dialog's extension and the info grid.

#include "controls/grid/InfoGrid.h"
#include "controls/edits/QuorListBox.h"
#include "controls/edits/QuorListView.h"
#include "controls/edits/QuorOutline.h"
#include "controls/dialogs/QuorSavedlg.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Patience.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(SmallListControls, BorderlessThreeDListsDrawAThinSunkenEdge)
{
    const struct {
        bool ctl3D;
        TQuorBorder::Style border;
        // A width of -1 means that the width is not checked: a StyledPanel takes its width from
        // the widget style in use, while the other two have fixed values.
        int shape, shadow, width;
    } cases[] = {
        {true, TQuorBorder::bsNone, QFrame::Panel, QFrame::Sunken, 1},
        {false, TQuorBorder::bsNone, QFrame::NoFrame, QFrame::Plain, 0},
        {true, TQuorBorder::bsSingle, QFrame::StyledPanel, QFrame::Sunken, -1},
    };
    for (const auto& c : cases) {
        TQuorListView view;
        view.SetCtl3D(c.ctl3D);
        view.SetBorderStyle(c.border);
        EXPECT_EQ(view.frameShape(), c.shape) << c.ctl3D << c.border;
        EXPECT_EQ(view.frameShadow(), c.shadow) << c.ctl3D << c.border;
        if (c.width >= 0) {
            EXPECT_EQ(view.frameWidth(), c.width) << c.ctl3D << c.border;
        }
    }
}

TEST(SmallListControls, ListBoxHidesBothScrollBars)
{
    TQuorListBox box;
    // The box is far too small for fifty long entries in either direction, so both scroll bars
    // would appear if they were not hidden.
    box.resize(60, 40);
    for (int i = 0; i < 50; ++i) {
        box.addItem(QString("a rather long entry number %1").arg(i));
    }
    box.SetHideScrollbars(true);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, kest::test::kPatientMs));
    EXPECT_FALSE(box.verticalScrollBar()->isVisible());
    EXPECT_FALSE(box.horizontalScrollBar()->isVisible());
    // Showing the bar again proves that the setting hid it and not a lack of entries. The scroll
    // area arranges its bars on events, so these must be handled before the check.
    box.SetHideScrollbars(false);
    QApplication::processEvents();
    EXPECT_TRUE(box.verticalScrollBar()->isVisible());
}

TEST(SmallListControls, OutlineReportsPaintsAndVerticalScrolls)
{
    TQuorOutline outline;
    outline.resize(150, 80);
    for (int i = 0; i < 40; ++i) {
        // The tree given as parent owns the items and deletes them.
        new QTreeWidgetItem(&outline, {QString("Request %1").arg(i)});
    }
    int paints = 0;
    QList<TQuorScrollMsg> scrolls;
    // Both callbacks are set before the outline is shown, so the first paint is counted too.
    outline.OnPaint = [&](QObject* sender) {
        EXPECT_EQ(sender, &outline);
        ++paints;
    };
    outline.OnScroll = [&](const TQuorScrollMsg& msg) { scrolls.append(msg); };
    outline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outline, kest::test::kPatientMs));
    QApplication::processEvents();
    EXPECT_GT(paints, 0);

    // triggerAction emits the signal that a click on the arrow would, carrying the action. A plain
    // setValue on the bar emits no action.
    outline.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_EQ(scrolls.size(), 1);
    EXPECT_EQ(scrolls[0].ScrollCode, QAbstractSlider::SliderSingleStepAdd);
    // Qt sends the action signal after moving the slider position but before value() changes. The
    // report must therefore carry the new position to equal the value read here afterwards.
    EXPECT_EQ(scrolls[0].Pos, outline.verticalScrollBar()->value());
    EXPECT_GT(scrolls[0].Pos, 0);

    // The range is widened by hand, because otherwise the value of 30 could be cut back to what
    // the short items need.
    outline.horizontalScrollBar()->setRange(0, 100);
    outline.horizontalScrollBar()->setValue(30);
    EXPECT_EQ(scrolls.size(), 1) << "horizontal scrolls are not reported";
}

TEST(SmallListControls, ChangeFileExtReplacesOnlyTheLastExtension)
{
    const struct {
        const char *name, *ext, *expected;
    } cases[] = {
        {"report.txt", ".csv", "report.csv"},
        {"report.txt", "", "report"},
        {"report", ".csv", "report.csv"},
        {"my.report.txt", ".htm", "my.report.htm"},
        {"/home/a.b/report", ".csv", "/home/a.b/report.csv"},
    };
    for (const auto& c : cases) {
        // The new extension brings its own dot, and an empty one just removes the old. A dot
        // before the last slash belongs to a folder, so "/home/a.b/report" gets .csv added and
        // keeps a.b whole.
        EXPECT_EQ(TQuorSavedlg::ChangeFileExt(c.name, c.ext), c.expected) << c.name;
    }
}

TEST(SmallListControls, SaveDialogFollowsTheChosenFileType)
{
    TQuorSavedlg dialog;
    dialog.setNameFilters({"Text files (*.txt)", "Comma separated (*.csv)", "All files (*)"});
    // All files is the third type and has no extension here, which makes its current extension the
    // empty string.
    dialog.SetFileExtensions({".txt", ".csv"});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, kest::test::kPatientMs));
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    ASSERT_TRUE(name && types);

    // Steps to a row with the arrow keys in either direction, so the dialog sees a user's choice
    // at every row it passes.
    auto choose = [&](int index) {
        types->setFocus();
        while (types->currentIndex() < index) {
            QTest::keyClick(types, Qt::Key_Down);
        }
        while (types->currentIndex() > index) {
            QTest::keyClick(types, Qt::Key_Up);
        }
    };
    name->setText("report.txt");
    choose(1);
    // FilterIndex counts from one, so row 1 of the combo box is type 2.
    EXPECT_EQ(dialog.FilterIndex(), 2);
    EXPECT_EQ(dialog.CurrentExtension(), ".csv");
    EXPECT_EQ(name->text(), "report.csv");
    choose(2);
    EXPECT_EQ(dialog.CurrentExtension(), "");
    // Choosing a type without an extension removes the old one and does not keep .csv.
    EXPECT_EQ(name->text(), "report");

    name->clear();
    // This moves up from row 2 past row 1, so an empty name meets two types that have extensions.
    // It must stay empty and not turn into a bare ".csv" or ".txt".
    choose(0);
    EXPECT_EQ(name->text(), "");
}

TEST(SmallListControls, InfoGridSizesTheCaptionColumn)
{
    TInfoGrid grid;
    grid.resize(400, 300);
    grid.SetMinCol1Width(140);
    grid.ClearLines();
    grid.AddLine("OS", "Linux");
    grid.AddBlankLine();
    grid.AddLine("Db", "sqlite");
    grid.SizeColumns(true);
    EXPECT_EQ(grid.columnWidth(0), 140);
    // The second column gets what is left of the grid's width less 6: 400 - 140 - 6 = 254.
    EXPECT_EQ(grid.columnWidth(1), 400 - 140 - 6);
    EXPECT_EQ(grid.rowCount(), 3);
    const int rowHeight = grid.fontMetrics().height() + 4;
    EXPECT_EQ(grid.rowHeight(0), rowHeight);
    // SizeColumns(true) also replaces the height of 300 set above. Each row takes one pixel more
    // than its own height, so with a font height of 16 the rows are 20 and three of them make 63.
    EXPECT_EQ(grid.height(), (rowHeight + 1) * 3);

    const QString longCaption = "A caption much longer than the least width of the column";
    grid.AddLine(longCaption, "x");
    grid.SizeColumns(false);
    // Once a caption needs more than the minimum of 140, the column follows the text plus 22.
    EXPECT_EQ(grid.columnWidth(0), grid.fontMetrics().horizontalAdvance(longCaption) + 22);

    grid.ClearLines();
    // Clearing leaves one empty row and not zero. The first AddLine afterwards fills it, which is
    // why two lines and a blank one made exactly three rows above.
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.item(0, 0), nullptr);
}

// On a page laid out with room to spare, the grid stays as high as its rows
// and what its rows leave is on the button face: no white band on the page.
TEST(SmallListControls, InfoGridOnAPageShowsNoBandBelowItsRows)
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* grid = new TInfoGrid(&page);
    layout->addWidget(grid);
    // The stretch takes the page's spare height, so the grid is not made to grow into it.
    layout->addStretch();
    page.resize(400, 400);
    grid->ClearLines();
    for (const char* caption : {"Email Type:", "Notification Type:", "SMTP Server:", "SMTP Encoding:"}) {
        grid->AddLine(caption, "Disabled");
    }
    grid->SizeColumns(true);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, kest::test::kPatientMs));
    const int rowHeight = grid->fontMetrics().height() + 4;
    EXPECT_EQ(grid->height(), (rowHeight + 1) * 4);
    const QImage shot = grid->grab().toImage();
    // The reference colour comes from the right edge of the caption column in the first row, where
    // these short captions do not reach.
    const QColor face = shot.pixelColor(grid->columnWidth(0) - 2, 1);
    for (int y = rowHeight * 4; y < shot.height(); ++y) {
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, y), face) << "line " << y;
    }
}

TEST(SmallListControls, InfoGridDrawsARuleForDashCells)
{
    TInfoGrid grid;
    grid.resize(300, 100);
    grid.ClearLines();
    grid.AddLine("Version", "1.0");
    grid.AddLine("-", "-");
    grid.SizeColumns(true);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid, kest::test::kPatientMs));
    const QImage shot = grid.viewport()->grab().toImage();
    // The rule runs along the top of the cell, so the middle of the same cell gives the plain
    // background to compare with.
    const QColor face = shot.pixelColor(grid.visualItemRect(grid.item(1, 0)).center());
    auto ruled = [&](int column, int x) {
        const QRect cell = grid.visualItemRect(grid.item(1, column));
        return shot.pixelColor(cell.left() + x, cell.top()) != face;
    };
    for (int column : {0, 1}) {
        const int width = grid.columnWidth(column);
        EXPECT_TRUE(ruled(column, 0)) << column;
        EXPECT_TRUE(ruled(column, width - 13)) << column;
        // The rule starts at the cell's left edge and stops short of its right one. In a column
        // 140 wide, position 127 is still drawn and 134 is not.
        EXPECT_FALSE(ruled(column, width - 6)) << column;
    }
}
