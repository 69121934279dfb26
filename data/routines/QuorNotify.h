#pragma once
// Mail-notification rules. The rules live in section "Notify" of the shared
// settings and in one section per rule; each rule has conditions on the
// work request's fields, a subject, a body, recipients and an "append the
// title" flag. Every user may switch single rules, or all of them, off for
// himself in his settings memo. After a save the sender's side
// (TQuorNotifyList) finds the rules that match the saved record, works out
// each rule's recipients (one mail per address, none to the editing user)
// and hands each rule with recipients to its send event.

#include "data/routines/NotifyState.h"
#include "data/settings/ProgramState.h"
#include "data/views/FilterList.h"
#include "data/settings/IniMemo.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QListWidgetItem;
class TFilterTable;

// A new rule ID: the current date-time as a day serial in text ("0" when
// the clock gives no date-time). The same clock reading twice still gives
// two IDs.
QString NewNotifyID();

class TQuorNotify {
public:
    TQuorNotify();
    ~TQuorNotify();
    TQuorNotify(const TQuorNotify&) = delete;
    TQuorNotify& operator=(const TQuorNotify&) = delete;

    QString ID;              // identifies the rule across users and runs
    QString Subject;
    QString Body;
    bool AddTitle = false;   // the sender appends the request's title to the subject
    bool Enabled = true;     // the logged-in user receives this rule
    TFilterList Conditions;
    QStringList Recipients;  // the addresses of the current send
    QStringList Excluded;    // lower-case IDs of the users who switched this rule off

    // The recipients as typed: mail addresses, user IDs and "[field]"
    // references, separated by ";" or line breaks.
    const QString& MailTo() const { return mailTo_; }
    // The non-empty entries of MailTo, in order.
    const QStringList& MailToList() const { return mailToList_; }
    void SetMailTo(const QString& Text);

    // Replaces Section (and the rule's condition sections) by the rule.
    // EIniError, before anything is written, for a body with a line break.
    void SaveToIni(TIniMemo& Doc, const QString& Section) const;
    // Reads the rule from Section; a section without "ID" gives a new ID,
    // one without "AddTitle" reads True. The conditions are appended.
    void LoadFromIni(TIniMemo& Doc, const QString& Section);
    void EraseFromIni(TIniMemo& Doc, const QString& Section) const;
    // Copies ID, Enabled, Subject, Body, MailTo, AddTitle and the conditions.
    void Assign(const TQuorNotify& Source);

    // The user's own choice in his settings memo: "Notify", ID = True when
    // he switched the rule off. SaveUserSetting writes only that case.
    void SaveUserSetting(TIniMemo& UserDoc) const;
    void LoadUserSetting(TIniMemo& UserDoc);
    bool IsUserDisabled(TIniMemo& UserDoc) const;

private:
    QString mailTo_;
    QStringList mailToList_;
};

class TQuorNotifications {
public:
    TQuorNotifications();
    ~TQuorNotifications();
    TQuorNotifications(const TQuorNotifications&) = delete;
    TQuorNotifications& operator=(const TQuorNotifications&) = delete;

    bool Active = true;        // notifications are on for the logged-in user
    bool SendEnabled = false;  // the system-wide switch, "Notify", "Enabled"
    double Updated = 0;        // the change stamp this client last loaded (day serial)
    // Fired for every item a list view is filled with (the item and its rule copy).
    std::function<void(QListWidgetItem* Item, TQuorNotify* Rule)> OnAddListViewItem;

    // The table whose current record the conditions test (not owned);
    // setting it binds every rule's conditions to it.
    TFilterTable* Table() const { return table_; }
    void SetTable(TFilterTable* Table);

    int GetCount() const { return int(rules_.size()); }
    TQuorNotify* GetItem(int Index) const { return rules_.at(size_t(Index)).get(); }
    // A new rule owned by the list, appended.
    TQuorNotify* Add();
    void Clear();

    // List := the rules whose conditions match Table's current record, in
    // rule order; every rule is traced. ELogicError without a table.
    void FindMatches(QList<TQuorNotify*>& List);

    void LoadFromIni(TIniMemo& Doc);
    // While Active: replaces the stored rules by these. Always: writes SendEnabled.
    void SaveToIni(TIniMemo& Doc);
    // Erases the stored rules and empties "Count"; nothing when none are stored.
    void EraseFromIni(TIniMemo& Doc);

    // Not Active: only "Active" = False. Active: the section "Notify" holds
    // one key per rule the user switched off.
    void SaveUserSettings(TIniMemo& UserDoc);
    bool ReadUserActive(TIniMemo& UserDoc);
    void LoadUserSettings(TIniMemo& UserDoc);
    int GetEnabledCount() const;
    // Removes the (lower-cased) user ID from every rule's Excluded; an empty
    // one empties every Excluded.
    void RemoveExcludedAddress(const QString& UserID);

    void WriteUpdated(TIniMemo& Doc);
    // The stored change stamp, read fresh from the file; 0 when there is none.
    double ReadUpdated(TIniMemo& Doc);
    // Moves the stored stamp on, so every client that loaded the rules
    // before sees a different stamp and loads them again.
    void BumpUpdated(TIniMemo& Doc);

private:
    std::vector<std::unique_ptr<TQuorNotify>> rules_;
    TFilterTable* table_ = nullptr;
};
