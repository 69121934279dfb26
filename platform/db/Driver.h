#pragma once
// The small interface every storage driver implements. Shared cursor and
// catalogue logic above it build SQL from the driver's behaviour
// description; what differs between drivers lives in DriverBehaviour or in
// these few hooks, never in scattered checks.

#include "FieldDefs.h"
#include "LockFiles.h"
#include "TextOrder.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace kest::db {

// The engine's table of per-table change counters, as made: name and columns.
inline constexpr char kChangeTableColumns[] = "kest_changes (tbl VARCHAR(64) PRIMARY KEY, counter BIGINT NOT NULL)";

// What the shared SQL builders need to know about a driver's dialect.
struct DriverBehaviour {
    QString name;
    // The hidden, stable identity of a row (bookmarks, updates, tie-break in orders).
    QString rowIdColumn;
    // Equality that holds also between two nulls ("IS" in SQLite,
    // "IS NOT DISTINCT FROM" in PostgreSQL).
    QString nullSafeEqual;
    // Appended to a column to compare and order it without regard to case.
    QString caseInsensitiveSuffix;
    // Appended instead where a list people read is ordered: alphabetically
    // without regard to case, the same on every driver (compareAlphabetically).
    // SQLite's case-insensitive collation, which its indexes use, puts
    // accented letters after z.
    QString alphabeticalSuffix;
    // Whether two texts are one key of an index compared without regard to
    // case (caseInsensitiveSuffix), for keys compared in memory: a key read
    // into a list is found as the table's index finds it.
    KeyEquality sameKey = sameAsciiCaseless;
    // Appended in ORDER BY so that nulls sort lowest, as the engine's
    // indexes always did (empty where the database does this already).
    QString ascendingNulls;
    QString descendingNulls;
    // Column type of the engine's own name columns (compared without regard to case).
    QString nameColumnType;
    // Column declaration appended to every table the catalogue makes, for a
    // driver whose rows have no built-in stable identity (empty: they have one).
    QString rowIdDeclaration;
    // Rows a table cursor asks for at a time when it reads on (LIMIT), the
    // first time; each further read asks for four times as many, up to
    // 64 times this. 0: it streams from one statement left open, which a
    // driver that sends a statement's whole result at once cannot do.
    int readPageRows = 0;
    // An INSERT or UPDATE can give back the row it wrote (RETURNING), so a
    // cursor need not read it again.
    bool writesReturnRows = false;
    // Appended to a SELECT to lock the rows it reads until the transaction
    // ends (empty: the database has no row locks). With writesReturnRows an
    // update then checks and writes a row in one statement.
    QString lockForUpdate;
    // Has the database gather a table's statistics for its planner (%1: the
    // table), run after a bulk load; empty where the planner needs none.
    QString gatherStatistics;
};

// An index the database's own catalogue lists for a table, keyed on plain
// columns (partial, expression and constraint indexes are left out): one
// made by SQL text rather than by the engine's catalogue.
struct NativeIndex {
    // As the database stores it; also the name to drop it by.
    QString name;
    bool unique = false;
    // Key columns, most significant first, each descending or not and
    // compared without regard to case or not.
    QStringList columns;
    QList<bool> descending;
    QList<bool> caseInsensitive;
};

// One open table object's use of a table and its record locks; released
// when destroyed, and by the server or the OS when the program dies.
class RecordLocks {
public:
    virtual ~RecordLocks() = default;
    // Locks the row at once or throws EDBEngineError RecordLocked naming the
    // user who holds it. Locking a row this object holds already is a no-op.
    virtual void lockRow(qint64 rowId) = 0;
    // Locks the row as lockRow does, then runs read, which sees the row as
    // committed after the lock was taken. A driver may send the lock with
    // read's first statement; when the lock is refused, RecordLocked is
    // what the caller sees whatever read did.
    virtual void lockRowAndRead(qint64 rowId, const std::function<void()>& read)
    {
        lockRow(rowId);
        read();
    }
    // Releases every row this object holds.
    virtual void unlockAll() = 0;
    virtual int lockCount() const = 0;
    // Asks that the rows be released together with the commit that ends
    // the transaction the connection begins next (a post's), when it
    // succeeds; on: false withdraws a request not carried out yet. A driver
    // that releases them only through unlockAll keeps them until then.
    virtual void unlockAtCommit(bool on) { (void)on; }
    // For use taken with its answer left to come (see Connection::serverLocks):
    // waits for it where it has not come yet; TableBusy when it was refused.
    virtual void settleUse() {}
};

// A prepared statement. Parameters are numbered from 0. Values are bound and
// read typed, so each driver keeps its own storage form for dates and the like.
class Statement {
public:
    virtual ~Statement() = default;
    virtual void bind(int index, const QVariant& value) = 0;
    // Runs to the next row; false when there are no more rows.
    virtual bool step() = 0;
    // Makes the statement ready to run again and drops its bindings.
    virtual void reset() = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    // The declared type of a result column that is a table column, else empty.
    virtual QString columnDeclType(int column) const = 0;
    // The column's value as the field type stores it (null: invalid QVariant).
    // ftUnknown gives the raw value.
    virtual QVariant value(int column, TFieldType type) const = 0;
    virtual qint64 int64(int column) const = 0;
    // The column without a typed value in between, for readers that turn
    // many cells straight into text: whether it is null, and its value as
    // a number or a text. A driver whose columns hold these natively
    // overrides them; the defaults go through value().
    virtual bool isNull(int column) const { return !value(column, ftUnknown).isValid(); }
    virtual double real(int column) const { return value(column, ftFloat).toDouble(); }
    virtual QString text(int column) const { return value(column, ftString).toString(); }
    // The UTF-8 bytes text() decodes, for a reader that writes them out as
    // they are: valid until the statement moves. False where the driver
    // holds no such bytes (or the column is null); the reader takes text().
    virtual bool utf8(int column, QByteArrayView& bytes) const
    {
        (void)column, (void)bytes;
        return false;
    }
    // A date-time column's date and time of day as stored, without the
    // local-time conversion value() makes; false when it is null or not a
    // date-time. The two agree in a day without a change of the clock; a
    // reader showing the parts checks that (kest::db::LocalDays) and takes
    // value() for the other days.
    virtual bool dateTimeParts(int column, QDate& date, QTime& time) const;
    // For a reader that looks past the row it is on (a page read's lookups
    // made for the rows to come): how many rows after the current one the
    // statement holds already, and a column of one of them (Ahead from 1)
    // as int64 gives it. A driver that streams its rows holds none.
    virtual int rowsHeldAhead() const { return 0; }
    virtual qint64 int64Ahead(int ahead, int column) const
    {
        (void)ahead, (void)column;
        return 0;
    }
};

// Called for each row a page read returns, with the row's statement
// (column 0 is the row identity, column n the table's field n, from 1)
// and the row's place in what was asked for.
using RowVisitor = std::function<void(const Statement& Row, int Index)>;

// Something that streams rows from statements left open between calls (a
// table cursor) and can let go of them; it restarts its streams on demand.
class StreamHolder {
public:
    virtual void releaseStreams() = 0;

protected:
    ~StreamHolder() = default;
};

// One open database. The connection counts the writes made through it so
// that cursors know when their streamed rows may be stale.
class Connection {
public:
    virtual ~Connection() = default;
    virtual const DriverBehaviour& behaviour() const = 0;
    // A prepared statement for the text; a cached one when it is not in use.
    virtual std::shared_ptr<Statement> prepare(const QString& sql) = 0;
    // Runs statements that return no rows.
    virtual void exec(const QString& sql) = 0;
    // Runs one statement that starts or ends a transaction or a savepoint
    // (BEGIN, COMMIT, ROLLBACK, SAVEPOINT, RELEASE); a driver that can keeps
    // it prepared.
    virtual void execControl(const QString& sql) { exec(sql); }
    virtual qint64 lastInsertRowId() = 0;
    virtual int changes() = 0;
    virtual bool inTransaction() = 0;
    // Opens a transaction that takes the write lock at once, so that it waits
    // out another program's write at its start instead of failing half-way
    // (empty: the driver needs nothing special; writes use a savepoint).
    virtual QString beginWriteStatement() const { return QString(); }
    // True when a statement left open stops other programs' writes (SQLite
    // with a rollback journal): cursors then read in batches and close
    // their statements between calls.
    virtual bool readsBlockWriters() const { return false; }
    // Says that the next statement writes to table and is the only write of
    // a transaction the engine has just begun for it (a post's savepoint
    // with nothing in it yet), which commits right after. A driver may send
    // the table's change bump and the commit in that statement's own trip;
    // the savepoint's commit then finds the transaction ended.
    virtual void commitsWithNextWrite(const QString& table) { (void)table; }

    // ---- record locks ----
    // For a driver whose server keeps locks: the table's use (shared, or
    // exclusive: TableBusy while another program has it open, and the other
    // way round) and its record locks. Null: the engine's lock files beside
    // the database directory serve instead.
    // With answerLater the use may be asked for ahead of the connection's
    // next statement, in its trip; RecordLocks::settleUse then gives the answer.
    virtual std::unique_ptr<RecordLocks> serverLocks(const QString& table, bool exclusive, bool answerLater = false)
    {
        (void)table, (void)exclusive, (void)answerLater;
        return nullptr;
    }
    // The programs using the table as the server knows them, most locks
    // first; false when the driver keeps no locks of its own.
    virtual bool serverLockHolders(const QString& table, QList<LockHolder>* holders)
    {
        (void)table, (void)holders;
        return false;
    }

    // The programs connected to the database as the server knows them
    // (oldest first); false when the driver has no server to ask.
    virtual bool serverSessions(QList<SessionInfo>* sessions)
    {
        (void)sessions;
        return false;
    }

    // ---- bulk load ----
    // Fills one row's values in column order; false at the end.
    using RowSource = std::function<bool(QVariantList& row)>;
    // Appends rows through the driver's own bulk path (the caller names
    // the columns from the catalogue and holds a transaction or savepoint);
    // false when the driver has none, and nothing was read from next then.
    [[nodiscard]] virtual bool copyRows(const QString& table, const QStringList& columns, const RowSource& next)
    {
        (void)table, (void)columns, (void)next;
        return false;
    }

    // ---- catalogue hooks ----
    // The declared column type that keeps the field's kind and size.
    virtual QString sqlType(const TFieldDef& def) const = 0;
    // Before the catalogue makes a table: makes any named column types that
    // sqlType gives for these fields and the database does not have yet.
    virtual void prepareColumnTypes(const TFieldDefs& fields) { (void)fields; }
    // After the catalogue made a table (fields given) or renamed one (fields
    // empty), inside the same transaction: a driver that folds unquoted
    // names records their declared spelling here.
    virtual void tableNamed(const QString& table, const TFieldDefs& fields) { (void)table, (void)fields; }
    // The table's columns as declared, in table order; empty when no such table.
    virtual TFieldDefs readColumns(const QString& table) = 0;
    // All user tables (the engine's own bookkeeping tables left out).
    virtual QStringList tableNames() = 0;
    virtual bool physicalIndexExists(const QString& name) = 0;
    // The table's indexes as the database's own catalogue lists them, those
    // the engine made among them, by name.
    virtual QList<NativeIndex> nativeIndexes(const QString& table) = 0;
    // Changes whenever any structure in the database changes (any process).
    virtual qint64 schemaVersion() = 0;
    // The same as far as this program has heard, for a driver that hears
    // of other programs' structure changes without asking the server: no
    // trip, but a change committed just now may be heard of only after the
    // connection's next trip (see structureChangedSince). The default asks.
    virtual qint64 heardSchemaVersion() { return schemaVersion(); }
    // True when the driver heard of a structure change since a version
    // heardSchemaVersion gave; no trip. The default hears of none.
    virtual bool structureChangedSince(qint64 version)
    {
        (void)version;
        return false;
    }
    // The name a table is stored under (its case as created); empty when there is none.
    virtual QString storedTableName(const QString& table) = 0;
    // The columns a key violation names, read from the driver's message.
    virtual QStringList keyViolationColumns(const QString& nativeMessage) const = 0;
    // The field a query result column becomes: its declared type when it is a
    // table column, else guessed from the values read (raw values, as value()
    // returns them for ftUnknown).
    virtual TFieldDef resultField(const Statement& s, int column, const QVariantList& rawValues) = 0;
    // A raw value (as value() gives it for ftUnknown) in the form the field type holds.
    virtual QVariant fromRaw(const QVariant& raw, TFieldType type) const = 0;

    // Per-table change counters shared by every program on the database:
    // a write bumps its table's counter inside the write's own transaction.
    // A driver may do it in fewer statements (it then calls noteOwnChange).
    virtual void noteTableChange(const QString& table);
    // The table's counter (0 before its first change; never an error).
    virtual qint64 tableChangeCount(const QString& table);
    // How many of the table's bumps this connection made itself and
    // committed. The default keeps them in a temporary table, which rolls
    // back with the writes; a driver with commit and rollback hooks keeps
    // them in memory; one whose counts keep a row per session reads its own.
    virtual qint64 ownTableChanges(const QString& table) const;
    // Where this connection's uncommitted bumps stand now, and taking back
    // those made since: a savepoint rolled back to (which no rollback hook
    // sees) calls this. Nothing to do for the default keeping.
    virtual qint64 ownChangeMark() const { return 0; }
    virtual void rollBackOwnChanges(qint64 mark) { (void)mark; }

    quint64 writeCount() const { return writes_; }
    // A write whose rows nobody can follow (a statement, a rollback): a
    // cursor's count made before it is counted again.
    void noteWrite() { ++writes_; }

    // One row a cursor wrote through this connection: its values before
    // (empty for an insert) and after (empty for a delete), in the table's
    // field order. Counts as a write; a cursor that counted its range
    // before it can follow the row in or out of its range instead of
    // counting again.
    struct RowWrite {
        quint64 write = 0;
        QString table;
        QVector<QVariant> before;
        QVector<QVariant> after;
    };
    void noteRowWrite(const QString& table, QVector<QVariant> before, QVector<QVariant> after);
    // The row writes after write number Since, oldest first; false when a
    // write since then was not a row write (or is no longer kept).
    bool rowWritesSince(quint64 Since, std::vector<const RowWrite*>& writes) const;

    // A statement left open keeps the connection's read snapshot (and, with
    // a rollback journal, a shared lock that stops other programs' writes).
    // Holders register here so that a refresh, an edit or a write can end
    // every open read first: the next statement then sees other programs'
    // commits, and a write never starts from an outdated snapshot.
    void addStreamHolder(StreamHolder* h) { holders_.push_back(h); }
    void removeStreamHolder(StreamHolder* h) { std::erase(holders_, h); }
    void releaseStreams()
    {
        for (StreamHolder* h : holders_) {
            h->releaseStreams();
        }
    }

protected:
    // Makes the change counters' table and where the own bumps are kept, if
    // missing; run before the first bump (and inside its transaction).
    virtual void prepareChangeTables();
    // Keeps one own bump of the table (lower case), just counted in the database.
    virtual void recordOwnChange(const QString& key);
    // The change counters' table is known to exist for good.
    void changeTableReady() { changeTableReady_ = true; }
    // Counts a bump this connection made (key: the table in lower case).
    void noteOwnChange(const QString& key) { ++ownChanges_[key]; }
    // This connection has bumped the table (key in lower case) at least once.
    bool bumpedHere(const QString& key) const { return ownChanges_.value(key) != 0; }

private:
    quint64 writes_ = 0;
    // The latest row writes (a few: the cursors that follow them look
    // after every poll of the program's change count).
    std::deque<RowWrite> rowWrites_;
    std::vector<StreamHolder*> holders_;
    bool changeTableReady_ = false;
    QHash<QString, qint64> ownChanges_;
};

// A statement run once with its values bound in order; row tells whether it
// produced a row (read it through stmt). Releasing stmt makes it reusable.
struct RunResult {
    std::shared_ptr<Statement> stmt;
    bool row = false;
};
RunResult run(Connection& c, const QString& sql, const QVariantList& values = {});

// Builds a connection from a database's parameters ("NAME=value" lines).
// Throws EDBEngineError when they are unusable or the server cannot be reached.
using ConnectionFactory = std::function<std::unique_ptr<Connection>(const QStringList& params)>;
// Makes a driver name (compared without regard to case) known to TDatabase.
// A driver outside the engine library registers itself through a call the
// program makes at start, so the engine links no client library of its own.
void registerDriver(const QString& name, ConnectionFactory factory);
// The factory for a driver name, or an empty function.
ConnectionFactory driverFactory(const QString& name);
// The names TDatabase accepts: "STANDARD" first, then the registered ones.
QStringList supportedDrivers();

// True when the whole of Name is an identifier SQL may carry unquoted: ASCII
// letters, digits and underscores, not starting with a digit, nothing else
// (no blank, no line break, not empty).
bool isPlainIdentifier(const QString& name);
// A name from a catalogue or definition: letters, digits and underscores.
// Throws EDBEngineError(InvalidName) otherwise; returns the name.
QString checkedName(const QString& name);

} // namespace kest::db
