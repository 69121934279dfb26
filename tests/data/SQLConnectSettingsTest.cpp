/*
 * Checks how TQuorSQLConnect turns the text of a settings file into connection parameters, a libpq
 * connection string and the state of a TDatabase. Each test puts ini text into a TIniMemo, passes
 * it to LoadSettings and reads the outcome back. Two tests are tables whose rows expect either a
 * result or part of an error text. The other three attach a TDatabase before loading and look at
 * what LoadSettings changed in it or left alone. SQLDataLoaded is shared program state, so a test
 * that checks it first sets it to the value it does not expect.
 */
#include "data/settings/IniMemo.h"
#include "data/settings/QuorSQLConnect.h"
#include "data/settings/Scrambler.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Database.h"
#include "platform/pg/PgDriver.h"
#include "tests/support/TestSeams.h"

#include <gtest/gtest.h>

namespace {

// A row fills either params or error; an empty error means that loading must succeed.
struct SettingsCase {
    const char* name;
    QString ini;
    QStringList params;   // expected connection parameters
    QString error;        // expected error text (part of it) instead
    // Expected after a refusal too: the row with neither server nor host has SQLLoaded=1 and wants
    // true along with its error.
    bool loaded = false;  // expected SQLDataLoaded
};

// Fills the caller's memo and hands back its address, so that a row's text can be loaded in one
// expression. Nothing is allocated; the pointer is good only as long as that memo.
TIniMemo* settingsFrom(TIniMemo& memo, const QString& text)
{
    memo.SetText(text);
    return &memo;
}

} // namespace

// Each row gets a new memo and a new connect object, so no row sees settings left by the one
// before. The parameter lists are compared in order, and a key that the file leaves out must give
// no entry.
TEST(SQLConnectSettings, SettingsFilesGiveParametersOrErrors)
{
    // Scrambled here instead of written out as hex, so that the row follows the key in force. The
    // apostrophe shows that the parameter list holds the plain password, with no quoting yet.
    const QString pw = ScrambleToHex(QStringLiteral("s3cr'et"));
    // Some rows turn on small differences. "SendTimeout= 12 " must give 12 without its blanks, and
    // SQLLoaded=2 counts as not loaded, since only 1 does. The long password is 200 hex digits,
    // which are 100 bytes, one more than the 99 that unscrambling accepts.
    const SettingsCase cases[] = {
        {"full settings with port",
         "[Settings]\nDriver=POSTGRESQL\nSQLLoaded=1\n[POSTGRESQL]\nServerName=db.example:5433\n"
         "UserName=kest\nHostName=desk7\nDatabaseName=kestwork\n",
         {"SERVER NAME=db.example:5433", "DATABASE NAME=kestwork", "USER NAME=kest", "HOST NAME=desk7"}, {}, true},
        {"driver name in another case; section found without regard to case",
         "[Settings]\nDriver=PostgreSQL\n[postgresql]\nServerName=db\nDatabaseName=k\n",
         {"SERVER NAME=db", "DATABASE NAME=k"}, {}, false},
        {"only the host name: the server is libpq's default",
         "[Settings]\nDriver=POSTGRESQL\n[POSTGRESQL]\nHostName=desk7\n",
         {"HOST NAME=desk7"}, {}, false},
        {"legacy scrambled password still read",
         "[Settings]\nDriver=POSTGRESQL\n[POSTGRESQL]\nServerName=db\nPassword=" + pw + "\n",
         {"SERVER NAME=db", "PASSWORD=s3cr'et"}, {}, false},
        {"link timeouts in the driver's section",
         "[Settings]\nDriver=POSTGRESQL\n[POSTGRESQL]\nServerName=db\nConnectTimeout=4\nKeepAliveIdle=5\n"
         "KeepAliveInterval=2\nKeepAliveCount=6\nSendTimeout= 12 \nReplyTimeout=9\nIdleLockTimeout=45\n",
         {"SERVER NAME=db", "CONNECT TIMEOUT=4", "KEEPALIVE IDLE=5", "KEEPALIVE INTERVAL=2", "KEEPALIVE COUNT=6",
          "SEND TIMEOUT=12", "REPLY TIMEOUT=9", "IDLE LOCK TIMEOUT=45"},
         {}, false},
        {"SQLLoaded other than 1", "[Settings]\nDriver=POSTGRESQL\nSQLLoaded=2\n[POSTGRESQL]\nServerName=db\n",
         {"SERVER NAME=db"}, {}, false},
        {"neither server nor host", "[Settings]\nDriver=POSTGRESQL\nSQLLoaded=1\n[POSTGRESQL]\nUserName=kest\n",
         {}, "SQL settings are not valid or not initialized.", true},
        {"another driver names the supported one", "[Settings]\nDriver=MSSQL\n[MSSQL]\nServerName=db\n",
         {}, "the supported driver is \"POSTGRESQL\"", false},
        {"a timeout that is not a number", "[Settings]\nDriver=POSTGRESQL\n[POSTGRESQL]\nServerName=db\nReplyTimeout=soon\n",
         {}, "REPLY TIMEOUT must be a whole number", false},
        {"a timeout of nothing", "[Settings]\nDriver=POSTGRESQL\n[POSTGRESQL]\nServerName=db\nKeepAliveCount=0\n",
         {}, "KEEPALIVE COUNT must be a whole number", false},
        {"password too long", "[Settings]\nDriver=POSTGRESQL\n[POSTGRESQL]\nServerName=db\nPassword=" + QString(200, 'A') + "\n",
         {}, "Encrypt ASCII string too long", false},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        TIniMemo memo;
        TQuorSQLConnect connect;
        // Starts from the opposite of the expected value, so a LoadSettings that did not touch the
        // flag would fail the row.
        programState().SQLDataLoaded = !c.loaded;
        try {
            connect.LoadSettings(*settingsFrom(memo, c.ini));
            const QStringList params = connect.ConnectionParams();
            // Reached only if nothing was thrown. Without it, a row that expects an error would
            // not be told that the error is missing.
            EXPECT_TRUE(c.error.isEmpty()) << "expected error: " << c.error.toStdString();
            EXPECT_EQ(params, c.params);
        } catch (const Exception& e) {
            // Needed beside the next check: every string contains the empty one, so an unexpected
            // exception would pass there.
            EXPECT_FALSE(c.error.isEmpty()) << "unexpected error: " << e.what();
            EXPECT_TRUE(e.Message.contains(c.error)) << e.what();
        }
        // Stands after the try block so that refused rows are checked as well.
        EXPECT_EQ(programState().SQLDataLoaded, c.loaded);
    }
}

// The settings file and the database parameters used to reach libpq by two
// routes that split and quoted differently ("db:" connected to the default
// port on one, failed on the other). Both now go through the driver: each
// row gives the same connection string, or the same refusal, either way.
TEST(SQLConnectSettings, SettingsFileAndDatabaseParametersGiveOneConnectionString)
{
    // A row that is refused leaves conninfo empty, and a row that connects leaves error empty; the
    // checks at the end of the loop rely on this.
    struct Case {
        const char* name;
        const char* key;    // in the settings file's driver section
        const char* param;  // the database parameter
        QString value;
        QString conninfo;   // expected; empty: refused
        QString error;      // part of the refusal
    };
    // A single colon splits host and port, as in db.example:5433. Several colons without brackets
    // are a v6 address and stay whole, so a port after v6 needs brackets; a value that starts with
    // a slash is a folder and keeps its colon. Expected values stand in single quotes with a
    // backslash before each inner quote or backslash: o'brien db becomes 'o\'brien db'. Port 70000
    // is refused because ports end at 65535.
    const Case cases[] = {
        {"host and port", "ServerName", "SERVER NAME", "db.example:5433", "host='db.example' port='5433'", {}},
        {"host alone", "ServerName", "SERVER NAME", "db", "host='db'", {}},
        {"bracketed v6 with port", "ServerName", "SERVER NAME", "[::1]:6543", "host='::1' port='6543'", {}},
        {"bracketed v6 alone", "ServerName", "SERVER NAME", "[::1]", "host='::1'", {}},
        {"bare v6 is all host", "ServerName", "SERVER NAME", "fe80::1", "host='fe80::1'", {}},
        {"socket folder", "ServerName", "SERVER NAME", "/run/postgresql", "host='/run/postgresql'", {}},
        {"socket folder with a colon", "ServerName", "SERVER NAME", "/tmp/a:b", "host='/tmp/a:b'", {}},
        {"spaces stay one value", "ServerName", "SERVER NAME", "db sslmode=disable", "host='db sslmode=disable'", {}},
        {"quotes and backslashes escaped", "ServerName", "SERVER NAME", "db' sslmode='dis\\able",
         "host='db\\' sslmode=\\'dis\\\\able'", {}},
        {"database name with quote and space", "DatabaseName", "DATABASE NAME", "o'brien db", "dbname='o\\'brien db'", {}},
        {"user name with equals sign", "UserName", "USER NAME", "a=b", "user='a=b'", {}},
        {"non-ASCII kept", "DatabaseName", "DATABASE NAME", "Büro", "dbname='Büro'", {}},
        {"colon without port", "ServerName", "SERVER NAME", "db:", {}, "no port"},
        {"v6 colon without port", "ServerName", "SERVER NAME", "[::1]:", {}, "no port"},
        {"port not a number", "ServerName", "SERVER NAME", "db:54x", {}, "invalid port"},
        {"port out of range", "ServerName", "SERVER NAME", "db:70000", {}, "invalid port"},
        {"port zero", "ServerName", "SERVER NAME", "db:0", {}, "invalid port"},
        {"signed port", "ServerName", "SERVER NAME", "db:+5432", {}, "invalid port"},
        {"port with a blank", "ServerName", "SERVER NAME", "db: 5432", {}, "invalid port"},
        {"no host before the port", "ServerName", "SERVER NAME", ":5432", {}, "no host"},
        {"unclosed bracket", "ServerName", "SERVER NAME", "[::1:5432", {}, "not valid"},
        {"text after the bracket", "ServerName", "SERVER NAME", "[::1]5432", {}, "not valid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIniMemo memo;
        // A host name, so that every row has the least a settings file needs.
        memo.SetText(QStringLiteral("[Settings]\nDriver=POSTGRESQL\n[POSTGRESQL]\nHostName=desk7\n"));
        // Goes into the section that Driver names, beside HostName. That host name appears in none
        // of the expected strings: host= comes from ServerName alone.
        memo.WriteString(QStringLiteral("POSTGRESQL"), QLatin1String(c.key), c.value);
        TQuorSQLConnect connect;
        QString fromSettings;
        QString settingsError;
        // The two routes report a refusal by different exception types, ESQLSettingsError here and
        // EDBEngineError below. Loading and building the string share one try, so the refusal may
        // come from either step.
        try {
            connect.LoadSettings(memo);
            fromSettings = connect.ConnectionString();
        } catch (const ESQLSettingsError& e) {
            settingsError = e.Message;
        }
        QString fromParams;
        QString paramsError;
        try {
            // The user name a=b makes the entry "USER NAME=a=b", so only the first equals sign may
            // part the name from the value.
            fromParams = kest::db::pg::connectionSettings({QLatin1String(c.param) + QLatin1Char('=') + c.value}).conninfo;
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(), kest::db::errc::EngineError);
            paramsError = e.Message;
        }
        // After a refusal the assignment was not reached and the string is still empty, which is
        // what the refused rows expect.
        EXPECT_EQ(fromSettings, c.conninfo);
        EXPECT_EQ(fromParams, c.conninfo);
        // Compares the whole messages, so the two routes must use the same wording and not merely
        // share the fragment in the row.
        EXPECT_EQ(settingsError, paramsError);
        // Catches a refusal in a row that expects none; the next check cannot, because an empty
        // fragment is found in any message.
        EXPECT_EQ(settingsError.isEmpty(), c.error.isEmpty()) << settingsError.toStdString();
        EXPECT_TRUE(settingsError.contains(c.error)) << settingsError.toStdString();
    }
}

// Without a Driver key LoadSettings returns without an error and takes nothing over, although the
// file has SQLLoaded=1 and a complete POSTGRESQL section.
TEST(SQLConnectSettings, NoDriverReadsNothingAndLeavesTheDatabase)
{
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("before"));
    db.Params() << QStringLiteral("PATH=/somewhere");
    TIniMemo memo;
    memo.SetText(QStringLiteral("[Settings]\nSQLLoaded=1\n[POSTGRESQL]\nServerName=db\n"));
    TQuorSQLConnect connect;
    connect.SetDatabase(&db);
    // Set to true so that false afterwards shows that loading cleared it, even with SQLLoaded=1 in
    // the file.
    programState().SQLDataLoaded = true;
    connect.LoadSettings(memo);
    EXPECT_FALSE(programState().SQLDataLoaded);
    EXPECT_TRUE(connect.ServerName.isEmpty());
    EXPECT_EQ(db.DatabaseName(), QStringLiteral("before"));
    EXPECT_EQ(db.Params(), QStringList{QStringLiteral("PATH=/somewhere")});
}

// A refusal must not leave the database half changed: the file offers DatabaseName=other, yet the
// old name and parameters have to remain.
TEST(SQLConnectSettings, BadSettingsLeaveTheDatabaseAsItWas)
{
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("before"));
    db.Params() << QStringLiteral("PATH=/somewhere");
    TIniMemo memo;
    memo.SetText(QStringLiteral("[Settings]\nDriver=MSSQL\n[MSSQL]\nServerName=db\nDatabaseName=other\n"));
    TQuorSQLConnect connect;
    connect.SetDatabase(&db);
    EXPECT_THROW(connect.LoadSettings(memo), ESQLSettingsError);
    EXPECT_EQ(db.DatabaseName(), QStringLiteral("before"));
    EXPECT_EQ(db.Params(), QStringList{QStringLiteral("PATH=/somewhere")});
    // No driver name was set in this test, so this is the one a new TDatabase reports.
    EXPECT_EQ(db.DriverName(), QStringLiteral("STANDARD"));
}

// The old PATH entry must be gone afterwards: the parameters are replaced, not added to.
TEST(SQLConnectSettings, SetupReplacesTheDatabaseParameters)
{
    TDatabase db;
    db.Params() << QStringLiteral("PATH=/somewhere");
    TIniMemo memo;
    memo.SetText(QStringLiteral("[Settings]\nDriver=POSTGRESQL\n[POSTGRESQL]\nServerName=db:5433\nDatabaseName=kestwork\n"));
    TQuorSQLConnect connect;
    connect.SetDatabase(&db);
    try {
        connect.LoadSettings(memo);
    } catch (const EDBEngineError&) {
        // An engine built without the PostgreSQL driver refuses the driver
        // name, which is set last; name and parameters are in place already.
    }
    EXPECT_EQ(db.DatabaseName(), QStringLiteral("kestwork"));
    // The port stays inside the SERVER NAME value, as splitting it off is left to the driver. The
    // database name is expected twice, as the name of the object and as a parameter.
    EXPECT_EQ(db.Params(), (QStringList{"SERVER NAME=db:5433", "DATABASE NAME=kestwork"}));
}
