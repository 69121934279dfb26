// SQL mode through TDatabase: the driver name picks the connection, the
// database's parameters become a libpq connection string that no value can
// add options to, and an unknown driver or parameter is refused by name.

#include "PgFixture.h"

#include "platform/db/Database.h"
#include "platform/db/LockFiles.h"
#include "platform/db/Table.h"
#include "platform/pg/PgDriver.h"

using namespace kest::db;
using kest::test::PgFixture;
using kest::test::engineCode;

// No server is needed here: the parameter lines only become text, and that text is compared letter
// by letter, quotes and option order included.
TEST(PgDriver, ParametersBecomeAQuotedConnectionString)
{
    struct Case {
        const char* name;
        QStringList params;
        QString conninfo;
        QString clientHost;
    };
    // A server name splits at its port: db.example:6000 gives host db.example and port 6000.
    // Brackets mark where a v6 address ends, so [::1]:5432 has a port while ::1 has none. A later
    // PORT replaces the port but keeps its place in the string. Inside the quotes a quote and a
    // backslash each get a backslash in front, so a'b\c becomes a\'b\\c.
    const Case cases[] = {
        {"settings lines", {"HOST=db", "PORT=5433", "DBNAME=kestwork", "USER=ann", "APPLICATION_NAME=desk7"},
         "host='db' port='5433' dbname='kestwork' user='ann'", "desk7"},
        {"server name with port", {"SERVER NAME=db.example:6000", "DATABASE NAME=w", "USER NAME=bo", "HOST NAME=pc"},
         "host='db.example' port='6000' dbname='w' user='bo'", "pc"},
        {"bracketed v6 address", {"SERVER NAME=[::1]:5432"}, "host='::1' port='5432'", ""},
        {"bare v6 address is all host", {"SERVER NAME=::1"}, "host='::1'", ""},
        {"socket directory", {"SERVER NAME=/run/postgresql"}, "host='/run/postgresql'", ""},
        {"empty values left out", {"HOST=", "DBNAME=w", "PASSWORD="}, "dbname='w'", ""},
        {"names without regard to case", {"dbname=w"}, "dbname='w'", ""},
        // A value cannot add options of its own: the whole text stays one value.
        {"spliced option stays inside the value", {"DBNAME=x sslmode=disable", "USER=a'b\\c"},
         "dbname='x sslmode=disable' user='a\\'b\\\\c'", ""},
        {"schema", {"DBNAME=w", "SCHEMA=site2"}, "dbname='w' options='-c search_path=site2'", ""},
        {"a later line overrides", {"SERVER NAME=db:5432", "DBNAME=w", "PORT=6000"}, "host='db' port='6000' dbname='w'", ""},
    };
    for (const Case& c : cases) {
        const pg::ConnectionSettings s = pg::connectionSettings(c.params);
        EXPECT_EQ(s.conninfo, c.conninfo) << c.name;
        // The client's name is returned beside the connection string, not in it; APPLICATION_NAME
        // and HOST NAME both set it.
        EXPECT_EQ(s.clientHost, c.clientHost) << c.name;
    }
    // Each entry holds a single line, so a refusal can only come from that line. A port ends at
    // 65535, and 86401 is one second more than a day.
    const struct { const char* name; QStringList params; } refused[] = {
        {"libpq option not in the list", {"SSLMODE=disable"}},
        {"the shared directory's path", {"PATH=/srv/kest"}},
        {"schema that is not a plain name", {"SCHEMA=a; DROP TABLE x"}},
        {"port out of range", {"PORT=70000"}},
        {"server name without its port", {"SERVER NAME=db:"}},
        {"timeout of nothing", {"REPLY TIMEOUT=0"}},
        {"timeout not a number", {"KEEPALIVE COUNT=x"}},
        {"timeout over a day", {"CONNECT TIMEOUT=86401"}},
        {"NUL in the client's name", {QStringLiteral("HOST NAME=a") + QChar(0) + QStringLiteral("b")}},
    };
    for (const auto& r : refused) {
        // Zero means no engine error was thrown. Any other code passes, as the case is about the
        // refusal and not about which code it carries.
        EXPECT_NE(engineCode([&] { pg::connectionSettings(r.params); }), 0) << r.name;
    }
}

TEST(PgDriver, LinkSettingsOverrideTheDefaultsOneByOne)
{
    const pg::Liveness defaults;
    // The seven values all differ, so two settings mixed up with each other would show. One name
    // is in lower case, which must not matter.
    const pg::Liveness given = pg::connectionSettings({"CONNECT TIMEOUT=4", "KEEPALIVE IDLE=5", "KEEPALIVE INTERVAL=2",
                                                       "keepalive count=6", "SEND TIMEOUT=12", "REPLY TIMEOUT=9",
                                                       "IDLE LOCK TIMEOUT=45"})
                                   .liveness;
    EXPECT_EQ((QList<int>{given.connectTimeout, given.keepAliveIdle, given.keepAliveInterval, given.keepAliveCount,
                          given.sendTimeout, given.replyTimeout, given.idleLockTimeout}),
              (QList<int>{4, 5, 2, 6, 12, 9, 45}));
    // An empty value counts as not given: "REPLY TIMEOUT=" keeps the default, and so does a
    // setting that is not mentioned, such as the send timeout.
    const pg::Liveness one = pg::connectionSettings({"KEEPALIVE IDLE=8", "REPLY TIMEOUT="}).liveness;
    EXPECT_EQ(one.keepAliveIdle, 8);
    EXPECT_EQ(one.replyTimeout, defaults.replyTimeout);
    EXPECT_EQ(one.sendTimeout, defaults.sendTimeout);
    // The defaults find a dead link within about half a minute.
    EXPECT_LE(defaults.keepAliveIdle + defaults.keepAliveInterval * defaults.keepAliveCount, 30);
    EXPECT_LE(defaults.sendTimeout, 30);
    // A reply that never comes costs the reply timeout and then the probe's connect timeout, so it
    // is their sum that has to stay within the bound.
    EXPECT_LE(defaults.replyTimeout + defaults.connectTimeout, 30);
}

TEST(PgDriver, UnknownDriverNameIsRefusedNamingTheSupportedOnes)
{
    // The refusal lists the supported drivers, so POSTGRESQL is registered before the message is
    // checked.
    pg::registerDriver();
    TDatabase db;
    try {
        db.SetDriverName(QStringLiteral("MSSQL"));
        FAIL() << "MSSQL was accepted";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), errc::EngineError);
        EXPECT_TRUE(e.Message.contains(QLatin1String("MSSQL"))) << e.Message.toStdString();
        EXPECT_TRUE(e.Message.contains(QLatin1String("STANDARD, POSTGRESQL"))) << e.Message.toStdString();
    }
    EXPECT_EQ(db.DriverName(), QStringLiteral("STANDARD"));
    // The name is accepted in any case and kept in capitals.
    db.SetDriverName(QStringLiteral("postgresql"));
    EXPECT_EQ(db.DriverName(), QStringLiteral("POSTGRESQL"));
    EXPECT_FALSE(db.IsStandard());
}

class PgDriverDatabase : public PgFixture {};

TEST_F(PgDriverDatabase, DatabaseOpensThroughTheRegisteredDriver)
{
    auto db = database(QStringLiteral("Sql"), {QStringLiteral("HOST NAME=desk7")});
    ASSERT_TRUE(db->Connected());
    {
        TTable t;
        t.SetDatabaseName(QStringLiteral("Sql"));
        t.SetTableName(QStringLiteral("Notes"));
        t.FieldDefs().Add(QStringLiteral("Body"), ftString, 20);
        t.CreateTable();
    }
    // The table went into the fixture's schema, not the user's default one.
    EXPECT_EQ(c_->tableNames(), QStringList{QStringLiteral("Notes")});
    // Every connection to the database is listed, with its user and host.
    auto second = database(QStringLiteral("Sql2"), {QStringLiteral("HOST NAME=desk8")});
    QStringList hosts;
    // The list is asked of the second connection, so finding desk7 in it shows that it reaches
    // beyond the asker's own session.
    for (const SessionInfo& s : second->ConnectedSessions()) {
        EXPECT_EQ(s.user, networkUserName());
        hosts.append(s.host);
    }
    EXPECT_TRUE(hosts.contains(QStringLiteral("desk7")) && hosts.contains(QStringLiteral("desk8"))) << hosts.join(',').toStdString();
    // Other clients see who is connected, and from where.
    const QString app = scalar(QStringLiteral("SELECT application_name FROM pg_stat_activity "
                                              "WHERE application_name LIKE ? AND pid <> pg_backend_pid()"),
                               {QStringLiteral("%@desk7")})
                            .toString();
    // With no matching session scalar gives an empty value, so app would be an empty string and
    // fail here. The next check wants a user name in front of the @.
    EXPECT_TRUE(app.endsWith(QLatin1String("@desk7"))) << app.toStdString();
    EXPECT_FALSE(app.startsWith(QLatin1Char('@'))) << app.toStdString();
}
