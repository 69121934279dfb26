// Asking the server about the database a connection names before (or
// instead of) connecting to it: whether it exists, whether the user may
// create it, and creating it.
#include "PgDriver.h"

#include "PgErrors.h"
#include "platform/db/DBErrors.h"

#include <libpq-fe.h>
#include <memory>

namespace kest::db::pg {

namespace {

using PgConnHandle = std::unique_ptr<pg_conn, decltype(&PQfinish)>;

// The database name the connection string gives.
QByteArray namedDatabase(const QString& conninfo)
{
    std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(PQconninfoParse(conninfo.toUtf8().constData(), nullptr),
                                                                          &PQconninfoFree);
    for (PQconninfoOption* o = options.get(); o != nullptr && o->keyword != nullptr; ++o) {
        if (QByteArray(o->keyword) == "dbname" && o->val != nullptr) {
            return QByteArray(o->val);
        }
    }
    return {};
}

// A connection to the server's maintenance database with the server, user
// and password of Settings; null, with Why set, when none can be made.
PgConnHandle maintenanceConnection(const ConnectionSettings& settings, QString& why)
{
    const QByteArray conninfo = settings.conninfo.toUtf8();
    const QByteArray timeout = QByteArray::number(settings.liveness.connectTimeout);
    for (const char* maintenance : {"postgres", "template1"}) {
        // The later "dbname" replaces the one in the expanded string.
        const char* const keys[] = {"dbname", "dbname", "connect_timeout", "client_encoding", nullptr};
        const char* const values[] = {conninfo.constData(), maintenance, timeout.constData(), "UTF8", nullptr};
        PgConnHandle conn(PQconnectdbParams(keys, values, 1), &PQfinish);
        if (PQstatus(conn.get()) == CONNECTION_OK) {
            return conn;
        }
        why = QString::fromUtf8(PQerrorMessage(conn.get())).trimmed();
    }
    return PgConnHandle(nullptr, &PQfinish);
}

} // namespace

DatabaseCheck checkDatabase(const ConnectionSettings& settings)
{
    DatabaseCheck out;
    QString why;
    const PgConnHandle conn = maintenanceConnection(settings, why);
    if (!conn) {
        return out;
    }
    const QByteArray name = namedDatabase(settings.conninfo);
    const char* const values[] = {name.constData()};
    PGresult* r = PQexecParams(conn.get(),
                               "SELECT EXISTS (SELECT 1 FROM pg_database WHERE datname = $1), "
                               "(SELECT rolcreatedb OR rolsuper FROM pg_roles WHERE rolname = current_user)",
                               1, nullptr, values, nullptr, nullptr, 0);
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) {
        out.reached = true;
        out.exists = *PQgetvalue(r, 0, 0) == 't';
        out.mayCreate = *PQgetvalue(r, 0, 1) == 't';
    }
    PQclear(r);
    return out;
}

void createDatabase(const ConnectionSettings& settings)
{
    QString why;
    const PgConnHandle conn = maintenanceConnection(settings, why);
    if (!conn) {
        throw EDBEngineError(errc::FileNotFound, QStringLiteral("Cannot connect to the database server.\n%1").arg(why));
    }
    const QByteArray name = namedDatabase(settings.conninfo);
    // The typed name, quoted as an identifier: exactly that name, and never SQL.
    char* quoted = PQescapeIdentifier(conn.get(), name.constData(), size_t(name.size()));
    if (quoted == nullptr) {
        throw EDBEngineError(errc::InvalidName, QString::fromUtf8(PQerrorMessage(conn.get())).trimmed());
    }
    const QByteArray sql = QByteArrayLiteral("CREATE DATABASE ") + quoted;
    PQfreemem(quoted);
    PGresult* r = PQexec(conn.get(), sql.constData());
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        try {
            fail(conn.get(), r, QString());
        } catch (...) {
            PQclear(r);
            throw;
        }
    }
    PQclear(r);
}

} // namespace kest::db::pg
