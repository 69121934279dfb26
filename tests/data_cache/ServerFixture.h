#pragma once
// A server directory made by the new-server tool, opened as database "A"
// with its own stamps object and lookup cache, under a clock that stands
// still. A second client opens the same directory under another alias.

#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "data/tables/QuorRevisions.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "tests/support/TestSeams.h"
#include "tools/NewServer.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

namespace kest::test {

// One client: its database alias, stamps object and lookup cache.
struct Client {
    Client(const QString& alias, const QString& directory)
    {
        database.SetDatabaseName(alias);
        database.SetDirectory(directory);
        database.Open();
        revisions.SetDatabaseName(alias);
        cache.SetDatabase(&database);
        cache.SetRevisions(&revisions);
    }
    TDatabase database;
    TQuorRevisions revisions;
    TQuorLookupCache cache;
};

class ServerDirectory : public ::testing::Test {
protected:
    void SetUp() override
    {
        kest::restoreDeclaredNames();
        kest::tools::makeServerDirectory({QDir(folder_.path()).filePath(QStringLiteral("Server"))});
        a_ = std::make_unique<Client>(QStringLiteral("A"), databaseDir());
    }
    void TearDown() override
    {
        b_.reset();
        a_.reset();
        kest::restoreDeclaredNames();
    }

    QString databaseDir() const
    {
        return QDir(folder_.path()).filePath(QStringLiteral("Server/") + kest::tools::DatabaseFolder);
    }
    // The second client, opened on first use.
    Client& b()
    {
        if (!b_) {
            b_ = std::make_unique<Client>(QStringLiteral("B"), databaseDir());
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
    std::unique_ptr<Client> a_;
    std::unique_ptr<Client> b_;
};

} // namespace kest::test
