#pragma once
// What the detail view needs to mail its document, without widgets: the
// attachment's file name and where it is written, the subject, the text
// and which transport the user's settings choose.

#include <QString>

class TQuorNotify;
struct MailInfoType;

namespace kest::views {

// The document's name without extension: "Req" + the key for one work
// request, "ReqList" for a list of them; for other tables the key, or the
// table name capitalised ("Status") for a list. Characters a file name
// must not carry become "_"; the name is cut to 8 characters.
QString MailFileBase(bool IsLogTable, bool PrintAll, const QString& TableName, const QString& KeyText);

// Makes a new folder of its own under TempRoot (the user's private
// temporary folder) and an empty file Base.Extension in it; when that
// name cannot be made, TableName.Extension is used. Gives the file's path.
// EFOpenError when neither file can be made.
QString MakeMailFile(const QString& TempRoot, const QString& Base, const QString& TableName,
                     const QString& Extension);
// Deletes a file MakeMailFile made, and its folder once it is empty.
void RemoveMailFile(const QString& Path);

// The notification's subject: the rule's subject, followed by Caption when
// the rule appends the title, one blank between them (none is added when the
// subject is empty or ends in a blank).
QString NotifySubject(const TQuorNotify& Rule, const QString& Caption);
// The message text: one blank to force the document to be an attachment,
// else empty.
inline QString MailBodyText(bool ForceAttach)
{
    return ForceAttach ? QStringLiteral(" ") : QString();
}
// The transport of the user's settings: the notification type for
// notifications, else the mail type (1 mail program, 2 SMTP, other: off).
int MailKindOf(const MailInfoType& Info, bool Notification);
// True when that transport can be used here: SMTP with a server named, or
// the mail program hand-off available.
bool MailKindUsable(const MailInfoType& Info, bool Notification, bool MailProgramAvailable);

// The box that says why that transport cannot be used. Mail switched off,
// or SMTP without a server: "Mail Disabled", the options are to change.
// The desktop's mail program chosen with none installed: the box names the
// missing program and how to mail through SMTP instead.
struct MailUnusableBox {
    QString Caption;
    QString Text;
    QString Line;   // the same in one line, for a report of several mails
};
MailUnusableBox MailUnusableMessage(const MailInfoType& Info, bool Notification, bool MailProgramAvailable);

} // namespace kest::views
