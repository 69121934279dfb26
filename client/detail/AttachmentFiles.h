#pragma once
// The files behind attachments: reading a file to copy into the database
// (within a size limit), writing a stored copy back out into the user's
// private folder to open it, and telling programs (which are never run
// from an attachment) from documents.

#include <QByteArray>
#include <QString>

namespace kest::attach {

// The largest file that is copied into the database.
constexpr qint64 MaxAttachmentSize = 100LL * 1024 * 1024;

// A stored path as this system reads it: "\" separators become "/"; the
// case is kept.
QString LocalPath(const QString& Stored);
// The file name of a stored path, after its last "/" or "\".
QString FileNameOf(const QString& Stored);

// Reads the file whole into Content. False with Error (a text for the
// user) when it is larger than MaxAttachmentSize (checked before anything
// is read), is no regular file, or cannot be read.
bool ReadFileContent(const QString& Path, QByteArray& Content, QString& Error);

// Writes a stored copy into a new folder of its own inside the user's
// private temporary folder (mode 0700) under its file name, readable and
// writable by the user only (never executable); gives the file's path.
// The folders go with RemoveCopies, or at the next start after a crash
// (see kest::handedFilesFolder). EFOpenError when it cannot be written.
QString WriteCopy(const QByteArray& Content, const QString& StoredName);
// Removes every folder WriteCopy made in this program (also at exit).
void RemoveCopies();

// Whether opening the file could run it: an execute bit, or a type that
// the desktop runs (programs, scripts, desktop entries, installers).
bool IsProgramFile(const QString& Path);

} // namespace kest::attach
