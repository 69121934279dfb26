/*
 * Brings the installed client up to date from the server folder and starts it again, or starts the
 * setup program when that cannot be done. Run guards the steps in runSteps: read the arguments,
 * find the local client, note its version, copy newer files, restart. The steps hand over through
 * members such as the local folder, the reference version and the restart arguments, so their
 * order matters. An Exception from a step ends in Run, which shows it and starts the setup.
 */
#include "UpdateClient.h"

#include "VerifiedCopy.h"

#include "data/services/FileUtils.h"
#include "data/services/MsgBox.h"
#include "data/settings/IniMemo.h"
#include "data/settings/KestParam.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/Seams.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString ClientProgram = QStringLiteral("Kest");
const QString SetupProgram = QStringLiteral("setup");
const QString UpdateCaption = QStringLiteral("Quorvin Kest Client Update");

// Also used on file paths. Qt gives an empty canonical path for something that does not exist, so
// a file not yet copied falls back to its cleaned absolute path.
QString canonicalDir(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}
} // namespace

TUpdateClient::TUpdateClient(const QString& SourceDir) : sourceDir_(canonicalDir(SourceDir)) {}

void TUpdateClient::status(const QString& text)
{
    if (onStatus) {
        onStatus(text);
    }
}

void TUpdateClient::wait(int milliseconds)
{
    // Without a handler there is no pause at all, and the steps follow one another at once.
    if (onWait) {
        onWait(milliseconds);
    }
}

void TUpdateClient::ParamMatch(TKestParam& Sender, bool& Continue)
{
    Continue = true;
    const QString current = Sender.PrettyParam(Sender.CurrentParam());
    if (Sender.MatchIndex() < 0) {
        return;   // a bare argument means nothing here
    }
    if (current == QLatin1String("/L")) {
        Sender.NextParam(localDir_, QString(), true,
                         QStringLiteral("Invalid Parameter. Cannot run Client Update."));
    } else if (current == QLatin1String("/Args")) {
        // Everything after the switch belongs to the client, switches too.
        QString arg;
        // With "/L dir /Args /P srv" this leaves "/P" and "srv" in restartArgs_.
        while (Sender.NextParam(arg, QString(), false, QString())) {
            restartArgs_ << arg;
            restartParams_ += u' ' + arg;
        }
    }
}

QStringList TUpdateClient::UpdateFiles() const
{
    const QString settings = QDir(sourceDir_).filePath(QStringLiteral("KestSys.ini"));
    if (!QFileInfo(settings).isFile()) {
        // No settings file means no extra files; the client program itself is still considered.
        return {};
    }
    TIniMemo ini(settings);
    const QString text = ini.ReadString(QStringLiteral("Update"), QStringLiteral("Files"));
    QStringList files;
    // "a.dll, b.dll; ;" gives a.dll and b.dll: the split drops empty parts, and the trim below
    // uncovers the blank one.
    for (QString name : text.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts)) {
        name = name.trimmed();
        if (name.isEmpty()) {
            continue;
        }
        // Only files of the two folders themselves: no path, no parent.
        if (name.contains(u'/') || name.contains(u'\\') || name == QLatin1String(".") || name == QLatin1String("..")) {
            // One bad name rejects the whole list, before any file on it is copied.
            throw Exception(QStringLiteral("[Update] Files may name only files of the server folder: ") + name);
        }
        files << name;
    }
    return files;
}

// Returns true only when the file was copied, false when there was nothing to do, and throws when
// the copy failed.
bool TUpdateClient::CopyTheFile(const QString& FileName)
{
    const QString destination = QDir(localDir_).filePath(FileName);
    const QString source = QDir(sourceDir_).filePath(FileName);
    // What an earlier run left when it died in its copy goes first, whether
    // or not this run copies anything.
    kest::removeAbandonedCopies(destination);
    // When both folders are the same, the file would be copied onto itself.
    if (canonicalDir(source) == canonicalDir(destination)) {
        return false;
    }
    kest::FixedFileInfo version;
    QString flags;
    ReadFileVersion(source, version, flags);
    if (CompareVersion(version.FileVersionMS, version.FileVersionLS, referenceVersion_) <= 0) {
        return false;
    }
    const QString copying = QStringLiteral("Copying ") + FileName + QStringLiteral("...");
    status(copying);
    try {
        kest::copyProgramFile(source, destination);
    } catch (const Exception& e) {
        // The cause goes to the trace, while the exception thrown below names just the file for
        // the user's message.
        TraceLine(QStringLiteral("Update"), e.Message);
        status(copying + QStringLiteral(" Copy Failed."));
        wait(3000);
        throw Exception(QStringLiteral("Copy of ") + FileName + QStringLiteral(" failed."));
    }
    status(copying + QStringLiteral(" Done."));
    return true;
}

void TUpdateClient::RunSetupProgram()
{
    (void)kest::startProgram(QDir(sourceDir_).filePath(SetupProgram), {}, sourceDir_);
}

TUpdateClient::Outcome TUpdateClient::Run(const QStringList& Arguments)
{
    status(QStringLiteral("Updating Quorvin Kest Client..."));
    wait(4000);
    try {
        return runSteps(Arguments);
    } catch (const Exception& e) {
        ShowMsgBox(UpdateCaption, e.Message, mtError, 0, mbOK);
        RunSetupProgram();
        return SetupStarted;
    }
}

TUpdateClient::Outcome TUpdateClient::runSteps(const QStringList& arguments)
{
    TKestParam param;
    param.SetItems({QStringLiteral("/L"), QStringLiteral("/Args")});
    param.SetArguments(arguments);
    param.onMatch = [this](TKestParam& sender, bool& go) { ParamMatch(sender, go); };
    // The handler never stops the walk; an empty command line leaves no
    // local folder, which the next step reports.
    (void)param.Parse();
    if (localDir_.isEmpty()) {
        ShowMsgBox(UpdateCaption,
                   QStringLiteral("The Quorvin Kest Client Update program\rcannot be directly run by a user.\r"),
                   mtError, 0, mbOK);
        return Stopped;
    }
    localDir_ = canonicalDir(localDir_);
    const QString client = QDir(localDir_).filePath(ClientProgram);
    // Checked before the version is read, since that version decides every copy that follows.
    if (!QFileInfo(client).isFile()) {
        ShowMsgBox(QStringLiteral("Cannot Locate Kest"),
                   QStringLiteral("Cannot locate the Quorvin Kest Client Program:\r\r   ") + client
                       + QStringLiteral("\r\r"),
                   mtError, 0, mbOK);
        return Stopped;
    }
    QString flags;
    // Must be read before the first copy, which may replace this very file. Read afterwards, it
    // would be the new version, and listed files of that version would no longer count as newer.
    ReadFileVersion(client, referenceVersion_, flags);

    const bool clientCopied = CopyTheFile(ClientProgram);
    for (const QString& file : UpdateFiles()) {
        CopyTheFile(file);
    }
    // Decided by the client program alone: the setup starts even when some listed files were
    // copied.
    if (!clientCopied) {
        RunSetupProgram();
        return SetupStarted;
    }
    return restart();
}

TUpdateClient::Outcome TUpdateClient::restart()
{
    status(QStringLiteral("Restarting Kest..."));
    wait(2000);
    // Starts the local copy, but with the server folder as its working directory.
    const kest::StartResult started =
        kest::startProgram(QDir(localDir_).filePath(ClientProgram), restartArgs_, sourceDir_);
    status(started.started ? QStringLiteral("Restarting Kest... Ok.") : QStringLiteral("Restarting Kest... Failed."));
    return started.started ? Restarted : RestartFailed;
}
