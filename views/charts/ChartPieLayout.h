#pragma once
// Where a pie and its value labels go, in plain numbers, without a painter:
// the pie shrinks to leave room round it for the labels, as the plot of an
// axis chart leaves room for its axes; each label goes beside its slice, or
// moved round the pie to where it overlaps no other label; a label that
// fits nowhere is left out, the largest slices' placed first. Every label
// lies inside the area given.

#include "ChartData.h"
#include "ChartGeometry.h"

#include <QLineF>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QFontMetricsF;
struct TChartSettings;

// A value label of a pie: the slice it belongs to (its index in the
// slices given), its text (the point's label, cut where it is too wide,
// a blank and the value), its box, and the arrow from the slice to the box.
struct TPieLabel {
    int Slice = 0;
    QString Text;
    QRectF Box;
    QLineF Arrow;
};

struct TPieLayout {
    TPieGeometry Pie;
    // The labels shown; none without value labels.
    QList<TPieLabel> Labels;
};

// The pie of Slices in Area, drawn with Settings (value labels, arrow
// length, circle or oval, 3D). Labels and Values hold each slice's label
// and value text; Metrics those of the value labels' font.
TPieLayout LayoutPie(const QRectF& Area, const QList<TPieSlice>& Slices, const QStringList& Labels,
                     const QStringList& Values, const QFontMetricsF& Metrics, const TChartSettings& Settings);
