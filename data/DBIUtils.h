#pragma once
// Free helpers the programs use around the database engine: fatal engine
// errors, start-up path checks, network file systems, path forms and the
// network user name.

#include <QString>
#include <QVariant>

class TDataSet;
class TTable;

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

// Records of TableName whose FieldName equals Value. A table: its record
// count (FieldName and Value unused). A query with a non-empty Value: the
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
