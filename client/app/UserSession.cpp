/*
 * Carries the log-in's result from a People record into the program state and the hint choices,
 * and can put an earlier state back. LoadUserSession goes in layers: identity and group first,
 * then the tab source worked out by SessionTabSource, then the shared settings, and last the
 * user's own settings, which may replace the shared ones. SavedUserSession copies the same values
 * when it is constructed, so it has to exist before the loading starts. The data is held in
 * programState() and controlChoices(), not here, so a load takes effect for the whole program at
 * once.
 */
#include "UserSession.h"

#include "WorkData.h"
#include "client/app/StartupConfig.h"
#include "data/services/GeneralUtils.h"
#include "data/services/MsgBox.h"
#include "data/settings/IniMemo.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "data/routines/QuorNotify.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/LockFiles.h"

// People must stand on the user's record: the fields are read from the current row and the routine
// never moves the cursor.
void LoadUserSession(TDataSet& People)
{
    programState().LoginInfo.UserID = People.Fields(0)->AsString();
    // Other users see this one's record locks and table uses under the
    // name they know, not the system account the program runs as.
    kest::db::setProgramUserName(programState().LoginInfo.UserID);
    programState().LoginInfo.FullName = People.FieldByName(fld_First_Name)->AsString() + QLatin1Char(' ')
        + People.FieldByName(fld_Last_Name)->AsString();

    const QString group = People.FieldByName(fld_Perm)->AsString();
    programState().Permissions.SetGroup(group);
    // The group object is asked for its name after the change. When that is not the name just set,
    // apart from case and outer blanks, the group is unknown and Guest takes its place.
    if (programState().Permissions.GroupName().compare(group.trimmed(), Qt::CaseInsensitive) != 0) {
        programState().Permissions.SetGroup(QStringLiteral("Guest"));
        ShowMsgBox(QStringLiteral("Unknown Group"),
                   QStringLiteral("The user is registered with in unknown group name: ") + group +
                       QStringLiteral("\r\rAn administrator must change the users permission.\r"
                                      "The user will be treated as a guest user.\r"
                                      "Contact your database administrator for more information."),
                   mtError, 0, mbOK);
    }

    programState().LoginInfo.DefaultProject = People.FieldByName(fld_Default_Project)->AsString();
    const TField* profile = People.FieldByName(fld_Profile);
    // The private tab profile lives in this memo; a table without it is not a People table.
    (void)People.FieldByName(fld_Profile_Info);
    const TabSource tabs = SessionTabSource(profile->AsString(), GetFieldBits(*People.FieldByName(fld_Profile_Type), 15));
    programState().LoginInfo.ProfileFile = tabs.File;
    programState().LoginInfo.ProfileType = tabs.Type;

    // Without a shared settings document the templates, mail settings and notification rules stay
    // as they were before.
    if (programState().SystemSettings) {
        programState().SystemSettings->UpdateFile();
        programState().TemplateInfo = kest::readTemplateInfo(*programState().SystemSettings);
        programState().MailInfo = kest::readMailInfo(*programState().SystemSettings);
        if (notifyState().Notifications != nullptr) {
            notifyState().Notifications->LoadFromIni(*programState().SystemSettings);
        }
    }

    // The user's own settings are text in the record, parsed in memory. A missing entry gives the
    // default passed here: hints on, private mail and templates off.
    TIniMemo own;
    own.SetText(People.FieldByName(fld_Settings)->AsString());
    controlChoices().ToolBarHints = own.ReadBool(QStringLiteral("Settings"), QStringLiteral("ToolBarHints"), true);
    controlChoices().FieldHints = own.ReadBool(QStringLiteral("Settings"), QStringLiteral("FieldHints"), true);
    controlChoices().LongHints = own.ReadBool(QStringLiteral("Settings"), QStringLiteral("LongHints"), true);
    programState().LoginInfo.PrivateMail = own.ReadBool(QStringLiteral("Mail"), QStringLiteral("Private"), false);
    // This must follow the shared read above, which would otherwise overwrite the private values.
    // The whole mail record is replaced, not merged field by field.
    if (programState().LoginInfo.PrivateMail) {
        programState().MailInfo = kest::readMailInfo(own);
    }
    programState().LoginInfo.PrivateTemplates =
        own.ReadBool(QStringLiteral("Templates"), QStringLiteral("Private"), false);
    if (programState().LoginInfo.PrivateTemplates) {
        programState().TemplateInfo = kest::readTemplateInfo(own);
    }
}

TabSource SessionTabSource(const QString& Profile, int ProfileType)
{
    // Only the low four bits count, so 18 gives 2. With no file, 2 stays 2 with an empty name,
    // while 0 and 3 both end as the default file with type 1. A file with type 0 keeps its name
    // and gets type 1.
    TabSource source{Profile, ProfileType & 15};
    if (source.Type == 0) {
        source.Type = 1;
    }
    if (source.File.isEmpty() && source.Type != 2) {
        source = {clientState().DefaultTabFile, 1};
    }
    return source;
}

void LoadUserSessionAndConnect(TDataSet& People)
{
    // The session must be loaded first, because ConnectUser takes the user ID from LoginInfo.
    LoadUserSession(People);
    if (clientState().WorkData) {
        clientState().WorkData->ConnectUser();
    }
}

SavedUserSession::SavedUserSession()
    : login_(programState().LoginInfo), group_(programState().Permissions.GroupName()), mail_(programState().MailInfo),
      templates_(programState().TemplateInfo), toolBarHints_(controlChoices().ToolBarHints),
      fieldHints_(controlChoices().FieldHints), longHints_(controlChoices().LongHints)
{
}

void SavedUserSession::restore() const
{
    // The session's values come back; what belongs to the running program
    // (its People table, status control, dialog and tab state) stays.
    const loginInformation live = programState().LoginInfo;
    // This overwrites the whole record, so the four live members are taken aside before it and
    // written back after it.
    programState().LoginInfo = login_;
    programState().LoginInfo.PeopleTable = live.PeopleTable;
    programState().LoginInfo.StatusControl = live.StatusControl;
    programState().LoginInfo.LoginDone = live.LoginDone;
    programState().LoginInfo.TabsChanged = live.TabsChanged;
    // The group is kept by name and set again through SetGroup, the same way the log-in sets it.
    programState().Permissions.SetGroup(group_);
    programState().MailInfo = mail_;
    programState().TemplateInfo = templates_;
    controlChoices().ToolBarHints = toolBarHints_;
    controlChoices().FieldHints = fieldHints_;
    controlChoices().LongHints = longHints_;
    // The lock name is held outside the session record. Without this call other users would go on
    // seeing the name of the log-in that was undone.
    kest::db::setProgramUserName(programState().LoginInfo.UserID);
}
