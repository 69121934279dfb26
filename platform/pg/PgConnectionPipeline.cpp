// PgConnection: statements that travel together in one trip (pipeline
// mode): the change-counter bumps and the record-lock releases with the
// commit, the waiting BEGIN and the statements asked to go ahead with the
// next statement.
#include "PgConnection.h"

#include "PgErrors.h"

#include <libpq-fe.h>
#include <utility>
#include <vector>

namespace kest::db {

namespace {

// A table's change count in one statement; its table exists from the
// start of the session. The bump goes to this session's own row (no other
// live session writes it, so no writer waits for another to commit); a
// table's count is the sum of its rows, and this session's own changes
// are its row (see ownTableChanges).
constexpr const char* kBumpCounters =
    "INSERT INTO kest_change_counts (tbl, writer, counter) VALUES ($1, pg_backend_pid(), 1) "
    "ON CONFLICT (tbl, writer) DO UPDATE SET counter = kest_change_counts.counter + 1";

// The same with the engine's parameter mark.
QString bumpText()
{
    return QString::fromLatin1(kBumpCounters).replace(QLatin1String("$1"), QLatin1String("?"));
}

} // namespace

void PgConnection::commitsWithNextWrite(const QString& table)
{
    // Only a transaction that has not reached the server yet holds nothing
    // but that write; anything waiting for its commit keeps the usual way.
    if (implicitDepth_ == 1 && lead_ == "BEGIN" && pendingBumps_.isEmpty() && atCommit_.isEmpty() && !broken_) {
        commitAhead_ = table;
    }
}

void PgConnection::noteTableChange(const QString& table)
{
    const QString key = table.toLower();
    if (!bumpedAhead_.isEmpty() && bumpedAhead_ == key) {
        // Bumped and committed with the write itself.
        bumpedAhead_.clear();
        noteOwnChange(key);
        return;
    }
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

qint64 PgConnection::tableChangeCount(const QString& table)
{
    // One statement: one snapshot of every session's row.
    auto r = run(*this, QStringLiteral("SELECT coalesce(sum(counter), 0)::bigint FROM kest_change_counts WHERE tbl = ?"),
                 {table.toLower()});
    return r.row ? r.stmt->int64(0) : 0;
}

qint64 PgConnection::ownTableChanges(const QString& table) const
{
    const QString key = table.toLower();
    // Never bumped here: nothing to read.
    if (!bumpedHere(key)) {
        return 0;
    }
    // The row is transactional as the bumps are: a rolled-back write takes
    // its bump back with it.
    auto& self = const_cast<PgConnection&>(*this);
    auto r = run(self, QStringLiteral("SELECT counter FROM kest_change_counts WHERE tbl = ? AND writer = pg_backend_pid()"), {key});
    return r.row ? r.stmt->int64(0) : 0;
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

pg_result* PgConnection::callWithLead(const QByteArray& sql, int count, const unsigned int* types, const char* const* values,
                                      const int* lengths, const int* formats, const QByteArray* prepared,
                                      const QString& commitTable)
{
    QByteArrayList firstNames;
    for (const First& f : first_) {
        firstNames.append(named(f.sql, int(f.values.size())));
    }
    const QByteArray bumpName = commitTable.isEmpty() ? QByteArray() : named(kBumpCounters, 1);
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
    const int statementAt = sent - 1;
    if (!commitTable.isEmpty()) {
        // The write's count and the commit: the server skips both when the
        // write fails, and the transaction stays to be rolled back.
        ok = ok && sendNamed(kBumpCounters, bumpName, {commitTable.toUtf8()});
        sent += ok ? 1 : 0;
        ok = ok && PQsendQueryParams(conn_, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
        sent += ok ? 1 : 0;
    }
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
    if (!commitTable.isEmpty() && ok && failed < 0) {
        committedAhead_ = true;
        bumpedAhead_ = commitTable;
    }
    const int pick = failed >= 0 && size_t(failed) < results.size() ? failed : statementAt;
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

} // namespace kest::db
