#pragma once
// The small pictures the main window draws itself because no icon theme
// has them: the marker signs of the grid (a speech mark for a discussion,
// a clock for an overdue request, a flag), the funnel shown in the header
// of a filtered column, and the dither that fills the selected tab. Each
// is drawn at the size asked for, on a transparent ground.

#include <QColor>
#include <QPixmap>
#include <QSize>

// A speech bubble with a tail, for requests under discussion.
QPixmap DrawDiscussPicture(const QSize& Size);
// A round clock face with two hands, for overdue requests.
QPixmap DrawClockPicture(const QSize& Size);
// A red flag on a pole, for flagged requests.
QPixmap DrawFlagPicture(const QSize& Size);
// A funnel, for the header of a column that has a condition.
QPixmap DrawFilterPicture(const QSize& Size);
// 8 x 8, white, with Highlight on every pixel whose row and column have the
// same parity.
QPixmap DrawTabDither(const QColor& Highlight);
