// The link settings of a settings file reach the server's end of the
// connection (whose own default waits two hours before its first
// keep-alive); without them the driver's defaults find a dead link within
// about 30 seconds.

#include "data/settings/IniMemo.h"
#include "data/settings/QuorSQLConnect.h"
#include "platform/db/Database.h"
#include "platform/db/Driver.h"
#include "platform/pg/PgDriver.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString serverParam(const QString& key)
{
    const auto m = QRegularExpression(QStringLiteral("(?:^|\\s)%1=(\\S+)").arg(key)).match(QString::fromLocal8Bit(qgetenv("KEST_TEST_PG")));
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

TEST(SQLConnectPg, LinkSettingsReachTheServersEndOfTheConnection)
{
    if (serverParam(QStringLiteral("port")).isEmpty()) {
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TIniMemo memo;
        memo.SetText(QStringLiteral("[Settings]\nDriver=POSTGRESQL\n[POSTGRESQL]\nServerName=%1:%2\nDatabaseName=%3\nUserName=%4\n")
                         .arg(serverParam(QStringLiteral("host")), serverParam(QStringLiteral("port")),
                              serverParam(QStringLiteral("dbname")), serverParam(QStringLiteral("user")))
                     + c.keys);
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
