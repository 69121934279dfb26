// The SQL Setup page's decisions: enabled controls, the active database
// switch, connecting (settings saved only after success, never a password),
// and the password kept in the user's own password file.

#include "SqlScratchDatabase.h"
#include "data/settings/IniMemo.h"
#include "dbutil/SqlSetupState.h"
#include "platform/db/DBErrors.h"
#include "platform/pg/PgConnection.h"
#include "tests/support/TestSeams.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using kest::test::TempFolder;

// A file that cannot be opened reads as empty text, the same as an empty file, so a test that
// needs to know the difference checks for existence itself.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The file's permission bits.
int mode(const QString& path)
{
    // A failed call gives -1, which no set of permission bits can equal. encodeName() turns the
    // path into the byte form the system call takes.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Returns nothing because ASSERT_TRUE needs a void function; on failure it leaves this helper, not
// the calling test. The file is closed on return, so its bytes are on disk for the next reader.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

TEST(SqlSetupState, ControlsFollowTheValuesTheConnectionAndTheUpload)
{
    // The rows follow these rules. Connect needs server, database and user, while the client name
    // and the password may be empty. Upload needs all that and a connection, so the connected row
    // without a database name still refuses it. The SQL button needs a completed upload only. A
    // run that holds the page disables everything but leaves the connection text as it is.
    const struct {
        const char* name;
        QStringList edits;   // host, server, database, user, password
        bool enabled, loaded, connected, sqlActive;
        bool connect, upload, sql, sqlDown;
        const char* connectedText;
    } cases[] = {
        {"all typed, connected", {"pc1", "db:5432", "kest", "adm", "pw"}, true, false, true, false, true, true, false, false, "Connected"},
        {"password left to libpq", {"pc1", "db", "kest", "adm", ""}, true, false, true, false, true, true, false, false, "Connected"},
        {"client name left empty", {"", "db:5432", "kest", "adm", ""}, true, false, true, false, true, true, false, false, "Connected"},
        {"no server", {"pc1", "", "kest", "adm", "pw"}, true, false, false, false, false, false, false, false, "Not Connected"},
        {"no database name", {"pc1", "db", "", "adm", "pw"}, true, true, true, false, false, false, true, false, "Connected"},
        {"no user", {"pc1", "db", "kest", "", "pw"}, true, false, false, false, false, false, false, false, "Not Connected"},
        {"not connected yet", {"pc1", "db", "kest", "adm", "pw"}, true, false, false, false, true, false, false, false, "Not Connected"},
        {"loaded, SQL active", {"pc1", "db", "kest", "adm", ""}, true, true, true, true, true, true, true, true, "Connected"},
        {"held by a run", {"pc1", "db", "kest", "adm", "pw"}, false, true, true, false, false, false, false, false, "Connected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new state for each row, so nothing set by one case reaches the next.
        TSqlSetupState s;
        s.HostName = c.edits[0];
        s.ServerName = c.edits[1];
        s.DatabaseName = c.edits[2];
        s.UserName = c.edits[3];
        s.Password = c.edits[4];
        s.loaded = c.loaded;
        s.connected = c.connected;
        s.SQLActive = c.sqlActive;
        const TSqlControls ctl = s.SetSQLControls(c.enabled);
        EXPECT_EQ(ctl.editsEnabled, c.enabled);
        EXPECT_EQ(ctl.connectEnabled, c.connect);
        EXPECT_EQ(ctl.uploadEnabled, c.upload);
        EXPECT_EQ(ctl.standardEnabled, c.enabled);
        EXPECT_EQ(ctl.sqlEnabled, c.sql);
        EXPECT_EQ(ctl.sqlDown, c.sqlDown);
        // Exactly one of the two buttons is down, whichever database is active.
        EXPECT_EQ(ctl.standardDown, !c.sqlDown);
        EXPECT_EQ(ctl.connectedText, QLatin1String(c.connectedText));
    }
}

TEST(SqlSetupState, ActiveDatabaseChangesOnlyWhenConfirmed)
{
    TempFolder folder;
    TIniMemo settings(folder.file("KestSys.ini"));
    settings.WriteBool("Settings", "UseSQL", false);
    TSqlSetupState s;
    s.Load(settings);
    EXPECT_EQ(TSqlSetupState::activeQuestionCaption(true), "Set SQL Database Active");
    EXPECT_EQ(TSqlSetupState::activeQuestionText(false), "Do you want to set Kest to use the Standard database?");
    // The second argument is the user's answer. False means nothing changed, neither the flag nor
    // the file.
    EXPECT_FALSE(s.SetActiveDatabase(true, false, settings));   // No
    EXPECT_FALSE(s.SQLActive);
    EXPECT_FALSE(settings.ReadBool("Settings", "UseSQL", true));
    EXPECT_TRUE(s.SetActiveDatabase(true, true, settings));     // Yes
    EXPECT_TRUE(s.SQLActive);
    // Read through a second object, so this shows the value on disk and not one kept by settings.
    EXPECT_TRUE(TIniMemo(folder.file("KestSys.ini")).ReadBool("Settings", "UseSQL", false));
    // Choosing the database that is already active is no change, even with a Yes.
    EXPECT_FALSE(s.SetActiveDatabase(true, true, settings));    // already active
}

TEST(SqlSetupState, PasswordFileKeepsOtherEntriesAndOnlyItsOwner)
{
    TempFolder folder;
    const QString file = folder.file(".pgpass");
    // The first entry matches the first case in host, port, database and user; the second belongs
    // to another host and must survive all the cases.
    writeFile(file, "db.example:5432:kest:adm:old\nother:*:*:bob:x\n");
    const struct {
        const char* name;
        QString conninfo;
        QString password;
        QString line;
    } cases[] = {
        {"replaces the same entry", "host='db.example' port='5432' dbname='kest' user='adm'", "new", "db.example:5432:kest:adm:new"},
        {"escapes separators", "host='db.example' dbname='k:db' user='adm'", "a:b\\c", "db.example:*:k\\:db:adm:a\\:b\\\\c"},
        {"socket as localhost", "host='/run/postgresql' dbname='kest' user='adm'", "s", "localhost:*:kest:adm:s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one file and each new entry goes to the top, because libpq uses the
        // first line that matches. Colons and backslashes inside a field get a backslash: k:db
        // becomes k\:db. A missing port becomes *, and a socket directory becomes localhost, the
        // name libpq looks up for it.
        StorePgPassword(file, c.conninfo, c.password);
        EXPECT_EQ(readAll(file).split('\n').first(), c.line);
        // libpq ignores a password file that group or others can access, so the mode must be
        // tightened even on a file that already existed with wider permissions.
        EXPECT_EQ(mode(file), 0600);
    }
    const QStringList lines = readAll(file).split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains("other:*:*:bob:x"));
    // The entry for the same host, port, database and user was replaced, not joined by a second
    // one.
    EXPECT_FALSE(lines.contains("db.example:5432:kest:adm:old"));
    EXPECT_TRUE(lines.contains("db.example:5432:kest:adm:new"));
    // The file holds one entry per line, so a line break in the password would split it into two
    // broken entries. It is refused with an exception instead.
    EXPECT_THROW(StorePgPassword(file, "host='h' dbname='d' user='u'", "two\nlines"), EFOpenError);

    qputenv("HOME", folder.path().toLocal8Bit());
    EXPECT_EQ(defaultPgPassFile(), QDir(folder.path()).filePath(".pgpass"));
}

TEST(SqlSetupState, ConnectSavesSettingsWithoutThePasswordAndFailureSavesNothing)
{
    SqlScratchDatabase scratch;
    SKIP_WITHOUT_SQL_SERVER(scratch);
    TempFolder folder;
    const QString ini = folder.file("KestSys.ini");
    // The path is passed in and lies in the temporary folder, so the real password file of whoever
    // runs the test is not touched.
    const QString pgpass = folder.file(".pgpass");
    writeFile(ini, "[Settings]\nDatabaseLevel=1\n");
    TSqlSetupState s;
    s.HostName = QStringLiteral("admin-pc");
    s.ServerName = SqlScratchDatabase::serverName();
    s.UserName = SqlScratchDatabase::param("user");
    s.Password = QStringLiteral("Secret:42");

    // A database that does not exist: said so, nothing written.
    s.DatabaseName = QStringLiteral("kest_no_such_database");
    {
        // The block ends before the file is compared, so anything written when these objects are
        // destroyed would show up as well.
        TDatabase db;
        TIniMemo settings(ini);
        EXPECT_THROW(s.TestConnect(db, settings, pgpass), ESqlDatabaseMissing);
        EXPECT_FALSE(s.connected);
    }
    // The whole file is compared, so even a reordered or added key after a failed connection would
    // be noticed.
    EXPECT_EQ(readAll(ini), "[Settings]\nDatabaseLevel=1\n");
    EXPECT_FALSE(QFile::exists(pgpass));

    s.DatabaseName = scratch.name();
    TDatabase db;
    TIniMemo settings(ini);
    s.TestConnect(db, settings, pgpass);
    EXPECT_TRUE(s.connected);
    EXPECT_TRUE(db.Connected());
    // Opened after the connection, so it reads what was really saved.
    TIniMemo saved(ini);
    EXPECT_EQ(saved.ReadString("Settings", "Driver"), "POSTGRESQL");
    EXPECT_EQ(saved.ReadString("POSTGRESQL", "DatabaseName"), scratch.name());
    EXPECT_EQ(saved.ReadString("POSTGRESQL", "ServerName"), SqlScratchDatabase::serverName());
    EXPECT_EQ(saved.ReadString("POSTGRESQL", "HostName"), "admin-pc");
    EXPECT_EQ(saved.ReadString("POSTGRESQL", "Password"), QString());
    // The raw text is searched too, which catches the password under any key or section.
    EXPECT_FALSE(readAll(ini).contains("Secret"));
    // The file did not exist before, so the entry is its only line. The password Secret:42 is
    // stored with its colon escaped.
    EXPECT_EQ(readAll(pgpass), QStringLiteral("%1:%2:%3:%4:Secret\\:42\n")
                                   .arg(SqlScratchDatabase::param("host"), SqlScratchDatabase::param("port"), scratch.name(),
                                        SqlScratchDatabase::param("user")));
    EXPECT_EQ(mode(pgpass), 0600);
}

TEST(SqlSetupState, AMissingDatabaseIsNamedAndCreatedWhereTheUserMay)
{
    SqlScratchDatabase scratch;
    SKIP_WITHOUT_SQL_SERVER(scratch);
    TempFolder folder;
    const QString ini = folder.file("KestSys.ini");
    // PostgreSQL folds an unquoted name to lower case, so creating this one exactly as typed works
    // only if the name is quoted. The drop at the end quotes it for the same reason.
    const QString wanted = scratch.name() + QStringLiteral("_New");   // mixed case: created as typed
    const QString plainUser = scratch.name() + QStringLiteral("_plain");
    const auto admin = kest::test::connectToTestServer();
    // Roles belong to the whole server, not to one database, so this name is built on the scratch
    // name to stay clear of other runs.
    admin->exec(QStringLiteral("CREATE ROLE %1 LOGIN NOCREATEDB").arg(plainUser));
    const struct {
        const char* name;
        QString user;
        bool mayCreate;
        QString text;
    } cases[] = {
        // The one who may not comes first: the second creates the database.
        {"a user who may not", plainUser, false,
         QStringLiteral("The database \"%1\" does not exist on the server %2.\r\rThe user \"%3\" may not create databases there. "
                        "Ask the server's administrator to create it, or enter the name of an existing database.")
             .arg(wanted, SqlScratchDatabase::serverName(), plainUser)},
        {"a user who may create databases", SqlScratchDatabase::param("user"), true,
         QStringLiteral("The database \"%1\" does not exist on the server %2.").arg(wanted, SqlScratchDatabase::serverName())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSqlSetupState s;
        s.ServerName = SqlScratchDatabase::serverName();
        s.DatabaseName = wanted;
        s.UserName = c.user;
        TDatabase db;
        TIniMemo settings(ini);
        // A plain try block instead of EXPECT_THROW, because the exception's own fields are
        // compared; ADD_FAILURE covers the case where nothing is thrown.
        try {
            s.TestConnect(db, settings, folder.file(".pgpass"));
            ADD_FAILURE() << "connected to a database that does not exist";
        } catch (const ESqlDatabaseMissing& e) {
            EXPECT_EQ(e.MayCreate, c.mayCreate);
            EXPECT_EQ(e.Message, c.text);
        }
        if (!c.mayCreate) {
            // The server itself refuses this user. The database therefore stays missing, which the
            // second case needs for its own first attempt.
            EXPECT_THROW(s.CreateDatabase(), EDBEngineError);
            continue;
        }
        // The question is the exception's message with the offer added after a blank line.
        EXPECT_EQ(TSqlSetupState::createQuestion(ESqlDatabaseMissing(c.text, true)), c.text + "\r\rDo you want to create it?");
        s.CreateDatabase();
        // The same state that failed above connects now, with no value typed again.
        s.TestConnect(db, settings, folder.file(".pgpass"));
        EXPECT_TRUE(s.connected);
        db.Close();
    }
    admin->exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(wanted));
    // The scratch object does not know about this role, so it is removed here. PostgreSQL refuses
    // to drop a role that owns a database, but this one was never able to create any.
    admin->exec(QStringLiteral("DROP ROLE %1").arg(plainUser));
}
