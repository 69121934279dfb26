/*
 * Opens a PostgreSQL database from the typed values and decides what the setup page may offer,
 * with no widget involved. Load fills the state from the settings and SetSQLControls turns that
 * state into enabled and pressed flags. TestConnect opens the database and, once it is open,
 * stores a typed password in the password file and then the other values in the settings. When the
 * server lacks the named database, OpenSqlDatabase throws ESqlDatabaseMissing, after which the
 * caller can ask createQuestion, run CreateDatabase and connect again. Two flags gate the rest:
 * connected allows the upload, loaded allows the SQL button.
 */
#include "SqlSetupState.h"

#include "data/settings/IniMemo.h"
#include "data/settings/QuorSQLConnect.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Database.h"
#include "platform/pg/PgDriver.h"
#include "platform/sys/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <libpq-fe.h>
#include <memory>
#include <sys/stat.h>

namespace {

const QString SettingsSection = QStringLiteral("Settings");

// A .pgpass field: ":" and "\" are escaped with "\".
QString pgPassField(const QString& value)
{
    // The backslash goes first; in the other order the backslash put before a colon would itself
    // be doubled. a:b\c becomes a\:b\\c.
    QString out = value;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return out;
}

// The first four fields of a .pgpass line, as written (escapes kept).
QString pgPassKey(const QString& line)
{
    // A backslash skips the character after it, so an escaped colon does not count as a separator:
    // db1:5432:kest:admin:pw gives db1:5432:kest:admin.
    int fields = 0;
    for (int i = 0; i < line.size(); ++i) {
        if (line[i] == QLatin1Char('\\')) {
            ++i;
        } else if (line[i] == QLatin1Char(':') && ++fields == 4) {
            return line.left(i);
        }
    }
    // A line with fewer than four separators gives an empty key, which equals no key
    // StorePgPassword builds, so such a line is kept.
    return {};
}

// The connection the edits describe, password included.
TQuorSQLConnect typedConnection(const TSqlSetupState& s)
{
    TQuorSQLConnect c;
    c.Driver = TSqlSetupState::serverTypeValue();
    c.HostName = s.HostName;
    c.ServerName = s.ServerName;
    c.DatabaseName = s.DatabaseName;
    c.UserName = s.UserName;
    // Only for this connection: the settings never hold it.
    c.Password = s.Password;
    return c;
}

} // namespace

QList<TSqlEditText> TSqlSetupState::editTexts()
{
    return {
        {QStringLiteral("SQLServerEdit"), QStringLiteral("Server (&host:port):"),
         QStringLiteral("host name or address; add :port when it is not 5432")},
        {QStringLiteral("DatabaseEdit"), QStringLiteral("&Database:"),
         QStringLiteral("name of the PostgreSQL database that holds Kest's tables")},
        {QStringLiteral("SQLUserEdit"), QStringLiteral("&User Name:"), QStringLiteral("PostgreSQL user (role) to log in as")},
        {QStringLiteral("SQLPassEdit"), QStringLiteral("&Password:"),
         QStringLiteral("empty when ~/.pgpass or the server's own login gives it")},
        {QStringLiteral("SQLHostEdit"), QStringLiteral("&Client Name:"),
         QStringLiteral("optional: this site's name in the server's list of users")},
    };
}

void OpenSqlDatabase(TDatabase& Database, const TQuorSQLConnect& Connection)
{
    try {
        Database.Open();
    } catch (const EDBEngineError&) {
        // The engine's text is the server's own, about a failed connection
        // in general; asked directly, the server tells a missing database
        // from every other reason.
        const kest::db::pg::DatabaseCheck check =
            kest::db::pg::checkDatabase(kest::db::pg::connectionSettings(Connection.ConnectionParams()));
        // The first error stands when the server was not reached or the database exists, since the
        // cause then lies elsewhere, a wrong password for instance. Only a server that was reached
        // and lacks the database goes on to the clearer text.
        if (!check.reached || check.exists) {
            throw;
        }
        QString text = QStringLiteral("The database \"%1\" does not exist on the server %2.")
                           .arg(Connection.DatabaseName, Connection.ServerName);
        if (!check.mayCreate) {
            text += QStringLiteral("\r\rThe user \"%1\" may not create databases there. Ask the server's administrator "
                                   "to create it, or enter the name of an existing database.")
                        .arg(Connection.UserName);
        }
        throw ESqlDatabaseMissing(text, check.mayCreate);
    }
}

void TSqlSetupState::Load(TIniMemo& Settings)
{
    TQuorSQLConnect c;
    try {
        c.LoadSettings(Settings);
    } catch (const Exception&) {
        // Unusable settings still fill the edits as far as they were read.
    }
    HostName = c.HostName;
    ServerName = c.ServerName;
    DatabaseName = c.DatabaseName;
    UserName = c.UserName;
    Password = c.Password;
    loaded = Settings.ReadInteger(SettingsSection, QStringLiteral("SQLLoaded"), 0) == 1;
    SQLActive = Settings.ReadBool(SettingsSection, QStringLiteral("UseSQL"), false);
}

bool TSqlSetupState::complete(bool Enabled) const
{
    // A database name of invisible characters only (zero-width or control
    // characters) would be offered for creation as if it were empty.
    const bool visibleName = std::any_of(DatabaseName.begin(), DatabaseName.end(),
                                         [](QChar c) { return c.isPrint() && !c.isSpace(); });
    return Enabled && !ServerName.isEmpty() && visibleName && !UserName.isEmpty();
}

TSqlControls TSqlSetupState::SetSQLControls(bool Enabled) const
{
    TSqlControls c;
    const bool full = complete(Enabled);
    c.editsEnabled = Enabled;
    c.connectEnabled = full;
    // Being connected is not enough: clearing the user name after a connect makes full false and
    // disables the upload although the database is still open.
    c.uploadEnabled = full && connected;
    c.standardEnabled = Enabled;
    c.sqlEnabled = Enabled && loaded;
    c.standardDown = !SQLActive;
    c.sqlDown = SQLActive;
    c.connectedText = connected ? QStringLiteral("Connected") : QStringLiteral("Not Connected");
    return c;
}

void TSqlSetupState::TestConnect(TDatabase& Database, TIniMemo& Settings, const QString& PgPassFile)
{
    // Closing and clearing connected come before the new attempt, so a failed one leaves the page
    // at "Not Connected" even if an earlier connection worked.
    Database.Close();
    connected = false;
    TQuorSQLConnect c = typedConnection(*this);
    c.SetDatabase(&Database);
    c.SetupDatabase();
    OpenSqlDatabase(Database, c);
    connected = Database.Connected();
    if (!connected) {
        return;
    }
    // The password is stored before the settings are written: when StorePgPassword throws,
    // SaveSQLSettings is not reached. An empty password leaves the password file alone, so an
    // entry kept there earlier still serves.
    if (!Password.isEmpty()) {
        StorePgPassword(PgPassFile, c.ConnectionString(), Password);
    }
    SaveSQLSettings(Settings);
}

void TSqlSetupState::CreateDatabase() const
{
    // Uses the typed values, as a failed connect has saved nothing. connected does not change; the
    // caller has to run TestConnect again to open the new database.
    const TQuorSQLConnect c = typedConnection(*this);
    kest::db::pg::createDatabase(kest::db::pg::connectionSettings(c.ConnectionParams()));
}

QString TSqlSetupState::createQuestion(const ESqlDatabaseMissing& e)
{
    return e.Message + QStringLiteral("\r\rDo you want to create it?");
}

void TSqlSetupState::SaveSQLSettings(TIniMemo& Settings) const
{
    // The driver name is also the name of the section that holds the other four values:
    // Driver=POSTGRESQL in [Settings], then DatabaseName and the rest in [POSTGRESQL].
    const QString driver = serverTypeValue();
    Settings.WriteAll([&] {
        Settings.WriteString(SettingsSection, QStringLiteral("Driver"), driver);
        Settings.WriteString(driver, QStringLiteral("DatabaseName"), DatabaseName);
        Settings.WriteString(driver, QStringLiteral("ServerName"), ServerName);
        Settings.WriteString(driver, QStringLiteral("UserName"), UserName);
        Settings.WriteString(driver, QStringLiteral("HostName"), HostName);
    });
}

QString TSqlSetupState::activeQuestionCaption(bool Wanted)
{
    return Wanted ? QStringLiteral("Set SQL Database Active") : QStringLiteral("Set Standard Database Active");
}

QString TSqlSetupState::activeQuestionText(bool Wanted)
{
    return QStringLiteral("Do you want to set Kest to use the ") + (Wanted ? QStringLiteral("SQL database?") : QStringLiteral("Standard database?"));
}

bool TSqlSetupState::SetActiveDatabase(bool Wanted, bool Confirmed, TIniMemo& Settings)
{
    if (Wanted == SQLActive || !Confirmed) {
        return false;
    }
    // The setting is written first, so that SQLActive keeps its old value when the write throws.
    // loaded is not tested here; SetSQLControls enables the SQL button only when it is true.
    Settings.WriteBool(SettingsSection, QStringLiteral("UseSQL"), Wanted);
    SQLActive = Wanted;
    return true;
}

QString defaultPgPassFile()
{
    return QDir::home().filePath(QStringLiteral(".pgpass"));
}

void StorePgPassword(const QString& PgPassFile, const QString& Conninfo, const QString& Password)
{
    // One entry per line: a line break would make the rest another entry.
    if (Password.contains(QLatin1Char('\n')) || Password.contains(QLatin1Char('\r'))) {
        throw EFOpenError(QStringLiteral("A password with a line break cannot be stored"));
    }
    char* error = nullptr;
    std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(PQconninfoParse(Conninfo.toUtf8().constData(), &error),
                                                                          &PQconninfoFree);
    if (!options) {
        // libpq leaves the error text null when it ran out of memory. A text it did give is
        // released with PQfreemem, after reason has copied it.
        const QString reason = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("out of memory");
        PQfreemem(error);
        throw EFOpenError(QStringLiteral("Cannot store the password: ") + reason);
    }
    QString host;
    QString port;
    QString dbname;
    QString user;
    for (PQconninfoOption* o = options.get(); o->keyword != nullptr; ++o) {
        const QString value = o->val ? QString::fromUtf8(o->val) : QString();
        const QByteArray key(o->keyword);
        if (key == "host") {
            host = value;
        } else if (key == "port") {
            port = value;
        } else if (key == "dbname") {
            dbname = value;
        } else if (key == "user") {
            user = value;
        }
    }
    // A host that begins with a slash is a socket directory: both /tmp and no host at all are
    // stored as localhost.
    if (host.isEmpty() || host.startsWith(QLatin1Char('/'))) {
        host = QStringLiteral("localhost");
    }
    // The fields are escaped before they are joined, because pgPassKey returns stored keys with
    // their escapes and the two are compared as text. Without a port, host db1 gives
    // db1:*:kest:admin, which replaces only an older line that also has the star.
    const QString key = QStringList{pgPassField(host), port.isEmpty() ? QStringLiteral("*") : pgPassField(port),
                                    pgPassField(dbname), pgPassField(user)}.join(QLatin1Char(':'));
    QStringList lines;
    QFile old(PgPassFile);
    if (old.open(QIODevice::ReadOnly)) {
        for (const QString& line : QString::fromUtf8(old.readAll()).split(QLatin1Char('\n'))) {
            if (!line.isEmpty() && pgPassKey(line) != key) {
                lines.append(line);
            }
        }
    }
    // libpq reads the first matching line: the new one goes first.
    lines.prepend(key + QLatin1Char(':') + pgPassField(Password));
    kest::AtomicFile file(PgPassFile);
    // Nobody but the user may read it, from the first byte on.
    if (::chmod(QFile::encodeName(file.temporaryPath()).constData(), S_IRUSR | S_IWUSR) != 0) {
        throw EFOpenError(QStringLiteral("Cannot protect ") + QDir::toNativeSeparators(PgPassFile));
    }
    file.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    file.commit();
}
