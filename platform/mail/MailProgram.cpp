#include "MailProgram.h"

#include "MailMessage.h"
#include "MimeBuilder.h"
#include "platform/sys/Seams.h"

#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>

namespace kest::mail {

namespace {
constexpr int MaxLines = 100000;
}

QString InteractiveMailProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
}

QString SilentMailProgram()
{
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("sendmail"));
    if (!onPath.isEmpty()) {
        return onPath;
    }
    return QStandardPaths::findExecutable(QStringLiteral("sendmail"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/lib")});
}

namespace {

// What the last search of PATH found. Windows ask whether mail can be sent
// each time they enable their commands (several times per save), and each
// search stats every folder of PATH; the answer is kept for the PATH it was
// found on. A send searches again and refreshes it, so a mail program
// installed or removed since shows up at the latest when mail is sent.
struct FoundPrograms {
    QMutex lock;
    bool known = false;
    QByteArray path;
    bool available = false;
};

FoundPrograms& foundPrograms()
{
    static FoundPrograms found;
    return found;
}

struct MailPrograms {
    QString interactive, silent;
    bool any() const { return !interactive.isEmpty() || !silent.isEmpty(); }
};

// Searches PATH (and the usual places) and keeps the answer for this PATH.
MailPrograms searchPrograms()
{
    const QByteArray path = qgetenv("PATH");
    const MailPrograms programs{InteractiveMailProgram(), SilentMailProgram()};
    FoundPrograms& found = foundPrograms();
    const QMutexLocker locker(&found.lock);
    found.known = true;
    found.path = path;
    found.available = programs.any();
    return programs;
}

} // namespace

bool MAPIAvailable()
{
    {
        FoundPrograms& found = foundPrograms();
        const QMutexLocker locker(&found.lock);
        if (found.known && found.path == qgetenv("PATH")) {
            return found.available;
        }
    }
    return searchPrograms().any();
}

void TEmail::CheckMAPI() const
{
    if (!MAPIAvailable()) {
        throw EMAPIunavailable();
    }
}

int TEmail::Logon()
{
    CheckMAPI();
    return SUCCESS_SUCCESS;
}

int TEmail::Logoff()
{
    CheckMAPI();
    return SUCCESS_SUCCESS;
}

QStringList TEmail::Recipients(const QStringList& Lines)
{
    QStringList out;
    for (const QString& line : Lines) {
        QString r = HeaderText(line).trimmed();
        const int open = r.indexOf(u'[');
        const int close = r.indexOf(u']');
        if (open >= 0 && close >= 0) {
            // A literal address in brackets: the first "[" and the first "]" go.
            r.remove(std::max(open, close), 1);
            r.remove(std::min(open, close), 1);
            r = r.trimmed();
        }
        if (!r.isEmpty()) {
            out << r;
        }
    }
    return out;
}

QStringList TEmail::InteractiveArguments() const
{
    // Every recipient is the value of an option ("--to address"), so an
    // address that starts with "-" is never read as an option itself.
    QStringList args{QStringLiteral("--utf8")};
    const QString subject = HeaderText(Subject);
    if (!subject.isEmpty()) {
        args << QStringLiteral("--subject") << subject;
    }
    if (!Text.isEmpty()) {
        args << QStringLiteral("--body") << Text;
    }
    for (const QString& a : Recipients(CC)) {
        args << QStringLiteral("--cc") << a;
    }
    for (const QString& a : Recipients(Bcc)) {
        args << QStringLiteral("--bcc") << a;
    }
    for (const QString& f : Attachment) {
        args << QStringLiteral("--attach") << QFileInfo(f).absoluteFilePath();
    }
    for (const QString& a : Recipients(Recipient)) {
        args << QStringLiteral("--to") << a;
    }
    return args;
}

QStringList TEmail::SilentArguments() const
{
    // -i: a line of one "." does not end the message; recipients follow "--".
    QStringList args{QStringLiteral("-i")};
    if (Acknowledge) {
        args << QStringLiteral("-N") << QStringLiteral("success,failure");
    }
    args << QStringLiteral("--");
    args << Recipients(Recipient) << Recipients(CC) << Recipients(Bcc);
    return args;
}

int TEmail::fail(int result, const QString& reason)
{
    error_ = reason;
    return result;
}

namespace {

// Why a mail program did not take the message, for the user.
QString endReason(const QString& program, const ProgramEnd& end)
{
    const QString name = QFileInfo(program).fileName();
    QString reason = end.crashed ? QStringLiteral("The mail program %1 stopped unexpectedly.").arg(name)
                                 : QStringLiteral("The mail program %1 ended with exit status %2.").arg(name).arg(end.exitCode);
    if (!end.errorOutput.isEmpty()) {
        reason += QStringLiteral("\r\r") + end.errorOutput;
    }
    return reason;
}

} // namespace

int TEmail::Send()
{
    error_.clear();
    // Sending searches PATH afresh (and refreshes what availability checks
    // answer), so it never hands mail to a program that has gone.
    const MailPrograms programs = searchPrograms();
    if (!programs.any()) {
        throw EMAPIunavailable();
    }
    const QString& interactive = programs.interactive;
    const QString& silent = programs.silent;
    if (Recipient.size() + CC.size() + Bcc.size() > MaxLines) {
        return fail(MAPI_E_TOO_MANY_RECIPIENTS, QStringLiteral("The message has too many recipients."));
    }
    if (Attachment.size() > MaxLines) {
        return fail(MAPI_E_TOO_MANY_FILES, QStringLiteral("The message has too many attachments."));
    }
    for (const QString& f : Attachment) {
        if (!QFileInfo(f).isFile()) {
            return fail(MAPI_E_ATTACHMENT_NOT_FOUND, QStringLiteral("The attachment cannot be found: ") + f);
        }
    }
    const bool noRecipient = Recipients(Recipient).isEmpty() && Recipients(CC).isEmpty() && Recipients(Bcc).isEmpty();
    // With nobody to send to, the user addresses the message in the mail program.
    if ((ShowDialog || noRecipient || silent.isEmpty()) && !interactive.isEmpty()) {
        return sendInteractive(interactive);
    }
    if (noRecipient || silent.isEmpty()) {
        return fail(MAPI_E_FAILURE, QStringLiteral("No desktop mail program (xdg-email) is installed to open the message."));
    }
    return sendSilent(silent);
}

int TEmail::sendInteractive(const QString& program)
{
    // The mail program reads the attachments after this returns, maybe long
    // after: the caller learns through OnProgramEnd when they may go, and
    // the user learns of a program that ended without taking the message.
    auto ended = [program, notify = OnProgramEnd](const ProgramEnd& end) {
        if (notify) {
            notify(end.failed() ? endReason(program, end) : QString());
        }
    };
    const StartResult started = kest::startWatchedProgram(program, InteractiveArguments(), std::move(ended));
    if (!started.started) {
        return fail(MAPI_E_FAILURE, QStringLiteral("The mail program %1 could not be started: %2")
                                        .arg(QFileInfo(program).fileName(), started.message));
    }
    return SUCCESS_SUCCESS;
}

int TEmail::sendSilent(const QString& program)
{
    TMailMessage message;
    message.To = Recipients(Recipient);
    message.CC = Recipients(CC);
    message.Subject = Subject;
    message.Body = Text;
    message.Attachments = Attachment;
    QByteArray data;
    try {
        data = BuildMimeMessage(message);
    } catch (const EMailError& e) {
        return fail(MAPI_E_ATTACHMENT_NOT_FOUND, QString::fromUtf8(e.what()));
    }
    const QString name = QFileInfo(program).fileName();
    QProcess process;
    process.start(program, SilentArguments());
    if (!process.waitForStarted(Timeout * 1000)) {
        return fail(MAPI_E_FAILURE,
                    QStringLiteral("The mail program %1 could not be started: %2").arg(name, process.errorString()));
    }
    process.write(data);
    process.closeWriteChannel();
    if (!process.waitForFinished(Timeout * 1000)) {
        process.kill();
        process.waitForFinished(1000);
        return fail(MAPI_E_FAILURE,
                    QStringLiteral("The mail program %1 did not end within %2 seconds.").arg(name).arg(Timeout));
    }
    ProgramEnd end;
    end.crashed = process.exitStatus() != QProcess::NormalExit;
    end.exitCode = end.crashed ? 0 : process.exitCode();
    end.errorOutput = QString::fromLocal8Bit(process.readAllStandardError().right(4000)).trimmed();
    if (end.failed()) {
        return fail(MAPI_E_FAILURE, endReason(program, end));
    }
    if (OnProgramEnd) {
        OnProgramEnd(QString());
    }
    return SUCCESS_SUCCESS;
}

} // namespace kest::mail
