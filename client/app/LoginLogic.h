#pragma once
// What the log-in dialog decides, without widgets: which user ID it
// proposes, whether the user is logged in automatically, and what a
// submitted user ID and password lead to. The password is checked before
// anything of the user's session is loaded, so a wrong one changes nothing.

#include "platform/db/Table.h"

#include <QString>

class LoginLogic {
public:
    enum Outcome {
        LoggedIn,   // the session is the user's now
        TryAgain,   // unknown user or wrong password; the dialog stays
        Failed,     // the fourth failure: the attempt ends
    };

    // Opens its own view of the People table on the work-request database
    // (every row, whatever its inactive flag); engine errors pass on.
    LoginLogic();

    // The user ID the dialog shows first: "ADMIN" when People holds exactly
    // one row, else the last user of this machine ([Login] LoginID).
    QString ProposedUserID();
    // Starts an attempt: network name, caption, no failures yet.
    void InitDialog();
    // The typed user ID changed: "Admin" may not log in automatically.
    void SetAutoLogin(const QString& UserID);
    // Logs UserID in without a dialog when the automatic log-in is on and
    // the user's network name is this machine's; true then. Shows "Cannot
    // Autologin" when the user may log in automatically only elsewhere.
    bool CheckAutoLogin(const QString& UserID);
    // Checks the user ID (upper-cased in place) and the password; on success
    // loads the session and records the connection.
    Outcome Submit(QString& UserID, const QString& Password);
    // Ends the attempt: records a successful user as this machine's last
    // one, or clears the session after the last failure.
    void FinishLogin();

    // The check box "Log In Automatically" (the machine's setting while the
    // dialog runs).
    bool AutoLoginFlag = false;
    // Whether the check box may be used: not for "Admin".
    bool AutoLoginEnabled() const { return !AdminTyped; }
    int FailedAttempts = 0;
    bool AdminTyped = false;
    QString Caption;

private:
    // Positions on the user's row; an inactive user is not found, a row
    // whose inactive flag is empty counts as active.
    bool findUser(const QString& UserID);
    // Positions on the first person whose login, the blanks around it
    // dropped, is UserID as the table's index compares logins.
    bool findStoredWithBlanks(const QString& UserID);
    int peopleCount();
    Outcome failure();

    TTable people_;
};
