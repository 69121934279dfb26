// The main window's view commands with the list windows installed: list
// and crosstab windows on the current view, Save As to exports and list
// files, the request taken from the _ID field, the popup's captions, and
// the header's quick sort and filter on the main window and a list window.

#include "client/app/ClientSeams.h"
#include "client/app/RecordSets.h"
#include "controls/dialogs/QuorSavedlg.h"
#include "controls/grid/FilterDBGrid.h"
#include "data/views/FilterNavigation.h"
#include "data/views/FilterTable.h"
#include "platform/db/Field.h"
#include "tests/support/MainWindowClient.h"
#include "tests/support/ScriptedDialogs.h"
#include "views/lists/CrossTabForm.h"
#include "views/lists/FilterDefForm.h"
#include "views/lists/KestDBList.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <gtest/gtest.h>

namespace kest::test {
namespace {

class MainViewCommands : public ::testing::Test {
protected:
    MainViewCommands() : client_(QStringLiteral("User"), 12) {}
    void SetUp() override
    {
        ASSERT_TRUE(client_.loggedIn());
        form_ = &client_.open();
        ApplyRecordSet(view(), 4);
        form_->RefreshView(2);
        ASSERT_GT(view().RecNum(), 0);
        view().SetViewChanged(false);
    }
    void TearDown() override
    {
        QList<QPointer<TCrossTabForm>> windows;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* list = qobject_cast<TCrossTabForm*>(w)) {
                windows << list;
            }
        }
        for (const QPointer<TCrossTabForm>& list : windows) {
            if (list) {
                list->View().SetViewChanged(false);
                delete list.data();
            }
        }
        form_->QuickSortFilt->hide();
    }
    TFilterTable& view() { return *form_->CurrentView(); }
    QAction* action(const char* name) { return form_->findChild<QAction*>(QString::fromLatin1(name)); }
    QList<TCrossTabForm*> viewWindows() const
    {
        QList<TCrossTabForm*> found;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* list = qobject_cast<TCrossTabForm*>(w); list && list->isVisible()) {
                found << list;
            }
        }
        return found;
    }
    QString file(const QString& name) { return client_.fixture().folder() + u'/' + name; }

    MainWindowClient client_;
    TPevForm* form_ = nullptr;
};

TEST_F(MainViewCommands, ListAndCrosstabOpenOnTheCurrentView)
{
    // Without the report and chart windows their commands stay off.
    auto& hooks = kest::changeClientSeams();
    hooks.OpenReport = {};
    hooks.OpenChart = {};
    form_->UpdateCommands();
    ASSERT_TRUE(action("List1")->isEnabled());
    action("List1")->trigger();
    QList<TCrossTabForm*> windows = viewWindows();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows[0]->Logic.IsList());
    EXPECT_EQ(windows[0]->View().RecNum(), view().RecNum());

    action("Crosstab1")->trigger();
    windows = viewWindows();
    ASSERT_EQ(windows.size(), 2);
    TCrossTabForm* crosstab = windows[0]->Logic.IsList() ? windows[1] : windows[0];
    EXPECT_EQ(crosstab->Crosstab.SourceCount, view().RecNum());
    for (const char* later : {"PrintReport1", "Report1", "Chart1"}) {
        EXPECT_FALSE(action(later)->isEnabled()) << later;
    }
}

TEST_F(MainViewCommands, TheRequestIsTheIdFieldWhateverColumnComesFirst)
{
    view().FindField(fld_Title)->SetIndex(0);
    form_->Grid->RefreshData();
    const QString id = view().FieldByName(fld_ID)->AsString();
    EXPECT_EQ(form_->CurrentID(), id);
    EXPECT_NE(form_->Grid->GetCell(0, form_->Grid->GetRow()), id);
    form_->PopupOpenPopup();
    EXPECT_EQ(action("Details2")->text(), QStringLiteral("Open ") + id + QStringLiteral("..."));
    EXPECT_EQ(action("PrintDetail2")->text(), QStringLiteral("Print ") + id + QStringLiteral("..."));
}

// An export is written from the view directly, a list file through a list
// window on a copy; neither touches the view's file or changed flags.
TEST_F(MainViewCommands, SaveAsWritesExportsAndListFiles)
{
    view().Sorts = {fld_Title};
    struct Case {
        const char* file;
        int filterIndex;
        const char* contains;
    } cases[] = {{"open.csv", 2, ","}, {"open.rtf", 4, "{\\rtf"}, {"open.htm", 5, "<html"}, {"open.qkl", 1, "[Sorts]"}};
    for (const Case& c : cases) {
        const QString path = file(QString::fromLatin1(c.file));
        ScriptedDialogs dialogs;
        dialogs.then([&](QDialog& d) {
            auto& dialog = dynamic_cast<TQuorSavedlg&>(d);
            dialog.SetFilterIndex(c.filterIndex);
            dialog.selectFile(path);
            return int(QDialog::Accepted);
        });
        action("SaveAs1")->trigger();
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << c.file;
        const QByteArray text = written.readAll();
        EXPECT_TRUE(text.contains(c.contains)) << c.file << ": " << text.left(200).toStdString();
        EXPECT_FALSE(view().GetViewChanged()) << c.file;
        EXPECT_TRUE(viewWindows().isEmpty()) << c.file;
    }
}

TEST_F(MainViewCommands, QuickSortAndFilterToggleOnTheHeadersField)
{
    struct Case {
        const char* name;
        bool list;
    } cases[] = {{"main window", false}, {"list window", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFilterTable* target = &view();
        QWidget* owner = form_;
        if (c.list) {
            action("List1")->trigger();
            TCrossTabForm* list = viewWindows().value(0);
            ASSERT_NE(list, nullptr);
            target = &list->View();
            owner = list;
        }
        target->Sorts.clear();
        form_->ShowQuickSortFilter(*target, fld_Title, owner, QPoint(), Qt::RightButton);
        EXPECT_EQ(form_->QuickSort->text(), QStringLiteral("Add Sort"));
        form_->QuickSort->trigger();
        EXPECT_TRUE(target->HasSort(fld_Title));
        EXPECT_TRUE(target->SortChanged);
        form_->ShowQuickSortFilter(*target, fld_Title, owner, QPoint(), Qt::RightButton);
        EXPECT_EQ(form_->QuickSort->text(), QStringLiteral("Remove Sort"));
        form_->QuickSort->trigger();
        EXPECT_FALSE(target->HasSort(fld_Title));

        // Every condition on the field goes at once.
        target->Filters.AddValue(fld_Title, QStringLiteral("a"));
        target->Filters.AddOrValue(fld_Title, QStringLiteral("b"));
        form_->ShowQuickSortFilter(*target, fld_Title, owner, QPoint(), Qt::RightButton);
        EXPECT_EQ(form_->QuickFilter->text(), QStringLiteral("Remove Filter"));
        form_->QuickFilter->trigger();
        EXPECT_FALSE(target->HasFilter(fld_Title));
        EXPECT_TRUE(target->ConditionsChanged);
        target->SetViewChanged(false);
    }
}

// An added quick filter comes from the condition dialog and narrows the
// main window's rows at once; Cancel adds nothing.
TEST_F(MainViewCommands, QuickFilterAddsTheDialogsConditionAndRefreshes)
{
    const QString priority = view().FieldByName(fld_PRIORITY)->AsString();
    const int all = view().RecNum();
    ScriptedDialogs dialogs;
    dialogs.then([](QDialog&) { return int(QDialog::Rejected); });
    form_->ShowQuickSortFilter(view(), fld_PRIORITY, form_, QPoint(), Qt::RightButton);
    ASSERT_EQ(form_->QuickFilter->text(), QStringLiteral("Add Filter"));
    form_->QuickFilter->trigger();
    EXPECT_FALSE(view().HasFilter(fld_PRIORITY));
    EXPECT_EQ(view().RecNum(), all);

    dialogs.then([&](QDialog& d) {
        auto& f = dynamic_cast<TFilterDefForm&>(d);
        f.ValueList->CellEdited(0, 0, priority);
        f.MatchWholeBox->setChecked(true);
        f.OKButtonClick();
        return f.result();
    });
    form_->QuickFilter->trigger();
    ASSERT_TRUE(view().HasFilter(fld_PRIORITY));
    EXPECT_TRUE(view().ConditionsChanged);
    ASSERT_GT(view().RecNum(), 0);
    EXPECT_LT(view().RecNum(), all);
    for (FirstRec(view()); !AtEof(view()); NextRec(view())) {
        EXPECT_EQ(view().FieldByName(fld_PRIORITY)->AsString(), priority);
    }
}

} // namespace
} // namespace kest::test
