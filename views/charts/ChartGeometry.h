#pragma once
// The shapes of a chart in plain numbers, without a painter: the 3D depth
// offset, the solids a bar style makes and which of their faces show, a
// pie's top face and its side band, where a value label and its arrow go,
// the value axis's steps and whether the category labels are turned.
//
// Depth is drawn as an oblique projection: a point (x, y) of the front
// plane at depth z (0 front, 1 back) is drawn at (x, y) + z * Offset,
// Offset pointing up and to the right.

#include "ChartBarStyle.h"

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QStringList>
#include <QVector3D>

class QFontMetricsF;

// A solid: its faces, each a list of (x, y, z) corners in order round it.
using TSolid = QList<QList<QVector3D>>;

// A face of a solid as drawn: its outline and how much light it gets
// (1 for a face turned to the front, less for the sides).
struct TShownFace {
    QPolygonF Polygon;
    double Light = 1;
};

// The back plane's offset from the front plane for a plot of Size: none
// without 3D, else Percent % of half the smaller side, up and right.
QPointF DepthOffset(const QSizeF& Size, bool On, int Percent);

// The faces of Solid that a viewer sees with the back plane at Offset,
// projected, in no particular order (they do not overlap: the solids are
// convex). Without depth only faces turned to the front show.
QList<TShownFace> ShownFaces(const TSolid& Solid, const QPointF& Offset);

// The solids of one bar: Front is its face in the front plane, from the
// base (the bottom of a column, the left of a horizontal bar; the other
// side when Negative) to the tip; it spans the depth Z0..Z1. The arrow is
// two solids, shaft and head, in the order they are drawn.
QList<TSolid> BarSolids(TBarStyle Style, const QRectF& Front, bool Horizontal, bool Negative, double Z0, double Z1);

// A pie's top face and the height of its side band (0 without 3D): a
// circle in the middle of Area, or an oval filling it.
struct TPieGeometry {
    QRectF Top;
    double Band = 0;
};
TPieGeometry PieGeometry(const QRectF& Area, bool Circle, bool On3D, int Percent);
// The point of Top's ellipse at Angle degrees (counter-clockwise from 3 o'clock).
QPointF PointOnEllipse(const QRectF& Top, double Angle);
// The visible side band of the slice from From to To degrees (either way
// round): the parts of it on the ellipse's lower half, lowered by Band.
QList<QPolygonF> PieBandPolygons(const QRectF& Top, double Band, double From, double To);

// Where a value label goes: the arrow from Anchor (the point) Length
// pixels along Direction (a unit vector away from the bar or pie), the
// label's box of Size just beyond its end (before it when Length is below 0).
struct TLabelPlace {
    QRectF Box;
    QLineF Arrow;
};
TLabelPlace PlaceValueLabel(const QPointF& Anchor, const QPointF& Direction, int Length, const QSizeF& Size);
// The box a value label's text takes.
QSizeF ValueLabelSize(const QString& Text, const QFontMetricsF& Metrics);
// Box moved the least way into Area (its size kept; Area is not smaller).
QRectF MovedInside(const QRectF& Box, const QRectF& Area);
// Box lies on one of Taken or touches it: labels keep a pixel apart.
bool LiesOnAny(const QRectF& Box, const QList<QRectF>& Taken);

// The value axis: from Low to High by Step.
struct TValueScale {
    double Low = 0;
    double High = 1;
    double Step = 1;
};
// Round steps (1, 2 or 5 times a power of ten), at most MaxSteps of them,
// covering Low..High and 0.
TValueScale NiceScale(double Low, double High, int MaxSteps);
// A value as "#,##0.###" shows it (nan, inf, -inf as every number shown),
// with "%" after it when Percent.
QString FormatChartValue(double Value, bool Percent);
// A tick of a value axis whose ticks lie Step apart: as FormatChartValue,
// or in six significant digits where three places cannot tell the ticks
// apart ("2E-07").
QString FormatScaleValue(double Value, double Step, bool Percent);

// The labels along a category axis. Along the bottom, labels wider than
// their Slot are turned to read upwards; Extent is then the longest label,
// cut at MaxExtent. Along the left side, Extent is the widest label, cut
// at MaxExtent. Texts are the labels, elided where they were cut.
struct TCategoryLabels {
    bool Turned = false;
    double Extent = 0;
    QStringList Texts;
};
TCategoryLabels LayoutCategoryLabels(const QStringList& Labels, const QFontMetricsF& Metrics, double Slot,
                                     double MaxExtent, bool Bottom);

// The legend at the right of Area: its box, Width wide, as high as its
// lines need or Area allows below a title of TitleHeight, in the middle
// of the room; the entries shown (the first Shown), and when not all fit,
// how many are left (More), which the last line says instead of an entry.
struct TLegendLayout {
    QRectF Box;
    int Shown = 0;
    int More = 0;
};
TLegendLayout LayoutLegend(const QRectF& Area, int Entries, double Width, double LineHeight, double TitleHeight);
// The legend's last line when More entries do not fit.
QString LegendMoreText(int More);

// Colour scaled by Light (above 1 lighter, towards white).
QColor ShadeColor(const QColor& Color, double Light);
