#pragma once
// The SQL connection settings of the shared settings document and the
// database component they configure. SQL mode speaks PostgreSQL only.

#include "data/settings/ProgramState.h"
#include "platform/sys/Exceptions.h"

#include <QString>
#include <QStringList>

class TDatabase;
class TIniMemo;

// Incomplete or unusable SQL settings.
class ESQLSettingsError : public Exception {
public:
    using Exception::Exception;
};

namespace kest {
// The one SQL driver name the settings may give (compared without regard to case).
inline constexpr const char* SupportedSQLDriver = "POSTGRESQL";
} // namespace kest

class TQuorSQLConnect {
public:
    // The database component to configure; not owned, may be null.
    TDatabase* Database() const { return database_; }
    void SetDatabase(TDatabase* Database) { database_ = Database; }

    // Reads "Driver" and "SQLLoaded" of "Settings" and the driver's section,
    // then SetupDatabase. An empty Driver reads nothing more and leaves the
    // database as it was. Raises "Encrypt ASCII string too long" for an
    // overlong legacy password and the errors of SetupDatabase.
    void LoadSettings(TIniMemo& Settings);
    // Configures Database (nothing without one): driver name, database name
    // and the connection parameters. ESQLSettingsError, before the database
    // is touched, for a driver other than POSTGRESQL, when both HostName
    // and ServerName are empty, or for a value the driver refuses (a bad
    // port, a timeout that is not a number, ...).
    void SetupDatabase();
    // Adds the line Name + "=" + Value to the database's parameters.
    void AddParam(const QString& Name, const QString& Value);

    // The connection parameters the settings give, as the driver's
    // "NAME=value" lines (see kest::db::pg::connectionSettings), checked by
    // the driver; ESQLSettingsError as SetupDatabase.
    QStringList ConnectionParams() const;
    // The libpq connection string the driver makes of them.
    QString ConnectionString() const;

    QString Driver;
    QString DatabaseName;
    QString HostName;     // the client's name; sent as the application name
    QString ServerName;   // host, host:port, [ipv6]:port or a socket directory
    QString UserName;
    // A legacy password from the settings file, unscrambled. New settings
    // never hold one: libpq takes it from ~/.pgpass, PGPASSFILE or the
    // server's own authentication.
    QString Password;
    // How the connection notices a dead server or path, in seconds (empty:
    // the driver's default): "ConnectTimeout", "KeepAliveIdle",
    // "KeepAliveInterval", "KeepAliveCount", "SendTimeout", "ReplyTimeout"
    // and "IdleLockTimeout" of the driver's section.
    QString ConnectTimeout;
    QString KeepAliveIdle;
    QString KeepAliveInterval;
    QString KeepAliveCount;
    QString SendTimeout;
    QString ReplyTimeout;
    QString IdleLockTimeout;

private:
    void checkSettings() const;
    TDatabase* database_ = nullptr;
};
