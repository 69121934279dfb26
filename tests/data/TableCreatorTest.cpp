#include "data/tables/KestDB.h"
#include "data/tables/TableCreator.h"
#include "platform/db/Database.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Table.h"
#include "tests/support/TestSeams.h"

#include <gtest/gtest.h>

namespace {

class TableCreator : public ::testing::Test {
protected:
    void SetUp() override { ApplySQLFieldNames(); }

    // The database in the folder, made by the first call.
    std::unique_ptr<TDatabase> openDatabase()
    {
        auto db = std::make_unique<TDatabase>();
        db->SetDatabaseName(QStringLiteral("Made"));
        db->SetDirectory(folder_.path());
        if (made_) {
            db->Open();
        } else {
            db->CreateDatabase(kest::db::JournalMode::WriteAhead);
            made_ = true;
        }
        return db;
    }

    kest::test::TempFolder folder_;
    bool made_ = false;
};

std::string describe(const TFieldDef& d)
{
    return QStringLiteral("%1 type %2 size %3 required %4 no %5")
        .arg(d.Name()).arg(int(d.DataType())).arg(d.Size()).arg(d.Required()).arg(d.FieldNo()).toStdString();
}

std::string describe(const TIndexDef& d)
{
    return QStringLiteral("'%1' on %2 options %3").arg(d.Name(), d.Fields()).arg(int(d.Options())).toStdString();
}

} // namespace

// Every table made from the structure in code reads back from a reopened
// database with exactly the declared fields (order, type, size, required)
// and indexes (name, fields, options).
TEST_F(TableCreator, EveryTableReadsBackAsDeclared)
{
    {
        auto db = openDatabase();
        kest::createCurrentTables(*db);
    }
    auto db = openDatabase();
    QStringList names;
    db->GetTableNames(names);
    EXPECT_EQ(names.size(), kest::structuredTables().size());
    for (const QString& table : kest::structuredTables()) {
        SCOPED_TRACE(table.toStdString());
        const kest::TableSpec tableSpec = kest::currentStructure(table);
        TTable t;
        t.SetDatabaseName(QStringLiteral("Made"));
        t.SetTableName(table);
        ASSERT_TRUE(t.Exists());
        t.UpdateFieldDefs();
        t.UpdateIndexDefs();

        const TFieldDefs expectedFields = kest::engineFieldDefs(tableSpec);
        ASSERT_EQ(t.FieldDefs().Count(), expectedFields.Count());
        for (int i = 0; i < expectedFields.Count(); ++i) {
            EXPECT_EQ(describe(t.FieldDefs().Items(i)), describe(expectedFields.Items(i)));
        }
        const TIndexDefs expectedIndexes = kest::engineIndexDefs(tableSpec);
        ASSERT_EQ(t.IndexDefs().Count(), expectedIndexes.Count());
        for (int i = 0; i < expectedIndexes.Count(); ++i) {
            const int at = t.IndexDefs().IndexOf(expectedIndexes.Items(i).Name());
            ASSERT_GE(at, 0) << describe(expectedIndexes.Items(i));
            EXPECT_EQ(describe(t.IndexDefs().Items(at)), describe(expectedIndexes.Items(i)));
        }
        // The table opens and is empty.
        t.Open();
        EXPECT_EQ(t.RecordCount(), 0);
    }
}

// The options of the structures and of the engine number their bits
// differently; every combination must map by meaning.
TEST_F(TableCreator, IndexOptionsMapByMeaning)
{
    EXPECT_EQ(kest::engineIndexOptions(kest::idxPrimary | kest::idxUnique), TIndexOptions(::ixPrimary | ::ixUnique));
    EXPECT_EQ(kest::engineIndexOptions(kest::idxCaseInsensitive), TIndexOptions(::ixCaseInsensitive));
    EXPECT_EQ(kest::engineIndexOptions(kest::idxDescending), TIndexOptions(::ixDescending));
    EXPECT_EQ(kest::engineIndexOptions(0), TIndexOptions());
}

// A second run over the same database fails on the first table and leaves
// the database as it was.
TEST_F(TableCreator, CreatingTwiceIsRefusedWholly)
{
    auto db = openDatabase();
    kest::createTable(*db, kest::currentStructure(tblLogRel));
    try {
        kest::createCurrentTables(*db);
        FAIL() << "expected a table-exists error";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), kest::db::errc::TableExists);
    }
    QStringList names;
    db->GetTableNames(names);
    EXPECT_EQ(names, QStringList{tblLogRel});
}
