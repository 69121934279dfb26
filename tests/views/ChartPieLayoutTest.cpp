// A pie's value labels and a legend that may not fit, in plain numbers: at
// the chart window's first size and a smaller one, every label lies inside
// the plot, on no other label and off the pie, the largest slices' placed
// first; a legend too long for its room says how many entries it leaves out.

#include "views/charts/ChartData.h"
#include "views/charts/ChartGeometry.h"
#include "views/charts/ChartPieLayout.h"
#include "views/charts/ChartSettings.h"

#include <QFont>
#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace {

// A pie by rows of Owners x Priorities, labelled as the chart labels a pie's points.
struct OwnerPie {
    QList<TPieSlice> slices;
    QStringList labels;
    QStringList values;

    explicit OwnerPie(int Points)
    {
        const QStringList owners{QStringLiteral("WAL"), QStringLiteral("JMB"), QStringLiteral("ADMIN")};
        QList<TChartPoint> points;
        for (int i = 0; i < Points; ++i) {
            points.append(
                {QStringLiteral("[%1, %2-Urgent]").arg(owners.at(i % 3)).arg(i / 3 + 1), double(1 + (i * 7) % 17)});
        }
        slices = PieSlices(points);
        for (const TPieSlice& slice : slices) {
            labels.append(points.at(slice.Point).Label);
            values.append(FormatChartValue(points.at(slice.Point).Value, false));
        }
    }
};

// The plot a window of Size leaves a pie: below the title, left of the legend.
QRectF plotOf(const QSizeF& size)
{
    return QRectF(8, 30, size.width() * 0.65 - 20, size.height() - 38);
}

bool coversPie(const QRectF& box, const TPieGeometry& pie)
{
    // Corners and edge middles of the box inside the top or the lowered ellipse.
    const QList<QPointF> points{box.topLeft(),
                                box.topRight(),
                                box.bottomLeft(),
                                box.bottomRight(),
                                (box.topLeft() + box.topRight()) / 2,
                                (box.bottomLeft() + box.bottomRight()) / 2,
                                (box.topLeft() + box.bottomLeft()) / 2,
                                (box.topRight() + box.bottomRight()) / 2};
    for (const QRectF& e : {pie.Top, pie.Top.translated(0, pie.Band)}) {
        for (const QPointF& p : points) {
            const double dx = (p.x() - e.center().x()) / (e.width() / 2);
            const double dy = (p.y() - e.center().y()) / (e.height() / 2);
            if (dx * dx + dy * dy < 0.98) {
                return true;
            }
        }
    }
    return false;
}

TEST(ChartPieLayout, LabelsLieInsideThePlotApartAndOffThePie)
{
    const QFontMetricsF metrics(QFont(QStringLiteral("Liberation Sans"), 8));
    struct Case {
        QSizeF window;
        int points;
        bool circle;
        bool deep;
        // At least this many labels are shown.
        int shown;
    };
    const Case cases[] = {
        {{600, 400}, 12, false, true, 12}, {{480, 320}, 12, false, true, 12}, {{600, 400}, 42, false, true, 30},
        {{480, 320}, 42, false, true, 20}, {{600, 400}, 12, true, false, 12}, {{480, 320}, 42, true, false, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2, %3 points, circle %4, 3D %5")
                         .arg(c.window.width())
                         .arg(c.window.height())
                         .arg(c.points)
                         .arg(c.circle)
                         .arg(c.deep)
                         .toStdString());
        TChartSettings settings = DefaultChartSettings();
        settings.ChartType = ckPie;
        settings.Markers = true;
        settings.PieCircle = c.circle;
        settings.Chart3D = c.deep;
        const OwnerPie pie(c.points);
        const QRectF plot = plotOf(c.window);
        const TPieLayout layout = LayoutPie(plot, pie.slices, pie.labels, pie.values, metrics, settings);
        EXPECT_TRUE(plot.contains(layout.Pie.Top));
        EXPECT_GT(layout.Pie.Top.width(), plot.width() * 0.3);
        EXPECT_GE(layout.Labels.size(), c.shown);
        QList<int> shown;
        for (int a = 0; a < layout.Labels.size(); ++a) {
            const TPieLabel& label = layout.Labels.at(a);
            shown.append(label.Slice);
            EXPECT_TRUE(plot.contains(label.Box)) << label.Text.toStdString();
            EXPECT_FALSE(coversPie(label.Box, layout.Pie)) << label.Text.toStdString();
            // A label cut to its room still ends in its value.
            EXPECT_TRUE(label.Text.endsWith(u' ' + pie.values.at(label.Slice))) << label.Text.toStdString();
            for (int b = a + 1; b < layout.Labels.size(); ++b) {
                EXPECT_FALSE(label.Box.intersects(layout.Labels.at(b).Box))
                    << label.Text.toStdString() << " on " << layout.Labels.at(b).Text.toStdString();
            }
        }
        // The largest slices come first: the ten largest keep their labels.
        QList<int> bySize;
        for (int i = 0; i < pie.slices.size(); ++i) {
            bySize.append(i);
        }
        std::stable_sort(bySize.begin(), bySize.end(), [&pie](int a, int b) {
            return std::abs(pie.slices.at(a).From - pie.slices.at(a).To)
                > std::abs(pie.slices.at(b).From - pie.slices.at(b).To);
        });
        for (int i : bySize.mid(0, 10)) {
            EXPECT_TRUE(shown.contains(i)) << pie.labels.at(i).toStdString();
        }
    }
}

TEST(ChartPieLayout, WithoutValueLabelsThePieFillsThePlot)
{
    const QFontMetricsF metrics(QFont(QStringLiteral("Liberation Sans"), 8));
    TChartSettings settings = DefaultChartSettings();
    settings.Markers = false;
    const OwnerPie pie(12);
    const QRectF plot = plotOf(QSizeF(600, 400));
    const TPieLayout layout = LayoutPie(plot, pie.slices, pie.labels, pie.values, metrics, settings);
    EXPECT_TRUE(layout.Labels.isEmpty());
    EXPECT_EQ(layout.Pie.Top.width(), plot.width());
}

TEST(ChartLegend, ALegendThatDoesNotFitSaysHowManyEntriesAreLeft)
{
    const QRectF area(8, 30, 584, 362);
    struct Case {
        int entries;
        int shown;
        int more;
    };
    // 362 less a title of 16 and the frame's 8 leaves room for 21 lines of 16.
    for (const Case& c : {Case{3, 3, 0}, Case{21, 21, 0}, Case{22, 20, 2}, Case{42, 20, 22}}) {
        const TLegendLayout legend = LayoutLegend(area, c.entries, 150, 16, 16);
        EXPECT_EQ(legend.Shown, c.shown) << c.entries;
        EXPECT_EQ(legend.More, c.more) << c.entries;
        EXPECT_TRUE(area.contains(legend.Box)) << c.entries;
        EXPECT_EQ(legend.Box.right(), area.right());
    }
    EXPECT_EQ(LegendMoreText(22), QStringLiteral("... and 22 more"));
}

} // namespace
