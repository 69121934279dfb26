// The SQL table builder: its statements, and the tables they make on the
// PostgreSQL test server read back by the engine as the same structure.

#include "NewSite.h"
#include "SqlScratchDatabase.h"
#include "data/tables/TableCreator.h"
#include "data/tables/TableStructures.h"
#include "dbutil/SqlTableBuilder.h"
#include "platform/db/Catalogue.h"
#include "platform/db/Driver.h"
#include "platform/db/FieldDefs.h"
#include "platform/sys/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// A small table with every mapped type, reserved names, an autoincrement key
// and an index over it.
void describeReq(TTableCreate& create)
{
    // The order of these fields is part of the tests: GoldenStatements looks at Fields() 0, 1 and
    // 2 by position, and the read-back test lists the expected kinds in the same order.
    TFieldDefs fields;
    fields.Add(QStringLiteral("_ID"), ftAutoInc);
    fields.Add(QStringLiteral("_Title"), ftString, 30);
    // "Default" and "_Default" would both become Default_ if each simply got its underscore at the
    // end, as "Done" and "_ID" do. kColumns expects "_Default" to be Default_ and the reserved
    // word to become Default_Value_, so the two stay apart.
    fields.Add(QStringLiteral("Default"), ftString, 10);
    fields.Add(QStringLiteral("_Default"), ftSmallint);
    fields.Add(QStringLiteral("Done"), ftBoolean);
    fields.Add(QStringLiteral("Price"), ftCurrency);
    fields.Add(QStringLiteral("Due"), ftDate);
    fields.Add(QStringLiteral("Pic"), ftBlob);
    fields.Add(QStringLiteral("Notes"), ftMemo);
    TIndexDefs indexes;
    // The key is given no name; the statements name it after the table, REQ_PRIMARY.
    indexes.Add(QString(), QStringLiteral("_ID"), ixPrimary | ixUnique);
    indexes.Add(QStringLiteral("Title_IDX"), QStringLiteral("_Title"), ixCaseInsensitive);
    // No options are given here on purpose of the expected result: the index holds the
    // autoincrement field _ID, and that alone must make it unique.
    indexes.Add(QStringLiteral("ID_TITLE"), QStringLiteral("_ID;_Title"), {});
    create.Describe(QStringLiteral("Req"), fields, indexes);
}

// The text stops after the last column, without the closing bracket, so that a test can append
// either the key constraint or just the end. The \r line ends are compared too. Strings get an
// empty default, smallint and bit a 0 with NOT NULL, and the remaining nullable columns no
// default.
const QString kColumns = QStringLiteral(
    "CREATE TABLE Req\r(\r"
    "     ID_ int NOT NULL,\r"
    "     Title_ varchar(30) NULL DEFAULT '',\r"
    "     Default_Value_ varchar(10) NULL DEFAULT '',\r"
    "     Default_ smallint NOT NULL DEFAULT 0,\r"
    "     Done_ bit NOT NULL DEFAULT 0,\r"
    "     Price_ money NULL,\r"
    "     Due_ date NULL,\r"
    "     Pic_ image NULL,\r"
    "     Notes_ text NULL");

} // namespace

TEST(SqlTableBuilder, GoldenStatements)
{
    TTableCreate create;
    describeReq(create);
    EXPECT_EQ(create.CreateTableSQL(true), kColumns + "\r,\rCONSTRAINT REQ_PRIMARY PRIMARY KEY CLUSTERED (ID_)\r)");
    EXPECT_EQ(create.CreateTableSQL(false), kColumns + "\r)");
    // Without the key in CREATE TABLE it comes by ALTER TABLE after the rows;
    // an index over the autoincrement field is unique.
    const QStringList indexes{QStringLiteral("CREATE INDEX TITLE_IDX_\r ON Req (Title_)"),
                              QStringLiteral("CREATE UNIQUE INDEX ID_TITLE_\r ON Req (ID_, Title_)")};
    EXPECT_EQ(create.IndexSQL(true), indexes);
    EXPECT_EQ(create.IndexSQL(false),
              QStringList{QStringLiteral("ALTER TABLE Req\rADD\rCONSTRAINT REQ_PRIMARY PRIMARY KEY CLUSTERED(ID_)")} + indexes);
    // ASSERT rather than EXPECT, because the lines below index into the list.
    ASSERT_EQ(create.Fields().size(), 9);
    EXPECT_TRUE(create.Fields()[0].PrimaryKey);
    EXPECT_TRUE(create.Fields()[0].SinglePrimaryKey);
    EXPECT_TRUE(create.Fields()[1].InIndex);
    // "Default" is in none of the three indexes, so it is the counterpart to _Title, which is in
    // two.
    EXPECT_FALSE(create.Fields()[2].InIndex);
}

TEST(SqlTableBuilder, RefusesTypesWithoutAnSQLType)
{
    TFieldDefs fields;
    fields.Add(QStringLiteral("At"), ftTime);
    TTableCreate create;
    // Describe itself must throw, before any SQL is asked for. No database has been set, so this
    // runs without a server.
    EXPECT_THROW(create.Describe(QStringLiteral("Clock"), fields, TIndexDefs()), ELogicError);
}

TEST(SqlTableBuilder, StatementsRunOnPostgreSQLAndReadBackAsTheStructure)
{
    // Declared before dest and so destroyed after it: the connection is gone before the scratch
    // database is.
    SqlScratchDatabase scratch;
    SKIP_WITHOUT_SQL_SERVER(scratch);
    auto dest = scratch.open(QStringLiteral("Dest"));
    TTableCreate create;
    create.SetDatabase(dest.get());
    describeReq(create);
    // With false the key is left out here and added by CreateDescribedIndexes(false) below. Both
    // calls need the same value, or Req would end up with no key or be given two.
    create.CreateDescribedTable(false);
    // A row before the key: the defaults fill what it leaves out.
    dest->connection().exec(QStringLiteral("INSERT INTO Req (ID_) VALUES (7)"));
    create.CreateDescribedIndexes(false);
    // The index statements as written are valid on the server too.
    for (const QString& sql : create.IndexSQL(true)) {
        // IndexSQL(true) leaves out the ALTER TABLE statement; PostgreSQL would refuse a second
        // primary key on Req.
        dest->connection().exec(sql);
    }

    auto r = kest::db::run(dest->connection(), QStringLiteral("SELECT Title_, Default_, Done_ FROM Req"));
    ASSERT_TRUE(r.row);
    EXPECT_EQ(r.stmt->value(0, ftString).toString(), QString());
    EXPECT_EQ(r.stmt->value(1, ftSmallint).toInt(), 0);
    EXPECT_EQ(r.stmt->value(2, ftBoolean).toBool(), false);
    // PostgreSQL folds the unquoted name Req to req, and contype 'p' marks a primary key.
    r = kest::db::run(dest->connection(), QStringLiteral("SELECT count(*) FROM pg_constraint WHERE conrelid = 'req'::regclass AND contype = 'p'"));
    EXPECT_EQ(r.stmt->int64(0), 1);
    r = {};

    auto info = dest->catalogue().table(QStringLiteral("Req"));
    // ID_ was described as ftAutoInc but comes back as ftInteger, as its column is a plain int.
    // The other eight kinds return as described.
    const QList<TFieldType> kinds{ftInteger, ftString, ftString, ftSmallint, ftBoolean, ftCurrency, ftDate, ftBlob, ftMemo};
    ASSERT_EQ(info->fields.Count(), kinds.size());
    for (int i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(info->fields.Items(i).DataType(), kinds[i]) << info->fields.Items(i).Name().toStdString();
    }
    EXPECT_EQ(info->fields.Items(1).Size(), 30);
    // The engine finds every index by its own name, with its options.
    ASSERT_NE(info->primary(), nullptr);
    EXPECT_EQ(info->primary()->Fields(), "ID_");
    const int title = info->indexes.IndexOf(QStringLiteral("TITLE_IDX_"));
    ASSERT_GE(title, 0);
    // The CREATE INDEX text for TITLE_IDX_ says nothing about case, so this option has to come
    // back through something CreateDescribedIndexes does beyond that text.
    EXPECT_TRUE(info->indexes.Items(title).Options().testFlag(ixCaseInsensitive));
    const int both = info->indexes.IndexOf(QStringLiteral("ID_TITLE_"));
    ASSERT_GE(both, 0);
    EXPECT_TRUE(info->indexes.Items(both).Options().testFlag(ixUnique));

    // Made again: the old table goes, with the engine's records of it.
    create.CreateDescribedTable(true);
    create.CreateDescribedIndexes(true);
    r = kest::db::run(dest->connection(), QStringLiteral("SELECT count(*) FROM Req"));
    // The row with ID_ 7 is gone, which shows that the table was replaced and not kept.
    EXPECT_EQ(r.stmt->int64(0), 0);
    r = {};
    EXPECT_GE(dest->catalogue().table(QStringLiteral("Req"))->indexes.IndexOf(QStringLiteral("TITLE_IDX_")), 0);
}

TEST(SqlTableBuilder, BuildsEveryTableOfTheCurrentStructure)
{
    SqlScratchDatabase scratch;
    SKIP_WITHOUT_SQL_SERVER(scratch);
    kest::tools::useColumnNames();
    auto dest = scratch.open(QStringLiteral("Dest"));
    TTableCreate create;
    create.SetDatabase(dest.get());
    for (const QString& table : kest::structuredTables()) {
        SCOPED_TRACE(table.toStdString());
        const kest::TableSpec structure = kest::currentStructure(table);
        const TFieldDefs fields = kest::engineFieldDefs(structure);
        const TIndexDefs indexes = kest::engineIndexDefs(structure);
        // One builder serves all tables, so each Describe has to replace everything the one before
        // it left; a leftover field would break the count below.
        create.Describe(table, fields, indexes);
        create.CreateDescribedTable(true);
        create.CreateDescribedIndexes(true);
        auto info = dest->catalogue().table(table);
        ASSERT_EQ(info->fields.Count(), fields.Count());
        for (int i = 0; i < fields.Count(); ++i) {
            EXPECT_EQ(info->fields.Items(i).Name(), fields.Items(i).Name());
            // Kinds are compared directly, with no step from ftAutoInc to ftInteger as for Req, so
            // engineFieldDefs has to give kinds that the catalogue reports unchanged.
            EXPECT_EQ(info->fields.Items(i).DataType(), fields.Items(i).DataType()) << fields.Items(i).Name().toStdString();
            if (fields.Items(i).DataType() == ftString) {
                EXPECT_EQ(info->fields.Items(i).Size(), fields.Items(i).Size());
            }
        }
        for (int i = 0; i < indexes.Count(); ++i) {
            const TIndexDef& want = indexes.Items(i);
            // The key is found by its role and compared by its fields, since its name need not
            // match. The other indexes are looked up by name alone.
            if (want.Options().testFlag(ixPrimary)) {
                ASSERT_NE(info->primary(), nullptr);
                EXPECT_EQ(info->primary()->Fields(), want.Fields());
            } else {
                EXPECT_GE(info->indexes.IndexOf(want.Name()), 0) << want.Name().toStdString();
            }
        }
    }
}
