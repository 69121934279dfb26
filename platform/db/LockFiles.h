#pragma once
// The files several programs share a database through. Every lock here is an
// open-file-description lock (Linux OFD, over NFS a POSIX lock), so it belongs
// to one open file, conflicts even between two sessions of one process, and
// goes away by itself when the process dies. A file whose owner's lock can be
// taken therefore belongs to a dead program; nothing else is ever stale.
//
// Layout:
//   <control dir>/kest-sessions/<host>-<pid>-<token>.ses
//       one per live session: "user\nhost\npid\n", write-locked whole.
//   <database dir>/kest-locks/<host>-<pid>-<token>.use
//       one per session and database whose table objects use tables there,
//       made at the first table open and rewritten in place after that:
//       "user\thost\tpid", then a line per table in use, "table\tobjects"
//       and the row ids the session's objects have locked (blank-separated),
//       then a line "." (the file is rewritten in place and not cut, so an
//       older, longer text may follow it). Write-locked whole for its life.
//   <database dir>/kest-locks/<table>/rows.lck
//       byte 0: read-locked by every open table object, write-locked by an
//       exclusive one; record locks: one byte at offset = row id (row ids
//       start at 1), write-locked by the editor. A closed table object's
//       descriptor, every lock dropped, serves the session's next one.
//   <database dir>/kest-locks/kest_database/<host>-<pid>-<token>.use
//       one per session that has the database open: "user\thost\tpid",
//       write-locked whole; byte 0 of rows.lck beside it write-locked by a
//       session that has the database for itself.

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace kest::db {

// The login name of this process (getpwuid), the network user name.
QString networkUserName();

// The name other programs are shown for this one's table uses, record locks
// and server connections: the user the program logged in as, once it has;
// the network user name before (and again after an empty name). Files and
// connections made from then on carry it; the use files take it at their
// next rewrite, a server connection at its next lock or link.
void setProgramUserName(const QString& name);
QString programUserName();
// Counts the changes of the name, so that a connection knows it must follow.
quint64 programUserGeneration();

// A session as its file describes it.
struct SessionInfo {
    QString user;
    QString host;
    qint64 pid = 0;
    QString fileName;
};

// A live program using a table: its user and how many records its table
// objects have locked together (0: the table merely open).
struct LockHolder {
    QString user;
    QString host;
    qint64 pid = 0;
    int locks = 0;
};

// A session registered in a control directory, for as long as the object lives.
class SessionFile {
public:
    // Registers in controlDir (made when missing); EDBEngineError of a
    // lock-file code when the directory cannot be used.
    explicit SessionFile(const QString& controlDir);
    ~SessionFile();
    SessionFile(const SessionFile&) = delete;
    SessionFile& operator=(const SessionFile&) = delete;
    QString controlDir() const { return controlDir_; }
    QString fileName() const { return fileName_; }

private:
    QString controlDir_;
    QString fileName_;
    int fd_ = -1;
};

// The sessions of live programs registered in the control directory.
QList<SessionInfo> liveSessions(const QString& controlDir);
// Removes the session files of dead programs; live ones are never touched.
// Returns how many were removed.
int removeStaleSessions(const QString& controlDir);

// The name a whole database's use is kept under, beside its tables' (the
// engine's own prefix, so no user table has it).
inline constexpr const char* kDatabaseUse = "kest_database";

class TableUseFile;

// A session's use of one database directory: its use file under
// kest_database, and the one use file its table objects share, made when
// the first of them opens. Table objects keep the shared file alive.
class DatabaseUse {
public:
    // Registers the use; EDBEngineError TableBusy when another program has
    // the database for itself.
    explicit DatabaseUse(const QString& databaseDir);
    ~DatabaseUse();
    DatabaseUse(const DatabaseUse&) = delete;
    DatabaseUse& operator=(const DatabaseUse&) = delete;

    // Turns the use exclusive or back to shared, at once or not at all:
    // EDBEngineError TableBusy naming a user while another program has the
    // database open (the use stays shared then). Holds nest: the use is
    // shared again when each exclusive hold has been given back.
    void setExclusive(bool exclusive);
    // The use file the session's table objects on this database share.
    std::shared_ptr<TableUseFile> tableUses();

private:
    QString databaseDir_;
    int useFd_ = -1;
    QString useFile_;
    int rowsFd_ = -1;
    int exclusiveHolds_ = 0;
    std::shared_ptr<TableUseFile> tables_;
};

// One open table object's use of a table and its record locks.
class TableLocks {
public:
    // Registers the use in the session's shared use file; EDBEngineError
    // TableBusy when an exclusive use is wanted while another program (or
    // another table object) has the table open, or the other way round.
    TableLocks(std::shared_ptr<TableUseFile> uses, const QString& table, bool exclusive);
    ~TableLocks();
    TableLocks(const TableLocks&) = delete;
    TableLocks& operator=(const TableLocks&) = delete;

    // Locks the row at once or throws EDBEngineError RecordLocked naming the
    // user who holds it. Locking a row this object holds already is a no-op.
    void lockRow(qint64 rowId);
    // Releases every row this object holds.
    void unlockAll();
    int lockCount() const { return int(rows_.size()); }
    // The table as registered (lower case) and the rows this object holds.
    const QString& table() const { return table_; }
    const QList<qint64>& rows() const { return rows_; }

private:
    std::shared_ptr<TableUseFile> uses_;
    QString table_;
    QString shownTable_;
    int rowsFd_ = -1;
    QList<qint64> rows_;
};

// The programs using a table in the database directory, one entry per
// program, most locks first; dead programs are left out.
QList<LockHolder> lockHolders(const QString& databaseDir, const QString& table);
// The live programs that have the database in the directory open.
QList<LockHolder> databaseUsers(const QString& databaseDir);
// Removes the use files of dead programs under the database directory.
int removeStaleLocks(const QString& databaseDir);

} // namespace kest::db
