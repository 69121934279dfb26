// Floating-point values as the user gets them from the windows: the main
// view's HTML export writes each in full (the shortest text that reads back
// to the same double), read back by Python's HTML parser; a Sum crosstab's
// cells read as plain numbers (782, 669.5) where its report and drill-down
// show them, and its HTML export writes them so.

#include "client/app/RecordSets.h"
#include "controls/dialogs/QuorSavedlg.h"
#include "data/views/Crosstab.h"
#include "data/views/FilterTable.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "tests/support/MainWindowClient.h"
#include "tests/support/ScriptedDialogs.h"
#include "views/lists/CrossTabForm.h"
#include "tests/support/Patience.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <gtest/gtest.h>

namespace kest::test {
namespace {

// The texts of every cell of the HTML file's tables, as Python's parser reads them.
QStringList htmlCells(const QString& path)
{
    QProcess reader;
    reader.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import html.parser, sys\n"
                                 "class Cells(html.parser.HTMLParser):\n"
                                 "    cell = None\n"
                                 "    def handle_starttag(self, tag, attrs):\n"
                                 "        if tag in ('td', 'th'): self.cell = ''\n"
                                 "    def handle_endtag(self, tag):\n"
                                 "        if tag in ('td', 'th') and self.cell is not None:\n"
                                 "            print(self.cell.strip()); self.cell = None\n"
                                 "    def handle_data(self, data):\n"
                                 "        if self.cell is not None: self.cell += data\n"
                                 "Cells().feed(open(sys.argv[1], encoding='utf-8').read())\n"),
                  path});
    EXPECT_TRUE(reader.waitForFinished(kest::test::kPatientMs));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    return QString::fromUtf8(reader.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

class FloatExport : public ::testing::Test {
protected:
    FloatExport() : client_(QStringLiteral("User"), 8) {}

    // Every request's estimate: Values by turns, in ID order.
    void setEfforts(const QList<double>& values)
    {
        TTable log;
        log.SetDatabaseName(LogDatabaseName);
        log.SetTableName(tblLog);
        log.Open();
        for (log.First(); !log.Eof(); log.Next()) {
            log.Edit();
            log.FieldByName(fld_Est_Effort)
                ->SetAsFloat(values[(log.FieldByName(fld_ID)->AsInteger() - 1) % values.size()]);
            log.Post();
        }
        log.Close();
    }
    // Answers the next save dialog with the file and the filter.
    static void saveAs(ScriptedDialogs& dialogs, const QString& path, int filterIndex)
    {
        dialogs.then([=](QDialog& d) {
            auto& dialog = dynamic_cast<TQuorSavedlg&>(d);
            dialog.SetFilterIndex(filterIndex);
            dialog.selectFile(path);
            return int(QDialog::Accepted);
        });
    }
    QString file(const QString& name) { return client_.fixture().folder() + u'/' + name; }

    MainWindowClient client_;
};

TEST_F(FloatExport, TheHtmlExportWritesFloatsInFull)
{
    ASSERT_TRUE(client_.loggedIn());
    struct Value {
        double value;
        const char* full;
        const char* cut; // what a 15-digit text made of it
    };
    const Value values[] = {
        {0.1 + 0.2, "0.30000000000000004", "0.3"},
        {9007199254740992.0, "9007199254740992", "9.00719925474099E+15"},
        {1.0 / 3, "0.3333333333333333", "0.333333333333333"},
        {123456789.12345679, "123456789.12345679", "123456789.123457"},
    };
    QList<double> efforts;
    for (const Value& v : values) {
        efforts << v.value;
    }
    setEfforts(efforts);
    TPevForm& form = client_.open();
    ApplyRecordSet(*form.CurrentView(), 4);
    form.CurrentView()->FieldByName(fld_Est_Effort)->SetVisible(true);
    form.RefreshView(2);
    ASSERT_GE(form.CurrentView()->RecNum(), 4);

    const QString path = file(QStringLiteral("efforts.htm"));
    ScriptedDialogs dialogs;
    saveAs(dialogs, path, 5);
    form.findChild<QAction*>(QStringLiteral("SaveAs1"))->trigger();
    const QStringList cells = htmlCells(path);
    for (const Value& v : values) {
        EXPECT_TRUE(cells.contains(QString::fromLatin1(v.full))) << v.full << " in " << cells.join(u'|').toStdString();
        EXPECT_FALSE(cells.contains(QString::fromLatin1(v.cut))) << v.cut;
    }
    form.CurrentView()->SetViewChanged(false);
}

TEST_F(FloatExport, ASumCrosstabShowsAndExportsPlainNumbers)
{
    ASSERT_TRUE(client_.loggedIn());
    setEfforts({782, 669.5});
    TPevForm& form = client_.open();
    ApplyRecordSet(*form.CurrentView(), 4);
    form.RefreshView(2);
    QPointer<TCrossTabForm> window;
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    form.findChild<QAction*>(QStringLiteral("Crosstab1"))->trigger();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* x = qobject_cast<TCrossTabForm*>(w); x != nullptr && !before.contains(w)) {
            window = x;
        }
    }
    ASSERT_NE(window, nullptr);
    // A row for each request, so each cell is one request's estimate.
    window->Crosstab.RowFieldName = fld_ID;
    window->Crosstab.ColumnFieldName = fld_STATUS;
    window->Crosstab.SummaryType = xtSum;
    window->Crosstab.SummaryFieldName = fld_Est_Effort;
    window->Rebuild();
    ASSERT_TRUE(window->Crosstab.BuildError.isEmpty()) << window->Crosstab.BuildError.toStdString();

    // What the crosstab's report, drill-down titles and detail views show of its cells.
    QStringList shown;
    TCrosstab& x = window->Crosstab;
    for (x.First(); !x.Eof(); x.Next()) {
        for (int i = 1; i < x.FieldCount(); ++i) {
            if (!x.Fields(i)->Calculated() && !x.Fields(i)->IsNull()) {
                shown << x.Fields(i)->DisplayText();
            }
        }
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("782"))) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("669.5"))) << shown.join(u'|').toStdString();
    EXPECT_FALSE(shown.join(u'|').contains(u'E')) << shown.join(u'|').toStdString();

    const QString path = file(QStringLiteral("crosstab.htm"));
    ScriptedDialogs dialogs;
    saveAs(dialogs, path, 3);
    ASSERT_TRUE(window->SaveClick(true));
    const QStringList cells = htmlCells(path);
    EXPECT_TRUE(cells.contains(QStringLiteral("782"))) << cells.join(u'|').toStdString();
    EXPECT_TRUE(cells.contains(QStringLiteral("669.5"))) << cells.join(u'|').toStdString();
    EXPECT_FALSE(cells.contains(QStringLiteral("7.8E+02"))) << cells.join(u'|').toStdString();
    window->View().SetViewChanged(false);
    delete window.data();
}

} // namespace
} // namespace kest::test
