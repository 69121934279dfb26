#pragma once
// A client's data on a real server: on the standard driver a server
// directory made by the new-server tool, opened as the start-up
// configuration opens it (the work-request database over its Database
// folder); on PostgreSQL a schema of its own on the test server with the
// same tables. The data module is made as the program body makes it, with
// nobody logged in, the shared settings and the per-user settings file set.

#include "client/app/StartupConfig.h"
#include "client/app/WorkData.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/ProgramState.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/tables/TableCreator.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "tests/support/ScratchDatabase.h"
#include "tools/NewServer.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kest::test {

// Where a client's tables live, as a child program is told: a database
// folder, or the test server's words with "schema=<name>".
inline void openClientDatabase(const QString& location)
{
    clientState().MainDatabase = std::make_unique<TDatabase>();
    clientState().MainDatabase->SetDatabaseName(LogDatabaseName);
    if (location.contains(QLatin1Char('='))) {
        const QString schema = location.section(QStringLiteral("schema="), 1);
        pointAtTestServer(*clientState().MainDatabase, schema);
        programState().SQLMode = true;
    } else {
        clientState().MainDatabase->SetDirectory(location);
        programState().DatabaseDir = location;
        programState().SQLMode = false;
    }
    clientState().MainDatabase->Open();
    programState().DatabaseLevel = 1;
}

class ClientServer : public ::testing::TestWithParam<DbDriver> {
protected:
    void SetUp() override
    {
        kest::tools::useColumnNames();
        LogDatabaseName = QStringLiteral("KestData");
        programState().ServerDir = QDir(folder_.path()).filePath(QStringLiteral("Server"));
        if (GetParam() == DbDriver::Standard) {
            kest::tools::NewServerOptions options;
            options.Directory = programState().ServerDir;
            kest::tools::makeServerDirectory(options);
            location_ = QDir(programState().ServerDir).filePath(kest::tools::DatabaseFolder);
            openClientDatabase(location_);
        } else {
            if (testServer().isEmpty()) {
                GTEST_SKIP() << "KEST_TEST_PG is not set: eval \"$(bash scripts/test-servers.sh)\" first";
            }
            static QAtomicInteger<int> counter;
            schema_ = QStringLiteral("kl_%1_%2").arg(getpid()).arg(counter.fetchAndAddRelaxed(1));
            connectToTestServer()->exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1").arg(schema_));
            QDir().mkpath(programState().ServerDir);
            kest::tools::writeSystemSettings(programState().ServerDir);
            location_ = testServer() + QStringLiteral(" schema=") + schema_;
            openClientDatabase(location_);
            kest::createCurrentTables(*clientState().MainDatabase);
            kest::tools::writeLookupValues(*clientState().MainDatabase);
        }
        programState().SettingsFileName = QDir(programState().ServerDir).filePath(kest::tools::SettingsFile);
        programState().SystemSettings = std::make_unique<TIniMemo>(programState().SettingsFileName);
        QFile registry(folder_.file(QStringLiteral("Kest.ini")));
        ASSERT_TRUE(registry.open(QIODevice::WriteOnly));
        registry.close();
        programState().AppInfo.Registry = std::make_unique<TIniMemo>(registry.fileName());
        programState().LoginInfo = loginInformation();
        programState().Permissions.SetGroup(QStringLiteral("Guest"));
        clientState().WorkData = std::make_unique<TWorkData>();
    }
    void TearDown() override
    {
        clientState().WorkData.reset();
        clientState().MainDatabase.reset();
        if (!schema_.isEmpty()) {
            connectToTestServer()->exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema_));
        }
        programState().AppInfo.Registry.reset();
        programState().SystemSettings.reset();
        programState().LoginInfo = loginInformation();
        programState().SQLMode = false;
        programState().DatabaseLevel = 0;
    }

    // Appends one row to a table of the work-request database: field name, value.
    void addRow(const QString& table, const QList<QPair<QString, QVariant>>& values)
    {
        kest::test::insertRow(LogDatabaseName, table, values);
    }
    // The rows of a query, each one's columns joined by ",".
    QStringList rows(const QString& sql)
    {
        TQuery q;
        q.SetDatabaseName(LogDatabaseName);
        q.SetSQL(sql);
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next()) {
            QStringList cols;
            for (int i = 0; i < q.FieldCount(); ++i) {
                cols.append(q.Fields(i)->AsString());
            }
            out.append(cols.join(QLatin1Char(',')));
        }
        return out;
    }

    TempFolder folder_;
    QString schema_;
    QString location_;
};

} // namespace kest::test
