#pragma once
// Free helpers the programs use around the database engine: fatal engine
// errors, start-up path checks, network file systems, path forms and the
// network user name.

#include <QString>

// Path without one trailing separator ("\" or "/"); a lone "/" (the root) is kept.
QString RemoveTrailingBackslash(const QString& Path);

// Whether the engine error code is one of the fatal set: the engine itself
// cannot be used and the program offers set-up and ends.
bool IsFatalDBError(int ErrorCode);

// When the directory (IsDirectory) or file Path does not exist, shows the
// "Initialization Error" box and halts the program; returns otherwise.
void CheckPathExists(const QString& Path, bool IsDirectory);

// Whether Path lies on a network file system (NFS, SMB/CIFS, AFS, ...). A path
// that does not exist yet is judged by its nearest existing parent.
bool IsRemoteDrive(const QString& Path);

// The network user name: the login name of the process, upper-cased; empty
// when the user has no entry in the password database.
QString GetNetUserName();

// The absolute, canonical form of Path ("\" read as "/", "." and ".." and
// symbolic links resolved where the path exists). Never re-cased: file names
// are case-sensitive here. Empty stays empty.
QString NormalizePath(const QString& Path);

// Path resolved against BaseDir (unless absolute) and normalised, without a
// trailing separator.
QString ResolvePath(const QString& BaseDir, const QString& Path);
