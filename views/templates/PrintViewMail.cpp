// The detail view's mail: the rendered document goes out as an attached
// file, through the mail program or SMTP as the user's settings say.

#include "DetailMail.h"
#include "PrintViewForm.h"
#include "TemplateImages.h"

#include "client/app/ClientSeams.h"
#include "client/app/StartupConfig.h"
#include "client/app/UserTempDir.h"
#include "controls/bars/SpeedBtn.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "platform/mail/MailMessage.h"
#include "platform/mail/MailProgram.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/HandedFiles.h"

#include <QStringList>
#include <algorithm>

using namespace kest::views;

int TPrintViewForm::MailKind() const
{
    return MailKindOf(programState().MailInfo, Logic.Action == paNotify);
}

bool TPrintViewForm::CheckMailEnabled()
{
    if (MailKindUsable(programState().MailInfo, Logic.Action == paNotify, kest::mail::MAPIAvailable())) {
        return true;
    }
    ShowMailDisabled(Logic.Action == paNotify);
    return false;
}

void TPrintViewForm::ShowMailDisabled(bool Notification)
{
    const MailUnusableBox box = MailUnusableMessage(programState().MailInfo, Notification, kest::mail::MAPIAvailable());
    ShowMsgBox(box.Caption, box.Text, mtError, 0, mbOK);
}

void TPrintViewForm::MakeMailFileName(QString& FileName)
{
    const QString table = shownTableName();
    const QString ext = PrintDetail1.TemplateFile.isEmpty() ? QStringLiteral("rtf") : PrintDetail1.TemplateExtension();
    const QString temp = clientState().TempDir.isEmpty() ? kest::shell::privateTempDir() : clientState().TempDir;
    // The file may outlive this call (a mail program reads it later), so it
    // goes where the next start removes what a crash left.
    const QString root = kest::handedFilesFolder(temp);
    FileName = MakeMailFile(root, MailFileBase(Logic.IsLogTable, Logic.PrintAll(), table, Logic.RecordKey), table, ext);
}

void TPrintViewForm::MailButtonClick()
{
    if (MailButton) {
        MailButton->SetDown(true);
    }
    struct Up {
        TSpeedBtn* button;
        ~Up()
        {
            if (button) {
                button->SetDown(false);
            }
        }
    } up{MailButton};
    QString file;
    // The mail program's hand-off removes the file itself once it is done.
    bool removeFile = true;
    try {
        MakeMailFileName(file);
        QStringList attachments;
        QStringList lines;
        if (SendImages) {
            ListLocalImages(PrintDetail1.Output, attachments, PrintDetail1.TemplateDir());
            std::sort(attachments.begin(), attachments.end());
            attachments.removeDuplicates();
            lines = PrintDetail1.Output;
        } else {
            StripLocalImages(PrintDetail1.Output, lines);
        }
        kest::writeFileAtomically(file, lines.join(u'\n').toUtf8());
        attachments.prepend(file);
        const QString text = MailBodyText(ForceAttach);
        const bool notification = Logic.Action == paNotify;
        QString to;
        QString subject = Logic.Caption;
        if (notification) {
            TraceLine(QStringLiteral("Notify"), QStringLiteral("Send Notification"));
            to = NotifyRecipients;
            subject = NotifySubjectText;
        }
        switch (MailKind()) {
        case 1: {
            if (!CheckMailEnabled()) {
                break;
            }
            kest::mail::TEmail email;
            email.ShowDialog = !notification;
            email.Recipient = to.split(u'\n', Qt::SkipEmptyParts);
            // Cut on a character boundary, never inside a surrogate pair.
            email.Subject = kest::mail::HeaderText(subject);
            email.Text = text;
            email.Attachment = attachments;
            // The user's mail program reads the file after Send returns: it
            // goes once the program is done, and stays (as any failed mail's
            // file does) when the program ends without taking the message.
            email.OnProgramEnd = [file](const QString& Reason) {
                if (Reason.isEmpty()) {
                    RemoveMailFile(file);
                } else {
                    ShowMailNotSent(Reason);
                }
            };
            // A hand-off that did not happen is a failed mail, not a sent one.
            const int result = email.Send();
            if (result != kest::mail::SUCCESS_SUCCESS) {
                const QString reason = email.errorString();
                throw Exception(reason.isEmpty()
                                    ? QStringLiteral("The mail program did not take the message (code %1).").arg(result)
                                    : reason);
            }
            removeFile = false;
            TraceLine(QStringLiteral("Notify"), QStringLiteral("Mapi Mail Sent"));
            break;
        }
        case 2:
            if (!CheckMailEnabled()) {
                break;
            }
            if (!kest::clientSeams().SendSmtpMail) {
                throw Exception(QStringLiteral("Mail through SMTP is not available."));
            }
            kest::clientSeams().SendSmtpMail(to, subject, text, !notification, &attachments);
            TraceLine(QStringLiteral("Notify"), QStringLiteral("SMTP Mail Sent"));
            break;
        default:
            CheckMailEnabled();
            break;
        }
    } catch (const std::exception& e) {
        up.button = nullptr;
        if (MailButton) {
            MailButton->SetDown(false);
        }
        ShowMailNotSent(QString::fromUtf8(e.what()));
        throw;
    }
    if (removeFile) {
        RemoveMailFile(file);
    }
}

void TPrintViewForm::ShowMailNotSent(const QString& Reason)
{
    TraceLine(QStringLiteral("Mail Not Sent"), Reason);
    // The reason is shown too: a refused address is something the user can mend.
    ShowMsgBox(QStringLiteral("Mail Not Sent"), QStringLiteral("Unable to send mail.\r\r") + Reason, mtError, 0, mbOK);
}
