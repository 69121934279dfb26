// PgConnection: connecting and the link to the server (its parameters,
// the session set up on it, reconnecting after a loss, the heartbeat
// while record locks are held), and what the server tells of other clients.
#include "PgConnection.h"

#include "PgConnectionPrivate.h"
#include "PgRecordLocks.h"
#include "platform/db/DBErrors.h"
#include "platform/db/LockFiles.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <libpq-fe.h>
#include <unistd.h>
#include <vector>

namespace kest::db {

namespace pg {

namespace {

// The server's limit on an application name, in bytes.
constexpr qsizetype kApplicationNameBytes = 63;
// Printable ASCII that is not encoded: all of it but "%" and "@".
const QByteArray kReadable = QByteArrayLiteral(" !\"#$&'()*+,/:;<=>?[\\]^`{|}");

// Appends Text percent-encoded, a whole character at a time, while the
// result stays within the server's limit.
void appendEncoded(QByteArray& out, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        // Printable ASCII stays readable to whoever lists the connections.
        const QByteArray encoded = text.mid(i, length).toUtf8().toPercentEncoding(kReadable);
        if (out.size() + encoded.size() > kApplicationNameBytes) {
            return;
        }
        out += encoded;
        i += length - 1;
    }
}

} // namespace

QByteArray applicationName(const QString& user, const QString& host)
{
    QByteArray name;
    appendEncoded(name, user);
    if (!host.isEmpty() && name.size() + 1 < kApplicationNameBytes) {
        name += '@';
        appendEncoded(name, host);
    }
    return name;
}

void readApplicationName(const QString& name, QString& user, QString& host)
{
    const qsizetype at = name.indexOf(QLatin1Char('@'));
    const auto decoded = [](const QString& part) {
        return QString::fromUtf8(QByteArray::fromPercentEncoding(part.toLatin1()));
    };
    user = decoded(at < 0 ? name : name.left(at));
    host = at < 0 ? QString() : decoded(name.mid(at + 1));
}

} // namespace pg

PgConnection::PgConnection(const pg::ConnectionSettings& settings) : live_(settings.liveness)
{
    clientHost_ = settings.clientHost;
    appGeneration_ = programUserGeneration();
    const QByteArray app = pg::applicationName(programUserName(), clientHost_);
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
           // A table's count is the sum of one row per writing session (its
           // server process), so that writers never wait on each other's
           // counter; a database that still has the older single-row
           // counters starts from their counts.
           "DO $$ BEGIN "
           "IF to_regclass('kest_change_counts') IS NULL THEN "
           "CREATE TABLE IF NOT EXISTS kest_change_counts (tbl VARCHAR(64) NOT NULL, writer INT NOT NULL, "
           "counter BIGINT NOT NULL, PRIMARY KEY (tbl, writer)); "
           "IF to_regclass('kest_changes') IS NOT NULL THEN "
           "INSERT INTO kest_change_counts (tbl, writer, counter) SELECT tbl, 0, counter FROM kest_changes; "
           "END IF; "
           "END IF; EXCEPTION WHEN duplicate_table OR duplicate_object OR unique_violation THEN NULL; END $$; "
           // The rows of sessions that have ended are folded into one, in
           // one statement, so that every sum stays the same; one session
           // of the database at a time does it.
           "DO $$ BEGIN "
           "IF pg_try_advisory_xact_lock(hashtext(current_schema() || '.kest_change_counts')::bigint) THEN "
           "WITH gone AS (DELETE FROM kest_change_counts c WHERE writer <> 0 "
           "AND NOT EXISTS (SELECT 1 FROM pg_stat_activity a WHERE a.pid = c.writer) RETURNING tbl, counter) "
           "INSERT INTO kest_change_counts (tbl, writer, counter) SELECT tbl, 0, sum(counter) FROM gone GROUP BY tbl "
           "ON CONFLICT (tbl, writer) DO UPDATE SET counter = kest_change_counts.counter + EXCLUDED.counter; "
           "END IF; END $$; "
           "LISTEN kest_structure");
    // Notices sent while there was no link are lost: the structure is read anew.
    ++structure_;
}

void PgConnection::followProgramUser()
{
    const quint64 generation = programUserGeneration();
    // Outside a transaction only: a rolled-back SET would leave the old name.
    if (generation == appGeneration_ || PQtransactionStatus(conn_) != PQTRANS_IDLE || !lead_.isEmpty()) {
        return;
    }
    const QByteArray app = pg::applicationName(programUserName(), clientHost_);
    char* literal = PQescapeLiteral(conn_, app.constData(), size_t(app.size()));
    if (literal == nullptr) {
        return;
    }
    const QByteArray sql = "SET application_name = " + QByteArray(literal);
    PQfreemem(literal);
    simple(sql);
    appGeneration_ = generation;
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
        followProgramUser();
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
    // A reset link connects with the name it first had.
    appGeneration_ = ~programUserGeneration();
    followProgramUser();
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
        .name = QStringLiteral("postgresql"),
        .rowIdColumn = QString::fromLatin1(pg::kRowId),
        .nullSafeEqual = QStringLiteral("IS NOT DISTINCT FROM"),
        .caseInsensitiveSuffix = QStringLiteral(" COLLATE nocase"),
        // The same collation orders alphabetically already.
        .alphabeticalSuffix = QStringLiteral(" COLLATE nocase"),
        // The collation's equality, which ignores what ICU ignores at its
        // second level (a zero-width space, a soft hyphen) besides case.
        .sameKey = kest::db::sameAlphabetically,
        // The server sorts nulls highest; the engine's orders put them lowest.
        .ascendingNulls = QStringLiteral(" NULLS FIRST"),
        .descendingNulls = QStringLiteral(" NULLS LAST"),
        .nameColumnType = QStringLiteral("TEXT COLLATE nocase"),
        // Unique, so that its index finds a row by its identity.
        .rowIdDeclaration = QStringLiteral("%1 BIGINT GENERATED ALWAYS AS IDENTITY UNIQUE").arg(QLatin1String(pg::kRowId)),
        // The server sends a statement's whole result at once: cursors read in pages.
        .readPageRows = 64,
        .writesReturnRows = true,
        .lockForUpdate = QStringLiteral(" FOR UPDATE"),
        // A table loaded in bulk has no statistics until the server's own
        // round comes: meanwhile the planner guesses a third of the rows for
        // any range, and a client that connects then keeps generic plans
        // priced (and compiled) for that many rows.
        .gatherStatistics = QStringLiteral("ANALYZE %1"),
    };
    return b;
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
        SessionInfo s;
        pg::readApplicationName(r->value(0, ftString).toString(), s.user, s.host);
        s.pid = r->int64(1);
        sessions->append(s);
    }
    return true;
}

} // namespace kest::db
