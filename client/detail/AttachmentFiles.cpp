/*
 * Loads attachment files into memory, writes stored content back out as temporary copies for a
 * viewer, and judges whether a path names something that would run as a program. Stored paths may
 * use backslashes, so they are turned into forward slashes before the disk is asked. Each copy
 * gets its own temporary folder, and one list shared within the process owns those folders: a copy
 * lasts until RemoveCopies or the program's exit. Reading reports failure through a result and a
 * message, while writing a copy throws EFOpenError.
 */
#include "AttachmentFiles.h"

#include "client/app/UserTempDir.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/HandedFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace kest::attach {

namespace {

std::vector<std::unique_ptr<QTemporaryDir>>& copyFolders()
{
    // Destroyed at exit, which removes what is left.
    static std::vector<std::unique_ptr<QTemporaryDir>> folders;
    return folders;
}

} // namespace

QString LocalPath(const QString& Stored)
{
    QString path = Stored;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

QString FileNameOf(const QString& Stored)
{
    const QString path = LocalPath(Stored);
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole name. "docs\a.txt" gives
    // "a.txt", and "docs\" gives an empty string, which callers must handle.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// On false, Error holds text ready to show, with the path as it was passed in. Error is not
// touched on success.
bool ReadFileContent(const QString& Path, QByteArray& Content, QString& Error)
{
    const QFileInfo info(LocalPath(Path));
    if (!info.isFile()) {
        Error = QStringLiteral("The file cannot be found:\r\r") + Path;
        return false;
    }
    // Checked before opening, so an oversized file is refused without loading any of it.
    if (info.size() > MaxAttachmentSize) {
        Error = QStringLiteral("The file is too large to be copied (%1; at most %2):\r\r")
                    .arg(QLocale::c().formattedDataSize(info.size()), QLocale::c().formattedDataSize(MaxAttachmentSize))
            + Path + QStringLiteral("\r\rAttach it as a link instead.");
        return false;
    }
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("The file cannot be read:\r\r") + Path + QStringLiteral("\r\r") + file.errorString();
        return false;
    }
    // The file may have grown since the size was checked.
    Content = file.read(MaxAttachmentSize + 1);
    // The read asked for one byte above the limit: a file exactly at the limit passes, and one
    // extra byte is enough to prove it too large.
    if (Content.size() > MaxAttachmentSize) {
        Content.clear();
        Error = QStringLiteral("The file is too large to be copied:\r\r") + Path;
        return false;
    }
    return true;
}

QString WriteCopy(const QByteArray& Content, const QString& StoredName)
{
    // The viewer reads the copy after the hand-off: it is kept where the
    // next start removes what a crash left.
    const QString base = kest::handedFilesFolder(kest::shell::privateTempDir());
    // A folder per copy lets two attachments with the same name exist side by side under their own
    // names. Until the list takes it over, a throw below destroys this object and removes the
    // folder with any partial file.
    auto folder = std::make_unique<QTemporaryDir>(base + QStringLiteral("/attach-XXXXXX"));
    if (!folder->isValid()) {
        throw EFOpenError(QStringLiteral("Cannot create a folder in %1: %2").arg(base, folder->errorString()));
    }
    QString name = FileNameOf(StoredName);
    // A stored name such as "docs/" leaves nothing after the slash, and "." or ".." would name a
    // folder instead of a file.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        name = QStringLiteral("attachment");
    }
    const QString path = folder->filePath(name);
    QFile file(path);
    // The order matters: NewOnly refuses an existing file, access is narrowed to the owner before
    // any content is written, and flush brings out write errors still held in the buffer.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(Content) != Content.size() || !file.flush()) {
        throw EFOpenError(QStringLiteral("Cannot create file %1: %2").arg(path, file.errorString()));
    }
    file.close();
    // Without this hand-over the folder would be deleted on return and the path would lead
    // nowhere.
    copyFolders().push_back(std::move(folder));
    return path;
}

void RemoveCopies()
{
    // Destroying the owners deletes the folders, so paths returned earlier by WriteCopy stop
    // working.
    copyFolders().clear();
}

bool IsProgramFile(const QString& Path)
{
    const QFileInfo info(LocalPath(Path));
    // Any single execute bit is enough, whatever the name or content.
    if (info.isFile()
        && (info.permissions()
            & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther | QFileDevice::ExeUser))) {
        return true;
    }
    static const QStringList programTypes = {
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-ms-shortcut"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/x-perl"),
        QStringLiteral("text/x-python"),
        QStringLiteral("text/x-python3"),
        QStringLiteral("application/x-ruby"),
        QStringLiteral("application/x-bat"),
        QStringLiteral("application/x-powershell"),
        QStringLiteral("application/vnd.appimage"),
        QStringLiteral("application/x-deb"),
        QStringLiteral("application/x-rpm"),
        QStringLiteral("application/javascript"),
        QStringLiteral("text/javascript"),
    };
    // The name and the content both count: a script renamed to ".txt"
    // still starts with "#!".
    const QMimeDatabase mimes;
    for (const QMimeType& type : {mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension),
                                  mimes.mimeTypeForFile(info, QMimeDatabase::MatchContent)}) {
        for (const QString& program : programTypes) {
            // inherits also matches types derived from a listed one, so the list needs only the
            // base types.
            if (type.inherits(program)) {
                return true;
            }
        }
    }
    if (info.isFile()) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly) && file.peek(2) == "#!") {
            return true;
        }
    }
    static const QStringList windowsPrograms = {QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"),
                                                QStringLiteral("cmd"), QStringLiteral("scr"), QStringLiteral("pif"),
                                                QStringLiteral("vbs"), QStringLiteral("js"),  QStringLiteral("jar"),
                                                QStringLiteral("lnk"), QStringLiteral("ps1"), QStringLiteral("desktop"),
                                                QStringLiteral("sh"),  QStringLiteral("msi")};
    // Needs no file on disk, so a missing path is still judged by its name: "Setup.EXE" gives
    // "exe" and counts as a program.
    return windowsPrograms.contains(info.suffix().toLower());
}

} // namespace kest::attach
