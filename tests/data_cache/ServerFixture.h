#pragma once
// The lookup tables of a new server, opened as database "A" with its own
// stamps object and lookup cache, under a clock that stands still; a second
// client opens the same tables under another alias. Every case runs on both
// drivers: a server directory made by the new-server tool, and a schema of
// its own on the PostgreSQL test server (KEST_TEST_PG) with the same tables
// and lookup values.

#include "CacheDatabase.h"

#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "data/tables/QuorRevisions.h"
#include "data/tables/TableCreator.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/pg/PgConnection.h"
#include "platform/pg/PgDriver.h"
#include "tests/support/TestSeams.h"
#include "tools/NewServer.h"

#include <QAtomicInteger>
#include <QDir>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace kest::test {

enum class CacheDriver { SharedDirectory, PostgreSQL };

// One client: its database alias, stamps object and lookup cache.
struct Client {
    Client(const QString& alias, const QString& location)
    {
        openCacheDatabase(database, alias, location);
        revisions.SetDatabaseName(alias);
        cache.SetDatabase(&database);
        cache.SetRevisions(&revisions);
    }
    TDatabase database;
    TQuorRevisions revisions;
    TQuorLookupCache cache;
};

class CacheServer : public ::testing::TestWithParam<CacheDriver> {
protected:
    void SetUp() override
    {
        kest::restoreDeclaredNames();
        if (GetParam() == CacheDriver::SharedDirectory) {
            kest::tools::makeServerDirectory({QDir(folder_.path()).filePath(QStringLiteral("Server"))});
            location_ = QDir(folder_.path()).filePath(QStringLiteral("Server/") + kest::tools::DatabaseFolder);
            a_ = std::make_unique<Client>(QStringLiteral("A"), location_);
            return;
        }
        server_ = QString::fromLocal8Bit(qgetenv("KEST_TEST_PG"));
        if (server_.isEmpty()) {
            GTEST_FAIL() << "KEST_TEST_PG is not set: eval \"$(bash scripts/test-servers.sh)\" first";
        }
        db::pg::registerDriver();
        static QAtomicInteger<int> counter;
        schema_ = QStringLiteral("kc_%1_%2").arg(getpid()).arg(counter.fetchAndAddRelaxed(1));
        db::PgConnection(server_).exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1").arg(schema_));
        location_ = server_ + QStringLiteral(" schema=") + schema_;
        a_ = std::make_unique<Client>(QStringLiteral("A"), location_);
        kest::tools::useColumnNames();
        kest::createCurrentTables(a_->database);
        kest::tools::writeLookupValues(a_->database);
    }
    void TearDown() override
    {
        b_.reset();
        a_.reset();
        if (!schema_.isEmpty()) {
            db::PgConnection(server_).exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema_));
        }
        kest::restoreDeclaredNames();
    }

    // Where the tables live, as the second program is told (CacheDatabase.h).
    QString location() const { return location_; }
    // The second client, opened on first use.
    Client& b()
    {
        if (!b_) {
            b_ = std::make_unique<Client>(QStringLiteral("B"), location_);
        }
        return *b_;
    }

    // Sets one field of the row whose first column is Key, through database Alias.
    static void setField(const QString& alias, const QString& table, const QString& key, const QString& field,
                         const QVariant& value)
    {
        TTable t;
        t.SetDatabaseName(alias);
        t.SetTableName(table);
        t.Open();
        ASSERT_TRUE(t.Locate(t.Fields(0)->FieldName(), key, loCaseInsensitive)) << key.toStdString();
        t.Edit();
        t.FieldByName(field)->SetValue(value);
        t.Post();
    }
    // Appends rows (values in column order) through database A.
    static void appendRows(const QString& table, const QList<QVariantList>& rows)
    {
        TTable t;
        t.SetDatabaseName(QStringLiteral("A"));
        t.SetTableName(table);
        t.Open();
        for (const QVariantList& row : rows) {
            t.Append();
            for (int i = 0; i < row.size(); ++i) {
                t.Fields(i)->SetValue(row[i]);
            }
            t.Post();
        }
    }

    TempFolder folder_;
    FakeClock clock_;
    QString server_;
    QString schema_;
    QString location_;
    std::unique_ptr<Client> a_;
    std::unique_ptr<Client> b_;
};

inline std::string cacheDriverName(const ::testing::TestParamInfo<CacheDriver>& info)
{
    return info.param == CacheDriver::SharedDirectory ? "SharedDirectory" : "PostgreSQL";
}

} // namespace kest::test
