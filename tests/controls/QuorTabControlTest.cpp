// The main window's tab strip: its five styles, tab sizes, the room it
// needs beside the grid, its captions from the tab list, its stored style
// and the display dialog.

#include "controls/bars/SpeedBtn.h"
#include "controls/tabs/QuorTabControl.h"
#include "controls/tabs/TabPropForm.h"
#include "data/settings/IniMemo.h"
#include "data/routines/QuorTabList.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

struct QuorTabControl : ::testing::Test {
    // The bounding box of these capitals, not the font's line height, is the unit for every
    // expected tab height. It is measured with the active-tab font on the strip itself, so both
    // sides of a comparison use the same metrics.
    int lineHeight() const { return QFontMetrics(strip.TabActiveFont(), &strip).boundingRect("XWQ").height(); }
    // Fixed tab widths are multiples of this advance plus 4. With a W of 12 pixels a tab is 5 * 12
    // + 4 = 64 wide.
    int wWidth() const { return QFontMetrics(strip.TabActiveFont(), &strip).horizontalAdvance('W'); }
    QStringList captions() const { return strip.Tabs(); }

    TQuorTabControl strip;
    TQuorTabList list;
};

TEST_F(QuorTabControl, EachStylePlacesAndSizesTheTabs)
{
    // Styles 7 and -1 lie outside 0 to 4 and must fall back to style 0 with its position and
    // sizes.
    struct Case {
        int style;
        TExtTabPosition position;
        TExtTabStyle tabStyle;
        bool fixedWidth;
        bool twoLinesWithLines;
    } cases[] = {
        {0, tabPosTop, tabStDefault, false, false},   {1, tabPosLeft, tabStDefault, true, true},
        {2, tabPosRight, tabStDefault, true, true},   {3, tabPosBottom, tabStDefault, false, false},
        {4, tabPosTop, tabStButton, true, true},      {7, tabPosTop, tabStDefault, false, false},
        {-1, tabPosTop, tabStDefault, false, false},
    };
    for (const Case& c : cases) {
        // The same strip goes through all cases, so each SetStyle must also undo the sizes of the
        // style before. Going from style 2 to style 3, for instance, the width has to drop from
        // the fixed value back to 0.
        for (bool lines : {false, true}) {
            SCOPED_TRACE(testing::Message() << "style " << c.style << (lines ? " with lines" : ""));
            // The flag is set before the style, so SetStyle must take up a flag that is already
            // there and not wait for a later change of it.
            strip.SetLines(lines);
            strip.SetStyle(c.style);
            EXPECT_EQ(strip.Style(), c.style < 0 || c.style > 4 ? 0 : c.style);
            EXPECT_EQ(strip.TabPosition(), c.position);
            EXPECT_EQ(strip.TabStyle(), c.tabStyle);
            // A width of 0 is what the styles without fixed tab widths report.
            EXPECT_EQ(strip.TabWidth(), c.fixedWidth ? 5 * wWidth() + 4 : 0);
            const bool two = lines && c.twoLinesWithLines;
            // The 6 pixels are added once, not per line. If the capitals are 12 high, one line
            // gives 18 and two give 30. Styles 0 and 3 stay at one line even with the flag on.
            EXPECT_EQ(strip.TabHeight(), two ? 2 * lineHeight() + 6 : lineHeight() + 6);
        }
    }
}

TEST_F(QuorTabControl, WideTabsDoubleTheFixedWidthOnly)
{
    strip.SetStyle(TQuorTabControl::StyleLeft);
    strip.SetWide(true);
    // Doubling applies to the five letters and not to the 4 added pixels: with a W of 12 the width
    // goes from 64 to 124, not 128.
    EXPECT_EQ(strip.TabWidth(), 10 * wWidth() + 4);
    strip.SetWide(false);
    EXPECT_EQ(strip.TabWidth(), 5 * wWidth() + 4);
    strip.SetStyle(TQuorTabControl::StyleTop);
    strip.SetWide(true);
    // The top style has no fixed width to double, so the flag is accepted but has no effect here.
    EXPECT_EQ(strip.TabWidth(), 0);
}

TEST_F(QuorTabControl, TabColumnsNeverDivideByNothing)
{
    struct Case {
        const char* name;
        // The expected columns follow from how many whole tabs fit in the height, taken as at
        // least one, with the tab count divided by that and rounded up. 100 / 30 gives 3 tabs to a
        // column, so 7 tabs need 3 columns. 10 / 30 gives 0, taken as 1, so 7 tabs need 7. A tab
        // height of 0 puts all tabs in one column.
        int tabs, clientHeight, tabHeight, columns;
    } cases[] = {
        {"7 tabs, 3 to a column", 7, 100, 30, 3},
        {"all in one column", 3, 100, 30, 1},
        {"exactly full columns", 6, 90, 30, 2},
        {"strip lower than one tab", 7, 10, 30, 7},
        {"strip of no height", 2, 0, 30, 2},
        {"automatic tab height", 4, 100, 0, 1},
        {"no tabs", 0, 100, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TQuorTabControl::TabColumns(c.tabs, c.clientHeight, c.tabHeight), c.columns);
    }
}

TEST_F(QuorTabControl, StripWidthCountsTheColumnsOfSideTabs)
{
    strip.SetTabList(&list);
    for (int i = 0; i < 7; ++i) {
        list.AddTab(QStringLiteral("Tab %1").arg(i), i);
    }
    // The tabs were added to the list alone. The strip takes them over here, before its width is
    // asked for.
    strip.SyncTabs();
    strip.SetStyle(TQuorTabControl::StyleTop);
    // Tabs along the top cost no width beside the grid, so seven of them still leave just the
    // fixed 12.
    EXPECT_EQ(strip.StripWidth(), 12);
    strip.SetStyle(TQuorTabControl::StyleLeft);
    // Three tabs fit in this height with one pixel to spare, so seven tabs fill columns of 3, 3
    // and 1. The style is set first because the tab height depends on it.
    strip.resize(200, 3 * strip.TabHeight() + 1);
    EXPECT_EQ(strip.StripWidth(), 3 * strip.TabWidth() + 12);
    // Not even one tab fits in one pixel. Each tab then counts as a column of its own, which gives
    // seven.
    strip.resize(200, 1);
    EXPECT_EQ(strip.StripWidth(), 7 * strip.TabWidth() + 12);
}

TEST_F(QuorTabControl, SyncTabsMirrorsTheListsLabels)
{
    strip.SetTabList(&list);
    for (const char* label : {"One", "  Padded ", "a=b", "R&D"}) {
        list.AddTab(label, list.Count());
    }
    strip.SyncTabs();
    // Every caption is the label with one space added on each side. Spaces already in the label
    // are kept, so two in front and one behind become three and two. The = and & come through
    // unchanged.
    EXPECT_EQ(captions(), (QStringList{" One ", "   Padded  ", " a=b ", " R&D "}));
    // The higher index goes first, so index 0 still means "One" in the next call. The new tab is
    // then inserted in front of the two left over, which shows that the strip follows the list's
    // order and not just its additions.
    list.DeleteTab(1);
    list.DeleteTab(0);
    list.AddTab("Front", 0);
    strip.SyncTabs();
    EXPECT_EQ(captions(), (QStringList{" Front ", " a=b ", " R&D "}));
    // Deleting a strip tab that is not there changes nothing.
    strip.DeleteTab(5);
    strip.DeleteTab(-1);
    EXPECT_EQ(strip.TabCount(), 3);
}

TEST_F(QuorTabControl, StyleIsKeptInTheUsersSettings)
{
    TIniMemo registry;
    // Settings without any text stand for a first start: loading them must give style 0 with both
    // flags off.
    registry.SetText(QString());
    strip.LoadStyle(registry);
    EXPECT_EQ(strip.Style(), 0);
    EXPECT_FALSE(strip.Wide());
    EXPECT_FALSE(strip.Lines());

    strip.SetLines(true);
    strip.SetWide(true);
    strip.SetStyle(TQuorTabControl::StyleRight);
    strip.SaveStyle(registry);
    // The default of -1 is no valid style, so a key that was never written cannot pass for a
    // stored one.
    EXPECT_EQ(registry.ReadInteger("Tabs.Style", "Style", -1), 2);

    // A second strip knows only what was stored. Comparing its position and sizes as well shows
    // that LoadStyle applies the style and does not merely remember the numbers.
    TQuorTabControl other;
    other.LoadStyle(registry);
    EXPECT_EQ(other.Style(), 2);
    EXPECT_TRUE(other.Wide());
    EXPECT_TRUE(other.Lines());
    EXPECT_EQ(other.TabPosition(), tabPosRight);
    EXPECT_EQ(other.TabWidth(), strip.TabWidth());
    EXPECT_EQ(other.TabHeight(), strip.TabHeight());
}

TEST_F(QuorTabControl, DisplayDialogChangesTheStripAtOnce)
{
    struct Case {
        const char* button;
        int style;
        // The two check boxes are usable just for the styles with fixed tab widths, which are 1, 2
        // and 4.
        bool checksEnabled;
    } cases[] = {
        {"LeftButton", 1, true}, {"RightButton", 2, true}, {"BottomButton", 3, false},
        {"ButtonButton", 4, true}, {"TopButton", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        kest::test::ScriptedDialogs dialogs;
        // The handler has to be queued before ShowTabProperties, because it runs while that call
        // has the dialog open.
        dialogs.then([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Tab Display Settings");
            auto* button = d.findChild<TSpeedBtn*>(c.button);
            // An ASSERT would expand to a plain return, which cannot compile in a lambda that
            // returns an int. The null case is therefore checked by hand below.
            EXPECT_NE(button, nullptr);
            if (button != nullptr) {
                button->Click();
            }
            EXPECT_TRUE(button != nullptr && button->Down());
            EXPECT_EQ(d.findChild<QCheckBox*>("MultiLineCheck")->isEnabled(), c.checksEnabled);
            EXPECT_EQ(d.findChild<QCheckBox*>("LargeCheck")->isEnabled(), c.checksEnabled);
            if (c.checksEnabled) {
                d.findChild<QCheckBox*>("LargeCheck")->setChecked(true);
            }
            return int(QDialog::Accepted);
        });
        // The strip keeps its state from case to case. Without this reset the wide flag set for
        // the right-hand style would still be on when the bottom style expects it off.
        strip.SetWide(false);
        strip.ShowTabProperties();
        EXPECT_EQ(dialogs.shownCount(), 1);
        EXPECT_EQ(strip.Style(), c.style);
        EXPECT_EQ(strip.Wide(), c.checksEnabled);
    }
}

TEST(TabPropForm, StyleButtonsShowTheirWholeCaptions)
{
    TQuorTabControl strip;
    TTabPropForm form(strip);
    form.show();
    // Sizes are settled once the layout has run, so pending events are handled before the buttons
    // are measured.
    QApplication::processEvents();
    for (const char* name : {"TopButton", "BottomButton", "LeftButton", "RightButton", "ButtonButton"}) {
        SCOPED_TRACE(name);
        auto* button = form.findChild<TSpeedBtn*>(name);
        ASSERT_NE(button, nullptr);
        const QFontMetrics metrics(button->font());
        EXPECT_TRUE(button->isVisible());
        // The comparison is strict and uses the button's own font, so a caption that fills the
        // button from edge to edge already fails.
        EXPECT_GT(button->width(), metrics.horizontalAdvance(button->Caption()));
        EXPECT_GT(button->height(), metrics.height());
    }
}

} // namespace
