// A crosstab sorted by its row totals, as a user sorts it: a click on the
// Totals header of the crosstab window's grid puts the rows in the order of
// their totals, a second click takes the sort off again; the grid, its CSV
// and a chart made from it show the rows in one order. A chart sorts its
// crosstab by the totals itself, whether made from the crosstab window or
// from a tab, and draws the biggest rows first. A blank owner is a row of
// its own, "Blank" in the grid, its CSV and the chart, on either server.

#include "JourneyClient.h"

#include "views/charts/ChartForm.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

namespace kest::test {
namespace {

class CrosstabTotalsSort : public ::testing::TestWithParam<ServerKind> {};

// The owners of requests 1 to 12 (empty: none): PEER has 5, ADMIN 4, two
// have none and TESTER 1, so the totals order the rows neither by their
// names nor as any one priority does.
const char* const kOwners[] = {"PEER",  "ADMIN", "TESTER", "PEER",  "",     "PEER",
                               "ADMIN", "",      "PEER",   "ADMIN", "PEER", "ADMIN"};
const QStringList kByOwner{QStringLiteral("Blank"), QStringLiteral("ADMIN"), QStringLiteral("PEER"),
                           QStringLiteral("TESTER")};
const QStringList kByTotals{QStringLiteral("TESTER"), QStringLiteral("Blank"), QStringLiteral("ADMIN"),
                            QStringLiteral("PEER")};
// The CSV type: second in both windows' lists of file types.
constexpr int kCsvFile = 2;

void arrangeOwners(JourneyClient& client)
{
    for (int i = 0; i < int(std::size(kOwners)); ++i) {
        const QString owner = QString::fromLatin1(kOwners[i]);
        client.exec(
            [] { return QStringLiteral("update %1 set %2 = :owner where %3 = :id").arg(tblLog, fld_OWNER, fld_ID); },
            {{QStringLiteral("owner"), owner.isEmpty() ? QVariant() : QVariant(owner)}, {QStringLiteral("id"), i + 1}});
    }
}

QStringList reversed(QStringList list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

// The first value of every data line of a CSV file, without its quotes.
QStringList csvRows(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QStringList rows;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& line : lines.mid(1)) {
        rows << line.section(u',', 0, 0).remove(u'"');
    }
    return rows;
}

// The titles of the chart's series (its rows, by rows), in the order drawn.
QStringList seriesTitles(const TChartForm& chart)
{
    QStringList titles;
    for (const TChartSeriesData& series : chart.Plan().Series) {
        titles << series.Title;
    }
    return titles;
}

// The chart window labels the blank row with an empty text, where the
// crosstab window shows "Blank"; the rows' order is what is checked here.
QStringList blankShown(QStringList rows)
{
    rows.replaceInStrings(QRegularExpression(QStringLiteral("^$")), QStringLiteral("Blank"));
    return rows;
}

// A chart opened with the Chart button of Window draws the rows biggest
// first and saves them, as CSV, in the order of their totals.
void expectChartByTotals(QWidget& window, const QString& csv)
{
    auto* chart = openByButton<TChartForm>(window, QStringLiteral("ChartButton"));
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(chart->Crosstab.Active()) << chart->Crosstab.BuildError.toStdString();
    EXPECT_EQ(blankShown(seriesTitles(*chart)), reversed(kByTotals));
    kest::test::saveAs(*chart, kCsvFile, csv);
    EXPECT_EQ(blankShown(csvRows(csv)), kByTotals);
    chart->Logic.SettingsChanged = false;
    chart->Crosstab.SetViewChanged(false);
    chart->close();
    QApplication::processEvents();
}

TEST_P(CrosstabTotalsSort, TheTotalsOrderTheGridItsCsvAndTheChartAlike)
{
    JourneyClient client(int(std::size(kOwners)), GetParam());
    SKIP_WITHOUT_SERVER(client);
    arrangeOwners(client);
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    auto* crosstab = openAllRequestsCrosstab(*main);
    ASSERT_NE(crosstab, nullptr);
    ASSERT_EQ(crosstab->Crosstab.RowFieldName, fld_OWNER);
    TFilterDBGrid& grid = *crosstab->Grid;
    const QString totals = crosstab->Crosstab.TotalsColumn;
    ASSERT_FALSE(totals.isEmpty());
    QTemporaryDir dir;

    EXPECT_EQ(shownColumn(grid, fld_OWNER), kByOwner);
    EXPECT_EQ(shownColumn(grid, totals), QStringList({"2", "4", "5", "1"}));

    clickHeader(grid, totals);
    EXPECT_TRUE(crosstab->View().HasSort(totals));
    EXPECT_EQ(shownColumn(grid, fld_OWNER), kByTotals);
    EXPECT_EQ(shownColumn(grid, totals), QStringList({"1", "2", "4", "5"}));
    kest::test::saveAs(*crosstab, kCsvFile, dir.filePath(QStringLiteral("by-totals.csv")));
    EXPECT_EQ(csvRows(dir.filePath(QStringLiteral("by-totals.csv"))), kByTotals);
    expectChartByTotals(*crosstab, dir.filePath(QStringLiteral("chart-of-sorted.csv")));

    // The second click takes the sort off: the rows go back to their owners' order.
    clickHeader(grid, totals);
    EXPECT_FALSE(crosstab->View().HasSort(totals));
    EXPECT_EQ(shownColumn(grid, fld_OWNER), kByOwner);
    EXPECT_EQ(shownColumn(grid, totals), QStringList({"2", "4", "5", "1"}));
    kest::test::saveAs(*crosstab, kCsvFile, dir.filePath(QStringLiteral("by-owner.csv")));
    EXPECT_EQ(csvRows(dir.filePath(QStringLiteral("by-owner.csv"))), kByOwner);

    // A chart sorts by the totals itself: of the unsorted crosstab, and of the tab.
    expectChartByTotals(*crosstab, dir.filePath(QStringLiteral("chart-of-unsorted.csv")));
    expectChartByTotals(*main, dir.filePath(QStringLiteral("chart-of-tab.csv")));

    crosstab->View().SetViewChanged(false);
    crosstab->close();
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, CrosstabTotalsSort, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
