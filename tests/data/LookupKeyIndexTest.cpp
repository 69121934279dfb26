// A lookup key exists once, whether active or inactive and in any letter
// case: the tables as the new-server tool makes them refuse a second row
// with the same key, on the standard driver and on PostgreSQL alike.

#include "data/tables/KestDB.h"
#include "data/tables/TableCreator.h"
#include "data/tables/TableStructures.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Field.h"
#include "tests/support/ScratchDatabase.h"

#include <gtest/gtest.h>

using namespace kest::test;

namespace {

class LookupKeyIndex : public DriverScratchDatabase {
protected:
    void SetUp() override
    {
        DriverScratchDatabase::SetUp();
        if (IsSkipped()) {
            return;
        }
        for (const char* name : {"Priority", "People", "Lookups"}) {
            kest::createTable(*db_, kest::currentStructure(QLatin1String(name)));
        }
    }
    // Appends a row: the leading key columns, then the inactive flag.
    void add(const QString& table, const QStringList& keys, int inactive)
    {
        TTable t;
        t.SetDatabaseName(QStringLiteral("Work"));
        t.SetTableName(table);
        t.Open();
        t.Append();
        for (int i = 0; i < keys.size(); ++i) {
            t.Fields(i)->SetAsString(keys[i]);
        }
        t.FieldByName(fld_Inactive)->SetAsInteger(inactive);
        try {
            t.Post();
        } catch (...) {
            t.Cancel();
            throw;
        }
    }
};

} // namespace

TEST_P(LookupKeyIndex, SecondRowWithTheSameKeyIsRefused)
{
    add(QStringLiteral("Priority"), {QStringLiteral("High")}, 0);
    add(QStringLiteral("People"), {QStringLiteral("Kim")}, 1);
    add(QStringLiteral("Lookups"), {QStringLiteral("table1"), QStringLiteral("Red")}, 0);

    struct Row {
        const char* name;
        QString table;
        QStringList keys;
        int inactive;
        int code;
    } rows[] = {
        {"same key, same state, other case", "Priority", {"HIGH"}, 0, kest::db::errc::KeyViolation},
        {"same key as an active row, stored inactive", "Priority", {"high"}, 1, kest::db::errc::KeyViolation},
        {"same person as an inactive row, stored active", "People", {"KIM"}, 0, kest::db::errc::KeyViolation},
        {"shared table: same table and key", "Lookups", {"table1", "RED"}, 1, kest::db::errc::KeyViolation},
        {"shared table: same key in another table", "Lookups", {"table2", "Red"}, 0, 0},
        {"another key", "Priority", {"Higher"}, 0, 0},
    };
    for (const Row& r : rows) {
        int code = 0;
        try {
            add(r.table, r.keys, r.inactive);
        } catch (const EDBEngineError& e) {
            code = e.ErrorCode();
        }
        EXPECT_EQ(code, r.code) << r.name;
    }
}

KEST_ON_EVERY_DRIVER(LookupKeyIndex);
