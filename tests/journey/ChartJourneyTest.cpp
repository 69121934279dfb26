// A chart as its user meets it: opened from the main window's Chart button
// at its first size, its options set in the Chart Properties dialog, and
// saved as pictures that show what was set: depth, value labels with their
// fill, and every category label whole; a GIF in the chart's own colours;
// a pie's value labels inside the picture.

#include "JourneyClient.h"

#include "controls/dialogs/QuorSavedlg.h"
#include "controls/forms/ModeColors.h"
#include "platform/ui/WinColors.h"
#include "tests/support/ScriptedDialogs.h"
#include "views/charts/ChartForm.h"
#include "views/charts/GraphProps.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>

namespace kest::test {
namespace {

int countOf(const QImage& image, const std::function<bool(QRgb)>& in)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += in(image.pixel(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// A click on a check box's square.
void tick(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

// The Chart Properties dialog, opened with the Props button; Act does
// what the user does in it before OK.
void inProperties(TChartForm& chart, const std::function<void(TGraphProps&)>& act)
{
    ScriptedDialogs dialogs;
    dialogs.then([&](QDialog& d) {
        return runShown(d, [&](QDialog&) {
            auto& props = dynamic_cast<TGraphProps&>(d);
            act(props);
            QTest::mouseClick(props.OKButton, Qt::LeftButton);
        });
    });
    QTest::mouseClick(chart.PropsButton, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(dialogs.shownCount(), 1);
}

// Save As with the file type at Index (3 bitmap, 4 SVG, 6 GIF).
void saveAs(TChartForm& chart, const QString& file, int index)
{
    ScriptedDialogs dialogs;
    dialogs.then([&](QDialog& d) {
        auto& dialog = dynamic_cast<TQuorSavedlg&>(d);
        dialog.SetFilterIndex(index);
        dialog.selectFile(file);
        return int(QDialog::Accepted);
    });
    chart.SaveAs1->trigger();
    ASSERT_EQ(dialogs.shownCount(), 1);
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
}

TEST(ChartJourney, TheOptionsSetInThePropertiesDialogShowInTheSavedPictures)
{
    JourneyClient client(12);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    auto* chart = openByButton<TChartForm>(*main, QStringLiteral("ChartButton"));
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(chart->Crosstab.Active()) << chart->Crosstab.BuildError.toStdString();
    chart->resize(600, 400);
    QApplication::processEvents();
    const QStringList columns = ReadChartTable(chart->Crosstab).Columns;
    ASSERT_GT(columns.size(), 2);

    // Deeper 3D, and value labels (framed and filled, the defaults).
    inProperties(*chart, [](TGraphProps& props) {
        EXPECT_TRUE(props.D3Check->isChecked());
        props.PercentEdit->selectAll();
        QTest::keyClicks(props.PercentEdit, QStringLiteral("30"));
        props.NoteBook->setCurrentIndex(2);
        tick(props.LabelsCheck);
        EXPECT_TRUE(props.BorderCheck->isChecked());
        EXPECT_FALSE(props.TransCheck->isChecked());
    });
    EXPECT_EQ(chart->Logic.Settings.Percent3D, 30);
    EXPECT_TRUE(chart->Logic.Settings.Markers);

    QTemporaryDir dir;
    const QString deepBmp = dir.filePath(QStringLiteral("deep.bmp"));
    const QString deepGif = dir.filePath(QStringLiteral("deep.gif"));
    const QString deepSvg = dir.filePath(QStringLiteral("deep.svg"));
    saveAs(*chart, deepBmp, 3);
    saveAs(*chart, deepGif, 6);
    saveAs(*chart, deepSvg, 4);

    // Flat, with transparent labels.
    inProperties(*chart, [](TGraphProps& props) {
        tick(props.D3Check);
        props.NoteBook->setCurrentIndex(2);
        tick(props.TransCheck);
    });
    EXPECT_FALSE(chart->Logic.Settings.Chart3D);
    EXPECT_TRUE(chart->Logic.Settings.LabelTrans);
    const QString flatBmp = dir.filePath(QStringLiteral("flat.bmp"));
    const QString flatGif = dir.filePath(QStringLiteral("flat.gif"));
    saveAs(*chart, flatBmp, 3);
    saveAs(*chart, flatGif, 6);

    // The first series is red: in 3D its bars have a dark red side.
    const QImage deep(deepBmp);
    const QImage flat(flatBmp);
    ASSERT_FALSE(deep.isNull());
    ASSERT_EQ(deep.size(), flat.size());
    auto side = [](QRgb c) { return qRed(c) > 100 && qRed(c) < 130 && qGreen(c) == 0 && qBlue(c) == 0; };
    // (Flat, a pixel or two where an edge blends into another colour may match.)
    EXPECT_GT(countOf(deep, side), 100);
    EXPECT_LT(countOf(flat, side), 5);
    // Value labels are filled with the edit colour unless transparent.
    const QRgb fill = kest::winColor(controlChoices().ModeColors[mcEdit]).rgb();
    EXPECT_GT(countOf(deep, [fill](QRgb c) { return c == fill; }), 50);
    EXPECT_LT(countOf(flat, [fill](QRgb c) { return c == fill; }), 5);
    // The GIFs keep the chart's colours: the labels' fill exactly, and every
    // pixel near the bitmap's.
    const QImage deepGifImage = QImage(deepGif).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(deepGifImage.size(), deep.size());
    int fillLost = 0;
    int far = 0;
    for (int y = 0; y < deep.height(); ++y) {
        for (int x = 0; x < deep.width(); ++x) {
            const QRgb a = deep.pixel(x, y);
            const QRgb b = deepGifImage.pixel(x, y);
            fillLost += a == fill && b != fill ? 1 : 0;
            far += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                             std::abs(qBlue(a) - qBlue(b))}) > 12 ? 1 : 0;
        }
    }
    EXPECT_EQ(fillLost, 0);
    EXPECT_EQ(far, 0);
    auto darkRed = [](QRgb c) { return qRed(c) > 80 && qRed(c) < 140 && qGreen(c) < 20 && qBlue(c) < 20; };
    EXPECT_GT(countOf(QImage(deepGif), darkRed), 5 * countOf(QImage(flatGif), darkRed) + 100);

    // At the window's first size every category label is shown whole.
    QFile svg(deepSvg);
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QString drawing = QString::fromUtf8(svg.readAll());
    for (const QString& column : columns) {
        EXPECT_TRUE(drawing.contains(u'>' + column.toHtmlEscaped() + u'<')) << column.toStdString();
    }

    // As a pie with filled value labels, in a smaller window, every label
    // lies whole inside the picture: their fill shows, and none of it touches the picture's edges.
    inProperties(*chart, [](TGraphProps& props) {
        QTest::mouseClick(props.TypeButtons[ckPie], Qt::LeftButton);
        props.NoteBook->setCurrentIndex(2);
        tick(props.TransCheck);
    });
    EXPECT_EQ(chart->Logic.Settings.ChartType, ckPie);
    EXPECT_FALSE(chart->Logic.Settings.LabelTrans);
    // A smaller window than the first: the labels have less room.
    chart->resize(480, 320);
    QApplication::processEvents();
    const QString pieBmp = dir.filePath(QStringLiteral("pie.bmp"));
    saveAs(*chart, pieBmp, 3);
    const QImage pie(pieBmp);
    ASSERT_FALSE(pie.isNull());
    auto isFill = [fill](QRgb c) { return c == fill; };
    EXPECT_GT(countOf(pie, isFill), 50);
    const QImage edges[] = {pie.copy(0, 0, pie.width(), 2), pie.copy(0, pie.height() - 2, pie.width(), 2),
                            pie.copy(0, 0, 2, pie.height()), pie.copy(pie.width() - 2, 0, 2, pie.height())};
    for (const QImage& edge : edges) {
        EXPECT_EQ(countOf(edge, isFill), 0);
    }

    chart->Logic.SettingsChanged = false;
    chart->Crosstab.SetViewChanged(false);
    chart->close();
}

} // namespace
} // namespace kest::test
