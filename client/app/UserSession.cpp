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

void LoadUserSession(TDataSet& People)
{
    LoginInfo.UserID = People.Fields(0)->AsString();
    // Other users see this one's record locks and table uses under the
    // name they know, not the system account the program runs as.
    kest::db::setProgramUserName(LoginInfo.UserID);
    LoginInfo.FullName = People.FieldByName(fld_First_Name)->AsString() + QLatin1Char(' ') +
                         People.FieldByName(fld_Last_Name)->AsString();

    const QString group = People.FieldByName(fld_Perm)->AsString();
    Permissions.SetGroup(group);
    if (Permissions.GroupName().compare(group.trimmed(), Qt::CaseInsensitive) != 0) {
        Permissions.SetGroup(QStringLiteral("Guest"));
        ShowMsgBox(QStringLiteral("Unknown Group"),
                   QStringLiteral("The user is registered with in unknown group name: ") + group +
                       QStringLiteral("\r\rAn administrator must change the users permission.\r"
                                      "The user will be treated as a guest user.\r"
                                      "Contact your database administrator for more information."),
                   mtError, 0, mbOK);
    }

    LoginInfo.DefaultProject = People.FieldByName(fld_Default_Project)->AsString();
    const TField* profile = People.FieldByName(fld_Profile);
    // The private tab profile lives in this memo; a table without it is not a People table.
    (void)People.FieldByName(fld_Profile_Info);
    const TabSource tabs = SessionTabSource(profile->AsString(), GetFieldBits(*People.FieldByName(fld_Profile_Type), 15));
    LoginInfo.ProfileFile = tabs.File;
    LoginInfo.ProfileType = tabs.Type;

    if (SystemSettings) {
        SystemSettings->UpdateFile();
        TemplateInfo = kest::readTemplateInfo(*SystemSettings);
        MailInfo = kest::readMailInfo(*SystemSettings);
        if (Notifications != nullptr) {
            Notifications->LoadFromIni(*SystemSettings);
        }
    }

    TIniMemo own;
    own.SetText(People.FieldByName(fld_Settings)->AsString());
    ToolBarHints = own.ReadBool(QStringLiteral("Settings"), QStringLiteral("ToolBarHints"), true);
    FieldHints = own.ReadBool(QStringLiteral("Settings"), QStringLiteral("FieldHints"), true);
    LongHints = own.ReadBool(QStringLiteral("Settings"), QStringLiteral("LongHints"), true);
    LoginInfo.PrivateMail = own.ReadBool(QStringLiteral("Mail"), QStringLiteral("Private"), false);
    if (LoginInfo.PrivateMail) {
        MailInfo = kest::readMailInfo(own);
    }
    LoginInfo.PrivateTemplates = own.ReadBool(QStringLiteral("Templates"), QStringLiteral("Private"), false);
    if (LoginInfo.PrivateTemplates) {
        TemplateInfo = kest::readTemplateInfo(own);
    }
}

TabSource SessionTabSource(const QString& Profile, int ProfileType)
{
    TabSource source{Profile, ProfileType & 15};
    if (source.Type == 0) {
        source.Type = 1;
    }
    if (source.File.isEmpty() && source.Type != 2) {
        source = {DefaultTabFile, 1};
    }
    return source;
}

void LoadUserSessionAndConnect(TDataSet& People)
{
    LoadUserSession(People);
    if (WorkData) {
        WorkData->ConnectUser();
    }
}

SavedUserSession::SavedUserSession()
    : login_(LoginInfo), group_(Permissions.GroupName()), mail_(MailInfo), templates_(TemplateInfo),
      toolBarHints_(ToolBarHints), fieldHints_(FieldHints), longHints_(LongHints)
{
}

void SavedUserSession::restore() const
{
    // The session's values come back; what belongs to the running program
    // (its People table, status control, dialog and tab state) stays.
    const loginInformation live = LoginInfo;
    LoginInfo = login_;
    LoginInfo.PeopleTable = live.PeopleTable;
    LoginInfo.StatusControl = live.StatusControl;
    LoginInfo.LoginDone = live.LoginDone;
    LoginInfo.TabsChanged = live.TabsChanged;
    Permissions.SetGroup(group_);
    MailInfo = mail_;
    TemplateInfo = templates_;
    ToolBarHints = toolBarHints_;
    FieldHints = fieldHints_;
    LongHints = longHints_;
    kest::db::setProgramUserName(LoginInfo.UserID);
}
