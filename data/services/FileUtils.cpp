/*
 * Reads and compares program versions, creates temporary files and hands documents to the desktop.
 * A mutex guards one cached version record of the running program: the first request fills it, a
 * setter can replace it, and a seam reset empties it so that the next request reads the program's
 * file again. The packed version number and the newer-version test both draw on that record.
 * Opening a document first goes through a chain of program checks, and a file that one of them
 * recognises ends in an error box instead of reaching the desktop.
 */
#include "FileUtils.h"

#include "platform/sys/Seams.h"

#include "MsgBox.h"
#include "platform/sys/DocumentOpener.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/VersionNoteLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTemporaryFile>
#include <mutex>
#include <optional>

namespace {

// Empty means not yet read, which differs from a cached all-zero record. Read or change it only
// with programVersionMutex() held.
std::optional<kest::FixedFileInfo>& programVersionSlot()
{
    static std::optional<kest::FixedFileInfo> info;
    return info;
}

std::mutex& programVersionMutex()
{
    static std::mutex m;
    return m;
}

// Types the desktop would run, or hand to a runner, instead of showing.
bool isLauncherType(const QMimeType& type)
{
    static const char* const launchers[] = {
        "application/x-executable", "application/x-pie-executable", "application/x-sharedlib",
        "application/x-shellscript", "application/x-desktop", "application/x-ms-dos-executable",
        "application/x-msdownload", "application/x-msi", "application/vnd.appimage",
        "application/x-java-archive", "application/x-java-jnlp-file", "application/x-ms-shortcut",
        "application/x-perl", "text/x-python", "text/x-python3", "application/x-ruby",
    };
    // inherits() also follows parent types, so a type derived from one in the list counts as a
    // launcher too.
    for (const char* name : launchers) {
        if (type.inherits(QString::fromLatin1(name))) {
            return true;
        }
    }
    return false;
}

// Suffixes that mean a program whatever the MIME data of this system knows.
bool hasLauncherSuffix(const QFileInfo& info)
{
    static const QStringList suffixes = {
        "desktop", "sh", "bash", "run", "appimage", "exe", "com", "bat", "cmd", "msi", "scr", "pif",
        "jar", "jnlp", "vbs", "ps1", "lnk",
    };
    // suffix() is the part after the last dot, so "report.pdf.exe" is judged by "exe".
    return suffixes.contains(info.suffix(), Qt::CaseInsensitive);
}

bool hasProgramHeader(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray head = file.read(4);
    // The first literal is split because a hex escape takes every hex digit that follows it:
    // joined, the E of ELF would become part of the escape.
    return head.startsWith("\x7F" "ELF") || head.startsWith("#!") || head.startsWith("MZ");
}

void showOpenError(const QString& lead, const QString& fileName)
{
    ShowMsgBox(QStringLiteral("Cannot Open Attachment"), lead + QStringLiteral("\n\n") + QFileInfo(fileName).fileName(),
               mtError, 0, mbOK);
}

} // namespace

bool IsBlank(const QString& Text)
{
    // Only the space character counts as blank; a tab or a line break makes the answer false.
    for (const QChar c : Text) {
        if (c != u' ') {
            return false;
        }
    }
    return true;
}

void ReadFileVersion(const QString& FileName, kest::FixedFileInfo& Info, QString& FlagsText)
{
    // Filled locally and copied out at the end, so the caller's Info and FlagsText stay unchanged
    // when an exception leaves the function.
    kest::FixedFileInfo info;
    switch (kest::readVersionNote(FileName, info)) {
    case kest::VersionNoteResult::NoNote:
        throw Exception(QStringLiteral("No Data Available"));
    case kest::VersionNoteResult::Unreadable:
        throw Exception(QStringLiteral("Error retrieving version info"));
    case kest::VersionNoteResult::Found:
        break;
    }
    static const struct { quint32 bit; const char* text; } flagTexts[] = {
        {kest::versionnote::DebugBuild, ", Debug build"},
        {kest::versionnote::PreReleaseBuild, ", Pre-release build"},
        {kest::versionnote::PatchedBuild, ", Patched build"},
        {kest::versionnote::PrivateBuild, ", Private build"},
        {kest::versionnote::InfoInferred, ", InfoInferred"},
        {kest::versionnote::SpecialBuild, ", Special build"},
    };
    QString flags;
    for (const auto& f : flagTexts) {
        if (info.FileFlags & f.bit) {
            flags += QString::fromLatin1(f.text);
        }
    }
    Info = info;
    // Each text brings its own leading ", ", so the first two characters are dropped: ", Debug
    // build, Patched build" becomes "Debug build, Patched build". With no flag set the result is
    // empty.
    FlagsText = flags.mid(2);
}

quint32 GetProgramVersion()
{
    const kest::FixedFileInfo info = kest::programVersionInfo();
    return quint32(info.major() & 0xFF) << 24 | quint32(info.minor() & 0xFF) << 16
        | quint32(info.release() & 0xFF) << 8 | quint32(info.build() & 0xFF);
}

QString VersionText(const kest::FixedFileInfo& Info)
{
    QString text = QStringLiteral("%1.%2.%3").arg(Info.major()).arg(Info.minor()).arg(Info.release());
    if (Info.build() != 0) {
        text += QStringLiteral(".%1").arg(Info.build());
    }
    return text;
}

int CompareVersion(quint32 MS, quint32 LS, const kest::FixedFileInfo& Info)
{
    // MS outranks LS: 0x00020000 against 0x00010009 answers 1 whatever the LS values are.
    if (MS != Info.FileVersionMS) {
        return MS > Info.FileVersionMS ? 1 : -1;
    }
    if (LS != Info.FileVersionLS) {
        return LS > Info.FileVersionLS ? 1 : -1;
    }
    return 0;
}

bool IsNewerVersion(const QString& FileName)
{
    kest::FixedFileInfo info;
    QString flags;
    ReadFileVersion(FileName, info, flags);
    return CompareVersion(info.FileVersionMS, info.FileVersionLS, kest::programVersionInfo()) > 0;
}

void MakeTempFileName(const QString& Dir, const QString& Prefix, QString& Name)
{
    const QString dir = Dir.isEmpty() ? QDir::tempPath() : Dir;
    QString prefix = Prefix;
    prefix.remove(u'/');
    QTemporaryFile file(QDir(dir).filePath(prefix + QStringLiteral("XXXXXX.tmp")));
    // Otherwise the destructor would delete the file on return and free the name. The file now
    // stays until the caller deletes it.
    file.setAutoRemove(false);
    if (!file.open()) {
        throw EFOpenError(QStringLiteral("Cannot create a temporary file in %1: %2").arg(dir, file.errorString()));
    }
    Name = file.fileName();
}

bool ShellOpenFile(const QString& FileName)
{
    if (!QFileInfo::exists(FileName)) {
        showOpenError(QStringLiteral("There is no associated application for the file:"), FileName);
        return false;
    }
    if (kest::isProgramFile(FileName)) {
        showOpenError(QStringLiteral("The file is a program; programs are not started from here:"), FileName);
        return false;
    }
    if (!kest::openDocument(QFileInfo(FileName).absoluteFilePath())) {
        showOpenError(QStringLiteral("Cannot open the application for the file:"), FileName);
        return false;
    }
    return true;
}

namespace kest {

FixedFileInfo programVersionInfo()
{
    std::lock_guard<std::mutex> lock(programVersionMutex());
    auto& slot = programVersionSlot();
    if (!slot) {
        FixedFileInfo own;
        if (readVersionNote(QStringLiteral("/proc/self/exe"), own) != VersionNoteResult::Found) {
            // A failed read is cached too, as an all-zero record, so the file is not tried again
            // until a reset.
            own = FixedFileInfo();
        }
        slot = own;
    }
    return *slot;
}

// A replaced version goes with the program's seams: a reset reads the
// running program's own again.
static void resetProgramVersionInfo()
{
    std::lock_guard<std::mutex> lock(programVersionMutex());
    programVersionSlot().reset();
}

void setProgramVersionInfo(const FixedFileInfo& info)
{
    // Done before locking: the reset routine takes the same mutex, which is not recursive, so no
    // foreign call is made while it is held.
    addSeamReset(&resetProgramVersionInfo);
    std::lock_guard<std::mutex> lock(programVersionMutex());
    programVersionSlot() = info;
}

bool isProgramFile(const QString& fileName)
{
    const QFileInfo info(fileName);   // permissions and type of the link's target
    // Directories normally carry execute bits, where they mean search permission, so they have to
    // be ruled out before the bits are tested.
    if (info.isDir()) {
        return false;
    }
    const QFile::Permissions exec = QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
    if (info.permissions() & exec) {
        return true;
    }
    if (hasLauncherSuffix(info) || hasProgramHeader(fileName)) {
        return true;
    }
    return isLauncherType(QMimeDatabase().mimeTypeForFile(info));
}

} // namespace kest
