// A chart's data as drawn: stacking, 100 % stacks, cells that are not
// finite numbers, depth slices and the drawing order, a pie's slices and
// the legend, and pictures of charts with such cells drawn as they would
// be without them.

#include "views/charts/ChartAxesLayout.h"
#include "views/charts/ChartData.h"
#include "views/charts/ChartDrawing.h"
#include "views/charts/ChartSettings.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A plan of one series per row of Values, a point per value, labelled c0, c1, ...
TChartPlan planOf(const QList<QList<double>>& Values)
{
    TChartPlan plan;
    for (int k = 0; k < Values.size(); ++k) {
        TChartSeriesData series{QStringLiteral("s%1").arg(k), {}};
        for (int i = 0; i < Values.at(k).size(); ++i) {
            series.Points.append({QStringLiteral("c%1").arg(i), Values.at(k).at(i)});
        }
        plan.Series.append(series);
    }
    plan.PointColors = plan.Series.size() == 1;
    return plan;
}

// A cell as expected: from Base to Tip, or left out.
struct Span {
    double base;
    double tip;
};
// For such a cell the test looks only at whether tip is finite; comparing with NaN would fail even
// against another NaN.
const Span kGap{kNaN, kNaN};

// ChartDataOf turns values into spans from Base to Tip. Stacks grow from zero in both directions,
// positive and negative cells apart, and a cell left out adds nothing, so the next one starts
// where it would have started.
TEST(ChartData, CellsStackAndLeaveOutWhatIsNotAFiniteNumber)
{
    struct Case {
        const char* name;
        int type;
        int stacked;
        QList<QList<double>> values;
        QList<QList<Span>> cells;
        // The range takes in zero in all these cases, even where the values lie above it: 1 to 4
        // gives 0 to 4. In a 100 % stack the upper end is 100 even when no cell gets there, as
        // with all zeros.
        double low;
        double high;
    };
    // Shares are taken of the sum of magnitudes: -1 and 3 make 4, so -25 and 75. In a plain stack
    // 1e308 + 1e308 overflows, so the second cell is left out, finite though it is. 1.8e307 times
    // 100 overflows too, so a share has to be formed before it is scaled to give 50. Three cells
    // of magnitude 1e308 have no finite sum, yet each takes 100/3; the third sits on the first,
    // from 100/3 to 200/3, because the second is negative.
    const Case cases[] = {
        {"finite, front to back", ckColumn, csNone, {{1, 2}, {3, 4}}, {{{0, 1}, {0, 2}}, {{0, 3}, {0, 4}}}, 0, 4},
        {"finite, side by side", ckBar, csSideBySide, {{1, 2}, {3, 4}}, {{{0, 1}, {0, 2}}, {{0, 3}, {0, 4}}}, 0, 4},
        {"finite, stacked", ckColumn, csStacked, {{1, 2}, {3, 4}}, {{{0, 1}, {0, 2}}, {{1, 4}, {2, 6}}}, 0, 6},
        {"finite, stacked to 100 %", ckArea, csStacked100, {{1, 3}, {3, 1}},
         {{{0, 25}, {0, 75}}, {{25, 100}, {75, 100}}}, 0, 100},
        {"NaN in a stack", ckColumn, csStacked, {{1, kNaN}, {3, 4}}, {{{0, 1}, kGap}, {{1, 4}, {0, 4}}}, 0, 4},
        {"NaN in an area stack", ckArea, csStacked, {{1, 2}, {kNaN, 4}}, {{{0, 1}, {0, 2}}, {kGap, {2, 6}}}, 0, 6},
        {"infinity in a 100 % stack", ckColumn, csStacked100, {{1, kInf}, {3, 4}},
         {{{0, 25}, kGap}, {{25, 100}, {0, 100}}}, 0, 100},
        {"infinity front to back", ckArea, csNone, {{kInf, 2}, {3, 4}}, {{kGap, {0, 2}}, {{0, 3}, {0, 4}}}, 0, 4},
        {"minus infinity", ckColumn, csNone, {{-kInf, 2}, {3, -4}}, {{kGap, {0, 2}}, {{0, 3}, {0, -4}}}, -4, 3},
        {"minus infinity stacked", ckBar, csStacked, {{-kInf, 2}, {-3, 4}}, {{kGap, {0, 2}}, {{0, -3}, {2, 6}}}, -3, 6},
        {"nothing finite", ckColumn, csStacked, {{kNaN, kInf}}, {{kGap, kGap}}, 0, 0},
        {"all zero", ckColumn, csStacked, {{0, 0}, {0, 0}}, {{{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}}, 0, 0},
        {"all zero to 100 %", ckColumn, csStacked100, {{0, 0}, {0, 0}}, {{{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}}, 0, 100},
        {"one point", ckArea, csStacked, {{5}}, {{{0, 5}}}, 0, 5},
        {"negative stacked", ckColumn, csStacked, {{-2, 3}, {-1, -4}}, {{{0, -2}, {0, 3}}, {{-2, -3}, {0, -4}}}, -4,
         3},
        {"negative to 100 %", ckColumn, csStacked100, {{-1, 1}, {3, 1}}, {{{0, -25}, {0, 50}}, {{0, 75}, {50, 100}}},
         -25, 100},
        {"a line never stacks", ckLine, csStacked100, {{1, kNaN}, {3, 4}}, {{{0, 1}, kGap}, {{0, 3}, {0, 4}}}, 0, 4},
        {"finite cells too large to add up", ckColumn, csStacked, {{1e308, 1}, {1e308, 2}},
         {{{0, 1e308}, {0, 1}}, {kGap, {1, 3}}}, 0, 1e308},
        {"a cell too large to take 100 times takes its share of a 100 % stack", ckColumn, csStacked100,
         {{1.8e307, 1}, {1.8e307, 3}}, {{{0, 50}, {0, 25}}, {{50, 100}, {25, 100}}}, 0, 100},
        {"cells whose total is too large share a 100 % stack", ckArea, csStacked100, {{1e308}, {-1e308}, {1e308}},
         {{{0, 100.0 / 3}}, {{0, -100.0 / 3}}, {{100.0 / 3, 200.0 / 3}}}, -100.0 / 3, 100},
        {"the largest finite cell alone fills a 100 % stack", ckColumn, csStacked100, {{1.7976931348623157e308}},
         {{{0, 100}}}, 0, 100},
        {"the smallest cells share a 100 % stack", ckColumn, csStacked100, {{5e-324}, {1e-323}},
         {{{0, 100.0 / 3}}, {{100.0 / 3, 100}}}, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TChartData data = ChartDataOf(planOf(c.values), c.type, c.stacked, false);
        ASSERT_EQ(data.SeriesCount(), c.cells.size());
        for (int k = 0; k < c.cells.size(); ++k) {
            ASSERT_EQ(data.Cells.at(k).size(), c.cells.at(k).size());
            for (int i = 0; i < c.cells.at(k).size(); ++i) {
                const TChartCell& cell = data.Cells.at(k).at(i);
                const Span& want = c.cells.at(k).at(i);
                SCOPED_TRACE(testing::Message() << "series " << k << " category " << i);
                EXPECT_EQ(cell.Shown, std::isfinite(want.tip));
                if (cell.Shown) {
                    EXPECT_DOUBLE_EQ(cell.Base, want.base);
                    EXPECT_DOUBLE_EQ(cell.Tip, want.tip);
                }
                // Asked of cells left out as well: a NaN or infinity kept in Base or Tip would
                // spread into whatever is computed from it.
                EXPECT_TRUE(std::isfinite(cell.Base) && std::isfinite(cell.Tip));
            }
        }
        EXPECT_DOUBLE_EQ(data.Low, c.low);
        EXPECT_DOUBLE_EQ(data.High, c.high);
    }
}

// Depth runs from 0 at the front to 1 at the back. When sliced, each of n series gets 1/n of it,
// series 0 in front, and drawing starts with the last series so that nearer ones are painted over
// it.
TEST(ChartData, SeriesTakeDepthSlicesAndAreDrawnFromTheBack)
{
    struct Case {
        const char* name;
        int type;
        int stacked;
        bool deep;
        int series;
        bool sliced;
        QList<int> order;
    };
    // Stacked series share the full depth and are drawn with series 0 first. A line is sliced even
    // with csStacked, as it does not stack. One series has nothing to share the depth with, so it
    // is not sliced even in 3D. Turning 3D off ends the slicing but leaves the order 2, 1, 0.
    const Case cases[] = {
        {"columns front to back", ckColumn, csNone, true, 3, true, {2, 1, 0}},
        {"columns flat", ckColumn, csNone, false, 3, false, {2, 1, 0}},
        {"columns side by side", ckColumn, csSideBySide, true, 3, true, {2, 1, 0}},
        {"bars side by side flat", ckBar, csSideBySide, false, 3, false, {2, 1, 0}},
        {"columns stacked", ckColumn, csStacked, true, 3, false, {0, 1, 2}},
        {"areas front to back", ckArea, csNone, true, 2, true, {1, 0}},
        {"areas stacked to 100 %", ckArea, csStacked100, true, 2, false, {0, 1}},
        {"lines", ckLine, csStacked, true, 2, true, {1, 0}},
        {"one series", ckLine, csNone, true, 1, false, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QList<double>> values(c.series, QList<double>{1, 2});
        const TChartData data = ChartDataOf(planOf(values), c.type, c.stacked, c.deep);
        EXPECT_EQ(data.Sliced, c.sliced);
        EXPECT_EQ(data.Order, c.order);
        const int last = c.series - 1;
        // Sliced among three series, the last starts at 2/3 and the first ends at 1/3.
        EXPECT_DOUBLE_EQ(data.ZFrom(last), c.sliced ? double(last) / c.series : 0.0);
        EXPECT_DOUBLE_EQ(data.ZTo(0), c.sliced ? 1.0 / c.series : 1.0);
    }
}

TEST(ChartData, BarsAreDrawnInOrderAndACellLeftOutHasNone)
{
    using B = TBarRef;
    // Stacked: per category from the stack's lower end, the negative part first.
    const TChartData stacked = ChartDataOf(planOf({{2, kNaN}, {-1, 3}}), ckColumn, csStacked, true);
    // Each entry is series, then category. In category 0 the -1 of series 1 comes before the 2 of
    // series 0; in category 1 the NaN of series 0 has no entry.
    EXPECT_EQ(BarOrder(stacked, csStacked), (QList<B>{{1, 0}, {0, 0}, {1, 1}}));
    // Front to back in 3D: the back slice (the last series) first.
    const TChartData sliced = ChartDataOf(planOf({{2, 1}, {kInf, 3}}), ckColumn, csNone, true);
    // Series 1 has its infinity in category 0, so only its bar in category 1 is listed, ahead of
    // both bars of series 0.
    EXPECT_EQ(BarOrder(sliced, csNone), (QList<B>{{1, 1}, {0, 0}, {0, 1}}));
    // Side by side and flat: left to right, the first series first.
    const TChartData side = ChartDataOf(planOf({{2, 1}, {4, -kInf}}), ckColumn, csSideBySide, false);
    EXPECT_EQ(BarOrder(side, csSideBySide), (QList<B>{{0, 0}, {1, 0}, {0, 1}}));
    // Side by side in 3D: each series in its slice, the back one first.
    const TChartData sideDeep = ChartDataOf(planOf({{2, 1}, {4, -kInf}}), ckColumn, csSideBySide, true);
    EXPECT_EQ(BarOrder(sideDeep, csSideBySide), (QList<B>{{1, 0}, {0, 0}, {0, 1}}));
}

// Each slice gets its value's share of 360 degrees. Values that are zero, negative or not finite
// get none, and Point keeps the index in the full list: 1, NaN, 3 gives points 0 and 2 with 90 and
// 270 degrees. Two values of 1e308 have no finite sum and must still get 180 each.
TEST(ChartData, PieSlicesShareOutThePositiveFiniteValues)
{
    struct Case {
        const char* name;
        QList<double> values;
        QList<int> points;
        QList<double> spans;
    };
    const Case cases[] = {
        {"finite", {1, 1, 2}, {0, 1, 2}, {90, 90, 180}},
        {"NaN", {1, kNaN, 3}, {0, 2}, {90, 270}},
        {"infinity", {kInf, 1, 1}, {1, 2}, {180, 180}},
        {"minus infinity and negative", {-kInf, -2, 1}, {2}, {360}},
        {"all zero", {0, 0}, {}, {}},
        {"one point", {7}, {0}, {360}},
        {"too large to add up", {1e308, 1e308}, {0, 1}, {180, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<TPieSlice> slices = PieSlices(planOf({c.values}).Series.first().Points);
        ASSERT_EQ(slices.size(), c.points.size());
        // Angles fall from 90: the values 1, 1, 2 run from 90 to 0, 0 to -90 and -90 to -270. Each
        // From must equal the To before it, so the slices join up.
        double angle = 90;
        for (int s = 0; s < slices.size(); ++s) {
            EXPECT_EQ(slices.at(s).Point, c.points.at(s));
            EXPECT_DOUBLE_EQ(slices.at(s).From, angle);
            EXPECT_NEAR(slices.at(s).From - slices.at(s).To, c.spans.at(s), 1e-9);
            angle = slices.at(s).To;
        }
    }
}

TEST(ChartData, TheLegendListsNoCellThatIsNotAFiniteNumber)
{
    using L = TChartLegendItem;
    const TChartPlan one = planOf({{3, kNaN, -kInf, 0}});
    // The last point comes first, and a pie's text has the value before the label. The 0 is a
    // finite number and is listed, though it would get no slice. The second member is the index in
    // the full series, so it stays 3 and 0 with the points between left out.
    EXPECT_EQ(ChartLegendItems(one, ckPie), (QList<L>{{QStringLiteral("0 c3"), 3}, {QStringLiteral("3 c0"), 0}}));
    EXPECT_EQ(ChartLegendItems(one, ckColumn), (QList<L>{{QStringLiteral("c3"), 3}, {QStringLiteral("c0"), 0}}));
    // Series are listed whatever their cells.
    const TChartPlan two = planOf({{kNaN}, {1}});
    EXPECT_EQ(ChartLegendItems(two, ckLine), (QList<L>{{QStringLiteral("s1"), 1}, {QStringLiteral("s0"), 0}}));
}

// The cells 1, NaN, 3, 4, infinity make two runs: category 0 alone, and categories 2 and 3
// together. Joining across the NaN would draw a line through a category that has no value.
TEST(ChartAxesLayout, LinesAndAreasBreakAtACellLeftOut)
{
    const TChartData data = ChartDataOf(planOf({{1, kNaN, 3, 4, kInf}}), ckLine, csNone, false);
    TChartSettings settings = DefaultChartSettings();
    settings.ChartType = ckLine;
    const QFontMetricsF metrics(QFont(QStringLiteral("Liberation Sans"), 8));
    const TAxesLayout layout = LayoutAxes(QRectF(0, 0, 600, 400), data, settings, TAxesRoom{metrics, metrics});
    const QList<TAreaRun> runs = AreaRuns(layout, data, 0, false);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs.at(0).Upper.size(), 1);
    // The categories keep their places: the second run begins at category 2 and does not move up
    // to the one left out.
    EXPECT_EQ(runs.at(1).Upper, QPolygonF({QPointF(layout.CategoryAt(2), layout.ValueAt(3)),
                                           QPointF(layout.CategoryAt(3), layout.ValueAt(4))}));
    EXPECT_EQ(runs.at(1).Lower.size(), 2);
    // As stairs, a run steps across to each next point.
    EXPECT_EQ(AreaRuns(layout, data, 0, true).at(1).Upper.size(), 3);
    // The infinity has no part in the axis, which ends at the largest finite value.
    EXPECT_EQ(layout.Scale.High, 4);
}

// Values at the far ends of the doubles: the value axis ends, its ticks
// are finite and counted, every value lies on the axis, and the tick
// texts read as numbers that tell the ticks apart.
TEST(ChartAxesLayout, TheValueAxisOfHugeAndTinyValuesReadsAsNumbers)
{
    const double max = std::numeric_limits<double>::max();
    const struct {
        const char* name;
        QList<double> values;
        // The largest double is about 1.798E+308, so a tick at 1.8E+308 would overflow to
        // infinity. The last tick is then 1.6E+308, and the value itself lies above it.
        QString top; // the last tick's text
    } cases[] = {
        {"1e308", {1e308, 1}, QStringLiteral("1E+308")},
        {"the largest double, whose round end is past it", {max, 1}, QStringLiteral("1.6E+308")},
        {"the largest doubles of both signs", {max, -max}, QStringLiteral("1.5E+308")},
        {"millionths", {4e-6, 1e-6}, QStringLiteral("4E-06")},
        {"ordinary values as before", {2600, -120}, QStringLiteral("3,000")},
    };
    TChartSettings settings = DefaultChartSettings();
    settings.ChartType = ckColumn;
    const QFontMetricsF metrics(QFont(QStringLiteral("Liberation Sans"), 8));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TChartData data = ChartDataOf(planOf({c.values}), ckColumn, csNone, false);
        const TAxesLayout layout = LayoutAxes(QRectF(0, 0, 600, 400), data, settings, TAxesRoom{metrics, metrics});
        // last() below needs a tick to read. The upper bound catches ticks set with a step far too
        // small for the range.
        ASSERT_GE(layout.Ticks.size(), 2);
        ASSERT_LE(layout.Ticks.size(), 20);
        EXPECT_EQ(layout.TickTexts.last(), c.top);
        // A set drops duplicates, so equal sizes mean that no two ticks read the same, as 1e-6 and
        // 2e-6 would with two decimals.
        EXPECT_EQ(QSet<QString>(layout.TickTexts.begin(), layout.TickTexts.end()).size(), layout.TickTexts.size())
            << layout.TickTexts.join(u' ').toStdString();
        for (const double v : c.values) {
            const double y = layout.ValueAt(v);
            // y grows downwards, so top is the smaller bound; half a unit is allowed for rounding.
            EXPECT_TRUE(std::isfinite(y) && y >= layout.Front.top() - 0.5 && y <= layout.Front.bottom() + 0.5) << v;
        }
    }
}

// Pictures: a chart with a cell that is not a number against the same
// chart without that cell.
QImage drawScene(const TChartScene& Scene)
{
    QImage image(600, 400, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels; without the fill two equal drawings could differ.
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawChart(painter, QRectF(image.rect()), QSizeF(image.size()), Scene);
    return image;
}

TEST(ChartDrawing, ACellThatIsNotANumberDrawsAsIfItWereNotThere)
{
    for (int type : {ckArea, ckBar, ckColumn, ckLine, ckPie}) {
        for (int stacked : {csNone, csSideBySide, csStacked, csStacked100}) {
            for (bool deep : {false, true}) {
                for (double odd : {kNaN, kInf, -kInf}) {
                    SCOPED_TRACE(testing::Message() << "type " << type << " stacked " << stacked << " 3D " << deep
                                                    << " value " << odd);
                    TChartScene scene;
                    scene.Settings = DefaultChartSettings();
                    scene.Settings.ChartType = type;
                    scene.Settings.Stacked = stacked;
                    scene.Settings.Chart3D = deep;
                    scene.Settings.Markers = true;
                    scene.Title = QStringLiteral("Owner by Priority");
                    scene.ValueTitle = QStringLiteral("Sum of Est Effort");
                    scene.Plan = planOf({{4, 2, 3, 1}, {1, 3, 2, 4}, {2, 2, 1, 3}, {3, 1, 4, 2}});
                    // Copied before either scene is changed, so the two differ only in the cell
                    // under test.
                    TChartScene without = scene;
                    if (type == ckPie) {
                        // A pie's one series: the cell left out is its last point.
                        scene.Plan = planOf({{4, 2, 3, odd}});
                        without.Plan = planOf({{4, 2, 3}});
                    } else {
                        scene.Plan.Series[1].Points[3].Value = odd;
                        // Series 1 becomes one point shorter. It has to be the last point: taking
                        // out an earlier one would move the later points to other categories. The
                        // category itself stays, since the other series still have it.
                        without.Plan.Series[1].Points.removeLast();
                    }
                    // The whole pictures are compared, so a trace of the odd cell in the axis, the
                    // legend or a label fails as well.
                    EXPECT_TRUE(drawScene(scene) == drawScene(without));
                }
            }
        }
    }
}

} // namespace
