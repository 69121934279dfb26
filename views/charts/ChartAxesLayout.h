#pragma once
// Where the parts of a chart with axes (area, bar, column, line) go, in
// plain numbers, without a painter: the front plane left by the axes'
// numbers, labels and titles and by the depth; the value axis's steps and
// their texts; the category labels; and from them where a value and a
// category lie, each bar's front face and each area's or line's runs.

#include "ChartGeometry.h"

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringList>

class QFontMetricsF;
struct TChartData;
struct TChartSettings;

struct TAxesLayout {
    // Horizontal bars: the values run along the bottom, the categories up the left.
    bool Horizontal = false;
    // Bars or columns: each category has a slot; else a point.
    bool Bars = false;
    // The back plane's offset from the front plane (none when flat).
    QPointF Offset;
    QRectF Front;
    TValueScale Scale;
    // The value axis's steps and their texts.
    QList<double> Ticks;
    QStringList TickTexts;
    double TickWidth = 0;
    TCategoryLabels Labels;
    // The room of a category along its axis.
    double Slot = 0;
    int Categories = 0;

    QRectF Back() const { return Front.translated(Offset); }
    // Where value V lies along the value axis (x when Horizontal, else y).
    double ValueAt(double V) const;
    // The middle of category I along its axis (bars), or its point (areas, lines).
    double CategoryAt(int I) const;
};

// What takes room round the front plane besides the data.
struct TAxesRoom {
    const QFontMetricsF& Axis;  // of the axes' numbers, labels and titles
    const QFontMetricsF& Label; // of the value labels
    bool ValueTitle = false;    // the value axis has a title
    bool LabelTitle = false;    // the category axis has a title
};

// The layout of Data drawn with Settings in Area.
TAxesLayout LayoutAxes(const QRectF& Area, const TChartData& Data, const TChartSettings& Settings,
                       const TAxesRoom& Room);

// A bar's front face, the end of it a value label points from and the way
// the label points; Negative when it runs down (or left) from its base.
struct TBarPlace {
    QRectF Rect;
    QPointF Anchor;
    // Where its value label's arrow starts: the middle of its tip end, taken
    // back into the middle of the bar's slice of the depth.
    QPointF LabelAnchor;
    QPointF Direction;
    // The part of the depth it spans (0 front, 1 back).
    double Z0 = 0;
    double Z1 = 1;
    // Where its base lies along the value axis.
    double BaseAt = 0;
    bool Negative = false;
};
// The bar of series Series at category Category; SideBySide puts the
// series next to each other in the category's slot, the first one left
// (lowest when horizontal) and in front, each further one a slice further
// back, all of them with their depth inside the slot.
TBarPlace PlaceBar(const TAxesLayout& Layout, const TChartData& Data, int Series, int Category, bool SideBySide);

// A stretch of an area or a line between gaps: its upper edge left to
// right (the line itself, stepped when drawn as stairs), and for an area
// its lower edge right to left.
struct TAreaRun {
    QPolygonF Upper;
    QPolygonF Lower;
};
// The runs of series Series: each a stretch of cells that are shown, in the front plane.
QList<TAreaRun> AreaRuns(const TAxesLayout& Layout, const TChartData& Data, int Series, bool Stairs);

// A value label of a chart with axes: its text, its box and the arrow from
// its point to the box.
struct TAxesLabel {
    QString Text;
    QRectF Box;
    QLineF Arrow;
};
// The value labels of Data laid out on Layout in Area, with Settings' arrow
// length and Metrics of the labels' font: each beside its bar's tip or its
// point, moved inside Area where it would cross its edge; the largest values
// (either sign) are placed first and a label that would lie on one placed
// before is left out, so that many series in a small plot still show the
// values that matter most readably.
QList<TAxesLabel> AxesValueLabels(const TAxesLayout& Layout, const TChartData& Data, const TChartSettings& Settings,
                                  const QFontMetricsF& Metrics, const QRectF& Area);
