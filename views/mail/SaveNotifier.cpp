#include "SaveNotifier.h"

#include "MailUtil.h"

#include "client/app/AppRoutines.h"
#include "client/app/ClientSeams.h"
#include "client/app/NotifySettings.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "data/routines/QuorNotifyList.h"
#include "platform/db/Field.h"
#include "platform/mail/MailProgram.h"
#include "platform/sys/Exceptions.h"
#include "views/templates/DetailMail.h"
#include "views/templates/PrintViewForm.h"

namespace {

const QString notifyTopic = QStringLiteral("Notify");

// One address per field: a value that could be read as several would let
// whoever edits the request add recipients of their own.
bool holdsOneAddress(const QString& Value)
{
    for (const QChar c : Value) {
        if (c == u'\r' || c == u'\n' || c == u',' || c == u';') {
            return false;
        }
    }
    return true;
}

// Resets CurrentNotify however the send ends.
struct CurrentRule {
    explicit CurrentRule(TQuorNotify& Rule) { notifyState().CurrentNotify = &Rule; }
    ~CurrentRule() { notifyState().CurrentNotify = nullptr; }
    CurrentRule(const CurrentRule&) = delete;
    CurrentRule& operator=(const CurrentRule&) = delete;
};

} // namespace

void CheckNotifications(TFilterTable& TabLog, const QString& Caption)
{
    TraceLine(QStringLiteral("Check Notifications"), Caption);
    ReloadNotifications();
    if (!notifyState().Notifications->SendEnabled) {
        return;
    }
    TQuorNotifyList& list = *notifyState().NotifyList;
    list.Table = &TabLog;
    list.UserID = programState().LoginInfo.UserID;
    list.OnAddAddress = [&TabLog](QString& Address, QString& Result) { ResolveRecipient(TabLog, Address, Result); };
    list.SendMail = [&TabLog](TQuorNotify& Rule) { SendNotification(TabLog, Rule); };
    list.SendNotifications();
    if (list.Failures.isEmpty()) {
        return;
    }
    QStringList lines;
    for (const TNotifyFailure& failure : std::as_const(list.Failures)) {
        lines << u'"' + failure.Subject + QStringLiteral("\": ") + failure.Message;
    }
    ShowMsgBox(QStringLiteral("Notification Not Sent"),
               QStringLiteral("The work request was saved, but these notifications were not sent:\r\r") +
                   lines.join(u'\r'),
               mtError, 0, mbOK);
}

void ResolveRecipient(TDataSet& TabLog, QString& Address, QString& Result)
{
    Result = Address;
    if (Address.contains(u'@')) {
        return;
    }
    if (Address.startsWith(u'[') && Address.indexOf(u']') == Address.size() - 1) {
        QString name = Address.mid(1, Address.size() - 2);
        ConvertFieldName(name);
        TField* field = TabLog.FieldByName(name);
        const QString value = field->AsString().trimmed();
        if (!holdsOneAddress(value)) {
            throw Exception(QStringLiteral("The field \"") + field->DisplayLabel() +
                            QStringLiteral("\" holds more than one address."));
        }
        Address = value;
        Result = value;
    }
    if (!Result.contains(u'@')) {
        QString mail;
        if (!Result.isEmpty() && programState().LoginInfo.PeopleTable != nullptr) {
            GetPersonField(*programState().LoginInfo.PeopleTable, Result, fld_Email, mail);
        }
        Result = mail.trimmed();
    }
}

void SendNotification(TFilterTable& TabLog, TQuorNotify& Rule)
{
    const CurrentRule current(Rule);
    TraceLine(notifyTopic, QStringLiteral("Call Send Notification"));
    // The detail view would show "Mail Disabled" once per rule and return as
    // if it had sent; as a failure of the rule it reaches the one report.
    const bool programAvailable = kest::mail::MAPIAvailable();
    if (!kest::views::MailKindUsable(programState().MailInfo, true, programAvailable)) {
        throw Exception(kest::views::MailUnusableMessage(programState().MailInfo, true, programAvailable).Line);
    }
    // The view is never shown for a notification, so there is nothing for
    // an edit callback to do. Its caption is the mail's subject line: the ID
    // and the title with one blank between them, as a subject reads.
    const QString id = TabLog.Fields(0)->AsString();
    ShowDetailView(TabLog, id, QString(), paNotify, 1, {}, id + u' ' + TabLog.FieldByName(fld_Title)->AsString());
}

void InstallSaveNotifier()
{
    kest::changeClientSeams().CheckNotifications = CheckNotifications;
}
