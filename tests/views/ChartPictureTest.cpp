// Chart pictures as files: a GIF of one frame carrying the title as its
// comment, in the chart's own colours, read back through giflib, and an
// SVG drawing whose title any XML reader takes as written (less the
// characters XML forbids).

#include "views/charts/ChartDrawing.h"
#include "views/charts/ChartPicture.h"
#include "tests/support/Patience.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <map>

namespace {

struct GifRead {
    int frames = 0;
    int width = 0;
    int height = 0;
    QStringList comments;
    QImage first;
};

GifRead readGif(const QString& path)
{
    GifRead result;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.toLocal8Bit().constData(), &error);
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << "not a GIF: " << path.toStdString();
        if (gif) {
            DGifCloseFile(gif, &error);
        }
        return result;
    }
    result.frames = gif->ImageCount;
    result.width = gif->SWidth;
    result.height = gif->SHeight;
    auto collect = [&result](const ExtensionBlock* blocks, int count) {
        for (int i = 0; i < count; ++i) {
            if (blocks[i].Function == COMMENT_EXT_FUNC_CODE) {
                result.comments.append(QString::fromUtf8(reinterpret_cast<const char*>(blocks[i].Bytes),
                                                         blocks[i].ByteCount));
            }
        }
    };
    collect(gif->ExtensionBlocks, gif->ExtensionBlockCount);
    if (gif->ImageCount > 0) {
        const SavedImage& image = gif->SavedImages[0];
        collect(image.ExtensionBlocks, image.ExtensionBlockCount);
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        result.first = QImage(image.ImageDesc.Width, image.ImageDesc.Height, QImage::Format_RGB32);
        for (int y = 0; y < image.ImageDesc.Height; ++y) {
            for (int x = 0; x < image.ImageDesc.Width; ++x) {
                const GifColorType c = map->Colors[image.RasterBits[y * image.ImageDesc.Width + x]];
                result.first.setPixel(x, y, qRgb(c.Red, c.Green, c.Blue));
            }
        }
    }
    DGifCloseFile(gif, &error);
    return result;
}

TEST(ChartGif, OneFrameWithTheTitleAsItsComment)
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.fillRect(10, 20, 30, 60, QColor(255, 0, 0));
        painter.fillRect(50, 40, 30, 40, QColor(0, 0, 255));
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("chart.gif"));
    SaveChartGif(image, QStringLiteral("Owner by Priority Chart"), path);

    const GifRead gif = readGif(path);
    EXPECT_EQ(gif.frames, 1);
    EXPECT_EQ(gif.width, 120);
    EXPECT_EQ(gif.height, 80);
    EXPECT_EQ(gif.comments, QStringList{QStringLiteral("Owner by Priority Chart")});
    ASSERT_FALSE(gif.first.isNull());
    EXPECT_EQ(gif.first.pixel(15, 50), qRgb(255, 0, 0));
    EXPECT_EQ(gif.first.pixel(60, 60), qRgb(0, 0, 255));
    EXPECT_EQ(gif.first.pixel(100, 5), qRgb(255, 255, 255));
}

// A chart as the window shows it: Owners by priority, three series of
// four columns, drawn on white.
QImage chartImage(const QSize& size, bool Plain)
{
    TChartScene scene;
    scene.Settings = DefaultChartSettings();
    scene.Settings.Stacked = csSideBySide;
    scene.Title = QStringLiteral("Owner by Priority Chart");
    scene.ValueTitle = QStringLiteral("Count");
    scene.Plan.LegendTitle = QStringLiteral("Owner");
    scene.Plan.LabelAxisTitle = QStringLiteral("Priority");
    const QStringList owners{QStringLiteral("WAL"), QStringLiteral("JMB"), QStringLiteral("ADMIN")};
    for (int k = 0; k < owners.size(); ++k) {
        TChartSeriesData series{owners.at(k), {}};
        for (int i = 0; i < 4; ++i) {
            series.Points.append(TChartPoint{QStringLiteral("%1-Level").arg(i + 1), double(3 + (k * 7 + i * 5) % 11)});
        }
        scene.Plan.Series.append(series);
    }
    if (Plain) {
        // No text, no depth, no axes: edges alone make the in-between shades.
        scene.Title.clear();
        scene.Settings.Legend = false;
        scene.Settings.AxisVisible = false;
        scene.Settings.Chart3D = false;
    }
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawChart(painter, QRectF(image.rect()), QSizeF(size), scene);
    return image;
}

std::map<QRgb, int> colorsOf(const QImage& image)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y) | 0xff000000u];
        }
    }
    return counts;
}

int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// A chart of fewer than 256 colours comes back from its GIF exactly as from
// its bitmap: no colour moves to a fixed palette's nearest.
TEST(ChartGif, AChartOfFewColoursHasTheBitmapsColours)
{
    const QImage image = chartImage(QSize(300, 200), true);
    ASSERT_LE(colorsOf(image).size(), 256u);
    QTemporaryDir folder;
    const QString gifPath = folder.filePath(QStringLiteral("chart.gif"));
    const QString bmpPath = folder.filePath(QStringLiteral("chart.bmp"));
    SaveChartGif(image, QStringLiteral("Chart"), gifPath);
    SaveChartBitmap(image, bmpPath);
    const QImage bitmap = QImage(bmpPath).convertToFormat(QImage::Format_RGB32);
    const QImage gif = readGif(gifPath).first;
    ASSERT_EQ(gif.size(), bitmap.size());
    int differing = 0;
    for (int y = 0; y < gif.height(); ++y) {
        for (int x = 0; x < gif.width(); ++x) {
            differing += (gif.pixel(x, y) | 0xff000000u) != (bitmap.pixel(x, y) | 0xff000000u) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
}

// A chart of more colours than a GIF holds (shades along every edge and
// text): its walls, bars and background keep their colours exactly, and
// every other pixel stays near its own.
TEST(ChartGif, AChartOfManyColoursKeepsItsAreasExactAndTheRestClose)
{
    const QImage image = chartImage(QSize(600, 400), false);
    const std::map<QRgb, int> colors = colorsOf(image);
    ASSERT_GT(colors.size(), 256u);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("chart.gif"));
    SaveChartGif(image, QStringLiteral("Chart"), path);
    const QImage gif = readGif(path).first;
    ASSERT_EQ(gif.size(), image.size());
    // The colours of the large areas: those of a thousand pixels or more.
    std::map<QRgb, int> largeAreaMisses;
    int farthest = 0;
    double total = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb was = image.pixel(x, y) | 0xff000000u;
            const QRgb is = gif.pixel(x, y) | 0xff000000u;
            if (colors.at(was) >= 1000 && was != is) {
                ++largeAreaMisses[was];
            }
            farthest = std::max(farthest, channelDistance(was, is));
            total += channelDistance(was, is);
        }
    }
    EXPECT_TRUE(largeAreaMisses.empty()) << largeAreaMisses.size() << " large areas changed colour";
    EXPECT_LE(farthest, 16);
    EXPECT_LT(total / (image.width() * image.height()), 0.5);
}

TEST(ChartGif, AnEmptyPictureIsRefusedAndLeavesTheOldFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("chart.gif"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    EXPECT_ANY_THROW(SaveChartGif(QImage(), QStringLiteral("x"), path));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
}

// The title of every SVG drawing, read back by an XML reader: characters
// that XML gives a meaning to come back as the user typed them.
TEST(ChartSvg, TheTitleReadsBackAsTypedWhateverItHolds)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("chart.svg"));
    for (const QString& title : {QStringLiteral("Owners & Priorities"), QStringLiteral("Open < 5 days > old"),
                                 QStringLiteral("\"Quoted\" 'both'"), QStringLiteral("Plain")}) {
        SaveChartSvg([](QPainter& p, const QRectF& r) { p.fillRect(r, Qt::white); }, QSize(40, 30), title, path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QString read;
        bool found = false;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("title")) {
                read = xml.readElementText();
                found = true;
            }
        }
        EXPECT_FALSE(xml.hasError()) << title.toStdString() << ": " << xml.errorString().toStdString();
        EXPECT_TRUE(found) << title.toStdString();
        EXPECT_EQ(read, title);
    }
}

// Characters XML does not allow (controls, U+FFFE, U+FFFF) in the title,
// and so in the title the chart draws: Python's XML reader takes the file,
// with the title and the drawn text as typed without those characters.
TEST(ChartSvg, ATitleWithCharactersXmlForbidsStillMakesAFileXmlReadersTake)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("chart.svg"));
    struct Case {
        QString title;
        QString read;
    };
    const Case cases[] = {
        {QStringLiteral("Bell\aand\x1b[1mescape"), QStringLiteral("Belland[1mescape")},
        {QStringLiteral("Tab\tstays & form\ffeed"), QStringLiteral("Tab\tstays & formfeed")},
        {QStringLiteral("Non") + QChar(0xFFFE) + QStringLiteral("characters") + QChar(0xFFFF) + QStringLiteral(" \u00e9\uFFFD"),
         QStringLiteral("Noncharacters \u00e9\uFFFD")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read.toStdString());
        SaveChartSvg(
            [&c](QPainter& p, const QRectF& r) {
                p.fillRect(r, Qt::white);
                p.drawText(r, c.title);
            },
            QSize(200, 30), c.title, path);
        QProcess reader;
        reader.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys, xml.etree.ElementTree as E\n"
                                     "root = E.parse(sys.argv[1]).getroot()\n"
                                     "ns = '{http://www.w3.org/2000/svg}'\n"
                                     "texts = [root.find(ns + 'title').text] + [''.join(t.itertext()) for t in root.iter(ns + 'text')]\n"
                                     "sys.stdout.buffer.write('\\n--\\n'.join(texts).encode('utf-8'))\n"),
                      path});
        ASSERT_TRUE(reader.waitForFinished(kest::test::kPatientMs));
        ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
        const QStringList texts = QString::fromUtf8(reader.readAllStandardOutput()).split(QStringLiteral("\n--\n"));
        ASSERT_GE(texts.size(), 2);
        EXPECT_EQ(texts[0], c.read);
        // The drawing lays a tab out as blanks.
        EXPECT_EQ(texts.mid(1).join(QString()).simplified(), c.read.simplified());
    }
}

} // namespace
