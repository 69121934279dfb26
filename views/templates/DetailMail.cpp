/*
 * Prepares the parts of a mail that do not need a window. MailFileBase makes a short name,
 * MakeMailFile turns it into an empty file in a fresh folder, and RemoveMailFile takes both away
 * again once the caller is done. The remaining functions read the notification rule and the mail
 * settings; MailKindOf picks the setting for them, so the check and the message speak of the same
 * transport.
 */
#include "DetailMail.h"

#include "client/app/MailRule.h"
#include "data/settings/Globals.h"
#include "data/routines/QuorNotify.h"
#include "platform/sys/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace kest::views {

namespace {

// Only letters, digits, "-" and "_" reach the file name: a key may hold
// anything, and the name must stay inside the folder made for it.
QString safeName(const QString& Text)
{
    QString name;
    for (const QChar c : Text) {
        // The limit of 128 is needed because isLetterOrNumber also accepts accented letters. Each
        // character gives one character: "A/12.b" becomes "A_12_b".
        name += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'-' || c == u'_' ? c : QChar(u'_');
    }
    return name;
}

bool makeEmpty(const QString& Path)
{
    // The file is closed again when this object goes, leaving an empty file to be filled later.
    QFile file(Path);
    // A name already there (a key spelled like another) is not overwritten.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

} // namespace

QString MailFileBase(bool IsLogTable, bool PrintAll, const QString& TableName, const QString& KeyText)
{
    QString name;
    if (PrintAll) {
        // "STATUS" and "status" both give "Status".
        name = IsLogTable ? QStringLiteral("ReqList") : TableName.left(1).toUpper() + TableName.mid(1).toLower();
    } else {
        name = (IsLogTable ? QStringLiteral("Req") : QString()) + KeyText;
    }
    // The prefix counts towards the eight: key "1234567" gives "Req12345". Two long keys can
    // therefore share a name, which the separate folders keep apart.
    name = safeName(name).left(8);
    return name.isEmpty() ? QStringLiteral("Detail") : name;
}

QString MakeMailFile(const QString& TempRoot, const QString& Base, const QString& TableName, const QString& Extension)
{
    // The X characters are replaced by a unique ending.
    QTemporaryDir dir(QDir(TempRoot).filePath(QStringLiteral("mail-XXXXXX")));
    if (!dir.isValid()) {
        throw EFOpenError(QStringLiteral("Cannot create a folder in %1: %2")
                                .arg(QDir::toNativeSeparators(TempRoot), dir.errorString()));
    }
    // Without this the folder would be deleted on return, with the file in it. From here on a
    // failure has to remove the folder itself.
    dir.setAutoRemove(false);
    const QString ext = safeName(Extension);
    const QString suffix = ext.isEmpty() ? QString() : u'.' + ext;
    QString path = dir.filePath(Base + suffix);
    if (makeEmpty(path)) {
        return path;
    }
    QString table = safeName(TableName);
    path = dir.filePath((table.isEmpty() ? QStringLiteral("Detail") : table) + suffix);
    if (makeEmpty(path)) {
        return path;
    }
    // No file was made, so the folder is empty and rmdir can take it.
    QDir().rmdir(dir.path());
    throw EFOpenError(QStringLiteral("Cannot create %1").arg(QDir::toNativeSeparators(path)));
}

void RemoveMailFile(const QString& Path)
{
    QFile::remove(Path);
    // rmdir refuses a folder that still holds something, so other files in it survive.
    QDir().rmdir(QFileInfo(Path).path());
}

QString NotifySubject(const TQuorNotify& Rule, const QString& Caption)
{
    if (!Rule.AddTitle) {
        return Rule.Subject;
    }
    // "Changed:" and "Changed: " both read "Changed: 6 Title".
    const bool separated = Rule.Subject.isEmpty() || Rule.Subject.back().isSpace();
    return Rule.Subject + (separated ? QString() : QStringLiteral(" ")) + Caption;
}

int MailKindOf(const MailInfoType& Info, bool Notification)
{
    return Notification ? Info.NotifyType : Info.MailType;
}

bool MailKindUsable(const MailInfoType& Info, bool Notification, bool MailProgramAvailable)
{
    // The copy carries the chosen kind in MailType for MailUsable to judge; the caller's settings
    // stay as they are.
    MailInfoType used = Info;
    used.MailType = MailKindOf(Info, Notification);
    return MailUsable(used, MailProgramAvailable);
}

MailUnusableBox MailUnusableMessage(const MailInfoType& Info, bool Notification, bool MailProgramAvailable)
{
    // This does not test whether mail works: call it after MailKindUsable gave false. Kind 2 and
    // kinds that switch mail off both end in the general box below.
    if (MailKindOf(Info, Notification) == 1 && !MailProgramAvailable) {
        // The options chose the desktop's mail program rightly: what is
        // wrong is the system, and the options only offer a way round it.
        const QString smtp = QStringLiteral("in Tools > Options..., Mail Settings, set %1 to \"SMTP Mail\" and enter "
                                            "the SMTP Server")
                                 .arg(Notification ? QStringLiteral("Notification Type") : QStringLiteral("Email Type"));
        return {QStringLiteral("No Mail Program"),
                QStringLiteral("Mail cannot be sent: no desktop mail program is installed.\r\r"
                               "The program xdg-email (package xdg-utils), which opens a new message in your "
                               "mail program, was not found, nor a sendmail program.\r\r"
                               "Install xdg-utils, or send mail through an SMTP server: ")
                    + smtp + u'.',
                QStringLiteral("No desktop mail program is installed (xdg-email, package xdg-utils); to send "
                               "through an SMTP server, ")
                    + smtp + u'.'};
    }
    return {QStringLiteral("Mail Disabled"),
            QStringLiteral("Mail is disabled.\r\rYou must change your options\rto enable Mail before you can send "
                           "mail.\r\r"),
            QStringLiteral("Mail is disabled.")};
}

} // namespace kest::views
