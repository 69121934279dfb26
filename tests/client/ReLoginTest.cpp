// Switching the user from a base window: who is logged in afterwards, what
// the window shows, which windows hear of the new user, and that a refused
// or cancelled switch leaves the session and the window as they were.

#include "client/app/AppRoutines.h"
#include "client/app/BarToggles.h"
#include "client/app/Login.h"
#include "client/app/LoginLogic.h"
#include "client/app/QuorFormSetup.h"
#include "client/app/ReLogin.h"
#include "client/app/ClientState.h"
#include "client/app/WindowMessages.h"
#include "client/dialogs/LoginForm.h"

#include "controls/bars/QuorStatus.h"
#include "controls/forms/FormKind.h"
#include "controls/forms/FormList.h"
#include "controls/forms/QuorForm.h"
#include "controls/forms/QuorHints.h"
#include "data/services/PasswordHash.h"
#include "data/settings/Globals.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"

#include <QAction>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>
#include <memory>

namespace kest::test {
namespace {

using kest::forms::TFormKind;

// Runs the log-in command and the single log-in attempt behind it with scripted dialogs and
// message boxes, and compares the session and the windows before and after. The people table gets
// two users with different groups, and BOB is logged in again before each case, so that a switch
// to ANN changes the user, the status panel and the admin item. Windows holds a main, a detail and
// a list window that write the messages they hear into one shared list. The scripts must be queued
// before the command is called, because the dialog runs inside it.
void addPerson(const QString& id, const QString& first, const QString& group, const QString& password)
{
    TTable t;
    t.SetDatabaseName(LogDatabaseName);
    t.SetTableName(tblPeople);
    t.Open();
    t.Append();
    t.FieldByName(fld_Name)->SetAsString(id);
    t.FieldByName(fld_First_Name)->SetAsString(first);
    t.FieldByName(fld_Last_Name)->SetAsString(QStringLiteral("Tester"));
    t.FieldByName(fld_Perm)->SetAsString(group);
    // The row holds a hash, not the password, so the scripts can type the plain text that was
    // passed in here.
    t.FieldByName(fld_Password_Hash)->SetAsString(kest::makePasswordHash(password));
    t.FieldByName(fld_Inactive)->SetAsInteger(0);
    t.Post();
}

void logIn(const QString& id, const QString& password)
{
    LoginLogic logic;
    QString typed = id;
    // A failed ASSERT in a helper ends only the helper; the calling test is marked as failed but
    // goes on.
    ASSERT_EQ(logic.Submit(typed, password), LoginLogic::LoggedIn);
}

// Everything of the session a switch may change.
QString sessionText()
{
    return QStringList{programState().LoginInfo.UserID, programState().LoginInfo.FullName,
                       programState().LoginInfo.LoggedIn ? "in" : "out", programState().Permissions.GroupName(),
                       controlChoices().ToolBarHints ? "bar hints" : "no bar hints"}
        .join(QLatin1Char('|'));
}

// A base window that writes down the window messages it gets and may
// refuse to close.
class Window : public TQuorForm {
public:
    // The list is kept by reference, so several windows write into one list in the order they
    // hear, and it must outlive them.
    Window(const QString& name, TFormKind kind, QStringList& heard) : name_(name), heard_(heard)
    {
        setObjectName(name);
        setWindowTitle(QStringLiteral("Quorvin Kest - ") + name);
        kest::forms::setFormKind(this, kind);
    }
    bool refuseClose = false;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == TAppNotifyEvent::type()) {
            // Noted as name and code, such as "detail:5". Returning true ends the handling here,
            // so the base form does not act on the message.
            heard_ << name_ + QLatin1Char(':') + QString::number(static_cast<TAppNotifyEvent*>(e)->Code());
            return true;
        }
        return TQuorForm::event(e);
    }
    void closeEvent(QCloseEvent* e) override
    {
        if (refuseClose) {
            // An ignored close event leaves the window open, and the base class is not asked.
            e->ignore();
            return;
        }
        TQuorForm::closeEvent(e);
    }

private:
    QString name_;
    QStringList& heard_;
};

// The main window with its status bar, its Admin menu's database-utility
// item and its view of the work requests; a detail window and a list window.
class Windows {
public:
    Windows()
    {
        main = std::make_unique<Window>(QStringLiteral("main"), TFormKind::Main, heard);
        auto* status = new TQuorStatus(main.get());
        status->setObjectName(QStringLiteral("StatusPanel"));
        QMenu* admin = main->menuBar()->addMenu(QStringLiteral("&Admin"));
        utility = admin->addAction(QStringLiteral("&Database Utility..."));
        utility->setObjectName(QStringLiteral("DBUtility1"));
        // The status bar and the named menu item are already in place, so the set-up and the
        // log-in state are applied to a complete window.
        InitQuorForm(*main, nullptr);
        ApplyLoginToForm(*main);
        view.SetTableName(tblLog);
        view.SetOwner(main.get());
        detail = std::make_unique<Window>(QStringLiteral("detail"), TFormKind::Detail, heard);
        // A plain window stands in as the detail window, so that the command finds one to notify.
        clientState().ProbForm = detail.get();
        // Held by a QPointer, not a unique_ptr, because the command may close and destroy this
        // window itself. The pointer then turns null, which is how the test learns of it.
        list = new Window(QStringLiteral("list"), TFormKind::List, heard);
        list->show();
    }
    ~Windows()
    {
        // The destructor body runs before the members go, so the client state lets go of the
        // detail window while it still exists.
        clientState().ProbForm = nullptr;
        // Does nothing if the command has already destroyed the list window, since the pointer is
        // null then.
        delete list.data();
    }

    // The caption, the user panel and whether the database utility may be run.
    QString shown() const
    {
        return QStringList{main->windowTitle(), main->StatusBar()->GetInfoPanel()->Text(),
                           utility->isEnabled() ? "utility" : "no utility"}
            .join(QLatin1Char('|'));
    }

    // Declared before the windows and so destroyed after them, as they hold a reference to it.
    QStringList heard;
    std::unique_ptr<Window> main;
    std::unique_ptr<Window> detail;
    QPointer<Window> list;
    QAction* utility = nullptr;
    // Declared last, so it is destroyed before the main window that it has as owner.
    TFilterTable view;
};

class ReLoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before addPerson, which opens the people table.
        client_.start();
        addPerson(QStringLiteral("ANN"), QStringLiteral("Ann"), QStringLiteral("User"), QStringLiteral("sesame"));
        // BOB's group may run the database utility and ANN's may not, which makes the switch
        // visible in the menu.
        addPerson(QStringLiteral("BOB"), QStringLiteral("Bob"), QStringLiteral("Admin"), QStringLiteral("bob"));
    }

    ClientFixture client_;
};

// What the user does in the log-in dialog.
enum class Typed { Ann, Bob, WrongFourTimes, Cancel, NoDialog };

TEST_F(ReLoginTest, WhoIsLoggedInWhatTheWindowShowsAndWhoHearsOfIt)
{
    struct Case {
        const char* name;
        Typed typed;
        // Makes the list window ignore its close event, which must stop the command before the
        // dialog.
        bool listRefusesToClose;
        bool result;
        QString user;
        QString shown;          // caption | user panel | admin item
        QStringList heard;      // window messages, in order
        QStringList boxes;      // message boxes, in order
        bool listOpenAfter;
    } cases[] = {
        {"the same user again", Typed::Bob, false, true, "BOB", "Quorvin Kest - main|Bob Tester|utility",
         {"detail:5"}, {}, false},
        {"another user", Typed::Ann, false, true, "ANN", "Quorvin Kest - main|Ann Tester|no utility",
         {"detail:5"}, {}, false},
        {"a wrong password four times", Typed::WrongFourTimes, false, false, "BOB",
         "Quorvin Kest - main|Bob Tester|utility", {},
         {"Invalid Login", "Invalid Login", "Invalid Login", "Invalid User ID"}, false},
        {"Cancel", Typed::Cancel, false, false, "BOB", "Quorvin Kest - main|Bob Tester|utility", {}, {}, false},
        {"a view window that refuses to close", Typed::NoDialog, true, false, "BOB",
         "Quorvin Kest - main|Bob Tester|utility", {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have left ANN logged in, so each one starts from BOB. The windows
        // are made afterwards because their constructor applies the current log-in.
        logIn(QStringLiteral("BOB"), QStringLiteral("bob"));
        Windows windows;
        windows.list->refuseClose = c.listRefusesToClose;
        const QString sessionBefore = sessionText();
        const QString shownBefore = windows.shown();
        ScriptedBoxes boxes;
        boxes.setDefaultAnswer(IdOk);
        ScriptedDialogs dialogs;
        // Keeps this text if the dialog never opens, so the check below can tell that case from an
        // empty user.
        QString userWhileDialog = QStringLiteral("no dialog");
        // The refusing window gets no dialog script, because the command has to give up before it
        // asks for a user.
        if (c.typed != Typed::NoDialog) {
            dialogs.then([&](QDialog& d) {
                // A cast to a reference throws if another dialog appears, so the script cannot run
                // on the wrong form.
                auto& form = dynamic_cast<TLoginForm&>(d);
                userWhileDialog = programState().LoginInfo.UserID;
                switch (c.typed) {
                case Typed::Ann:
                case Typed::Bob:
                    // ANN is typed in lower case, yet the session must hold the id as stored,
                    // "ANN".
                    form.LoginID->setText(c.typed == Typed::Ann ? "ann" : "BOB");
                    form.PassWord->setText(c.typed == Typed::Ann ? "sesame" : "bob");
                    form.okButtonClick();
                    break;
                case Typed::WrongFourTimes:
                    form.LoginID->setText(QStringLiteral("ANN"));
                    // The loop also ends once the form has a result, so nothing is typed into a
                    // finished dialog. The four guesses match the four captions expected: three
                    // times "Invalid Login", then "Invalid User ID".
                    for (int i = 0; i < 4 && form.result() == 0; ++i) {
                        form.PassWord->setText(QStringLiteral("guess%1").arg(i));
                        form.okButtonClick();
                    }
                    // The window's activation handling runs as the dialog
                    // ends, while the refused attempt has cleared the session.
                    UpdateUserPanel(*windows.main);
                    EnableAdminMenus(windows.main.get(), true);
                    break;
                case Typed::Cancel:
                    form.CancelButtonClick();
                    break;
                case Typed::NoDialog:
                    break;
                }
                return form.result();
            });
        }

        int newUserRuns = 0;
        // The callback must run exactly once after a successful log-in, also when the same user
        // logs in again, and not at all otherwise.
        EXPECT_EQ(RunLoginCommand(*windows.main, &windows.view, [&] { ++newUserRuns; }), c.result);

        EXPECT_EQ(programState().LoginInfo.UserID, c.user);
        EXPECT_EQ(windows.shown(), c.shown);
        // Only the detail window hears of the new user; the list window is gone by then.
        EXPECT_EQ(windows.heard, c.heard);
        QStringList captions;
        for (const MessageBoxRequest& box : boxes.shown()) {
            captions << box.caption;
        }
        EXPECT_EQ(captions, c.boxes);
        // The list window is closed before the dialog opens and does not come back, so it is
        // missing after a cancelled or refused log-in too.
        EXPECT_EQ(!windows.list.isNull(), c.listOpenAfter);
        EXPECT_EQ(newUserRuns, c.result ? 1 : 0);
        // The dialog opens with the previous user still in place, and only
        // after the view windows are gone.
        EXPECT_EQ(userWhileDialog, c.typed == Typed::NoDialog ? "no dialog" : "BOB");
        if (!c.result) {
            EXPECT_EQ(sessionText(), sessionBefore);
            EXPECT_EQ(windows.shown(), shownBefore);
        }
        EXPECT_TRUE(windows.main->isEnabled()) << "the busy state ended";
    }
}

TEST_F(ReLoginTest, AttemptOutcomesTellCancelFromRefusal)
{
    struct Case {
        const char* name;
        // What the script does with the form before the dialog's result is read.
        std::function<void(TLoginForm&)> act;
        LoginOutcome outcome;
        bool loggedInAfter;   // RunLogin's answer: the previous user counts
    } cases[] = {
        {"Cancel keeps the previous user but logs nobody in",
         [](TLoginForm& f) { f.CancelButtonClick(); }, LoginOutcome::Cancelled, true},
        {"closing the dialog is a Cancel", [](TLoginForm&) {}, LoginOutcome::Cancelled, true},
        {"four wrong passwords",
         [](TLoginForm& f) {
             f.LoginID->setText(QStringLiteral("ANN"));
             // Four tries without a look at the result: the fourth is the one that ends the
             // attempt as refused.
             for (int i = 0; i < 4; ++i) {
                 f.PassWord->setText(QStringLiteral("no"));
                 f.okButtonClick();
             }
         },
         LoginOutcome::Refused, true},
        {"the right password",
         [](TLoginForm& f) {
             f.LoginID->setText(QStringLiteral("ANN"));
             f.PassWord->setText(QStringLiteral("sesame"));
             f.okButtonClick();
         },
         LoginOutcome::LoggedIn, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each attempt a previous user to fall back on.
        logIn(QStringLiteral("BOB"), QStringLiteral("bob"));
        ScriptedBoxes boxes;
        boxes.setDefaultAnswer(IdOk);
        ScriptedDialogs dialogs;
        dialogs.then([&](QDialog& d) {
            auto& form = dynamic_cast<TLoginForm&>(d);
            c.act(form);
            // If the act presses nothing, the result is still 0, which QDialog calls Rejected, and
            // so it counts as closing the dialog.
            return form.result();
        });
        EXPECT_EQ(RunLoginAttempt(true), c.outcome);
        // LoggedIn is true in all four cases, as BOB stays in after a cancel or a refusal. Only
        // the outcome tells whether somebody new logged in.
        EXPECT_EQ(programState().LoginInfo.LoggedIn, c.loggedInAfter);
        EXPECT_EQ(programState().LoginInfo.UserID, c.outcome == LoginOutcome::LoggedIn ? "ANN" : "BOB");
    }
}

} // namespace
} // namespace kest::test
