// Creating, describing and changing tables; damaged and missing files.

#include "tests/support/ScratchDatabase.h"

#include "platform/db/Catalogue.h"
#include "platform/db/Driver.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"

#include <QFile>

using namespace kest::test;
namespace errc = kest::db::errc;

namespace {

// The fixture's name hides the engine's own Catalogue class inside this file, so tests that need
// the latter must write kest::db::Catalogue in full.
class Catalogue : public DriverScratchDatabase {};
KEST_ON_EVERY_DRIVER(Catalogue);

// Declares one field of each listed type, reads the definitions back through a second table object
// and compares them position by position. Z_Last stands first on purpose: a catalogue that
// returned fields sorted by name would fail at index 0.
TEST_P(Catalogue, EveryFieldTypeReadsBackAsDeclaredInOrder)
{
    const QList<TableField> fields{
        {"Z_Last", ftString, 40, true}, {"Small", ftSmallint}, {"Int", ftInteger, 0, true}, {"Wrd", ftWord},
        {"Flag", ftBoolean}, {"Flt", ftFloat}, {"Money", ftCurrency}, {"Bcd", ftBCD, 4},
        {"D", ftDate}, {"T", ftTime}, {"DT", ftDateTime}, {"Auto", ftAutoInc},
        {"Notes", ftMemo, 240}, {"Data", ftBlob}, {"Pic", ftGraphic}, {"Raw", ftBytes, 16},
    };
    createTable("Everything", fields, {{"", "Int", ixPrimary}, {"ByName", "Z_Last;Small", ixCaseInsensitive | ixDescending}});
    TTable t;
    t.SetDatabaseName("Work");
    // The table was created as "Everything"; the lower-case spelling must still find it.
    t.SetTableName("everything");
    t.FieldDefs().Update();
    ASSERT_EQ(t.FieldDefs().Count(), fields.size());
    for (int i = 0; i < fields.size(); ++i) {
        const TFieldDef& d = t.FieldDefs().Items(i);
        SCOPED_TRACE(fields[i].name.toStdString());
        EXPECT_EQ(d.Name(), fields[i].name);
        EXPECT_EQ(d.DataType(), fields[i].type);
        EXPECT_EQ(d.Size(), fields[i].size);
        EXPECT_EQ(d.Required(), fields[i].required);
    }
    t.IndexDefs().Update();
    ASSERT_EQ(t.IndexDefs().Count(), 2);
    // The primary index was declared with ixPrimary alone and reads back with ixUnique added, so
    // comparing it with the declared options would fail.
    EXPECT_EQ(t.IndexDefs().Items(0), TIndexDef("", "Int", ixPrimary | ixUnique));
    EXPECT_EQ(t.IndexDefs().Items(1), TIndexDef("ByName", "Z_Last;Small", ixCaseInsensitive | ixDescending));
}

// The first row holds zero, 0.0 and false, the second nulls in the same fields, so a driver that
// stores one as the other is caught in either direction.
TEST_P(Catalogue, ValuesRoundTripAndNullIsNotZero)
{
    createTable("Vals", {{"ID", ftInteger}, {"N", ftInteger}, {"F", ftFloat}, {"B", ftBoolean}, {"D", ftDate},
                         {"DT", ftDateTime}, {"S", ftString, 10}, {"M", ftMemo}, {"Blob", ftBlob}},
                {{"", "ID", ixPrimary}});
    // The 160 milliseconds make the later equality check fail if a driver keeps whole seconds
    // only.
    const QDateTime when(QDate(2026, 3, 4), QTime(13, 14, 15, 160));
    // The blob is built with an explicit length of 2 because its first byte is zero; without the
    // length, the literal would end there and give an empty array.
    fill("Vals", {{1, 0, 0.0, false, QDate(1999, 2, 1), when, "abc", "line1\nline2", QByteArray("\x00\x01", 2)},
                  {2, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}});
    TTable& t = open("Vals");
    EXPECT_FALSE(t.FieldByName("N")->IsNull());
    EXPECT_EQ(t.FieldByName("N")->AsInteger(), 0);
    EXPECT_FALSE(t.FieldByName("B")->IsNull());
    EXPECT_EQ(t.FieldByName("D")->Value(), QVariant(QDate(1999, 2, 1)));
    EXPECT_EQ(t.FieldByName("DT")->AsDateTime(), when);
    EXPECT_EQ(t.FieldByName("M")->AsString(), "line1\nline2");
    EXPECT_EQ(t.FieldByName("Blob")->Value().toByteArray(), QByteArray("\x00\x01", 2));
    t.Next();
    for (const char* name : {"N", "F", "B", "D", "DT", "S", "M", "Blob"}) {
        EXPECT_TRUE(t.FieldByName(name)->IsNull()) << name;
    }
}

TEST_P(Catalogue, RenameCopyEmptyDropAndIndexes)
{
    createTable("Src", {{"ID", ftInteger}, {"Name", ftString, 20}}, {{"", "ID", ixPrimary}});
    fill("Src", {{1, "a"}, {2, "b"}});
    kest::db::Catalogue& cat = db_->catalogue();
    // The copy has to come before the rename, since after it no table called Src is left to copy
    // from.
    cat.copyTable("Src", "Copy1");
    cat.renameTable("Src", "Renamed");
    EXPECT_FALSE(cat.tableExists("Src"));
    TTable& copy = open("Copy1");
    EXPECT_EQ(copy.RecordCount(), 2);
    copy.Close();
    // The name is given with a .db suffix, yet must reach the table that was renamed to plain
    // "Renamed".
    TTable& renamed = open("Renamed.db");
    EXPECT_EQ(column(renamed, "Name"), QStringList({"a", "b"}));
    renamed.Close();
    renamed.AddIndex("ByName", "Name", ixUnique);
    QStringList names;
    renamed.GetIndexNames(names);
    // The table also has its primary index, whose name is empty; GetIndexNames leaves that one
    // out.
    EXPECT_EQ(names, QStringList({"ByName"}));
    // Index names are compared without regard to case, so "byname" collides with the existing
    // ByName.
    expectEngineError(errc::IndexExists, [&] { renamed.AddIndex("byname", "Name", {}); });
    renamed.DeleteIndex("ByName");
    // The list still holds "ByName" from the call above, so it ends up empty only if GetIndexNames
    // clears it before filling it.
    renamed.GetIndexNames(names);
    EXPECT_TRUE(names.isEmpty());
    renamed.EmptyTable();
    renamed.Open();
    EXPECT_EQ(renamed.RecordCount(), 0);
    renamed.Close();
    renamed.DeleteTable();
    QStringList tables;
    db_->GetTableNames(tables);
    EXPECT_EQ(tables, QStringList({"Copy1"}));
}

TEST_P(Catalogue, BadNamesAndMissingThingsGiveTheirCodes)
{
    expectEngineError(errc::InvalidName, [&] { createTable("Bad Name", {{"ID", ftInteger}}); });
    // Field names pass the same check as table names. These refused calls must not create Good.
    expectEngineError(errc::InvalidName, [&] { createTable("Good", {{"ID;DROP", ftInteger}}); });
    expectEngineError(errc::InvalidName, [&] { createTable("Good", {{"ID\n", ftInteger}}); });
    expectEngineError(errc::TableNotFound, [&] { open("Missing"); });
    createTable("T", {{"ID", ftInteger}});
    // "t" counts as the existing table "T", because table names differing only in case are the
    // same name.
    expectEngineError(errc::TableExists, [&] { createTable("t", {{"ID", ftInteger}}); });
    expectEngineError(errc::IndexNotFound, [&] { open("T", "NoSuchIndex"); });
}

// Names reach SQL text unquoted: the whole text must be one identifier, a
// line break or blank at either end included.
TEST(PlainIdentifier, TheWholeTextIsLookedAt)
{
    // The name with a zero byte is given its length of 7; otherwise it would be cut to "Peo",
    // which is plain, and the case would test nothing. Digits are accepted after the first
    // character only, and a letter outside ASCII makes the name not plain.
    const struct {
        QString name;
        bool plain;
    } cases[] = {
        {"People", true},       {"_x9", true},          {"Z_Last_2", true},
        {"People\n", false},    {"People\r", false},    {"People\r\n", false},
        {"\nPeople", false},    {" People", false},     {"People ", false},
        {"Peo ple", false},     {"", false},            {"9People", false},
        {"Caf\u00e9", false},   {"People;", false},     {QString::fromLatin1("Peo\0ple", 7), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(kest::db::isPlainIdentifier(c.name), c.plain);
        if (c.plain) {
            // checkedName hands a plain name back unchanged and throws for any other, so it can be
            // used inline while building SQL.
            EXPECT_EQ(kest::db::checkedName(c.name), c.name);
        } else {
            expectEngineError(errc::InvalidName, [&] { kest::db::checkedName(c.name); });
        }
    }
}

TEST_P(Catalogue, MissingIndexIsReportedAsOutOfDate)
{
    createTable("T", {{"ID", ftInteger}, {"Name", ftString, 10}}, {{"ByName", "Name", {}}});
    // Drops the index behind the engine's back, on the raw connection and by its physical name, so
    // the engine still has ByName on record. Opening must then fail even though no index is asked
    // for.
    db_->connection().exec("DROP INDEX kx1");
    expectEngineError(errc::IndexOutOfDate, [&] { open("T"); });
}

// Indexes made by SQL text live only in the database's own catalogue; those
// the engine can order by are listed with the engine's and used by name.
TEST_P(Catalogue, IndexesMadeBySqlTextAreListedAndUsable)
{
    createTable("Items", {{"ID", ftInteger}, {"Name", ftString, 20}, {"Qty", ftInteger}},
                {{"", "ID", ixPrimary}, {"ByQty", "Qty", {}}});
    fill("Items", {{1, "b", 3}, {2, "C", 1}, {3, "a", 2}});
    TQuery sql;
    sql.SetDatabaseName("Work");
    for (const char* text : {"CREATE INDEX ByNameText ON Items (Name, Qty)",
                             "CREATE INDEX NameNoCase ON Items (Name COLLATE NOCASE)",
                             "CREATE UNIQUE INDEX QtyDown ON Items (Qty DESC)",
                             // not an order of all rows, or not one the index options can describe
                             "CREATE INDEX Partial ON Items (Qty) WHERE Qty > 1",
                             "CREATE INDEX Expr ON Items ((Qty + 1))",
                             "CREATE INDEX Mixed ON Items (Name, Qty DESC)"}) {
        sql.SetSQL(text);
        sql.ExecSQL();
    }

    TTable& t = open("Items");
    t.IndexDefs().Update();
    struct Expected {
        const char* name;
        const char* fields;
        TIndexOptions options;
    };
    // The engine's own indexes come first, then the usable ones made by SQL text. Partial, Expr
    // and Mixed must be absent, which the exact count enforces.
    const QList<Expected> expected{{"", "ID", ixPrimary | ixUnique},
                                   {"ByQty", "Qty", {}},
                                   {"ByNameText", "Name;Qty", {}},
                                   {"NameNoCase", "Name", ixCaseInsensitive},
                                   {"QtyDown", "Qty", ixUnique | ixDescending}};
    ASSERT_EQ(t.IndexDefs().Count(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const TIndexDef& d = t.IndexDefs().Items(i);
        SCOPED_TRACE(expected[i].name);
        // The server folds unquoted names to lower case.
        EXPECT_EQ(d.Name().toLower(), QString(expected[i].name).toLower());
        EXPECT_EQ(d.Fields(), expected[i].fields);
        EXPECT_EQ(d.Options(), expected[i].options);
    }

    // Ignoring case, the names run a, b, C, which gives IDs 3, 1, 2. A case-sensitive byte order
    // would put C first and give 2, 3, 1.
    t.SetIndexName("namenocase");
    EXPECT_EQ(column(t, "ID"), QStringList({"3", "1", "2"}));
    // Quantities 3, 2, 1 in descending order belong to IDs 1, 3, 2. The order changes while the
    // table stays open.
    t.SetIndexName("QtyDown");
    EXPECT_EQ(column(t, "ID"), QStringList({"1", "3", "2"}));
    // An index made by SQL text takes up its name just as an engine index does, again regardless
    // of case.
    expectEngineError(errc::IndexExists, [&] { t.AddIndex("QTYDOWN", "Qty", {}); });
    t.Close();
    // QtyDown is still the table's chosen order, so the choice is cleared before that index is
    // deleted.
    t.SetIndexName("");
    t.DeleteIndex("QtyDown");
    // Looks at the database itself, since vanishing from the engine's list alone would not prove
    // that the index was dropped.
    EXPECT_FALSE(db_->connection().physicalIndexExists("QtyDown"));
    QStringList names;
    t.GetIndexNames(names);
    EXPECT_EQ(names.join(',').toLower(), "byqty,bynametext,namenocase");
}

TEST(DamagedFiles, NotADatabaseOrDamagedGivesCorruptFileAndLeavesTheFile)
{
    // The first content has no valid header at all. The second starts with the correct 16-byte
    // SQLite header, zero byte included, and is rubbish after it, so checking the header alone
    // would not detect it.
    for (const QByteArray& content : {QByteArray("this is not a database at all, just some text....").repeated(100),
                                      QByteArray("SQLite format 3\0", 16) + QByteArray(4000, '\x5a')}) {
        TempFolder folder;
        QFile f(folder.file("kestdata.sqlite"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        TDatabase db;
        db.SetDatabaseName("Damaged");
        db.SetDirectory(folder.path());
        expectEngineError(errc::CorruptFile, [&] { db.Open(); });
        QFile check(folder.file("kestdata.sqlite"));
        ASSERT_TRUE(check.open(QIODevice::ReadOnly));
        // A failed open must leave each byte as it was, so that the file can still be examined or
        // repaired.
        EXPECT_EQ(check.readAll(), content);
    }
}

TEST(Sessions, PathsAliasesAndScratchDatabase)
{
    TempFolder a;
    TDatabase named;
    named.SetDatabaseName("Alpha");
    named.SetDirectory(a.path());
    named.CreateDatabase(kest::db::JournalMode::WriteAhead);
    QStringList names;
    Session().GetDatabaseNames(names);
    EXPECT_TRUE(names.contains("Alpha"));
    // Looking up the alias in another case returns the very object opened above, not a second
    // connection to the same file.
    EXPECT_EQ(Session().OpenDatabase("alpha"), &named);

    TTable temp;
    // A directory path serves here in place of an alias. No CreateDatabase call is made for the
    // private directory, yet creating a table there must work and leave a database file.
    temp.SetDatabaseName(Session().PrivateDir());
    temp.SetTableName("Result");
    temp.FieldDefs().Add("X", ftInteger);
    temp.CreateTable();
    EXPECT_TRUE(QFile::exists(Session().PrivateDir() + "/kestdata.sqlite"));
    temp.DeleteTable();
    expectEngineError(errc::FileNotFound, [&] { Session().OpenDatabase("/no/such/dir"); });
}

} // namespace
