// The detail window's commands that hand the shown request to the detail
// view: the action and file name each asks for, when they are enabled, and
// the window calling the installed detail view with the shown request.

#include "DetailClient.h"

#include "client/app/ClientSeams.h"
#include "client/detail/ProbViewCommands.h"
#include "data/settings/ProgramState.h"
#include "platform/sys/Seams.h"
#include "tests/support/TestSeams.h"

#include <QAction>
#include <QMenu>

namespace kest::test {
namespace {

using kest::detail::TViewCommand;
using kest::detail::ViewCommandEnabled;
using kest::detail::ViewRequestFor;

// Checks the mapping without a window. Only the application and clipboard commands ask for a file
// name, made of "Log" and the ID, so 42 gives Log42; the others leave it empty.
TEST(DetailViewCommandsTable, ActionsAndFileNames)
{
    struct Case {
        TViewCommand command;
        int action;
        const char* file;
    };
    for (const Case& c : {Case{TViewCommand::ViewDetail, 0, ""}, Case{TViewCommand::Print, 1, ""},
                          Case{TViewCommand::Mail, 2, ""}, Case{TViewCommand::ToFile, 4, ""},
                          Case{TViewCommand::ToApplication, 5, "Log42"}, Case{TViewCommand::ToClipboard, 6, "Log42"}}) {
        SCOPED_TRACE(static_cast<int>(c.command));
        const auto r = ViewRequestFor(c.command, 42);
        EXPECT_EQ(r.Action, c.action);
        EXPECT_EQ(r.FileName, QLatin1String(c.file));
    }
}

// The five commands besides Mail share one rule: the EditRecords right and a mode other than New.
// Mail needs the same and also mail switched on, hence its own column.
TEST(DetailViewCommandsTable, EnabledByStateRightAndMail)
{
    const unsigned edit = TQuorPermission::EditRecords;
    // Rights that do not count here are set, so a test for nonzero rights would wrongly enable the
    // commands.
    const unsigned other = TQuorPermission::EditTables | TQuorPermission::EditRules;
    struct Case {
        const char* name;
        TProbMode mode;
        unsigned rights;
        bool mail;
        bool shown;       // show, print, file, application, clipboard
        bool mailShown;   // mail
    };
    for (const Case& c : {Case{"view, edit right, mail", TProbMode::View, edit, true, true, true},
                          Case{"editing, edit right", TProbMode::Edit, edit, true, true, true},
                          Case{"mail off", TProbMode::View, edit, false, true, false},
                          Case{"new request", TProbMode::New, edit, true, false, false},
                          Case{"no edit right", TProbMode::View, other, true, false, false},
                          Case{"no rights", TProbMode::View, 0, true, false, false}}) {
        SCOPED_TRACE(c.name);
        for (TViewCommand command : {TViewCommand::ViewDetail, TViewCommand::Print, TViewCommand::ToFile,
                                     TViewCommand::ToApplication, TViewCommand::ToClipboard}) {
            EXPECT_EQ(ViewCommandEnabled(command, c.mode, c.rights, c.mail), c.shown);
        }
        EXPECT_EQ(ViewCommandEnabled(TViewCommand::Mail, c.mode, c.rights, c.mail), c.mailShown);
    }
}

struct Call {
    QString key;
    QString file;
    // Starts at -1 because 0 is the real action of ViewDetail, so a field left unset cannot pass
    // for it.
    int action = -1;
    int layout = -1;
    QString caption;
    bool editCallback = false;
};

class DetailViewCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(client_.loggedIn());
        // Replaces the detail view after the log-in with a recorder, so the tests see the
        // arguments the window hands over and no view opens.
        kest::changeClientSeams().OpenDetailView = [this](TDataSet& DataSet, const QString& Key, const QString& File,
                                                          int Action, int Layout,
                                                          std::function<void(TDataSet&, TQuorTableCache*)> Edit,
                                                          const QString& Caption) {
            // The key alone is not enough: the data set must already stand on the record the key
            // names.
            EXPECT_EQ(DataSet.FieldByName(fld_ID)->AsString(), Key);
            calls_.append({Key, File, Action, Layout, Caption, bool(Edit)});
        };
    }

    DetailClient client_;
    QList<Call> calls_;
};

TEST_F(DetailViewCommands, EachItemOpensTheDetailViewOnTheShownRequest)
{
    TProbForm& form = client_.show(2);
    const QString title = form.TabLog.FieldByName(fld_Title)->AsString();
    struct Case {
        QAction* item;
        int action;
        QString file;
    };
    for (const Case& c : {Case{form.ViewDetail1, 0, {}}, Case{form.Print1, 1, {}}, Case{form.ToFile1, 4, {}},
                          Case{form.ToApplication1, 5, QStringLiteral("Log2")},
                          Case{form.ToClipboard1, 6, QStringLiteral("Log2")}}) {
        SCOPED_TRACE(c.item->objectName().toStdString());
        // Emptied for each item, so a size of one below means this trigger made exactly one call.
        calls_.clear();
        ASSERT_TRUE(c.item->isEnabled());
        c.item->trigger();
        ASSERT_EQ(calls_.size(), 1);
        EXPECT_EQ(calls_[0].key, "2");
        EXPECT_EQ(calls_[0].action, c.action);
        EXPECT_EQ(calls_[0].file, c.file);
        EXPECT_EQ(calls_[0].layout, 1);
        // The caption is the ID, two spaces and the title as stored in the record.
        EXPECT_EQ(calls_[0].caption, QStringLiteral("2  ") + title);
        EXPECT_TRUE(calls_[0].editCallback);
    }
    // The send-to items sit in the "Sen&d To" menu.
    EXPECT_EQ(form.Send1->text(), "Sen&d To");
    EXPECT_TRUE(form.Send1->menu()->actions().contains(form.ToMailRecipient1));
}

TEST_F(DetailViewCommands, NothingForANewRequestOrWithoutTheEditRight)
{
    TProbForm& form = client_.show(2);
    form.NewRecord();
    ASSERT_EQ(form.Mode(), TProbMode::New);
    // The handlers are called directly, past the disabled menu items, so they must refuse a new
    // request themselves.
    form.Print1Click();
    form.ToApplication1Click();
    EXPECT_TRUE(calls_.isEmpty());
    ScriptedBoxes boxes;
    // Answers Yes to whatever box the cancel may raise, so the window gets back to View on a
    // written request.
    boxes.setDefaultAnswer(kest::IdYes);
    form.CancelButton1Click();
    ASSERT_EQ(form.Mode(), TProbMode::View);
    // A shortcut reaches the handler even with the menu item disabled.
    programState().Permissions.SetGroup(QStringLiteral("Guest"));
    form.ViewDetail();
    EXPECT_TRUE(calls_.isEmpty());
    // The same call on the same record now succeeds, which shows that the group alone refused it
    // and that the right is read at each call.
    programState().Permissions.SetGroup(QStringLiteral("User"));
    form.ViewDetail();
    EXPECT_EQ(calls_.size(), 1);
}

} // namespace
} // namespace kest::test
