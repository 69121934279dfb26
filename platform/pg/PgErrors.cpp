/*
 * Turns a failed libpq result, or a broken connection without one, into an EDBEngineError. The
 * SQLSTATE picks the engine code and a short message from one table; the names of table,
 * constraint and column, the server's own text and the caller's context are then appended line by
 * line. engineCode uses the same lookup, so a code asked for on its own agrees with the one thrown
 * for that SQLSTATE.
 */
#include "PgErrors.h"

#include "platform/db/DBErrors.h"

#include <QHash>
#include <libpq-fe.h>

namespace kest::db::pg {

namespace {

struct Mapped {
    int code;
    const char* message;
};

// By SQLSTATE; a class ("08", "53", ...) stands for all its codes.
const QHash<QString, Mapped>& table()
{
    // Keys have five, three or two characters, the lengths lookup tries. A key of another length
    // would never match by prefix.
    static const QHash<QString, Mapped> t{
        {QStringLiteral("23505"), {errc::KeyViolation, "Key violation."}},
        {QStringLiteral("23502"), {errc::RequiredField, "Field value required."}},
        {QStringLiteral("23514"), {errc::MaxValue, "Validity check failed."}},
        {QStringLiteral("22003"), {errc::MaxValue, "Value out of range."}},
        {QStringLiteral("22001"), {errc::ValueTooLong, "Value too long for field."}},
        {QStringLiteral("42P01"), {errc::TableNotFound, "Table does not exist."}},
        {QStringLiteral("42P07"), {errc::TableExists, "Table already exists."}},
        {QStringLiteral("42703"), {errc::FieldNotFound, "Field does not exist."}},
        {QStringLiteral("55P03"), {errc::RecordLocked, "Record locked by another user."}},
        {QStringLiteral("40P01"), {errc::TableBusy, "Table is busy."}},
        {QStringLiteral("40001"), {errc::TableBusy, "Table is busy."}},
        {QStringLiteral("57014"), {errc::TableBusy, "Table is busy."}},
        {QStringLiteral("25006"), {errc::ReadOnlyData, "Database is read-only."}},
        {QStringLiteral("42501"), {errc::ReadOnlyData, "No permission to change the data."}},
        {QStringLiteral("XX001"), {errc::CorruptFile, "Corrupt database."}},
        {QStringLiteral("XX002"), {errc::CorruptFile, "Corrupt database."}},
        {QStringLiteral("08"), {errc::IOError, "Lost connection to the database server."}},
        {QStringLiteral("57P"), {errc::IOError, "Lost connection to the database server."}},
        {QStringLiteral("53"), {errc::IOError, "The database server is out of resources."}},
        {QStringLiteral("58"), {errc::IOError, "Input/output error on the database server."}},
    };
    return t;
}

Mapped lookup(const QString& state)
{
    const auto& t = table();
    // The longest key wins, so a single code can differ from its group: 57014 is found whole as a
    // busy table, while 57P01 falls to "57P" and means a lost connection. An empty state matches
    // nothing and gives EngineError.
    for (const QString& key : {state, state.left(3), state.left(2)}) {
        if (auto it = t.constFind(key); it != t.constEnd()) {
            return *it;
        }
    }
    return {errc::EngineError, "Database engine error."};
}

QString field(const PGresult* res, int code)
{
    // libpq returns null for a field the server did not send, which becomes an empty string here;
    // callers test for that.
    const char* v = res != nullptr ? PQresultErrorField(res, code) : nullptr;
    return v != nullptr ? QString::fromUtf8(v) : QString();
}

} // namespace

int engineCode(const QString& sqlState)
{
    return lookup(sqlState).code;
}

void fail(PGconn* conn, const PGresult* res, const QString& context)
{
    QString state = field(res, PG_DIAG_SQLSTATE);
    QString native = field(res, PG_DIAG_MESSAGE_PRIMARY);
    // Without a primary message the connection's text is used. libpq ends it with a line break,
    // hence the trim.
    if (native.isEmpty()) {
        native = QString::fromUtf8(conn != nullptr ? PQerrorMessage(conn) : "no connection").trimmed();
    }
    // No SQLSTATE and a connection gone bad: the link to the server broke.
    if (state.isEmpty() && (conn == nullptr || PQstatus(conn) != CONNECTION_OK)) {
        // This state is found through the "08" key and so becomes IOError. A SQLSTATE sent by the
        // server is kept even if the link is down by now.
        state = QStringLiteral("08006");
    }
    const QString detail = field(res, PG_DIAG_MESSAGE_DETAIL);
    if (!detail.isEmpty()) {
        native += QLatin1Char('\n') + detail;
    }
    const Mapped m = lookup(state);
    QString message = QString::fromLatin1(m.message);
    const QString table = field(res, PG_DIAG_TABLE_NAME);
    if (!table.isEmpty()) {
        message += QStringLiteral("\nTable: ") + table;
    }
    const QString constraint = field(res, PG_DIAG_CONSTRAINT_NAME);
    if (!constraint.isEmpty()) {
        // A unique constraint carries the name of its index, so for a key violation the name is
        // shown as one.
        message += (m.code == errc::KeyViolation ? QStringLiteral("\nIndex: ") : QStringLiteral("\nConstraint: ")) + constraint;
    }
    const QString column = field(res, PG_DIAG_COLUMN_NAME);
    if (!column.isEmpty()) {
        message += QStringLiteral("\nField: ") + column;
    }
    message += QLatin1Char('\n') + native;
    if (!context.isEmpty()) {
        message += QLatin1Char('\n') + context;
    }
    EDBEngineError e(m.code, message);
    // SQLSTATEs are five characters of digits and capitals: kept readable as base 36.
    bool ok = false;
    // 23505 becomes 3505685. Even ZZZZZ is 60466175, which fits an int; an empty state does not
    // convert and gives 0.
    const int number = state.toInt(&ok, 36);
    e.NativeError = ok ? number : 0;
    // Holds the server's message and detail only, without the names and the context added to the
    // full message.
    e.NativeMessage = native;
    throw e;
}

} // namespace kest::db::pg
