// The link settings of a settings file reach the server's end of the
// connection (whose own default waits two hours before its first
// keep-alive); without them the driver's defaults find a dead link within
// about 30 seconds.

#include "data/settings/IniMemo.h"
#include "data/settings/QuorSQLConnect.h"
#include "platform/db/Database.h"
#include "platform/db/Driver.h"
#include "platform/pg/PgDriver.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

using kest::test::testServerParam;

TEST(SQLConnectPg, LinkSettingsReachTheServersEndOfTheConnection)
{
    if (testServerParam(QStringLiteral("port")).isEmpty()) {
        GTEST_SKIP() << "KEST_TEST_PG is not set";
    }
    kest::db::pg::registerDriver();
    const struct {
        const char* name;
        QString keys;
        QStringList expected;  // idle, interval, count (s), user timeout (ms)
    } cases[] = {
        {"keys given", "KeepAliveIdle=7\nKeepAliveInterval=3\nKeepAliveCount=4\nSendTimeout=11\n", {"7", "3", "4", "11000"}},
        {"driver defaults", "", {"10", "5", "3", "30000"}},
    };
    // The connect and reply timeouts are not what is checked: patient, as
    // every test's link to the server is.
    QString patient;
    for (const auto& [key, value] : kest::test::patientLinkSettings()) {
        patient += key + u'=' + value + u'\n';
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TIniMemo memo;
        memo.SetText(QStringLiteral("[Settings]\nDriver=POSTGRESQL\n[POSTGRESQL]\nServerName=%1:%2\nDatabaseName=%3\nUserName=%4\n")
                         .arg(testServerParam(QStringLiteral("host")), testServerParam(QStringLiteral("port")),
                              testServerParam(QStringLiteral("dbname")), testServerParam(QStringLiteral("user")))
                     + patient + c.keys);
        TDatabase db;
        TQuorSQLConnect connect;
        connect.SetDatabase(&db);
        connect.LoadSettings(memo);
        db.Open();
        QStringList values;
        for (const char* name : {"tcp_keepalives_idle", "tcp_keepalives_interval", "tcp_keepalives_count", "tcp_user_timeout"}) {
            auto r = kest::db::run(db.connection(), QStringLiteral("SELECT setting FROM pg_settings WHERE name = ?"), {QString::fromLatin1(name)});
            values.append(r.row ? r.stmt->value(0, ftString).toString() : QString());
        }
        EXPECT_EQ(values, c.expected);
    }
}
