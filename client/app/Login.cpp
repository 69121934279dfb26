#include "Login.h"

#include "LoginLogic.h"
#include "UserSession.h"
#include "client/app/ClientSeams.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/routines/CheckedOpen.h"

#include <QCoreApplication>
#include <exception>

LoginOutcome RunLoginAttempt(bool AlwaysShow)
{
    const SavedUserSession before;
    programState().LoginInfo.LoginDone = false;
    // Only this run may log someone in: a Cancel must not read as the
    // previous user's log-in.
    programState().LoginInfo.LoggedIn = false;
    bool refused = false;
    bool opened = false;
    try {
        opened = OpenPeopleTable();
    } catch (const std::exception&) {
        opened = false;
    }
    if (!opened) {
        HaltUnlessTerminated();
    }
    try {
        LoginLogic logic;
        const QString proposed = logic.ProposedUserID();
        if (AlwaysShow || !logic.CheckAutoLogin(proposed)) {
            // The dialog lives above the base; without it nobody logs in.
            if (const auto& dialog = kest::clientSeams().ShowLoginDialog) {
                refused = dialog(logic, proposed);
            }
        }
        QCoreApplication::processEvents();
    } catch (const std::exception&) {
        programState().LoginInfo.LoggedIn = false;
        refused = true;
        ShowMsgBox(QStringLiteral("Database Error"), QStringLiteral("Cannot read user information"), mtError, 0, mbOK);
    }
    programState().LoginInfo.LoginDone = true;
    // Only a log-in that succeeded changes the session; anything else leaves
    // the one from before (at start: nobody).
    const bool loggedIn = programState().LoginInfo.LoggedIn && !programState().LoginInfo.UserID.isEmpty();
    if (loggedIn) {
        return LoginOutcome::LoggedIn;
    }
    before.restore();
    return refused ? LoginOutcome::Refused : LoginOutcome::Cancelled;
}

bool RunLogin(bool AlwaysShow)
{
    RunLoginAttempt(AlwaysShow);
    return programState().LoginInfo.LoggedIn;
}
