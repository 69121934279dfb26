#include "PgDriver.h"

#include "PgConnection.h"
#include "platform/db/DBErrors.h"

#include <QHash>

namespace kest::db::pg {

namespace {

// A value in single quotes with "\" and "'" escaped, as libpq reads it; a
// value can then never add an option of its own.
QString quotedValue(const QString& value)
{
    if (value.contains(QChar(0))) {
        throw EDBEngineError(errc::EngineError, QStringLiteral("A connection parameter may not contain a NUL character"));
    }
    QString out = QStringLiteral("'");
    for (QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\'')) {
            out += QLatin1Char('\\');
        }
        out += c;
    }
    return out + QLatin1Char('\'');
}

// host, host:port, [v6]:port; a socket directory or a bare v6 address is all host.
void splitServer(const QString& server, QString* host, QString* port)
{
    if (server.startsWith(QLatin1Char('['))) {
        const qsizetype close = server.indexOf(QLatin1Char(']'));
        if (close > 0) {
            *host = server.mid(1, close - 1);
            if (server.mid(close + 1).startsWith(QLatin1Char(':'))) {
                *port = server.mid(close + 2);
            }
            return;
        }
    }
    if (!server.startsWith(QLatin1Char('/')) && server.count(QLatin1Char(':')) == 1) {
        *host = server.section(QLatin1Char(':'), 0, 0);
        *port = server.section(QLatin1Char(':'), 1);
        return;
    }
    *host = server;
}

} // namespace

ConnectionSettings connectionSettings(const QStringList& params)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("HOST"), QStringLiteral("host")},          {QStringLiteral("PORT"), QStringLiteral("port")},
        {QStringLiteral("DBNAME"), QStringLiteral("dbname")},      {QStringLiteral("DATABASE NAME"), QStringLiteral("dbname")},
        {QStringLiteral("USER"), QStringLiteral("user")},          {QStringLiteral("USER NAME"), QStringLiteral("user")},
        {QStringLiteral("PASSWORD"), QStringLiteral("password")},
    };
    QStringList parts;
    ConnectionSettings out;
    QString schema;
    for (const QString& line : params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = (eq < 0 ? line : line.left(eq)).trimmed().toUpper();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        const bool known = names.contains(name) || name == QLatin1String("SERVER NAME") || name == QLatin1String("HOST NAME")
            || name == QLatin1String("APPLICATION_NAME") || name == QLatin1String("SCHEMA");
        if (!known) {
            throw EDBEngineError(errc::EngineError, QStringLiteral("Connection parameter '%1' is not supported").arg(name));
        }
        if (value.isEmpty()) {
            continue;
        }
        if (name == QLatin1String("SERVER NAME")) {
            QString host;
            QString port;
            splitServer(value, &host, &port);
            parts.append(QStringLiteral("host=") + quotedValue(host));
            if (!port.isEmpty()) {
                parts.append(QStringLiteral("port=") + quotedValue(port));
            }
        } else if (name == QLatin1String("HOST NAME") || name == QLatin1String("APPLICATION_NAME")) {
            out.clientHost = value;
        } else if (name == QLatin1String("SCHEMA")) {
            schema = checkedName(value);
        } else {
            parts.append(names.value(name) + QLatin1Char('=') + quotedValue(value));
        }
    }
    if (!schema.isEmpty()) {
        parts.append(QStringLiteral("options=") + quotedValue(QStringLiteral("-c search_path=") + schema));
    }
    out.conninfo = parts.join(QLatin1Char(' '));
    return out;
}

void registerDriver()
{
    kest::db::registerDriver(QStringLiteral("POSTGRESQL"), [](const QStringList& params) -> std::unique_ptr<Connection> {
        const ConnectionSettings s = connectionSettings(params);
        return std::make_unique<PgConnection>(s.conninfo, s.clientHost);
    });
}

} // namespace kest::db::pg
