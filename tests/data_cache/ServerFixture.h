#pragma once
// The tables and lookup values of a new server in the scratch database
// (ScratchDatabase.h), opened again as database "A" with its own stamps
// object and lookup cache, under a clock that stands still; a second client
// opens the same tables under another alias. Every case runs on both
// drivers (KEST_ON_EVERY_DRIVER); on PostgreSQL they are skipped when there
// is no test server.

#include "CacheDatabase.h"

#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "data/tables/QuorRevisions.h"
#include "data/tables/TableCreator.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/TestSeams.h"
#include "tools/NewServer.h"

#include <gtest/gtest.h>
#include <memory>

namespace kest::test {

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

class CacheServer : public DriverScratchDatabase {
protected:
    void SetUp() override
    {
        DriverScratchDatabase::SetUp();
        if (IsSkipped()) {
            return;
        }
        kest::tools::useColumnNames();
        kest::createCurrentTables(*db_);
        kest::tools::writeLookupValues(*db_);
        location_ = isStandard() ? folder_.path() : testServer() + QStringLiteral(" schema=") + schema_;
        a_ = std::make_unique<Client>(QStringLiteral("A"), location_);
    }
    void TearDown() override
    {
        b_.reset();
        a_.reset();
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

    FakeClock clock_;
    QString location_;
    std::unique_ptr<Client> a_;
    std::unique_ptr<Client> b_;
};

} // namespace kest::test
