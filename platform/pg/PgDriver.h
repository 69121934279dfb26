#pragma once
// SQL mode's driver name for TDatabase: "POSTGRESQL".

#include <QString>
#include <QStringList>

namespace kest::db::pg {

// Registers "POSTGRESQL" with the engine (see kest::db::registerDriver).
// The program and the tests that use SQL mode call it once at start.
void registerDriver();

// The libpq connection string and client host name for a database's
// parameters. Each "NAME=value" line (name without regard to case) is one of
//   HOST, PORT, DBNAME, USER, PASSWORD   as libpq names them (a password
//                 only from older settings; libpq finds it itself otherwise),
//   SERVER NAME   host, host:port, [v6 address]:port or a socket directory,
//   DATABASE NAME, USER NAME,
//   HOST NAME or APPLICATION_NAME   the client's name, shown to other clients,
//   SCHEMA        the schema holding the tables (default: the user's path);
// an empty value is left out. EDBEngineError(EngineError) for any other
// name, so a settings file cannot slip in a libpq option of its own.
struct ConnectionSettings {
    QString conninfo;
    QString clientHost;
};
ConnectionSettings connectionSettings(const QStringList& params);

} // namespace kest::db::pg
