#pragma once
// The session: the databases a program has open, by alias or directory, and
// its private scratch directory for temporary and result tables.

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

class TDatabase;
class QTemporaryDir;

namespace kest::db {
class DatabaseUse;
class SessionFile;
} // namespace kest::db

class TSession {
public:
    TSession();
    ~TSession();
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    int DatabaseCount() const { return int(databases_.size()); }
    TDatabase* Databases(int index) const { return databases_.at(size_t(index)); }
    // The database with that alias (case ignored), or null.
    TDatabase* FindDatabase(const QString& name) const;
    // The open database for a name: a registered alias, else a directory path
    // (a database the session makes and keeps). EDBEngineError when neither.
    TDatabase* OpenDatabase(const QString& name);
    void GetDatabaseNames(QStringList& list) const;
    void GetTableNames(const QString& databaseName, QStringList& list);
    // The per-process scratch directory (removed when the session ends); use
    // it as a DatabaseName for temporary tables.
    QString PrivateDir();

    // ---- sharing with other programs ----
    // The control directory where this session registers; empty: the
    // directory of the first database opened. Changing it moves a
    // registration that exists already.
    QString NetFileDir() const { return netFileDir_; }
    void SetNetFileDir(const QString& path);
    // The directory the session is registered in (empty until a database opens).
    QString ControlDir() const;
    // The network user name other programs see for this session.
    QString UserName() const;
    // Removes the session files and table-use files of dead programs from
    // the control directory and from every open database; returns how many.
    int RemoveStaleLocks();
    // Registers the session (once) in NetFileDir, else in databaseDir, and
    // marks the database as in use by this program while one of the
    // session's databases is on that directory; EDBEngineError TableBusy
    // when another program has the database for itself.
    void registerIn(const QString& databaseDir);
    // Makes this program's use of the database in the directory exclusive,
    // or shared again; EDBEngineError TableBusy naming a user while another
    // program has it open.
    void setDatabaseExclusive(const QString& databaseDir, bool exclusive);
    // This session's use of the database in the directory, which its table
    // objects register in; EDBEngineError when no database of the session
    // has the directory open.
    kest::db::DatabaseUse& databaseUse(const QString& databaseDir);

    void addDatabase(TDatabase* db);
    void removeDatabase(TDatabase* db);
    // Ends this program's use of the database's directory unless another of
    // the session's open databases is on it (called when a database closes).
    void releaseUse(TDatabase* db);

private:
    std::vector<TDatabase*> databases_;
    std::vector<std::unique_ptr<TDatabase>> implicit_;
    std::unique_ptr<QTemporaryDir> scratch_;
    QString netFileDir_;
    std::unique_ptr<kest::db::SessionFile> registration_;
    // This program's use of each database directory, by canonical path.
    std::map<QString, std::unique_ptr<kest::db::DatabaseUse>> databaseUses_;
};

// The program's default session.
TSession& Session();
