/*
 * Prepares a chart plan's numbers for drawing. ChartDataOf builds a grid of cells by series and
 * category, stacks them where asked, finds the value range and settles how the series share the
 * depth and in which order they are drawn. BarOrder works on that result and expects the same
 * Stacked value it was built with. PieSlices and ChartLegendItems read the plan's points directly
 * and need no cells.
 */
#include "ChartData.h"

#include "ChartGeometry.h"
#include "ChartSettings.h"

#include <algorithm>
#include <cmath>

// Series 1 of 4 starts at 0.25 of the depth and ends at 0.5. Sliced is set only for more than one
// series, so the division never meets a count of zero.
double TChartData::ZFrom(int Series) const
{
    return Sliced ? double(Series) / SeriesCount() : 0.0;
}

double TChartData::ZTo(int Series) const
{
    return Sliced ? double(Series + 1) / SeriesCount() : 1.0;
}

TChartData ChartDataOf(const TChartPlan& Plan, int ChartType, int Stacked, bool Deep)
{
    TChartData data;
    const bool bars = ChartType == ckBar || ChartType == ckColumn;
    const bool lines = ChartType == ckLine;
    const int m = int(Plan.Series.size());
    if (m > 0) {
        // The first series alone sets the categories: points of a longer series beyond them are
        // ignored.
        for (const TChartPoint& point : Plan.Series.first().Points) {
            data.Categories.append(point.Label);
        }
    }
    const int n = data.CategoryCount();
    data.Stacks = !lines && Stacked >= csStacked;
    data.Percent = data.Stacks && Stacked == csStacked100;

    data.Cells.resize(m);
    for (int k = 0; k < m; ++k) {
        const QList<TChartPoint>& points = Plan.Series.at(k).Points;
        data.Cells[k].resize(n);
        for (int i = 0; i < n && i < points.size(); ++i) {
            TChartCell& cell = data.Cells[k][i];
            cell.Value = points.at(i).Value;
            // A NaN or infinite value leaves a gap; its tip of 0 keeps it out of the sums below.
            cell.Shown = std::isfinite(cell.Value);
            cell.Tip = cell.Shown ? cell.Value : 0;
        }
    }
    if (data.Stacks) {
        for (int i = 0; i < n; ++i) {
            // A 100 % stack counts in shares of its largest cell: their total
            // stays finite (at most the number of series) however large the
            // cells are, where the cells' own total or a cell times 100
            // would overflow.
            double largest = 0;
            for (int k = 0; k < m; ++k) {
                largest = std::max(largest, std::abs(data.Cells[k][i].Tip));
            }
            double shares = 0;
            for (int k = 0; k < m; ++k) {
                shares += largest == 0 ? 0 : std::abs(data.Cells[k][i].Tip) / largest;
            }
            double up = 0;
            double down = 0;
            for (int k = 0; k < m; ++k) {
                TChartCell& cell = data.Cells[k][i];
                if (!cell.Shown) {
                    continue;
                }
                // Cells 1 and 3 have largest 3 and shares 1/3 + 1 = 4/3, so the first becomes 1/3
                // / (4/3) * 100 = 25 and the second 75. Shares use magnitudes, but the result
                // keeps the cell's sign.
                const double v = data.Percent ? (shares == 0 ? 0 : cell.Value / largest / shares * 100) : cell.Value;
                // Positive and negative cells pile up separately from zero: 5, -2, 3 span 0 to 5,
                // 0 to -2 and 5 to 8. Being a reference, level carries the sum on to the next
                // cell.
                double& level = v < 0 ? down : up;
                cell.Base = level;
                level += v;
                cell.Tip = level;
                // Finite cells too large to add up leave the stack as it was.
                if (!std::isfinite(level)) {
                    level = cell.Base;
                    cell = TChartCell{cell.Value, 0, 0, false};
                }
            }
        }
    }
    for (const QList<TChartCell>& series : data.Cells) {
        for (const TChartCell& cell : series) {
            if (cell.Shown) {
                data.Low = std::min({data.Low, cell.Base, cell.Tip});
                data.High = std::max({data.High, cell.Base, cell.Tip});
            }
        }
    }
    if (data.Percent) {
        // Set outright, since rounded sums may miss 100 slightly and stacks with negative cells
        // end lower.
        data.High = 100;
    }

    // Side by side too: a bar that took the whole depth would be a sliver
    // whose sides cover its neighbours once the depth outgrows its width.
    data.Sliced = Deep && m > 1 && ((bars && Stacked <= csSideBySide) || (!bars && !lines && Stacked < csStacked) || lines);
    for (int k = 0; k < m; ++k) {
        data.Order.append(k);
    }
    // Reversed, the first series is drawn last and so lies in front. A stack without slices keeps
    // the plan's order.
    if (data.Sliced || !data.Stacks) {
        std::reverse(data.Order.begin(), data.Order.end());
    }
    return data;
}

QList<TBarRef> BarOrder(const TChartData& Data, int Stacked)
{
    QList<TBarRef> bars;
    for (int k : Data.Order) {
        for (int i = 0; i < Data.CategoryCount(); ++i) {
            if (Data.Cells.at(k).at(i).Shown) {
                bars.append({k, i});
            }
        }
    }
    auto lowEnd = [&Data](const TBarRef& bar) {
        const TChartCell& cell = Data.Cells.at(bar.Series).at(bar.Category);
        return std::min(cell.Base, cell.Tip);
    };
    std::stable_sort(bars.begin(), bars.end(), [&](const TBarRef& a, const TBarRef& b) {
        // Slices further back must be drawn first, whatever their category, so that nearer ones
        // cover them.
        if (Data.Sliced && a.Series != b.Series) {
            return a.Series > b.Series;
        }
        if (a.Category != b.Category) {
            return a.Category < b.Category;
        }
        // From the lowest end upwards: bars spanning 0 to 5, 0 to -2 and 5 to 8 are drawn as -2,
        // 0, 5.
        if (Data.Stacks) {
            return lowEnd(a) < lowEnd(b);
        }
        // Flat bars in front of each other: the first series in front, drawn last.
        return Stacked == csNone ? a.Series > b.Series : a.Series < b.Series;
    });
    return bars;
}

// Slices start at 90 degrees and run towards smaller angles: values 1 and 3 give 90 to 0 and 0 to
// -270. Values that are zero, negative or not finite get no slice, and without a positive value
// the list is empty. The index stored is the place in Points, so skipped points do not shift it.
QList<TPieSlice> PieSlices(const QList<TChartPoint>& Points)
{
    // Shares of the largest value: their total stays finite however large
    // the values are.
    double largest = 0;
    for (const TChartPoint& point : Points) {
        if (std::isfinite(point.Value)) {
            largest = std::max(largest, point.Value);
        }
    }
    QList<TPieSlice> slices;
    if (largest <= 0) {
        return slices;
    }
    double total = 0;
    for (const TChartPoint& point : Points) {
        if (std::isfinite(point.Value) && point.Value > 0) {
            total += point.Value / largest;
        }
    }
    double angle = 90;
    for (int i = 0; i < Points.size(); ++i) {
        const double value = Points.at(i).Value;
        if (!std::isfinite(value) || value <= 0) {
            continue;
        }
        const double span = 360 * (value / largest) / total;
        slices.append({i, angle, angle - span});
        angle -= span;
    }
    return slices;
}

QList<TChartLegendItem> ChartLegendItems(const TChartPlan& Plan, int ChartType)
{
    QList<TChartLegendItem> items;
    if (Plan.Series.isEmpty()) {
        return items;
    }
    if (ChartType == ckPie || Plan.PointColors) {
        const QList<TChartPoint>& points = Plan.Series.first().Points;
        for (int i = 0; i < points.size(); ++i) {
            const TChartPoint& point = points.at(i);
            // Zero and negative points stay in the legend, though PieSlices makes no slice for
            // them. The index i still counts the points skipped here.
            if (!std::isfinite(point.Value)) {
                continue;
            }
            items.append(
                {ChartType == ckPie ? FormatChartValue(point.Value, false) + u' ' + point.Label : point.Label, i});
        }
    } else {
        for (int k = 0; k < Plan.Series.size(); ++k) {
            items.append({Plan.Series.at(k).Title, k});
        }
    }
    // The first point or series ends up last in the list; the stored indexes are unaffected.
    std::reverse(items.begin(), items.end());
    return items;
}
