#pragma once
// A chart's data as it is drawn, in plain numbers: where each series' bar,
// area or line runs at each category (stacked, stacked to 100 % or each
// from 0), which cells are left out, the span the value axis covers, the
// slice of the depth each series takes and the order things are drawn in;
// a pie's slices; the legend's entries.
//
// A cell that is not a finite number (NaN or an infinity, read from a float
// field) is left out everywhere: no bar, a gap in its line or area, no pie
// slice, no legend entry, no part in a stack, a total or the axis's span.
// The other cells come out as they would without it.

#include "ChartSeries.h"

#include <QList>
#include <QString>
#include <QStringList>

// One cell of a series along the value axis.
struct TChartCell {
    // The cell as read; may be NaN or infinite when Shown is false.
    double Value = 0;
    // Where its bar or area starts and ends (a line's point is Tip).
    double Base = 0;
    double Tip = 0;
    // A finite cell. A cell left out has no bar and leaves a gap.
    bool Shown = false;
    bool operator==(const TChartCell&) const = default;
};

struct TChartData {
    // The labels along the category axis: the first series' points.
    QStringList Categories;
    // Cells[series][category]; a series short of points has cells left out.
    QList<QList<TChartCell>> Cells;
    // The series are stacked (areas, bars and columns at Stacked 2 or 3).
    bool Stacks = false;
    // Stacked to 100 %: the cells are percents of their category's total.
    bool Percent = false;
    // The span of the shown cells, 0 always in it; 0 to 100 for a 100 % stack.
    double Low = 0;
    double High = 0;
    // With depth, each series takes a slice of it of its own, the first in front.
    bool Sliced = false;
    // The series, in the order they are drawn (the one behind first).
    QList<int> Order;

    int SeriesCount() const { return int(Cells.size()); }
    int CategoryCount() const { return int(Categories.size()); }
    // The part of the depth (0 front, 1 back) series Series takes.
    double ZFrom(int Series) const;
    double ZTo(int Series) const;
};

// The data of Plan drawn as ChartType (not a pie) with Stacked, with depth
// (Deep) or flat.
TChartData ChartDataOf(const TChartPlan& Plan, int ChartType, int Stacked, bool Deep);

// A bar: series and category.
struct TBarRef {
    int Series = 0;
    int Category = 0;
    bool operator==(const TBarRef&) const = default;
};
// The bars of a bar or column chart in the order they are drawn: slice by
// slice from the back, left to right (bottom to top), a stack from its
// lower end, bars of one place the first series last. A cell left out has
// no bar.
QList<TBarRef> BarOrder(const TChartData& Data, int Stacked);

// A slice of a pie: the point it shows and its angles in degrees,
// counter-clockwise from 3 o'clock, From above To.
struct TPieSlice {
    int Point = 0;
    double From = 0;
    double To = 0;
};
// The slices of Points, clockwise from 12 o'clock, each the point's share of
// the total of the positive values. A point of 0 or less, or one that is not
// a finite number, gets none; no slices when no point is above 0.
QList<TPieSlice> PieSlices(const QList<TChartPoint>& Points);

// An entry of the legend: its text and the index of its colour.
struct TChartLegendItem {
    QString Text;
    int Color = 0;
    bool operator==(const TChartLegendItem&) const = default;
};
// The legend of Plan drawn as ChartType, in the order listed (last first):
// a pie's points ("value label") or one series' points coloured each, else
// the series. A point that is not a finite number is not listed.
QList<TChartLegendItem> ChartLegendItems(const TChartPlan& Plan, int ChartType);
