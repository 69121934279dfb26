// PgConnection: sending a statement and waiting for its results no
// longer than the liveness allows, and telling a busy server from one
// that stopped answering.
#include "PgConnection.h"

#include "PgConnectionPrivate.h"
#include "PgErrors.h"
#include "platform/db/DBErrors.h"
#include "platform/sys/TraceHook.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>
#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

namespace kest::db {

bool pg::socketReady(pg_conn* conn, bool write, int timeoutMs)
{
    pollfd p{PQsocket(conn), short(write ? POLLIN | POLLOUT : POLLIN), 0};
    int n = 0;
    do {
        n = poll(&p, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    return n != 0;
}

namespace {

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
        if (!pg::socketReady(conn, pending == 1, timeoutMs)) {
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
    QElapsedTimer waiting;
    waiting.start();
    PGresult* last = nullptr;
    for (;;) {
        if (!untilReady(conn_, live_.replyTimeout * 1000)) {
            try {
                checkServerWorking(sql, hadTransaction, waiting);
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

void PgConnection::checkServerWorking(const QByteArray& sql, bool hadTransaction, const QElapsedTimer& waiting)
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
    // The time the user really waited: the reply timeout, any rounds the
    // server was found busy, and the probe's own wait for a frozen server.
    const qint64 waited = std::max<qint64>(1, (waiting.elapsed() + 500) / 1000);
    kest::traceHook(QStringLiteral("No Answer"), QString::fromUtf8(sql));
    throw EDBEngineError(errc::IOError, QStringLiteral("Lost connection to the database server.\n"
                                                       "The server did not answer within %1 seconds.")
                                            .arg(waited));
}

void PgConnection::simple(const QByteArray& sql)
{
    PQclear(checked(call(sql), sql));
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

} // namespace kest::db
