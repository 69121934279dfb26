#pragma once
// The SQL Setup page's connection half, without widgets: which controls are
// enabled, connecting with the typed values, saving them for every client,
// and switching the whole system between the standard and the SQL database.
// SQL mode speaks PostgreSQL; the password never goes into the shared
// settings file: a typed one is kept in the administrator's own ~/.pgpass.

#include "platform/sys/Exceptions.h"

#include <QList>
#include <QString>

class TDatabase;
class TIniMemo;
class TQuorSQLConnect;

// What the page's controls show, as SetSQLControls and SetActiveButtons decide it.
struct TSqlControls {
    bool editsEnabled = false;      // the server type box and the five edits
    bool connectEnabled = false;    // "C&onnect"
    bool uploadEnabled = false;     // the action button "Upload SQL DB"
    bool standardEnabled = false;
    bool sqlEnabled = false;
    bool standardDown = true;
    bool sqlDown = false;
    QString connectedText;          // "Connected" or "Not Connected"
};

// One edit of the page: what it is for, in the words of the server it
// reaches (label caption with its accelerator, and the hint shown while it
// is empty).
struct TSqlEditText {
    QString objectName;
    QString caption;
    QString hint;
};

// The server was reached but holds no database of the typed name.
// MayCreate: the typed user may create it.
class ESqlDatabaseMissing : public Exception {
public:
    ESqlDatabaseMissing(const QString& message, bool mayCreate) : Exception(message), MayCreate(mayCreate) {}
    bool MayCreate = false;
};

class TSqlSetupState {
public:
    // The one server type offered: its caption and the settings' driver name.
    static QString serverTypeCaption() { return QStringLiteral("PostgreSQL"); }
    static QString serverTypeValue() { return QStringLiteral("POSTGRESQL"); }
    // The page's edits in the order shown: the server (host and port), the
    // database, the user, the password, then this site's name.
    static QList<TSqlEditText> editTexts();

    // The edits. HostName is this program's name as the server shows it;
    // Password is used to connect and, after a successful connect, kept in
    // ~/.pgpass; it may stay empty when libpq finds the password itself.
    QString HostName;
    QString ServerName;
    QString DatabaseName;
    QString UserName;
    QString Password;

    bool loaded = false;      // [Settings] SQLLoaded is 1: an upload completed
    bool SQLActive = false;   // [Settings] UseSQL
    bool connected = false;   // the SQL database is open

    // Reads the edits' values, SQLLoaded and UseSQL from the settings. A
    // legacy scrambled password fills the password edit.
    void Load(TIniMemo& Settings);

    // All values a connection needs are typed (with Enabled): server,
    // database (with a visible character) and user; the password and the
    // client name may stay empty.
    bool complete(bool Enabled) const;
    TSqlControls SetSQLControls(bool Enabled) const;

    // Closes Database, configures it from the edits and opens it. On
    // success the settings are saved (SaveSQLSettings) and a typed password
    // is written to PgPassFile; on failure nothing is saved and the
    // engine's or the settings' exception reaches the caller, as
    // ESqlDatabaseMissing when the server holds no such database.
    // `connected` follows the database either way.
    void TestConnect(TDatabase& Database, TIniMemo& Settings, const QString& PgPassFile);
    // Creates the database named in the edits on their server (after
    // ESqlDatabaseMissing with MayCreate). The server's refusal reaches
    // the caller.
    void CreateDatabase() const;
    // The question asked before CreateDatabase, and its caption (also the
    // caption of the error when the user may not create it).
    static QString missingCaption() { return QStringLiteral("Database Not Found"); }
    static QString createQuestion(const ESqlDatabaseMissing& e);
    // Writes Driver, then DatabaseName, ServerName, UserName, HostName of
    // the driver's section; no password.
    void SaveSQLSettings(TIniMemo& Settings) const;

    // The question SetActiveDatabase asks before switching to Wanted (true:
    // SQL): caption and text.
    static QString activeQuestionCaption(bool Wanted);
    static QString activeQuestionText(bool Wanted);
    // Switches to Wanted when it differs from SQLActive and Confirmed:
    // SQLActive and [Settings] UseSQL change. True when it switched.
    bool SetActiveDatabase(bool Wanted, bool Confirmed, TIniMemo& Settings);
};

// Opens Database, configured already by Connection. When the server
// answers but holds no database of the configured name, the engine's
// error becomes ESqlDatabaseMissing, which says so plainly.
void OpenSqlDatabase(TDatabase& Database, const TQuorSQLConnect& Connection);

// The user's password file: $HOME/.pgpass.
QString defaultPgPassFile();

// Stores Password for the server, database and user of the libpq
// connection string Conninfo in the password file: a line for the same
// host, port, database and user is replaced, other lines are kept; the file
// is written whole (temporary file and rename) with mode 0600. A socket
// connection is stored under "localhost", a connection without a port
// under "*". EFOpenError when the file cannot be written.
void StorePgPassword(const QString& PgPassFile, const QString& Conninfo, const QString& Password);
