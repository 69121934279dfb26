// PgConnection: rows loaded in bulk with COPY ... FROM STDIN.
#include "PgConnection.h"

#include "PgConnectionPrivate.h"
#include "platform/db/DBErrors.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <cstdlib>
#include <libpq-fe.h>

namespace kest::db {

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
        QElapsedTimer waiting;
        waiting.start();
        for (int pending = PQflush(conn_); pending != 0; pending = PQflush(conn_)) {
            if (pending < 0) {
                throw lost();
            }
            if (!pg::socketReady(conn_, true, live_.replyTimeout * 1000)) {
                checkServerWorking(sql, guard, waiting);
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

} // namespace kest::db
