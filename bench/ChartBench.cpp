// Times drawing a chart whose cells include ones that are not finite
// numbers (NaN, an infinity, as a float field can hold) with the program's
// own painting onto a picture of the screen's kind, antialiased, for every
// chart type flat and in 3D, stacked and not, at a window's first size
// (600 x 400) and at a large screen's (3840 x 2160). Beside each, Plain_:
// the same chart with 0 in those cells. The ratio shows what the odd cells
// cost; the times themselves show how long a window takes to paint. Each
// chart is checked to show its first series before it is timed; that the
// odd cells are drawn as if they were not there is for the tests.

#include "RatioMain.h"
#include "views/charts/ChartDrawing.h"
#include "views/charts/ChartSettings.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct Shape {
    const char* name;
    int type;
    int stacked;
    bool deep;
};
const Shape kShapes[] = {
    {"Area", ckArea, csStacked, false},
    {"Area3D", ckArea, csStacked, true},
    {"AreaFront3D", ckArea, csNone, true},
    {"Bar3D", ckBar, csStacked100, true},
    {"Column", ckColumn, csSideBySide, false},
    {"Column3D", ckColumn, csNone, true},
    {"Line", ckLine, csNone, false},
    {"Line3D", ckLine, csNone, true},
    {"Pie3D", ckPie, csNone, true},
};
const QSize kSizes[] = {QSize(600, 400), QSize(3840, 2160)};

// A 4 x 4 crosstab (owners by priority) with a NaN, an infinity and a minus
// infinity among its cells; Plain has 0 in them.
TChartScene sceneOf(const Shape& shape, bool plain)
{
    TChartScene scene;
    scene.Settings = DefaultChartSettings();
    scene.Settings.ChartType = shape.type;
    scene.Settings.Stacked = shape.stacked;
    scene.Settings.Chart3D = shape.deep;
    scene.Settings.Markers = true;
    scene.Title = QStringLiteral("Owner by Priority Chart");
    scene.ValueTitle = QStringLiteral("Sum of Est Effort");
    const QList<QList<double>> values = {{4, kNaN, 3, 1}, {1, 3, kInf, 4}, {2, 2, 1, 3}, {3, -kInf, 4, 2}};
    const QStringList priorities = {QStringLiteral("1-Urgent"), QStringLiteral("2-High"), QStringLiteral("3-Medium"),
                                    QStringLiteral("4-Low")};
    for (int k = 0; k < values.size(); ++k) {
        TChartSeriesData series{QStringLiteral("Owner %1").arg(k + 1), {}};
        for (int i = 0; i < values.at(k).size(); ++i) {
            // A pie takes one series: the first owner's, with an odd cell last.
            const double value = shape.type == ckPie && i == 3 ? kNaN : values.at(k).at(i);
            series.Points.append({priorities.at(i), plain && !std::isfinite(value) ? 0 : value});
        }
        scene.Plan.Series.append(series);
        if (shape.type == ckPie) {
            break;
        }
    }
    scene.Plan.PointColors = scene.Plan.Series.size() == 1;
    return scene;
}

QImage drawn(const TChartScene& scene, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawChart(painter, QRectF(image.rect()), QSizeF(size), scene);
    return image;
}

// A chart blanked by its odd cells would draw fast and prove nothing: the
// first owner's cells are finite, so its colour must be in the picture.
bool drawsTheFirstSeries(const QImage& image)
{
    const QRgb first = ChartSeriesColor(0).rgb();
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] | 0xff000000u) == first) {
                return true;
            }
        }
    }
    return false;
}

void drawChart(benchmark::State& state, const Shape& shape, QSize size, bool plain)
{
    const TChartScene scene = sceneOf(shape, plain);
    if (!drawsTheFirstSeries(drawn(scene, size))) {
        state.SkipWithError("the chart does not show its first series");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(drawn(scene, size));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::vector<kest::bench::RatioRow> rows;
    for (const Shape& shape : kShapes) {
        for (const QSize& size : kSizes) {
            const std::string label = std::string(shape.name) + "/" + std::to_string(size.width());
            for (const bool plain : {false, true}) {
                const std::string name = (plain ? "Plain_" : "Ours_") + label;
                benchmark::RegisterBenchmark(name.c_str(), drawChart, shape, size, plain)
                    ->Unit(benchmark::kMillisecond);
            }
            rows.push_back({label, "Ours_" + label, "Plain_" + label});
        }
    }
    return kest::bench::runWithRatios<QGuiApplication>(argc, argv, "odd cells", rows);
}
