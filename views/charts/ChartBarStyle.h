#pragma once
// The shapes of a bar or column chart's bars, in the numbering the chart
// file's "BarStyle" key keeps. The Chart Properties dialog lists them in an
// order of its own; the settings, the file and the drawing all take these.

enum TBarStyle { bsRectangle = 0, bsPyramid, bsInvPyramid, bsCylinder, bsEllipse, bsArrow, bsRectGradient };

constexpr TBarStyle bsFirst = bsRectangle;
constexpr TBarStyle bsLast = bsRectGradient;
