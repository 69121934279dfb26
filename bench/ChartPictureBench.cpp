// Saving a chart as an SVG drawing at 200 and 2,000 categories, against
// drawing the same chart into an image of the window's size: a save that
// grows faster than the drawing shows as a ratio that grows with the
// categories.
//
// The chart is a stacked 3D column chart of three series (the window's
// defaults, legend and value labels shown) at 600 x 400. Each SVG file is
// checked before its time counts: an XML reader takes it whole, and every
// category's label is among its texts.

#include "OutputCheck.h"
#include "RatioMain.h"
#include "views/charts/ChartDrawing.h"
#include "views/charts/ChartPicture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

const QSize kChartSize(600, 400);

QString categoryLabel(int Index)
{
    return QStringLiteral("C%1").arg(Index + 1, 4, 10, QLatin1Char('0'));
}

TChartScene sceneOf(int Categories)
{
    TChartScene scene;
    scene.Settings = DefaultChartSettings();
    scene.Settings.Markers = true;
    scene.Title = QStringLiteral("Owner by Category Chart");
    scene.ValueTitle = QStringLiteral("Count");
    scene.Plan.LegendTitle = QStringLiteral("Owner");
    scene.Plan.LabelAxisTitle = QStringLiteral("Category");
    for (const QString& owner : {QStringLiteral("WAL"), QStringLiteral("JMB"), QStringLiteral("ADMIN")}) {
        TChartSeriesData series{owner, {}};
        for (int i = 0; i < Categories; ++i) {
            series.Points.append(TChartPoint{categoryLabel(i), double(1 + (i * 7 + int(owner.size()) * 3) % 13)});
        }
        scene.Plan.Series.append(series);
    }
    return scene;
}

QTemporaryDir& benchDir()
{
    static QTemporaryDir dir;
    return dir;
}

// What is wrong with the SVG file at Path, or nothing: it must read as XML
// to its end, and hold each category's label as a text.
QString svgWrong(const QString& Path, int Categories)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("%1 was not written").arg(Path);
    }
    QXmlStreamReader xml(&file);
    QSet<QString> texts;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text")) {
            texts.insert(xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed());
        }
    }
    if (xml.hasError()) {
        return QStringLiteral("%1 is not XML: %2").arg(Path, xml.errorString());
    }
    for (int i = 0; i < Categories; ++i) {
        if (!texts.contains(categoryLabel(i))) {
            return QStringLiteral("%1 has no label %2").arg(Path, categoryLabel(i));
        }
    }
    return {};
}

void Save_Svg(benchmark::State& state)
{
    const int categories = int(state.range(0));
    const TChartScene scene = sceneOf(categories);
    const QString path = QDir(benchDir().path()).filePath(QStringLiteral("chart-%1.svg").arg(categories));
    for (auto _ : state) {
        SaveChartSvg([&scene](QPainter& p, const QRectF& r) { DrawChart(p, r, QSizeF(kChartSize), scene); }, kChartSize,
                     scene.Title, path);
        if (!kest::bench::checked(state, [&] { return svgWrong(path, categories); })) {
            return;
        }
    }
    state.counters["bytes"] = double(QFile(path).size());
}

void Draw_Image(benchmark::State& state)
{
    const TChartScene scene = sceneOf(int(state.range(0)));
    for (auto _ : state) {
        QImage image(kChartSize, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawChart(painter, QRectF(image.rect()), QSizeF(kChartSize), scene);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK(Save_Svg)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(Draw_Image)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return kest::bench::runWithRatios<QApplication>(argc, argv, "svg",
                                                    {{"SVG, 200 categories", "Save_Svg/200", "Draw_Image/200"},
                                                     {"SVG, 2,000 categories", "Save_Svg/2000", "Draw_Image/2000"}});
}
