// A chart saved as CSV, as its user saves it: File > Save As... with the
// CSV type. The file holds the chart's data table as the crosstab of the
// same view writes it, the row totals included, each the sum of its row.

#include "JourneyClient.h"

#include "views/charts/ChartForm.h"

#include <QFile>
#include <QTemporaryDir>

namespace kest::test {
namespace {

QStringList linesOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

TEST(ChartCsvJourney, TheChartsCsvHoldsTheCrosstabsRowsWithTheirTotals)
{
    JourneyClient client(40);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    QTemporaryDir dir;
    // The CSV type: second in both windows' lists of file types.
    constexpr int CsvFile = 2;

    auto* crosstab = openByButton<TCrossTabForm>(*main, QStringLiteral("CrosstabButton"));
    ASSERT_NE(crosstab, nullptr);
    ASSERT_TRUE(crosstab->Crosstab.Active()) << crosstab->Crosstab.BuildError.toStdString();
    saveAs(*crosstab, CsvFile, dir.filePath(QStringLiteral("crosstab.csv")));
    auto* chart = openByButton<TChartForm>(*main, QStringLiteral("ChartButton"));
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(chart->Crosstab.Active()) << chart->Crosstab.BuildError.toStdString();
    saveAs(*chart, CsvFile, dir.filePath(QStringLiteral("chart.csv")));

    const QStringList fromCrosstab = linesOf(dir.filePath(QStringLiteral("crosstab.csv")));
    const QStringList fromChart = linesOf(dir.filePath(QStringLiteral("chart.csv")));
    ASSERT_GT(fromChart.size(), 2);
    EXPECT_EQ(fromChart.first(), fromCrosstab.first());
    ASSERT_TRUE(fromChart.first().endsWith(QStringLiteral(",\"Totals\""))) << fromChart.first().toStdString();
    // The chart shows its rows by their totals; the crosstab by its row field.
    EXPECT_EQ(QSet<QString>(fromChart.begin(), fromChart.end()), QSet<QString>(fromCrosstab.begin(), fromCrosstab.end()));
    for (const QString& line : fromChart.mid(1)) {
        const QStringList values = line.split(u',');
        int sum = 0;
        for (const QString& cell : values.mid(1, values.size() - 2)) {
            sum += cell.toInt();
        }
        EXPECT_EQ(values.last(), QString::number(sum)) << line.toStdString();
    }

    chart->Logic.SettingsChanged = false;
    chart->Crosstab.SetViewChanged(false);
    chart->close();
    crosstab->View().SetViewChanged(false);
    crosstab->close();
}

} // namespace
} // namespace kest::test
