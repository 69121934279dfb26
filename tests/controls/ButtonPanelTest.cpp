// The tool bar: buttons in placed order with bevel gaps, small and big
// buttons, and scrolling a row wider than the window with the shift buttons.

#include "controls/bars/ButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "tests/support/TestSeams.h"

#include <QAction>
#include <QFrame>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Lays out real TSpeedBtn buttons on a TButtonPanel in a small window and reads back their
// geometry, visibility and shift offset. Each test first calls makeBar, which sets the bar pointer
// that addButton and resizeWindow rely on, then adds its buttons, and only then shows the window.
// Positions are checked after that show. The window owns the bar and the bar owns the buttons
// through Qt parentage, so no test deletes anything.
class ToolBar : public ::testing::Test {
protected:
    // A window of the given width with a tool bar along its top.
    TButtonPanel& makeBar(int width, ButtonPanelOptions options)
    {
        window.resize(width, 200);
        bar = new TButtonPanel(&window);
        bar->SetOptions(options);
        // 31 is the bar's small height with both bevels: 3 + 25 + 3.
        bar->setGeometry(0, 0, width, 31);
        return *bar;
    }
    TSpeedBtn* addButton(int designLeft, SpeedBevelOptions bevels = 0, const QString& caption = QString())
    {
        auto* b = new TSpeedBtn(bar);
        // The left given here only ranks the button among its neighbours; the bar works out the
        // final place itself.
        b->move(designLeft, 0);
        b->SetBevelOptions(bevels);
        b->SetButtonCaption(caption);
        return b;
    }
    void resizeWindow(int width)
    {
        window.resize(width, 200);
        // The window has no layout, so the bar does not follow its width and has to be resized by
        // hand.
        bar->resize(width, bar->height());
    }

    QWidget window;
    TButtonPanel* bar = nullptr;
};

TEST_F(ToolBar, ButtonsFollowTheirPlacedOrderWithGapsForBevels)
{
    makeBar(400, TopBevel | BottomBevel);
    // Made in the order c, a, b but placed at 200, 0 and 100, so a, b, c can only come from
    // sorting by position.
    TSpeedBtn* c = addButton(200, bvoLeftBevel);
    TSpeedBtn* a = addButton(0, bvoRightBevel);
    TSpeedBtn* b = addButton(100);
    window.show();

    EXPECT_EQ(bar->Buttons(), (QList<QWidget*>{a, b, c}));
    EXPECT_EQ(a->geometry(), QRect(4, 3, 25, 25));
    EXPECT_EQ(b->x(), 4 + 25 + 6);
    EXPECT_EQ(c->x(), 4 + 25 + 6 + 25 + 6);
    // With a margin of 4 and gaps of 6 the lefts are 4, 35 and 66, which makes the row 66 + 25 + 4
    // = 95 wide.
    EXPECT_EQ(bar->RowWidth(), c->x() + 25 + 4);
    EXPECT_EQ(bar->height(), 3 + 25 + 3);
    // The bevels sit in the gaps.
    EXPECT_GT(a->RightBevel()->x(), a->geometry().right());
    // The button a ends at pixel 28 and b starts at 35, so both checks together allow the bevel a
    // left of 29 to 32.
    EXPECT_LT(a->RightBevel()->x() + 2, b->x());
    EXPECT_LT(c->LeftBevel()->x() + 2, c->x());
    EXPECT_TRUE(c->LeftBevel()->isVisible());
}

TEST_F(ToolBar, BigButtonsShowTheirCaptions)
{
    makeBar(600, TopBevel | BottomBevel);
    TSpeedBtn* print = addButton(0, 0, QStringLiteral("Print"));
    TSpeedBtn* longOne = addButton(30, 0, QStringLiteral("Relationships and parents"));
    TSpeedBtn* fixed = addButton(60, 0, QStringLiteral("Go"));
    // The width has to be set before it is fixed; 60 must then survive the change to big buttons
    // and back.
    fixed->resize(60, 25);
    fixed->SetWidthFixed(true);
    fixed->SetLayout(blGlyphRight);
    window.show();

    bar->SetBigButtons(true);
    // The caption goes under the glyph, so it never runs into the next button;
    // a layout of the window's own choosing stays.
    EXPECT_EQ(print->Layout(), blGlyphTop);
    EXPECT_EQ(fixed->Layout(), blGlyphRight);
    EXPECT_EQ(bar->height(), 3 + 35 + 3);
    EXPECT_EQ(print->Caption(), QStringLiteral("Print"));
    EXPECT_EQ(print->height(), 35);
    EXPECT_EQ(print->width(), 44) << "short captions get the minimum width";
    EXPECT_EQ(longOne->width(), QFontMetrics(longOne->font()).horizontalAdvance(longOne->ButtonCaption()) + 4);
    EXPECT_GT(longOne->width(), 44);
    EXPECT_EQ(fixed->width(), 60);
    EXPECT_EQ(print->font().pointSize(), bar->BigFontSize());

    bar->SetBigButtons(false);
    EXPECT_EQ(bar->height(), 31);
    EXPECT_TRUE(print->Caption().isEmpty());
    EXPECT_EQ(longOne->size(), QSize(25, 25));
    EXPECT_EQ(fixed->width(), 60);
    EXPECT_EQ(print->Layout(), blGlyphLeft);
    EXPECT_EQ(fixed->Layout(), blGlyphRight);
}

TEST_F(ToolBar, ShiftButtonsScrollARowWiderThanTheWindow)
{
    makeBar(150, TopBevel | BottomBevel | ShiftButtons);
    QList<TSpeedBtn*> buttons;
    for (int i = 0; i < 8; ++i) {
        // Eight buttons of 25 need 200 pixels before any gap, so the row cannot fit into 150.
        buttons.append(addButton(30 * i));
    }
    window.show();
    TSpeedBtn* left = bar->LeftShiftButton();
    TSpeedBtn* right = bar->RightShiftButton();
    ASSERT_TRUE(left && right);

    ASSERT_TRUE(right->isVisible());
    ASSERT_TRUE(left->isVisible());
    EXPECT_EQ(right->geometry(), QRect(130, 3, 20, 25));
    EXPECT_TRUE(buttons[0]->isVisible());
    // 24 is the usual margin of 4 moved on by 20.
    EXPECT_EQ(buttons[0]->x(), 24) << "the row starts after the left shift button";
    for (TSpeedBtn* b : buttons) {
        if (b->isVisible()) {
            EXPECT_LE(b->geometry().right(), right->x()) << "nothing shown under the right shift button";
        }
    }
    EXPECT_FALSE(buttons[7]->isVisible());
    EXPECT_FALSE(left->isEnabled());
    EXPECT_TRUE(right->isEnabled());

    int shifts = 0;
    // The limit of 20 keeps the loop finite should the button never become disabled. The count is
    // used below as the expected offset, since each click shifts the row by one.
    while (right->isEnabled() && shifts < 20) {
        QTest::mouseClick(right, Qt::LeftButton, {}, QPoint(5, 5));
        ++shifts;
    }
    EXPECT_TRUE(buttons[7]->isVisible());
    EXPECT_FALSE(buttons[0]->isVisible());
    EXPECT_EQ(bar->ShiftOffset(), shifts);
    EXPECT_TRUE(left->isEnabled());
    QTest::mouseClick(right, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(bar->ShiftOffset(), shifts) << "a disabled shift button does nothing";

    QTest::mouseClick(left, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(bar->ShiftOffset(), shifts - 1);

    // 160 is still too narrow for the row, so the offset returns to 0 because of the resize and
    // not because everything fits.
    resizeWindow(160);
    EXPECT_EQ(bar->ShiftOffset(), 0) << "a resize starts the row at its first button";
    EXPECT_TRUE(buttons[0]->isVisible());

    // Even with a gap of 6 between all buttons the row takes 8 x 25 + 7 x 6 + 8 = 250, which fits
    // into 300.
    resizeWindow(300);
    EXPECT_FALSE(right->isVisible()) << "a row that fits needs no shift buttons";
    EXPECT_FALSE(left->isVisible());
    for (TSpeedBtn* b : buttons) {
        EXPECT_TRUE(b->isVisible());
    }
}

TEST_F(ToolBar, SwitchingToSmallButtonsStartsTheRowAgain)
{
    makeBar(150, TopBevel | BottomBevel | ShiftButtons);
    for (int i = 0; i < 8; ++i) {
        addButton(30 * i, 0, QStringLiteral("B%1").arg(i));
    }
    window.show();
    bar->SetBigButtons(true);
    bar->ShiftRight();
    bar->ShiftRight();
    // Without a real offset here the 0 expected after the switch would prove nothing.
    ASSERT_EQ(bar->ShiftOffset(), 2);
    bar->SetBigButtons(false);
    EXPECT_EQ(bar->ShiftOffset(), 0);
}

TEST_F(ToolBar, MenuItemSwitchesBigButtons)
{
    makeBar(400, TopBevel | BottomBevel);
    addButton(0, 0, QStringLiteral("Print"));
    window.show();
    QAction item(QStringLiteral("Large Buttons"));
    bar->SetBigButtonMenuItem(&item);
    EXPECT_EQ(item.statusTip(), QStringLiteral("Sets the toolbar to large or standard buttons"));

    item.trigger();
    EXPECT_TRUE(item.isChecked());
    EXPECT_TRUE(bar->BigButtons());
    // The first switch came from the menu item, this one is called on the bar; either way the
    // item's check mark and the bar's state must agree.
    bar->BigButtonMenuClick();
    EXPECT_FALSE(item.isChecked());
    EXPECT_FALSE(bar->BigButtons());
}

} // namespace
