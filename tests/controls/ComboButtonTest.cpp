// The combo button and the drop-down's placement: where the list opens,
// the button's mouse handling, and the colours of the special states.

#include "controls/combos/IncCombo.h"
#include "platform/ui/WinColors.h"
#include "tests/support/Patience.h"

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Checks the drop-down's placement as plain arithmetic, then the combo on a form, then the combo
// on a grid. PlaceDropDown is fed from a table of rectangles and needs no window. The form tests
// share a fixture with a push button beside the combo, which gives the focus somewhere else to go;
// they send mouse events and read back the open state, text, margins and colours. The grid tests
// make the combo a child of the table's viewport, where it takes its look and its right to edit
// from the grid.
struct PlaceCase {
    const char* name;
    QRect combo;
    QSize list;
    // The two alignments are wishes: the list goes to the other side when the wished one has no
    // room and the other has.
    TDropDownAlignHorizontally h;
    TDropDownAlignVertically v;
    QPoint at;
};

// googletest finds this function by its name and prints the case's name in a failure instead of
// the raw bytes of the struct.
void PrintTo(const PlaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class Placement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Placement, OpensWhereThereIsRoom)
{
    const PlaceCase& c = GetParam();
    // A fixed screen keeps the expected points independent of the machine's display.
    const QRect screen(0, 0, 800, 600);
    EXPECT_EQ(PlaceDropDown(c.combo, c.list, screen, c.h, c.v), c.at);
}

// Near the bottom, 550 + 24 + 100 = 674 passes 600, so the list opens at 550 - 100 = 450. Near the
// right edge, 700 + 200 = 900 passes 800, so the right edges line up: 700 + 80 - 200 = 580. Near
// the left edge, 10 + 80 - 200 is negative, so the left stays at 10. A list 400 high fits neither
// below (674) nor above (-150) and goes below.
INSTANTIATE_TEST_SUITE_P(
    DropDown, Placement,
    ::testing::Values(
        PlaceCase{"BelowAndLeftAligned", {100, 100, 150, 24}, {150, 100}, daLeft, daBottom, {100, 124}},
        PlaceCase{"AboveNearTheBottom", {100, 550, 150, 24}, {150, 100}, daLeft, daBottom, {100, 450}},
        PlaceCase{"BelowWhenNoRoomAbove", {100, 20, 150, 24}, {150, 100}, daLeft, daTop, {100, 44}},
        PlaceCase{"AboveWhenAsked", {100, 300, 150, 24}, {150, 100}, daLeft, daTop, {100, 200}},
        PlaceCase{"RightAlignedNearTheRightEdge", {700, 100, 80, 24}, {200, 100}, daLeft, daBottom, {580, 124}},
        PlaceCase{"RightAlignedWhenAsked", {300, 100, 80, 24}, {200, 100}, daRight, daBottom, {180, 124}},
        PlaceCase{"LeftAlignedNearTheLeftEdge", {10, 100, 80, 24}, {200, 100}, daRight, daBottom, {10, 124}},
        PlaceCase{"BelowWhenFittingNowhere", {100, 250, 150, 24}, {150, 400}, daLeft, daBottom, {100, 274}}),
    [](const auto& info) { return std::string(info.param.name); });

class ComboButton : public ::testing::Test {
protected:
    ComboButton()
    {
        form.resize(300, 200);
        combo = new TIncCombo(&form);
        combo->setGeometry(10, 10, 150, 24);
        combo->SetItems({"Open", "Closed", "Pending"});
        other = new QPushButton("other", &form);
        other->setGeometry(10, 100, 80, 24);
        form.show();
        form.activateWindow();
        // The focus tests need an active window. This is EXPECT because the ASSERT macros return
        // from the function, which a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form, kest::test::kPatientMs));
    }
    // Also used while the button is not shown, to click the place where it would be.
    QPoint onButton() const { return combo->ButtonRect().center(); }

    // The form owns the combo and the push button, which the two pointers below only refer to.
    QWidget form;
    TIncCombo* combo;
    QPushButton* other;
};

TEST_F(ComboButton, FocusedStyleShowsTheButtonOnlyWithTheFocus)
{
    combo->SetShowComboButton(scFocused);
    other->setFocus();
    EXPECT_FALSE(combo->ButtonVisible());
    EXPECT_EQ(combo->textMargins().right(), 0);
    combo->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(combo->ButtonVisible());
    // The text margin makes room for the button, so it has to come and go with it.
    EXPECT_EQ(combo->textMargins().right(), combo->ButtonWidth);
    other->setFocus();
    EXPECT_EQ(combo->textMargins().right(), 0);
    // Without a button a click at the right edge is a click into the text.
    QTest::mouseClick(combo, Qt::LeftButton, {}, onButton());
    // The click may bring the focus back, and the button with it; the list must stay closed all
    // the same.
    EXPECT_FALSE(combo->DroppedDown());
}

TEST_F(ComboButton, ButtonClickTogglesTheList)
{
    std::vector<TDropDownState> drops;
    combo->OnDropDown = [&](TCustomIncCombo*, TDropDownState s) { drops.push_back(s); };
    QTest::mouseClick(combo, Qt::LeftButton, {}, onButton());
    EXPECT_TRUE(combo->hasFocus());
    EXPECT_TRUE(combo->DroppedDown());
    // Both flags describe a press in progress, so a complete click has to leave them false.
    EXPECT_FALSE(combo->Tracking);
    EXPECT_FALSE(combo->ButtonPressed);
    QTest::mouseClick(combo, Qt::LeftButton, {}, onButton());
    EXPECT_FALSE(combo->DroppedDown());
    // One entry for two clicks: opening the list reports its reason, closing it does not call
    // OnDropDown.
    EXPECT_EQ(drops, std::vector<TDropDownState>{ddRequested});
}

TEST_F(ComboButton, ClicksIntoTheTextOfAFocusedComboToggleTheList)
{
    // Near the left end and at half the height of the 150 x 24 combo, well away from the button.
    const QPoint inText(10, 12);
    other->setFocus();
    QTest::mouseClick(combo, Qt::LeftButton, {}, inText);   // brings the focus only
    ASSERT_TRUE(combo->hasFocus());
    EXPECT_FALSE(combo->DroppedDown());
    QTest::mouseClick(combo, Qt::LeftButton, {}, inText);
    EXPECT_TRUE(combo->DroppedDown());
    QTest::mouseClick(combo, Qt::LeftButton, {}, inText);
    EXPECT_FALSE(combo->DroppedDown());
}

TEST_F(ComboButton, PressDragIntoTheListAndReleaseChoosesTheEntry)
{
    QTest::mousePress(combo, Qt::LeftButton, {}, onButton());
    ASSERT_TRUE(combo->DroppedDown());
    EXPECT_TRUE(combo->ButtonPressed);
    TDropDownList* list = combo->ListBox();
    const QPoint third = list->visualItemRect(list->item(2)).center();
    // During a drag Qt sends the mouse events to the widget that was pressed, so the point in the
    // list has to be expressed in the combo's coordinates, by way of the screen.
    const QPoint inCombo = combo->mapFromGlobal(list->viewport()->mapToGlobal(third));
    // A move is caused by no button but has the left one held; the release below is the reverse,
    // caused by the left button with none held any more.
    QMouseEvent move(QEvent::MouseMove, inCombo, combo->mapToGlobal(inCombo), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(combo, &move);
    // Leaving the button ends its pressed state although the mouse button is still down.
    EXPECT_FALSE(combo->ButtonPressed);
    QMouseEvent release(QEvent::MouseButtonRelease, inCombo, combo->mapToGlobal(inCombo), Qt::LeftButton,
                        Qt::NoButton, {});
    QApplication::sendEvent(combo, &release);
    EXPECT_EQ(combo->text(), "Pending");
    EXPECT_FALSE(combo->DroppedDown());
}

TEST_F(ComboButton, LosingTheFocusClosesTheList)
{
    combo->setFocus();
    combo->DropDown(ddRequested);
    ASSERT_TRUE(combo->DroppedDown());
    EXPECT_TRUE(combo->hasFocus());   // the list never takes it
    other->setFocus();
    EXPECT_FALSE(combo->DroppedDown());
}

TEST_F(ComboButton, DropDownWidthFollowsTheOptions)
{
    TListBoxOptions* o = combo->DropDownOptions();
    combo->DropDown(ddRequested);
    EXPECT_EQ(combo->ListBox()->width(), combo->width());
    combo->CloseUp();
    combo->resize(200, 24);   // a default width follows the combo
    combo->DropDown(ddRequested);
    EXPECT_EQ(combo->ListBox()->width(), 200);
    combo->CloseUp();
    // A width of the options' own takes precedence over the combo's 200.
    o->SetWidth(333);
    combo->DropDown(ddRequested);
    EXPECT_EQ(combo->ListBox()->width(), 333);
    combo->CloseUp();
}

TEST_F(ComboButton, ListTakesTheCombosFontAndColourUnlessTold)
{
    TListBoxOptions* o = combo->DropDownOptions();
    QFont big = combo->font();
    big.setPointSize(big.pointSize() + 6);
    combo->setFont(big);
    // The font is handed on without any switch, while the colour below needs ParentColor.
    EXPECT_EQ(o->Font(), big);
    combo->SetColor(Qt::yellow);
    EXPECT_NE(o->Color(), QColor(Qt::yellow));   // ParentColor is off by default
    o->SetParentColor(true);
    EXPECT_EQ(o->Color(), QColor(Qt::yellow));
    o->SetColor(Qt::cyan);
    // Choosing a colour ends the following of the parent; otherwise the combo's yellow would win
    // over cyan.
    EXPECT_FALSE(o->ParentColor());
    combo->DropDown(ddRequested);
    EXPECT_EQ(combo->ListBox()->palette().color(QPalette::Base), QColor(Qt::cyan));
    EXPECT_EQ(combo->ListBox()->font(), big);
}

TEST_F(ComboButton, ShowDisabledPaintsButtonFaceColours)
{
    const QColor face = kest::winColor(kest::clBtnFace);
    const QColor shadow = kest::winColor(kest::clBtnShadow);
    const QColor window = kest::winColor(kest::clWindow);
    struct Case {
        bool showDisabled;
        bool enabled;
        bool readOnly;
        QColor base;
    };
    // Face colour needs showDisabled together with a combo that is disabled or read-only. The
    // first and last rows each lack one of the two and keep the window colour.
    for (const Case& c : {Case{false, false, false, window}, Case{true, false, false, face},
                          Case{true, true, true, face}, Case{true, true, false, window}}) {
        combo->SetshowDisabled(c.showDisabled);
        combo->setEnabled(c.enabled);
        combo->SetReadOnly(c.readOnly);
        const QImage shot = combo->grab().toImage();
        EXPECT_EQ(combo->palette().color(QPalette::Base), c.base);
        // The palette alone does not show what was drawn, so a pixel of the painted combo is
        // compared as well.
        EXPECT_EQ(shot.pixelColor(20, shot.height() / 2), c.base);
        if (c.showDisabled && !c.enabled) {
            EXPECT_EQ(combo->palette().color(QPalette::Disabled, QPalette::Text), shadow);
        }
    }
}

TEST(ComboOnGrid, LooksLikeTheSelectedCellUntilFocused)
{
    QTableWidget grid(3, 2);
    grid.resize(300, 200);
    auto* combo = new TIncCombo(grid.viewport());
    combo->SetItems({"Open"});
    combo->SetShowComboButton(scNever);
    combo->setGeometry(0, 0, 100, 24);
    combo->SetReadOnly(true);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid, kest::test::kPatientMs));
    // The combo's parent is the viewport, yet the grid it reports must be the table around it.
    EXPECT_EQ(combo->ParentGrid(), &grid);
    grid.setFocus();
    combo->grab();
    EXPECT_EQ(combo->palette().color(QPalette::Base), kest::winColor(kest::clHighlight));
    // read-only on a grid keeps its own colour with showDisabled
    combo->SetshowDisabled(true);
    combo->show();   // losing the focus to the grid hid it
    combo->setFocus();
    ASSERT_TRUE(combo->hasFocus());
    combo->grab();
    EXPECT_EQ(combo->palette().color(QPalette::Base), kest::winColor(kest::clWindow));
    // Tab goes back to the grid and the combo hides.
    QTest::keyClick(combo, Qt::Key_Tab);
    EXPECT_TRUE(grid.hasFocus());
    EXPECT_FALSE(combo->isVisible());
}

TEST(ComboOnGrid, GridWithoutEditingRefusesTyping)
{
    QTableWidget grid(3, 2);
    auto* combo = new TIncCombo(grid.viewport());
    combo->SetItems({"Open", "Closed"});
    EXPECT_TRUE(combo->EditCanModify());
    grid.setProperty("ReadOnly", true);
    EXPECT_FALSE(combo->EditCanModify());
    // The property is taken back first, so the next refusal can come only from the edit triggers.
    grid.setProperty("ReadOnly", false);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(combo->EditCanModify());
}

} // namespace
