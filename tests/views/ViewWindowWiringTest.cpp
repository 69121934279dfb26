// The windows installed at program start reach each other: the main
// window's report, chart and Data menu commands, a crosstab window's chart
// and detail commands, and the chart window's Data menu open the right
// window on the right data.

#include "client/admin/RulesForm.h"
#include "client/app/RecordSets.h"
#include "data/tables/KestDB.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "data/views/Crosstab.h"
#include "data/views/FilterTable.h"
#include "tests/support/MainWindowClient.h"
#include "program/ClientAssembly.h"
#include "views/charts/ChartForm.h"
#include "views/lists/CrossTabForm.h"
#include "views/lists/DataPropForm.h"
#include "views/reports/PrtImage.h"
#include "controls/bars/SpeedBtn.h"
#include "views/templates/PrintViewForm.h"

#include <QApplication>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace kest::test {
namespace {

// Builds the client as the program does at start, triggers menu actions by their object names and
// checks which window opens and on what data. SetUp fills the main window's view and refreshes its
// commands; the tests then find opened windows among the application's top-level widgets. That
// search sees the whole process, so TearDown has to delete the windows of one test before the next
// begins. The Data Properties form is only hidden, and its owner and current page tell who opened
// it and where.
class ViewWindowWiring : public ::testing::Test {
protected:
    ViewWindowWiring() : client_(QStringLiteral("User"), 12) {}
    void SetUp() override
    {
        ASSERT_TRUE(client_.loggedIn());
        kest::program::assembleClient();
        form_ = &client_.open();
        ApplyRecordSet(view(), 4);
        form_->RefreshView(2);
        // Later checks compare record counts with this view; with no records, 0 would equal 0 and
        // prove nothing.
        ASSERT_GT(view().RecNum(), 0);
        view().SetViewChanged(false);
        form_->UpdateCommands();
    }
    void TearDown() override
    {
        // Hidden first, because its owner may be one of the windows deleted below.
        if (TDataPropForm* props = DataPropForm()) {
            props->hide();
        }
        // Collected before any is deleted, as guarded pointers: if one deletion takes another
        // window with it, that entry turns null, and both the casts and the delete accept null.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<TCrossTabForm*>(w) || qobject_cast<TChartForm*>(w) || qobject_cast<TPrtImage*>(w) ||
                qobject_cast<TPrintViewForm*>(w)) {
                windows << w;
            }
        }
        for (const QPointer<QWidget>& w : windows) {
            if (auto* list = qobject_cast<TCrossTabForm*>(w.data())) {
                list->View().SetViewChanged(false);
            } else if (auto* chart = qobject_cast<TChartForm*>(w.data())) {
                // A chart window has two such flags, its own settings and its crosstab's view;
                // both are cleared before it is deleted.
                chart->Logic.SettingsChanged = false;
                chart->Crosstab.SetViewChanged(false);
            } else if (auto* report = qobject_cast<TPrtImage*>(w.data())) {
                report->View().SetViewChanged(false);
            }
            delete w.data();
        }
        // Objects given to deleteLater wait for an event loop, which does not run between tests.
        // They are destroyed here, or the next test could still find them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TFilterTable& view() { return *form_->CurrentView(); }
    // Turns the page numbers used in the tests into widgets: 0 is Sort, 1 Filter, 2 Columns, 3
    // Records and 4 the crosstab's table. Page must lie in that range.
    static QWidget* pageWidget(TDataPropForm& Props, int Page)
    {
        const QList<QWidget*> pages{Props.SortPage, Props.FilterPage, Props.ColsPage, Props.RecPage, Props.TabDefPage};
        return pages[Page];
    }
    // Null when the window has no action of that name, which is how the report test shows that a
    // list report lacks Table1.
    QAction* action(QWidget* w, const char* name) { return w->findChild<QAction*>(QString::fromLatin1(name)); }
    // Leaves out hidden windows, so a size of 1 means that exactly one window of the type is on
    // screen. The order is that of Qt's widget list, which nothing here may rely on.
    template <class T> QList<T*> shown() const
    {
        QList<T*> found;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) {
                found << t;
            }
        }
        return found;
    }

    MainWindowClient client_;
    TPevForm* form_ = nullptr;
};

TEST_F(ViewWindowWiring, MainWindowOpensReportAndChartOnTheCurrentView)
{
    for (const char* name : {"PrintReport1", "Report1", "Chart1"}) {
        EXPECT_TRUE(action(form_, name)->isEnabled()) << name;
    }
    action(form_, "Report1")->trigger();
    const QList<TPrtImage*> reports = shown<TPrtImage>();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0]->View().RecNum(), view().RecNum());

    action(form_, "Chart1")->trigger();
    const QList<TChartForm*> charts = shown<TChartForm>();
    ASSERT_EQ(charts.size(), 1);
    EXPECT_EQ(charts[0]->Crosstab.SourceCount, view().RecNum());
}

// The rules editor's Report opens the report window on the rules of its
// table only.
TEST_F(ViewWindowWiring, RulesEditorReportOpensTheReportWindowOnItsTablesRules)
{
    TTable rules;
    rules.SetDatabaseName(LogDatabaseName);
    rules.SetTableName(tblRules);
    rules.Open();
    // A rule of the work-request table and one of a lookup table.
    for (const auto& [table, field] : {std::pair{QStringLiteral("LOG"), fld_Title.toUpper()},
                                       std::pair{QStringLiteral("PRODUCT"), QStringLiteral("CODE")}}) {
        // The key names two fields joined by a semicolon, with the values in the same order. A
        // rule is added only when that pair is missing, so rules already there are not doubled.
        if (!rules.Locate(fldTableName + u';' + fldFieldName, QVariantList{table, field}, {})) {
            rules.Append();
            rules.FieldByName(fldTableName)->SetAsString(table);
            rules.FieldByName(fldFieldName)->SetAsString(field);
            rules.Post();
        }
    }
    // Counted from the table, since it may hold other rules already. Both counts must be above
    // zero: without a foreign rule, a report over the whole table would also show logRules records
    // and pass.
    int logRules = 0;
    int others = 0;
    for (rules.First(); !rules.Eof(); rules.Next()) {
        (rules.FieldByName(fldTableName)->AsString() == QStringLiteral("LOG") ? logRules : others)++;
    }
    rules.Close();
    ASSERT_GT(logRules, 0);
    ASSERT_GT(others, 0);

    ASSERT_TRUE(OpenRulesEditor(form_->LogTable, QStringLiteral("Work Request"), QString()));
    TRulesForm* editor = RulesEditor();
    ASSERT_TRUE(editor->Report1->isEnabled());
    editor->Report1->trigger();
    // TearDown does not collect this window, so it is deleted here. The report is checked
    // afterwards and so has to live without the editor.
    delete editor;
    const QList<TPrtImage*> reports = shown<TPrtImage>();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0]->View().RecNum(), logRules);
}

// Sort, Filter, Columns and Records open Data Properties on the tab's view
// at their page, titled after the tab.
TEST_F(ViewWindowWiring, MainWindowDataMenuOpensDataPropertiesAtItsPage)
{
    const std::pair<const char*, int> items[] = {{"Sort1", 0}, {"Filter1", 1}, {"Columns1", 2}, {"Records1", 3}};
    for (const auto& [name, page] : items) {
        ASSERT_TRUE(action(form_, name)->isEnabled()) << name;
        action(form_, name)->trigger();
        TDataPropForm* props = DataPropForm();
        ASSERT_NE(props, nullptr) << name;
        EXPECT_TRUE(props->isVisible()) << name;
        EXPECT_EQ(props->OwnerForm.data(), form_) << name;
        EXPECT_EQ(props->NoteBook->currentWidget(), pageWidget(*props, page)) << name;
        EXPECT_TRUE(props->windowTitle().contains(QStringLiteral("KestView"))) << props->windowTitle().toStdString();
        // Hidden again so that the next round's isVisible check proves that its own command showed
        // the form.
        props->hide();
    }
}

TEST_F(ViewWindowWiring, CrosstabWindowChartsItsCrosstabAndShowsItsDetail)
{
    action(form_, "Crosstab1")->trigger();
    const QList<TCrossTabForm*> crosstabs = shown<TCrossTabForm>();
    ASSERT_EQ(crosstabs.size(), 1);
    TCrossTabForm& crosstab = *crosstabs[0];
    crosstab.UpdateListCommands();
    for (const char* name : {"Chart1", "ViewDetail1", "ViewAllDetail1", "Send1"}) {
        EXPECT_TRUE(action(&crosstab, name)->isEnabled()) << name;
    }

    action(&crosstab, "Chart1")->trigger();
    const QList<TChartForm*> charts = shown<TChartForm>();
    ASSERT_EQ(charts.size(), 1);
    // The chart must take over the definition of the crosstab: the same row field, the same column
    // field and the same number of source records.
    EXPECT_EQ(charts[0]->Crosstab.RowFieldName, crosstab.Crosstab.RowFieldName);
    EXPECT_EQ(charts[0]->Crosstab.ColumnFieldName, crosstab.Crosstab.ColumnFieldName);
    EXPECT_EQ(charts[0]->Crosstab.SourceCount, crosstab.Crosstab.SourceCount);

    action(&crosstab, "ViewAllDetail1")->trigger();
    const QList<TPrintViewForm*> details = shown<TPrintViewForm>();
    ASSERT_EQ(details.size(), 1);
    // The crosstab's view has no title: the window takes its document's.
    EXPECT_EQ(details[0]->windowTitle(), QStringLiteral("All Id Detail"));
}

TEST_F(ViewWindowWiring, ChartWindowDataMenuOpensDataPropertiesOnItsCrosstab)
{
    action(form_, "Chart1")->trigger();
    const QList<TChartForm*> charts = shown<TChartForm>();
    ASSERT_EQ(charts.size(), 1);
    TChartForm& chart = *charts[0];
    const std::pair<const char*, int> items[] = {{"Filter1", 1}, {"Records1", 3}, {"Table1", 4}};
    for (const auto& [name, page] : items) {
        ASSERT_TRUE(action(&chart, name)->isEnabled()) << name;
        action(&chart, name)->trigger();
        TDataPropForm* props = DataPropForm();
        ASSERT_NE(props, nullptr) << name;
        EXPECT_EQ(props->OwnerForm.data(), &chart) << name;
        EXPECT_EQ(props->NoteBook->currentWidget(), pageWidget(*props, page)) << name;
        props->hide();
    }
}

// A list report has no Table command; a crosstab report's popup opens the
// Table page; Chart charts the report's own data.
TEST_F(ViewWindowWiring, ReportWindowDataAndChartCommandsWorkOnTheReportsView)
{
    action(form_, "Report1")->trigger();
    QList<TPrtImage*> reports = shown<TPrtImage>();
    ASSERT_EQ(reports.size(), 1);
    TPrtImage& list = *reports[0];
    EXPECT_EQ(action(&list, "Table1"), nullptr);
    EXPECT_EQ(list.findChild<TSpeedBtn*>(QStringLiteral("TableButton")), nullptr);
    // For a list report the general DataProperties1 command opens page 0; for the crosstab report
    // further down it opens page 4.
    const std::pair<const char*, int> items[] = {
        {"Sort1", 0}, {"Filter1", 1}, {"Columns1", 2}, {"Records1", 3}, {"DataProperties1", 0}};
    for (const auto& [name, page] : items) {
        ASSERT_TRUE(action(&list, name)->isEnabled()) << name;
        action(&list, name)->trigger();
        TDataPropForm* props = DataPropForm();
        ASSERT_NE(props, nullptr) << name;
        EXPECT_TRUE(props->isVisible()) << name;
        EXPECT_EQ(props->OwnerForm.data(), &list) << name;
        EXPECT_EQ(props->Logic.View(), &list.View()) << "the report's own copy, not the main window's view";
        EXPECT_EQ(props->NoteBook->currentWidget(), pageWidget(*props, page)) << name;
        props->hide();
    }
    ASSERT_TRUE(action(&list, "Chart1")->isEnabled());
    action(&list, "Chart1")->trigger();
    QList<TChartForm*> charts = shown<TChartForm>();
    ASSERT_EQ(charts.size(), 1);
    EXPECT_EQ(charts[0]->Crosstab.SourceCount, list.View().RecNum());

    action(form_, "Crosstab1")->trigger();
    const QList<TCrossTabForm*> crosstabs = shown<TCrossTabForm>();
    ASSERT_EQ(crosstabs.size(), 1);
    TCrossTabForm& crosstab = *crosstabs[0];
    action(&crosstab, "Report1")->trigger();
    // The list report is still open, so two reports are visible and IsCrosstab tells them apart.
    // The null start value lets the next ASSERT catch a report that never opened.
    TPrtImage* summary = nullptr;
    for (TPrtImage* r : shown<TPrtImage>()) {
        if (r->IsCrosstab()) {
            summary = r;
        }
    }
    ASSERT_NE(summary, nullptr);
    ASSERT_NE(action(summary, "Table1"), nullptr);
    action(summary, "DataProperties1")->trigger();
    TDataPropForm* props = DataPropForm();
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->OwnerForm.data(), summary);
    EXPECT_EQ(props->NoteBook->currentWidget(), pageWidget(*props, 4));
    // The cast relies on IsCrosstab having been true for this report. Addresses are compared: the
    // form has to work on the report's own crosstab, not an equal copy.
    EXPECT_EQ(props->Logic.Crosstab(), &static_cast<TCrosstab&>(summary->View()));
    props->hide();

    // The first chart stays open while the second is made, and the widget list has no fixed order.
    // Remembering the first one lets the new one be picked by elimination, whichever of the two
    // places it takes.
    const QPointer<TChartForm> listChart = charts[0];
    action(summary, "Chart1")->trigger();
    charts = shown<TChartForm>();
    ASSERT_EQ(charts.size(), 2);
    TChartForm* chart = charts[0] == listChart ? charts[1] : charts[0];
    EXPECT_EQ(chart->Crosstab.RowFieldName, crosstab.Crosstab.RowFieldName);
    EXPECT_EQ(chart->Crosstab.ColumnFieldName, crosstab.Crosstab.ColumnFieldName);
    EXPECT_EQ(chart->Crosstab.SourceCount, crosstab.Crosstab.SourceCount);
}

} // namespace
} // namespace kest::test
