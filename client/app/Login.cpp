#include "Login.h"

#include "data/settings/Globals.h"
#include "data/views/CheckedOpen.h"
#include "data/views/FilterTable.h"

// A minimal log-in: an empty People table logs in as ADMIN.
bool RunLogin(bool)
{
    LoginInfo.LoginDone = true;
    LoginInfo.LoggedIn = false;
    if (!OpenPeopleTable()) {
        return false;
    }
    if (LoginInfo.PeopleTable->RecordCount() == 0) {
        LoginInfo.UserID = QStringLiteral("ADMIN");
        LoginInfo.LoggedIn = true;
    }
    return LoginInfo.LoggedIn;
}
