/*
 * Turns chart data and settings into positions, starting with LayoutAxes, whose result the other
 * functions take as input. It picks the value scale, measures the tick texts, and from these
 * derives the margins, the category slot and at last the front plane. ValueAt and CategoryAt then
 * map values and category indexes onto that plane, so they need Scale, Front and Slot filled in.
 * PlaceBar and AreaRuns build their shapes from these two, and AxesValueLabels uses PlaceBar for
 * bars and the two mappings for points. Nothing is kept between calls.
 */
#include "ChartAxesLayout.h"

#include "ChartData.h"
#include "ChartSettings.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

// Scale.Low falls on the left or bottom edge of Front and Scale.High on the opposite one; the two
// must differ. With a scale of 0 to 200, V = 50 gives f = 25 / 100 = 0.25. The vertical case
// subtracts because y grows downwards. V is not clamped, so a value off the scale lands outside
// Front.
double TAxesLayout::ValueAt(double V) const
{
    // Halves: the span of values near the largest doubles has no double.
    const double f = (V / 2 - Scale.Low / 2) / (Scale.High / 2 - Scale.Low / 2);
    return Horizontal ? Front.left() + f * Front.width() : Front.bottom() - f * Front.height();
}

double TAxesLayout::CategoryAt(int I) const
{
    // Rows count from the bottom edge, so category 0 is the lowest; the added half slot gives the
    // middle of the row.
    if (Horizontal) {
        return Front.bottom() - (I + 0.5) * Slot;
    }
    if (Bars) {
        return Front.left() + (I + 0.5) * Slot;
    }
    // Points start on the left edge and the last one lies on the right edge: three categories on a
    // width of 300 have a slot of 150 and lie at 0, 150 and 300. A single point goes to the
    // centre.
    return Categories > 1 ? Front.left() + I * Slot : Front.center().x();
}

TAxesLayout LayoutAxes(const QRectF& Area, const TChartData& Data, const TChartSettings& Settings,
                       const TAxesRoom& Room)
{
    TAxesLayout layout;
    layout.Horizontal = Settings.ChartType == ckBar;
    layout.Bars = Settings.ChartType == ckBar || Settings.ChartType == ckColumn;
    layout.Categories = Data.CategoryCount();
    layout.Offset = DepthOffset(Area.size(), Settings.Chart3D, Settings.Percent3D);
    const QPointF o = layout.Offset;
    const int n = layout.Categories;
    const bool axes = Settings.AxisVisible;
    const bool horizontal = layout.Horizontal;

    // The count comes from Area because Front is not known before the tick texts are measured: a
    // height of 400 asks for 10, and the least is 2.
    layout.Scale =
        NiceScale(Data.Low, Data.High, std::max(2, int(horizontal ? Area.width() / 80 : Area.height() / 40)));
    const TValueScale& scale = layout.Scale;
    // The round values from end to end, counted: near the largest doubles
    // a sum past the end is infinite, and no larger than the end, and an
    // end may be the values' own rather than a round one.
    const double first = std::ceil(scale.Low / scale.Step - 1e-9);
    // The tolerance keeps a round end that division puts just short of a whole number: 0.3 / 0.1
    // comes out slightly below 3, and a bare floor would lose the last tick.
    const double last = std::floor(scale.High / scale.Step + 1e-9);
    for (double k = first; k <= last; ++k) {
        const double v = k * scale.Step;
        layout.Ticks.append(v);
        // With Low at 0 the first k is ceil(-1e-9), a negative zero, and so is v; the formatter
        // gets a plain 0 instead.
        layout.TickTexts.append(FormatScaleValue(std::abs(v) < scale.Step * 1e-9 ? 0 : v, scale.Step, Data.Percent));
        layout.TickWidth = std::max(layout.TickWidth, Room.Axis.horizontalAdvance(layout.TickTexts.last()));
    }
    const double textHeight = Room.Axis.height();
    const bool valueTitle = axes && Room.ValueTitle;
    const bool labelTitle = axes && Room.LabelTitle;
    const double markRoom = Settings.Markers ? Room.Label.height() + 4 + std::max(0, Settings.LabelPosition) : 0;

    if (!horizontal) {
        const double left = axes ? (valueTitle ? textHeight + 4 : 0) + layout.TickWidth + 8 : 2;
        // Without bars the last category lies on the right edge, so half of its centred label
        // sticks out; at most 60 is kept free for it.
        const double lastHalf =
            !layout.Bars && n > 0 ? std::min(60.0, Room.Axis.horizontalAdvance(Data.Categories.last()) / 2) : 0;
        const double width = std::max(10.0, Area.width() - left - o.x() - std::max(4.0, lastHalf));
        // A width of 300 with four categories gives columns 75 each, but points 100, as four
        // points have three gaps. The slot must be known before the labels are laid out, and their
        // Extent before the bottom margin.
        layout.Slot = n == 0 ? width : layout.Bars ? width / n : n > 1 ? width / (n - 1) : width;
        layout.Labels = LayoutCategoryLabels(Data.Categories, Room.Axis, layout.Slot, Area.height() * 0.3, true);
        const double bottom = axes ? layout.Labels.Extent + 8 + (labelTitle ? textHeight + 4 : 0) : 2;
        const double top = -o.y() + std::max(axes ? textHeight / 2 : 2.0, markRoom);
        // In a tiny Area the front still gets 10 by 10 and may then reach past Area.
        layout.Front =
            QRectF(Area.left() + left, Area.top() + top, width, std::max(10.0, Area.height() - top - bottom));
    } else {
        const double bottom = axes ? textHeight + 6 + (valueTitle ? textHeight + 4 : 0) : 2;
        const double top = -o.y() + 4;
        // Here the height does not depend on the category labels, so it and the slot come first;
        // the labels' Extent then sets the left margin.
        const double height = std::max(10.0, Area.height() - top - bottom);
        layout.Slot = n == 0 ? height : height / n;
        layout.Labels = LayoutCategoryLabels(Data.Categories, Room.Axis, layout.Slot, Area.width() * 0.3, false);
        const double left = axes ? (labelTitle ? textHeight + 4 : 0) + layout.Labels.Extent + 8 : 2;
        // Half of a tick number centred on the right end sticks out past it; value labels also
        // need their arrow and about four digits.
        const double right =
            std::max(layout.TickWidth / 2,
                     markRoom + (Settings.Markers ? Room.Label.horizontalAdvance(QStringLiteral("0000")) : 0));
        layout.Front =
            QRectF(Area.left() + left, Area.top() + top, std::max(10.0, Area.width() - left - o.x() - right), height);
    }
    return layout;
}

TBarPlace PlaceBar(const TAxesLayout& Layout, const TChartData& Data, int Series, int Category, bool SideBySide)
{
    const TChartCell& cell = Data.Cells.at(Series).at(Category);
    const int m = Data.SeriesCount();
    // The bars take 70 % of the slot; the rest is the gap between categories.
    const double group = Layout.Slot * 0.7;
    double width = SideBySide ? group / m : group;
    const double middle = Layout.CategoryAt(Category);
    const double from = Layout.ValueAt(cell.Base);
    const double to = Layout.ValueAt(cell.Tip);
    TBarPlace place;
    place.BaseAt = from;
    // Compared as values, not as positions, so the test holds for both directions of the axis; a
    // bar of no length counts as positive.
    place.Negative = cell.Tip < cell.Base;
    place.Z0 = Data.ZFrom(Series);
    place.Z1 = Data.ZTo(Series);
    // Where the first bar's outer side lies across the slot, from the middle.
    double lead = group / 2;
    const double depth = std::abs(Layout.Offset.x());
    if (SideBySide && depth > 0) {
        // Side by side in depth the bars climb as a staircase, each one bar
        // further across and one slice further back; the whole staircase
        // stays in its category's slot, or it would run into the next
        // category's bars. Where the depth asked for would not fit, the
        // bars and their slices share what room there is, a slice at most
        // half its bar's thickness, so that a cylinder's end stays round.
        const double room = Layout.Slot * 0.9;
        // Example: two series, slot 100, depth 40. The group of 70 plus 40 exceeds the room of 90,
        // so pitch is 45, step min(20, 15) = 15 and width 30.
        double step = depth / m;
        if (group + depth > room) {
            const double pitch = room / m;
            step = std::min(step, pitch / 3);
            width = pitch - step;
        }
        // Fractions of the full depth: in the example series 1 spans 15 / 40 = 0.375 to 0.75, and
        // the depth behind it stays empty.
        place.Z0 = Series * step / depth;
        place.Z1 = (Series + 1) * step / depth;
        // Half of bars and slices together, which centres the staircase and not just its front
        // faces: 2 * (30 + 15) / 2 = 45.
        lead = m * (width + step) / 2;
    }
    if (Layout.Horizontal) {
        // Measured from the lower side of the group upwards, so the first series ends up lowest.
        const double top = middle + lead - (SideBySide ? (Series + 1) * width : group);
        place.Rect = QRectF(QPointF(std::min(from, to), top), QPointF(std::max(from, to), top + width));
        place.Anchor = QPointF(to, place.Rect.center().y());
        place.Direction = QPointF(place.Negative ? -1 : 1, 0);
    } else {
        const double start = middle - lead + (SideBySide ? Series * width : 0);
        place.Rect = QRectF(QPointF(start, std::min(from, to)), QPointF(start + width, std::max(from, to)));
        place.Anchor = QPointF(place.Rect.center().x(), to);
        place.Direction = QPointF(0, place.Negative ? 1 : -1);
    }
    place.LabelAnchor = place.Anchor + Layout.Offset * ((place.Z0 + place.Z1) / 2);
    return place;
}

// A hidden cell closes the current run and the next shown cell opens a new one, so shown, shown,
// hidden, shown gives two runs. Lower is filled from the front, so that Upper followed by Lower
// goes round the area's outline.
QList<TAreaRun> AreaRuns(const TAxesLayout& Layout, const TChartData& Data, int Series, bool Stairs)
{
    QList<TAreaRun> runs;
    const QList<TChartCell>& cells = Data.Cells.at(Series);
    bool open = false;
    for (int i = 0; i < cells.size(); ++i) {
        const TChartCell& cell = cells.at(i);
        if (!cell.Shown) {
            open = false;
            continue;
        }
        if (!open) {
            runs.append(TAreaRun{});
            open = true;
        }
        TAreaRun& run = runs.last();
        const double x = Layout.CategoryAt(i);
        // Adds the corner of a step, at the new x but the old height: values 5 and 8 give 5 at x0,
        // 5 at x1, then 8 at x1.
        if (Stairs && !run.Upper.isEmpty()) {
            run.Upper.append(QPointF(x, run.Upper.last().y()));
        }
        run.Upper.append(QPointF(x, Layout.ValueAt(cell.Tip)));
        run.Lower.prepend(QPointF(x, Layout.ValueAt(cell.Base)));
    }
    return runs;
}

QList<TAxesLabel> AxesValueLabels(const TAxesLayout& Layout, const TChartData& Data, const TChartSettings& Settings,
                                  const QFontMetricsF& Metrics, const QRectF& Area)
{
    struct TWanted {
        TLabelPlace Place;
        QString Text;
        double Size = 0;
    };
    QList<TWanted> wanted;
    auto want = [&](const QPointF& Anchor, const QPointF& Direction, double Value) {
        const QString text = FormatChartValue(Value, false);
        wanted.append({PlaceValueLabel(Anchor, Direction, Settings.LabelPosition, ValueLabelSize(text, Metrics)), text,
                       std::abs(Value)});
    };
    if (Layout.Bars) {
        const bool sideBySide = Settings.Stacked == csSideBySide;
        for (const TBarRef& bar : BarOrder(Data, Settings.Stacked)) {
            const TBarPlace place = PlaceBar(Layout, Data, bar.Series, bar.Category, sideBySide);
            // The label sits at the tip, which in a stack is the running total, but shows the
            // cell's own value: 4 stacked on 3 is placed at 7 and reads 4.
            want(place.LabelAnchor, place.Direction, Data.Cells.at(bar.Series).at(bar.Category).Value);
        }
    } else {
        for (int k : Data.Order) {
            const QPointF depth = Layout.Offset * ((Data.ZFrom(k) + Data.ZTo(k)) / 2);
            for (int i = 0; i < Layout.Categories; ++i) {
                const TChartCell& cell = Data.Cells.at(k).at(i);
                if (cell.Shown) {
                    want(QPointF(Layout.CategoryAt(i), Layout.ValueAt(cell.Tip)) + depth,
                         QPointF(0, cell.Value < 0 ? 1 : -1), cell.Value);
                }
            }
        }
    }
    // Stable, so among equal sizes the label collected first gets its place first.
    std::stable_sort(wanted.begin(), wanted.end(), [](const TWanted& a, const TWanted& b) { return a.Size > b.Size; });
    QList<TAxesLabel> labels;
    QList<QRectF> taken;
    for (const TWanted& w : wanted) {
        const QRectF box = MovedInside(w.Place.Box, Area);
        // A box too large for Area cannot be moved inside and is dropped here too.
        if (!Area.contains(box) || LiesOnAny(box, taken)) {
            continue;
        }
        taken.append(box);
        // A label moved inside keeps its arrow reaching it.
        const QPointF from = w.Place.Arrow.p1();
        const QPointF to = box == w.Place.Box
            ? w.Place.Arrow.p2()
            : QPointF(std::clamp(from.x(), box.left(), box.right()), std::clamp(from.y(), box.top(), box.bottom()));
        labels.append({w.Text, box, QLineF(from, to)});
    }
    return labels;
}
