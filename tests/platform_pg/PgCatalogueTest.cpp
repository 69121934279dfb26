// Structure declared through the engine's catalogue reads back exactly as
// declared, and the engine's table cursor reads and writes rows through
// the driver.

#include "PgFixture.h"

#include "platform/db/Catalogue.h"
#include "platform/db/TableCursor.h"

#include <QDate>

using namespace kest::db;
using kest::test::PgFixture;

// Both tests run against the fixture's own connection, c_. The first creates a table through one
// Catalogue and inspects it through a second connection with a Catalogue of its own, then renames
// the table and drops an index to see those changes arrive there. The second fills a small table
// through a TableCursor and takes that one cursor through ordering, searching, updating and
// deleting, so each step depends on the rows and position the steps before it left.
class PgCatalogueTest : public PgFixture {};

namespace {

// One field for each data type the test covers, with sizes that differ where a type takes one. The
// two memos, 240 and 0, show whether a size is kept or replaced by a default. Only ID_ and Name
// are required, so the flag is compared both ways.
TFieldDefs everyKind()
{
    TFieldDefs f;
    f.Add(QStringLiteral("ID_"), ftAutoInc, 0, true);
    f.Add(QStringLiteral("Name"), ftString, 30, true);
    f.Add(QStringLiteral("Small"), ftSmallint);
    f.Add(QStringLiteral("Whole"), ftInteger);
    f.Add(QStringLiteral("Count"), ftWord);
    f.Add(QStringLiteral("Done"), ftBoolean);
    f.Add(QStringLiteral("Ratio"), ftFloat);
    f.Add(QStringLiteral("Cost"), ftCurrency);
    f.Add(QStringLiteral("Exact"), ftBCD, 4);
    f.Add(QStringLiteral("Due"), ftDate);
    f.Add(QStringLiteral("At"), ftTime);
    f.Add(QStringLiteral("Stamp"), ftDateTime);
    f.Add(QStringLiteral("Notes"), ftMemo, 240);
    f.Add(QStringLiteral("Plain"), ftMemo, 0);
    f.Add(QStringLiteral("Data"), ftBlob, 16);
    f.Add(QStringLiteral("Picture"), ftGraphic, 1);
    f.Add(QStringLiteral("Fixed"), ftBytes, 8);
    f.Add(QStringLiteral("Var"), ftVarBytes, 32);
    return f;
}

} // namespace

TEST_F(PgCatalogueTest, CatalogueReadsBackTheDeclaration)
{
    const TFieldDefs fields = everyKind();
    TIndexDefs indexes;
    indexes.Add(QString(), QStringLiteral("ID_"), ixPrimary);
    indexes.Add(QStringLiteral("ByName"), QStringLiteral("Name"), ixCaseInsensitive | ixDescending);
    // A semicolon separates the columns of an index over several fields.
    indexes.Add(QStringLiteral("ByDue"), QStringLiteral("Due;Whole"), ixUnique);
    // Case-insensitive over text and non-text columns: only the text takes the collation.
    indexes.Add(QStringLiteral("ByNameDue"), QStringLiteral("Name;Due;Notes"), ixCaseInsensitive);
    Catalogue cat(*c_);
    cat.createTable(QStringLiteral("WorkItems"), fields, indexes);

    // A second client, with nothing cached, sees the same structure.
    auto other = connect();
    Catalogue fresh(*other);
    // The lookup is in lower case on purpose: a table is found whatever the case, and its name
    // comes back as declared.
    const auto info = fresh.table(QStringLiteral("workitems"));
    EXPECT_EQ(info->name, QStringLiteral("WorkItems"));
    // Stops the test on a mismatch, since the loop indexes both lists by the same position.
    ASSERT_EQ(info->fields.Count(), fields.Count());
    for (int i = 0; i < fields.Count(); ++i) {
        const TFieldDef& want = fields.Items(i);
        const TFieldDef& got = info->fields.Items(i);
        EXPECT_EQ(got.Name(), want.Name());
        EXPECT_EQ(got.DataType(), want.DataType()) << want.Name().toStdString();
        EXPECT_EQ(got.Size(), want.Size()) << want.Name().toStdString();
        EXPECT_EQ(got.Required(), want.Required()) << want.Name().toStdString();
    }
    // The unnamed primary index is one of the four and comes first, so ByName is at position 1, as
    // declared.
    ASSERT_EQ(info->indexes.Count(), 4);
    EXPECT_EQ(info->indexes.Items(1).Name(), QStringLiteral("ByName"));
    EXPECT_EQ(info->indexes.Items(1).Options(), ixCaseInsensitive | ixDescending);
    EXPECT_EQ(other->tableNames(), QStringList{QStringLiteral("WorkItems")});

    // Structure changes are seen through the schema version, also from the other client.
    const qint64 before = other->schemaVersion();
    cat.renameTable(QStringLiteral("WorkItems"), QStringLiteral("OldItems"));
    EXPECT_NE(other->schemaVersion(), before);
    EXPECT_EQ(other->storedTableName(QStringLiteral("OLDITEMS")), QStringLiteral("OldItems"));
    EXPECT_TRUE(other->storedTableName(QStringLiteral("WorkItems")).isEmpty());
    // The map's key is the index name in lower case. The physical name is fetched before the drop
    // so that the same name can be looked for afterwards.
    const QString physical = fresh.table(QStringLiteral("OldItems"))->physicalIndex.value(QStringLiteral("byname"));
    EXPECT_TRUE(other->physicalIndexExists(physical));
    cat.dropIndex(QStringLiteral("OldItems"), QStringLiteral("ByName"));
    EXPECT_FALSE(other->physicalIndexExists(physical));
}

TEST_F(PgCatalogueTest, TableCursorWalksAndWritesThroughTheDriver)
{
    TFieldDefs fields;
    fields.Add(QStringLiteral("ID_"), ftAutoInc, 0, true);
    fields.Add(QStringLiteral("Name"), ftString, 20);
    fields.Add(QStringLiteral("Due"), ftDate);
    TIndexDefs indexes;
    indexes.Add(QString(), QStringLiteral("ID_"), ixPrimary);
    indexes.Add(QStringLiteral("ByName"), QStringLiteral("Name"), ixCaseInsensitive);
    Catalogue cat(*c_);
    cat.createTable(QStringLiteral("Jobs"), fields, indexes);
    const auto info = cat.table(QStringLiteral("Jobs"));

    TableCursor cur(*c_, info);
    const QStringList names{QStringLiteral("delta"), QStringLiteral("Alpha"), QString(), QStringLiteral("charlie"), QStringLiteral("Bravo")};
    for (const QString& n : names) {
        // The new table's numbers must run from 1 to 5: each is also the day in Due, and later
        // checks rely on charlie, the fourth name, having ID 4 and 4 January.
        const int id = int(cat.nextAutoInc(QStringLiteral("Jobs"), QStringLiteral("ID_")));
        // The null QString becomes an invalid QVariant, which is stored as a null Name.
        cur.insertRow({id, n.isNull() ? QVariant() : QVariant(n), QDate(2024, 1, id)});
    }
    cur.setOrder({OrderColumn{QStringLiteral("Name"), 1, false, true}});
    QStringList seen;
    for (bool ok = cur.first(); ok; ok = cur.next()) {
        seen.append(cur.values().at(1).isValid() ? cur.values().at(1).toString() : QStringLiteral("(null)"));
    }
    // The row without a name sorts ahead of the others.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("(null)"), QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("charlie"),
                                 QStringLiteral("delta")}));
    EXPECT_EQ(cur.recordCount(), 5);

    ASSERT_TRUE(cur.locate({1}, {QStringLiteral("BRA")}, loCaseInsensitive | loPartialKey));
    EXPECT_EQ(cur.values().at(1).toString(), QStringLiteral("Bravo"));
    // The same partial key without loCaseInsensitive finds nothing, as BRA is not how Bravo
    // begins.
    EXPECT_FALSE(cur.locate({1}, {QStringLiteral("BRA")}, loPartialKey));
    ASSERT_TRUE(cur.findKey({QStringLiteral("CHARLIE")}, false));
    EXPECT_EQ(cur.values().at(0).toInt(), 4);
    const TBookmark mark = cur.bookmark();
    const QVector<QVariant> old = cur.values();
    // The new name moves the row from between Bravo and delta to before Alpha in the current
    // order, so the bookmark taken above must find it by something other than its old place or
    // name.
    cur.updateRow(old, {old[0], QStringLiteral("aardvark"), old[2]});
    ASSERT_TRUE(cur.gotoBookmark(mark));
    EXPECT_EQ(cur.values().at(1).toString(), QStringLiteral("aardvark"));
    EXPECT_EQ(cur.values().at(2).toDate(), QDate(2024, 1, 4));
    // Deletes the row the bookmark has just led to; afterwards the bookmark must fail instead of
    // landing on a neighbour.
    cur.deleteRow();
    EXPECT_EQ(cur.recordCount(), 4);
    EXPECT_FALSE(cur.gotoBookmark(mark));
}
