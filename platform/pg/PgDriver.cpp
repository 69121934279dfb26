/*
 * Turns "NAME=value" lines into one libpq connection string, a client host name and a set of
 * timeouts, and hands the engine a factory that opens a PgConnection from them. A line's name is
 * checked first, then its value for being empty or holding a NUL, before the value is routed to
 * the keyword list, to a Liveness field, or aside as client host or schema. The schema joins the
 * keywords after the loop, and quoting happens once, when the list is joined. A refused line ends
 * the parse with an exception, so no half-filled settings reach a connection.
 */
#include "PgDriver.h"

#include "PgConnection.h"
#include "platform/db/DBErrors.h"

#include <QHash>
#include <algorithm>

namespace kest::db::pg {

namespace {

[[noreturn]] void refuse(const QString& why)
{
    throw EDBEngineError(errc::EngineError, why);
}

// A value in single quotes with "\" and "'" escaped, as libpq reads it; a
// value can then never add an option of its own.
QString quotedValue(const QString& value)
{
    QString out = QStringLiteral("'");
    // The value a'b\c comes out as 'a\'b\\c'. The outer quotes also keep blanks inside the value,
    // which would otherwise end it.
    for (QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\'')) {
            out += QLatin1Char('\\');
        }
        out += c;
    }
    return out + QLatin1Char('\'');
}

bool digitsOnly(const QString& text)
{
    // all_of is true for an empty range, so emptiness is tested apart. The plain range check keeps
    // out digits of other scripts, which QChar::isDigit would let through.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// A port is digits only (no sign, no blanks) from 1 to 65535.
bool validPort(const QString& port)
{
    // The length test comes before toInt, so the number always fits an int. It counts leading
    // zeros too: "05432" passes, "005432" does not.
    return digitsOnly(port) && port.size() <= 5 && port.toInt() >= 1 && port.toInt() <= 65535;
}

// host, host:port, [v6], [v6]:port; a socket directory or a bare v6
// address (more than one colon) is all host, since neither can carry a
// port that way.
void splitServer(const QString& server, QString* host, QString* port)
{
    QString rest;
    if (server.startsWith(QLatin1Char('['))) {
        const qsizetype close = server.indexOf(QLatin1Char(']'));
        if (close < 0) {
            refuse(QStringLiteral("Server name \"%1\" is not valid.").arg(server));
        }
        *host = server.mid(1, close - 1);
        // For "[::1]:5433" the bracket closes at 4, the host is "::1" and rest is ":5433", which
        // loses its colon below. For "[::1]" rest stays empty, and so does the port.
        rest = server.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(':'))) {
            refuse(QStringLiteral("Server name \"%1\" is not valid.").arg(server));
        }
        if (rest == QLatin1String(":")) {
            refuse(QStringLiteral("Server name \"%1\" has no port after \":\".").arg(server));
        }
        rest = rest.mid(1);
    } else if (server.startsWith(QLatin1Char('/')) || server.count(QLatin1Char(':')) != 1) {
        *host = server;
    } else {
        const qsizetype colon = server.indexOf(QLatin1Char(':'));
        *host = server.left(colon);
        rest = server.mid(colon + 1);
        if (rest.isEmpty()) {
            refuse(QStringLiteral("Server name \"%1\" has no port after \":\".").arg(server));
        }
    }
    // Catches what each branch above can leave without a host, such as "[]:5432" or ":5432".
    if (host->isEmpty()) {
        refuse(QStringLiteral("Server name \"%1\" has no host.").arg(server));
    }
    if (!rest.isEmpty() && !validPort(rest)) {
        refuse(QStringLiteral("Server name \"%1\" has an invalid port.").arg(server));
    }
    *port = rest;
}

int checkedSeconds(const QString& name, const QString& value)
{
    // At most five digits reach toInt, so a long run of digits is refused here and cannot
    // overflow.
    if (!digitsOnly(value) || value.size() > 5 || value.toInt() < 1 || value.toInt() > 86400) {
        refuse(QStringLiteral("Connection parameter %1 must be a whole number from 1 to 86400, not \"%2\".").arg(name, value));
    }
    return value.toInt();
}

} // namespace

ConnectionSettings connectionSettings(const QStringList& params)
{
    static const QHash<QString, QString> plain{
        {QStringLiteral("HOST"), QStringLiteral("host")},          {QStringLiteral("DBNAME"), QStringLiteral("dbname")},
        {QStringLiteral("DATABASE NAME"), QStringLiteral("dbname")}, {QStringLiteral("USER"), QStringLiteral("user")},
        {QStringLiteral("USER NAME"), QStringLiteral("user")},     {QStringLiteral("PASSWORD"), QStringLiteral("password")},
    };
    ConnectionSettings out;
    Liveness& live = out.liveness;
    // The map points straight into out.liveness, so a parsed number lands in its field without a
    // second lookup. The pointers hold only while out stays where it is; both are locals of this
    // call.
    const QHash<QString, int*> seconds{
        {QStringLiteral("CONNECT TIMEOUT"), &live.connectTimeout},     {QStringLiteral("KEEPALIVE IDLE"), &live.keepAliveIdle},
        {QStringLiteral("KEEPALIVE INTERVAL"), &live.keepAliveInterval}, {QStringLiteral("KEEPALIVE COUNT"), &live.keepAliveCount},
        {QStringLiteral("SEND TIMEOUT"), &live.sendTimeout},           {QStringLiteral("REPLY TIMEOUT"), &live.replyTimeout},
        {QStringLiteral("IDLE LOCK TIMEOUT"), &live.idleLockTimeout},
    };
    // libpq keywords by first appearance; a later value replaces an earlier one.
    QList<QPair<QString, QString>> keywords;
    // Replacing in place keeps one entry per keyword at its first position: "SERVER NAME=db:5433"
    // followed by "PORT=5434" gives host db and port 5434.
    const auto set = [&keywords](const QString& key, const QString& value) {
        for (auto& kv : keywords) {
            if (kv.first == key) {
                kv.second = value;
                return;
            }
        }
        keywords.append({key, value});
    };
    QString schema;
    for (const QString& line : params) {
        // Only the first "=" splits the line, so a password may contain more of them. The name is
        // trimmed but the value is not, since blanks can belong to it.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = (eq < 0 ? line : line.left(eq)).trimmed().toUpper();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        const bool known = plain.contains(name) || seconds.contains(name) || name == QLatin1String("PORT")
            || name == QLatin1String("SERVER NAME") || name == QLatin1String("HOST NAME")
            || name == QLatin1String("APPLICATION_NAME") || name == QLatin1String("SCHEMA");
        // This comes before the test for an empty value, so a misspelled name is reported even
        // when nothing was set for it.
        if (!known) {
            refuse(QStringLiteral("Connection parameter \"%1\" is not supported.").arg(name));
        }
        // Skipping leaves an earlier value standing: "PORT=5433" followed by "PORT=" still gives
        // 5433. A line without "=" ends here too.
        if (value.isEmpty()) {
            continue;
        }
        // libpq would silently cut the value there.
        if (value.contains(QChar(0))) {
            refuse(QStringLiteral("Connection parameter %1 may not contain a NUL character.").arg(name));
        }
        if (name == QLatin1String("SERVER NAME")) {
            QString host;
            QString port;
            splitServer(value, &host, &port);
            set(QStringLiteral("host"), host);
            if (!port.isEmpty()) {
                set(QStringLiteral("port"), port);
            }
        } else if (name == QLatin1String("PORT")) {
            if (!validPort(value)) {
                refuse(QStringLiteral("Port \"%1\" is not a number from 1 to 65535.").arg(value));
            }
            set(QStringLiteral("port"), value);
        } else if (name == QLatin1String("HOST NAME") || name == QLatin1String("APPLICATION_NAME")) {
            out.clientHost = value;
        } else if (name == QLatin1String("SCHEMA")) {
            // Quoting covers only the connection string. The server splits the options text again
            // at blanks, so the schema must be a plain name before it is put in there.
            schema = checkedName(value);
        } else if (seconds.contains(name)) {
            *seconds.value(name) = checkedSeconds(name, value);
        } else {
            set(plain.value(name), value);
        }
    }
    if (!schema.isEmpty()) {
        set(QStringLiteral("options"), QStringLiteral("-c search_path=") + schema);
    }
    QStringList parts;
    for (const auto& kv : keywords) {
        parts.append(kv.first + QLatin1Char('=') + quotedValue(kv.second));
    }
    out.conninfo = parts.join(QLatin1Char(' '));
    return out;
}

void registerDriver()
{
    // The parameters are parsed when a connection is made, not at registration, so a bad one
    // raises its error at that point.
    kest::db::registerDriver(QStringLiteral("POSTGRESQL"), [](const QStringList& params) -> std::unique_ptr<Connection> {
        return std::make_unique<PgConnection>(connectionSettings(params));
    });
}

} // namespace kest::db::pg
