#pragma once
// The geometry of the owner-drawn tab controls, kept apart from the widgets:
// which side the tabs sit on, their sizes on every side, the page area, the
// rectangles a tab is drawn in and where its caption and picture go.

#include "platform/db/DBTypes.h"   // TAlignment: a caption's alignment in its tab

#include <QPoint>
#include <QRect>
#include <QSize>

enum TExtTabPosition { tabPosLeft, tabPosRight, tabPosTop, tabPosBottom };
enum TExtTabStyle { tabStDefault, tabStButton };
enum TExtGlyphPosition { glPosLeft, glPosTop };

// The state of a tab being drawn: selected, disabled, focused (bits).
using TOwnerDrawState = unsigned;
inline constexpr TOwnerDrawState odSelected = 0x1;
inline constexpr TOwnerDrawState odDisabled = 0x4;
inline constexpr TOwnerDrawState odFocus = 0x10;

// Side, style and the tab sizes. TabHeight and TabWidth are what the user
// sees on every side; the item size the tab strip measures is turned by a
// quarter for tabs on the left or right.
class TExtTabLayout {
public:
    TExtTabPosition TabPosition() const { return position_; }
    TExtTabStyle TabStyle() const { return style_; }
    int TabHeight() const { return height_; }
    int TabWidth() const { return width_; }
    // Each setter returns whether anything changed.
    bool SetTabHeight(int Value);
    bool SetTabWidth(int Value);
    // Turning from top or bottom to a side gives a TabHeight of 0 the value
    // 35 and a TabWidth of 0 the value 70; button tabs away from the top
    // fall back to default tabs.
    bool SetTabPosition(TExtTabPosition Value);
    // Button tabs move the tabs to the top.
    bool SetTabStyle(TExtTabStyle Value);
    // The item size as the strip measures it (width along the tab's caption
    // line on a horizontal strip); 0 parts mean "the strip's own size".
    QSize PlatformItemSize() const;
    // Scales both sizes by M / D.
    void ChangeScale(int M, int D);

    static bool IsVertical(TExtTabPosition Position) { return Position == tabPosLeft || Position == tabPosRight; }

private:
    TExtTabPosition position_ = tabPosTop;
    TExtTabStyle style_ = tabStDefault;
    int height_ = 0;
    int width_ = 0;
};

// The page area to fill: Display (the strip's display area) moved 2 pixels
// toward the tabs, then enlarged by 4 on every side.
QRect CalcDisplayRect(const QRect& Display, TExtTabPosition Position);

// The rectangles of one tab: RectBg is filled with the tab colour, RectFg
// holds the caption. ItemRect is the rectangle the strip hands the drawing
// for the item, PlatformRect the tab's own rectangle.
void TabDrawRects(TExtTabPosition Position, TExtTabStyle Style, bool Selected, const QRect& PlatformRect,
                  const QRect& ItemRect, QRect& RectFg, QRect& RectBg);

// How the default drawing lays out a tab's caption and picture.
struct TExtTabContent {
    QPoint Offset;          // text offset from the tab rectangle
    int Alignment = taCenter;
    bool DisabledLook = false;
    bool ShowPicture = false;
};
TExtTabContent TabContent(bool HasGlyph, TExtGlyphPosition GlyphPosition, TExtTabPosition Position,
                          bool Disabled, const QSize& ImageSize, int Spacing);

// Where the picture goes, given the caption's position OutPos from the
// text drawing (only when TabContent said to show it).
QPoint GlyphOrigin(TExtGlyphPosition GlyphPosition, TExtTabPosition Position, const QRect& RectFg,
                   const QPoint& OutPos, const QSize& ImageSize, int Spacing);

// The caption rectangle: Rect shrunk by 2, moved by Offset, the measured
// text size capped to it, centred vertically (never moved up) and, when
// Centred, horizontally. OutPos := the rectangle's top-left less Offset.
QRect PlaceTabText(const QRect& Rect, const QPoint& Offset, const QSize& Measured, bool Centred, QPoint& OutPos);
