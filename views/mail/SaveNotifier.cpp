#include "SaveNotifier.h"

#include "MailUtil.h"

#include "client/app/AppRoutines.h"
#include "client/app/NotifySettings.h"
#include "client/app/StartupConfig.h"
#include "client/app/UserTempDir.h"
#include "client/detail/SaveNotifyHook.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "data/views/QuorNotifyList.h"
#include "platform/db/Field.h"
#include "platform/mail/MailProgram.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Exceptions.h"
#include "views/templates/PrintViewForm.h"
#include "views/templates/TemplateImages.h"

#include <QFile>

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
    explicit CurrentRule(TQuorNotify& Rule) { CurrentNotify = &Rule; }
    ~CurrentRule() { CurrentNotify = nullptr; }
    CurrentRule(const CurrentRule&) = delete;
    CurrentRule& operator=(const CurrentRule&) = delete;
};

} // namespace

void CheckNotifications(TFilterTable& TabLog, const QString& Caption)
{
    TraceLine(QStringLiteral("Check Notifications"), Caption);
    ReloadNotifications();
    if (!Notifications->SendEnabled) {
        return;
    }
    TQuorNotifyList& list = *NotifyList;
    list.Table = &TabLog;
    list.UserID = LoginInfo.UserID;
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
        if (!Result.isEmpty() && LoginInfo.PeopleTable != nullptr) {
            GetPersonField(*LoginInfo.PeopleTable, Result, fld_Email, mail);
        }
        Result = mail.trimmed();
    }
}

void SendNotification(TFilterTable& TabLog, TQuorNotify& Rule)
{
    const CurrentRule current(Rule);
    TraceLine(notifyTopic, QStringLiteral("Call Send Notification"));
    MailNotification(TabLog, GetWorkRequestTitle(TabLog));
}

void MailNotification(TFilterTable& TabLog, const QString& Caption)
{
    const TQuorNotify* rule = CurrentNotify;
    if (rule == nullptr) {
        throw ELogicError(QStringLiteral("No notification rule is being sent."));
    }
    const int kind = MailInfo.NotifyType;
    if (kind != 1 && kind != 2) {
        throw Exception(QStringLiteral("Mail is disabled."));
    }
    if (rule->Recipients.isEmpty()) {
        throw Exception(QStringLiteral("No email address is defined for the notification."));
    }

    TPrintViewForm form;
    TPrintViewLogic& logic = form.Logic;
    logic.Action = paNotify;
    logic.Layout = 1;
    logic.RecordKey = TabLog.Fields(0)->AsString();
    logic.Caption = Caption;
    logic.RequestedTemplate = TemplateInfo.NotifyTemplate;
    form.PrintDetail1.SetTemplateDir(PrintTemplateDir);
    form.SetSource(TabLog);
    if (!form.TimerShowInfo()) {
        throw Exception(QStringLiteral("The notification could not be rendered."));
    }

    const QString dir = TempDir.isEmpty() ? kest::shell::privateTempDir() : TempDir;
    const QString file = TPrintViewLogic::MakeOpenFile(dir, QStringLiteral("Req") + logic.RecordKey,
                                                       form.PrintDetail1.TemplateExtension());
    QStringList attachments;
    QStringList lines = form.PrintDetail1.Output;
    if (TemplateInfo.NotifyImages) {
        kest::views::ListLocalImages(lines, attachments, form.PrintDetail1.TemplateDir());
        attachments.sort();
        attachments.removeDuplicates();
    } else {
        QStringList stripped;
        kest::views::StripLocalImages(lines, stripped);
        lines = stripped;
    }
    kest::writeFileAtomically(file, lines.join(u'\n').toUtf8());
    attachments.prepend(file);

    const QString text = TemplateInfo.NotifyAttach ? QStringLiteral(" ") : QString();
    const QString subject = rule->AddTitle ? rule->Subject + Caption : rule->Subject;
    TraceLine(notifyTopic, QStringLiteral("Send Notification"));
    if (kind == 2) {
        SendMailSMTP(rule->Recipients.join(u'\n'), subject, text, false, &attachments);
        TraceLine(notifyTopic, QStringLiteral("SMTP Mail Sent"));
    } else {
        kest::mail::TEmail email;
        email.ShowDialog = false;
        email.Recipient = rule->Recipients;
        email.Subject = subject;
        email.Text = text;
        email.Attachment = attachments;
        const int result = email.Send();
        if (result != kest::mail::SUCCESS_SUCCESS) {
            throw Exception(QStringLiteral("The mail program refused the message (code %1).").arg(result));
        }
        TraceLine(notifyTopic, QStringLiteral("Mapi Mail Sent"));
    }
    QFile::remove(file);
}

void InstallSaveNotifier()
{
    SetSaveNotificationHandler(CheckNotifications);
}
