/*
 * Rebuilds the notification rules when their stamp in the shared settings differs from the loaded
 * one, then applies people's own choices to them. ReloadNotifications loads the rules and walks
 * the People table, handing each record to LoadUserNotifySettings, which adds the user to the
 * exclusions of the rules that person does not want. Both work on the one shared notification
 * state.
 */
#include "NotifySettings.h"

#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/routines/DBIUtils.h"
#include "data/views/FilterTable.h"
#include "data/routines/QuorNotify.h"
#include "data/routines/QuorNotifyList.h"
#include "data/tables/KestDB.h"
#include "platform/db/Field.h"
#include "platform/sys/Exceptions.h"

namespace {

// Bit 15 of the People record's profile type: the person keeps notification
// choices of their own.
constexpr int personalNotifyBit = 0x8000;

} // namespace

void ReloadNotifications()
{
    if (notifyState().Notifications == nullptr || notifyState().NotifyList == nullptr || !programState().SystemSettings
        || programState().LoginInfo.PeopleTable == nullptr) {
        throw ELogicError(QStringLiteral("The notification rules cannot be reloaded before the log-in."));
    }
    // Read before the rules and stored after the last person, so a failure on the way keeps the
    // old stamp and the next call loads again.
    const double stamp = notifyState().Notifications->ReadUpdated(*programState().SystemSettings);
    if (stamp == notifyState().Notifications->Updated) {
        return;
    }
    TraceLine(QStringLiteral("Load Notification"), QStringLiteral("Notification Changed"));
    // The last send's matches point into the rules about to be replaced.
    notifyState().NotifyList->Matches.clear();
    notifyState().NotifyList->Addressed.clear();
    notifyState().Notifications->LoadFromIni(*programState().SystemSettings);
    // The empty ID clears the exclusions of every rule before the loop fills them again.
    notifyState().Notifications->RemoveExcludedAddress(QString());

    TFilterTable& people = *programState().LoginInfo.PeopleTable;
    SetInactiveRange(people, QString(), 0);
    for (people.First(); !people.Eof(); people.Next()) {
        LoadUserNotifySettings(*people.FieldByName(fld_Profile_Type), *people.FieldByName(fld_Settings));
    }
    notifyState().Notifications->Updated = stamp;
}

void LoadUserNotifySettings(TField& ProfileType, TField& Settings)
{
    // The user ID is the record's first field, reached through the data set of the profile-type
    // field.
    const QString user = ProfileType.DataSet()->Fields(0)->AsString().toLower();
    // An empty ID would empty every rule's exclusions.
    if (user.isEmpty()) {
        return;
    }
    // Removed before the bit is tested, so a person who gave up personal choices is no longer
    // excluded, and a repeated call adds no duplicate.
    notifyState().Notifications->RemoveExcludedAddress(user);
    TIniMemo& doc = notifyState().NotifyList->UserSettings;
    doc.MemoField = &Settings;
    // A profile type of 32769 has the bit set and goes on; 5 does not, and the person then stays
    // in every rule.
    if ((ProfileType.AsInteger() & personalNotifyBit) == 0) {
        return;
    }
    doc.LoadFromField();
    const bool active = notifyState().Notifications->ReadUserActive(doc);
    for (int i = 0; i < notifyState().Notifications->GetCount(); ++i) {
        TQuorNotify* rule = notifyState().Notifications->GetItem(i);
        // Someone who switched notification off altogether is excluded from every rule, whatever
        // the single rules say.
        if (!active || rule->IsUserDisabled(doc)) {
            rule->Excluded.append(user);
        }
    }
}
