#include "QuorSQLConnect.h"

#include "IniMemo.h"
#include "Scrambler.h"
#include "platform/db/Database.h"

#include <algorithm>

bool SQLDataLoaded = false;

namespace {

const QString NotValid = QStringLiteral("SQL settings are not valid or not initialized.");

struct HostPort {
    QString host;
    QString port;
};

// ServerName is "host", "host:port", "[ipv6]" or "[ipv6]:port"; a bare IPv6
// address (more than one colon) and a socket directory (leading "/") are
// taken whole, since neither can carry a port that way.
HostPort splitServerName(const QString& server)
{
    HostPort hp;
    QString rest;
    if (server.startsWith(QLatin1Char('['))) {
        const qsizetype close = server.indexOf(QLatin1Char(']'));
        if (close < 0) {
            throw ESQLSettingsError(QStringLiteral("ServerName \"%1\" is not valid.").arg(server));
        }
        hp.host = server.mid(1, close - 1);
        rest = server.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(':'))) {
            throw ESQLSettingsError(QStringLiteral("ServerName \"%1\" is not valid.").arg(server));
        }
        rest = rest.mid(1);
    } else if (server.startsWith(QLatin1Char('/')) || server.count(QLatin1Char(':')) != 1) {
        hp.host = server;
    } else {
        const qsizetype colon = server.indexOf(QLatin1Char(':'));
        hp.host = server.left(colon);
        rest = server.mid(colon + 1);
        if (rest.isEmpty()) {
            throw ESQLSettingsError(QStringLiteral("ServerName \"%1\" has no port after \":\".").arg(server));
        }
    }
    if (!rest.isEmpty()) {
        bool ok = false;
        const int port = rest.toInt(&ok);
        // toInt accepts a sign and blanks; a port is digits only.
        const bool digitsOnly = std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.isDigit(); });
        if (!ok || !digitsOnly || port < 1 || port > 65535) {
            throw ESQLSettingsError(QStringLiteral("ServerName \"%1\" has an invalid port.").arg(server));
        }
        hp.port = rest;
    }
    return hp;
}

} // namespace

namespace kest {

QString QuoteConnValue(const QString& Value)
{
    if (Value.contains(QChar(0))) {
        throw ESQLSettingsError(QStringLiteral("SQL settings may not contain a NUL character."));
    }
    QString quoted = QStringLiteral("'");
    for (QChar c : Value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\'')) {
            quoted += QLatin1Char('\\');
        }
        quoted += c;
    }
    quoted += QLatin1Char('\'');
    return quoted;
}

QString PgConnectionString(const QStringList& Params)
{
    static const QStringList allowed = {
        QStringLiteral("host"), QStringLiteral("port"), QStringLiteral("dbname"),
        QStringLiteral("user"), QStringLiteral("application_name"), QStringLiteral("password"),
    };
    QStringList parts;
    for (const QString& line : Params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = (eq < 0 ? line : line.left(eq)).trimmed().toLower();
        if (!allowed.contains(name)) {
            throw ESQLSettingsError(QStringLiteral("Connection parameter \"%1\" is not supported.").arg(name));
        }
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        if (!value.isEmpty()) {
            parts << name + QLatin1Char('=') + QuoteConnValue(value);
        }
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace kest

void TQuorSQLConnect::LoadSettings(TIniMemo& Settings)
{
    const QString settings = QStringLiteral("Settings");
    Driver = Settings.ReadString(settings, QStringLiteral("Driver")).trimmed();
    SQLDataLoaded = false;
    if (Driver.isEmpty()) {
        return;
    }
    SQLDataLoaded = Settings.ReadInteger(settings, QStringLiteral("SQLLoaded"), 0) == 1;
    ServerName = Settings.ReadString(Driver, QStringLiteral("ServerName"));
    UserName = Settings.ReadString(Driver, QStringLiteral("UserName"));
    HostName = Settings.ReadString(Driver, QStringLiteral("HostName"));
    Password = UnscrambleFromHex(Settings.ReadString(Driver, QStringLiteral("Password")));
    DatabaseName = Settings.ReadString(Driver, QStringLiteral("DatabaseName"));
    SetupDatabase();
}

void TQuorSQLConnect::checkSettings() const
{
    if (Driver.isEmpty()) {
        throw ESQLSettingsError(NotValid);
    }
    if (Driver.compare(QLatin1String(kest::SupportedSQLDriver), Qt::CaseInsensitive) != 0) {
        throw ESQLSettingsError(QStringLiteral("The SQL driver \"%1\" is not supported; the supported driver is \"%2\".")
                                    .arg(Driver, QLatin1String(kest::SupportedSQLDriver)));
    }
    if (HostName.isEmpty() && ServerName.isEmpty()) {
        throw ESQLSettingsError(NotValid);
    }
}

QStringList TQuorSQLConnect::ConnectionParams() const
{
    checkSettings();
    const HostPort hp = splitServerName(ServerName);
    QStringList params;
    const auto add = [&params](const char* name, const QString& value) {
        if (!value.isEmpty()) {
            params << QLatin1String(name) + QLatin1Char('=') + value;
        }
    };
    add("HOST", hp.host);
    add("PORT", hp.port);
    add("DBNAME", DatabaseName);
    add("USER", UserName);
    add("APPLICATION_NAME", HostName);
    add("PASSWORD", Password);
    // Built once here so that a value libpq could not take fails now, not at connect.
    kest::PgConnectionString(params);
    return params;
}

QString TQuorSQLConnect::ConnectionString() const
{
    return kest::PgConnectionString(ConnectionParams());
}

void TQuorSQLConnect::SetupDatabase()
{
    if (!database_) {
        return;
    }
    // Everything is checked before the database changes, so bad settings
    // leave it as it was.
    const QStringList params = ConnectionParams();
    database_->SetDatabaseName(DatabaseName);
    database_->Params().clear();
    for (const QString& line : params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        AddParam(line.left(eq), line.mid(eq + 1));
    }
    // Last: the engine refuses a driver it has not been built with.
    database_->SetDriverName(Driver.toUpper());
}

void TQuorSQLConnect::AddParam(const QString& Name, const QString& Value)
{
    if (database_) {
        database_->Params() << Name + QLatin1Char('=') + Value;
    }
}
