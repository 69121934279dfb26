// Geometry of the owner-drawn tabs: sizes on every side, the page area, the
// rectangles of a tab and the placement of caption and picture.

#include "controls/tabs/ExtTabLayout.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

// One layout object goes through all steps of a case, so each step starts from the sizes the last
// one left. On the side the strip measures tabs turned by 90 degrees: 70 by 35 as seen is 35 by 70
// to the strip. Zero sizes are filled in only on the way to a side, which is why bottom keeps 0 by
// 0 and the following left gives 70 by 35.
TEST(ExtTabLayout, SideChangesKeepVisualSizes)
{
    struct Step {
        TExtTabPosition to;
        QSize visual;     // (TabWidth, TabHeight)
        QSize platform;   // what the strip measures
    };
    struct Case {
        const char* name;
        QSize start;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"zero sizes become 70 by 35 on the side and stay when back on top", {0, 0},
         {{tabPosLeft, {70, 35}, {35, 70}}, {tabPosTop, {70, 35}, {70, 35}}}},
        {"set sizes are kept", {50, 20}, {{tabPosRight, {50, 20}, {20, 50}}, {tabPosBottom, {50, 20}, {50, 20}}}},
        {"left to right and top to bottom keep the strip's sizes", {0, 0},
         {{tabPosBottom, {0, 0}, {0, 0}}, {tabPosLeft, {70, 35}, {35, 70}}, {tabPosRight, {70, 35}, {35, 70}}}},
        {"only a zero part is filled in", {90, 0}, {{tabPosLeft, {90, 35}, {35, 90}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TExtTabLayout layout;
        layout.SetTabWidth(c.start.width());
        layout.SetTabHeight(c.start.height());
        for (const Step& s : c.steps) {
            // True reports a real change of side. Setting the side it already has gives false, as
            // checked after the steps.
            EXPECT_TRUE(layout.SetTabPosition(s.to));
            EXPECT_EQ(QSize(layout.TabWidth(), layout.TabHeight()), s.visual);
            EXPECT_EQ(layout.PlatformItemSize(), s.platform);
        }
        EXPECT_FALSE(layout.SetTabPosition(layout.TabPosition()));
    }
}

TEST(ExtTabLayout, ButtonTabsOnlyAtTheTop)
{
    TExtTabLayout layout;
    layout.SetTabPosition(tabPosLeft);
    // The style wins over the side here: asking for buttons moves left tabs to the top. Below it
    // is the other way round, where asking for the bottom gives up the button style.
    ASSERT_TRUE(layout.SetTabStyle(tabStButton));
    EXPECT_EQ(layout.TabPosition(), tabPosTop);
    EXPECT_EQ(layout.TabStyle(), tabStButton);

    layout.SetTabPosition(tabPosBottom);
    EXPECT_EQ(layout.TabStyle(), tabStDefault);
}

TEST(ExtTabLayout, ChangeScaleScalesBothSizes)
{
    TExtTabLayout layout;
    layout.SetTabWidth(70);
    layout.SetTabHeight(35);
    layout.ChangeScale(3, 2);
    EXPECT_EQ(layout.TabWidth(), 105);
    // 35 * 3 / 2 is 52.5, and the fraction is dropped.
    EXPECT_EQ(layout.TabHeight(), 52);
}

TEST(ExtTabLayout, PageAreaMovesTowardTheTabsAndGrows)
{
    // Built from two corner points so the numbers read as left, top, right and bottom. QRect
    // counts both corners as inside, which a width and height would hide.
    const QRect display(QPoint(10, 20), QPoint(110, 220));
    const struct {
        TExtTabPosition side;
        // Three edges move outward by 4 pixels and the edge facing the tabs by only 2. For tabs on
        // the left, the left edge goes from 10 to 8 while the right one goes from 110 to 114.
        QRect expected;
    } cases[] = {
        {tabPosLeft, QRect(QPoint(8, 16), QPoint(114, 224))},
        {tabPosRight, QRect(QPoint(6, 16), QPoint(112, 224))},
        {tabPosTop, QRect(QPoint(6, 18), QPoint(114, 224))},
        {tabPosBottom, QRect(QPoint(6, 16), QPoint(114, 222))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CalcDisplayRect(display, c.side), c.expected) << c.side;
    }
}

TEST(ExtTabLayout, TabRectanglesBySideStyleAndSelection)
{
    const QRect platform(100, 10, 60, 20);
    // The platform rectangle grown by 2 pixels on each side: 100 - 2 = 98 and 60 + 4 = 64. A
    // selected tab in the default style takes it as its background; inactive tabs and buttons keep
    // the platform rectangle.
    const QRect item(98, 8, 64, 24);
    const struct {
        const char* name;
        TExtTabPosition side;
        TExtTabStyle style;
        bool selected;
        // The foreground shift depends on side and state. A selected tab moves its content 2
        // pixels outward on the left or right, 1 up at the top and not at all at the bottom. An
        // inactive one moves 1 down at the top, 2 up at the bottom and stays put on the left.
        // Buttons do not shift.
        QRect fg, bg;
    } cases[] = {
        {"selected left", tabPosLeft, tabStDefault, true, platform.translated(-2, 0), item},
        {"selected right", tabPosRight, tabStDefault, true, platform.translated(2, 0), item},
        {"selected top", tabPosTop, tabStDefault, true, platform.translated(0, -1), item},
        {"selected bottom", tabPosBottom, tabStDefault, true, platform, item},
        {"inactive top", tabPosTop, tabStDefault, false, platform.translated(0, 1), platform},
        {"inactive bottom", tabPosBottom, tabStDefault, false, platform.translated(0, -2), platform},
        {"inactive left", tabPosLeft, tabStDefault, false, platform, platform},
        {"selected button", tabPosTop, tabStButton, true, platform, platform},
    };
    for (const auto& c : cases) {
        QRect fg, bg;
        // Both results come back through the last two references.
        TabDrawRects(c.side, c.style, c.selected, platform, item, fg, bg);
        EXPECT_EQ(fg, c.fg) << c.name;
        EXPECT_EQ(bg, c.bg) << c.name;
    }
}

TEST(ExtTabLayout, ContentLayoutByPictureSideAndState)
{
    const QSize image(16, 12);
    const struct {
        const char* name;
        bool glyph;
        TExtGlyphPosition at;
        TExtTabPosition side;
        bool disabled;
        // The offset is the room kept free before the caption. With a 16 by 12 picture and a
        // spacing of 5, a picture on the left needs 16 + 5 = 21, side tabs add a margin of 8 to
        // make 29, and a picture on top needs 12 + 5 = 17 downward. A disabled tab shows no
        // picture, so it keeps no room for one.
        QPoint offset;
        int alignment;
        bool disabledLook, picture;
    } cases[] = {
        {"no glyph, side tabs", false, glPosLeft, tabPosLeft, false, {8, 0}, taLeftJustify, false, false},
        {"no glyph, top tabs", false, glPosLeft, tabPosTop, false, {0, 0}, taCenter, false, false},
        {"no glyph, disabled", false, glPosLeft, tabPosBottom, true, {0, 0}, taCenter, true, false},
        {"glyph, disabled", true, glPosLeft, tabPosRight, true, {0, 0}, taCenter, true, false},
        {"glyph left, top tabs", true, glPosLeft, tabPosTop, false, {21, 0}, taCenter, false, true},
        {"glyph left, side tabs", true, glPosLeft, tabPosLeft, false, {29, 0}, taLeftJustify, false, true},
        {"glyph on top", true, glPosTop, tabPosRight, false, {0, 17}, taCenter, false, true},
    };
    for (const auto& c : cases) {
        const TExtTabContent content = TabContent(c.glyph, c.at, c.side, c.disabled, image, 5);
        EXPECT_EQ(content.Offset, c.offset) << c.name;
        EXPECT_EQ(content.Alignment, c.alignment) << c.name;
        EXPECT_EQ(content.DisabledLook, c.disabledLook) << c.name;
        EXPECT_EQ(content.ShowPicture, c.picture) << c.name;
    }
}

TEST(ExtTabLayout, PictureBesideOrAboveTheCaption)
{
    const QRect fg(0, 0, 101, 31);
    const QSize image(16, 12);
    // The picture ends one spacing before the caption: 40 - 16 - 5 = 19. On side tabs, as in the
    // next check, it stands 8 pixels from the left edge wherever the caption begins.
    EXPECT_EQ(GlyphOrigin(glPosLeft, tabPosTop, fg, QPoint(40, 9), image, 5), QPoint(19, 9));
    EXPECT_EQ(GlyphOrigin(glPosLeft, tabPosLeft, fg, QPoint(40, 9), image, 5), QPoint(8, 9));
    // Centred across the tab and one spacing above the caption: (101 - 16) / 2 rounds down to 42,
    // and 30 - 12 - 5 = 13.
    EXPECT_EQ(GlyphOrigin(glPosTop, tabPosTop, fg, QPoint(40, 30), image, 5), QPoint(42, 13));
}

TEST(ExtTabLayout, CaptionCentredAndCapped)
{
    QPoint out;
    // Room 96 x 26 at (2, 2); text 40 x 10 centred; the offset stays with the text.
    QRect t = PlaceTabText(QRect(0, 0, 100, 30), QPoint(20, 0), QSize(40, 10), true, out);
    // Offset and text are centred as one block: 20 + 40 is 60 wide, so it begins at 2 + (96 - 60)
    // / 2 = 20 and the text follows at 40. Vertically, 2 + (26 - 10) / 2 gives 10.
    EXPECT_EQ(t, QRect(40, 10, 40, 10));
    // The text's corner less the offset, 40 - 20 = 20, which is where the whole block begins.
    EXPECT_EQ(out, QPoint(20, 10));

    // Left-aligned keeps the room's width; a text taller than the room is
    // capped and never moved above it.
    t = PlaceTabText(QRect(0, 0, 100, 30), QPoint(8, 0), QSize(300, 90), false, out);
    // The text begins at 2 + 8 = 10 and has 96 - 8 = 88 pixels left to it, whatever its own width
    // of 300. Its height of 90 is cut to the room's 26.
    EXPECT_EQ(t, QRect(10, 2, 88, 26));
    EXPECT_EQ(out, QPoint(2, 2));
}
