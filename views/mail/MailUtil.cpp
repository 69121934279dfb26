/*
 * Builds and sends mail from the program's login and mail settings, and looks up people's
 * addresses in the shared People table. SendMailSMTP either fills the mail window or makes a
 * client and goes through SendSMTPMessage, which collects the message, sets the server and sends.
 * GetPersonField serves both the sender's address and ResolveAddresses; it may move the People
 * table to another record and index, so callers must not count on its position.
 */
#include "MailUtil.h"

#include "SMTPForm.h"

#include "data/services/GeneralUtils.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/tables/KestDB.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "data/views/FilterTable.h"
#include "controls/combos/QuorAddrBox.h"
#include "controls/edits/QuorEdit.h"
#include "controls/edits/QuorMemo.h"
#include "platform/ui/Dialogs.h"

using kest::mail::EMailError;
using kest::mail::HeaderText;
using kest::mail::SmtpResult;
using kest::mail::TMailMessage;
using kest::mail::TSmtpClient;

namespace {
const QString smtpTopic = QStringLiteral("SMTP");
}

void SetAddressList(QStringList& AddressList, const QString& Text)
{
    SplitAddresses(AddressList, Text);
    // Doubled or trailing separators must not become recipients: "anna;;ben" leaves two entries.
    AddressList.removeAll(QString());
}

void GetPersonField(TTable& People, const QString& UserID, const QString& FieldName, QString& Value)
{
    // Cleared first, so that each early return below means an empty value.
    Value.clear();
    TField* field = People.FindField(FieldName);
    if (field == nullptr || !People.Active()) {
        return;
    }
    // When the table already stands on the user, compared by its first field without regard to
    // case, the search is skipped and index and range stay as they are.
    const bool onRecord = !People.IsEmpty() && People.Fields(0)->AsString().compare(UserID, Qt::CaseInsensitive) == 0;
    if (!onRecord) {
        People.SetIndexName(idx_ALL_IDX);
        // A range left on the table could hide the user from FindKey.
        People.CancelRange();
        bool found = false;
        // The index begins with a flag ahead of the user ID, so the key needs a value for it. The
        // user is tried under 0, then 1, then null, and the first match wins.
        for (const QVariant& flag : {QVariant(0), QVariant(1), QVariant()}) {
            if (People.FindKey({flag, UserID})) {
                found = true;
                break;
            }
        }
        if (!found) {
            return;
        }
    }
    if (field->DataType() == ftString || field->DataType() == ftMemo) {
        Value = field->AsString();
    } else {
        Value = field->AsVariant().toString();
    }
}

void ResolveAddresses(const QString& Text, QString& Result)
{
    QStringList entries;
    SplitAddresses(entries, Text);
    entries.removeAll(QString());
    if (programState().LoginInfo.PeopleTable != nullptr) {
        for (QString& entry : entries) {
            // An entry with "@" is taken as an address already. A user ID that is unknown or has
            // no mail address stays in the list as typed.
            if (entry.contains(u'@')) {
                continue;
            }
            QString mail;
            GetPersonField(*programState().LoginInfo.PeopleTable, entry, fld_Email, mail);
            if (!mail.trimmed().isEmpty()) {
                entry = mail.trimmed();
            }
        }
    }
    JoinAddresses(entries, nullptr, Result);
}

SmtpResult SendSMTPMessage(TSmtpClient& SMTP, const QString& To, const QString& CC, const QStringList* Attachments,
                           const QString& Attachment, const QString& Body, const QString& Subject, const QString& BCC)
{
    TraceLine(smtpTopic, QStringLiteral("Set Mail Message Property"));
    TMailMessage message;
    SetAddressList(message.To, To);
    SetAddressList(message.CC, CC);
    SetAddressList(message.BCC, BCC);

    message.SenderName = HeaderText(programState().LoginInfo.UserID);
    QString address;
    if (programState().LoginInfo.PeopleTable != nullptr) {
        GetPersonField(*programState().LoginInfo.PeopleTable, programState().LoginInfo.UserID, fld_Email, address);
    }
    // The full name stands in for a missing mail address; only when that is empty too is the
    // message refused, before the server is contacted.
    if (address.trimmed().isEmpty()) {
        address = programState().LoginInfo.FullName;
    }
    message.SenderAddress = HeaderText(address).trimmed();
    if (message.SenderAddress.isEmpty()) {
        throw EMailError(QStringLiteral("The mail cannot be sent: user %1 has no mail address.")
                             .arg(programState().LoginInfo.UserID));
    }
    message.Subject = HeaderText(Subject);
    // Only the low byte of the setting counts: 257 (0x101) masks to 1 and gives UU, 256 masks to 0
    // and gives Mime.
    message.AttachEncoding =
        (programState().MailInfo.SMTPEncoding & 0xff) == 1 ? kest::mail::Encoding::UU : kest::mail::Encoding::Mime;
    message.Body = Body;

    // A list that is given but empty still wins, so the single Attachment is then ignored.
    if (Attachments != nullptr) {
        for (int i = 0; i < Attachments->size(); ++i) {
            TraceLine(smtpTopic, QStringLiteral("Attachment %1: %2").arg(i).arg(Attachments->at(i)));
            message.Attachments << Attachments->at(i);
        }
    } else if (!Attachment.isEmpty()) {
        TraceLine(smtpTopic, QStringLiteral("Attachment:") + Attachment);
        message.Attachments << Attachment;
    }

    TraceLine(smtpTopic, QStringLiteral("STMP Address: %1").arg(quintptr(&SMTP)));
    TraceLine(smtpTopic, QStringLiteral("Set Server: ") + programState().MailInfo.SMTPServer);
    SMTP.Server = programState().MailInfo.SMTPServer;
    TraceLine(smtpTopic, QStringLiteral("Send Mail"));
    // A failed send comes back as a result and is not thrown here; the caller has to check ok().
    const SmtpResult result = SMTP.Send(message);
    if (result.ok()) {
        TraceLine(smtpTopic, QStringLiteral("Mail Sent"));
    } else {
        TraceLine(smtpTopic, QStringLiteral("Mail Not Sent: ") + SmtpFailureText(result));
    }
    return result;
}

QString SmtpFailureText(const SmtpResult& Result)
{
    if (Result.Status == SmtpResult::Rejected) {
        return QStringLiteral("Cannot send mail to: ") + Result.RejectedAddress + u'\r' + Result.ServerReply
               + QStringLiteral("\r\r");
    }
    return Result.Message;
}

void SendMailSMTP(const QString& To, const QString& Subject, const QString& Body, bool ShowDialog,
                  const QStringList* Attachments)
{
    // The window takes over from here. The result of ShowModal is not passed on, so the caller
    // does not learn whether the mail was sent.
    if (ShowDialog) {
        TSMTPForm form;
        form.ToEdit->SetAddressText(To);
        form.SubjectEdit->setText(Subject);
        form.BodyMemo->setPlainText(Body);
        if (Attachments != nullptr) {
            for (const QString& file : *Attachments) {
                form.AddAttachment(file);
            }
        }
        form.ShowModal();
        return;
    }
    TSmtpClient client;
    // Set here because SendSMTPMessage fills in only the server of the client it is given.
    client.Timeout = programState().MailInfo.SMTPTimout;
    const SmtpResult result = SendSMTPMessage(client, To, QString(), Attachments, QString(), Body, Subject, QString());
    if (!result.ok()) {
        throw EMailError(SmtpFailureText(result));
    }
}
