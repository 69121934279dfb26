// The main window on a new server directory, opened as the program opens
// it after an automatic log-in: its columns, its grid check marks, the
// question about unsaved tabs, the backup reminder on closing, and other
// users' saves reaching its view through the shell's change poll.

#include "client/app/Login.h"
#include "client/app/RecordSets.h"
#include "client/app/ShellState.h"
#include "client/app/SplashForm.h"
#include "client/app/WorkData.h"
#include "client/main/MainWindowPictures.h"
#include "client/main/PevForm.h"
#include "client/main/TabSaveCheck.h"
#include "client/dialogs/LoginForm.h"

#include "OtherUser.h"
#include "controls/bars/KestStatusPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/forms/FormKind.h"
#include "controls/forms/FormList.h"
#include "controls/grid/FilterDBGrid.h"
#include "controls/tabs/QuorTabControl.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "data/tables/QuorRevisions.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/MainWindowClient.h"
#include "tests/support/ScriptedDialogs.h"
#include "client/app/WindowMessages.h"
#include "tools/NewServer.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QResizeEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using kest::test::ClientFixture;
using kest::test::MainWindowClient;
using kest::test::ScriptedBoxes;
using kest::test::ScriptedDialogs;

// Keeps the order of the dataset's fields, so comparing the result with a list checks which
// columns are shown and also their sequence.
QStringList visibleColumns(TDataSet& view)
{
    QStringList names;
    for (int i = 0; i < view.FieldCount(); ++i) {
        if (view.Fields(i)->Visible()) {
            names.append(view.Fields(i)->FieldName());
        }
    }
    return names;
}

// Checks the state that the other window tests start from: start-up finished, the first tab's view
// active and in the grid, the log table open.
TEST(MainWindow, OpensOnTheFirstTabAfterTheLogIn)
{
    MainWindowClient client;
    ASSERT_TRUE(client.loggedIn());
    TPevForm& form = client.open();
    EXPECT_TRUE(form.State.FirstScreenDone);
    EXPECT_TRUE(clientState().StartupComplete);
    ASSERT_GT(form.TabList.Count(), 0);
    EXPECT_EQ(form.CurrentView(), form.TabList.GetTable(0));
    EXPECT_TRUE(form.CurrentView()->Active());
    EXPECT_EQ(form.Grid->Table(), form.CurrentView());
    EXPECT_TRUE(form.LogTable.Active());
    // Compares pointers: the cache must hold the program's own stamps object, not an equal one.
    EXPECT_EQ(sharedLookupCache()->Revisions(), revisionStamps().get())
        << "the lookup cache reloads by revision stamps";
    EXPECT_TRUE(form.windowTitle().endsWith(" - Quorvin Kest")) << form.windowTitle().toStdString();
    // The status bar names the user and has room for a count.
    ASSERT_FALSE(programState().LoginInfo.FullName.isEmpty());
    EXPECT_EQ(form.StatusPanel->GetInfoPanel()->Text(), programState().LoginInfo.FullName);
    // The minimum is measured in the panel's own font, so the check holds whatever font the
    // platform gives.
    EXPECT_GE(form.StatusPanel->CountPanel()->Width(),
              QFontMetrics(form.StatusPanel->font()).horizontalAdvance(QStringLiteral("100000 Records")));
}

TEST(MainWindow, ColumnsComeFromTheRegistrySectionElseFromTheSettingsFile)
{
    // With section true the columns are put in the registry before the window opens; otherwise the
    // section is erased and the settings file's list must be used.
    struct Case {
        const char* name;
        bool section;
    } cases[] = {{"registry section", true}, {"settings file's default columns", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowClient client;
        ASSERT_TRUE(client.loggedIn());
        const QString key = tblLog + QStringLiteral(":DefaultColumns");
        QStringList expected = programState().DefaultColumnList;
        if (c.section) {
            expected = {fld_ID, fld_Title, fld_PRIORITY, fld_OWNER};
            // If the chosen columns equalled the defaults, the case would pass even when the
            // section was never read.
            ASSERT_NE(expected, programState().DefaultColumnList);
            for (const QString& name : expected) {
                // Names are written in the expected order, and all get the same value, so only the
                // names and their sequence can make a difference.
                programState().AppInfo.Registry->WriteInteger(key, name, 80);
            }
        } else {
            programState().AppInfo.Registry->EraseSection(key);
            // The key column is expected first wherever the settings list has it, and even if the
            // list lacks it. Title, ID, Owner becomes ID, Title, Owner; removing before prepending
            // keeps it from appearing twice.
            expected.removeAll(fld_ID);
            expected.prepend(fld_ID);
        }
        TPevForm& form = client.open();
        // The log table and the current tab's view are separate datasets, and both must have taken
        // the columns.
        EXPECT_EQ(visibleColumns(form.LogTable), expected);
        EXPECT_EQ(visibleColumns(*form.CurrentView()), expected);
    }
}

TEST(MainWindow, LineCheckMarksFollowTheGridsSavedOptions)
{
    struct Case {
        const char* name;
        int options;
    } cases[] = {{"both lines", gridColLines | gridRowLines},
                 {"column lines only", gridColLines},
                 {"row lines only", gridRowLines},
                 {"no lines", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowClient client;
        ASSERT_TRUE(client.loggedIn());
        {
            // The grid's settings as a previous run left them.
            TFilterDBGrid saved;
            // The two extra options are the same in every row, so only the line bits vary. The
            // options are saved before client.open(), because the window is expected to pick them
            // up as it opens.
            saved.SetOptions(c.options | gridFixedCol | RowSelect);
            saved.IniSave(programState().AppInfo.Registry.get(), QStringLiteral("KestView"));
        }
        TPevForm& form = client.open();
        // Options are bits in one integer, so each is masked and turned into a bool before it is
        // compared with a check mark.
        EXPECT_EQ(form.ColumnLines1->isChecked(), (c.options & gridColLines) != 0);
        EXPECT_EQ(form.RowLines1->isChecked(), (c.options & gridRowLines) != 0);
        EXPECT_EQ((form.Grid->Options() & gridColLines) != 0, (c.options & gridColLines) != 0);
    }
}

// Decide works on plain values, so no window is needed. Changes on the default profile (type 1)
// can be kept only if there is a private field, and the answer then becomes type 2. Type 3 asks
// only when its file is not the default file itself.
TEST(TabSaveCheck, AsksOnlyAboutChangesThatHaveSomewhereToGo)
{
    struct Case {
        const char* name;
        TTabSaveInput in;
        bool ask;
        int type;
        QString text;
    } cases[] = {
        {"no changes", {false, "/s/Default.qkp", "/s/Default.qkp", 1, true}, false, 1, {}},
        {"default profile with a private field", {true, "/s/Default.qkp", "/s/Default.qkp", 1, true}, true, 2,
         "Save tab settings changes?"},
        {"default profile without a private field", {true, "/s/Default.qkp", "/s/Default.qkp", 1, false}, false, 1,
         {}},
        {"private profile", {true, "/s/Default.qkp", "/s/Default.qkp", 2, true}, true, 2,
         "Save tab settings changes?"},
        {"own file", {true, "/home/me/Mine.qkp", "/s/Default.qkp", 3, true}, true, 3,
         "Save tab settings changes to Mine.qkp?\r\rFile: /home/me/Mine.qkp  "},
        {"file type naming the default file", {true, "/s/Default.qkp", "/s/Default.qkp", 3, true}, false, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TTabSaveQuestion q = TTabSaveCheck::Decide(c.in);
        EXPECT_EQ(q.Ask, c.ask);
        EXPECT_EQ(q.ProfileType, c.type);
        // Rows that do not ask expect empty text, so a question prepared but not asked would fail
        // too.
        EXPECT_EQ(q.Text, c.text);
    }
}

// Every row builds a new client, so a profile stored by the Yes row cannot reach the rows after
// it. At the end the stored profile of TESTER is read back to see whether the changed title
// arrived there.
TEST(MainWindow, ClosingAndLoggingInAskAboutChangedTabsAndYesStoresThePrivateProfile)
{
    // Log In asks the same question before its dialog; PEER logs in there.
    enum Command { Close, LogIn };
    struct Case {
        const char* name;
        Command command;
        bool changeTabs;
        int answer;       // to the question; 0: no question expected
        bool closes;
        bool privateSaved;
    } cases[] = {
        {"no changes: nothing asked", Close, false, 0, true, false},
        {"Yes stores the private profile", Close, true, kest::IdYes, true, true},
        {"No closes without saving", Close, true, kest::IdNo, true, false},
        {"Cancel keeps the window", Close, true, kest::IdCancel, false, false},
        {"Log In after No: the new user's tabs from the first", LogIn, true, kest::IdNo, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowClient client;
        ASSERT_TRUE(client.loggedIn());
        TPevForm& form = client.open();
        // Only the low four bits are compared. Starting from 1 gives meaning to the check for 2
        // after Yes.
        ASSERT_EQ(programState().LoginInfo.ProfileType & 0xF, 1) << "a new user starts on the default profile";
        if (c.command == LogIn) {
            ASSERT_GT(form.TabList.Count(), 1);
            // Starts the log-in row on the second tab; otherwise the later check for the first tab
            // would pass without any switch.
            form.NoteBook->SetTabIndex(1);
            ASSERT_EQ(form.CurrentView(), form.TabList.GetTable(1));
        }
        if (c.changeTabs) {
            // The title is the text looked for later in the stored profile, and the flag marks the
            // view as changed.
            form.TabList.GetTable(0)->SetTitle(QStringLiteral("My own title"));
            form.TabList.GetTable(0)->SetViewChanged(true);
        }
        ScriptedBoxes boxes;
        // An answer is queued only where a question is expected; the count of shown boxes is
        // checked below in both cases.
        if (c.answer != 0) {
            boxes.answer(c.answer);
        }
        ScriptedDialogs dialogs;
        // Stays -1 if the dialog never opens, so the later comparison with 1 also fails when the
        // log-in was not reached.
        int questionsBeforeDialog = -1;
        if (c.command == Close) {
            EXPECT_EQ(form.close(), c.closes);
        } else {
            // Runs while the log-in dialog is up. It captures boxes by reference and counts them
            // at that moment, which is how the order of question and dialog is proved.
            dialogs.then([&](QDialog& d) {
                questionsBeforeDialog = int(boxes.shown().size());
                // A cast to a reference throws if another kind of dialog comes up, so the script
                // cannot fill in the wrong one.
                auto& login = dynamic_cast<TLoginForm&>(d);
                login.LoginID->setText(QStringLiteral("PEER"));
                login.okButtonClick();
                return login.result();
            });
            form.findChild<QAction*>(QStringLiteral("Login1"))->trigger();
            EXPECT_EQ(questionsBeforeDialog, 1) << "the question comes before the log-in dialog";
            EXPECT_EQ(programState().LoginInfo.UserID, "PEER");
            EXPECT_EQ(form.StatusPanel->GetInfoPanel()->Text(), programState().LoginInfo.FullName);
            EXPECT_EQ(form.NoteBook->TabIndex(), 0);
            EXPECT_EQ(form.CurrentView(), form.TabList.GetTable(0));
            EXPECT_NE(form.CurrentView()->GetTitle(), "My own title") << "the tabs are read again";
            EXPECT_TRUE(form.isEnabled()) << "the busy state ended";
        }
        ASSERT_EQ(boxes.shown().size(), c.answer != 0 ? 1 : 0);
        if (c.answer != 0) {
            EXPECT_EQ(boxes.shown().first().caption, "Confirm Save Tab Settings");
            EXPECT_EQ(boxes.shown().first().text, "Save tab settings changes?");
        }
        // Closing must stay false after Cancel and after a log-in; a flag left set would say that
        // a window still in use is on its way out.
        EXPECT_EQ(form.State.Closing, c.closes);
        TFilterTable& people = *programState().LoginInfo.PeopleTable;
        // Finds the row by name and not by the current session, because after the log-in row the
        // session belongs to PEER while the changed tabs were TESTER's.
        ASSERT_TRUE(people.Locate(people.Fields(0)->FieldName(), QStringLiteral("TESTER"), {}));
        const QString stored = people.FieldByName(fld_Profile_Info)->AsString();
        EXPECT_EQ(stored.contains("My own title"), c.privateSaved) << stored.toStdString();
        if (c.privateSaved) {
            // Saving also moves the session from the default profile, 1, to the private one, 2.
            EXPECT_EQ(programState().LoginInfo.ProfileType & 0xF, 2);
        }
    }
}

TEST(MainWindow, BackupReminderOnClosingOnlyForGroupsThatEditTables)
{
    struct Case {
        const char* group;
        bool reminded;
    } cases[] = {{"User", false}, {"Guest", false}, {"Admin", true}, {"System", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        MainWindowClient client(c.group);
        ASSERT_TRUE(client.loggedIn());
        TPevForm& form = client.open();
        // No backup was ever made: the reminder is due for whoever gets it.
        ScriptedDialogs dialogs;
        QString title;
        // A reply is scripted only for the groups that should see the reminder; for the others the
        // count of shown dialogs must be 0.
        if (c.reminded) {
            dialogs.then([&](QDialog& d) {
                title = d.windowTitle();
                // Declining the reminder must not hold up the closing: form.close() is still
                // expected to return true.
                return int(QDialog::Rejected);
            });
        }
        EXPECT_TRUE(form.close());
        EXPECT_EQ(dialogs.shownCount(), c.reminded ? 1 : 0);
        EXPECT_EQ(client.shell().ChangePoll.ChangesTakenByViews, true) << "a closed main window takes no more IDs";
    }
}

// A document window with unsaved edits: its own question decides.
class EditingWindow : public TQuorForm {
public:
    // While true, every close request is refused; the test turns it off to let the second attempt
    // through.
    bool keep = true;
    // Counts close requests, so the test can tell a window that was asked from one that was passed
    // over.
    int asked = 0;

protected:
    // Ignoring the event makes Qt's close() return false and leaves the window open; accepting it
    // lets the window be hidden.
    void closeEvent(QCloseEvent* event) override
    {
        ++asked;
        if (keep) {
            event->ignore();
        } else {
            event->accept();
        }
    }
};

// Closes twice on the same form. The refused attempt must leave Closing false and the window
// usable, and the second must ask the other window afresh rather than remember its first answer,
// so asked goes from 1 to 2.
TEST(MainWindow, ClosingAsksEveryWindowWithEditsAndARefusalKeepsTheProgram)
{
    MainWindowClient client;
    ASSERT_TRUE(client.loggedIn());
    TPevForm& form = client.open();
    EditingWindow other;
    kest::forms::setFormKind(&other, kest::forms::TFormKind::Other);
    other.show();
    EXPECT_FALSE(form.close());
    EXPECT_EQ(other.asked, 1);
    EXPECT_FALSE(form.State.Closing);
    other.keep = false;
    EXPECT_TRUE(form.close());
    EXPECT_EQ(other.asked, 2);
    EXPECT_FALSE(other.isVisible());
    EXPECT_TRUE(form.State.Closing);
}

// ---- other users' changes ----

void otherUserRetitles(int id, const QString& title)
{
    // Only the database directory, the ID and the title are passed on, and the form's view is not
    // touched here; the tests see the new title in the view only after a poll.
    kest::test::otherUserSaves(programState().DatabaseDir, id, title);
}

// The IDs of the view in its order.
QList<int> viewOrder(TFilterTable& view)
{
    // Goes through the key list and locates no record, so the order can be read before and after a
    // poll without choosing a row.
    QList<int> ids;
    for (size_t i = 0; i < view.KeyList.size(); ++i) {
        ids.append(int(view.KeyList.id(i)));
    }
    return ids;
}

// Locate moves the view to the row it finds. The marker text for a missing row keeps it apart from
// a row whose title is empty.
QString titleOf(TFilterTable& view, int id)
{
    return view.Locate(fld_ID, id, {}) ? view.FieldByName(fld_Title)->AsString() : QStringLiteral("<gone>");
}

// Opens the window on a view sorted by title, so that a changed title shows up as a changed
// position. The form and view pointers are borrowed; client_ is declared first and outlives them.
class MainWindowPoll : public ::testing::Test {
protected:
    MainWindowPoll() : client_(QStringLiteral("User"), 3)
    {
        form_ = &client_.open();
        view_ = form_->CurrentView();
        // Every request, sorted by title, as a user would have it.
        ApplyRecordSet(*view_, 4);
        // The sort field is set first, then sorting is switched on, then the view is rebuilt, and
        // the grid is refreshed last so that it shows the finished order.
        view_->Sorts = QStringList{fld_Title};
        view_->SetSortOrFilter(true);
        view_->Reapply();
        form_->Grid->RefreshData();
    }

    // Returns a reference to the shell's own poll state, so each call after PollChangedRequests
    // sees the new values.
    const TChangePoll& poll() { return client_.shell().ChangePoll; }

    MainWindowClient client_;
    TPevForm* form_ = nullptr;
    TFilterTable* view_ = nullptr;
};

// The row that is first by title gets a title meant to sort last, so the order 1, 2, 3 should
// become 2, 3, 1. A view that took the new title without sorting again would fail on the last
// position.
TEST_F(MainWindowPoll, AnotherUsersSaveIsReplacedInTheSortedViewWithinOnePoll)
{
    ASSERT_TRUE(client_.loggedIn());
    const QList<int> before = viewOrder(*view_);
    ASSERT_EQ(before.size(), 3);
    const int moved = before.first();
    otherUserRetitles(moved, QStringLiteral("zzz last by title"));
    client_.shell().PollChangedRequests();
    ASSERT_TRUE(poll().ChangedRecordIDs.contains(moved)) << "LastChangeID " << poll().LastChange;
    EXPECT_TRUE(poll().ChangesTakenByViews);
    const QList<int> after = viewOrder(*view_);
    // Still three rows: the changed request replaces its old entry and is not added beside it.
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after.last(), moved);
    EXPECT_EQ(titleOf(*view_, moved), "zzz last by title");
}

// While the form is disabled the poll may collect the ID but must not apply it. The second poll
// comes without another save, so the move can only come from the ID that was kept.
TEST_F(MainWindowPoll, APollUnderAModalDialogKeepsTheIDsForLater)
{
    ASSERT_TRUE(client_.loggedIn());
    const int moved = viewOrder(*view_).first();
    otherUserRetitles(moved, QStringLiteral("zzz after the dialog"));
    // A modal dialog disables the window while it is up.
    form_->setEnabled(false);
    client_.shell().PollChangedRequests();
    EXPECT_FALSE(poll().ChangesTakenByViews);
    // Compares the whole list, so the waiting ID must be there once and alone.
    EXPECT_EQ(poll().ChangedRecordIDs, QList<int>({moved}));
    EXPECT_NE(viewOrder(*view_).last(), moved);
    form_->setEnabled(true);
    client_.shell().PollChangedRequests();
    EXPECT_TRUE(poll().ChangesTakenByViews);
    EXPECT_EQ(viewOrder(*view_).last(), moved);
}

TEST_F(MainWindowPoll, ANestedPollDoesNothing)
{
    ASSERT_TRUE(client_.loggedIn());
    // Keeps the full order, since a poll that does nothing must leave every row in place and not
    // just the moved one.
    const QList<int> order = viewOrder(*view_);
    const int moved = order.first();
    otherUserRetitles(moved, QStringLiteral("zzz nested"));
    // A poll is running (its scan let the shell's tick through).
    form_->State.Polling = true;
    client_.shell().PollChangedRequests();
    EXPECT_FALSE(poll().ChangesTakenByViews) << "a nested poll marks nothing";
    EXPECT_EQ(viewOrder(*view_), order);
    // A nested call did not set the flag, so it must not clear it either; otherwise a further tick
    // could start a poll inside the running one.
    EXPECT_TRUE(form_->State.Polling) << "the running poll keeps its flag";
    // Ends the pretended poll by hand. The next real one must still find the save made before.
    form_->State.Polling = false;
    client_.shell().PollChangedRequests();
    EXPECT_TRUE(poll().ChangesTakenByViews);
    EXPECT_EQ(viewOrder(*view_).last(), moved);
}

// ---- another user, the user panel ----

QString userPanelText(TPevForm& form)
{
    return form.StatusPanel->GetInfoPanel()->Text();
}

// The form on its second tab, as a user leaves it before someone else logs in.
void showSecondTab(TPevForm& form)
{
    // A failed ASSERT returns from this helper only, not from the test that called it.
    ASSERT_GT(form.TabList.Count(), 1);
    form.SelectTab(1);
    // The view and the tab strip are set by separate calls, and both are needed for the form to
    // agree with its strip.
    form.NoteBook->SetTabIndex(1);
    ASSERT_EQ(form.CurrentView(), form.TabList.GetTable(1));
}

// Strip, current view and grid are checked separately, because each could stay on the old tab
// while the others moved.
void expectOnFirstTab(TPevForm& form)
{
    ASSERT_GT(form.TabList.Count(), 0);
    EXPECT_EQ(form.NoteBook->TabIndex(), 0);
    EXPECT_EQ(form.CurrentView(), form.TabList.GetTable(0));
    EXPECT_EQ(form.Grid->Table(), form.CurrentView());
    EXPECT_TRUE(form.CurrentView()->Active());
}

// Changes the session by hand and then tells the form about it. The form starts on its second tab,
// so landing on the first is a result of the message, also when the same user logs in again.
TEST(MainWindowNewUser, AnotherLogInShowsTheNewSessionsTabsNameAndFirstTab)
{
    struct Case {
        const char* name;
        const char* userID;
        const char* fullName;
        bool ownProfile;   // the new session reads its own tab file
    } cases[] = {{"another user with a tab file of his own", "PEER", "Peer Person", true},
                 {"another user on the shared tabs", "PEER", "Peer Person", false},
                 {"the same user again", "TESTER", nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowClient client;
        ASSERT_TRUE(client.loggedIn());
        TPevForm& form = client.open();
        showSecondTab(form);
        // Lives until the end of the row, so the tab file is still on disk when the form reads it.
        QTemporaryDir folder;
        if (c.ownProfile) {
            const QString file = QDir(folder.path()).filePath(QStringLiteral("peer.qkp"));
            TIniMemo ini(file);
            // Writes the smallest tab file the case needs: one tab on the log table, at position
            // 0, with a label found nowhere else, so the label proves which file was read.
            ini.WriteAll([&] {
                ini.WriteString(QStringLiteral("Tab1:Table"), QStringLiteral("TableName"), tblLog);
                ini.WriteString(QStringLiteral("Tabs"), QStringLiteral("Tab1"), QStringLiteral("Peer Requests"));
                ini.WriteInteger(QStringLiteral("Tabs"), QStringLiteral("Tab1.Position"), 0);
                ini.WriteInteger(QStringLiteral("Tabs"), QStringLiteral("Count"), 1);
            });
            // Type 3 selects the file named in ProfileFile. Both are set before the message is
            // sent, because the form reads its tabs while handling it.
            programState().LoginInfo.ProfileType = 3;
            programState().LoginInfo.ProfileFile = file;
        }
        programState().LoginInfo.UserID = QLatin1String(c.userID);
        // A null name leaves the full name as it was, for the row where the same user logs in
        // again.
        if (c.fullName) {
            programState().LoginInfo.FullName = QLatin1String(c.fullName);
        }
        // Copied before the message, so the panel is compared with the name the new session had
        // and not with one put back during the handling.
        const QString fullName = programState().LoginInfo.FullName;
        const int tabsBefore = form.TabList.Count();
        // Another window's log-in reaches the main window as this message.
        TAppNotifyEvent login(anLogin, 0);
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack and the results can be checked on the next line.
        QCoreApplication::sendEvent(&form, &login);
        expectOnFirstTab(form);
        EXPECT_EQ(userPanelText(form), fullName);
        EXPECT_EQ(programState().LoginInfo.UserID, QLatin1String(c.userID)) << "the session is the new one";
        if (c.ownProfile) {
            ASSERT_EQ(form.TabList.Count(), 1);
            EXPECT_EQ(form.TabList.GetTabLabel(0), "Peer Requests");
            EXPECT_EQ(form.NoteBook->TabCount(), 1);
            EXPECT_TRUE(form.windowTitle().startsWith("Peer Requests - ")) << form.windowTitle().toStdString();
        } else {
            EXPECT_EQ(form.TabList.Count(), tabsBefore);
        }
        // The switch must leave nothing half done: no tab change still marked as running and no
        // refresh button held down.
        EXPECT_FALSE(form.State.InTabChange);
        EXPECT_FALSE(form.RefreshButton->Down());
    }
}

// The session is changed without any message, so only the window's own activation or resize can
// bring the new name to the panel.
TEST(MainWindowNewUser, TheUserPanelFollowsTheSessionOnActivationAndResize)
{
    enum class Trigger { Activate, Resize };
    struct Case {
        const char* name;
        Trigger trigger;
        bool newUser;
        bool firstTab;   // the window goes back to its first tab
    } cases[] = {{"activation after a name change", Trigger::Activate, false, false},
                 {"activation after another user logged in", Trigger::Activate, true, true},
                 {"resize after a name change", Trigger::Resize, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowClient client;
        ASSERT_TRUE(client.loggedIn());
        TPevForm& form = client.open();
        EXPECT_EQ(userPanelText(form), programState().LoginInfo.FullName)
            << "the panel shows the session from the start";
        // On the second tab a return to the first and a stay can be told apart.
        showSecondTab(form);
        programState().LoginInfo.FullName = QStringLiteral("Renamed Person");
        if (c.newUser) {
            programState().LoginInfo.UserID = QStringLiteral("PEER");
        }
        if (c.trigger == Trigger::Activate) {
            QEvent activate(QEvent::WindowActivate);
            QCoreApplication::sendEvent(&form, &activate);
        } else {
            const QSize before = form.size();
            // Only the event is sent, with a width 40 larger; the form itself is not resized.
            QResizeEvent resize(QSize(before.width() + 40, before.height()), before);
            QCoreApplication::sendEvent(&form, &resize);
        }
        EXPECT_EQ(userPanelText(form), "Renamed Person");
        // A new user ID sends the form back to the first tab, while a new name under the same ID
        // changes only the panel.
        if (c.firstTab) {
            expectOnFirstTab(form);
        } else {
            EXPECT_EQ(form.CurrentView(), form.TabList.GetTable(1)) << "the same user keeps the tab";
        }
    }
}

// An empty user ID stands for a log-in that did not finish. UpdateUserState must then bring back
// the earlier ID and drop the half-set name, and the panel must show the restored one.
TEST(MainWindowNewUser, AFailedLogInLeavesTheLastSession)
{
    MainWindowClient client;
    ASSERT_TRUE(client.loggedIn());
    TPevForm& form = client.open();
    const QString userID = programState().LoginInfo.UserID;
    // With an empty ID at the start, the later comparison would hold without anything being
    // restored.
    ASSERT_FALSE(userID.isEmpty());
    programState().LoginInfo.UserID.clear();
    programState().LoginInfo.FullName = QStringLiteral("Half Done");
    form.UpdateUserState();
    EXPECT_EQ(programState().LoginInfo.UserID, userID);
    EXPECT_NE(programState().LoginInfo.FullName, "Half Done");
    EXPECT_EQ(userPanelText(form), programState().LoginInfo.FullName);
}

// ---- marker columns and pictures ----

// Opaque and transparent pixels: a picture that draws nothing, or fills
// its whole ground, is not a clear sign.
void expectASign(const QPixmap& picture, const QSize& size)
{
    ASSERT_EQ(picture.size(), size);
    // Brings each picture to one format with alpha, so pixels are read alike whatever the pixmap
    // used.
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    int clear = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            // Half-transparent edge pixels, alpha 1 to 200, count as neither opaque nor clear.
            opaque += alpha > 200 ? 1 : 0;
            clear += alpha == 0 ? 1 : 0;
        }
    }
    // More than an eighth must be opaque: an 8 by 8 picture needs at least 9 of its 64 pixels, a
    // 13 by 15 one at least 25 of 195.
    EXPECT_GT(opaque, size.width() * size.height() / 8);
    EXPECT_GT(clear, 0);
}

TEST(MainWindowPictures, EachSignIsDrawnAtItsSizeOnAClearGround)
{
    // Most signs are drawn at a header size and a smaller row size, since a shape that works at 18
    // by 16 could vanish at 11 by 11.
    struct Case {
        const char* name;
        QPixmap (*draw)(const QSize&);
        QSize size;
    } cases[] = {{"discussion header", DrawDiscussPicture, {8, 16}},
                 {"discussion row", DrawDiscussPicture, {8, 11}},
                 {"clock header", DrawClockPicture, {18, 16}},
                 {"clock row", DrawClockPicture, {11, 11}},
                 {"flag header", DrawFlagPicture, {13, 15}},
                 {"flag row", DrawFlagPicture, {10, 11}},
                 {"filter", DrawFilterPicture, {8, 8}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectASign(c.draw(c.size), c.size);
    }
}

TEST(MainWindowPictures, TheTabDitherHasTheHighlightWhereRowAndColumnShareParity)
{
    const QColor highlight(0x20, 0x40, 0x80);
    const QImage image = DrawTabDither(highlight).toImage();
    ASSERT_EQ(image.size(), QSize(8, 8));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Pixel 2,4 has two even coordinates and takes the highlight; 2,3 mixes even and odd
            // and stays white.
            const QColor expected = (x % 2) == (y % 2) ? highlight : QColor(Qt::white);
            EXPECT_EQ(image.pixelColor(x, y).rgb(), expected.rgb()) << x << "," << y;
        }
    }
}

TEST(MainWindowPictures, TheGridHeaderShowsTheMarkerColumnsInFrontOfTheKey)
{
    MainWindowClient client;
    ASSERT_TRUE(client.loggedIn());
    TPevForm& form = client.open();
    TFilterDBGrid& grid = *form.Grid;
    ASSERT_EQ(grid.ImageColumnCount(), 3);
    // One point inside each marker column, left to right, then the key column.
    struct Column {
        // The first three points are fixed and must be moved if the marker columns change width;
        // the last is worked out from their total width.
        int x;
        QString field;
    } columns[] = {{4, fld_Discuss}, {20, fld_OVERDUE}, {38, fld_Flag}, {grid.ImageColumnsWidth() + 4, fld_ID}};
    for (const Column& c : columns) {
        SCOPED_TRACE(c.field.toStdString());
        const TField* field = grid.HeaderFieldAt(c.x);
        // Stops here when no field lies under the point, because the next line reads through the
        // pointer.
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->FieldName().compare(c.field, Qt::CaseInsensitive), 0) << field->FieldName().toStdString();
    }
    EXPECT_FALSE(grid.FilterImage.isNull());
    EXPECT_FALSE(grid.DiscussImageList.isEmpty());
    EXPECT_FALSE(grid.ClockImageList.isEmpty());
    EXPECT_FALSE(grid.FlagImageList.isEmpty());
    // Every tab's view carries the marker fields.
    for (int i = 0; i < form.TabList.Count(); ++i) {
        form.SelectTab(i);
        form.NoteBook->SetTabIndex(i);
        // Brings the header up to the tab just selected before its marker columns are counted.
        grid.UpdateHeader();
        EXPECT_EQ(grid.ImageColumnCount(), 3) << "tab " << i;
    }
}

// Cuts the rectangle to the image first, so pixelColor is not asked for a point outside. The loops
// include bottom and right, since QRect counts them as inside; an empty rectangle gives 0.
int highlightPixels(const QImage& image, const QRect& rect, const QColor& highlight)
{
    int count = 0;
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            count += image.pixelColor(x, y).rgb() == highlight.rgb() ? 1 : 0;
        }
    }
    return count;
}

TEST(MainWindowPictures, OnlyTheSelectedTabIsFilledWithTheDither)
{
    MainWindowClient client;
    ASSERT_TRUE(client.loggedIn());
    TPevForm& form = client.open();
    ASSERT_GT(form.TabList.Count(), 1);
    // A highlight no other part of the strip uses.
    const QColor highlight(0xFF, 0x00, 0xFF);
    QPalette palette = form.NoteBook->palette();
    // The dither is expected to take its colour from the palette's Light role, so this makes its
    // pixels countable.
    palette.setColor(QPalette::Light, highlight);
    form.NoteBook->setPalette(palette);
    // Tries both tabs in turn, so the fill must leave the first tab when the second is selected.
    for (int selected : {0, 1}) {
        SCOPED_TRACE(selected);
        form.SelectTab(selected);
        form.NoteBook->SetTabIndex(selected);
        const QImage strip = form.NoteBook->grab().toImage();
        const QRect on = form.NoteBook->GetTabRect(selected);
        // The other of the first two tabs: 1 when 0 is selected, 0 when 1 is.
        const QRect off = form.NoteBook->GetTabRect(1 - selected);
        ASSERT_FALSE(on.isEmpty());
        // A dither colours about half the area, so an eighth leaves room for label and edges: a
        // tab of 80 by 20 has 1600 pixels, about 800 of them dithered, and needs more than 200.
        EXPECT_GT(highlightPixels(strip, on, highlight), on.width() * on.height() / 8);
        // The tab edges are drawn in the highlight too: look inside them.
        EXPECT_EQ(highlightPixels(strip, off.adjusted(3, 3, -3, -3), highlight), 0);
    }
}

} // namespace
