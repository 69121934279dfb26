#include "QuorSQLConnect.h"

#include "IniMemo.h"
#include "Scrambler.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Database.h"
#include "platform/pg/PgDriver.h"

namespace {

const QString NotValid = QStringLiteral("SQL settings are not valid or not initialized.");

// The settings' link timeouts: key in the driver's section, the driver's
// parameter name.
struct LinkSetting {
    const char* key;
    const char* param;
    QString TQuorSQLConnect::*field;
};

const LinkSetting linkSettings[] = {
    {"ConnectTimeout", "CONNECT TIMEOUT", &TQuorSQLConnect::ConnectTimeout},
    {"KeepAliveIdle", "KEEPALIVE IDLE", &TQuorSQLConnect::KeepAliveIdle},
    {"KeepAliveInterval", "KEEPALIVE INTERVAL", &TQuorSQLConnect::KeepAliveInterval},
    {"KeepAliveCount", "KEEPALIVE COUNT", &TQuorSQLConnect::KeepAliveCount},
    {"SendTimeout", "SEND TIMEOUT", &TQuorSQLConnect::SendTimeout},
    {"ReplyTimeout", "REPLY TIMEOUT", &TQuorSQLConnect::ReplyTimeout},
    {"IdleLockTimeout", "IDLE LOCK TIMEOUT", &TQuorSQLConnect::IdleLockTimeout},
};

// The driver's conninfo for the lines, its refusal as a settings error.
QString driverConninfo(const QStringList& params)
{
    try {
        return kest::db::pg::connectionSettings(params).conninfo;
    } catch (const EDBEngineError& e) {
        throw ESQLSettingsError(e.Message);
    }
}

} // namespace

void TQuorSQLConnect::LoadSettings(TIniMemo& Settings)
{
    const QString settings = QStringLiteral("Settings");
    Driver = Settings.ReadString(settings, QStringLiteral("Driver")).trimmed();
    programState().SQLDataLoaded = false;
    if (Driver.isEmpty()) {
        return;
    }
    programState().SQLDataLoaded = Settings.ReadInteger(settings, QStringLiteral("SQLLoaded"), 0) == 1;
    ServerName = Settings.ReadString(Driver, QStringLiteral("ServerName"));
    UserName = Settings.ReadString(Driver, QStringLiteral("UserName"));
    HostName = Settings.ReadString(Driver, QStringLiteral("HostName"));
    Password = UnscrambleFromHex(Settings.ReadString(Driver, QStringLiteral("Password")));
    DatabaseName = Settings.ReadString(Driver, QStringLiteral("DatabaseName"));
    for (const LinkSetting& s : linkSettings) {
        this->*s.field = Settings.ReadString(Driver, QLatin1String(s.key)).trimmed();
    }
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
    QStringList params;
    const auto add = [&params](const char* name, const QString& value) {
        if (!value.isEmpty()) {
            params << QLatin1String(name) + QLatin1Char('=') + value;
        }
    };
    // Splitting the server name, checking and quoting are the driver's.
    add("SERVER NAME", ServerName);
    add("DATABASE NAME", DatabaseName);
    add("USER NAME", UserName);
    add("HOST NAME", HostName);
    add("PASSWORD", Password);
    for (const LinkSetting& s : linkSettings) {
        add(s.param, this->*s.field);
    }
    // Checked now, so that a value the driver refuses fails with the
    // settings, not at connect.
    driverConninfo(params);
    return params;
}

QString TQuorSQLConnect::ConnectionString() const
{
    return driverConninfo(ConnectionParams());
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
