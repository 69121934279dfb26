/*
 * Decides a log-in from rows of People and leaves the result in the program state. The steps share
 * one open table, whose current row is what passes between them: a lookup positions it, then the
 * network name, the password check and the session loading read from that row. Counting refreshes
 * the table, so a row is looked up again after a count. On success LoggedIn is set before
 * FinishLogin is called, because FinishLogin chooses by that flag between recording the user and
 * clearing the session.
 */
#include "LoginLogic.h"

#include "UserSession.h"
#include "controls/dialogs/ErrorForm.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "data/tables/UserPassword.h"
#include "data/views/FilterTable.h"
#include "data/routines/DBIUtils.h"
#include "platform/db/Database.h"
#include "platform/db/Driver.h"
#include "platform/db/Field.h"

namespace {

const QString LoginSection = QStringLiteral("Login");
// Failures an attempt allows before it ends.
constexpr int MaxFailures = 4;

} // namespace

LoginLogic::LoginLogic()
{
    people_.SetDatabaseName(LogDatabaseName);
    people_.SetTableName(tblPeople);
    people_.Open();
    // Without a registry the flag starts false, and CheckAutoLogin then declines before it looks
    // anyone up.
    AutoLoginFlag = programState().AppInfo.Registry
        && programState().AppInfo.Registry->ReadBool(LoginSection, QStringLiteral("AutomaticLogin"), false);
}

int LoginLogic::peopleCount()
{
    // The refresh brings in people added or removed elsewhere since the table was opened. Callers
    // must not count on the current row afterwards.
    people_.Refresh();
    return people_.RecordCount();
}

QString LoginLogic::ProposedUserID()
{
    // An empty table is not this case: with 0 rows the remembered ID is proposed, or an empty one
    // without a registry.
    if (peopleCount() == 1) {
        return QStringLiteral("ADMIN");
    }
    return programState().AppInfo.Registry
        ? programState().AppInfo.Registry->ReadString(LoginSection, QStringLiteral("LoginID"))
        : QString();
}

void LoginLogic::InitDialog()
{
    programState().LoginInfo.NetUserName = GetNetUserName();
    Caption = QStringLiteral("Quorvin Kest Login");
    FailedAttempts = 0;
}

void LoginLogic::SetAutoLogin(const QString& UserID)
{
    // Blanks and case do not matter, so " admin " counts as Admin. The flag is set afresh on each
    // call, so typing another ID frees the check box again.
    AdminTyped = UserID.trimmed().compare(QStringLiteral("Admin"), Qt::CaseInsensitive) == 0;
}

// Walks the whole table, so findUser calls it only after the direct lookup has failed. On a match
// the loop stops at once and leaves the table on that row for the caller to read.
bool LoginLogic::findStoredWithBlanks(const QString& UserID)
{
    // A login stored with blanks around it (an upload, an older site) is
    // the login without them; the person keeps the key as stored, which
    // everything that names him names.
    const kest::db::KeyEquality same = people_.Database()->connection().behaviour().sameKey;
    const QStringView wanted = QStringView(UserID).trimmed();
    for (people_.First(); !people_.Eof(); people_.Next()) {
        // Both sides are trimmed and then compared by the connection's own key rule, so a stored "
        // JSMITH " is found for "JSMITH".
        if (same(QStringView(people_.FieldByName(fld_Name)->AsString()).trimmed(), wanted)) {
            return true;
        }
    }
    return false;
}

bool LoginLogic::findUser(const QString& UserID)
{
    people_.Refresh();
    // The empty ID is turned away first, since the trimmed comparison could otherwise match a
    // person whose stored login is blank.
    if (UserID.isEmpty() || (!people_.Locate(fld_Name, UserID, loCaseInsensitive) && !findStoredWithBlanks(UserID))) {
        return false;
    }
    // A table without this column is accepted too, and everyone in it counts as active.
    const TField* inactive = people_.FindField(fld_Inactive);
    return inactive == nullptr || inactive->IsNull() || inactive->AsInteger() == 0;
}

bool LoginLogic::CheckAutoLogin(const QString& UserID)
{
    programState().LoginInfo.NetUserName = GetNetUserName();
    // The lookup stands last because it also positions the table on the user, whose row is read
    // next.
    if (programState().LoginInfo.NetUserName.isEmpty() || !AutoLoginFlag || !findUser(UserID.toUpper())) {
        InitDialog();
        return false;
    }
    // Read before peopleCount below, which may move the table off this row.
    const QString netLogin = people_.FieldByName(fld_Net_Login)->AsString().trimmed().toUpper();
    SetAutoLogin(UserID);
    // Admin gets in automatically only as the sole person: with 2 rows in People the dialog is
    // needed.
    if (AdminTyped && peopleCount() != 1) {
        return false;
    }
    if (netLogin.isEmpty()) {
        InitDialog();
        return false;
    }
    if (netLogin.compare(programState().LoginInfo.NetUserName, Qt::CaseInsensitive) != 0) {
        // Blocks the check box for this user although he is not Admin; the next SetAutoLogin
        // decides afresh.
        AdminTyped = true;
        ShowErrorBox(QStringLiteral("Cannot Autologin"),
                     QStringLiteral("Cannot autologin user.\r\r") + UserID +
                         QStringLiteral(" can only autologin from a PC with a network name: ") + netLogin +
                         QLatin1Char('.'),
                     633);
        return false;
    }
    // Positioned by the count above: find the row again before reading it.
    (void)findUser(UserID.toUpper());
    LoadUserSessionAndConnect(people_);
    programState().LoginInfo.LoggedIn = true;
    FinishLogin();
    return true;
}

LoginLogic::Outcome LoginLogic::failure()
{
    ++FailedAttempts;
    // Failures 1 to 3 return TryAgain; the fourth makes the test 4 < 4 false and ends the attempt.
    if (FailedAttempts < MaxFailures) {
        return TryAgain;
    }
    programState().LoginInfo.LoggedIn = false;
    FinishLogin();
    return Failed;
}

LoginLogic::Outcome LoginLogic::Submit(QString& UserID, const QString& Password)
{
    // Changes the caller's string as well, so " jsmith " comes back as "JSMITH".
    UserID = UserID.trimmed().toUpper();
    if (peopleCount() == 0) {
        // A new site has nobody yet: its first user sets it up.
        programState().LoginInfo.UserID = QStringLiteral("ADMIN");
        programState().LoginInfo.FullName = QStringLiteral("ADMIN");
        programState().Permissions.SetGroup(QStringLiteral("System"));
        programState().LoginInfo.DefaultProject.clear();
        programState().LoginInfo.LoggedIn = true;
        FinishLogin();
        return LoggedIn;
    }
    // The order matters: findUser positions the row that the password check then reads. An unknown
    // or inactive user and a wrong password end in the same failure, so the dialog cannot tell
    // them apart.
    if (!findUser(UserID) || !kest::checkUserPassword(people_, Password)) {
        return failure();
    }
    programState().LoginInfo.NetUserName = GetNetUserName();
    LoadUserSessionAndConnect(people_);
    programState().LoginInfo.LoggedIn = true;
    FinishLogin();
    // This is the program's own People table, apart from the one used here; it is refreshed only
    // when already open.
    if (programState().LoginInfo.PeopleTable != nullptr && programState().LoginInfo.PeopleTable->Active()) {
        programState().LoginInfo.PeopleTable->Refresh();
    }
    return LoggedIn;
}

void LoginLogic::FinishLogin()
{
    if (!programState().LoginInfo.LoggedIn) {
        programState().LoginInfo.UserID.clear();
        programState().LoginInfo.FullName.clear();
        programState().Permissions.SetGroup(QStringLiteral("Guest"));
        programState().LoginInfo.DefaultProject.clear();
        Caption = QStringLiteral("Invalid Password");
    } else if (programState().LoginInfo.UserID.compare(QStringLiteral("Admin"), Qt::CaseInsensitive) != 0
               && programState().AppInfo.Registry) {
        // Admin log-ins skip this branch, so after JSMITH and then ADMIN the machine still
        // proposes JSMITH and keeps its automatic log-in setting.
        programState().AppInfo.Registry->WriteBool(LoginSection, QStringLiteral("AutomaticLogin"), AutoLoginFlag);
        programState().AppInfo.Registry->WriteString(LoginSection, QStringLiteral("LoginID"),
                                                     programState().LoginInfo.UserID);
    }
    programState().LoginInfo.LoginDone = true;
}
