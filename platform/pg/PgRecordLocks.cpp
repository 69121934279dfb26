#include "PgRecordLocks.h"

#include "PgConnection.h"
#include "platform/db/DBErrors.h"

#include <libpq-fe.h>
#include <memory>

namespace kest::db {

namespace {

// Advisory locks take two 32-bit keys: the table, and 0 for its use or the
// row identity for a record. The table key is a fixed hash of schema and
// name, so every client computes the same one; kept non-negative so that
// it reads back unchanged from the server's lock view.
int tableKey(PgConnection& c, const QString& table)
{
    const QByteArray text = (c.currentSchema() + QLatin1Char('.') + table).toLower().toUtf8();
    quint32 h = 2166136261u;
    for (const char ch : text) {
        h = (h ^ quint8(ch)) * 16777619u;
    }
    return int(h & 0x7fffffff);
}

// Row identities start at 1; above 2^31 two rows could share a lock, which
// only makes one wait for the other.
int rowKey(qint64 rowId)
{
    return int(rowId & 0x7fffffff);
}

bool tryLock(PgConnection& c, const char* function, int key, int sub)
{
    auto r = run(c, QStringLiteral("SELECT %1(?::int4, ?::int4)").arg(QLatin1String(function)), {key, sub});
    return r.row && r.stmt->value(0, ftBoolean).toBool();
}

// The same that also sets the idle timeouts when the lock is taken, or
// when it is released (ms: see PgConnection::idleTimeoutChange), in the
// one trip to the server.
bool tryLockSetting(PgConnection& c, int key, int sub, int ms)
{
    auto r = run(c, QStringLiteral("SELECT l, CASE WHEN l THEN set_config('idle_session_timeout', ?, false) "
                                   "|| set_config('idle_in_transaction_session_timeout', ?, false) END "
                                   "FROM pg_try_advisory_lock(?::int4, ?::int4) AS l"),
                 {QString::number(ms), QString::number(ms), key, sub});
    return r.row && r.stmt->value(0, ftBoolean).toBool();
}

void unlock(PgConnection& c, const char* function, int key, int sub, int ms = -1)
{
    if (ms < 0) {
        run(c, QStringLiteral("SELECT %1(?::int4, ?::int4)").arg(QLatin1String(function)), {key, sub});
        return;
    }
    run(c, QStringLiteral("SELECT %1(?::int4, ?::int4), set_config('idle_session_timeout', ?, false), "
                          "set_config('idle_in_transaction_session_timeout', ?, false)").arg(QLatin1String(function)),
        {key, sub, QString::number(ms), QString::number(ms)});
}

// The application name carries the user and the host (see pg::applicationName).
LockHolder holderFrom(const QString& applicationName, qint64 pid, int locks)
{
    LockHolder h;
    pg::readApplicationName(applicationName, h.user, h.host);
    h.pid = pid;
    h.locks = locks;
    return h;
}

const QString kHoldersQuery = QStringLiteral(
    "SELECT a.application_name, a.pid, count(*) FILTER (WHERE l.objid <> 0) FROM pg_locks l "
    "JOIN pg_stat_activity a ON a.pid = l.pid "
    "WHERE l.locktype = 'advisory' AND l.objsubid = 2 AND l.granted AND l.classid::bigint = ? "
    "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) %1"
    "GROUP BY a.application_name, a.pid ORDER BY 3 DESC, a.pid");

} // namespace

PgRecordLocks::PgRecordLocks(PgConnection& c, const QString& table, bool exclusive, bool answerLater)
    : c_(c), table_(table), key_(tableKey(c, table)), exclusive_(exclusive)
{
    const char* function = exclusive ? "pg_try_advisory_lock" : "pg_try_advisory_lock_shared";
    if (answerLater) {
        // The server takes the lock before the statement it goes ahead of;
        // the answer is kept apart from this object, which may go first.
        c_.relink();
        pendingUse_ = std::make_shared<PendingUse>();
        c_.sendFirst(QByteArray("SELECT ") + function + "($1::int4, $2::int4)",
                     {QByteArray::number(key_), QByteArray::number(0)},
                     [pending = pendingUse_, &c](const pg_result* r) {
                         if (r == nullptr || PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) == 0) {
                             pending->state = PendingUse::Failed;
                         } else {
                             pending->state = PQgetvalue(r, 0, 0)[0] == 't' ? PendingUse::Taken : PendingUse::Refused;
                             pending->link = c.link();
                         }
                     });
        link_ = c_.link();
        return;
    }
    if (!tryLock(c_, function, key_, 0)) {
        throw EDBEngineError(errc::TableBusy, QStringLiteral("Table is busy.\nTable: %1").arg(table));
    }
    link_ = c_.link();
    useHeld_ = true;
}

void PgRecordLocks::settleUse()
{
    if (!pendingUse_) {
        return;
    }
    if (pendingUse_->state == PendingUse::Waiting) {
        c_.flushFirst();
    }
    const auto pending = std::exchange(pendingUse_, nullptr);
    switch (pending->state) {
    case PendingUse::Taken:
        link_ = pending->link;
        useHeld_ = true;
        return;
    case PendingUse::Refused:
        throw EDBEngineError(errc::TableBusy, QStringLiteral("Table is busy.\nTable: %1").arg(table_));
    default:
        // Its statement failed or never went (a lost link): asked again on
        // its own, so that the caller hears why, or holds the use after all.
        if (!tryLock(c_, exclusive_ ? "pg_try_advisory_lock" : "pg_try_advisory_lock_shared", key_, 0)) {
            throw EDBEngineError(errc::TableBusy, QStringLiteral("Table is busy.\nTable: %1").arg(table_));
        }
        link_ = c_.link();
        useHeld_ = true;
    }
}

PgRecordLocks::~PgRecordLocks()
{
    c_.dropAtCommit(this);
    try {
        if (pendingUse_ && pendingUse_->state == PendingUse::Waiting) {
            c_.flushFirst();
        }
        if (pendingUse_ && pendingUse_->state == PendingUse::Taken) {
            link_ = pendingUse_->link;
            useHeld_ = true;
        }
        unlockAll();
        if (useHeld_) {
            release(exclusive_ ? "pg_advisory_unlock" : "pg_advisory_unlock_shared", 0);
        }
    } catch (...) {
        // A failure on a live link cannot be answered from a destructor; the
        // locks go with the connection.
    }
}

void PgRecordLocks::forgetLost()
{
    // A lost link took its locks with it. Releasing them on the new link
    // would draw a server warning, or, since one connection holds a key
    // once, drop a lock another table object of this program took since.
    if (!c_.holdsLink(link_)) {
        rows_.clear();
        useHeld_ = false;
        link_ = c_.link();
    }
}

bool PgRecordLocks::release(const char* function, int sub, int ms)
{
    if (!c_.holdsLink(link_)) {
        return false;
    }
    try {
        unlock(c_, function, key_, sub, ms);
    } catch (const EDBEngineError&) {
        // The link was found lost by this very call: the lock is gone with it.
        if (c_.holdsLink(link_)) {
            throw;
        }
        return false;
    }
    return true;
}

void PgRecordLocks::lockRow(qint64 rowId)
{
    settleUse();
    // Reconnecting first clears the program's notes of the lost link's
    // locks, which would otherwise refuse this row in its own name.
    c_.relink();
    forgetLost();
    if (rows_.contains(rowId)) {
        return;
    }
    // The server lets one connection take a lock again; two table objects
    // of this program must still keep each other out, as two programs do.
    auto& local = c_.localRowLocks();
    const auto key = qMakePair(key_, rowId);
    // The first record lock also makes the server watch for silence.
    const int ms = local.isEmpty() ? c_.idleTimeoutChange(true) : -1;
    const auto lock = [&] {
        return ms < 0 ? tryLock(c_, "pg_try_advisory_lock", key_, rowKey(rowId)) : tryLockSetting(c_, key_, rowKey(rowId), ms);
    };
    if (local.contains(key)) {
        refuse(rowId, true);
    }
    if (!lock()) {
        refuse(rowId, false);
    }
    taken(rowId, ms);
}

void PgRecordLocks::taken(qint64 rowId, int ms)
{
    c_.localRowLocks().insert(qMakePair(key_, rowId), this);
    rows_.append(rowId);
    if (ms >= 0) {
        c_.idleTimeoutSet(true);
    }
    c_.recordLocksChanged();
}

void PgRecordLocks::refuse(qint64 rowId, bool own)
{
    QString user;
    if (own) {
        user = programUserName();
    } else {
        auto r = run(c_, kHoldersQuery.arg(QStringLiteral("AND l.objid::bigint = ? AND l.pid <> pg_backend_pid() ")),
                     {qlonglong(key_), qlonglong(rowKey(rowId))});
        user = r.row ? holderFrom(r.stmt->value(0, ftString).toString(), 0, 0).user : QString();
    }
    throw EDBEngineError(errc::RecordLocked, QStringLiteral("Record locked by another user.\nTable: %1\nUser: %2").arg(table_, user));
}

void PgRecordLocks::lockRowAndRead(qint64 rowId, const std::function<void()>& read)
{
    settleUse();
    c_.relink();
    forgetLost();
    const auto key = qMakePair(key_, rowId);
    if (rows_.contains(rowId) || c_.localRowLocks().contains(key)) {
        lockRow(rowId);
        read();
        return;
    }
    // The lock travels ahead of read's first statement: one trip, and the
    // server still takes the lock before it reads the row.
    const int ms = c_.localRowLocks().isEmpty() ? c_.idleTimeoutChange(true) : -1;
    QByteArrayList values{QByteArray::number(key_), QByteArray::number(rowKey(rowId))};
    QByteArray sql = "SELECT pg_try_advisory_lock($1::int4, $2::int4)";
    if (ms >= 0) {
        sql = "SELECT l, CASE WHEN l THEN set_config('idle_session_timeout', $3, false) "
              "|| set_config('idle_in_transaction_session_timeout', $3, false) END "
              "FROM pg_try_advisory_lock($1::int4, $2::int4) AS l";
        values.append(QByteArray::number(ms));
    }
    enum class Lock { Waiting, Taken, Refused, Failed };
    auto state = std::make_shared<Lock>(Lock::Waiting);
    c_.sendFirst(sql, values, [state](const pg_result* r) {
        if (r == nullptr || PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) == 0) {
            *state = Lock::Failed;
        } else {
            *state = PQgetvalue(r, 0, 0)[0] == 't' ? Lock::Taken : Lock::Refused;
        }
    });
    const auto settle = [&] {
        if (*state == Lock::Waiting) {
            c_.flushFirst();
        }
        if (*state == Lock::Taken) {
            taken(rowId, ms);
        } else if (*state == Lock::Refused) {
            refuse(rowId, false);
        }
    };
    try {
        read();
    } catch (...) {
        // A refused lock is the answer even when the read failed too; a
        // taken one is noted, so that the caller's unlockAll releases it.
        settle();
        throw;
    }
    settle();
    if (*state == Lock::Failed) {
        // The lock's statement itself failed: asked again on its own, so
        // that the caller hears why.
        lockRow(rowId);
    }
}

void PgRecordLocks::unlockAtCommit(bool on)
{
    c_.dropAtCommit(this);
    forgetLost();
    if (!on || rows_.isEmpty()) {
        return;
    }
    // Released after the commit in its trip; the last record lock of the
    // connection takes the server's silence watch off with it, as unlockAll does.
    const auto& local = c_.localRowLocks();
    const bool last = local.size() == rows_.size();
    const int ms = last ? c_.idleTimeoutChange(false) : -1;
    for (int i = 0; i < rows_.size(); ++i) {
        const qint64 row = rows_[i];
        const bool setting = ms >= 0 && i == rows_.size() - 1;
        const QByteArray sql = setting ? "SELECT pg_advisory_unlock($1::int4, $2::int4), set_config('idle_session_timeout', $3, false), "
                                         "set_config('idle_in_transaction_session_timeout', $3, false)"
                                       : "SELECT pg_advisory_unlock($1::int4, $2::int4)";
        QByteArrayList values{QByteArray::number(key_), QByteArray::number(rowKey(row))};
        if (setting) {
            values.append(QByteArray::number(ms));
        }
        const quint64 link = link_;
        c_.releaseAtCommit(this, sql, values, [this, row, setting, link] {
            if (link != link_ || !rows_.removeOne(row)) {
                return;
            }
            c_.localRowLocks().remove(qMakePair(key_, row));
            if (setting) {
                c_.idleTimeoutSet(false);
            }
        });
    }
}

void PgRecordLocks::unlockAll()
{
    c_.dropAtCommit(this);
    forgetLost();
    auto& local = c_.localRowLocks();
    if (rows_.isEmpty()) {
        return;
    }
    while (!rows_.isEmpty()) {
        const qint64 row = rows_.takeLast();
        local.remove(qMakePair(key_, row));
        // The last record lock of the connection takes the watch off with it.
        const int ms = rows_.isEmpty() && local.isEmpty() ? c_.idleTimeoutChange(false) : -1;
        if (release("pg_advisory_unlock", rowKey(row), ms) && ms >= 0) {
            c_.idleTimeoutSet(false);
        }
    }
    c_.recordLocksChanged();
}

QList<LockHolder> PgRecordLocks::holders(PgConnection& c, const QString& table)
{
    QList<LockHolder> out;
    auto r = c.prepare(kHoldersQuery.arg(QString()));
    r->bind(0, qlonglong(tableKey(c, table)));
    while (r->step()) {
        out.append(holderFrom(r->value(0, ftString).toString(), r->int64(1), int(r->int64(2))));
    }
    return out;
}

} // namespace kest::db
