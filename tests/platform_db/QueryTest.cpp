// Queries: parameters bound as values, result fields, calculated fields on
// results, statements without results.

#include "tests/support/ScratchDatabase.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/sys/CaseFold.h"

using namespace kest::test;
namespace errc = kest::db::errc;

namespace {

// Runs SQL through TQuery and compares the rows, typed values and errors that come back with what
// a small known table must give. The parameterised tests build on this fixture: SetUp creates Req
// with three records, and their expected values follow from those records. A test sets the text,
// binds parameters by name, opens or executes, and closes before the next round. The two
// case-folding tests at the end use the plain scratch database and no table, since they compare
// SQL functions with foldCase in memory.
class Queries : public DriverScratchDatabase {
protected:
    void SetUp() override
    {
        // The base may skip the test. A skip inside a called SetUp only returns from that
        // function, so it has to be checked here before tables are created.
        DriverScratchDatabase::SetUp();
        if (IsSkipped()) {
            return;
        }
        createTable("Req", {{"ID", ftInteger}, {"Title", ftString, 30}, {"Due", ftDate}, {"Cost", ftCurrency}},
                    {{"", "ID", ixPrimary}});
        // Record 3 carries the edge cases: an apostrophe in the title, and a null date and cost.
        fill("Req", {{1, "alpha", QDate(2026, 1, 5), 1.5}, {2, "beta", QDate(2026, 2, 5), 2.25}, {3, "o'brien", QVariant(), QVariant()}});
    }
};

KEST_ON_EVERY_DRIVER(Queries);

TEST_P(Queries, ParametersAreBoundNeverSpliced)
{
    TQuery q;
    q.SetDatabaseName("Work");
    // Record 3 comes in by its title alone, as its null Due satisfies no comparison. Record 2
    // comes in by its date, 5 February against 1 February, and record 1 fails both halves.
    q.SetSQL("SELECT ID, Title, Due FROM Req\nWHERE Title = :title OR Due >= :due ORDER BY ID");
    ASSERT_EQ(q.Params().Count(), 2);
    q.ParamByName("title").SetAsString("o'brien");
    // The parameter is written :due in the text, so this also checks that names are found whatever
    // their case.
    q.ParamByName("DUE").SetAsDate(QDate(2026, 2, 1));
    q.Open();
    EXPECT_EQ(column(q, "ID"), QStringList({"2", "3"}));
    EXPECT_EQ(q.FieldByName("Due")->DataType(), ftDate);
    // Back to ID 2, the first row of the result, whatever row column() left the cursor on.
    q.First();
    EXPECT_EQ(q.FieldByName("Due")->Value(), QVariant(QDate(2026, 2, 5)));
    EXPECT_THROW(q.Edit(), EDatabaseError);
    q.Close();

    // A value that looks like SQL stays a value, also where a backslash
    // would escape the closing quote on a server that reads it so.
    q.SetSQL("UPDATE Req SET Title = :t WHERE ID = :id");
    // The C++ literal holds a single backslash, so the bound text starts with x, a backslash and a
    // quote.
    q.ParamByName("t").SetAsString("x\\'; DROP TABLE Req; --");
    q.ParamByName("id").SetAsInteger(1);
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 1);
    TTable& t = open("Req");
    // The newly opened table stands on ID 1, the record just updated. The count of three then
    // shows that the DROP in the text never ran.
    EXPECT_EQ(t.FieldByName("Title")->AsString(), "x\\'; DROP TABLE Req; --");
    EXPECT_EQ(t.RecordCount(), 3);
}

TEST_P(Queries, AReopenedQueryRunsItsTextAsLastEdited)
{
    // Opened again with other values, then with its lines edited in place:
    // each open runs the text and parameters it has then.
    TQuery q;
    q.SetDatabaseName("Work");
    q.SetSQL("SELECT ID FROM Req\nWHERE ID >= :low ORDER BY ID");
    q.ParamByName("low").SetAsInteger(2);
    q.Open();
    EXPECT_EQ(column(q, "ID"), QStringList({"2", "3"}));
    q.Close();
    // Only the value changes between these two opens. A result kept from the first would still
    // list 2 and 3.
    q.ParamByName("low").SetAsInteger(3);
    q.Open();
    EXPECT_EQ(column(q, "ID"), QStringList({"3"}));
    q.Close();
    // The line is replaced in the list itself, not through SetSQL, so the query has to pick up the
    // edit by itself: high must now be a parameter beside low.
    q.SQL()[1] = "WHERE ID <= :high AND ID >= :low ORDER BY ID DESC";
    ASSERT_EQ(q.Params().Count(), 2);
    q.ParamByName("high").SetAsInteger(2);
    q.ParamByName("low").SetAsInteger(1);
    q.Open();
    EXPECT_EQ(column(q, "ID"), QStringList({"2", "1"}));
    q.Close();
    q.SQL().append("LIMIT :most");
    // Only the new parameter gets a value. The result is right only if high and low keep 2 and 1
    // across the edit: rows 2 and 1, cut to the first.
    q.ParamByName("most").SetAsInteger(1);
    q.Open();
    EXPECT_EQ(column(q, "ID"), QStringList({"2"}));
}

TEST_P(Queries, ExpressionColumnsAndCalculatedFields)
{
    TQuery q;
    q.SetDatabaseName("Work");
    // The colon stands inside a quoted literal, and the doubled quote before it does not end that
    // literal, so no parameter may be found.
    q.SetSQL("SELECT COUNT(*) AS N, MAX(Cost) AS Top, 'it''s :not a param' AS Lit FROM Req");
    EXPECT_EQ(q.Params().Count(), 0);
    q.CreateFieldsFromDefs();
    q.Open();
    EXPECT_EQ(q.FieldByName("N")->DataType(), ftInteger);
    EXPECT_EQ(q.FieldByName("N")->AsInteger(), 3);
    // MAX passes over the null cost of record 3, while COUNT(*) above counts that record.
    EXPECT_DOUBLE_EQ(q.FieldByName("Top")->AsFloat(), 2.25);
    EXPECT_EQ(q.FieldByName("Lit")->AsString(), "it's :not a param");
    q.Close();

    TQuery c;
    c.SetDatabaseName("Work");
    c.SetSQL("SELECT ID, Cost FROM Req ORDER BY ID");
    c.Open();
    c.Close();
    // The hook below reads Cost and Locate needs ID, so both get fields of their own beside the
    // calculated one.
    c.CreateFieldsFromDefs();
    c.CreateField("Doubled", ftFloat, 0, fkCalculated);
    // Costs 1.5 and 2.25 give 3 and 4.5. The null cost reads as 0 through AsFloat, so the third
    // result is 0 and not null.
    c.OnCalcFields = [](TDataSet& ds) { ds.FieldByName("Doubled")->SetAsFloat(ds.FieldByName("Cost")->AsFloat() * 2); };
    c.Open();
    EXPECT_EQ(column(c, "Doubled"), QStringList({"3", "4.5", "0"}));
    EXPECT_TRUE(c.Locate("ID", 2, {}));
    EXPECT_EQ(c.FieldByName("Cost")->DataType(), ftCurrency);
}

// A forward-only query gives the rows and typed values a held one gives,
// one at a time; it refuses to go back rather than give wrong rows, and
// other statements on the connection run while it is half read.
TEST_P(Queries, ForwardOnlyStreamsTheSameRowsAndCannotGoBack)
{
    // Twice is computed, so the comparison of types also covers a column that is not taken
    // straight from the table.
    const QString sql = "SELECT ID, Title, Due, Cost, ID * 2 AS Twice FROM Req ORDER BY ID";
    TQuery held;
    held.SetDatabaseName("Work");
    held.SetSQL(sql);
    held.Open();
    TQuery q;
    q.SetDatabaseName("Work");
    q.SetSQL(sql);
    q.SetForwardOnly(true);
    q.Open();
    // The mode is fixed while the query is open.
    EXPECT_THROW(q.SetForwardOnly(false), EDatabaseError);
    for (int i = 0; i < held.FieldCount(); ++i) {
        EXPECT_EQ(q.Fields(i)->DataType(), held.Fields(i)->DataType()) << i;
    }
    int rows = 0;
    // First is accepted here because the query still stands on its first row. The same call after
    // the loop must throw.
    for (q.First(); !q.Eof(); q.Next()) {
        // Stops the test if the streamed query gives more rows than the held one, before values
        // are read past the end.
        ASSERT_FALSE(held.Eof());
        for (int i = 0; i < held.FieldCount(); ++i) {
            EXPECT_EQ(q.Fields(i)->Value(), held.Fields(i)->Value()) << rows << " " << i;
        }
        ++rows;
        // At this point q has two rows still to deliver, and the second statement must neither
        // fail nor disturb them.
        if (rows == 1) {
            TQuery other;
            other.SetDatabaseName("Work");
            other.SetSQL("SELECT COUNT(*) FROM Req");
            other.Open();
            EXPECT_EQ(other.Fields(0)->AsInteger(), 3);
        }
        held.Next();
    }
    EXPECT_EQ(rows, 3);
    EXPECT_TRUE(held.Eof());
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_THROW(q.Prior(), EDatabaseError);
    EXPECT_THROW(q.Last(), EDatabaseError);
    EXPECT_THROW(q.First(), EDatabaseError);
    q.Close();

    q.SetSQL("SELECT ID FROM Req WHERE ID > 99");
    q.Open();
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.RecordCount(), 0);
}

TEST_P(Queries, ErrorsCarryEngineCodes)
{
    TQuery q;
    q.SetDatabaseName("Work");
    q.SetSQL("SELECT * FROM NoSuchTable");
    expectEngineError(errc::TableNotFound, [&] { q.Open(); });
    q.SetSQL("INSERT INTO Req (ID, Title) VALUES (:id, :t)");
    q.ParamByName("id").SetAsInteger(1);
    q.ParamByName("t").SetAsString("again");
    // ID 1 is already taken in the primary index.
    expectEngineError(errc::KeyViolation, [&] { q.ExecSQL(); });
}

// Conditions fold case in SQL with kest_fold, which every connection of the
// engine has and which folds exactly as the program does in memory;
// SQLite's own lower() changes ASCII letters only.
TEST_F(ScratchDatabase, EveryConnectionFoldsCaseAsTheProgramDoes)
{
    // Keeps the second connection open while the loop reaches it through its alias.
    const auto other = openAgain("Other");
    // Beyond plain ASCII these take in sharp s, the dotted capital I, the Greek sigmas and a
    // capital letter outside the 16-bit range, where simple lowering and folding can part ways.
    const QStringList texts{"Plain ASCII", "Café CRÈME", "Straße GROẞ", "İstanbul", "ΣΊΣΥΦΟΣ",
                            QString::fromUcs4(U"\U0001F600 \U00010400 x"), "ｷｬﾌｪ", ""};
    for (const QString& alias : {QStringLiteral("Work"), QStringLiteral("Other")}) {
        TQuery q;
        q.SetDatabaseName(alias);
        q.SetSQL("SELECT kest_fold(:t) AS F, kest_fold(NULL) AS N");
        for (const QString& text : texts) {
            SCOPED_TRACE((alias + ": " + text).toStdString());
            q.Close();
            q.ParamByName("t").SetAsString(text);
            q.Open();
            EXPECT_EQ(q.FieldByName("F")->AsString(), kest::foldCase(text));
            // A null must stay null and not turn into an empty text.
            EXPECT_TRUE(q.FieldByName("N")->IsNull());
        }
    }
}

// kest_contains(text, part) is instr(kest_fold(COALESCE(text, '')), part) > 0
// for a folded part, on ASCII texts and beyond.
TEST_F(ScratchDatabase, ContainsFoldedMatchesFoldAndInstr)
{
    // The third text begins with the Kelvin sign, which folds to a plain k and so must match
    // "kelvin". In "aaab" the part "aab" starts inside a failed attempt: the search from the first
    // letter breaks at the third, and the match begins at the second.
    const QStringList texts{"Login Page FAILS", "aaab", QString::fromUtf8("\u212Aelvin"), QString::fromUtf8("İstanbul"),
                            QString::fromUtf8("CAFÉ CRÈME"), QString::fromUtf8("Straße"), QString::fromUtf8("abc é"), ""};
    const QStringList parts{"page fails", "aab", "kelvin", "ist", QString::fromUtf8("crème"), "strasse", "abc", "a", ""};
    TQuery q;
    q.SetDatabaseName("Work");
    q.SetSQL("SELECT kest_contains(:t, :p) AS C, instr(kest_fold(COALESCE(:t2, '')), :p2) > 0 AS R, "
             "kest_contains(NULL, :p3) AS N");
    for (const QString& text : texts) {
        for (const QString& part : parts) {
            SCOPED_TRACE((text + " / " + part).toStdString());
            // The part has to be folded by the caller; only the text is folded inside the SQL
            // functions.
            const QString folded = kest::foldCase(part);
            q.Close();
            q.ParamByName("t").SetAsString(text);
            q.ParamByName("t2").SetAsString(text);
            q.ParamByName("p").SetAsString(folded);
            q.ParamByName("p2").SetAsString(folded);
            q.ParamByName("p3").SetAsString(folded);
            q.Open();
            EXPECT_EQ(q.FieldByName("C")->AsInteger(), q.FieldByName("R")->AsInteger());
            EXPECT_EQ(q.FieldByName("C")->AsInteger() != 0, kest::foldCase(text).contains(folded));
            // A null text counts as an empty one, and an empty text contains only the empty part.
            EXPECT_EQ(q.FieldByName("N")->AsInteger() != 0, folded.isEmpty());
        }
    }
}

} // namespace
