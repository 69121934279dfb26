#pragma once
// The standard driver: one SQLite file per database directory.

#include "Driver.h"
#include "JournalMode.h"

#include <QElapsedTimer>
#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct sqlite3;

namespace kest::db {

class SqliteStatementCache;
struct SqliteOwnChanges;

// The file a standard database keeps its tables in, inside its directory.
inline constexpr char kDatabaseFileName[] = "kestdata.sqlite";

class SqliteConnection : public Connection {
public:
    // Opens an existing database file in the journal mode the file has;
    // never makes one. EDBEngineError as checkDatabaseFile says, or
    // CorruptFile when the file is not a database.
    explicit SqliteConnection(const QString& fileName);
    // Makes a new database file in that journal mode and opens it.
    // EDBEngineError FileExists when the file is there already,
    // NetworkWriteAhead when a write-ahead log is asked for on a network
    // file system.
    static std::unique_ptr<SqliteConnection> create(const QString& fileName, JournalMode mode);
    ~SqliteConnection() override;

    // Checks, without opening it, that the file can be opened as a database
    // here: EDBEngineError FileNotFound when it is missing, CorruptFile when
    // it is empty (no database has ever been written to it), and
    // NetworkWriteAhead when it keeps a write-ahead log and this program
    // reaches it over a network file system.
    static void checkDatabaseFile(const QString& fileName);

    const DriverBehaviour& behaviour() const override;
    std::shared_ptr<Statement> prepare(const QString& sql) override;
    void exec(const QString& sql) override;
    void execControl(const QString& sql) override;
    qint64 ownTableChanges(const QString& table) const override;
    qint64 ownChangeMark() const override;
    void rollBackOwnChanges(qint64 mark) override;
    qint64 lastInsertRowId() override;
    int changes() override;
    bool inTransaction() override;
    // SQLite waits for the write lock only when a transaction asks for it
    // before reading: a read that later wants to write fails at once.
    QString beginWriteStatement() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    bool readsBlockWriters() const override { return journalMode_ != QLatin1String("wal"); }

    QString sqlType(const TFieldDef& def) const override;
    TFieldDefs readColumns(const QString& table) override;
    QStringList tableNames() override;
    bool physicalIndexExists(const QString& name) override;
    QList<NativeIndex> nativeIndexes(const QString& table) override;
    qint64 schemaVersion() override;
    QString storedTableName(const QString& table) override;
    QStringList keyViolationColumns(const QString& nativeMessage) const override;
    TFieldDef resultField(const Statement& s, int column, const QVariantList& rawValues) override;
    QVariant fromRaw(const QVariant& raw, TFieldType type) const override;

    QString fileName() const { return fileName_; }
    // Copies the whole database, consistent as of one moment, into a new
    // file (replaced when it exists), a batch of pages at a time so that
    // other programs keep writing meanwhile. progress gets the percentage
    // done and returns false to cancel. Returns false when cancelled;
    // EDBEngineError on failure. Either way an older copy stays as it was.
    [[nodiscard]] bool backupTo(const QString& target, const std::function<bool(int percent)>& progress);

    // How damaged a table is: indexes that disagree with the rows can be
    // rebuilt from them; damaged rows cannot.
    enum class Damage { None, IndexesOnly, Data };
    struct IntegrityReport {
        Damage damage = Damage::None;
        QStringList problems; // as SQLite words them
    };
    IntegrityReport checkTable(const QString& table);
    // Rebuilds every index of the table from its rows.
    void rebuildIndexes(const QString& table);
    // The file's journal mode as SQLite names it: "wal" or "delete".
    QString journalMode() const { return journalMode_; }
    // How long a statement waits for another program's write before TableBusy.
    static constexpr int kBusyWaitMs = 2000;
    // Decides whether a directory is on a network filesystem (statfs by
    // default); tests replace it to run the network set-up on a local disk.
    using NetworkProbe = bool (*)(const QString& directory);
    static void setNetworkProbe(NetworkProbe probe);

    // Maps a SQLite result code onto the engine's error and throws it. The
    // one place where SQLite's codes meet the engine's.
    [[noreturn]] static void fail(sqlite3* db, int rc, const QString& context);

    // The field type and size read back from a declared column type.
    static TFieldDef fromDeclared(const QString& name, const QString& declared, bool notNull);

protected:
    void prepareChangeTables() override;
    void recordOwnChange(const QString& key) override;

private:
    // Opens the file; makes it first, in that mode, when one is given.
    SqliteConnection(const QString& fileName, std::optional<JournalMode> create);
    // SQLite's busy handler: waits up to kBusyWaitMs for another program's
    // lock, timed by the busy wait given.
    static int waitWhileBusy(void* wait, int tries);
    // Runs a pragma; its first value, if it gives one. EDBEngineError on failure.
    QString pragma(const QByteArray& sql);

    sqlite3* db_ = nullptr;
    struct BusyWait {
        QElapsedTimer since;
        bool writeAhead = false; // the file keeps a write-ahead log
    };
    BusyWait busy_;
    QString journalMode_;
    QString fileName_;
    // The file's device and inode while this connection has it open.
    std::optional<std::pair<quint64, quint64>> fileId_;
    std::unique_ptr<SqliteOwnChanges> ownChanges_;
    std::shared_ptr<SqliteStatementCache> cache_;
};

} // namespace kest::db
