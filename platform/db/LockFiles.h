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
//   <database dir>/kest-locks/<table>/rows.lck
//       byte 0: read-locked by every open table object, write-locked by an
//       exclusive one; record locks: one byte at offset = row id (row ids
//       start at 1), write-locked by the editor.
//   <database dir>/kest-locks/<table>/<host>-<pid>-<token>.use
//       one per open table object: "user\thost\tpid" then the row ids it
//       has locked, one a line; write-locked whole while the table is open.
//   <database dir>/kest-locks/kest_database/...
//       the same for the database as a whole: one use per session that
//       has the database open, byte 0 write-locked by an exclusive one.

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace kest::db {

// The login name of this process (getpwuid), the network user name.
QString networkUserName();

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

// One open table object's use of a table: its use file and its record locks.
class TableLocks {
public:
    // Registers the use; EDBEngineError TableBusy when an exclusive use is
    // wanted while another program has the table open, or the other way round.
    TableLocks(const QString& databaseDir, const QString& table, bool exclusive);
    ~TableLocks();
    TableLocks(const TableLocks&) = delete;
    TableLocks& operator=(const TableLocks&) = delete;

    // Turns the use exclusive or back to shared, at once or not at all:
    // EDBEngineError TableBusy naming a user while another program has the
    // table open (the use stays shared then).
    void setExclusive(bool exclusive);
    // Locks the row at once or throws EDBEngineError RecordLocked naming the
    // user who holds it. Locking a row this object holds already is a no-op.
    void lockRow(qint64 rowId);
    // Releases every row this object holds.
    void unlockAll();
    int lockCount() const { return int(rows_.size()); }

private:
    void writeUse();
    QString holderOf(qint64 rowId) const;

    QString dir_;
    QString table_;
    QString useFile_;
    int rowsFd_ = -1;
    int useFd_ = -1;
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
