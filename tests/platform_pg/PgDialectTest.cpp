// Statements in the older server dialect run on PostgreSQL: the text forms
// one by one, then the table builder's statements and the queries the
// program writes, on the server, read back through the engine.

#include "PgFixture.h"

#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/pg/PgDialect.h"

using namespace kest::db;
using kest::test::PgFixture;
using kest::test::engineCode;

// The translation is text to text, so these cases need no server and do without the fixture. Each
// result is compared whole, which makes blanks, letter case and line ends part of what is checked.
TEST(PgDialect, ServerFormsBecomePostgreSql)
{
    struct Case {
        const char* name;
        const char* sql;
        const char* expected;
    };
    // Some forms change place as well as words: CHARINDEX(value, text) swaps its arguments to
    // become strpos(text, value), and TOP 5 leaves the front and returns as LIMIT 5 at the end. An
    // index hint takes one blank with it, so "Req (index=ByID) Where" becomes "Req Where" with a
    // single blank.
    const Case cases[] = {
        {"index hint", "Select MAX(ID_) from Req (index=ByID) Where Grp_ = ?", "Select MAX(ID_) from Req Where Grp_ = ?"},
        {"index hint with blanks", "Select ID_ from Req (index = ByName)", "Select ID_ from Req"},
        {"charindex", "( CHARINDEX( 'ABC', UPPER(Title_) ) > 0 )", "( strpos(UPPER(Title_), 'ABC') > 0 )"},
        {"charindex value with comma and parenthesis", "CHARINDEX('a,(b', Title_)", "strpos(Title_, 'a,(b')"},
        {"convert", "CONVERT( varchar(30),Qty_ )", "CAST(Qty_ AS VARCHAR(30))"},
        {"top", "SELECT TOP 5 ID_ FROM Req ORDER BY ID_", "SELECT ID_ FROM Req ORDER BY ID_ LIMIT 5"},
        {"server variables", "SELECT @@version, @@MAX_CONNECTIONS",
         "SELECT version(), current_setting('max_connections')::integer"},
        {"clustered key", "ALTER TABLE Req\rADD\rCONSTRAINT REQ_PRIMARY PRIMARY KEY CLUSTERED(ID_)",
         "ALTER TABLE Req\rADD\rCONSTRAINT REQ_PRIMARY PRIMARY KEY(ID_)"},
        {"builder types and a bit default",
         "CREATE TABLE T\r(\r     A_ varchar(30) NULL DEFAULT '',\r     B_ bit NOT NULL DEFAULT 0,\r     C_ money NULL,\r"
         "     D_ datetime NULL,\r     E_ image NULL,\r     F_ int NOT NULL\r)",
         "CREATE TABLE T\r(\r     A_ VARCHAR(30) NULL DEFAULT '',\r     B_ BOOLEAN NOT NULL DEFAULT FALSE,\r     C_ kest_currency NULL,\r"
         "     D_ TIMESTAMP(3) NULL,\r     E_ BYTEA NULL,\r     F_ INTEGER NOT NULL\r)"},
        // Literals and the engine's own SQL stay exactly as they are.
        {"forms inside a literal", "SELECT 'TOP 5 (index=x) @@version CHARINDEX(a, b)' FROM t",
         "SELECT 'TOP 5 (index=x) @@version CHARINDEX(a, b)' FROM t"},
        {"engine text", "SELECT index_name FROM kest_indexes WHERE table_name = ? ORDER BY position",
         "SELECT index_name FROM kest_indexes WHERE table_name = ? ORDER BY position"},
        {"a type word that is a column name elsewhere", "SELECT image, bit FROM t", "SELECT image, bit FROM t"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pg::fromServerDialect(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected)) << c.name;
    }
    // A server variable with no translation is refused with an engine error instead of passing
    // through as it stands.
    EXPECT_EQ(engineCode([] { pg::fromServerDialect(QStringLiteral("SELECT @@TRANCOUNT")); }), errc::EngineError);
}

// GoogleTest does not allow TEST and TEST_F in one suite, so the case that needs a server has a
// suite name of its own.
class PgDialectServer : public PgFixture {};

TEST_F(PgDialectServer, BuilderTablesOpenAsTablesAndTheProgramsQueriesRun)
{
    auto db = database(QStringLiteral("Sql"));
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Sql"));
    q.SetSQL(QStringLiteral("CREATE TABLE Req\r(\r     ID_ int NOT NULL,\r     Title_ varchar(30) NULL DEFAULT '',\r"
                            "     Done_ bit NOT NULL DEFAULT 0,\r     Cost_ money NULL,\r     Due_ datetime NULL,\r"
                            "     Pic_ image NULL,\r     Notes_ text NULL\r,\rCONSTRAINT REQ_PRIMARY PRIMARY KEY CLUSTERED (ID_)\r)"));
    q.ExecSQL();

    TTable t;
    t.SetDatabaseName(QStringLiteral("Sql"));
    t.SetTableName(QStringLiteral("Req"));
    t.Open();
    // What the builder's types must read back as: money as currency, image as a blob, text as a
    // memo. Only the varchar column has a size, its 30 characters.
    const struct { const char* field; TFieldType type; int size; } kinds[] = {
        {"ID_", ftInteger, 0}, {"Title_", ftString, 30}, {"Done_", ftBoolean, 0}, {"Cost_", ftCurrency, 0},
        {"Due_", ftDateTime, 0}, {"Pic_", ftBlob, 0}, {"Notes_", ftMemo, 0},
    };
    ASSERT_EQ(t.FieldCount(), 7);
    for (const auto& k : kinds) {
        EXPECT_EQ(t.FieldDefs().Find(QString::fromLatin1(k.field)).DataType(), k.type) << k.field;
        EXPECT_EQ(t.FieldDefs().Find(QString::fromLatin1(k.field)).Size(), k.size) << k.field;
    }
    for (int id : {1, 2, 3}) {
        t.Append();
        t.FieldByName(QStringLiteral("ID_"))->SetAsInteger(id);
        t.FieldByName(QStringLiteral("Title_"))->SetAsString(QStringLiteral("Printer %1 jam").arg(id));
        // Only row 2 is done, and all three titles contain "jam"; the results expected further
        // down rest on this.
        t.FieldByName(QStringLiteral("Done_"))->SetAsBoolean(id == 2);
        t.Post();
    }
    // The builder's defaults hold for rows written by SQL.
    q.SetSQL(QStringLiteral("INSERT INTO Req (ID_) VALUES (4)"));
    q.ExecSQL();
    // The catalogue knows no index of a table made by text; a field order serves.
    t.SetIndexFieldNames(QStringLiteral("ID_"));
    // The query wrote row 4 while the table was open, and the search must still reach it. The
    // checks below read the current row, hence the ASSERT.
    ASSERT_TRUE(t.FindKey({4}));
    EXPECT_FALSE(t.FieldByName(QStringLiteral("Done_"))->AsBoolean());
    // The default must be a stored false, so null is ruled out separately.
    EXPECT_FALSE(t.FieldByName(QStringLiteral("Done_"))->IsNull());
    EXPECT_EQ(t.FieldByName(QStringLiteral("Title_"))->AsString(), QString());

    // UPPER turns the titles of rows 1 to 3 into PRINTER n JAM, which match; row 4 has an empty
    // title, so the answer is 3 and not 4.
    q.SetSQL(QStringLiteral("Select MAX(ID_) from Req (index=REQ_PRIMARY) Where ( CHARINDEX( 'JAM', UPPER(Title_) ) > 0 )"));
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 3);
    q.Close();
    // The doubled quote keeps the whole value one literal, semicolon and DROP TABLE included. No
    // title contains it, so only Done_ selects a row, and that is row 2.
    q.SetSQL(QStringLiteral("Select ID_ from Req Where ( CHARINDEX( 'X'';DROP TABLE Req;--', Title_ ) > 0 ) OR Done_"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
    q.Close();
    // In descending order the four rows start with 4 and 3; the limit must apply after the sort
    // for the first text to be 4 and the count 2.
    q.SetSQL(QStringLiteral("SELECT TOP 2 CONVERT( varchar(30),ID_ ) AS Txt FROM Req ORDER BY ID_ DESC"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("Txt"))->AsString(), QStringLiteral("4"));
    EXPECT_EQ(q.RecordCount(), 2);
    q.Close();
    q.SetSQL(QStringLiteral("SELECT @@servername AS S, @@version AS V"));
    q.Open();
    EXPECT_TRUE(q.FieldByName(QStringLiteral("V"))->AsString().startsWith(QLatin1String("PostgreSQL")));
    EXPECT_FALSE(q.FieldByName(QStringLiteral("S"))->AsString().isEmpty());
}
