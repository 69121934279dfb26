#pragma once
// SQL mode's driver name for TDatabase: "POSTGRESQL", and the one place
// where connection parameters become libpq's connection string.

#include <QString>
#include <QStringList>

namespace kest::db::pg {

// Registers "POSTGRESQL" with the engine (see kest::db::registerDriver).
// The program and the tests that use SQL mode call it once at start.
void registerDriver();

// How a connection notices that the server or the path to it is gone, in
// seconds. The defaults find a dead link within about 30 seconds.
struct Liveness {
    // Giving up on reaching the server (each attempt, reconnects too).
    int connectTimeout = 10;
    // TCP keep-alives at both ends of the link: silence before the first
    // probe, time between probes, unanswered probes that end the link.
    int keepAliveIdle = 10;
    int keepAliveInterval = 5;
    int keepAliveCount = 3;
    // Sent data left unacknowledged this long ends the link (both ends).
    int sendTimeout = 30;
    // No answer to a statement for this long: a second connection asks the
    // server whether it is still working on it; if it cannot tell, the
    // statement fails and the link is closed.
    int replyTimeout = 20;
    // While this program holds record locks the server ends its session
    // when it has heard nothing from it for this long, which frees the
    // locks of a program that froze or whose path to the server did; the
    // connection speaks up every third of it while its program is idle.
    int idleLockTimeout = 30;
};

// The libpq connection string and client host name for a database's
// parameters. Each "NAME=value" line (name without regard to case) is one of
//   HOST, PORT, DBNAME, USER, PASSWORD   as libpq names them (a password
//                 only from older settings; libpq finds it itself otherwise),
//   SERVER NAME   host, host:port, [v6 address], [v6 address]:port, a bare
//                 v6 address or a socket directory (leading "/"),
//   DATABASE NAME, USER NAME,
//   HOST NAME or APPLICATION_NAME   the client's name, shown to other clients,
//   SCHEMA        the schema holding the tables (default: the user's path),
//   CONNECT TIMEOUT, KEEPALIVE IDLE, KEEPALIVE INTERVAL, KEEPALIVE COUNT,
//   SEND TIMEOUT, REPLY TIMEOUT, IDLE LOCK TIMEOUT   the Liveness fields,
//                 whole numbers from 1 to 86400;
// an empty value is left out and a later line overrides an earlier one.
// Every value is quoted, so none can add a libpq option of its own.
// EDBEngineError(EngineError) for any other name, a port that is not a
// number from 1 to 65535, a server name that cannot be split, a schema that
// is not a plain name, a liveness value out of range or a NUL character.
struct ConnectionSettings {
    QString conninfo;
    QString clientHost;
    Liveness liveness;
};
ConnectionSettings connectionSettings(const QStringList& params);

// What the server says of the database a connection names, asked through
// its maintenance database ("postgres", else "template1") with the same
// server, user and password.
struct DatabaseCheck {
    bool reached = false;     // the server answered the question
    bool exists = false;      // the database is there
    bool mayCreate = false;   // the user may create databases
};
DatabaseCheck checkDatabase(const ConnectionSettings& settings);
// Creates the database the connection names, under exactly that name.
// EDBEngineError with the server's reason (no right, a name in use, ...).
void createDatabase(const ConnectionSettings& settings);

} // namespace kest::db::pg
