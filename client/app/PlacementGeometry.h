#pragma once
// The arithmetic of window placement, apart from any widget: where a
// restored, cascaded or fitted window goes on a screen's available area
// (the screen less its panels and docks). Every result lies inside the
// area it was computed for, and no window comes out larger than the area.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace kest::placement {

// What a window's settings section holds; a missing (or non-positive
// size) value takes the default.
struct SavedPlacement {
    std::optional<int> Top;
    std::optional<int> Left;
    std::optional<int> Width;
    std::optional<int> Height;
};

// The available area the saved position belongs to: the first of Areas
// that contains the saved top-left corner, else the first area (the
// primary screen's), else Fallback.
QRect AreaFor(const QList<QRect>& Areas, const SavedPlacement& Saved, const QRect& Fallback);

// The bounds of a window of size Current restored into Area: with WithSize
// the saved size, else Current; a missing position centres the window. A
// window above or left of the area is moved 2 pixels inside it, one that
// runs past its bottom or right is centred again, and a size larger than
// the area is cut to the area less the 2-pixel margin.
QRect RestoredBounds(const QRect& Area, const QSize& Current, const SavedPlacement& Saved, bool WithSize);

// A window fully brought onto Area: larger than the area it gets the
// area's size less 8; past the right edge it is moved left, past the
// bottom it is moved up (10 pixels clear), and never above or left of it.
QRect OnScreenBounds(const QRect& Area, const QRect& Window);

// A dialog of size Size over its owner window: centred on Owner, then
// brought fully onto Area as OnScreenBounds does.
QRect OverOwnerBounds(const QRect& Area, const QSize& Size, const QRect& Owner);

// A window cascaded over the other windows of its class: Step pixels below
// and right of the lowest and rightmost of Siblings (the top-left corners
// of the open windows of its class, the window itself included; one step
// only when there is more than one). Positions wrap within Area; a window
// not smaller than the area gets its size less 10 and the area's corner.
QRect CascadedBounds(const QRect& Area, const QRect& Window, const QList<QPoint>& Siblings, int Step);

// A window whose width is to become DesiredWidth (a window fitted to its
// grid): never wider than Area, and moved left when it would run past
// Area's right edge, never left of it.
QRect FittedWidthBounds(const QRect& Area, const QRect& Window, int DesiredWidth);

} // namespace kest::placement
