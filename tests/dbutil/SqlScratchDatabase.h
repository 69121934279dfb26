#pragma once
// A PostgreSQL database of its own on the test server (KEST_TEST_PG) for one
// test, so that the upload's check for other connected programs never sees
// parallel tests; dropped again at the end. Skips the test without a server.

#include "platform/db/Database.h"
#include "platform/pg/PgDriver.h"
#include "tests/support/TestServer.h"

#include <QAtomicInteger>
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
        const auto admin = kest::test::connectToTestServer();
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name_));
        admin->exec(QStringLiteral("CREATE DATABASE %1").arg(name_));
    }
    ~SqlScratchDatabase()
    {
        if (!name_.isEmpty()) {
            kest::test::connectToTestServer()->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
        }
    }
    SqlScratchDatabase(const SqlScratchDatabase&) = delete;
    SqlScratchDatabase& operator=(const SqlScratchDatabase&) = delete;

    bool available() const { return !name_.isEmpty(); }
    const QString& name() const { return name_; }
    // A key of KEST_TEST_PG ("host", "port", "user").
    static QString param(const QString& key) { return kest::test::testServerParam(key); }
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
                     << QStringLiteral("HOST NAME=") + clientHost << kest::test::patientLinkParams();
        db->Open();
        return db;
    }

private:
    static QString server() { return kest::test::testServer(); }
    QString name_;
};

#define SKIP_WITHOUT_SQL_SERVER(scratch)                                                   \
    if (!(scratch).available()) {                                                          \
        GTEST_SKIP() << "KEST_TEST_PG is not set: start the test servers first";          \
    }
