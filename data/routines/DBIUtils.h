#pragma once
// Free helpers the programs use around the database engine: fatal engine
// errors, start-up path checks, network file systems, path forms and the
// network user name.

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

class TDataSet;
class TTable;

namespace kest::db {
struct LockHolder;
}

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

// The network user name: the login name of the process as the engine records
// it in its session and lock files (the user ID when the user has no entry in
// the password database), upper-cased.
QString GetNetUserName();

// The absolute, canonical form of Path ("\" read as "/", "." and ".." and
// symbolic links resolved where the path exists). Never re-cased: file names
// are case-sensitive here. Empty stays empty.
QString NormalizePath(const QString& Path);

// Path resolved against BaseDir (unless absolute) and normalised, without a
// trailing separator.
QString ResolvePath(const QString& BaseDir, const QString& Path);

// Records of TableName whose FieldName equals Value. A filtered table: the
// records of its view (RecNum); another table: its record count (FieldName
// and Value unused in both). A query with a non-empty Value: the
// query is closed and reopened as a count over TableName with Value bound as
// a parameter; the names must be plain identifiers (EDBEngineError
// InvalidName otherwise). Anything else: 0.
int CountRecords(TDataSet& DataSet, const QString& TableName, const QString& FieldName, const QVariant& Value);

// Restricts an open table to its active records (Value 0) or its inactive
// ones (1): selects the index idx_ALL_IDX unless it is selected and, when the
// table has the field fld_Inactive, sets the range to Value. For the shared
// Lookups table, a non-empty LookupTable (the user lookup table a cache
// reads, "Table1".."Table10") narrows the range to that table's rows.
void SetInactiveRange(TTable& Table, const QString& LookupTable = QString(), int Value = 0);

// The users that hold locks on the open table, upper-cased, each with its
// count of locks; names that differ only in case are one user. Every program
// that has the table open holds one table lock (counted only with
// AllLockTypes) besides its record locks. Without AllUsers only this
// program's locks are listed. Engine errors raise.
void GetLockingUsers(TTable& Table, QMap<QString, int>& List, bool AllUsers, bool AllLockTypes);
// The same over a list of lock holders; thisHost and thisPid name this program.
QMap<QString, int> CountLockingUsers(const QList<kest::db::LockHolder>& Holders, bool AllUsers, bool AllLockTypes,
                                     const QString& thisHost, qint64 thisPid);

// Removes the session and table-use files that dead programs left in the
// default session's control directory and open databases; live programs'
// files are never touched. Every error is ignored.
void DeleteNetControlFiles();
