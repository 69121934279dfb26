// A crosstab's odd cells and rows as its grid, its CSV and its chart show
// them, on either server: a sum of 1e308 reads as a number in the cell and
// on the chart's value axis (not the last digits of its 309), and the row
// of the requests whose priority is blank is "Blank" in all three.

#include "JourneyClient.h"

#include "views/charts/ChartForm.h"
#include "views/charts/ChartSeries.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace kest::test {
namespace {

class CrosstabValues : public ::testing::TestWithParam<ServerKind> {};

QString readFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

TEST_P(CrosstabValues, AHugeSumAndABlankRowReadAlikeInTheGridTheCsvAndTheChart)
{
    JourneyClient client(8, GetParam());
    SKIP_WITHOUT_SERVER(client);
    // The request of blank fields (its priority among them) holds an
    // estimate of 1e308, request 1 the only other one: two rows have a sum.
    client.exec([] {
        return QStringLiteral("update %1 set %2 = case when %3 = 1 then 1 end").arg(tblLog, fld_Est_Effort, fld_ID);
    });
    client.exec(
        [] { return QStringLiteral("update %1 set %2 = 1e308 where %3 = :id").arg(tblLog, fld_Est_Effort, fld_ID); },
        {{QStringLiteral("id"), client.odd().blankFields}});
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    auto* crosstab = openAllRequestsCrosstab(*main);
    ASSERT_NE(crosstab, nullptr);

    // Priority by Owner, the sum of the estimates.
    QTest::mouseClick(crosstab->findChild<TSpeedBtn*>(QStringLiteral("PropertiesButton")), Qt::LeftButton);
    TDataPropForm* dialog = ::DataPropForm();
    ASSERT_NE(dialog, nullptr);
    const TFilterTable& view = *main->CurrentView();
    chooseInCombo(dialog->ColCombo, view.FieldByName(fld_STATUS)->DisplayLabel());
    chooseInCombo(dialog->RowCombo, view.FieldByName(fld_PRIORITY)->DisplayLabel());
    chooseInCombo(dialog->ColCombo, view.FieldByName(fld_OWNER)->DisplayLabel());
    chooseInCombo(dialog->SumType, TDataPropLogic::SummaryNames().value(xtSum));
    QString estimate;
    for (const TFieldListEntry& e : dialog->Logic.SumFields()) {
        if (e.Field->FieldName().compare(fld_Est_Effort, Qt::CaseInsensitive) == 0) {
            estimate = e.Label;
        }
    }
    chooseInCombo(dialog->SumField, estimate);
    QTest::mouseClick(dialog->ApplyButton, Qt::LeftButton);
    QApplication::processEvents();
    dialog->close();
    ASSERT_TRUE(crosstab->Crosstab.Active()) << crosstab->Crosstab.BuildError.toStdString();

    // The grid: a row "Blank" whose one sum reads 1E+308.
    TFilterDBGrid& grid = *crosstab->Grid;
    const QStringList rows = shownColumn(grid, crosstab->Crosstab.Fields(0)->FieldName());
    const int blank = int(rows.indexOf(QStringLiteral("Blank")));
    ASSERT_GE(blank, 0) << rows.join(u'|').toStdString();
    QStringList sums;
    for (int c = 1; c < grid.GetColCount(); ++c) {
        if (const QString cell = grid.GetCell(c, blank).trimmed(); !cell.isEmpty()) {
            sums << cell;
        }
    }
    EXPECT_TRUE(sums.contains(QStringLiteral("1E+308"))) << sums.join(u'|').toStdString();

    // The CSV: the same row name.
    QTemporaryDir dir;
    constexpr int CsvFile = 2;
    saveAs(*crosstab, CsvFile, dir.filePath(QStringLiteral("crosstab.csv")));
    const QStringList csv = readFile(dir.filePath(QStringLiteral("crosstab.csv"))).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(std::any_of(csv.begin(), csv.end(), [](const QString& line) {
        return line.startsWith(QStringLiteral("\"Blank\",")) || line.startsWith(QStringLiteral("Blank,"));
    })) << csv.join(u'\n').toStdString();

    // The chart of the crosstab: the same row in its legend, the sum on its
    // value axis as a number.
    auto* chart = openByButton<TChartForm>(*crosstab, QStringLiteral("ChartButton"));
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(chart->Crosstab.Active()) << chart->Crosstab.BuildError.toStdString();
    QStringList labels;
    for (const TChartTable::Row& row : ReadChartTable(chart->Crosstab).Rows) {
        labels << row.Label;
    }
    EXPECT_TRUE(labels.contains(QStringLiteral("Blank"))) << labels.join(u'|').toStdString();
    EXPECT_FALSE(labels.contains(QString()));
    const QString svg = dir.filePath(QStringLiteral("chart.svg"));
    {
        ScriptedDialogs dialogs;
        dialogs.then([&](QDialog& d) {
            auto& save = dynamic_cast<TQuorSavedlg&>(d);
            save.SetFilterIndex(4);
            save.selectFile(svg);
            return int(QDialog::Accepted);
        });
        chart->SaveAs1->trigger();
        ASSERT_EQ(dialogs.shownCount(), 1);
    }
    const QString drawing = readFile(svg);
    QStringList texts;
    for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral(">([^<]+)<")).globalMatch(drawing)) {
        texts << m.captured(1).trimmed();
    }
    texts.removeAll(QString());
    EXPECT_TRUE(texts.contains(QStringLiteral("Blank")))
        << "the legend names the blank row: " << texts.join(u'|').toStdString();
    EXPECT_TRUE(drawing.contains(QRegularExpression(QStringLiteral(">[1-9](\\.[0-9]+)?E\\+308<"))))
        << "the value axis reads up to the sum: " << texts.join(u'|').toStdString();
    EXPECT_FALSE(drawing.contains(QStringLiteral("118336"))) << "no digits of the fixed form";

    chart->Logic.SettingsChanged = false;
    chart->Crosstab.SetViewChanged(false);
    chart->close();
    crosstab->View().SetViewChanged(false);
    delete crosstab;
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, CrosstabValues, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
