/*
 * Turns saved positions, sibling corners or a wanted width into window rectangles by integer
 * arithmetic alone. AreaFor picks the screen area, which the other functions then take as an
 * argument along with the window's size or bounds. Except for FittedWidthBounds, they end in
 * clampedInto, directly or through OnScreenBounds, so their earlier steps may leave a rectangle
 * partly outside the area. Nothing is kept between calls.
 */
#include "PlacementGeometry.h"

#include <algorithm>

namespace kest::placement {

namespace {

constexpr int Margin = 2;

int positiveOr(const std::optional<int>& value, int fallback)
{
    return value.has_value() && *value > 0 ? *value : fallback;
}

// Keeps a span of Size inside [Start, Start + Room): Size is no larger
// than Room, so the range for the start is never empty.
int keepInside(int pos, int size, int start, int room)
{
    return std::clamp(pos, start, start + room - size);
}

QRect clampedInto(const QRect& area, QRect r)
{
    // The size is cut before the move, because keepInside needs a span no larger than the room:
    // std::clamp is undefined when its lower bound exceeds its upper one.
    r.setSize(r.size().boundedTo(area.size()));
    r.moveTo(keepInside(r.left(), r.width(), area.left(), area.width()),
             keepInside(r.top(), r.height(), area.top(), area.height()));
    return r;
}

} // namespace

QRect AreaFor(const QList<QRect>& Areas, const SavedPlacement& Saved, const QRect& Fallback)
{
    if (Saved.Left.has_value() && Saved.Top.has_value()) {
        const QPoint corner(*Saved.Left, *Saved.Top);
        for (const QRect& area : Areas) {
            if (area.contains(corner)) {
                return area;
            }
        }
    }
    return Areas.isEmpty() ? Fallback : Areas.first();
}

QRect RestoredBounds(const QRect& Area, const QSize& Current, const SavedPlacement& Saved, bool WithSize)
{
    const int L = Area.left();
    const int T = Area.top();
    const int W = Area.width() - Margin;
    const int H = Area.height() - Margin;
    int width = WithSize ? positiveOr(Saved.Width, Current.width()) : Current.width();
    int height = WithSize ? positiveOr(Saved.Height, Current.height()) : Current.height();
    // The inner maximum keeps the upper bound at 1 or more for an area no larger than the margin.
    width = std::clamp(width, 1, std::max(W, 1));
    height = std::clamp(height, 1, std::max(H, 1));
    int top = Saved.Top.value_or((H - height) / 2 + T);
    int left = Saved.Left.value_or((W - width) / 2 + L);
    // The near edges are tested before the far ones, so a window just moved to the margin can
    // still be centred. With an area 1000 wide at 0, W is 998: a window 998 wide saved at left -5
    // goes to 2, then 2 + 998 exceeds 998 and it is centred at 0.
    if (top < T) {
        top = T + Margin;
    }
    if (left < L) {
        left = L + Margin;
    }
    if (top + height > T + H) {
        top = (H - height) / 2 + T;
    }
    if (left + width > L + W) {
        left = (W - width) / 2 + L;
    }
    return clampedInto(Area, QRect(left, top, width, height));
}

QRect OnScreenBounds(const QRect& Area, const QRect& Window)
{
    QRect r = Window;
    if (r.width() > Area.width()) {
        r.setWidth(std::max(Area.width() - 8, 1));
    }
    if (r.height() > Area.height()) {
        r.setHeight(std::max(Area.height() - 8, 1));
    }
    // Left plus width is used because QRect's right() is one pixel less than that sum. In an area
    // 1000 wide at 0, a window 1200 wide at left 50 is cut to 992 and then moved to 8.
    if (r.left() + r.width() > Area.left() + Area.width()) {
        r.moveLeft(Area.left() + Area.width() - r.width());
    }
    // The 10 pixels can carry a tall window above the area, which clampedInto then corrects: in an
    // area 800 high at 0, a window 795 high at top 20 goes to -5 and ends at 0.
    if (r.top() + r.height() > Area.top() + Area.height()) {
        r.moveTop(Area.top() + Area.height() - r.height() - 10);
    }
    return clampedInto(Area, r);
}

QRect OverOwnerBounds(const QRect& Area, const QSize& Size, const QRect& Owner)
{
    QRect r(QPoint(0, 0), Size);
    r.moveCenter(Owner.center());
    return OnScreenBounds(Area, r);
}

QRect CascadedBounds(const QRect& Area, const QRect& Window, const QList<QPoint>& Siblings, int Step)
{
    // Positions relative to the area's corner, so a second screen wraps
    // within itself.
    int maxTop = 0;
    int maxLeft = 0;
    for (const QPoint& p : Siblings) {
        maxTop = std::max(maxTop, p.y() - Area.top());
        maxLeft = std::max(maxLeft, p.x() - Area.left());
    }
    if (Siblings.size() > 1) {
        maxTop += Step;
        maxLeft += Step;
    }
    const int others = std::max(int(Siblings.size()) - 1, 0);
    const int screenW = Area.width();
    const int screenH = Area.height();
    int width = Window.width();
    int height = Window.height();
    // The first test avoids a remainder by zero. In an area 1000 wide with three siblings, the
    // rightmost at 420, and a step of 20, a window 600 wide would start at 440 and overrun, so it
    // starts at (2 * 20) % 400 = 40 instead.
    int left = screenW > 0 ? maxLeft % screenW : 0;
    if (left + width > screenW) {
        if (width < screenW) {
            left = (others * Step) % (screenW - width);
        } else {
            width = std::max(screenW - 10, 1);
            left = 0;
        }
    }
    int top = screenH > 0 ? maxTop % screenH : 0;
    if (top + height > screenH) {
        if (height < screenH) {
            top = (others * Step) % (screenH - height);
        } else {
            height = std::max(screenH - 10, 1);
            top = 0;
        }
    }
    return clampedInto(Area, QRect(Area.left() + left, Area.top() + top, width, height));
}

QRect FittedWidthBounds(const QRect& Area, const QRect& Window, int DesiredWidth)
{
    QRect r = Window;
    r.setWidth(std::clamp(DesiredWidth, 1, std::max(Area.width(), 1)));
    if (r.left() + r.width() > Area.left() + Area.width()) {
        r.moveLeft(Area.left() + Area.width() - r.width());
    }
    // This cannot push the right edge out again, since the width was limited to the area's above.
    // Top and height stay as they came.
    if (r.left() < Area.left()) {
        r.moveLeft(Area.left());
    }
    return r;
}

} // namespace kest::placement
