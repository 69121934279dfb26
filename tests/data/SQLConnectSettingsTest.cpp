#include "data/settings/IniMemo.h"
#include "data/settings/QuorSQLConnect.h"
#include "data/settings/Scrambler.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Database.h"
#include "tests/support/TestSeams.h"

#include <gtest/gtest.h>

namespace {

struct SettingsCase {
    const char* name;
    QString ini;
    QStringList params;   // expected connection parameters
    QString error;        // expected error text (part of it) instead
    bool loaded = false;  // expected SQLDataLoaded
};

TIniMemo* settingsFrom(TIniMemo& memo, const QString& text)
{
    memo.SetText(text);
    return &memo;
}

} // namespace

TEST(SQLConnectSettings, SettingsFilesGiveParametersOrErrors)
{
    const QString pw = ScrambleToHex(QStringLiteral("s3cr'et"));
    const SettingsCase cases[] = {
        {"full settings with port",
         "[Settings]\nDriver=POSTGRESQL\nSQLLoaded=1\n[POSTGRESQL]\nServerName=db.example:5433\n"
         "UserName=kest\nHostName=desk7\nDatabaseName=kestwork\n",
         {"HOST=db.example", "PORT=5433", "DBNAME=kestwork", "USER=kest", "APPLICATION_NAME=desk7"}, {}, true},
        {"driver name in another case; section found without regard to case",
         "[Settings]\nDriver=PostgreSQL\n[postgresql]\nServerName=db\nDatabaseName=k\n",
         {"HOST=db", "DBNAME=k"}, {}, false},
        {"only the host name: the server is libpq's default",
         "[Settings]\nDriver=POSTGRESQL\n[POSTGRESQL]\nHostName=desk7\n",
         {"APPLICATION_NAME=desk7"}, {}, false},
        {"bracketed IPv6 with port",
         "[Settings]\nDriver=POSTGRESQL\n[POSTGRESQL]\nServerName=[::1]:6543\n", {"HOST=::1", "PORT=6543"}, {}, false},
        {"bare IPv6 is all host",
         "[Settings]\nDriver=POSTGRESQL\n[POSTGRESQL]\nServerName=fe80::1\n", {"HOST=fe80::1"}, {}, false},
        {"socket directory",
         "[Settings]\nDriver=POSTGRESQL\n[POSTGRESQL]\nServerName=/run/postgresql\n", {"HOST=/run/postgresql"}, {}, false},
        {"legacy scrambled password still read",
         "[Settings]\nDriver=POSTGRESQL\n[POSTGRESQL]\nServerName=db\nPassword=" + pw + "\n",
         {"HOST=db", "PASSWORD=s3cr'et"}, {}, false},
        {"SQLLoaded other than 1", "[Settings]\nDriver=POSTGRESQL\nSQLLoaded=2\n[POSTGRESQL]\nServerName=db\n",
         {"HOST=db"}, {}, false},
        {"neither server nor host", "[Settings]\nDriver=POSTGRESQL\nSQLLoaded=1\n[POSTGRESQL]\nUserName=kest\n",
         {}, "SQL settings are not valid or not initialized.", true},
        {"another driver names the supported one", "[Settings]\nDriver=MSSQL\n[MSSQL]\nServerName=db\n",
         {}, "the supported driver is \"POSTGRESQL\"", false},
        {"port not a number", "[Settings]\nDriver=POSTGRESQL\n[POSTGRESQL]\nServerName=db:54x\n", {}, "invalid port", false},
        {"port out of range", "[Settings]\nDriver=POSTGRESQL\n[POSTGRESQL]\nServerName=db:70000\n", {}, "invalid port", false},
        {"signed port", "[Settings]\nDriver=POSTGRESQL\n[POSTGRESQL]\nServerName=db:+5432\n", {}, "invalid port", false},
        {"colon without port", "[Settings]\nDriver=POSTGRESQL\n[POSTGRESQL]\nServerName=db:\n", {}, "no port", false},
        {"unclosed bracket", "[Settings]\nDriver=POSTGRESQL\n[POSTGRESQL]\nServerName=[::1:5432\n", {}, "not valid", false},
        {"password too long", "[Settings]\nDriver=POSTGRESQL\n[POSTGRESQL]\nServerName=db\nPassword=" + QString(200, 'A') + "\n",
         {}, "Encrypt ASCII string too long", false},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        TIniMemo memo;
        TQuorSQLConnect connect;
        SQLDataLoaded = !c.loaded;
        try {
            connect.LoadSettings(*settingsFrom(memo, c.ini));
            const QStringList params = connect.ConnectionParams();
            EXPECT_TRUE(c.error.isEmpty()) << "expected error: " << c.error.toStdString();
            EXPECT_EQ(params, c.params);
        } catch (const Exception& e) {
            EXPECT_FALSE(c.error.isEmpty()) << "unexpected error: " << e.what();
            EXPECT_TRUE(e.Message.contains(c.error)) << e.what();
        }
        EXPECT_EQ(SQLDataLoaded, c.loaded);
    }
}

TEST(SQLConnectSettings, NoDriverReadsNothingAndLeavesTheDatabase)
{
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("before"));
    db.Params() << QStringLiteral("PATH=/somewhere");
    TIniMemo memo;
    memo.SetText(QStringLiteral("[Settings]\nSQLLoaded=1\n[POSTGRESQL]\nServerName=db\n"));
    TQuorSQLConnect connect;
    connect.SetDatabase(&db);
    SQLDataLoaded = true;
    connect.LoadSettings(memo);
    EXPECT_FALSE(SQLDataLoaded);
    EXPECT_TRUE(connect.ServerName.isEmpty());
    EXPECT_EQ(db.DatabaseName(), QStringLiteral("before"));
    EXPECT_EQ(db.Params(), QStringList{QStringLiteral("PATH=/somewhere")});
}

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
    EXPECT_EQ(db.DriverName(), QStringLiteral("STANDARD"));
}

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
    EXPECT_EQ(db.Params(), (QStringList{"HOST=db", "PORT=5433", "DBNAME=kestwork"}));
}

TEST(SQLConnectSettings, ConnectionStringQuotesEveryValue)
{
    const struct { const char* name; QStringList params; QString expected; } cases[] = {
        {"plain", {"HOST=db", "PORT=5432"}, "host='db' port='5432'"},
        {"quote and backslash escaped", {"PASSWORD=a'b\\c"}, "password='a\\'b\\\\c'"},
        // A value cannot add options of its own: the whole text stays one value.
        {"spliced option stays inside the value", {"DBNAME=x sslmode=disable"}, "dbname='x sslmode=disable'"},
        {"equals sign in a value", {"USER=a=b"}, "user='a=b'"},
        {"empty values left out", {"HOST=", "USER=kest"}, "user='kest'"},
        {"non-ASCII kept", {"APPLICATION_NAME=Büro"}, "application_name='Büro'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kest::PgConnectionString(c.params), c.expected);
    }
    EXPECT_THROW(kest::PgConnectionString({QStringLiteral("sslmode=disable")}), ESQLSettingsError);
    EXPECT_THROW(kest::PgConnectionString({QStringLiteral("HOST=a") + QChar(0) + QStringLiteral("b")}), ESQLSettingsError);
}

TEST(SQLConnectSettings, ServerNameWithSplicedOptionStaysOneHost)
{
    TIniMemo memo;
    memo.SetText(QStringLiteral("[Settings]\nDriver=POSTGRESQL\n[POSTGRESQL]\nServerName=db' sslmode='disable\n"));
    TQuorSQLConnect connect;
    connect.LoadSettings(memo);
    EXPECT_EQ(connect.ConnectionString(), QStringLiteral("host='db\\' sslmode=\\'disable'"));
}
