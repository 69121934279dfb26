#pragma once
// A named database: with the standard driver a directory whose tables live
// in one SQLite file (kestdata.sqlite); with another registered driver
// (SQL mode) whatever its parameters name. Owns the connection, the
// catalogue and transactions.

#include "JournalMode.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class TSession;
class TDataSet;

namespace kest::db {
class Connection;
class Catalogue;
class RecordLocks;
class TableUseFile;
struct LockHolder;
struct SessionInfo;
} // namespace kest::db

class TDatabase {
public:
    explicit TDatabase(TSession* session = nullptr);
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    // The alias tables use as their DatabaseName.
    QString DatabaseName() const { return name_; }
    void SetDatabaseName(const QString& name);
    QString DriverName() const { return driver_; }
    // "STANDARD" or a registered driver (see kest::db::registerDriver), without
    // regard to case; EDBEngineError naming the supported ones otherwise.
    void SetDriverName(const QString& name);
    // True for the standard driver (a directory with lock files beside it).
    bool IsStandard() const;
    // Parameters as "NAME=value" lines; PATH is the directory (standard
    // driver); other drivers read their own.
    QStringList& Params() { return params_; }
    QString Directory() const;
    void SetDirectory(const QString& path);
    TSession* Session() const { return session_; }

    bool Connected() const { return connection_ != nullptr; }
    void SetConnected(bool v) { v ? Open() : Close(); }
    // Opens the database file, or connects through the registered driver.
    // Never makes a database: EDBEngineError FileNotFound naming the
    // database when its file is missing, CorruptFile when the file is empty
    // or not a database.
    void Open();
    // Makes the standard driver's database file in the existing directory,
    // in that journal mode for good, and opens it. EDBEngineError
    // FileExists when the directory has a database file already.
    void CreateDatabase(kest::db::JournalMode mode);
    // Closes every data set on this database, then the file.
    void Close();

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    void GetTableNames(QStringList& list);

    // ---- engine ----
    kest::db::Connection& connection();
    kest::db::Catalogue& catalogue();
    // A table object's use of a table and its record locks: kept by the
    // server where the driver has them, else in lock files beside the
    // database. EDBEngineError TableBusy as kest::db::RecordLocks says.
    [[nodiscard]] std::unique_ptr<kest::db::RecordLocks> openTableLocks(const QString& table, bool exclusive);
    // The programs using a table, most locks first.
    QList<kest::db::LockHolder> lockHolders(const QString& table);
    // The live programs connected to this database, one entry each: from the
    // server in SQL mode, else the programs that have the database directory
    // open (fileName is empty then; the session files are in ControlDir).
    QList<kest::db::SessionInfo> ConnectedSessions();
    // The data sets open on this database, in no particular order.
    QList<TDataSet*> DataSets() const { return users_.keys(); }
    // Data sets register while open; exclusive use is checked here.
    void attach(TDataSet* ds, const QString& table, bool exclusive);
    void detach(TDataSet* ds);

private:
    // Opens the standard driver's file, making it first when a mode is given.
    void openStandard(const kest::db::JournalMode* create);

    TSession* session_;
    QString name_;
    QString driver_ = QStringLiteral("STANDARD");
    QStringList params_;
    std::unique_ptr<kest::db::Connection> connection_;
    std::unique_ptr<kest::db::Catalogue> catalogue_;
    // The session's table use file on this directory while open (standard driver).
    std::shared_ptr<kest::db::TableUseFile> tableUses_;
    struct Use {
        QString table;
        bool exclusive;
    };
    QHash<TDataSet*, Use> users_;
};
