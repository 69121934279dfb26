#include "PgConnection.h"

#include "PgDialect.h"
#include "PgErrors.h"
#include "PgRecordLocks.h"
#include "PgSql.h"
#include "PgStatement.h"
#include "PgTypes.h"
#include "platform/db/DBErrors.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <libpq-fe.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kest::db {

namespace {

// The hidden row identity: an identity column the driver adds to every
// table it creates. It never changes for a row (unlike the server's
// physical row address, which moves on every update), is unique, and is
// a 64-bit integer as the engine's bookmarks expect.
const char* const kRowId = "kest_rowid";

QString loginName()
{
    const passwd* pw = getpwuid(geteuid());
    return pw != nullptr ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

// Domain names for the kinds the server has no type of its own for, and
// for sizes it would not keep: kest_word, kest_memo_240, ...
const QHash<QString, TFieldType>& domainKinds()
{
    static const QHash<QString, TFieldType> k{
        {QStringLiteral("word"), ftWord},       {QStringLiteral("autoinc"), ftAutoInc},
        {QStringLiteral("currency"), ftCurrency}, {QStringLiteral("memo"), ftMemo},
        {QStringLiteral("blob"), ftBlob},       {QStringLiteral("graphic"), ftGraphic},
        {QStringLiteral("bytes"), ftBytes},     {QStringLiteral("varbytes"), ftVarBytes},
    };
    return k;
}

QString domainBase(TFieldType t)
{
    switch (t) {
    case ftWord:
        return QStringLiteral("integer CHECK (VALUE BETWEEN 0 AND 65535)");
    case ftAutoInc:
        return QStringLiteral("integer");
    case ftCurrency:
        return QStringLiteral("numeric(19, 4)");
    case ftMemo:
        return QStringLiteral("text");
    default:
        return QStringLiteral("bytea");
    }
}

const QRegularExpression& domainName()
{
    // Anchored to the whole text: "$" alone also matches before a final line break.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("kest_([a-z]+)(?:_(\\d+))?")),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool isTransactionControl(const QString& sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(BEGIN|START|COMMIT|END|ROLLBACK|SAVEPOINT|RELEASE|PREPARE\\s+TRANSACTION)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

QString quoted(const QString& text)
{
    QString t = text;
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

} // namespace

PgConnection::PgConnection(const pg::ConnectionSettings& settings) : live_(settings.liveness)
{
    // The login name first: lock holders and connected users are read back
    // from it. The server cuts application names at 63 bytes.
    const QString user = loginName();
    const QString& host = settings.clientHost;
    const QByteArray app = (host.isEmpty() ? user : user + QLatin1Char('@') + host).toUtf8().left(63);
    // The connection string is expanded in place; the keywords after it win.
    const QList<QPair<const char*, QByteArray>> params{
        {"dbname", settings.conninfo.toUtf8()},
        {"application_name", app},
        {"client_encoding", "UTF8"},
        {"connect_timeout", QByteArray::number(live_.connectTimeout)},
        {"keepalives", "1"},
        {"keepalives_idle", QByteArray::number(live_.keepAliveIdle)},
        {"keepalives_interval", QByteArray::number(live_.keepAliveInterval)},
        {"keepalives_count", QByteArray::number(live_.keepAliveCount)},
        {"tcp_user_timeout", QByteArray::number(live_.sendTimeout * 1000)},
    };
    for (const auto& p : params) {
        keys_.append(p.first);
        values_.append(p.second);
    }
    conn_ = connectNew(false);
    if (PQstatus(conn_) != CONNECTION_OK) {
        const QString why = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
        PQfinish(conn_);
        conn_ = nullptr;
        throw EDBEngineError(errc::FileNotFound, QStringLiteral("Cannot connect to the database server.\n%1").arg(why));
    }
    try {
        setupSession();
    } catch (...) {
        PQfinish(conn_);
        conn_ = nullptr;
        throw;
    }
}

PgConnection::PgConnection(const QString& conninfo, const QString& clientHost)
    : PgConnection(pg::ConnectionSettings{conninfo, clientHost, pg::Liveness()})
{
}

pg_conn* PgConnection::connectNew(bool probe) const
{
    std::vector<const char*> keys;
    std::vector<const char*> values;
    for (qsizetype i = 0; i < keys_.size(); ++i) {
        keys.push_back(keys_[i].constData());
        values.push_back(probe && keys_[i] == "application_name" ? "" : values_[i].constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // Blocking, but no longer than the connect timeout.
    return PQconnectdbParams(keys.data(), values.data(), 1);
}

void PgConnection::setupSession()
{
    // Statements never block on the socket: every wait is one of ours, bounded.
    if (PQsetnonblocking(conn_, 1) != 0) {
        throw EDBEngineError(errc::IOError, QStringLiteral("Lost connection to the database server.\n%1")
                                                .arg(QString::fromUtf8(PQerrorMessage(conn_)).trimmed()));
    }
    idleGuard_ = false;
    if (heartbeat_) {
        heartbeat_->stop();
    }
    // Notices ("drop cascades to ...") are the server chatting, not results.
    // The server's end of the link watches it as the client's end does (its
    // own default waits two hours before the first keep-alive).
    simple(QStringLiteral("SET DateStyle = ISO, YMD; SET client_min_messages = warning; "
                          "SET tcp_keepalives_idle = %1; SET tcp_keepalives_interval = %2; "
                          "SET tcp_keepalives_count = %3; SET tcp_user_timeout = %4")
               .arg(live_.keepAliveIdle)
               .arg(live_.keepAliveInterval)
               .arg(live_.keepAliveCount)
               .arg(live_.sendTimeout * 1000)
               .toUtf8());
    // Case-insensitive comparison and indexes as on the other driver:
    // a collation that compares at the second ICU level (letters and
    // accents, not case), so the same index serves = and ORDER BY.
    simple("DO $$ BEGIN "
           "IF NOT EXISTS (SELECT 1 FROM pg_collation WHERE collname = 'nocase' "
           "AND collnamespace = current_schema()::regnamespace) THEN "
           "CREATE COLLATION nocase (provider = icu, locale = 'und-u-ks-level2', deterministic = false); "
           "END IF; EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$; "
           // The change counters (see noteTableChange) exist before the
           // first write, so that no write's transaction has to make them.
           "DO $$ BEGIN "
           "IF to_regclass('kest_changes') IS NULL THEN "
           "CREATE TABLE IF NOT EXISTS kest_changes (tbl VARCHAR(64) PRIMARY KEY, counter BIGINT NOT NULL); "
           "END IF; EXCEPTION WHEN duplicate_table OR duplicate_object OR unique_violation THEN NULL; END $$; "
           "CREATE TEMP TABLE IF NOT EXISTS kest_own_changes (tbl VARCHAR(64) PRIMARY KEY, counter BIGINT NOT NULL); "
           "LISTEN kest_structure");
    // Notices sent while there was no link are lost: the structure is read anew.
    ++structure_;
}

void PgConnection::relink()
{
    if (broken_) {
        throw EDBEngineError(errc::IOError, QStringLiteral("Lost connection to the database server.\n"
                                                           "The transaction was rolled back by the server; roll it back here to go on."));
    }
    if (lostUnseen_) {
        // Said once, so that an edit begun under the lost link cannot post
        // on the new one as if its record lock were still held.
        lostUnseen_ = false;
        throw EDBEngineError(errc::IOError, QStringLiteral("Lost connection to the database server.\n"
                                                           "It stopped answering; the record locks held on it were released."));
    }
    if (PQstatus(conn_) == CONNECTION_OK) {
        return;
    }
    // The lost link's advisory locks died with it on the server; what this
    // program still notes of them is forgotten, never released on the new link.
    ++link_;
    localRowLocks_.clear();
    // Prepared statements live in the server's session too, and counter
    // bumps not yet sent belonged to the transaction that died.
    prepared_.clear();
    pendingBumps_.clear();
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK) {
        throw EDBEngineError(errc::IOError, QStringLiteral("Lost connection to the database server.\n%1")
                                                .arg(QString::fromUtf8(PQerrorMessage(conn_)).trimmed()));
    }
    // A transaction whose BEGIN still waits has not begun on the lost
    // link; it begins on the new one.
    implicitDepth_ = lead_.isEmpty() ? 0 : 1;
    setupSession();
}

bool PgConnection::holdsLink(quint64 link) const
{
    return link == link_ && PQstatus(conn_) == CONNECTION_OK;
}

void PgConnection::noteLoss(bool hadTransaction)
{
    // A transaction dies with its connection. Until the caller rolls back,
    // nothing may run as if it were still open, or a later COMMIT would
    // seem to keep writes the server never kept.
    if (PQstatus(conn_) == CONNECTION_BAD && hadTransaction) {
        broken_ = true;
        brokenDepth_ = implicitDepth_;
    }
}

PgConnection::~PgConnection()
{
    PQfinish(conn_);
}

const DriverBehaviour& PgConnection::behaviour() const
{
    static const DriverBehaviour b{
        QStringLiteral("postgresql"),
        QString::fromLatin1(kRowId),
        QStringLiteral("IS NOT DISTINCT FROM"),
        QStringLiteral(" COLLATE nocase"),
        // The server sorts nulls highest; the engine's orders put them lowest.
        QStringLiteral(" NULLS FIRST"),
        QStringLiteral(" NULLS LAST"),
        QStringLiteral("TEXT COLLATE nocase"),
        // Unique, so that its index finds a row by its identity.
        QStringLiteral("%1 BIGINT GENERATED ALWAYS AS IDENTITY UNIQUE").arg(QLatin1String(kRowId)),
        // The server sends a statement's whole result at once: cursors read in pages.
        64,
        true,
        QStringLiteral(" FOR UPDATE"),
    };
    return b;
}

std::shared_ptr<Statement> PgConnection::prepare(const QString& sql)
{
    const QString text = pg::fromServerDialect(sql);
    pg::CreateTable create;
    if (madeByText(text, &create)) {
        return std::make_shared<PgStatement>(*this, createFromText(create));
    }
    return std::make_shared<PgStatement>(*this, text);
}

void PgConnection::simple(const QByteArray& sql)
{
    PQclear(checked(call(sql), sql));
}

namespace {

// Waits until the socket can be read, or written too when asked; false
// when timeoutMs passed first. A failing poll counts as ready: libpq then
// meets the error itself and reports it.
bool socketReady(pg_conn* conn, bool write, int timeoutMs)
{
    pollfd p{PQsocket(conn), short(write ? POLLIN | POLLOUT : POLLIN), 0};
    int n = 0;
    do {
        n = poll(&p, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    return n != 0;
}

// Sends what libpq holds and reads until a result can be taken without
// waiting. False when the socket showed no sign of life for timeoutMs.
bool untilReady(pg_conn* conn, int timeoutMs)
{
    for (;;) {
        if (PQstatus(conn) == CONNECTION_BAD) {
            return true;
        }
        const int pending = PQflush(conn);
        if (pending < 0 || (pending == 0 && !PQisBusy(conn))) {
            return true;
        }
        if (!socketReady(conn, pending == 1, timeoutMs)) {
            return false;
        }
        if (PQconsumeInput(conn) == 0) {
            return true;
        }
    }
}

} // namespace

pg_result* PgConnection::call(const QByteArray& sql, int count, const unsigned int* types, const char* const* values,
                              const int* lengths, const int* formats, const QByteArray* prepared)
{
    if (!lead_.isEmpty()) {
        flushLead();
    }
    if (!first_.isEmpty()) {
        flushFirst();
    }
    const PGTransactionStatusType st = PQtransactionStatus(conn_);
    const bool hadTransaction = st == PQTRANS_INTRANS || st == PQTRANS_INERROR;
    const int sent = prepared != nullptr ? PQsendQueryPrepared(conn_, prepared->constData(), count, values, lengths, formats, 0)
                     : count < 0         ? PQsendQuery(conn_, sql.constData())
                                         : PQsendQueryParams(conn_, sql.constData(), count, types, values, lengths, formats, 0);
    if (sent == 0) {
        return nullptr;
    }
    return awaitResults(sql, hadTransaction);
}

pg_result* PgConnection::awaitResults(const QByteArray& sql, bool hadTransaction)
{
    PGresult* last = nullptr;
    for (;;) {
        if (!untilReady(conn_, live_.replyTimeout * 1000)) {
            try {
                checkServerWorking(sql, hadTransaction);
            } catch (...) {
                PQclear(last);
                throw;
            }
            continue;
        }
        PGresult* r = PQgetResult(conn_);
        if (r == nullptr) {
            break;
        }
        PQclear(last);
        last = r;
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_COPY_IN || st == PGRES_COPY_OUT || st == PGRES_COPY_BOTH || PQstatus(conn_) == CONNECTION_BAD) {
            break;
        }
    }
    return last;
}

void PgConnection::checkServerWorking(const QByteArray& sql, bool hadTransaction)
{
    // A busy server (a long statement, a wait for another program's row)
    // is left to work. One that cannot be reached, or that no longer works
    // on this connection's statement, will not answer it.
    pg_conn* probe = connectNew(true);
    bool working = false;
    if (PQstatus(probe) == CONNECTION_OK && PQsetnonblocking(probe, 1) == 0) {
        const QByteArray pid = QByteArray::number(PQbackendPID(conn_));
        const char* const values[] = {pid.constData()};
        if (PQsendQueryParams(probe, "SELECT 1 FROM pg_stat_activity WHERE pid = $1::int4 AND state = 'active'", 1, nullptr,
                              values, nullptr, nullptr, 0)
                == 1
            && untilReady(probe, live_.replyTimeout * 1000)) {
            PGresult* r = PQgetResult(probe);
            working = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
            PQclear(r);
        }
    }
    PQfinish(probe);
    if (working) {
        return;
    }
    // Closing our end makes libpq drop the link as if the server had; the
    // server, once it hears again, ends the session and its locks with it.
    ::shutdown(PQsocket(conn_), SHUT_RDWR);
    PQconsumeInput(conn_);
    while (PGresult* r = PQgetResult(conn_)) {
        PQclear(r);
    }
    noteLoss(hadTransaction);
    throw EDBEngineError(errc::IOError, QStringLiteral("Lost connection to the database server.\n"
                                                       "The server did not answer within %1 seconds.\n%2")
                                            .arg(live_.replyTimeout)
                                            .arg(QString::fromUtf8(sql)));
}

int PgConnection::idleTimeoutChange(bool holding) const
{
    // Only outside a transaction: a SET inside one would be undone by its rollback.
    if (holding == idleGuard_ || broken_ || !lead_.isEmpty() || PQstatus(conn_) != CONNECTION_OK
        || PQtransactionStatus(conn_) != PQTRANS_IDLE) {
        return -1;
    }
    return holding ? live_.idleLockTimeout * 1000 : 0;
}

void PgConnection::recordLocksChanged()
{
    const bool holding = !localRowLocks_.isEmpty();
    const int ms = idleTimeoutChange(holding);
    if (ms < 0) {
        return;
    }
    simple(QStringLiteral("SET idle_session_timeout = %1; SET idle_in_transaction_session_timeout = %1").arg(ms).toUtf8());
    idleTimeoutSet(holding);
}

void PgConnection::idleTimeoutSet(bool holding)
{
    idleGuard_ = holding;
    // The heartbeat needs an event loop; a program without one that holds
    // a lock silently for longer loses it, and hears so at its next statement.
    if (holding && QCoreApplication::instance() != nullptr) {
        if (!heartbeat_) {
            heartbeat_ = std::make_unique<QTimer>();
            QObject::connect(heartbeat_.get(), &QTimer::timeout, [this] { beat(); });
        }
        heartbeat_->start(std::max(500, live_.idleLockTimeout * 1000 / 3));
    } else if (heartbeat_) {
        heartbeat_->stop();
    }
}

void PgConnection::beat()
{
    if (!idleGuard_ || broken_ || PQstatus(conn_) != CONNECTION_OK) {
        return;
    }
    const PGTransactionStatusType st = PQtransactionStatus(conn_);
    const bool hadTransaction = st == PQTRANS_INTRANS || st == PQTRANS_INERROR;
    try {
        PQclear(call("SELECT 1"));
    } catch (const EDBEngineError&) {
        // A tick has no caller to tell; the next statement tells instead (below).
    }
    if (PQstatus(conn_) != CONNECTION_OK) {
        noteLoss(hadTransaction);
        lostUnseen_ = !broken_;
        heartbeat_->stop();
    }
}

pg_result* PgConnection::checked(pg_result* res, const QByteArray& sql)
{
    const ExecStatusType st = PQresultStatus(res);
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
        return res;
    }
    try {
        pg::fail(conn_, res, QString::fromUtf8(sql));
    } catch (...) {
        PQclear(res);
        throw;
    }
}

namespace {

// The statement's first word in capitals.
QByteArray firstWord(const QByteArray& sql)
{
    qsizetype i = 0;
    while (i < sql.size() && (sql[i] == ' ' || sql[i] == '\t' || sql[i] == '\n' || sql[i] == '\r' || sql[i] == '(')) {
        ++i;
    }
    qsizetype j = i;
    while (j < sql.size() && ((sql[j] >= 'A' && sql[j] <= 'Z') || (sql[j] >= 'a' && sql[j] <= 'z'))) {
        ++j;
    }
    return sql.mid(i, j - i).toUpper();
}

bool readsOrWritesRows(const QByteArray& word)
{
    return word == "SELECT" || word == "INSERT" || word == "UPDATE" || word == "DELETE" || word == "WITH";
}

bool changesStructure(const QByteArray& word)
{
    return word == "CREATE" || word == "ALTER" || word == "DROP" || word == "DO" || word == "COMMENT" || word == "TRUNCATE";
}

// Most statement texts a connection keeps prepared on the server.
constexpr int kMostPrepared = 400;

} // namespace

pg_result* PgConnection::execParams(const QByteArray& sql, int count, const unsigned int* types, const char* const* values,
                                    const int* lengths, const int* formats)
{
    // A failed statement spoils the whole transaction on this server; a
    // savepoint around each statement keeps the rest of it usable, so the
    // caller can correct and retry as on the other driver. A transaction
    // the engine began itself for one group of writes (a post, see
    // transactionCommand) needs none: a failure there undoes the group.
    relink();
    sendBumps();
    const bool inTransaction = PQtransactionStatus(conn_) == PQTRANS_INTRANS || !lead_.isEmpty();
    const bool guard = inTransaction && (implicitDepth_ == 0 || forceGuard_);
    if (guard) {
        try {
            simple("SAVEPOINT kest_stmt");
        } catch (const EDBEngineError&) {
            noteLoss(true);
            throw;
        }
    }
    const QByteArray word = firstWord(sql);
    // A text run again is prepared on the server once, so it is planned
    // once, as a program of its own would do it. Keyed with the parameter
    // types, which a prepared statement keeps.
    QByteArray key;
    Prepared* prepared = nullptr;
    if (count >= 0 && readsOrWritesRows(word)) {
        key = sql;
        key.append(char(0)).append(reinterpret_cast<const char*>(types), qsizetype(count) * qsizetype(sizeof(unsigned int)));
        prepared = preparedFor(key);
    }
    PGresult* res = nullptr;
    if (prepared != nullptr && prepared->name.isEmpty()) {
        if (!lead_.isEmpty()) {
            flushLead();
        }
        if (!first_.isEmpty()) {
            flushFirst();
        }
        const QByteArray name = "kest_p" + QByteArray::number(++preparedSerial_);
        if (PQsendPrepare(conn_, name.constData(), sql.constData(), count, types) == 1) {
            res = awaitResults(sql, inTransaction);
        }
        if (PQresultStatus(res) == PGRES_COMMAND_OK) {
            PQclear(res);
            res = nullptr;
            prepared->name = name;
        }
    }
    if (res == nullptr) {
        const QByteArray* name = prepared != nullptr ? &prepared->name : nullptr;
        res = (lead_.isEmpty() && first_.isEmpty()) || count < 0 ? call(sql, count, types, values, lengths, formats, name)
                                                                  : callWithLead(sql, count, types, values, lengths, formats, name);
    }
    const ExecStatusType st = PQresultStatus(res);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        // What failed is run unprepared next time: a statement the server
        // can no longer run as prepared (a table's columns changed type
        // under it) is tried once more at once where nothing was spoilt.
        const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
        const bool stale = prepared != nullptr && !prepared->name.isEmpty() && state != nullptr
            && (qstrcmp(state, "0A000") == 0 || qstrcmp(state, "26000") == 0);
        if (prepared != nullptr) {
            prepared_.remove(key);
        }
        noteLoss(inTransaction);
        try {
            undoStatement(guard);
        } catch (...) {
            PQclear(res);
            throw;
        }
        if (stale && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_INERROR) {
            PQclear(res);
            return execParams(sql, count, types, values, lengths, formats);
        }
        checked(res, sql);
    }
    if (guard) {
        simple("RELEASE SAVEPOINT kest_stmt");
    }
    if (changesStructure(word)) {
        forgetPrepared();
        if (word != "TRUNCATE") {
            structureChanged();
        }
    }
    const char* n = PQcmdTuples(res);
    changes_ = (n != nullptr && *n != '\0') ? atoi(n) : 0;
    return res;
}

PgConnection::Prepared* PgConnection::preparedFor(const QByteArray& key)
{
    auto it = prepared_.find(key);
    if (it == prepared_.end()) {
        if (prepared_.size() >= kMostPrepared) {
            // Texts seen once (with a literal that changes, say) make room.
            prepared_.removeIf([](const auto& p) { return p.value().name.isEmpty(); });
            if (prepared_.size() >= kMostPrepared) {
                return nullptr;
            }
        }
        it = prepared_.insert(key, Prepared{});
    }
    // A text seen once is run unprepared: many are never run again.
    if (it->name.isEmpty() && ++it->uses < 2) {
        return nullptr;
    }
    return &*it;
}

QByteArray PgConnection::named(const QByteArray& sql, int count)
{
    QByteArray key = sql;
    key.append(char(1)).append(QByteArray::number(count));
    auto it = prepared_.constFind(key);
    if (it != prepared_.constEnd() && !it->name.isEmpty()) {
        return it->name;
    }
    if (prepared_.size() >= kMostPrepared || PQstatus(conn_) != CONNECTION_OK) {
        return {};
    }
    const QByteArray name = "kest_p" + QByteArray::number(++preparedSerial_);
    const bool inTransaction = PQtransactionStatus(conn_) == PQTRANS_INTRANS;
    PGresult* r = PQsendPrepare(conn_, name.constData(), sql.constData(), count, nullptr) == 1 ? awaitResults(sql, inTransaction) : nullptr;
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok) {
        return {};
    }
    prepared_.insert(key, Prepared{name, 2});
    return name;
}

bool PgConnection::sendNamed(const QByteArray& sql, const QByteArray& name, const QByteArrayList& values)
{
    std::vector<const char*> v;
    for (const QByteArray& value : values) {
        v.push_back(value.constData());
    }
    return (name.isEmpty() ? PQsendQueryParams(conn_, sql.constData(), int(v.size()), nullptr, v.data(), nullptr, nullptr, 0)
                           : PQsendQueryPrepared(conn_, name.constData(), int(v.size()), v.data(), nullptr, nullptr, 0))
        == 1;
}

void PgConnection::forgetPrepared()
{
    // A structure change may change what a prepared text reads; the
    // server forgets them too, outside the transaction (it cannot undo it).
    const bool any = std::any_of(prepared_.cbegin(), prepared_.cend(), [](const Prepared& p) { return !p.name.isEmpty(); });
    prepared_.clear();
    if (any) {
        simple("DEALLOCATE ALL");
    }
}

void PgConnection::runDdl(const QString& sql)
{
    const QByteArray utf8 = sql.toUtf8();
    PQclear(execParams(utf8, -1, nullptr, nullptr, nullptr, nullptr));
}

void PgConnection::transactionCommand(const QString& sql)
{
    static const QRegularExpression savepoint(QStringLiteral("^\\s*SAVEPOINT\\s+\\w+\\s*$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression release(QStringLiteral("^\\s*RELEASE\\s+(SAVEPOINT\\s+)?\\w+\\s*$"), QRegularExpression::CaseInsensitiveOption);
    if (broken_) {
        static const QRegularExpression rollback(QStringLiteral("^\\s*ROLLBACK\\s*(WORK|TRANSACTION)?\\s*$"),
                                                 QRegularExpression::CaseInsensitiveOption);
        pendingBumps_.clear();
        if (rollback.match(sql).hasMatch()) {
            // Already undone by the server: the link is made anew.
            broken_ = false;
            relink();
            return;
        }
        // The engine's own savepoint unwinding ends a transaction it began itself.
        if (release.match(sql).hasMatch() && brokenDepth_ > 0 && --brokenDepth_ == 0) {
            broken_ = false;
        }
        throw EDBEngineError(errc::IOError, QStringLiteral("Lost connection to the database server.\n"
                                                           "The transaction was rolled back by the server.\n%1").arg(sql));
    }
    if (!lead_.isEmpty() && pendingBumps_.isEmpty()) {
        // Nothing of the transaction reached the server: undoing it, or
        // committing it with nothing to release after, needs no trip.
        const bool rollingBack = sql.trimmed().startsWith(QLatin1String("ROLLBACK"), Qt::CaseInsensitive);
        const bool committing = release.match(sql).hasMatch() && implicitDepth_ == 1;
        if (rollingBack) {
            atCommit_.clear();
        }
        if (rollingBack || (committing && atCommit_.isEmpty())) {
            if (!rollingBack || !sql.contains(QLatin1String(" TO "), Qt::CaseInsensitive)) {
                lead_.clear();
                implicitDepth_ = 0;
            }
            return;
        }
    }
    relink();
    const bool idle = PQtransactionStatus(conn_) == PQTRANS_IDLE && lead_.isEmpty();
    // The transaction the first savepoint begins waits for the first
    // statement in it and travels with it; the commit its release ends
    // travels with the release: no trip of their own.
    QByteArray utf8 = sql.toUtf8();
    const bool releasing = release.match(sql).hasMatch();
    const bool rollingBack = sql.trimmed().startsWith(QLatin1String("ROLLBACK"), Qt::CaseInsensitive);
    if (rollingBack) {
        atCommit_.clear();
        if (structureInTransaction_) {
            // The structure goes back to what it was: read it anew.
            ++structure_;
        }
    }
    if (savepoint.match(sql).hasMatch()) {
        if (idle) {
            lead_ = "BEGIN; " + utf8;
            implicitDepth_ = 1;
            return;
        }
        if (implicitDepth_ > 0) {
            ++implicitDepth_;
        }
    }
    const bool committing = releasing && implicitDepth_ == 1;
    if (committing) {
        utf8.append("; COMMIT");
    }
    if (!lead_.isEmpty()) {
        if (!pendingBumps_.isEmpty()) {
            // The bumps must run inside the transaction.
            flushLead();
        } else {
            utf8.prepend(std::exchange(lead_, {}) + "; ");
        }
    }
    const bool withRelease = committing && !atCommit_.isEmpty();
    PGresult* raw = pendingBumps_.isEmpty() && !withRelease ? call(utf8) : callAfterBumps(utf8, withRelease);
    if (PQresultStatus(raw) != PGRES_COMMAND_OK) {
        if (idle) {
            // Nothing began: a transaction begun with a savepoint that failed
            // is ended again, and a lost link lost nothing of the caller's.
            implicitDepth_ = 0;
            if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE) {
                PQclear(call("ROLLBACK"));
            }
        } else {
            noteLoss(true);
        }
    }
    if (PQresultStatus(raw) != PGRES_COMMAND_OK) {
        atCommit_.clear();
    }
    PGresult* res = checked(raw, utf8);
    // The server answers COMMIT of a failed transaction with a silent
    // rollback; the caller must hear that nothing was kept.
    const bool lost = qstrcmp(PQcmdStatus(res), "ROLLBACK") == 0 && !rollingBack;
    PQclear(res);
    if (withRelease) {
        // The record locks went with the commit (after a silent rollback too).
        for (const AtCommit& a : std::exchange(atCommit_, {})) {
            a.done();
        }
    }
    if (lost) {
        implicitDepth_ = 0;
        throw EDBEngineError(errc::EngineError, QStringLiteral("The transaction had failed and was rolled back.\n%1").arg(sql));
    }
    if (releasing && implicitDepth_ > 0) {
        --implicitDepth_;
    }
    if (PQtransactionStatus(conn_) == PQTRANS_IDLE) {
        implicitDepth_ = 0;
        structureInTransaction_ = false;
        // Record locks taken or released inside the transaction.
        recordLocksChanged();
    }
}

void PgConnection::exec(const QString& sql)
{
    if (isTransactionControl(sql)) {
        transactionCommand(sql);
        return;
    }
    const QString text = pg::fromServerDialect(sql);
    pg::CreateTable create;
    if (madeByText(text, &create)) {
        runDdl(createFromText(create));
        noteWrite();
        return;
    }
    runDdl(text);
}

bool PgConnection::madeByText(const QString& sql, pg::CreateTable* create)
{
    // The catalogue declares the row identity itself; the engine's own
    // bookkeeping tables need none.
    if (!pg::parseCreateTable(sql, create) || create->table.startsWith(QLatin1String("kest_"), Qt::CaseInsensitive)) {
        return false;
    }
    return std::none_of(create->columns.cbegin(), create->columns.cend(),
                        [](const pg::ColumnDecl& c) { return c.name.compare(QLatin1String(kRowId), Qt::CaseInsensitive) == 0; });
}

QString PgConnection::createFromText(const pg::CreateTable& create)
{
    // A table made by SQL text (the upload's table builder) rather than
    // through the catalogue gets what the catalogue would give it, so that
    // table objects can open it: the row identity, and its names' declared
    // spelling. One statement, so one transaction: no table without them.
    QStringList types;
    for (const pg::ColumnDecl& c : create.columns) {
        types.append(c.type);
    }
    ensureDomains(types);
    QStringList ddl{QStringLiteral("CREATE TABLE %1%2 (%3, %4)")
                        .arg(create.ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(), create.table, create.body,
                             behaviour().rowIdDeclaration),
                    QStringLiteral("COMMENT ON TABLE %1 IS %2").arg(create.table, quoted(create.table))};
    for (const pg::ColumnDecl& c : create.columns) {
        ddl.append(QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3").arg(create.table, c.name, quoted(c.name)));
    }
    // A block is one statement, so it also runs as a prepared one; its tag
    // cannot occur in names, and a literal holding it would end the block
    // early and fail, never run as code.
    return QStringLiteral("DO $kest$ BEGIN %1; END $kest$").arg(ddl.join(QLatin1String("; ")));
}

void PgConnection::prepareColumnTypes(const TFieldDefs& fields)
{
    QStringList types;
    for (int i = 0; i < fields.Count(); ++i) {
        types.append(sqlType(fields.Items(i)));
    }
    ensureDomains(types);
}

void PgConnection::tableNamed(const QString& table, const TFieldDefs& fields)
{
    // Unquoted names are folded to lower case by the server; the declared
    // spelling lives on as the comment of table and column. One text, so
    // one statement: no table without its names.
    QStringList ddl{QStringLiteral("COMMENT ON TABLE %1 IS %2").arg(checkedName(table), quoted(table))};
    for (int i = 0; i < fields.Count(); ++i) {
        const QString column = checkedName(fields.Items(i).Name());
        ddl.append(QStringLiteral("COMMENT ON COLUMN %1.%2 IS %3").arg(table, column, quoted(column)));
    }
    runDdl(ddl.join(QLatin1String("; ")));
}

void PgConnection::ensureDomains(const QStringList& typeNames)
{
    for (const QString& t : typeNames) {
        const auto m = domainName().match(t);
        if (!m.hasMatch() || !domainKinds().contains(m.captured(1).toLower())) {
            continue;
        }
        const QString name = t.toLower();
        auto r = run(*this, QStringLiteral("SELECT 1 FROM pg_type WHERE typname = ? AND typnamespace = current_schema()::regnamespace"), {name});
        if (r.row) {
            continue;
        }
        r.stmt.reset();
        // Two clients may make the same domain at once: the loser's
        // duplicate is harmless.
        runDdl(QStringLiteral("DO $$ BEGIN CREATE DOMAIN %1 AS %2; EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$")
                   .arg(name, domainBase(domainKinds().value(m.captured(1).toLower()))));
    }
}

qint64 PgConnection::lastInsertRowId()
{
    // Only identity columns draw from sequences on this connection, so the
    // last value drawn is the row identity of the last insert. Before any
    // insert the server has none to give.
    // The failure is caught here, so it must not spoil a transaction.
    forceGuard_ = true;
    try {
        auto r = run(*this, QStringLiteral("SELECT lastval()"));
        forceGuard_ = false;
        return r.row ? r.stmt->int64(0) : 0;
    } catch (const EDBEngineError&) {
        forceGuard_ = false;
        return 0;
    }
}

int PgConnection::changes()
{
    return changes_;
}

bool PgConnection::inTransaction()
{
    const PGTransactionStatusType st = PQtransactionStatus(conn_);
    return broken_ || !lead_.isEmpty() || (st != PQTRANS_IDLE && st != PQTRANS_UNKNOWN);
}

namespace {

// One value as COPY's text format writes it: \N for null, backslash,
// tab and line ends escaped; the server reads it as the column's type.
void appendCopyValue(QByteArray& out, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        out += "\\N";
        return;
    }
    QByteArray text;
    switch (v.typeId()) {
    case QMetaType::Bool:
        out += v.toBool() ? 't' : 'f';
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        out += QByteArray::number(v.toDouble(), 'g', 17);
        return;
    case QMetaType::QByteArray:
        // The bytea hex form; its backslash is doubled like any other.
        out += "\\\\x" + v.toByteArray().toHex();
        return;
    case QMetaType::QDate:
        out += v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        return;
    case QMetaType::QTime:
        out += v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
        return;
    case QMetaType::QDateTime:
        out += v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
        return;
    default:
        text = v.toString().toUtf8();
        break;
    }
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

} // namespace

void PgConnection::undoStatement(bool guarded)
{
    if (guarded && PQtransactionStatus(conn_) == PQTRANS_INERROR) {
        PQclear(call("ROLLBACK TO SAVEPOINT kest_stmt; RELEASE SAVEPOINT kest_stmt"));
    }
}

bool PgConnection::copyRows(const QString& table, const QStringList& columns, const RowSource& next)
{
    relink();
    if (!lead_.isEmpty()) {
        flushLead();
    }
    const bool guard = PQtransactionStatus(conn_) == PQTRANS_INTRANS;
    if (guard) {
        simple("SAVEPOINT kest_stmt");
    }
    const QByteArray sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(checkedName(table), columns.join(QLatin1String(", "))).toUtf8();
    PGresult* start = call(sql);
    if (PQresultStatus(start) != PGRES_COPY_IN) {
        noteLoss(guard);
        undoStatement(guard);
        checked(start, sql);
    }
    PQclear(start);
    // Whatever ends the copy, the server's answers are read to the end so
    // the connection is ready for the next statement.
    const auto finish = [&]() { return awaitResults(sql, guard); };
    const auto lost = [this]() {
        return EDBEngineError(errc::IOError, QStringLiteral("Lost connection to the database server.\n%1")
                                                 .arg(QString::fromUtf8(PQerrorMessage(conn_)).trimmed()));
    };
    QByteArray buffer;
    // Each piece is sent before more rows are read, so memory stays bounded;
    // a server that stops taking data is found out as one that stops answering.
    const auto flush = [&]() {
        if (buffer.isEmpty()) {
            return;
        }
        if (PQputCopyData(conn_, buffer.constData(), int(buffer.size())) != 1) {
            throw lost();
        }
        buffer.clear();
        for (int pending = PQflush(conn_); pending != 0; pending = PQflush(conn_)) {
            if (pending < 0) {
                throw lost();
            }
            if (!socketReady(conn_, true, live_.replyTimeout * 1000)) {
                checkServerWorking(sql, guard);
            } else if (PQconsumeInput(conn_) == 0) {
                throw lost();
            }
        }
    };
    try {
        QVariantList row;
        while (next(row)) {
            for (int i = 0; i < row.size(); ++i) {
                if (i > 0) {
                    buffer += '\t';
                }
                appendCopyValue(buffer, row[i]);
            }
            buffer += '\n';
            if (buffer.size() > 256 * 1024) {
                flush();
            }
        }
        flush();
    } catch (...) {
        // A row the caller could not give, or a lost link: the server drops the whole copy.
        PQputCopyEnd(conn_, "cancelled by the client");
        PQclear(finish());
        noteLoss(guard);
        undoStatement(guard);
        throw;
    }
    PQputCopyEnd(conn_, nullptr);
    PGresult* res = finish();
    if (PQresultStatus(res) != PGRES_COMMAND_OK) {
        noteLoss(guard);
        undoStatement(guard);
        checked(res, sql);
    }
    const char* n = PQcmdTuples(res);
    changes_ = (n != nullptr && *n != '\0') ? atoi(n) : 0;
    PQclear(res);
    if (guard) {
        simple("RELEASE SAVEPOINT kest_stmt");
    }
    noteWrite();
    return true;
}

std::unique_ptr<RecordLocks> PgConnection::serverLocks(const QString& table, bool exclusive, bool answerLater)
{
    return std::make_unique<PgRecordLocks>(*this, table, exclusive, answerLater);
}

bool PgConnection::serverLockHolders(const QString& table, QList<LockHolder>* holders)
{
    *holders = PgRecordLocks::holders(*this, table);
    return true;
}

bool PgConnection::serverSessions(QList<SessionInfo>* sessions)
{
    sessions->clear();
    auto r = prepare(QStringLiteral("SELECT application_name, pid FROM pg_stat_activity WHERE datname = current_database() "
                                    "AND backend_type = 'client backend' AND application_name <> '' ORDER BY backend_start, pid"));
    while (r->step()) {
        const QString app = r->value(0, ftString).toString();
        const qsizetype at = app.indexOf(QLatin1Char('@'));
        SessionInfo s;
        s.user = at < 0 ? app : app.left(at);
        s.host = at < 0 ? QString() : app.mid(at + 1);
        s.pid = r->int64(1);
        sessions->append(s);
    }
    return true;
}

QString PgConnection::currentSchema()
{
    if (schema_.isEmpty()) {
        auto r = run(*this, QStringLiteral("SELECT current_schema()"));
        schema_ = r.row ? r.stmt->value(0, ftString).toString() : QString();
    }
    return schema_;
}

QString PgConnection::sqlType(const TFieldDef& def) const
{
    const int size = def.Size();
    switch (def.DataType()) {
    case ftString:
        return QStringLiteral("VARCHAR(%1)").arg(size);
    case ftSmallint:
        return QStringLiteral("SMALLINT");
    case ftInteger:
        return QStringLiteral("INTEGER");
    case ftWord:
        return QStringLiteral("kest_word");
    case ftBoolean:
        return QStringLiteral("BOOLEAN");
    case ftFloat:
        return QStringLiteral("DOUBLE PRECISION");
    case ftCurrency:
        return QStringLiteral("kest_currency");
    case ftBCD:
        return QStringLiteral("NUMERIC(32, %1)").arg(size);
    case ftDate:
        return QStringLiteral("DATE");
    case ftTime:
        return QStringLiteral("TIME(3)");
    case ftDateTime:
        return QStringLiteral("TIMESTAMP(3)");
    case ftAutoInc:
        return QStringLiteral("kest_autoinc");
    case ftMemo:
        return size == 0 ? QStringLiteral("TEXT") : QStringLiteral("kest_memo_%1").arg(size);
    case ftBlob:
        return size == 0 ? QStringLiteral("BYTEA") : QStringLiteral("kest_blob_%1").arg(size);
    case ftGraphic:
        return QStringLiteral("kest_graphic_%1").arg(size);
    case ftBytes:
        return QStringLiteral("kest_bytes_%1").arg(size);
    case ftVarBytes:
        return QStringLiteral("kest_varbytes_%1").arg(size);
    case ftUnknown:
        break;
    }
    throw EDBEngineError(errc::EngineError, QStringLiteral("Field '%1' has no storable type").arg(def.Name()));
}

TFieldDef PgConnection::fromCatalogue(const QString& name, const QString& typeName, int typmod, bool notNull)
{
    const QString t = typeName.toLower();
    if (const auto m = domainName().match(t); m.hasMatch() && domainKinds().contains(m.captured(1))) {
        return TFieldDef(name, domainKinds().value(m.captured(1)), m.captured(2).toInt(), notNull);
    }
    static const QHash<QString, TFieldType> natives{
        {QStringLiteral("varchar"), ftString},  {QStringLiteral("bpchar"), ftString},
        {QStringLiteral("int2"), ftSmallint},   {QStringLiteral("int4"), ftInteger},
        {QStringLiteral("int8"), ftInteger},    {QStringLiteral("bool"), ftBoolean},
        {QStringLiteral("float4"), ftFloat},    {QStringLiteral("float8"), ftFloat},
        {QStringLiteral("numeric"), ftBCD},     {QStringLiteral("date"), ftDate},
        {QStringLiteral("time"), ftTime},       {QStringLiteral("timestamp"), ftDateTime},
        {QStringLiteral("text"), ftMemo},       {QStringLiteral("bytea"), ftBlob},
    };
    const TFieldType type = natives.value(t, ftUnknown);
    int size = 0;
    if (type == ftString && typmod >= 4) {
        size = typmod - 4;
    } else if (type == ftBCD && typmod >= 4) {
        size = (typmod - 4) & 0xffff;
    }
    return TFieldDef(name, type, size, notNull);
}

TFieldDefs PgConnection::readColumns(const QString& table)
{
    TFieldDefs defs;
    auto r = prepare(QStringLiteral(
        "SELECT a.attname, coalesce(col_description(a.attrelid, a.attnum), ''), t.typname, a.atttypmod, a.attnotnull, "
        "a.atthasdef FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
        "WHERE a.attrelid = to_regclass(?) AND a.attnum > 0 AND NOT a.attisdropped AND a.attname <> ? ORDER BY a.attnum"));
    r->bind(0, table.toLower());
    r->bind(1, QString::fromLatin1(kRowId));
    while (r->step()) {
        const QString stored = r->value(0, ftString).toString();
        const QString declared = r->value(1, ftString).toString();
        const QString name = declared.compare(stored, Qt::CaseInsensitive) == 0 ? declared : stored;
        const bool notNull = r->value(4, ftBoolean).toBool();
        // A NOT NULL column with a default (the upload's Smallint and
        // Boolean columns) is filled by the server: a new row need not set it.
        const bool serverDefault = notNull && r->value(5, ftBoolean).toBool();
        const TFieldDef d = fromCatalogue(name, r->value(2, ftString).toString(), int(r->int64(3)), notNull && !serverDefault);
        defs.Add(d.Name(), d.DataType(), d.Size(), d.Required()).SetServerDefault(serverDefault);
    }
    return defs;
}

QStringList PgConnection::tableNames()
{
    QStringList names;
    auto r = prepare(QStringLiteral(
        "SELECT relname, coalesce(obj_description(oid, 'pg_class'), '') FROM pg_class "
        "WHERE relkind IN ('r', 'p') AND relnamespace = current_schema()::regnamespace AND relname NOT LIKE 'kest!_%' ESCAPE '!' "
        "ORDER BY relname"));
    while (r->step()) {
        const QString stored = r->value(0, ftString).toString();
        const QString declared = r->value(1, ftString).toString();
        names.append(declared.compare(stored, Qt::CaseInsensitive) == 0 ? declared : stored);
    }
    return names;
}

bool PgConnection::physicalIndexExists(const QString& name)
{
    return run(*this, QStringLiteral("SELECT 1 FROM pg_class WHERE relkind = 'i' AND relname = ? AND relnamespace = current_schema()::regnamespace"),
               {name.toLower()})
        .row;
}

QList<NativeIndex> PgConnection::nativeIndexes(const QString& table)
{
    // Partial and expression indexes, and those behind a constraint, are
    // left out. The key arrays of pg_index count from 0.
    auto r = run(*this, QStringLiteral(
        "SELECT ic.relname, ix.indisunique, a.attname, (ix.indoption[k.n] & 1) <> 0, coalesce(co.collname, '') "
        "FROM pg_index ix JOIN pg_class ic ON ic.oid = ix.indexrelid JOIN pg_class t ON t.oid = ix.indrelid "
        "CROSS JOIN LATERAL generate_series(0, ix.indnkeyatts - 1) AS k(n) "
        "LEFT JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = ix.indkey[k.n] "
        "LEFT JOIN pg_collation co ON co.oid = ix.indcollation[k.n] "
        "WHERE t.relname = ? AND t.relnamespace = current_schema()::regnamespace "
        "AND ix.indpred IS NULL AND ix.indexprs IS NULL "
        "AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.conindid = ix.indexrelid) "
        "ORDER BY ic.relname, k.n"),
        {table.toLower()});
    QList<NativeIndex> out;
    bool rowIdIndexed = false;
    for (bool row = r.row; row; row = r.stmt->step()) {
        const QString name = r.stmt->value(0, ftString).toString();
        if (out.isEmpty() || out.last().name != name) {
            out.append(NativeIndex{name, r.stmt->value(1, ftBoolean).toBool(), {}, {}, {}});
        }
        NativeIndex& index = out.last();
        index.columns.append(r.stmt->value(2, ftString).toString());
        index.descending.append(r.stmt->value(3, ftBoolean).toBool());
        index.caseInsensitive.append(r.stmt->value(4, ftString).toString() == QLatin1String("nocase"));
    }
    r.stmt.reset();
    // The row identity ends the engine's non-unique keys (the cursors'
    // tie-break): the key is the columns before it. An index of the row
    // identity alone is the driver's own.
    for (qsizetype i = out.size() - 1; i >= 0; --i) {
        NativeIndex& index = out[i];
        if (index.columns.last() == QLatin1String(kRowId)) {
            index.columns.removeLast();
            index.descending.removeLast();
            index.caseInsensitive.removeLast();
        }
        if (index.columns.isEmpty()) {
            rowIdIndexed = true;
            out.removeAt(i);
        }
    }
    if (!rowIdIndexed) {
        indexRowId(table);
    }
    return out;
}

void PgConnection::indexRowId(const QString& table)
{
    // Tables made before the row identity was declared unique have no index
    // on it, and every read or write of one row by its identity would scan
    // the table. The index is made when the table is first opened outside a
    // transaction; it is skipped when another program is writing the table
    // just then (the next open tries again), or when it has no identity.
    if (inTransaction()) {
        return;
    }
    auto r = run(*this, QStringLiteral("SELECT 1 FROM pg_attribute a JOIN pg_class t ON t.oid = a.attrelid "
                                       "WHERE t.relname = ? AND t.relnamespace = current_schema()::regnamespace "
                                       "AND a.attname = ? AND NOT a.attisdropped "
                                       "AND NOT EXISTS (SELECT 1 FROM pg_index ix WHERE ix.indrelid = t.oid AND ix.indkey[0] = a.attnum)"),
                 {table.toLower(), QString::fromLatin1(kRowId)});
    if (!r.row) {
        return;
    }
    r.stmt.reset();
    const QString name = checkedName(table).toLower();
    runDdl(QStringLiteral("DO $$ BEGIN PERFORM set_config('lock_timeout', '2000', true); "
                          "CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3); "
                          "EXCEPTION WHEN lock_not_available OR duplicate_table OR unique_violation THEN NULL; END $$")
               .arg(QStringLiteral("%1_%2").arg(name.left(40), QLatin1String(kRowId)), name, QLatin1String(kRowId)));
}

namespace {

// Both change counters of a table in one statement; their tables exist
// from the start of the session.
constexpr const char* kBumpCounters =
    "WITH bump AS (INSERT INTO kest_changes (tbl, counter) VALUES ($1, 1) "
    "ON CONFLICT (tbl) DO UPDATE SET counter = kest_changes.counter + 1 RETURNING tbl) "
    "INSERT INTO kest_own_changes (tbl, counter) SELECT tbl, 1 FROM bump "
    "ON CONFLICT (tbl) DO UPDATE SET counter = kest_own_changes.counter + 1";

// The same with the engine's parameter mark.
QString bumpText()
{
    return QString::fromLatin1(kBumpCounters).replace(QLatin1String("$1"), QLatin1String("?"));
}

} // namespace

void PgConnection::noteTableChange(const QString& table)
{
    const QString key = table.toLower();
    // Inside a transaction the engine began for one write, the bump goes
    // to the server with the next statement or with the commit, in the
    // same trip (see callAfterBumps); it is part of that transaction
    // either way.
    if (implicitDepth_ == 0 || broken_ || (PQtransactionStatus(conn_) != PQTRANS_INTRANS && lead_.isEmpty())) {
        run(*this, bumpText(), {key});
    } else {
        pendingBumps_.append(key);
    }
    noteOwnChange(key);
}

void PgConnection::sendBumps()
{
    const QStringList keys = std::exchange(pendingBumps_, {});
    for (const QString& key : keys) {
        run(*this, bumpText(), {key});
    }
}

pg_result* PgConnection::callAfterBumps(const QByteArray& sql, bool withRelease)
{
    // One pipeline: the bumps, then each statement of the command, then the
    // record lock releases that wait for the commit, then a sync. The
    // first failure's result is returned (the server skips what follows
    // it), else the command's last statement's, as a plain call would.
    const QStringList keys = std::exchange(pendingBumps_, {});
    const QByteArray bumpName = keys.isEmpty() ? QByteArray() : named(kBumpCounters, 1);
    QByteArrayList releaseNames;
    for (const AtCommit& a : atCommit_) {
        releaseNames.append(withRelease ? named(a.sql, int(a.values.size())) : QByteArray());
    }
    if (PQenterPipelineMode(conn_) != 1) {
        pendingBumps_ = keys;
        sendBumps();
        PGresult* r = call(sql);
        if (withRelease && PQresultStatus(r) == PGRES_COMMAND_OK) {
            for (const AtCommit& a : atCommit_) {
                QByteArrayList values = a.values;
                std::vector<const char*> v;
                for (const QByteArray& value : values) {
                    v.push_back(value.constData());
                }
                PQclear(call(a.sql, int(v.size()), nullptr, v.data()));
            }
        }
        return r;
    }
    const bool hadTransaction = PQtransactionStatus(conn_) == PQTRANS_INTRANS;
    int sent = 0;
    bool ok = true;
    for (const QString& key : keys) {
        ok = ok && sendNamed(kBumpCounters, bumpName, {key.toUtf8()});
        sent += ok ? 1 : 0;
    }
    for (const QByteArray& part : sql.split(';')) {
        const QByteArray statement = part.trimmed();
        if (!statement.isEmpty()) {
            ok = ok && PQsendQueryParams(conn_, statement.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
            sent += ok ? 1 : 0;
        }
    }
    const int command = sent - 1;
    if (withRelease) {
        for (int i = 0; i < atCommit_.size(); ++i) {
            ok = ok && sendNamed(atCommit_[i].sql, releaseNames[i], atCommit_[i].values);
            sent += ok ? 1 : 0;
        }
    }
    PipelineResult got = awaitPipeline(sql, sent, command, hadTransaction);
    if (got.failed != nullptr && got.failedAt > command) {
        // The commit stood; a release that failed after it is the link's
        // loss, which takes the locks with it.
        PQclear(got.failed);
        return got.kept;
    }
    if (got.failed != nullptr || !ok) {
        PQclear(got.kept);
        return got.failed;
    }
    return got.kept;
}

PgConnection::PipelineResult PgConnection::awaitPipeline(const QByteArray& sql, int count, int keep, bool hadTransaction)
{
    PipelineResult out;
    if (PQpipelineSync(conn_) == 1) {
        try {
            for (int i = 0; i < count && PQstatus(conn_) == CONNECTION_OK; ++i) {
                PGresult* r = awaitResults(sql, hadTransaction);
                const ExecStatusType st = PQresultStatus(r);
                if (out.failed == nullptr && st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
                    out.failed = r;
                    out.failedAt = i;
                } else if (i == keep) {
                    out.kept = r;
                } else {
                    PQclear(r);
                }
            }
            if (PQstatus(conn_) == CONNECTION_OK) {
                PQclear(awaitResults(sql, hadTransaction)); // the sync
            }
        } catch (...) {
            PQclear(out.failed);
            PQclear(out.kept);
            PQexitPipelineMode(conn_);
            throw;
        }
    }
    PQexitPipelineMode(conn_);
    return out;
}

void PgConnection::flushLead()
{
    const QByteArray lead = std::exchange(lead_, {});
    PGresult* r = call(lead);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        // Nothing began: the savepoint's transaction is ended again, and a
        // lost link lost nothing of the caller's.
        implicitDepth_ = 0;
        if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE) {
            PQclear(call("ROLLBACK"));
        }
    }
    PQclear(checked(r, lead));
}

pg_result* PgConnection::callWithLead(const QByteArray& sql, int count, const unsigned int* types, const char* const* values,
                                      const int* lengths, const int* formats, const QByteArray* prepared)
{
    QByteArrayList firstNames;
    for (const First& f : first_) {
        firstNames.append(named(f.sql, int(f.values.size())));
    }
    if (PQenterPipelineMode(conn_) != 1) {
        if (!lead_.isEmpty()) {
            flushLead();
        }
        flushFirst();
        return call(sql, count, types, values, lengths, formats, prepared);
    }
    // One pipeline: the transaction's BEGIN and savepoint, the statements
    // asked to go ahead, the statement, a sync. A failure makes the server
    // skip the rest; the first failure is what the caller sees.
    // Until the server confirms the BEGIN, a lost link loses no transaction.
    const bool hadTransaction = PQtransactionStatus(conn_) == PQTRANS_INTRANS;
    const QByteArray lead = std::exchange(lead_, {});
    const QList<First> first = std::exchange(first_, {});
    int sent = 0;
    bool ok = true;
    for (const QByteArray& part : lead.split(';')) {
        const QByteArray statement = part.trimmed();
        if (!statement.isEmpty()) {
            ok = ok && PQsendQueryParams(conn_, statement.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
            sent += ok ? 1 : 0;
        }
    }
    const int leading = sent;
    for (int i = 0; i < first.size(); ++i) {
        ok = ok && sendNamed(first[i].sql, firstNames[i], first[i].values);
        sent += ok ? 1 : 0;
    }
    ok = ok
        && (prepared != nullptr ? PQsendQueryPrepared(conn_, prepared->constData(), count, values, lengths, formats, 0)
                                : PQsendQueryParams(conn_, sql.constData(), count, types, values, lengths, formats, 0))
            == 1;
    sent += ok ? 1 : 0;
    std::vector<PGresult*> results;
    const auto clearAll = [&results] {
        for (PGresult* r : results) {
            PQclear(r);
        }
    };
    // The server's answer to each ahead statement (null when none came).
    const auto answerFirst = [&] {
        for (int i = 0; i < first.size(); ++i) {
            const size_t at = size_t(leading + i);
            first[i].answer(at < results.size() ? results[at] : nullptr);
        }
    };
    if (PQpipelineSync(conn_) == 1) {
        try {
            for (int i = 0; i < sent && PQstatus(conn_) == CONNECTION_OK; ++i) {
                results.push_back(awaitResults(sql, hadTransaction));
            }
            if (PQstatus(conn_) == CONNECTION_OK) {
                PQclear(awaitResults(sql, hadTransaction)); // the sync
            }
        } catch (...) {
            PQexitPipelineMode(conn_);
            answerFirst();
            clearAll();
            // Lost before the transaction was known to begin: it still waits
            // to begin, and the caller's undoing needs no server.
            lead_ = lead;
            throw;
        }
    }
    PQexitPipelineMode(conn_);
    answerFirst();
    const auto failedAt = [&](int from, int to) {
        for (int i = from; i < to && size_t(i) < results.size(); ++i) {
            const ExecStatusType st = PQresultStatus(results[size_t(i)]);
            if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
                return i;
            }
        }
        return size_t(to) <= results.size() ? -1 : int(results.size());
    };
    const int leadFailed = failedAt(0, leading);
    if (!ok || leadFailed >= 0) {
        PGresult* failed = leadFailed >= 0 && size_t(leadFailed) < results.size() ? std::exchange(results[size_t(leadFailed)], nullptr)
                                                                                   : nullptr;
        clearAll();
        if (PQstatus(conn_) != CONNECTION_OK) {
            // As above: the transaction still waits to begin.
            lead_ = lead;
        } else {
            // The server refused it: as when its savepoint fails alone.
            implicitDepth_ = 0;
            if (PQtransactionStatus(conn_) != PQTRANS_IDLE) {
                PQclear(call("ROLLBACK"));
            }
        }
        try {
            pg::fail(conn_, failed, QString::fromUtf8(lead));
        } catch (...) {
            PQclear(failed);
            throw;
        }
    }
    // The transaction began; a link lost after that took it with it.
    noteLoss(!lead.isEmpty() || hadTransaction);
    // The first failure, else the statement's own result.
    const int failed = failedAt(leading, sent);
    const int pick = failed >= 0 && size_t(failed) < results.size() ? failed : sent - 1;
    PGresult* out = size_t(pick) < results.size() ? std::exchange(results[size_t(pick)], nullptr) : nullptr;
    clearAll();
    return out;
}

void PgConnection::sendFirst(const QByteArray& sql, const QByteArrayList& values, std::function<void(const pg_result*)> answer)
{
    first_.append(First{sql, values, std::move(answer)});
}

void PgConnection::flushFirst()
{
    for (const First& f : std::exchange(first_, {})) {
        std::vector<const char*> v;
        for (const QByteArray& value : f.values) {
            v.push_back(value.constData());
        }
        PGresult* r = call(f.sql, int(v.size()), nullptr, v.data());
        f.answer(r);
        PQclear(r);
    }
}

bool PgConnection::releaseAtCommit(const void* owner, const QByteArray& sql, const QByteArrayList& values, std::function<void()> done)
{
    if (inTransaction() || PQstatus(conn_) != CONNECTION_OK) {
        return false;
    }
    atCommit_.append(AtCommit{owner, sql, values, std::move(done)});
    return true;
}

void PgConnection::dropAtCommit(const void* owner)
{
    atCommit_.removeIf([owner](const AtCommit& a) { return a.owner == owner; });
}

qint64 PgConnection::schemaVersion()
{
    // Every change of structure writes the relation's catalogue row (new
    // table, new or dropped index, added column, rename), and each write
    // carries its transaction number: their sum and count change with it.
    // The schema is looked up once, not for every catalogue row the scan meets.
    auto r = run(*this, QStringLiteral("SELECT count(*) * 1000003 + coalesce(sum(xmin::text::bigint), 0) FROM pg_class "
                                       "WHERE relnamespace = (SELECT current_schema()::regnamespace)"));
    const qint64 mark = r.row ? r.stmt->int64(0) : 0;
    catalogueRead_.start();
    if (mark != catalogueMark_) {
        catalogueMark_ = mark;
        ++structure_;
    }
    return structure_;
}

qint64 PgConnection::heardSchemaVersion()
{
    // Every program of the system that changes structure notifies the
    // others when its change commits, and the server hands the notice to
    // each of them before it answers anything that began after that commit.
    // Outside a transaction the notices heard so far serve: no trip. Inside
    // one the server holds them back until it ends; the catalogue is read.
    // A change made with other tools sends no notice: the catalogue is read
    // again when it was last read a while ago.
    constexpr qint64 kCatalogueRereadMs = 2000;
    if (PQtransactionStatus(conn_) == PQTRANS_IDLE && lead_.isEmpty() && !broken_ && catalogueRead_.isValid()
        && catalogueRead_.elapsed() < kCatalogueRereadMs) {
        takeNotices();
        return structure_;
    }
    return schemaVersion();
}

void PgConnection::structureChanged()
{
    // Every connected program hears of it when the change commits; a
    // rolled-back one tells nobody.
    ++structure_;
    structureInTransaction_ = structureInTransaction_ || inTransaction();
    try {
        simple("SELECT pg_notify('kest_structure', current_schema())");
    } catch (const EDBEngineError&) {
        // Inside a transaction the lost link took the change with it. A
        // change made on its own stood, and the others hear of it only
        // when they next read the catalogue itself: the notice cannot
        // travel in the change's own statement, since some structure
        // statements refuse to run in a transaction.
    }
}

bool PgConnection::structureChangedSince(qint64 version)
{
    if (PQtransactionStatus(conn_) == PQTRANS_IDLE && lead_.isEmpty()) {
        takeNotices();
    }
    return structure_ != version;
}

void PgConnection::takeNotices()
{
    if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK || PQconsumeInput(conn_) == 0) {
        return;
    }
    // The notices name the schema whose structure changed: programs of
    // other databases kept on the same server are not this one's concern.
    QList<QByteArray> schemas;
    while (PGnotify* n = PQnotifies(conn_)) {
        schemas.append(QByteArray(n->extra));
        PQfreemem(n);
    }
    if (!schemas.isEmpty() && schemas.contains(currentSchema().toUtf8())) {
        ++structure_;
    }
}

QString PgConnection::storedTableName(const QString& table)
{
    auto r = run(*this, QStringLiteral("SELECT relname, coalesce(obj_description(oid, 'pg_class'), '') FROM pg_class "
                                       "WHERE relkind IN ('r', 'p') AND relname = ? AND relnamespace = current_schema()::regnamespace"),
                 {table.toLower()});
    if (!r.row) {
        return QString();
    }
    const QString stored = r.stmt->value(0, ftString).toString();
    const QString declared = r.stmt->value(1, ftString).toString();
    return declared.compare(stored, Qt::CaseInsensitive) == 0 ? declared : stored;
}

QStringList PgConnection::keyViolationColumns(const QString& nativeMessage) const
{
    // "Key (a, b COLLATE nocase)=(1, x) already exists."
    static const QRegularExpression re(QStringLiteral("Key \\(([^)]*)\\)="));
    QStringList columns;
    const auto m = re.match(nativeMessage);
    if (!m.hasMatch()) {
        return columns;
    }
    for (const QString& part : m.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        columns.append(part.trimmed().section(QLatin1Char(' '), 0, 0));
    }
    return columns;
}

const TFieldDef& PgConnection::tableColumn(unsigned int tableOid, int column, bool revalidate)
{
    static const TFieldDef none;
    if (tableOid == 0 || column <= 0) {
        return none;
    }
    if (revalidate) {
        const qint64 schema = schemaVersion();
        if (schema != columnsSchema_) {
            columns_.clear();
            columnsSchema_ = schema;
        }
    }
    const quint64 key = (quint64(tableOid) << 16) | quint64(column);
    if (auto it = columns_.constFind(key); it != columns_.constEnd()) {
        return *it;
    }
    auto r = run(*this, QStringLiteral(
        "SELECT a.attname, coalesce(col_description(a.attrelid, a.attnum), ''), t.typname, a.atttypmod "
        "FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid WHERE a.attrelid = ? AND a.attnum = ?"),
        {qlonglong(tableOid), column});
    TFieldDef def;
    if (r.row && r.stmt->value(0, ftString).toString() != QLatin1String(kRowId)) {
        const QString stored = r.stmt->value(0, ftString).toString();
        const QString declared = r.stmt->value(1, ftString).toString();
        def = fromCatalogue(declared.compare(stored, Qt::CaseInsensitive) == 0 ? declared : stored,
                            r.stmt->value(2, ftString).toString(), int(r.stmt->int64(3)), false);
    }
    return *columns_.insert(key, def);
}

unsigned int PgConnection::baseType(unsigned int oid)
{
    // Built-in types have small oids; anything else may be one of our domains.
    if (oid < 10000) {
        return oid;
    }
    if (auto it = baseTypes_.constFind(oid); it != baseTypes_.constEnd()) {
        return *it;
    }
    auto r = run(*this, QStringLiteral("SELECT CASE WHEN typbasetype = 0 THEN oid ELSE typbasetype END FROM pg_type WHERE oid = ?"),
                 {qlonglong(oid)});
    const unsigned int base = r.row ? unsigned(r.stmt->int64(0)) : oid;
    baseTypes_.insert(oid, base);
    return base;
}

TFieldDef PgConnection::resultField(const Statement& s, int column, const QVariantList& rawValues)
{
    const auto& ps = static_cast<const PgStatement&>(s);
    const QString name = ps.columnName(column);
    const TFieldDef declared = ps.declaredField(column);
    if (declared.DataType() != ftUnknown) {
        return TFieldDef(name, declared.DataType(), declared.Size());
    }
    // An expression: the server knows its type; only its width is guessed.
    switch (ps.columnType(column)) {
    case pgtype::Int2:
        return TFieldDef(name, ftSmallint);
    case pgtype::Int4:
        return TFieldDef(name, ftInteger);
    case pgtype::Int8:
        for (const QVariant& v : rawValues) {
            if (v.isValid() && (v.toLongLong() > INT_MAX || v.toLongLong() < INT_MIN)) {
                return TFieldDef(name, ftFloat);
            }
        }
        return TFieldDef(name, ftInteger);
    case pgtype::Float4:
    case pgtype::Float8:
    case pgtype::Numeric:
        return TFieldDef(name, ftFloat);
    case pgtype::Bool:
        return TFieldDef(name, ftBoolean);
    case pgtype::Date:
        return TFieldDef(name, ftDate);
    case pgtype::Time:
        return TFieldDef(name, ftTime);
    case pgtype::Timestamp:
        return TFieldDef(name, ftDateTime);
    case pgtype::Bytea:
        return TFieldDef(name, ftBlob);
    default:
        break;
    }
    int longest = 1;
    for (const QVariant& v : rawValues) {
        longest = std::max(longest, int(v.toString().size()));
    }
    return longest > 255 ? TFieldDef(name, ftMemo) : TFieldDef(name, ftString, std::max(longest, 20));
}

QVariant PgConnection::fromRaw(const QVariant& raw, TFieldType type) const
{
    if (!raw.isValid()) {
        return raw;
    }
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return QVariant(raw.toInt());
    case ftBoolean:
        return QVariant(raw.toBool());
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return QVariant(raw.toDouble());
    case ftString:
    case ftMemo:
        return QVariant(raw.toString());
    default:
        return raw;
    }
}

} // namespace kest::db
