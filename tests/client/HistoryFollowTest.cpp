// The change history window follows the request the other windows show:
// the detail window's History button opens it, moving the detail window
// moves it, a click in the main window's grid moves it, and a closed window
// is never brought back by either. The history and memo windows carry the
// Window and Help menus, and the memo window's memo has the text menu
// working for the detail window.

#include "client/app/Login.h"
#include "client/app/PopUpTextMenu.h"
#include "client/app/ClientState.h"
#include "client/app/WorkData.h"
#include "client/detail/ChangeInfoForm.h"
#include "client/detail/DetailTreeForm.h"
#include "client/detail/ProbForm.h"
#include "client/dialogs/ViewMemoForm.h"
#include "client/main/PevForm.h"
#include "client/app/RecordSets.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/edits/QuorDBText.h"
#include "controls/grid/FilterDBGrid.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "platform/db/Field.h"
#include "tests/support/MainWindowClient.h"
#include "tests/support/Patience.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using kest::test::MainWindowClient;

// A System user logged in on three demo requests, with the main window and
// the detail window on request 1.
class HistoryFollow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(client_.loggedIn());
        client_.open();
        ShowWorkRequest(nullptr, kest::TRequestRef::id(1), true);
        form_ = qobject_cast<TProbForm*>(clientState().ProbForm.data());
        ASSERT_NE(form_, nullptr);
    }
    void TearDown() override
    {
        delete ChangeInfoForm();
        delete clientState().ProbForm.data();
    }
    // The request the history window shows, read from its caption.
    static QString shownID()
    {
        return ChangeInfoForm()->windowTitle().section(u' ', 3, 3);
    }
    static QStringList menuNames(QMainWindow& w)
    {
        QStringList names;
        for (QAction* a : w.menuBar()->actions()) {
            if (a->menu() != nullptr) {
                names.append(a->menu()->objectName());
            }
        }
        return names;
    }

    MainWindowClient client_{QStringLiteral("System"), 3};
    TProbForm* form_ = nullptr;
};

TEST_F(HistoryFollow, TheDetailWindowOpensItAndItFollowsTheDetailNavigation)
{
    ASSERT_NE(form_->ChangeButton, nullptr);
    EXPECT_EQ(form_->ChangeButton->toolTip(), "Open History");
    EXPECT_EQ(form_->ChangeButton->statusTip(), "Shows the history of edits made to the work request");

    // Moving without a history window makes none.
    form_->NextButton->Click();
    EXPECT_EQ(ChangeInfoForm(), nullptr);
    form_->FirstButton->Click();

    form_->ChangeButton->Click();
    ASSERT_NE(ChangeInfoForm(), nullptr);
    EXPECT_TRUE(ChangeInfoForm()->isVisible());
    EXPECT_EQ(shownID(), "1");
    form_->NextButton->Click();
    EXPECT_EQ(shownID(), form_->log_ID->text());
    EXPECT_NE(shownID(), "1");

    // A hidden window stays where it was.
    ChangeInfoForm()->hide();
    const QString before = shownID();
    form_->LastButton->Click();
    ASSERT_NE(form_->log_ID->text(), before);
    EXPECT_EQ(shownID(), before);
    EXPECT_FALSE(ChangeInfoForm()->isVisible());
}

TEST_F(HistoryFollow, TheTreeButtonOpensTheProjectTreeOfTheShownRequest)
{
    ASSERT_NE(form_->TreeButton, nullptr);
    EXPECT_EQ(form_->TreeButton->toolTip(), "Open Project Tree");
    EXPECT_EQ(form_->TreeButton->statusTip(), "Opens tree view of related work requests");
    form_->TreeButton->Click();
    ASSERT_FALSE(clientState().DetailTreeForm.isNull());
    EXPECT_TRUE(clientState().DetailTreeForm->isVisible());
    delete clientState().DetailTreeForm.data();
}

TEST_F(HistoryFollow, AClickInTheMainGridMovesAVisibleWindowOnly)
{
    TFilterTable& view = *client_.form()->CurrentView();
    ApplyRecordSet(view, 4);   // every request
    view.Reapply();
    client_.form()->Grid->RefreshData();
    // A click selects the row showing the request; the view's record stays.
    auto clickOn = [&](int id) {
        TFilterDBGrid& grid = *client_.form()->Grid;
        int row = 0;
        while (!grid.GetCell(0, row).isNull() && grid.GetCell(0, row) != QString::number(id)) {
            ++row;
        }
        ASSERT_FALSE(grid.GetCell(0, row).isNull()) << "no row shows " << id;
        grid.SetRow(row);
        grid.OnClick(grid);
    };

    clickOn(2);   // no window: none is made
    EXPECT_EQ(ChangeInfoForm(), nullptr);

    ShowChangeHistoryWindow(QStringLiteral("1"), true);
    client_.form()->show();
    client_.form()->activateWindow();
    QApplication::setActiveWindow(client_.form());
    ASSERT_TRUE(QTest::qWaitFor([&] { return client_.form()->isActiveWindow(); }, kest::test::kPatientMs));
    clickOn(3);
    EXPECT_EQ(shownID(), "3");

    ChangeInfoForm()->hide();
    clickOn(2);
    EXPECT_EQ(shownID(), "3");
}

TEST_F(HistoryFollow, HistoryAndMemoWindowsHaveTheWindowAndHelpMenusAndTheMemoItsTextMenu)
{
    ShowChangeHistoryWindow(QStringLiteral("1"), true);
    form_->viewMemoShow(form_->Log_DESCRIPT);
    TViewMemoForm* memo = form_->MemoViewers[0];
    ASSERT_NE(memo, nullptr);

    for (QMainWindow* w : {static_cast<QMainWindow*>(ChangeInfoForm()), static_cast<QMainWindow*>(memo)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        const QStringList names = menuNames(*w);
        ASSERT_TRUE(names.contains("Window"));
        ASSERT_TRUE(names.contains("Help1"));
        auto* help = w->findChild<QMenu*>(QStringLiteral("Help1"));
        EXPECT_NE(help->findChild<QAction*>(QStringLiteral("HelpSystemInfo1")), nullptr);
        // Its own Window menu lists it.
        auto* window = w->findChild<QMenu*>(QStringLiteral("Window"));
        emit window->aboutToShow();   // the items take the present captions
        bool listsItself = false;
        for (QAction* a : window->actions()) {
            listsItself = listsItself || a->text() == w->windowTitle();
        }
        EXPECT_TRUE(listsItself);
    }

    // The memo's menu is the text menu over the detail window's table: file
    // items for a memo, usage notes for the table's fields.
    ASSERT_NE(memo->TextMenu, nullptr);
    EXPECT_EQ(memo->TextMenu->Table, &form_->TabLog);
    EXPECT_EQ(memo->memoText->contextMenuPolicy(), Qt::CustomContextMenu);
    memo->memoText->setFocus();
    memo->activateWindow();
    ASSERT_TRUE(memo->TextMenu->BeforePopup(memo->memoText));
    auto item = [&](const char* name) { return memo->findChild<QAction*>(QString::fromLatin1(name)); };
    ASSERT_NE(item("saveMenuItem"), nullptr);
    EXPECT_TRUE(item("saveMenuItem")->isVisible());
    EXPECT_TRUE(item("NotesMenuItem")->isVisible());
}

} // namespace
