#pragma once
// A PostgreSQL database of its own on the test server (KEST_TEST_PG) for one
// test, so that the upload's check for other connected programs never sees
// parallel tests; dropped again at the end. Skips the test without a server.

#include "platform/db/Database.h"
#include "platform/pg/PgConnection.h"
#include "platform/pg/PgDriver.h"

#include <QAtomicInteger>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <unistd.h>

class SqlScratchDatabase {
public:
    SqlScratchDatabase()
    {
        if (server().isEmpty()) {
            return;
        }
        kest::db::pg::registerDriver();
        static QAtomicInteger<int> counter;
        name_ = QStringLiteral("kadm_%1_%2").arg(getpid()).arg(counter.fetchAndAddRelaxed(1));
        kest::db::PgConnection admin(server());
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name_));
        admin.exec(QStringLiteral("CREATE DATABASE %1").arg(name_));
    }
    ~SqlScratchDatabase()
    {
        if (!name_.isEmpty()) {
            kest::db::PgConnection admin(server());
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
        }
    }
    SqlScratchDatabase(const SqlScratchDatabase&) = delete;
    SqlScratchDatabase& operator=(const SqlScratchDatabase&) = delete;

    bool available() const { return !name_.isEmpty(); }
    const QString& name() const { return name_; }
    // A key of KEST_TEST_PG ("host", "port", "user").
    static QString param(const QString& key)
    {
        const auto m = QRegularExpression(QStringLiteral("(?:^|\\s)%1=(\\S+)").arg(key)).match(server());
        return m.hasMatch() ? m.captured(1) : QString();
    }
    // "host:port" as the settings' ServerName.
    static QString serverName() { return param(QStringLiteral("host")) + u':' + param(QStringLiteral("port")); }
    // An open database object on it under Alias, as a program would connect.
    std::unique_ptr<TDatabase> open(const QString& alias, const QString& clientHost = QStringLiteral("tests")) const
    {
        auto db = std::make_unique<TDatabase>();
        db->SetDatabaseName(alias);
        db->SetDriverName(QStringLiteral("POSTGRESQL"));
        db->Params() << QStringLiteral("SERVER NAME=") + serverName() << QStringLiteral("DATABASE NAME=") + name_
                     << QStringLiteral("USER NAME=") + param(QStringLiteral("user"))
                     << QStringLiteral("HOST NAME=") + clientHost;
        db->Open();
        return db;
    }

private:
    static QString server() { return QString::fromLocal8Bit(qgetenv("KEST_TEST_PG")); }
    QString name_;
};

#define SKIP_WITHOUT_SQL_SERVER(scratch)                                                   \
    if (!(scratch).available()) {                                                          \
        GTEST_SKIP() << "KEST_TEST_PG is not set: start the test servers first";          \
    }
