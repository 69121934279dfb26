#pragma once
// SQL mode: one connection to a PostgreSQL database through libpq.
// Its definitions are spread over PgConnection*.cpp, one concern a file.

#include "PgDriver.h"
#include "PgSql.h"
#include "platform/db/Driver.h"

#include <QByteArrayList>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>

class QTimer;
struct pg_conn;
struct pg_result;

namespace kest::db {

namespace pg {
// The application name that tells other clients who is connected from
// where: "user@host" (or "user"), each part percent-encoded UTF-8, since the
// server keeps only printable ASCII there and "@" parts the two; at most the
// server's 63 bytes, cut between characters.
QByteArray applicationName(const QString& user, const QString& host);
// The user and host an application name carries (empty host without "@").
void readApplicationName(const QString& name, QString& user, QString& host);
} // namespace pg

class PgConnection : public Connection {
public:
    // Connects with the driver's settings (see pg::connectionSettings); the
    // process's login name (with "@" and the client host when one is given)
    // is the connection's application_name, so other clients see who is
    // connected. Keep-alives run at both ends of the link as the settings'
    // liveness says, and no statement waits on a server that stopped
    // answering (IOError). EDBEngineError when the server cannot be reached.
    explicit PgConnection(const pg::ConnectionSettings& settings);
    // The same with a libpq connection string as it stands and the default liveness.
    explicit PgConnection(const QString& conninfo, const QString& clientHost = QString());
    ~PgConnection() override;

    const DriverBehaviour& behaviour() const override;
    std::shared_ptr<Statement> prepare(const QString& sql) override;
    // Statement texts may be in the older server dialect (see PgDialect.h).
    // Runs one or more statements without parameters. SAVEPOINT outside a
    // transaction starts one that the matching outermost RELEASE commits,
    // as the engine's other driver does.
    void exec(const QString& sql) override;
    // The row identity of the last row inserted on this connection (0 when none).
    qint64 lastInsertRowId() override;
    int changes() override;
    bool inTransaction() override;

    // COPY ... FROM STDIN in the text format.
    [[nodiscard]] bool copyRows(const QString& table, const QStringList& columns, const RowSource& next) override;
    std::unique_ptr<RecordLocks> serverLocks(const QString& table, bool exclusive, bool answerLater = false) override;
    bool serverLockHolders(const QString& table, QList<LockHolder>* holders) override;
    // The database's client connections, user and host from their application names.
    bool serverSessions(QList<SessionInfo>* sessions) override;

    QString sqlType(const TFieldDef& def) const override;
    void prepareColumnTypes(const TFieldDefs& fields) override;
    void tableNamed(const QString& table, const TFieldDefs& fields) override;
    TFieldDefs readColumns(const QString& table) override;
    QStringList tableNames() override;
    bool physicalIndexExists(const QString& name) override;
    // Also makes the index of the row identity where an older table lacks it.
    QList<NativeIndex> nativeIndexes(const QString& table) override;
    void commitsWithNextWrite(const QString& table) override;
    void noteTableChange(const QString& table) override;
    qint64 tableChangeCount(const QString& table) override;
    // This session's row of the table's change count, which no other live
    // session writes. (A row an ended session with the same process number
    // left, not folded yet, is counted on from: own changes are compared by
    // how far they moved.)
    qint64 ownTableChanges(const QString& table) const override;
    qint64 schemaVersion() override;
    qint64 heardSchemaVersion() override;
    bool structureChangedSince(qint64 version) override;
    QString storedTableName(const QString& table) override;
    QStringList keyViolationColumns(const QString& nativeMessage) const override;
    TFieldDef resultField(const Statement& s, int column, const QVariantList& rawValues) override;
    QVariant fromRaw(const QVariant& raw, TFieldType type) const override;

    // The field a column of a stored type reads back as (type name from the
    // catalogue, type modifier as stored).
    static TFieldDef fromCatalogue(const QString& name, const QString& typeName, int typmod, bool notNull);

    // The schema tables are made in (the first of the search path).
    QString currentSchema();
    // Record locks this connection holds, by table key and row identity,
    // and the table object holding each (see PgRecordLocks).
    QHash<QPair<int, qint64>, const void*>& localRowLocks() { return localRowLocks_; }
    // Called after localRowLocks changed: while record locks are held, the
    // server ends the session after the idle lock timeout of silence, and
    // the connection speaks up before that while its program is idle.
    void recordLocksChanged();
    // The same carried by a lock statement: the idle timeout in milliseconds
    // it must set (with set_config) when the connection goes on to hold
    // record locks or not, -1 when nothing is to change; after it ran,
    // idleTimeoutSet says what it set.
    int idleTimeoutChange(bool holding) const;
    void idleTimeoutSet(bool holding);
    // Runs sql (parameters $1.. given as texts) right after the commit that
    // ends the transaction the engine begins next for one write, in the same
    // trip, and then done; only when that commit succeeds. A rollback drops
    // it. False when no such commit is to come (a transaction is open).
    // Sends sql (parameters $1.. as texts) ahead of the next statement, in
    // its trip, and hands its result to answer (which must not throw) before
    // that statement's result is used; flushFirst sends it on its own when
    // it still waits. The server runs it before that statement.
    void sendFirst(const QByteArray& sql, const QByteArrayList& values, std::function<void(const pg_result*)> answer);
    void flushFirst();
    // Owner names the requester for dropAtCommit.
    bool releaseAtCommit(const void* owner, const QByteArray& sql, const QByteArrayList& values, std::function<void()> done);
    // Withdraws what owner asked of releaseAtCommit that has not run yet.
    void dropAtCommit(const void* owner);
    // Advisory locks live as long as the link to the server they were taken
    // on. The link statements run on now; a new one after each reconnect.
    quint64 link() const { return link_; }
    // True while that link is the current one and not known to be lost: a
    // lock taken on it may still be held and must be released on it.
    bool holdsLink(quint64 link) const;
    // Connects anew after a lost link (every statement does so first);
    // EDBEngineError when the server cannot be reached, or while a
    // transaction lost with the link has not been rolled back.
    void relink();

    // ---- for PgStatement ----
    // Runs a statement with its values (texts or null, type oids, formats);
    // inside a transaction a failure rolls back only this statement. The
    // result is the caller's to PQclear. A negative count runs plain text
    // that may hold several statements.
    pg_result* execParams(const QByteArray& sql, int count, const unsigned int* types, const char* const* values,
                          const int* lengths, const int* formats);
    // The declared field of a column of a stored table (ftUnknown when the
    // column is not one of a table's). Revalidate: first look of a result,
    // which drops what is known when the structure has changed since, as
    // far as the connection has heard (see heardSchemaVersion).
    const TFieldDef& tableColumn(unsigned int tableOid, int column, bool revalidate);
    // The built-in type a type oid stands for (a domain's base type).
    unsigned int baseType(unsigned int oid);

private:
    // A new connection with this one's parameters; a probe has no
    // application name, so it is not listed among the connected programs.
    pg_conn* connectNew(bool probe) const;
    // Names the link after the program's user when it has changed (see
    // setProgramUserName) and no transaction is open.
    void followProgramUser();
    // Sends the statement (a negative count: plain text that may hold
    // several) and returns its last result as PQexec would, or null when it
    // could not be sent. Waits no longer than the liveness allows.
    // With prepared, the statement of that name runs instead of the text.
    pg_result* call(const QByteArray& sql, int count = -1, const unsigned int* types = nullptr,
                    const char* const* values = nullptr, const int* lengths = nullptr, const int* formats = nullptr,
                    const QByteArray* prepared = nullptr);
    // A statement text (with its parameter types) the server may keep prepared.
    struct Prepared {
        QByteArray name;   // empty: not prepared yet
        int uses = 0;
    };
    // The text's entry once it is worth preparing (its name empty when it
    // still must be), null when it runs unprepared this time.
    Prepared* preparedFor(const QByteArray& key);
    // The server's name for a statement the driver itself sends often, with
    // count parameters given as texts; prepared on first use (a trip of its
    // own, once). Empty when it could not be prepared: send the text.
    QByteArray named(const QByteArray& sql, int count);
    // Sends sql in pipeline mode by that name (or as text) with its values.
    bool sendNamed(const QByteArray& sql, const QByteArray& name, const QByteArrayList& values);
    // Drops every prepared statement, here and on the server.
    void forgetPrepared();
    // The results of what was sent, the last one kept (stopping at a COPY).
    pg_result* awaitResults(const QByteArray& sql, bool hadTransaction);
    // After the reply timeout with no sign of life: returns when a second
    // connection finds this one's server process still at work; otherwise
    // closes the link and throws IOError, whose text gives the time waited
    // since Waiting started. The statement goes to the trace, not the text.
    void checkServerWorking(const QByteArray& sql, bool hadTransaction, const QElapsedTimer& waiting);
    // The heartbeat's tick while record locks are held.
    void beat();
    pg_result* checked(pg_result* res, const QByteArray& sql);
    // After a failed statement inside a transaction: back to the statement's savepoint.
    void undoStatement(bool guarded);
    void simple(const QByteArray& sql);
    // Takes the structure-change notices the server has sent so far
    // without waiting for any; each moves structure_ on.
    void takeNotices();
    // After a statement of this connection changed structure.
    void structureChanged();
    void ensureDomains(const QStringList& typeNames);
    void setupSession();
    // BEGIN, COMMIT, ROLLBACK, SAVEPOINT, RELEASE: with the engine's
    // savepoint semantics and the lost-link rules.
    void transactionCommand(const QString& sql);
    void noteLoss(bool hadTransaction);
    void runDdl(const QString& sql);
    void indexRowId(const QString& table);
    // Runs the change-counter bumps not yet sent, each on its own.
    void sendBumps();
    // Sends the bumps not yet sent and the transaction command (statements
    // parted by ";") in one trip, and after a commit the statements given to
    // releaseAtCommit; the command's result as call gives it.
    pg_result* callAfterBumps(const QByteArray& sql, bool withRelease);
    // Sends the transaction's BEGIN and first savepoint that still wait
    // (see lead_) on their own; throws when they fail.
    void flushLead();
    // Sends the waiting BEGIN and savepoint and then the statement (as call
    // takes it, with parameters) in one trip; the statement's result, or the
    // first failure. With a commit table (lower case), that table's change
    // bump and the COMMIT follow the statement in the same trip (see
    // commitsWithNextWrite).
    pg_result* callWithLead(const QByteArray& sql, int count, const unsigned int* types, const char* const* values,
                            const int* lengths, const int* formats, const QByteArray* prepared,
                            const QString& commitTable = QString());
    // Runs the lone insert of a transaction still waiting to begin, made
    // one statement with its table's count (key: the table in lower case),
    // outside any transaction: the server commits it as it ends.
    pg_result* callLone(const QByteArray& sql, int count, const unsigned int* types, const char* const* values,
                        const int* lengths, const int* formats, const QByteArray* prepared, const QString& key);
    // Reads the results of count statements sent in pipeline mode and of
    // the sync after them, and leaves pipeline mode. Gives the first failed
    // result and its position (-1: none) and the result at keep (the rest
    // are cleared); on a failure the result at keep is null.
    struct PipelineResult {
        pg_result* kept = nullptr;
        pg_result* failed = nullptr;
        int failedAt = -1;
    };
    PipelineResult awaitPipeline(const QByteArray& sql, int count, int keep, bool hadTransaction);
    // True for a CREATE TABLE written as SQL text (not by the catalogue), read into create.
    static bool madeByText(const QString& sql, pg::CreateTable* create);
    // The statement that makes a table declared by SQL text as the catalogue would.
    QString createFromText(const pg::CreateTable& create);

    pg_conn* conn_ = nullptr;
    // libpq's keywords and values for this connection (probes and reconnects too).
    QByteArrayList keys_;
    QByteArrayList values_;
    pg::Liveness live_;
    QString clientHost_;
    quint64 appGeneration_ = 0;
    // The server ends this session when it is silent (record locks held).
    bool idleGuard_ = false;
    std::unique_ptr<QTimer> heartbeat_;
    // The heartbeat found the link lost; the next statement says so first.
    bool lostUnseen_ = false;
    int changes_ = 0;
    // Savepoints opened by exec() since it began a transaction itself (0: none began).
    int implicitDepth_ = 0;
    // The link broke inside a transaction the caller has not rolled back yet.
    bool broken_ = false;
    int brokenDepth_ = 0;
    QHash<quint64, TFieldDef> columns_;
    // The structure version: moved on by every notice of a structure change
    // from any program (see heardSchemaVersion), by a changed catalogue
    // fingerprint (see schemaVersion), by this connection's own structure
    // statements and their undoing, and by each new link.
    qint64 structure_ = 0;
    // The catalogue's fingerprint last read (-1: none yet), and since when.
    qint64 catalogueMark_ = -1;
    QElapsedTimer catalogueRead_;
    // A structure statement ran in the transaction now open: undoing it
    // changes the structure back.
    bool structureInTransaction_ = false;
    qint64 columnsSchema_ = -1;
    QHash<unsigned int, unsigned int> baseTypes_;
    QString schema_;
    QHash<QPair<int, qint64>, const void*> localRowLocks_;
    quint64 link_ = 0;
    QHash<QByteArray, Prepared> prepared_;
    // Engine statement texts in the server's form (see prepare): the
    // dialect turned, "$n" marks for "?", and how many.
    struct Translated {
        QByteArray sql;
        int params = 0;
    };
    QHash<QString, Translated> translated_;
    quint64 preparedSerial_ = 0;
    // Statements are guarded by a savepoint also in the engine's own transaction.
    bool forceGuard_ = false;
    // Tables whose change counters this transaction has yet to bump on the server.
    QStringList pendingBumps_;
    // A transaction the engine begins for one group of writes starts on the
    // server with its first statement: its "BEGIN" waits here and travels
    // with it in one trip (empty: nothing waits). Its first savepoint is
    // the transaction itself (see transactionCommand).
    QByteArray lead_;
    // The table whose write commits in its own trip (see
    // commitsWithNextWrite), until that write's statement takes it.
    QString commitAhead_;
    // The last lone insert (see callLone) and its statement with the count
    // (empty: it has no RETURNING and goes the usual way): a table's posts
    // send the same text.
    QByteArray loneInsert_, loneText_;
    // That write committed with its table's bump: the engine's count of it
    // (noteTableChange) and its savepoint's release need no statement.
    bool committedAhead_ = false;
    QString bumpedAhead_;
    // Statements that release record locks as soon as the coming commit
    // succeeds, sent after it in the same trip, and what to call then.
    struct AtCommit {
        const void* owner;
        QByteArray sql;
        QByteArrayList values;
        std::function<void()> done;
    };
    QList<AtCommit> atCommit_;
    // Statements to send ahead of the next one (see sendFirst).
    struct First {
        QByteArray sql;
        QByteArrayList values;
        std::function<void(const pg_result*)> answer;
    };
    QList<First> first_;
};

} // namespace kest::db
