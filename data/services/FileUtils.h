#pragma once
// File and version utilities shared by the three programs: the version a
// program file carries and how versions compare (the self-update decides
// with it whether the server holds a newer client), temporary file names,
// opening a document with the desktop's program, and blank texts.

#include "platform/sys/VersionNote.h"

#include <QString>

// True when Text is empty or holds only blanks.
bool IsBlank(const QString& Text);

// Info := the version note of the program file, read without running it;
// FlagsText := the texts of its set flags in bit order ("Debug build,
// Pre-release build"). Raises "No Data Available" for a file without a
// version note and "Error retrieving version info" for one that cannot be read.
void ReadFileVersion(const QString& FileName, kest::FixedFileInfo& Info, QString& FlagsText);

// The running program's version, one byte per part: major in bits 24-31,
// minor 16-23, release 8-15, build 0-7 (each part's low 8 bits).
quint32 GetProgramVersion();

// "major.minor.release", with ".build" when the build is not 0.
QString VersionText(const kest::FixedFileInfo& Info);

// 1 when the version MS.LS is higher than Info's, -1 when lower, 0 when equal.
int CompareVersion(quint32 MS, quint32 LS, const kest::FixedFileInfo& Info);

// Whether the program file's version is higher than the running program's
// (the errors of ReadFileVersion pass on).
bool IsNewerVersion(const QString& FileName);

// Name := a new, empty file in Dir (the system's temporary folder when Dir
// is empty) named Prefix + six random characters + ".tmp", created so that
// only the user can read it. Path separators in Prefix are dropped. Raises
// EFOpenError when the file cannot be made.
void MakeTempFileName(const QString& Dir, const QString& Prefix, QString& Name);

// Opens the file with the desktop's program for it; true when handed over.
// Otherwise shows an error box titled "Cannot Open Attachment" naming the
// bare file name and returns false. A file that is a program (executable
// bits, an executable or script header, or a launcher type such as a
// desktop entry) is never handed over.
[[nodiscard]] bool ShellOpenFile(const QString& FileName);

namespace kest {

// The running program's version record: read from the program's own file
// on first use (all zero when it carries none), unless set before.
FixedFileInfo programVersionInfo();
void setProgramVersionInfo(const FixedFileInfo& info);

// Whether the file would be run rather than viewed if handed to the desktop.
bool isProgramFile(const QString& fileName);

} // namespace kest
