// Controls floating over a table view as the editors of one column.

#include "controls/grid/GridSource.h"
#include "controls/combos/IncGridParent.h"
#include "controls/combos/IncCombo.h"
#include "platform/sys/Exceptions.h"
#include "tests/support/Patience.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(FloaterRect, FitsOrCentres)
{
    const QRect cell(100, 40, 80, 20);
    EXPECT_EQ(FloaterRect(cell, 80, {30, 10}, true, true), cell);
    // The width comes from the second argument and not from the cell: 95 although the cell is 80
    // wide. Position and height stay those of the cell.
    EXPECT_EQ(FloaterRect(cell, 95, {30, 10}, true, false), QRect(100, 40, 95, 20));
    // Centring halves the spare room in whole pixels: (80 - 31) / 2 = 24 gives x 124, and (20 -
    // 11) / 2 = 4 gives y 44.
    EXPECT_EQ(FloaterRect(cell, 80, {31, 11}, false, true), QRect(124, 44, 31, 11));
    // A control larger than the cell keeps its size and sticks out evenly: (80 - 90) / 2 = -5
    // gives x 95, and (20 - 30) / 2 = -5 gives y 35.
    EXPECT_EQ(FloaterRect(cell, 80, {90, 30}, false, true), QRect(95, 35, 90, 30));   // truncated toward zero
}

// Sets up a table of four columns and six rows, and a combo that lives in a separate widget until
// a test attaches it. Attaching moves the combo onto the grid's viewport, and the tests follow it
// by its parent, visibility and geometry. Nothing is attached by the constructor, so a test can
// still change settings first.
class Floating : public ::testing::Test {
protected:
    Floating()
    {
        form.resize(500, 300);
        model.setColumnCount(4);
        model.setRowCount(6);
        const QStringList fields{"ID", "Status", "Title", "Owner"};
        for (int c = 0; c < 4; ++c) {
            model.setHeaderData(c, Qt::Horizontal, fields[c] + " label");
            // The field name goes under the user role while the visible header reads "Status
            // label", so an exact match on "Status" cannot come from the label.
            model.setHeaderData(c, Qt::Horizontal, fields[c], Qt::UserRole);
            for (int r = 0; r < 6; ++r) {
                model.setData(model.index(r, c), QString("%1 %2").arg(fields[c]).arg(r));
            }
        }
        grid = new QTableView(&form);
        grid->setModel(&model);
        grid->setGeometry(0, 0, 480, 240);
        // The combo's first parent, below the grid. Controls given back by the grid must turn up
        // here again.
        home = new QWidget(&form);
        home->setGeometry(0, 250, 300, 40);
        combo = new TIncCombo(home);
        combo->SetItems({"Open", "Closed"});
        gridParent = std::make_unique<TIncGridParent>(combo);
        form.show();
        form.activateWindow();
        // EXPECT and not ASSERT, because a constructor cannot use the return that ASSERT makes.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form, kest::test::kPatientMs));
    }
    // Grid and field are set before attaching. The default field is column 1.
    void attach(const QString& field = "Status")
    {
        gridParent->SetGrid(grid);
        gridParent->SetField(field);
        gridParent->AttachToGrid();
    }
    // The grid gets the focus before the cell changes, because a floater shows only while the grid
    // side has the focus.
    void select(int row, int column)
    {
        grid->setFocus();
        grid->setCurrentIndex(model.index(row, column));
        settle();
    }
    // Two rounds, so that work queued while the first one runs gets its turn too.
    static void settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // Looked up afresh on each call. The fixture creates no source itself; attaching the combo
    // brings it about.
    TGridSource* source() const { return TGridSource::Find(&form, grid); }
    // In viewport coordinates, so it compares directly with the geometry of a control whose parent
    // is the viewport.
    QRect cell(int row, int column) const { return grid->visualRect(model.index(row, column)); }

    // Members are destroyed in reverse order: gridParent goes first, then the model, and the form
    // last with the grid, home and combo it owns.
    QWidget form;
    QStandardItemModel model;
    QTableView* grid;
    QWidget* home;
    TIncCombo* combo;
    std::unique_ptr<TIncGridParent> gridParent;
};

TEST_F(Floating, ShowsOverTheCurrentCellOfItsColumnWhileTheGridHasTheFocus)
{
    attach();
    ASSERT_NE(source(), nullptr);
    EXPECT_TRUE(source()->Active());
    EXPECT_EQ(combo->parentWidget(), grid->viewport());
    select(2, 1);
    EXPECT_TRUE(combo->isVisible());
    // Moving to the cell shows the combo but leaves the keys with the grid; focus takes a further
    // step such as F2 or typing.
    EXPECT_FALSE(combo->hasFocus());
    EXPECT_EQ(combo->geometry(), cell(2, 1));
    select(2, 2);   // another column
    EXPECT_FALSE(combo->isVisible());
    select(3, 1);
    EXPECT_EQ(combo->geometry(), cell(3, 1));
    QPushButton elsewhere("x", &form);
    elsewhere.show();
    elsewhere.setFocus();
    settle();
    EXPECT_FALSE(combo->isVisible());
}

TEST_F(Floating, TypingIntoTheCellGoesOnIntoTheCombo)
{
    attach();
    select(1, 1);
    // The key is sent to the grid, yet it must act as if typed into the combo: "c" completes to
    // "Closed" with "losed" selected behind the caret.
    QTest::keyClicks(grid, "c");
    settle();
    EXPECT_TRUE(combo->hasFocus());
    EXPECT_EQ(combo->text(), "Closed");
    EXPECT_EQ(combo->selectedText(), "losed");
}

TEST_F(Floating, F2FocusesTheComboAndArrowsMoveItToTheNewRow)
{
    attach();
    select(1, 1);
    QTest::keyClick(grid, Qt::Key_F2);
    EXPECT_TRUE(combo->hasFocus());
    EXPECT_EQ(combo->geometry(), cell(1, 1));
    // Tab belongs to the grid: it moves on to the next cell.
    QTest::keyClick(combo, Qt::Key_Tab);
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(grid->currentIndex().column(), 2);
    settle();
    EXPECT_FALSE(combo->isVisible());
    select(1, 1);
    // Sent to the grid, which has the focus again after select(): row 1 becomes row 2 and the
    // combo follows.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    settle();
    EXPECT_TRUE(combo->isVisible());
    EXPECT_EQ(combo->geometry(), cell(2, 1));
}

TEST_F(Floating, ScrollingTheColumnOutOfViewHidesIt)
{
    grid->horizontalHeader()->setDefaultSectionSize(300);
    attach();
    select(0, 1);
    ASSERT_TRUE(combo->isVisible());
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    settle();
    // How far the view can scroll depends on its layout, so the combo is expected to be hidden
    // only if the cell has really left the viewport.
    if (!cell(0, 1).intersects(grid->viewport()->rect())) {
        EXPECT_FALSE(combo->isVisible());
    }
    grid->horizontalScrollBar()->setValue(0);
    settle();
    // Column 1 starts 300 pixels in and is 300 wide, so the grid of 480 shows only part of it. A
    // partly visible cell is enough.
    EXPECT_TRUE(combo->isVisible());
}

TEST_F(Floating, AlwaysShowEditingFocusesWheneverPlaced)
{
    gridParent->SetAlwaysShowEditing(seTrue);
    attach();
    select(4, 1);
    EXPECT_TRUE(combo->hasFocus());
    EXPECT_EQ(combo->geometry(), cell(4, 1));
}

TEST_F(Floating, FieldNamesCompareWithoutCaseButOwnAColumnOnlyExactly)
{
    attach("status");
    select(1, 1);
    EXPECT_TRUE(combo->isVisible());
    // The differently cased name is good enough to show the combo, but the floater records no
    // column until the spelling is exact; then Col becomes 1.
    EXPECT_EQ(gridParent->Floater()->Col, -1);
    gridParent->SetField("Status");
    source()->PlaceFloaters();
    EXPECT_EQ(gridParent->Floater()->Col, 1);
}

TEST_F(Floating, FreeingTheControlOrLastFloaterGivesTheGridBack)
{
    attach();
    TGridSource* s = source();
    auto* second = new QLineEdit(home);
    TGridParent other(second);
    other.SetGrid(grid);
    other.SetField("Title");
    other.AttachToGrid();
    EXPECT_EQ(TGridSource::Find(&form, grid), s);   // one source per grid
    EXPECT_EQ(s->Floaters().Count(), 2);

    // Deleting the control is enough to drop its floater. The source stays active for the second
    // one and turns inactive only when that leaves too.
    delete combo;
    EXPECT_EQ(s->Floaters().Count(), 1);
    EXPECT_TRUE(s->Active());
    other.DetachFromGrid();
    EXPECT_EQ(s->Floaters().Count(), 0);
    EXPECT_FALSE(s->Active());
    EXPECT_EQ(second->parentWidget(), home);   // back where it came from
    // The view edits its cells itself again.
    EXPECT_EQ(grid->itemDelegateForColumn(2), nullptr);
}

TEST_F(Floating, ASecondSourceForOneGridIsRefused)
{
    attach();
    source()->setObjectName("StatusSource");
    TGridSource second(&form);
    try {
        // The refusal comes from the assignment itself and leaves the second source without a
        // grid. The message names the source already there by its object name.
        second.SetGrid(grid);
        FAIL() << "no error";
    } catch (const ELogicError& e) {
        EXPECT_EQ(e.Message, "There is already a GridSource attached to this grid. <StatusSource>");
    }
    EXPECT_EQ(second.Grid(), nullptr);
}

TEST_F(Floating, PaintedIntoEveryRowWhenNotEditorOnly)
{
    gridParent->SetEditorOnly(false);
    combo->SetShowComboButton(scNever);
    combo->SetItems({"Status 0", "Status 1", "Status 2", "Status 3", "Status 4", "Status 5"});
    attach();
    // The current cell is kept out of the Status column, so the combo is not floating there and
    // what row 3 shows is a painted copy.
    select(0, 0);
    const QImage withFloater = grid->viewport()->grab().toImage();
    EXPECT_EQ(combo->text(), "");   // its own value is put back after painting
    gridParent->DetachFromGrid();
    settle();
    const QImage plain = grid->viewport()->grab().toImage();
    // The combo's copies differ from the view's own painting of those cells.
    const QRect r = cell(3, 1);
    EXPECT_NE(withFloater.copy(r), plain.copy(r));
    // The Title column has no floater and must look the same in both pictures, so the difference
    // in Status is not just a changed view.
    const QRect untouched = cell(3, 2);
    EXPECT_EQ(withFloater.copy(untouched), plain.copy(untouched));
}

TEST_F(Floating, APanelCarriesTheControlAndPassesClicksOn)
{
    auto f = std::make_unique<TFloater>();
    auto* edit = new QLineEdit(home);
    edit->resize(40, 16);
    f->SetControl(edit);
    f->SetFieldName("Title");
    f->SetUsePanel(true);
    f->SetFitToCell(false);
    f->SetColor(Qt::green);
    auto* s = new TGridSource(&form);
    s->SetGrid(grid);
    // The list takes the floater over; from here on the test works through the pointer that Add
    // returns.
    TFloater* floater = s->Floaters().Add(std::move(f));
    TGridPanel* panel = floater->Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(edit->parentWidget(), panel);
    select(1, 2);
    QTest::keyClick(grid, Qt::Key_F2);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(panel->geometry(), QRect(cell(1, 2).topLeft(), QSize(grid->columnWidth(2), cell(1, 2).height())));
    EXPECT_NEAR(edit->geometry().center().x(), panel->width() / 2, 1);   // centred, not fitted
    EXPECT_NEAR(edit->geometry().center().y(), panel->height() / 2, 1);
    edit->setText("abc");
    // The caret starts at the end, so finding it at 0 afterwards shows that the click on the panel
    // reached the edit.
    ASSERT_EQ(edit->cursorPosition(), 3);
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(1, 1));   // on the frame, beside the edit
    EXPECT_EQ(edit->cursorPosition(), 0);
    // Back onto the grid without the panel, and home when released.
    floater->SetUsePanel(false);
    EXPECT_EQ(edit->parentWidget(), grid->viewport());
    EXPECT_EQ(floater->Panel(), nullptr);
    s->Floaters().Clear();
    EXPECT_EQ(edit->parentWidget(), home);
}

TEST_F(Floating, AGridThatGoesFirstGivesItsFloatersBack)
{
    attach();
    select(1, 1);
    ASSERT_EQ(combo->parentWidget(), grid->viewport());
    // Deleting the grid would also delete the children of its viewport. The guarded pointer turns
    // null if the combo goes with them, so it must have been moved home before that.
    const QPointer<TIncCombo> alive(combo);
    delete grid;
    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(combo->parentWidget(), home);
    EXPECT_FALSE(combo->isVisible());
}

} // namespace
