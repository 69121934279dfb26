/*
 * Runs the index check on a real SQLite database and compares what it reports for each index with
 * what was done to the file. The table kest_indexes ties a declared index name to the physical
 * index in the file, and the damage helpers use it to find their target. The fixture builds a
 * fresh, sound table for each test; a test may then damage one index and let check() collect the
 * reports. The last test passes bad paths to SetTableName, which raises its errors before any
 * check is run.
 */
#include "data/tables/IdxUtl.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "tests/support/TestSeams.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// A database in a folder whose name carries a dot, holding table Log with a
// primary and two secondary indexes and a few rows.
class IndexCheck : public ::testing::Test {
protected:
    IndexCheck()
    {
        QDir(folder_.path()).mkdir(QStringLiteral("server.v2"));
        // canonicalPath resolves links in the path of the temporary folder, so that paths reported
        // by the utility can be compared with dir_ as plain text.
        dir_ = QDir(folder_.path()).canonicalPath() + QStringLiteral("/server.v2");
        db_.SetDatabaseName(QStringLiteral("IdxCheck"));
        db_.SetDirectory(dir_);
        db_.CreateDatabase(kest::db::JournalMode::WriteAhead);
        TTable t;
        t.SetDatabaseName(QStringLiteral("IdxCheck"));
        t.SetTableName(QStringLiteral("Log"));
        t.FieldDefs().Add(QStringLiteral("ID"), ftInteger, 0, true);
        t.FieldDefs().Add(QStringLiteral("Owner"), ftString, 20, false);
        t.IndexDefs().Add(QString(), QStringLiteral("ID"), ixPrimary);
        t.IndexDefs().Add(QStringLiteral("OWNER_IDX"), QStringLiteral("Owner"), TIndexOptions());
        t.IndexDefs().Add(QStringLiteral("PRI_IDX"), QStringLiteral("Owner;ID"), TIndexOptions());
        t.CreateTable();
        t.Open();
        // The rows matter: with an empty table, a redefined index would have no entries that could
        // disagree with it.
        for (int i = 1; i <= 3; ++i) {
            t.Append();
            t.FieldByName(QStringLiteral("ID"))->SetValue(i);
            t.FieldByName(QStringLiteral("Owner"))->SetValue(QStringLiteral("U%1").arg(i));
            t.Post();
        }
    }

    // Removes the file index behind a declared index, as a crash or an old
    // tool could leave it.
    void dropFileIndex(const QString& indexName)
    {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("IdxCheck"));
        q.SetSQL(QStringLiteral("SELECT physical FROM kest_indexes WHERE index_name = :N"));
        q.ParamByName(QStringLiteral("N")).SetValue(indexName);
        q.Open();
        const QString physical = q.Fields(0)->AsString();
        // The select is closed first, since SQLite will not drop an index while a read on the same
        // connection is unfinished.
        q.Close();
        // Stops the helper when the name is not declared, before it can send a DROP INDEX with no
        // name. The row in kest_indexes is left in place, so the index stays declared while its
        // physical one is gone.
        ASSERT_FALSE(physical.isEmpty());
        q.SetSQL(QStringLiteral("DROP INDEX ") + physical);
        q.ExecSQL();
    }

    // Redefines the file index behind a declared index without rebuilding
    // it, so its entries no longer match the rows: damage only the
    // integrity check can see.
    void damageFileIndex(const QString& indexName)
    {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("IdxCheck"));
        q.SetSQL(QStringLiteral("SELECT physical FROM kest_indexes WHERE index_name = :N"));
        q.ParamByName(QStringLiteral("N")).SetValue(indexName);
        q.Open();
        const QString physical = q.Fields(0)->AsString();
        q.Close();
        ASSERT_FALSE(physical.isEmpty());
        // SQLite refuses to update sqlite_master unless this is switched on.
        q.SetSQL(QStringLiteral("PRAGMA writable_schema = ON"));
        q.ExecSQL();
        // The new definition sorts by ID descending, while the stored entries are still built from
        // the old columns. Changing the text of the schema does not touch the entries.
        q.SetSQL(QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE INDEX %1 ON Log (ID DESC)' WHERE name = '%1'").arg(physical));
        q.ExecSQL();
        q.SetSQL(QStringLiteral("PRAGMA writable_schema = OFF"));
        q.ExecSQL();
        // The open connection keeps the old definition in memory. Closing and opening makes SQLite
        // read the schema again, and only then do definition and entries disagree.
        db_.Close();
        db_.Open();
    }

    // Returns the reported names and states in the order they arrive, and the overall answer
    // through result. Callers start result at the opposite of what they expect, so a value that
    // was never assigned cannot pass.
    QList<QPair<QString, bool>> check(TIdxUtl& util, bool& result)
    {
        QList<QPair<QString, bool>> seen;
        util.onInfoIdxCheck = [&seen](TIdxUtl*, const QString& name, bool upToDate) { seen.append({name, upToDate}); };
        result = util.CheckIndexes();
        return seen;
    }

    // Declared before the database, and so destroyed after it: the folder is removed once the
    // database object is gone.
    kest::test::TempFolder folder_;
    QString dir_;
    TDatabase db_;
};

} // namespace

// The primary index has no name of its own and is reported as "Primary", ahead of the others in
// the order they were declared.
TEST_F(IndexCheck, AllIndexesUpToDate)
{
    TIdxUtl util;
    util.SetTableName(dir_ + QStringLiteral("/Log.DB"));
    // Only the extension of the file name is dropped; cutting at the first dot would leave a path
    // ending in "/server".
    EXPECT_EQ(util.TableName(), dir_ + QStringLiteral("/Log"));   // the directory's dot stays
    bool result = false;
    const auto seen = check(util, result);
    EXPECT_TRUE(result);
    EXPECT_EQ(seen, (QList<QPair<QString, bool>>{{"Primary", true}, {"OWNER_IDX", true}, {"PRI_IDX", true}}));
}

// One missing index makes the overall answer false, but the check goes on: PRI_IDX, which comes
// after it, is still reported, and as up to date.
TEST_F(IndexCheck, MissingFileIndexIsOutOfDate)
{
    dropFileIndex(QStringLiteral("OWNER_IDX"));
    const auto run = [this](TIdxUtl& util) {
        bool result = true;
        const auto seen = check(util, result);
        EXPECT_FALSE(result);
        EXPECT_EQ(seen, (QList<QPair<QString, bool>>{{"Primary", true}, {"OWNER_IDX", false}, {"PRI_IDX", true}}));
    };
    TIdxUtl byPath;
    byPath.SetTableName(dir_ + QStringLiteral("/log.db"));   // table names compared without regard to case
    run(byPath);

    // The same check, reached through a table object that this test does not open. It is declared
    // before the utility that holds a pointer to it, so it outlives that utility.
    TTable table;
    table.SetDatabaseName(QStringLiteral("IdxCheck"));
    table.SetTableName(QStringLiteral("Log"));
    TIdxUtl byTable;
    byTable.SetTable(&table);
    run(byTable);
}

// The index exists under its right name here, so looking for it is not enough; its entries have to
// be compared with the rows. The other two must not be blamed for it.
TEST_F(IndexCheck, IndexNotMatchingItsRowsIsOutOfDate)
{
    damageFileIndex(QStringLiteral("PRI_IDX"));
    TIdxUtl util;
    util.SetTableName(dir_ + QStringLiteral("/Log"));
    bool result = true;
    const auto seen = check(util, result);
    EXPECT_FALSE(result);
    EXPECT_EQ(seen, (QList<QPair<QString, bool>>{{"Primary", true}, {"OWNER_IDX", true}, {"PRI_IDX", false}}));
}

TEST_F(IndexCheck, BadNamesRaiseTheUtilityErrors)
{
    const struct { const char* name; QString path; int code; QString message; } cases[] = {
        {"no name", "", kest::tutil::InvalidParameters, "Invalid TUVerify parameters"},
        {"no such table", dir_ + "/Nothing.DB", kest::tutil::TableNotFound, "Table not found."},
        {"no database in the folder", folder_.path() + "/Log.DB", kest::tutil::TableNotFound, "Table not found."},
        {"not a plain name", dir_ + "/Log;x.DB", kest::tutil::TableNotFound, "Table not found."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TIdxUtl util;
        // A good name is set first, so the empty TableName at the end shows that a failed call
        // also clears the earlier name.
        util.SetTableName(dir_ + QStringLiteral("/Log"));
        try {
            util.SetTableName(c.path);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const ETUtilityError& e) {
            EXPECT_EQ(e.ErrorCode, c.code);
            EXPECT_EQ(e.Message, c.message);
        }
        EXPECT_TRUE(util.TableName().isEmpty());
    }
    // Looking did not leave a database file where there was none.
    EXPECT_FALSE(QFileInfo::exists(folder_.path() + QStringLiteral("/kestdata.sqlite")));
}
