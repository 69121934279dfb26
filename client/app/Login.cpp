#include "Login.h"

#include "LoginLogic.h"
#include "UserSession.h"
#include "client/dialogs/LoginForm.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/views/CheckedOpen.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <exception>

bool RunLogin(bool AlwaysShow)
{
    const SavedUserSession before;
    LoginInfo.LoginDone = false;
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
            TLoginForm form(logic, proposed);
            kest::execDialog(form);
        }
        QCoreApplication::processEvents();
    } catch (const std::exception&) {
        LoginInfo.LoggedIn = false;
        ShowMsgBox(QStringLiteral("Database Error"), QStringLiteral("Cannot read user information"), mtError, 0, mbOK);
    }
    LoginInfo.LoginDone = true;
    // Only a log-in that succeeded changes the session; anything else leaves
    // the one from before (at start: nobody).
    const bool loggedIn = LoginInfo.LoggedIn && !LoginInfo.UserID.isEmpty();
    if (!loggedIn) {
        before.restore();
    }
    return LoginInfo.LoggedIn;
}
