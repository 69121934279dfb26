// The detail window on a real server directory after an automatic log-in,
// with the main window that opens it: opening through ShowWorkRequest, the
// modes shown by its buttons, Goto, the rights of the user's group,
// closing with unsaved edits, and another program's save reaching it only
// while it browses.

#include "client/app/Login.h"
#include "client/app/ShellState.h"
#include "client/app/ClientState.h"
#include "client/app/SplashForm.h"
#include "client/app/WindowMessages.h"
#include "client/app/WorkData.h"
#include "client/detail/ProbForm.h"
#include "client/app/ClientSeams.h"
#include "client/main/PevForm.h"

#include "OtherUser.h"
#include "controls/bars/QuorStatus.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/combos/KestComboEdit.h"
#include "client/detail/RequestSave.h"
#include "client/lookups/BadValueForm.h"
#include "controls/edits/KestDBCheckBox.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/forms/QuorFormPanel.h"
#include "controls/tabs/ExtPageControl.h"
#include "controls/edits/QuorDBText.h"
#include "controls/edits/QuorEdit.h"
#include "controls/forms/FormList.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorTableCache.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Beep.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "DetailClient.h"

#include <QAction>
#include <QHeaderView>
#include <QTableWidget>
#include "controls/tabs/ExtTabControl.h"
#include "controls/edits/KestDBMemo.h"
#include "data/gui/Rules.h"
#include "tests/support/Patience.h"
#include <QApplication>
#include <QPushButton>
#include <QToolButton>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPageLayout>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

namespace {

using kest::test::ClientFixture;
using kest::test::DetailClient;
using kest::test::addLookupRule;
using kest::test::openRequest;
using kest::test::FakeClock;
using kest::test::ScriptedBoxes;

// Reads the ID from the table's current record, so it tells where the cursor stands whatever the
// title bar says.
int shownID(TProbForm& form)
{
    return form.TabLog.FieldByName(fld_ID)->AsInteger();
}

// The window's editing and saving on either kind of server: the tables in
// the server directory, or in a PostgreSQL database (SQL mode).
class DetailWindowOnEachServer : public ::testing::TestWithParam<kest::test::ServerKind> {
protected:
    void SetUp() override
    {
        // Availability is asked before the log-in check, so a missing database server skips the
        // test instead of failing it.
        if (!client.available()) {
            GTEST_SKIP() << "KEST_TEST_PG is not set: eval \"$(bash scripts/test-servers.sh)\" first";
        }
        ASSERT_TRUE(client.loggedIn());
    }
    // Built before SetUp runs, once for each test: a User on three demo requests, with the tables
    // on the server kind given by the parameter.
    DetailClient client{QStringLiteral("User"), 3, GetParam()};
};

TEST(DetailWindow, OpensOnTheRequestAndStaysOneWindow)
{
    DetailClient client;
    ASSERT_TRUE(client.loggedIn());
    // The reference stays usable through the whole test because later openings and the close keep
    // this one window; the address comparisons below check that.
    TProbForm& form = client.show(2);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(shownID(form), 2);
    EXPECT_EQ(form.windowTitle(), "Work Request 2");
    EXPECT_EQ(form.Mode(), TProbMode::View);
    EXPECT_EQ(form.StatusPanel->GetInfoPanel()->Text(), programState().LoginInfo.FullName);

    // The current one leaves it where it is; another ID moves the same window.
    EXPECT_EQ(&client.show(kest::TRequestRef::current()), &form);
    EXPECT_EQ(shownID(form), 2);
    EXPECT_EQ(&client.show(3), &form);
    EXPECT_EQ(shownID(form), 3);
    // An ID that is not there keeps the record, without a box.
    ScriptedBoxes boxes;
    // Only three demo requests exist, so 77 cannot be found and the cursor has to stay on 3.
    client.show(77);
    EXPECT_EQ(shownID(form), 3);
    EXPECT_TRUE(boxes.shown().isEmpty());

    // Closing hides it; the next request shows it again.
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(&client.show(1), &form);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(shownID(form), 1);
}

TEST(DetailWindow, FirstOpeningOnAnAbsentIDShowsTheFirstRecord)
{
    // Unlike a move in an open window, there is no earlier record to fall back on here, so the
    // table must still end up open on some record.
    DetailClient client;
    ASSERT_TRUE(client.loggedIn());
    TProbForm& form = client.show(77);
    ASSERT_TRUE(form.TabLog.Active());
    EXPECT_FALSE(form.TabLog.IsEmpty());
    EXPECT_EQ(form.Mode(), TProbMode::View);
}

// Each kind of reference, with the window absent, on request 2, hidden on
// it, or editing it: the window made or moved, its mode and visibility,
// and the user panel written afresh every time.
TEST(DetailWindow, RoutesEachReferenceWithTheWindowAbsentOrPresent)
{
    using R = kest::TRequestRef;
    // The state to set up before the call. Apart from Absent, each starts from a window shown on
    // request 2.
    enum class Before { Absent, OnTwo, HiddenOnTwo, EditingTwo };
    struct Case {
        const char* name;
        Before before;
        R ref;
        bool show;
        TProbMode mode;
        int id; // the shown ID afterwards; -1 any written request
        bool visible;
    } const cases[] = {
        {"new, no window", Before::Absent, R::newRequest(), true, TProbMode::New, 0, true},
        {"current, no window", Before::Absent, R::current(), true, TProbMode::View, -1, true},
        {"ID, no window", Before::Absent, R::id(3), true, TProbMode::View, 3, true},
        {"ID, no window, not shown", Before::Absent, R::id(3), false, TProbMode::View, 3, false},
        {"new, window on 2", Before::OnTwo, R::newRequest(), true, TProbMode::New, 0, true},
        {"current, window on 2", Before::OnTwo, R::current(), true, TProbMode::View, 2, true},
        {"ID, window on 2", Before::OnTwo, R::id(3), true, TProbMode::View, 3, true},
        {"ID, hidden window, not shown", Before::HiddenOnTwo, R::id(3), false, TProbMode::View, 3, false},
        {"current, hidden window, shown", Before::HiddenOnTwo, R::current(), true, TProbMode::View, 2, true},
        {"the shown ID keeps the edit", Before::EditingTwo, R::id(2), true, TProbMode::Edit, 2, true},
    };
    DetailClient client;
    ASSERT_TRUE(client.loggedIn());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no window, so nothing carries over from the one before. Where
        // there is none, deleting the null pointer does nothing.
        delete clientState().ProbForm.data();
        if (c.before != Before::Absent) {
            TProbForm& form = client.show(2);
            // Moves off the Description page and spoils the user panel, so the checks below can
            // tell a value written afresh from one left over.
            form.Notebook->SetActivePage(form.NotesPage);
            form.StatusPanel->GetInfoPanel()->SetText(QStringLiteral("someone else"));
            if (c.before == Before::HiddenOnTwo) {
                form.close();
            } else if (c.before == Before::EditingTwo) {
                form.EditButtonClick();
                // An unsaved title marks the edit; if the window reloaded request 2, this text
                // would be gone.
                form.TabLog.FieldByName(fld_Title)->SetAsString(QStringLiteral("Typed, not saved"));
            }
        }

        ShowWorkRequest(nullptr, c.ref, c.show);
        auto* form = qobject_cast<TProbForm*>(clientState().ProbForm.data());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Mode(), c.mode);
        // A new request has the ID 0 and a written one a positive ID. For -1 the case leaves open
        // which request is current and only asks that it is a written one.
        if (c.id >= 0) {
            EXPECT_EQ(form->ShownRequestID(), c.id);
        } else {
            EXPECT_GT(form->ShownRequestID(), 0);
        }
        EXPECT_EQ(form->isVisible(), c.visible);
        EXPECT_EQ(form->StatusPanel->GetInfoPanel()->Text(), programState().LoginInfo.FullName);
        if (c.before == Before::HiddenOnTwo && c.show) {
            EXPECT_EQ(form->Notebook->ActivePage(), form->DescPage) << "shown again on its Description page";
        }
        if (c.before == Before::EditingTwo) {
            EXPECT_EQ(form->TabLog.FieldByName(fld_Title)->AsString(), "Typed, not saved");
        }
        // New and Edit cases leave the table inserting or editing; cancelling returns it to
        // browsing before the next round deletes the window.
        if (form->TabLog.State() != dsBrowse) {
            form->TabLog.Cancel();
        }
    }
}

TEST(DetailWindow, TheMainWindowOpensTheCurrentRequestAndNewOnes)
{
    DetailClient client;
    ASSERT_TRUE(client.loggedIn());
    TPevForm& main = client.main();
    ASSERT_TRUE(main.NewRequest1->isEnabled());
    // Read before ShowItem, so the window is compared with the row the main window stood on when
    // it was asked.
    const int current = main.CurrentView()->FieldByName(fld_ID)->AsInteger();
    main.ShowItem();
    auto* form = qobject_cast<TProbForm*>(clientState().ProbForm.data());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(shownID(*form), current);

    main.NewRequest1->trigger();
    EXPECT_EQ(form->Mode(), TProbMode::New);
    EXPECT_EQ(form->windowTitle(), "New Work Request");
    // The speed button stays down as the sign of New mode, while commands that need a written
    // request are off.
    EXPECT_TRUE(form->Newbutton->Down());
    // Notes, relations, attachments, flags, printing and mail wait for the save.
    EXPECT_FALSE(form->AddCommentButton->isEnabled());
    EXPECT_FALSE(form->Print1->isEnabled());
    EXPECT_FALSE(form->Find1->isEnabled());
}

TEST_P(DetailWindowOnEachServer, ModeButtonsFollowEditSaveAndCancel)
{
    TProbForm& form = client.show(openRequest());

    form.CancelButton1Click();
    // The count starts at zero, so exactly one beep came from this click. No record is being
    // edited, so there is nothing to cancel.
    EXPECT_EQ(client.beeps, 1) << "Cancel while browsing beeps";

    form.EditButtonClick();
    EXPECT_EQ(form.Mode(), TProbMode::Edit);
    EXPECT_TRUE(form.EditButton->Down());
    EXPECT_FALSE(form.Newbutton->Down());
    EXPECT_EQ(form.StatusPanel->Mode(), 1);
    EXPECT_TRUE(form.AddCommentButton->isEnabled());
    form.TabLog.FieldByName(fld_Title)->SetAsString(QStringLiteral("Edited in the window"));
    form.SaveButtonClick();
    EXPECT_EQ(form.Mode(), TProbMode::View);
    EXPECT_FALSE(form.EditButton->Down());
    EXPECT_EQ(form.StatusPanel->Mode(), 0);
    // Rereads the records, so the title checked next comes from the stored table and not from what
    // the edit left in memory.
    form.TabLog.Refresh();
    EXPECT_EQ(form.TabLog.FieldByName(fld_Title)->AsString(), "Edited in the window");

    // Cancel asks; No keeps the edit, Yes drops it.
    form.EditButtonClick();
    form.TabLog.FieldByName(fld_Title)->SetAsString(QStringLiteral("Not kept"));
    ScriptedBoxes boxes;
    // The answers are used up in order: No goes to the first click and keeps the edit, Yes to the
    // second and drops it. The check for two boxes shows that each click asked once.
    boxes.answer(kest::IdNo).answer(kest::IdYes);
    form.CancelButton1Click();
    EXPECT_EQ(form.Mode(), TProbMode::Edit);
    form.CancelButton1Click();
    EXPECT_EQ(form.Mode(), TProbMode::View);
    EXPECT_EQ(form.TabLog.FieldByName(fld_Title)->AsString(), "Edited in the window");
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown().at(0).caption, "Confirm Cancel Changes");
    EXPECT_EQ(boxes.shown().at(0).text, "Cancel changes to this record?");
}

TEST(DetailWindow, GotoEntries)
{
    DetailClient client;
    ASSERT_TRUE(client.loggedIn());
    TProbForm& form = client.show(1);
    // The cases share one window, so idAfter builds on the row before: "3" moves to request 3 and
    // the refused entries leave it there. 2147483648 is one more than a signed 32-bit integer
    // holds and the twenty nines overflow 64 bits too, so both must be refused, not wrapped to
    // some other ID.
    struct Case {
        const char* entry;
        int idAfter;
        const char* message;   // empty: no box
        int beeps;
    } const cases[] = {
        {"", 1, "", 0},
        {"3", 3, "", 0},
        {"77", 3, "77 not found.", 1},
        {"2147483648", 3, "2147483648 is not a valid ID", 1},
        {"99999999999999999999", 3, "99999999999999999999 is not a valid ID", 1},
        {"1x", 3, "1x is not a valid ID", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        ScriptedBoxes boxes;
        // Set back for each entry, because the expected count is for one entry and the counter
        // belongs to the client.
        client.beeps = 0;
        form.GotoID->setText(QString::fromLatin1(c.entry));
        // Runs the handler directly; it takes the entry from the box, so the text must be set
        // first.
        form.GotoIDKeyPress();
        EXPECT_EQ(shownID(form), c.idAfter);
        EXPECT_EQ(client.beeps, c.beeps);
        EXPECT_TRUE(form.GotoID->text().isEmpty()) << "the box is cleared after every entry";
        if (*c.message) {
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown().at(0).caption, "Not Found");
            EXPECT_EQ(boxes.shown().at(0).text, QString::fromLatin1(c.message));
        } else {
            EXPECT_TRUE(boxes.shown().isEmpty());
        }
    }
}

TEST(DetailWindow, RightsOfTheUsersGroup)
{
    struct Case {
        const char* group;
        bool edit;
        bool del;
    } const cases[] = {
        {"Guest", false, false},
        {"User", true, false},
        {"System", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        // A new client for each group, so the rights are those of a fresh log-in; it ends with the
        // round, before the next one starts.
        DetailClient client(QString::fromLatin1(c.group));
        ASSERT_TRUE(client.loggedIn());
        TProbForm& form = client.show(openRequest());
        // The tables themselves are read-only for a group without the edit right, so the refusal
        // does not rest on disabled buttons alone.
        EXPECT_EQ(form.TabLog.ReadOnly(), !c.edit);
        EXPECT_EQ(form.TabComments.ReadOnly(), !c.edit);
        for (QAction* a : {form.New1, form.editRecord1, form.Save1, form.Cancel1, form.Paste1}) {
            EXPECT_EQ(a->isEnabled(), c.edit) << a->objectName().toStdString();
        }
        for (TSpeedBtn* b : {form.Newbutton, form.EditButton, form.SaveButton, form.AddCommentButton}) {
            EXPECT_EQ(b->isEnabled(), c.edit) << b->objectName().toStdString();
        }
        EXPECT_EQ(form.Delete1->isEnabled(), c.del);
        // The handlers check the rights themselves: a shortcut reaches them
        // even when the buttons are disabled.
        form.EditButtonClick();
        form.NewRecord();
        // Both handlers have run by now. For Guest neither may leave View, so the comparison is
        // true on both sides; for User and System at least one must have, so it is false on both.
        EXPECT_EQ(form.Mode() == TProbMode::View, !c.edit);
        if (form.Mode() != TProbMode::View) {
            form.TabLog.Cancel();
        }
    }
}

TEST(DetailWindow, ClosingWithUnsavedEditsAnsweringCancelKeepsWindowAndEdits)
{
    DetailClient client;
    ASSERT_TRUE(client.loggedIn());
    TProbForm& form = client.show(2);
    form.EditButtonClick();
    form.TabLog.FieldByName(fld_Title)->SetAsString(QStringLiteral("Typed, not saved"));
    ScriptedBoxes boxes;
    boxes.answer(kest::IdCancel);
    // close() returns false when the window refuses to close, which is how the Cancel answer shows
    // to the caller.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Mode(), TProbMode::Edit);
    EXPECT_EQ(form.TabLog.FieldByName(fld_Title)->AsString(), "Typed, not saved");
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).caption, "Save Work Request");
    EXPECT_EQ(boxes.shown().at(0).text, "Do you want to save the changes you made to Work Request 2?");

    // No drops the edits and the window goes.
    boxes.answer(kest::IdNo);
    // This second try asks again, since the edit is still open. Now the answer is No, so the
    // window may go without a save.
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    // The window is only hidden, so its table can still be read and must show the stored title
    // again.
    EXPECT_NE(form.TabLog.FieldByName(fld_Title)->AsString(), "Typed, not saved");
}

TEST(DetailWindow, AnotherProgramsSaveRefreshesOnlyWhileBrowsing)
{
    DetailClient client;
    ASSERT_TRUE(client.loggedIn());
    TProbForm& form = client.show(2);
    const QString shown = form.TabLog.FieldByName(fld_Title)->AsString();

    // While the user edits, the other save waits.
    form.EditButtonClick();
    // Writes to the same database directory without going through this window; the poll on the
    // next line is what makes the client notice it.
    kest::test::otherUserSaves(programState().DatabaseDir, 2, QStringLiteral("Saved by the other user"));
    client.shell().PollChangedRequests();
    // The change counts as taken by the detail window although the title on screen stays, so typed
    // edits are not overwritten.
    EXPECT_TRUE(client.shell().ChangePoll.ChangesTakenByDetail);
    EXPECT_EQ(form.TabLog.FieldByName(fld_Title)->AsString(), shown);

    // Back to browsing, the next message reads it.
    form.TabLog.Cancel();
    // Sent by hand in place of another poll. The window now browses, so it rereads the record and
    // LastSeenChange catches up with the poll.
    SendAppNotify(&form, anRecordsChanged);
    EXPECT_EQ(form.TabLog.FieldByName(fld_Title)->AsString(), "Saved by the other user");
    EXPECT_EQ(form.LastSeenChange, client.shell().ChangePoll.LastChange);

    // An open lookup list holds the refresh: the list is down before the
    // other save is polled, which would otherwise refresh the window at once.
    form.activateWindow();
    form.Log_PRIORITY->setFocus();
    form.Log_PRIORITY->DropDown(ddRequested);
    kest::test::otherUserSaves(programState().DatabaseDir, 2, QStringLiteral("Second save"));
    client.shell().PollChangedRequests();
    // The list stays down only if the window really got the focus. Where it did not, the holding
    // part is skipped and only the final refresh is checked.
    if (form.Log_PRIORITY->DroppedDown() && QApplication::focusWidget() == form.Log_PRIORITY) {
        SendAppNotify(&form, anRecordsChanged);
        EXPECT_EQ(form.TabLog.FieldByName(fld_Title)->AsString(), "Saved by the other user");
        // LastSeenChange stays behind the poll while the list is open; that gap is what lets a
        // later message still bring the second save in.
        EXPECT_LT(form.LastSeenChange, client.shell().ChangePoll.LastChange);
        form.Log_PRIORITY->CloseUp();
    }
    SendAppNotify(&form, anRecordsChanged);
    EXPECT_EQ(form.TabLog.FieldByName(fld_Title)->AsString(), "Second save");
}

// One column of the stored request ID, or of its change rows, read anew.
QStringList storedRows(const QString& sql)
{
    // A query of its own asks the tables, so the answer does not come from the window's data set.
    // The rows come back in query order, and no rows give an empty list.
    TQuery q;
    q.SetDatabaseName(LogDatabaseName);
    q.SetSQL(sql);
    q.Open();
    QStringList result;
    for (; !q.Eof(); q.Next()) {
        result.append(q.Fields(0)->AsString());
    }
    return result;
}

TEST_P(DetailWindowOnEachServer, SavesANewRequestThroughTheSaveRules)
{
    TProbForm& form = client.show(openRequest());
    // The highest ID before the save, to compare with the new one. A missing or empty value turns
    // into 0, so the comparison still holds.
    const int before = storedRows(QStringLiteral("SELECT MAX(%1) FROM %2").arg(fld_ID, tblLog)).value(0).toInt();

    ScriptedBoxes boxes;
    form.NewRecord();
    ASSERT_EQ(form.Mode(), TProbMode::New);
    // The author is already filled in when the new record appears, from the logged-in user, before
    // anything is typed.
    EXPECT_EQ(form.TabLog.FieldByName(fld_AUTHOR)->AsString(), "TESTER");
    form.TabLog.FieldByName(fld_Title)->SetAsString(QStringLiteral("Made in the detail window"));
    form.SaveButtonClick();
    // A refused save would explain itself in a box, so its text is printed on failure. value(0)
    // gives an empty entry where the list has none.
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.shown().value(0).text.toStdString();
    ASSERT_EQ(form.Mode(), TProbMode::View);

    const int id = shownID(form);
    // Above every ID that existed before, so the save gave the request an ID of its own instead of
    // reusing one.
    EXPECT_GT(id, before);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Work Request %1").arg(id));
    // Shared by the three queries below. The two names go in with one arg call and the number with
    // its own, since the form that takes several arguments at once is for strings.
    const QString where = QStringLiteral(" FROM %1 WHERE %2 = %3").arg(tblLog, fld_ID).arg(id);
    EXPECT_EQ(storedRows(QStringLiteral("SELECT %1").arg(fld_Title) + where),
              QStringList{QStringLiteral("Made in the detail window")});
    EXPECT_EQ(storedRows(QStringLiteral("SELECT %1").arg(fld_UPDATED_BY) + where), QStringList{QStringLiteral("TESTER")});
    EXPECT_FALSE(storedRows(QStringLiteral("SELECT %1").arg(fld_CREATE_DATE) + where).value(0).isEmpty());
    // One save must leave exactly one change row; a second would mean that the history was written
    // twice.
    EXPECT_EQ(storedRows(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = %3").arg(fld_ID, tblLogChg).arg(id)).size(), 1);
}

// Another program's edit holds the request: the window's Edit is refused
// with the engine's lock error and the window keeps browsing. Once the
// other program lets go the window edits, holds the record against the
// other program until its save, and the other program then reads the save.
TEST_P(DetailWindowOnEachServer, AnotherProgramsEditLockRefusesTheWindowsEdit)
{
    const int id = openRequest();
    TProbForm& form = client.show(id);
    // A second database connection plays the other program. It is declared before the table that
    // uses it, so it is destroyed after that table.
    const std::unique_ptr<TDatabase> peerDatabase = client.fixture().openServerDatabase(QStringLiteral("Peer"));
    TTable peer;
    peer.SetDatabaseName(peerDatabase->DatabaseName());
    peer.SetTableName(tblLog);
    peer.Open();
    ASSERT_TRUE(peer.Locate(fld_ID, id, {}));
    // Passes only if the edit throws the engine error for a locked record. An edit that goes
    // through is reported but does not stop the test, and an exception of another type escapes to
    // the test framework.
    const auto expectLocked = [](const std::function<void()>& edit, const char* who) {
        try {
            edit();
            ADD_FAILURE() << who << ": the edit was not refused";
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(), kest::db::errc::RecordLocked) << who << ": " << e.Message.toStdString();
        }
    };

    peer.Edit();
    expectLocked([&form] { form.EditButtonClick(); }, "the window");
    EXPECT_EQ(form.Mode(), TProbMode::View);
    EXPECT_FALSE(form.EditButton->Down());
    // Cancelling lets go of the lock, without which the window's next edit would be refused as
    // well.
    peer.Cancel();

    form.EditButtonClick();
    ASSERT_EQ(form.Mode(), TProbMode::Edit);
    // The same check with the roles turned round: the window's open edit must now keep the other
    // program out.
    expectLocked([&peer] { peer.Edit(); }, "the other program");
    EXPECT_EQ(peer.State(), dsBrowse);
    form.TabLog.FieldByName(fld_Title)->SetAsString(QStringLiteral("Saved once the other let go"));
    form.SaveButtonClick();
    ASSERT_EQ(form.Mode(), TProbMode::View);

    // The other table was opened before the save, so it has to reread before it can find the new
    // title.
    peer.Refresh();
    ASSERT_TRUE(peer.Locate(fld_ID, id, {}));
    EXPECT_EQ(peer.FieldByName(fld_Title)->AsString(), "Saved once the other let go");
    // Succeeds only if the window's save released its lock, which the lock check above showed to
    // be held.
    peer.Edit();
    EXPECT_EQ(peer.State(), dsEdit);
    peer.Cancel();
    peer.Close();
}

TEST(DetailWindow, ARefusedCheckKeepsTheEdit)
{
    // TESTER of the User group is no closer of the open request.
    DetailClient client;
    ASSERT_TRUE(client.loggedIn());
    const int id = openRequest();
    TProbForm& form = client.show(id);
    // The whole case rests on "Closed" counting as a closed status; otherwise the save would have
    // no closing to refuse.
    ASSERT_TRUE(IsClosedStatus(QStringLiteral("Closed")));
    const QString storedStatus = form.TabLog.FieldByName(fld_STATUS)->AsString();

    form.EditButtonClick();
    form.TabLog.FieldByName(fld_CLOSED_BY)->SetAsString(QStringLiteral("PEER"));
    form.TabLog.FieldByName(fld_STATUS)->SetAsString(QStringLiteral("Closed"));
    ScriptedBoxes boxes;
    boxes.answer(kest::IdOk);
    form.SaveButtonClick();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).caption, "Cannot Close");
    EXPECT_EQ(form.Mode(), TProbMode::Edit);
    EXPECT_TRUE(form.EditButton->Down());
    // The window keeps what was typed while the query below still finds the old status, so the
    // refusal came before anything was written.
    EXPECT_EQ(form.TabLog.FieldByName(fld_STATUS)->AsString(), "Closed");
    EXPECT_EQ(storedRows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4").arg(fld_STATUS, tblLog, fld_ID).arg(id)),
              QStringList{storedStatus});
    // The edit is still open with changes in it, so cancelling asks first; Yes drops them and
    // brings the window back to View.
    boxes.answer(kest::IdYes);
    form.CancelButton1Click();
    EXPECT_EQ(form.Mode(), TProbMode::View);
}

TEST(DetailWindow, TheFormPanelMakesAnEditorPerFieldKind)
{
    DetailClient client;
    ASSERT_TRUE(client.loggedIn());
    TProbForm& form = client.show(openRequest());

    // A marker (Yes/No) field joins the layout; the rules message rebuilds the panel.
    QString marker;
    MakeNumberedNames(customMarker, QStringLiteral("\n"), QStringLiteral("_"), marker, 1);
    // The list is separated by newlines, so only the part before the first one is taken as the
    // field name.
    marker = marker.split(u'\n').first();
    ASSERT_NE(form.TabLog.FindField(marker), nullptr) << marker.toStdString();
    // Columns within a layout entry are separated by semicolons. The entry must grow before the
    // rules message is sent, since the rebuild reads the layout.
    LogFormColumns[3] += u';' + marker.toLower();
    // Status gets a lookup table, and so does a number field: it becomes a combo all the same.
    for (const QString* field : {&fld_STATUS, &fld_Est_Effort}) {
        addLookupRule(*field, QStringLiteral("Status"));
    }
    SendAppNotify(&form, anRules);

    // Editors are looked up after the message, because the rebuild may have replaced those that
    // were there before.
    auto* status = dynamic_cast<TKestDBComboEdit*>(form.FormPanel->FindFieldControl(fld_STATUS));
    ASSERT_NE(status, nullptr) << "a field with a lookup table gets a lookup combo";
    EXPECT_NE(status->TableCache(), nullptr);
    EXPECT_EQ(status->InfoButton(), form.InfoBtn);
    EXPECT_NE(dynamic_cast<TKestDBComboEdit*>(form.FormPanel->FindFieldControl(fld_Est_Effort)), nullptr);
    EXPECT_NE(dynamic_cast<TKestDBCheckBox*>(form.FormPanel->FindFieldControl(marker)), nullptr)
        << "a Yes/No field gets a check box";
    auto* next = dynamic_cast<TKestDBEdit*>(form.FormPanel->FindFieldControl(fld_Nxt_Action));
    ASSERT_NE(next, nullptr) << "a date field gets an edit";
    EXPECT_EQ(next->ExtraButton(), form.DateButton);
    ASSERT_NE(form.NxtActionUpDown, nullptr);
    // The arrows are a child of the edit, so they move and hide together with it.
    EXPECT_EQ(form.NxtActionUpDown->parentWidget(), next);
    auto* text = dynamic_cast<TKestDBEdit*>(form.FormPanel->FindFieldControl(fld_Ext_Ref_ID));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->ExtraButton(), nullptr) << "a text edit has no date button";

    // The up arrow steps the next-action date in an edit.
    FakeClock clock;
    form.EditButtonClick();
    // With the field empty the step has to start from today: if the clock stands on the 10th, one
    // click up gives the 11th. A stored date would make the result depend on the demo data.
    form.TabLog.FieldByName(fld_Nxt_Action)->Clear();
    form.NxtActionUpDown->findChild<QToolButton*>(QStringLiteral("NxtActionUp"))->click();
    EXPECT_EQ(form.TabLog.FieldByName(fld_Nxt_Action)->AsDateTime().date(), clock.now().date().addDays(1));
    form.TabLog.Cancel();
}

TEST(DetailWindow, LeavingAComboWithAnUnknownValueKeepsIt)
{
    DetailClient client;
    ASSERT_TRUE(client.loggedIn());
    TProbForm& form = client.show(openRequest());
    addLookupRule(fld_PRIORITY, QStringLiteral("Priority"));
    SendAppNotify(&form, anRules);
    ASSERT_NE(form.Log_PRIORITY->TableCache(), nullptr);

    // Leaving a field is checked while its window is the active one.
    form.activateWindow();
    // Activation comes back through the window system, so the test waits for it; without the wait
    // the field check could run while the window is still inactive.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, kest::test::kPatientMs));
    form.EditButtonClick();
    form.TabLog.FieldByName(fld_Title)->SetAsString(QStringLiteral("Changed"));
    const QString known = form.TabLog.FieldByName(fld_PRIORITY)->AsString();
    form.Log_PRIORITY->setText(QStringLiteral("Nowhere"));
    // setText alone leaves the combo counting as untouched, and an untouched combo is not checked,
    // as the last call below shows. The flag makes the text count as typed.
    form.Log_PRIORITY->setModified(true);
    kest::test::ScriptedDialogs dialogs;
    QString message;
    // Runs while checkfield is still waiting for the dialog: it takes the message and presses
    // Cancel. A dialog of another type would make the reference cast throw.
    dialogs.then([&message](QDialog& d) {
        auto& bad = dynamic_cast<TBadValueForm&>(d);
        message = bad.MessageText();
        bad.CancelButton->click();
        return bad.result();
    });
    EXPECT_FALSE(form.checkfield(form.Log_PRIORITY));
    EXPECT_EQ(message, "'Nowhere' is not in the 'Priority' list.");
    // The state records why the check failed, and the edit stays open so that the user can correct
    // the value.
    EXPECT_EQ(form.Log_PRIORITY->LookupState, lvNotInList);
    EXPECT_EQ(form.Mode(), TProbMode::Edit);
    form.Log_PRIORITY->CloseUp();

    // A known value passes without a dialog; so does an untouched combo.
    form.Log_PRIORITY->setText(known);
    form.Log_PRIORITY->setModified(true);
    EXPECT_TRUE(form.checkfield(form.Log_PRIORITY));
    form.Log_PRIORITY->setText(QStringLiteral("Nowhere"));
    EXPECT_TRUE(form.checkfield(form.Log_PRIORITY));
    // Counts over all three checks, so neither the known value nor the untouched combo opened a
    // second dialog.
    EXPECT_EQ(dialogs.shownCount(), 1);
    form.TabLog.Cancel();
}

TEST(DetailWindow, TypingIntoTheTargetFillsOrClearsTheTargetDate)
{
    DetailClient client;
    ASSERT_TRUE(client.loggedIn());
    TProbForm& form = client.show(openRequest());
    form.EditButtonClick();
    TField* target = form.TabLog.FieldByName(fld_Target);
    TField* targetDate = form.TabLog.FieldByName(fld_Target_Date);
    struct Case {
        const char* typed;
        QDate date;         // invalid: _Target_Date cleared
        const char* shown;  // the text _Target then holds and shows
    };
    // A text that reads as a date sets the target date and is rewritten in the display form:
    // 2027-01-05 becomes 1/5/2027. Other text stays as typed and clears the date; 12:30 is a time
    // without a date, so it clears it too.
    const Case cases[] = {
        {"12/14/2026", QDate(2026, 12, 14), "12/14/2026"},
        {"2027-01-05", QDate(2027, 1, 5), "1/5/2027"},
        {"Release 2", QDate(), "Release 2"},
        {"12:30", QDate(), "12:30"},
        {"", QDate(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Start from a set date so clearing it shows.
        targetDate->SetAsDateTime(QDateTime(QDate(2020, 2, 2), QTime(0, 0)));
        // SetText is the way a typed entry goes in, so the conversion runs here and fills or
        // clears the other field.
        target->SetText(QString::fromUtf8(c.typed));
        EXPECT_EQ(targetDate->IsNull(), !c.date.isValid());
        if (c.date.isValid()) {
            EXPECT_EQ(targetDate->AsDateTime().date(), c.date);
        }
        EXPECT_EQ(target->AsString(), QString::fromUtf8(c.shown));
        EXPECT_EQ(target->Text(), QString::fromUtf8(c.shown));
    }
    // The stored date is what the target editor shows.
    target->SetAsString(QStringLiteral("Release 2"));
    targetDate->SetAsDateTime(QDateTime(QDate(2026, 3, 4), QTime(0, 0)));
    // The text "Release 2" set just before does not show: with a target date present, the field's
    // display text comes from the date.
    EXPECT_EQ(target->Text(), targetDate->Text());
    form.TabLog.Cancel();
}

TEST(DetailWindow, TheInfoButtonShowsTheLookupRowOfAnActiveKey)
{
    DetailClient client;
    ASSERT_TRUE(client.loggedIn());
    TProbForm& form = client.show(openRequest());
    addLookupRule(fld_PRIORITY, QStringLiteral("Priority"));
    SendAppNotify(&form, anRules);
    TQuorTableCache* cache = form.Log_PRIORITY->TableCache();
    ASSERT_NE(cache, nullptr);
    QStringList active;
    cache->FillList(active, 0);
    // The clicks below need a real key, so a lookup table without active rows has to stop the test
    // here.
    ASSERT_FALSE(active.isEmpty());

    // The lookup table's own rules hide its description.
    {
        // The table lives in a block of its own, so it is gone, with the rule posted, before the
        // info button is used.
        TTable rules;
        rules.SetDatabaseName(LogDatabaseName);
        rules.SetTableName(tblRules);
        rules.Open();
        rules.Append();
        rules.FieldByName(fldTableName)->SetAsString(cache->Name().toUpper());
        rules.FieldByName(fldFieldName)->SetAsString(fldDescription_);
        rules.FieldByName(fldFlags)->SetAsInteger(1);
        rules.Post();
    }
    // Holds copies of what the button handed over, taken during the call, so that the checks
    // afterwards need no data set.
    struct Shown {
        QString key, caption, rowKey;
        int action = -1, layout = -1;
        QStringList columns;
        bool editable = false;
    };
    QList<Shown> shown;
    // The detail view replaced after assembly: what the button hands it.
    kest::changeClientSeams().OpenDetailView = [&](TDataSet& DataSet, const QString& RecordKey, const QString&, int Action, int Layout,
                            std::function<void(TDataSet&, TQuorTableCache*)> Edit, const QString& Caption) {
        Shown s{RecordKey, Caption, DataSet.FieldByName(fld_PRIORITY)->AsString(), Action, Layout, {}, bool(Edit)};
        for (int i = 0; i < DataSet.FieldCount(); ++i) {
            s.columns << DataSet.Fields(i)->FieldName();
        }
        // The view gets just the one row and not the whole lookup table with the cursor on it.
        EXPECT_EQ(DataSet.RecordCount(), 1);
        shown.append(s);
    };
    const QString key = active.first();
    // The key is typed in lower case, so the lookup must ignore case. With a key such as High, the
    // view gets High as its key while the caption ends in "high", as typed.
    form.Log_PRIORITY->setText(key.toLower());
    form.InfoClick(form.Log_PRIORITY);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].key, key) << "the row's own key";
    EXPECT_EQ(shown[0].rowKey, key) << "the data set holds the shown row";
    EXPECT_EQ(shown[0].caption, cache->GetTableLabel() + QStringLiteral(": ") + key.toLower());
    EXPECT_EQ(shown[0].action, 0);
    EXPECT_EQ(shown[0].layout, 2);
    EXPECT_TRUE(shown[0].editable);
    EXPECT_TRUE(shown[0].columns.contains(fld_PRIORITY, Qt::CaseInsensitive));
    EXPECT_FALSE(shown[0].columns.contains(fldDescription_, Qt::CaseInsensitive))
        << "the view gets the lookup table's rules, not the work requests'";

    // Text that is no key, an empty combo and an editor that is no lookup combo show nothing.
    form.Log_PRIORITY->setText(QStringLiteral("Nowhere"));
    form.InfoClick(form.Log_PRIORITY);
    form.Log_PRIORITY->setText(QString());
    form.InfoClick(form.Log_PRIORITY);
    form.InfoClick(form.Log_TITLE);
    // Still the one call from the first click, so none of the three clicks above reached the view.
    EXPECT_EQ(shown.size(), 1);
}

TEST(DetailWindow, OnlyTheHeightCanChangeAndThePagesKeepTheirMinimum)
{
    DetailClient client;
    ASSERT_TRUE(client.loggedIn());
    TProbForm& form = client.show(openRequest());
    form.resize(form.width(), form.height() + 40);
    // Lets pending resize and layout events run, since the size limits are read right after.
    QApplication::processEvents();
    EXPECT_EQ(form.minimumWidth(), form.maximumWidth());
    EXPECT_EQ(form.maximumWidth(), form.width());
    // The limit follows the top of the pages: it has to leave more than 179 pixels below it.
    EXPECT_GT(form.minimumHeight(), form.Notebook->y() + 179);
    // Asks for a window both too wide and too low. Qt keeps a resize within the minimum and
    // maximum, so the width does not change and the height stops at its minimum.
    form.resize(form.width() + 100, 10);
    QApplication::processEvents();
    EXPECT_EQ(form.width(), form.maximumWidth());
    EXPECT_EQ(form.height(), form.minimumHeight());
}

TEST(DetailWindow, OwnSaveRunsTheChangePollAndTakesItsChangeAsSeen)
{
    DetailClient client;
    ASSERT_TRUE(client.loggedIn());
    TProbForm& form = client.show(openRequest());
    const int id = shownID(form);
    // Taken before the save. The test itself does not call the poll, so a higher number afterwards
    // must come from the save.
    const qint64 before = client.shell().ChangePoll.LastChange;
    form.EditButtonClick();
    form.TabLog.FieldByName(fld_Title)->SetAsString(QStringLiteral("Saved here"));
    form.SaveButtonClick();
    EXPECT_GT(client.shell().ChangePoll.LastChange, before) << "the shell polled at once";
    EXPECT_TRUE(client.shell().ChangePoll.ChangedRecordIDs.contains(id)) << "the lists were told about the saved request";
    // Level with the poll, so the window does not take its own save for someone else's change.
    EXPECT_EQ(form.LastSeenChange, client.shell().ChangePoll.LastChange);
    EXPECT_TRUE(client.shell().ChangePoll.ChangesTakenByDetail);
    // The next message about it changes nothing in the window.
    SendAppNotify(&form, anRecordsChanged);
    EXPECT_EQ(form.TabLog.FieldByName(fld_Title)->AsString(), "Saved here");
    EXPECT_EQ(form.LastSeenChange, client.shell().ChangePoll.LastChange);
}

TEST(DetailWindow, NoteTabsRelatedColumnsZoomAndColours)
{
    DetailClient client;
    ASSERT_TRUE(client.loggedIn());
    TProbForm& form = client.show(openRequest());
    form.Notebook->SetActivePage(form.NotesPage);
    QApplication::processEvents();
    form.resize(form.width(), form.height() + 30);
    QApplication::processEvents();
    // The note memo and its tabs are placed from this box, so it is read only after the resize
    // events have run.
    const QRect description = form.Log_DESCRIPT->geometry();
    ASSERT_NE(form.Comtab, nullptr);
    EXPECT_EQ(form.Com_COMMENT->height(), description.height() - 14);
    // The tabs overlap the lower edge of the description box. For a box at y 10 and 200 high they
    // start at 195 and, being 21 high, reach 216, six pixels below its bottom at 210.
    EXPECT_EQ(form.Comtab->geometry(),
              QRect(description.x() + 1, description.y() + description.height() - 15, description.width() - 2, 21));
    EXPECT_EQ(form.Comtab->TabHeight(), QFontMetrics(form.Comtab->font()).height() + 5);

    auto* grid = form.findChild<QTableWidget*>(QStringLiteral("RelGrid"));
    ASSERT_NE(grid, nullptr);
    // The column's right edge lies 65 pixels from the left of the grid's parent, so a grid that
    // starts at 5 gets a first column of 60.
    EXPECT_EQ(grid->columnWidth(0), 65 - grid->x());
    EXPECT_EQ(grid->columnWidth(1), 295);
    form.Notebook->SetActivePage(form.RelPage);
    QApplication::processEvents();
    EXPECT_GT(grid->columnWidth(2), 0) << "the relation column shows once its page does";
    // The third column takes what the first two leave, so the three fill the viewport with no gap
    // and no scrolling.
    EXPECT_EQ(grid->columnWidth(0) + grid->columnWidth(1) + grid->columnWidth(2), grid->viewport()->width());

    // Zoom: the grid's rows follow the title editor, the focus marker hides.
    form.CursorImage->show();
    form.ZoomClick(form.findChild<QAction*>(QStringLiteral("Z125")));
    QApplication::processEvents();
    EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), form.Log_TITLE->sizeHint().height() + 2);
    EXPECT_FALSE(form.CursorImage->isVisible());
    EXPECT_EQ(form.CursorImage->size(), QSize(5, 8));
    // 295 at 125 percent is 368.75, which comes to 369 whole pixels.
    EXPECT_EQ(grid->columnWidth(1), 369) << "the bevels scale with the zoom";
    EXPECT_EQ(form.minimumWidth(), form.maximumWidth());

    // A desktop palette with light window text recolours the header at once.
    const QPalette saved = QApplication::palette();
    QPalette dark = saved;
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    QApplication::setPalette(dark);
    QApplication::processEvents();
    EXPECT_EQ(form.log_ID->palette().color(QPalette::Text), QColor(230, 230, 230));
    EXPECT_EQ(form.Log_TITLE->palette().color(QPalette::Text), QColor(230, 230, 230));
    // Starts again from the saved palette and not the dark one, so that only the text colour
    // differs.
    QPalette black = saved;
    black.setColor(QPalette::Text, Qt::black);
    QApplication::setPalette(black);
    QApplication::processEvents();
    // With black window text the ID gets its own dark red, while the light text above was taken
    // over as it is.
    EXPECT_EQ(form.log_ID->palette().color(QPalette::Text), QColor(128, 0, 0));
    const QColor titleText = form.Log_TITLE->palette().color(QPalette::Text);
    EXPECT_TRUE(titleText == QColor(0, 0, 128) || titleText == black.color(QPalette::ButtonText))
        << "writable editors write navy, read-only ones the button text";
    EXPECT_EQ(form.Log_Days_Open->palette().color(QPalette::Text), black.color(QPalette::ButtonText));
    QApplication::setPalette(saved);
}

TEST(DetailWindow, ARestoredZoomSizesTheRelatedRowsAndColumns)
{
    DetailClient client;
    ASSERT_TRUE(client.loggedIn());
    // Must be stored before the window is first made, since the window takes its zoom from there
    // when it opens.
    programState().AppInfo.Registry->WriteInteger(QStringLiteral("DetailView"), QStringLiteral("ZoomScale"), 150);
    TProbForm& form = client.show(openRequest());
    QApplication::processEvents();
    EXPECT_EQ(form.FormInfo.ZoomPercent, 150);
    auto* grid = form.findChild<QTableWidget*>(QStringLiteral("RelGrid"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), form.Log_TITLE->sizeHint().height() + 2);
    // 540 and 98 are 360 and 65 at 150 percent, with 97.5 rounded up. Without zoom the same edges
    // give 360 - 65 = 295, so the restored zoom must lead to the same layout as one chosen from
    // the menu.
    EXPECT_EQ(grid->columnWidth(1), 540 - 98);
}

} // namespace

// The page set-up opens in the window's orientation and the window keeps
// what the user turned it to for the next time; a cancelled set-up keeps it.
TEST(DetailWindow, PrinterSetupKeepsTheWindowsOrientation)
{
    DetailClient client;
    ASSERT_TRUE(client.loggedIn());
    TProbForm& form = client.show(2);
    ASSERT_NE(form.PrinterSetup1, nullptr);
    EXPECT_EQ(form.PrinterSetup1->text(), "Printer Se&t&up...");
    QList<QPageLayout::Orientation> seen;
    // Builds one scripted answer: note the orientation the dialog opened with, then turn the page
    // if one was chosen, then end with the given result. The order matters, as seen must hold what
    // the window passed in.
    auto step = [&seen](std::optional<QPageLayout::Orientation> chosen, int result) {
        return [&seen, chosen, result](QDialog& d) {
            auto* dialog = qobject_cast<QPageSetupDialog*>(&d);
            // Any other dialog is rejected and not recorded, so the final comparison of the list
            // would fail.
            if (!dialog) {
                return int(QDialog::Rejected);
            }
            seen.append(dialog->printer()->pageLayout().orientation());
            if (chosen) {
                dialog->printer()->setPageOrientation(*chosen);
            }
            return result;
        };
    };
    kest::test::ScriptedDialogs dialogs;
    dialogs.then(step(QPageLayout::Landscape, QDialog::Accepted));
    dialogs.then(step(std::nullopt, QDialog::Rejected));
    dialogs.then(step(std::nullopt, QDialog::Accepted));
    form.PrinterSetup1->trigger();
    // Portrait is the window's own memory between openings; accepting Landscape has to clear it.
    EXPECT_FALSE(form.Portrait);
    form.PrinterSetup1->trigger();
    EXPECT_FALSE(form.Portrait);
    form.PrinterSetup1->trigger();
    // The first opening uses Portrait and is turned. The second finds Landscape and is cancelled,
    // and the third finds Landscape again, so the cancel did not reset it.
    EXPECT_EQ(seen, (QList<QPageLayout::Orientation>{QPageLayout::Portrait, QPageLayout::Landscape,
                                                     QPageLayout::Landscape}));
}

// Runs each test of the suite once on either server kind, and SetUp skips a kind that is not
// available. The last argument turns the kind into a readable test name.
INSTANTIATE_TEST_SUITE_P(Servers, DetailWindowOnEachServer,
                         ::testing::Values(kest::test::ServerKind::Shared, kest::test::ServerKind::Sql),
                         kest::test::serverKindName);
