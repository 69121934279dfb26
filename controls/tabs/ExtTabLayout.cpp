/*
 * Pure arithmetic for tabs, with no widget or painter involved. TExtTabLayout keeps side, style
 * and sizes consistent: button tabs exist only at the top, so changing either side or style may
 * change the other. The free functions hold no state and feed one another: TabContent yields the
 * caption offset, PlaceTabText turns it into a text rectangle and OutPos, and GlyphOrigin takes
 * OutPos to place the picture. TabDrawRects supplies the rectangle the caption is placed in.
 */
#include "controls/tabs/ExtTabLayout.h"

#include <algorithm>

bool TExtTabLayout::SetTabHeight(int Value)
{
    if (Value == height_) {
        return false;
    }
    height_ = Value;
    return true;
}

bool TExtTabLayout::SetTabWidth(int Value)
{
    if (Value == width_) {
        return false;
    }
    width_ = Value;
    return true;
}

bool TExtTabLayout::SetTabPosition(TExtTabPosition Value)
{
    if (Value == position_) {
        return false;
    }
    // A vertical strip with the strip's own sizes would make tabs as narrow
    // as a caption is high; start side tabs at a size that holds a caption.
    if (!IsVertical(position_) && IsVertical(Value)) {
        if (height_ == 0) {
            height_ = 35;
        }
        if (width_ == 0) {
            width_ = 70;
        }
    }
    position_ = Value;
    if (style_ == tabStButton && position_ != tabPosTop) {
        style_ = tabStDefault;
    }
    return true;
}

bool TExtTabLayout::SetTabStyle(TExtTabStyle Value)
{
    if (Value == style_) {
        return false;
    }
    if (Value == tabStButton) {
        SetTabPosition(tabPosTop);
    }
    style_ = Value;
    return true;
}

QSize TExtTabLayout::PlatformItemSize() const
{
    // With height 35 and width 70, a left strip gets 35 x 70 and a top strip 70 x 35; the stored
    // sizes themselves are never swapped.
    return IsVertical(position_) ? QSize(height_, width_) : QSize(width_, height_);
}

void TExtTabLayout::ChangeScale(int M, int D)
{
    if (D == 0) {
        return;
    }
    // Multiplying before dividing keeps the fraction until the end: 35 at 3 / 2 gives 105 / 2 =
    // 52, where 3 / 2 first would leave 35. A size of 0 stays 0 and so stays automatic.
    height_ = height_ * M / D;
    width_ = width_ * M / D;
}

QRect CalcDisplayRect(const QRect& Display, TExtTabPosition Position)
{
    // Only the edge facing the tabs is pulled in by 2, so after the enlargement it lies 2 pixels
    // outside Display and the other three lie 4 outside. For top tabs, a top of 30 becomes 28 and
    // a bottom of 200 becomes 204.
    QRect r = Display;
    switch (Position) {
    case tabPosLeft:
        r.setLeft(r.left() + 2);
        break;
    case tabPosRight:
        r.setRight(r.right() - 2);
        break;
    case tabPosTop:
        r.setTop(r.top() + 2);
        break;
    case tabPosBottom:
        r.setBottom(r.bottom() - 2);
        break;
    }
    return r.adjusted(-4, -4, 4, 4);
}

void TabDrawRects(TExtTabPosition Position, TExtTabStyle Style, bool Selected, const QRect& PlatformRect,
                  const QRect& ItemRect, QRect& RectFg, QRect& RectBg)
{
    RectFg = PlatformRect;
    if (Selected && Style == tabStDefault) {
        RectBg = ItemRect;
        switch (Position) {
        case tabPosLeft:
            RectFg.translate(-2, 0);
            break;
        case tabPosRight:
            RectFg.translate(2, 0);
            break;
        case tabPosTop:
            RectFg.translate(0, -1);
            break;
        case tabPosBottom:
            break;
        }
        return;
    }
    // The fill is copied before the caption moves, so an unselected tab's background stays on
    // PlatformRect while its text shifts by a pixel or two. Button tabs keep both rectangles
    // equal, selected or not.
    RectBg = RectFg;
    if (Style == tabStDefault) {
        if (Position == tabPosTop) {
            RectFg.translate(0, 1);
        } else if (Position == tabPosBottom) {
            RectFg.translate(0, -2);
        }
    }
}

TExtTabContent TabContent(bool HasGlyph, TExtGlyphPosition GlyphPosition, TExtTabPosition Position,
                          bool Disabled, const QSize& ImageSize, int Spacing)
{
    const bool vertical = TExtTabLayout::IsVertical(Position);
    TExtTabContent c;
    if (!HasGlyph) {
        c.Offset = vertical ? QPoint(8, 0) : QPoint(0, 0);
        c.Alignment = vertical ? taLeftJustify : taCenter;
        c.DisabledLook = Disabled;
        return c;
    }
    if (Disabled) {
        // A disabled tab shows its caption embossed and no picture.
        c.DisabledLook = true;
        return c;
    }
    c.ShowPicture = true;
    if (GlyphPosition == glPosTop) {
        c.Offset = QPoint(0, ImageSize.height() + Spacing);
    } else if (vertical) {
        // The 8 is the left margin GlyphOrigin gives the picture on side tabs; change both
        // together. A 16 pixel wide picture with a spacing of 4 puts the text offset at 28.
        c.Offset = QPoint(ImageSize.width() + Spacing + 8, 0);
        c.Alignment = taLeftJustify;
    } else {
        c.Offset = QPoint(ImageSize.width() + Spacing, 0);
    }
    return c;
}

QPoint GlyphOrigin(TExtGlyphPosition GlyphPosition, TExtTabPosition Position, const QRect& RectFg,
                   const QPoint& OutPos, const QSize& ImageSize, int Spacing)
{
    if (GlyphPosition == glPosTop) {
        return {RectFg.left() + (RectFg.width() - ImageSize.width()) / 2, OutPos.y() - ImageSize.height() - Spacing};
    }
    const int y = RectFg.top() + (RectFg.height() - ImageSize.height()) / 2;
    if (TExtTabLayout::IsVertical(Position)) {
        return {RectFg.left() + 8, y};
    }
    return {OutPos.x() - ImageSize.width() - Spacing, y};
}

QRect PlaceTabText(const QRect& Rect, const QPoint& Offset, const QSize& Measured, bool Centred, QPoint& OutPos)
{
    const QRect r = Rect.adjusted(2, 2, -2, -2);
    QRect t = r;
    t.setLeft(t.left() + Offset.x());
    t.setTop(t.top() + Offset.y());
    const int textHeight = std::min(Measured.height(), t.height());
    const int textWidth = std::min(Measured.width(), t.width());
    // The free height must be read before setHeight shrinks the rectangle to the text, or there
    // would be nothing left to centre in.
    t.moveTop(t.top() + std::max(0, (t.height() - textHeight) / 2));
    t.setHeight(textHeight);
    if (Centred) {
        // Centring uses the room right of the offset. Rect 100 x 30 at the origin, offset 20 and
        // text 40 x 12: the room starts at 22 and is 76 wide, so the text starts at 40, its top is
        // 9 and OutPos is (20, 9). Text that isn't centred keeps the full remaining width, which
        // lets the caller align it right.
        t.moveLeft(r.left() + Offset.x() + (r.width() - textWidth - Offset.x()) / 2);
        t.setWidth(textWidth);
    }
    OutPos = QPoint(t.left() - Offset.x(), t.top() - Offset.y());
    return t;
}
