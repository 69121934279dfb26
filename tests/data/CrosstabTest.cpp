// The crosstab: columns per value in typed order, the column limit, blank
// values, summaries and totals, the definition's INI round trip, copies
// and freeing.

#include "FilterTableFixture.h"

#include "data/views/Crosstab.h"
#include "data/views/FilterNavigation.h"
#include "data/routines/FieldRoutines.h"
#include "data/settings/IniMemo.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

namespace kest::test {
namespace {

// Builds crosstabs over small tables and compares the finished result, read back like any other
// data set, with values worked out by hand. A typical test fills Items, lets setUp point a
// TCrosstab at it, sets the summary, calls Build and then reads the outcome through labels, cell
// or cells. The source has to be active before Build, which otherwise throws, so setUp opens it
// first. cell and cells walk the crosstab itself and so move its current record. A derived fixture
// further down does the same over a table renamed to Project, for definitions saved to INI text
// and loaded again.
class CrosstabTest : public DriverFilterTableFixture {
protected:
    // A crosstab over Items, Name by Column (count), options off.
    void setUp(TCrosstab& x, const QString& row, const QString& col)
    {
        // Starts from no options, so that lookup columns and column totals appear only in the
        // tests that ask for them.
        x.SetOptions(0);
        x.SourceDataSet().SetDatabaseName(QStringLiteral("Work"));
        x.SourceDataSet().SetTableName(QStringLiteral("Items"));
        x.SourceDataSet().SetActive(true);
        x.RowFieldName = row;
        x.ColumnFieldName = col;
    }
    // Labels of the value columns, in field order.
    static QStringList labels(TCrosstab& x)
    {
        QStringList l;
        // Field 0 holds the row key, so the value columns begin at 1. The row total is a
        // calculated field and is left out, which keeps the list equal to the distinct column
        // values.
        for (int i = 1; i < x.FieldCount(); ++i) {
            if (!x.Fields(i)->Calculated()) {
                l << x.Fields(i)->DisplayLabel();
            }
        }
        return l;
    }
    // The cell of the row with that key under the column labelled Label (null: empty).
    static QVariant cell(TCrosstab& x, const QString& rowKey, const QString& label)
    {
        // A linear search that returns from inside the loop, so the crosstab is left standing on
        // the row it found. A caller may then read other fields of that same row.
        for (x.First(); !x.Eof(); x.Next()) {
            if (x.Fields(0)->AsString() == rowKey) {
                for (int i = 1; i < x.FieldCount(); ++i) {
                    if (x.Fields(i)->DisplayLabel() == label) {
                        return x.Fields(i)->Value();
                    }
                }
                // An empty cell and a missing column both give an invalid QVariant; the recorded
                // failure is what tells them apart. It does not stop the test.
                ADD_FAILURE() << "no column " << label.toStdString();
                return {};
            }
        }
        ADD_FAILURE() << "no row " << rowKey.toStdString();
        return {};
    }
    void dropItems()
    {
        TTable t;
        t.SetDatabaseName(QStringLiteral("Work"));
        t.SetTableName(QStringLiteral("Items"));
        // DeleteTable runs only when the table is there, so a loop may call this before its first
        // makeItems as well as between passes.
        if (t.Exists()) {
            t.DeleteTable();
        }
    }
    // Lookup table Stage: a, b, c active, z inactive.
    void createLookup()
    {
        TTable t;
        t.SetDatabaseName(QStringLiteral("Work"));
        t.SetTableName(QStringLiteral("Stage"));
        t.FieldDefs().Add(QStringLiteral("Stage"), ftString, 20);
        t.FieldDefs().Add(fld_Inactive, ftSmallint);
        t.CreateTable();
        t.Open();
        // The keys go in out of order, with the inactive z between a and b, so a correct column
        // order cannot come from the order of the records alone.
        for (const auto& [key, inactive] : {std::pair{"a", 0}, {"z", 1}, {"b", 0}, {"c", 0}}) {
            t.Append();
            t.Fields(0)->SetAsString(QString(key));
            t.Fields(1)->SetAsInteger(inactive);
            t.Post();
        }
    }
    // Items: ID, Name, Checked, Qty, Price, Cost, Due, DText.
    static QVariantList item(int id, const QString& name, const QVariant& qty, const QVariant& price = {})
    {
        // The positions follow the columns of Items, so a test can overwrite one by index, as the
        // date test does with 6 for Due. Checked is 0 in each record, which makes it a row field
        // that gathers them all in one row. A price left out is null, not zero.
        return {id, name, 0, qty, price, QVariant(), QVariant(), QString()};
    }
    // Row key -> (column label -> cell) of the whole result, empty cells left out.
    static QMap<QString, QMap<QString, QVariant>> cells(TCrosstab& x)
    {
        // A row without a single filled cell does not appear at all, and the map sorts its keys,
        // so a comparison with it says nothing about the order of rows or columns.
        QMap<QString, QMap<QString, QVariant>> all;
        for (x.First(); !x.Eof(); x.Next()) {
            for (int i = 1; i < x.FieldCount(); ++i) {
                if (!x.Fields(i)->Calculated() && !x.Fields(i)->IsNull()) {
                    all[x.Fields(0)->AsString()][x.Fields(i)->DisplayLabel()] = x.Fields(i)->Value();
                }
            }
        }
        return all;
    }
};
KEST_ON_EVERY_DRIVER(CrosstabTest);

TEST_P(CrosstabTest, ValuesThatDifferOnlyInCaseShareOneRowWithAllTheirRecords)
{
    // Counted and summed by the server per stored value, then merged: the
    // row holds the records of both spellings, blanks as asked.
    makeItems({item(1, "a", 1, 1.0), item(2, "A", 1, 2.0), item(3, "a", 1, QVariant()), item(4, "A", 2, 4.0)});
    // The expected cell is the one under Qty 1, with the prices 1, 2 and a blank: the average is
    // (1 + 2 + 0) / 3 = 1 and the minimum 0 once the blank counts as zero. The record with Qty 2
    // adds only to the source count. That count is 4 when blanks take part, as they do in a count,
    // and 3 when the blank price is skipped.
    const struct {
        const char* name;
        XTabSummaryType type;
        bool blankAsZero;
        double one;
        int sourceCount;
    } cases[] = {
        {"count", xtCount, false, 3, 4},
        {"sum", xtSum, false, 3.0, 3},
        {"minimum, blank as zero", xtMin, true, 0.0, 4},
        {"minimum", xtMin, false, 1.0, 3},
        {"maximum", xtMax, false, 2.0, 3},
        {"average, blank as zero", xtAverage, true, 1.0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCrosstab x;
        setUp(x, "Name", "Qty");
        if (c.type != xtCount) {
            x.SummaryFieldName = "Price";
        }
        x.SummaryType = c.type;
        x.BlankAsZero = c.blankAsZero;
        ASSERT_TRUE(x.Build()) << x.BuildError.toStdString();
        const auto all = cells(x);
        ASSERT_EQ(all.size(), 1);
        // Either spelling may become the label of the merged row, so the comparison ignores case.
        EXPECT_EQ(all.firstKey().toLower(), QStringLiteral("a"));
        EXPECT_DOUBLE_EQ(all.first().value(QStringLiteral("1")).toDouble(), c.one);
        EXPECT_EQ(x.SourceCount, c.sourceCount);
    }
}

TEST_P(CrosstabTest, CellsThatAreNotFiniteNumbersKeepTheirValues)
{
    // An infinity, its negative, and both in one cell, which add up to no
    // number; a NaN beside a 4 (SQLite stores the NaN as text, which its
    // SUM reads as 0), and a NaN alone.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    makeItems({item(1, "a", 1, inf), item(2, "b", 1, -inf), item(3, "c", 1, inf), item(4, "c", 1, -inf),
               item(5, "d", 1, 2.5), item(6, "e", 1, nan), item(7, "e", 1, 4.0), item(8, "f", 1, nan)});
    // A NaN beside a 4 makes the sum and the average NaN. Minimum and maximum treat the NaN as
    // larger than any number, so the minimum is 4 and the maximum NaN.
    const struct {
        XTabSummaryType type;
        double e; // the cell of the NaN and the 4
    } cases[] = {{xtSum, nan}, {xtAverage, nan}, {xtMin, 4.0}, {xtMax, nan}};
    // Grouped by the server, and record by record (a condition every record meets).
    for (const bool byRecord : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(QStringLiteral("type %1%2").arg(int(c.type)).arg(byRecord ? " by record" : "").toStdString());
            TCrosstab x;
            setUp(x, "Name", "Qty");
            if (byRecord) {
                // All eight records have Qty 1, so the condition changes the way the records are
                // read but not which ones are read, and both passes share the same expected
                // values.
                x.SourceDataSet().Filters.AddValue("Qty", "1")->MatchWhole = true;
            }
            x.SummaryFieldName = "Price";
            x.SummaryType = c.type;
            ASSERT_TRUE(x.Build()) << x.BuildError.toStdString();
            const auto all = cells(x);
            EXPECT_EQ(all.value("a").value("1").toDouble(), inf);
            EXPECT_EQ(all.value("b").value("1").toDouble(), -inf);
            ASSERT_TRUE(all.value("c").contains("1"));
            if (c.type == xtSum || c.type == xtAverage) {
                EXPECT_TRUE(std::isnan(all.value("c").value("1").toDouble()));
            }
            EXPECT_DOUBLE_EQ(all.value("d").value("1").toDouble(), 2.5);
            ASSERT_TRUE(all.value("e").contains("1"));
            // A NaN is unequal to itself, so an equality check would fail even on the right
            // result; isnan is needed for it.
            if (std::isnan(c.e)) {
                EXPECT_TRUE(std::isnan(all.value("e").value("1").toDouble())) << all.value("e").value("1").toDouble();
            } else {
                EXPECT_EQ(all.value("e").value("1").toDouble(), c.e);
            }
            EXPECT_TRUE(std::isnan(all.value("f").value("1").toDouble())) << all.value("f").value("1").toDouble();
        }
    }
}

TEST_P(CrosstabTest, ResultLivesInTheScratchDatabaseUnderPositionalNames)
{
    // Values that would be dangerous or invalid as column names stay labels only.
    makeItems({item(1, "a", 1), item(2, "x\"; DROP TABLE--", 1), item(3, "a", 2)});
    TCrosstab x;
    setUp(x, "Qty", "Name");
    ASSERT_TRUE(x.Build()) << x.BuildError.toStdString();
    EXPECT_EQ(x.DatabaseName(), Session().PrivateDir());
    EXPECT_TRUE(x.TableName().startsWith("Xtb"));
    // The value columns are named by position, C1_ and C2_, and the data values reach only the
    // display labels. Code that looks for a value must therefore go by label, since the position
    // of a value depends on the other values present.
    EXPECT_EQ(x.FieldNames(), (QStringList{"Qty", "C1_", "C2_"}));
    EXPECT_EQ(labels(x), (QStringList{"a", "x\"; DROP TABLE--"}));
    EXPECT_EQ(cell(x, "1", "x\"; DROP TABLE--"), QVariant(1));
    EXPECT_EQ(x.SourceCount, 3);

    // The name is kept before the table is dropped, so that a separate TTable can look for it in
    // the private directory afterwards.
    const QString table = x.TableName();
    x.DeleteResultTable();
    TTable probe;
    probe.SetDatabaseName(Session().PrivateDir());
    probe.SetTableName(table);
    EXPECT_FALSE(probe.Exists());
}

TEST_P(CrosstabTest, ColumnLimit)
{
    const struct {
        int values;
        bool builds;
    } cases[] = {{255, true}, {256, false}};
    // Both sides of the limit: 255 names give 255 value columns, which with the row field make 256
    // fields, and one name more makes Build fail. Qty is i % 3, so there are only three rows and
    // the columns alone decide the outcome.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values);
        // The second pass needs another set of records, so the Items of the first one is dropped
        // before makeItems runs again.
        dropItems();
        QList<QVariantList> rows;
        for (int i = 0; i < c.values; ++i) {
            rows << item(i + 1, QString("v%1").arg(i), i % 3);
        }
        makeItems(rows);
        TCrosstab x;
        setUp(x, "Qty", "Name");
        // Too many columns is reported by a false result and a text in BuildError, not by an
        // exception.
        EXPECT_EQ(x.Build(), c.builds);
        if (c.builds) {
            EXPECT_EQ(x.FieldCount(), 256);
            EXPECT_TRUE(x.BuildError.isEmpty());
        } else {
            EXPECT_EQ(x.BuildError, "Maximum of 255 columns exceeded. Attempted to create 256 columns.");
        }
    }
}

TEST_P(CrosstabTest, ColumnsFollowTheTypedOrderOfTheColumnField)
{
    makeItems({item(1, "10", 10), item(2, "9", 9), item(3, "100", 100), item(4, "9", 9)});
    // Name and Qty hold the same digits, so only the field type can change the order: as numbers 9
    // comes before 10 and 100, as text "10" and "100" come before "9".
    const struct {
        const char* field;
        QStringList order;
    } cases[] = {{"Qty", {"9", "10", "100"}}, {"Name", {"10", "100", "9"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        TCrosstab x;
        setUp(x, "Checked", c.field);
        ASSERT_TRUE(x.Build()) << x.BuildError.toStdString();
        EXPECT_EQ(labels(x), c.order);
        // Checked is 0 in all four records, so there is one row, and the two records with 9 are
        // counted in one cell.
        EXPECT_EQ(cell(x, "0", "9"), QVariant(2));
    }
}

TEST_P(CrosstabTest, BlankColumnValues)
{
    makeItems({item(1, "", 1), item(2, "a", 1), item(3, "b", 2)});
    TCrosstab x;
    setUp(x, "Qty", "Name");
    // BlankString becomes the label of the column for records whose column value is blank. That
    // column comes first, before a and b.
    x.BlankString = "(none)";
    ASSERT_TRUE(x.Build());
    EXPECT_EQ(labels(x), (QStringList{"(none)", "a", "b"}));
    EXPECT_EQ(cell(x, "1", "(none)"), QVariant(1));
    // Row 2 has no record with a blank name, so the cell stays empty; a count does not fill it
    // with 0.
    EXPECT_FALSE(cell(x, "2", "(none)").isValid());
}

TEST_P(CrosstabTest, MakeAllColumnsAddsEveryActiveLookupValueAndTheBlankOne)
{
    makeItems({item(1, "b", 1), item(2, "b", 2)});
    createLookup();
    TQuorLookupCache lookups;
    lookups.SetDatabase(db_.get());
    // Only Name has a lookup table. For other fields the handler returns null, which tells the
    // crosstab that there is no list of values to add.
    const auto handler = [&](TTable&, const QString& field) {
        return field.compare("Name", Qt::CaseInsensitive) == 0 ? lookups.GetTableCache("Stage") : nullptr;
    };
    // The data holds only b. With the option the lookup adds a and c, and a blank column comes
    // first; z stays out because it is inactive.
    const struct {
        const char* name;
        XTabOptions options;
        QStringList labels;
    } cases[] = {
        {"without", 0, {"b"}},
        {"with", MakeAllColumns, {"Blank", "a", "b", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCrosstab x;
        setUp(x, "Qty", "Name");
        // Set after setUp, which clears the options.
        x.SetOptions(c.options);
        x.FindTableCache = handler;
        ASSERT_TRUE(x.Build()) << x.BuildError.toStdString();
        EXPECT_EQ(labels(x), c.labels);
        EXPECT_EQ(x.RecordCount(), 2);  // placeholder columns make no rows
        EXPECT_EQ(x.SourceCount, 2);
    }
}

TEST_P(CrosstabTest, SummariesAndTotals)
{
    makeItems({item(1, "a", 1, 1.0), item(2, "a", 1, 2.0), item(3, "b", 1, 4.0), item(4, "a", 2, QVariant()),
               item(5, "b", 2, 0.5)});
    // Row 1 has the prices 1 and 2 under a and 4 under b: a gives the sum 3, the average 1.5, the
    // minimum 1 and the maximum 2, and the row total is 3 + 4 = 7. The blank price of the fourth
    // record leaves 4 source records, or 5 when blanks count as zero.
    const struct {
        const char* name;
        XTabSummaryType type;
        bool blankAsZero;
        double a1, b1;
        int sourceCount;
        bool hasTotals;
        double total1;
    } cases[] = {
        {"sum", xtSum, false, 3.0, 4.0, 4, true, 7.0},
        {"sum, blank as zero", xtSum, true, 3.0, 4.0, 5, true, 7.0},
        {"average", xtAverage, false, 1.5, 4.0, 4, false, 0},
        {"minimum", xtMin, false, 1.0, 4.0, 4, false, 0},
        {"maximum", xtMax, false, 2.0, 4.0, 4, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCrosstab x;
        setUp(x, "Qty", "Name");
        x.SummaryFieldName = "Price";
        x.SummaryType = c.type;
        x.BlankAsZero = c.blankAsZero;
        // Naming the column is enough to get a row total for a sum, even with the options at 0.
        // For average, minimum and maximum the name is set too, yet no such field is made.
        x.TotalsColumn = "Totals";
        ASSERT_TRUE(x.Build()) << x.BuildError.toStdString();
        EXPECT_EQ(x.FieldByName("C1_")->DataType(), ftFloat);
        EXPECT_DOUBLE_EQ(cell(x, "1", "a").toDouble(), c.a1);
        EXPECT_DOUBLE_EQ(cell(x, "1", "b").toDouble(), c.b1);
        EXPECT_EQ(x.SourceCount, c.sourceCount);
        TField* totals = x.FindField("Totals");
        EXPECT_EQ(totals != nullptr, c.hasTotals);
        if (totals != nullptr) {
            x.First();
            EXPECT_DOUBLE_EQ(totals->AsFloat(), c.total1);
            // Hiding a column takes it out of the row total.
            x.FieldByName("C2_")->SetVisible(false);
            // The total is computed from the visible value columns, so the records have to be read
            // again after the change: 7 becomes 3 once the 4 under b is hidden.
            x.Refresh();
            x.First();
            EXPECT_DOUBLE_EQ(totals->AsFloat(), 3.0);
        }
    }
}

TEST_P(CrosstabTest, ARowsTotalShowsAsItsCellsDoWhileItsExportKeepsTheFullValue)
{
    // 1355 / 3 is 451.666..., a value that needs rounding for display. The total is shown as
    // 1452.17, while the export writes the digits the display drops.
    makeItems({item(1, "a", 1, 1000.5), item(2, "b", 1, 1355.0 / 3.0)});
    TCrosstab x;
    setUp(x, "Qty", "Name");
    x.SummaryFieldName = "Price";
    x.SummaryType = xtSum;
    x.TotalsColumn = "Totals";
    ASSERT_TRUE(x.Build()) << x.BuildError.toStdString();
    x.First();
    EXPECT_EQ(x.FieldByName("C1_")->DisplayText(), QStringLiteral("1000.5"));
    EXPECT_EQ(x.FieldByName("C2_")->DisplayText(), QStringLiteral("451.67"));
    EXPECT_EQ(x.FieldByName("Totals")->DisplayText(), QStringLiteral("1452.17"));

    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sums.csv"));
    ASSERT_TRUE(ExportCSVFile(x, path));
    QFile csv(path);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The file ends its lines with CR LF. Empty parts are skipped because the last line break
    // would otherwise leave one, and the header and the single row are then exactly two lines.
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], QStringLiteral("1,1000.5,451.6666666666667,1452.1666666666667"));
}

TEST_P(CrosstabTest, EverySortOrdersTheRowsTheirWalkAndTheirExportAlike)
{
    // Rows a to f and a blank one, Sum of Price by Qty 1 and 2: a 5 and 1,
    // b 2 alone, c an infinity, d an infinity and its negative (no number),
    // e minus infinity, f and the blank row 4 under Qty 2.
    const double inf = std::numeric_limits<double>::infinity();
    // The row totals are a 6, b 2, c infinity, d no number, e minus infinity, and 4 for both f and
    // the blank row. With C1_ hidden only Qty 2 counts: a has 1, f and the blank row 4, and the
    // other four rows have no cell there and come first in row order.
    makeItems({item(1, "b", 1, 2.0), item(2, "a", 1, 5.0), item(3, "a", 2, 1.0), item(4, "c", 1, inf),
               item(5, "d", 1, inf), item(6, "d", 1, -inf), item(7, "e", 1, -inf), item(8, "f", 2, 4.0),
               item(9, "", 2, 4.0)});
    const struct {
        const char* name;
        QStringList sorts;
        const char* hidden;
        QStringList rows;
    } cases[] = {
        {"unsorted, by the row field", {}, "", {"Blank", "a", "b", "c", "d", "e", "f"}},
        {"by the row label, the blank one first", {"Name"}, "", {"Blank", "a", "b", "c", "d", "e", "f"}},
        {"by the totals: no number, then minus infinity up to infinity, the blank row first among equals",
         {"Totals"},
         "",
         {"d", "e", "b", "Blank", "f", "a", "c"}},
        {"by a value column: blank cells, then no number, then the numbers",
         {"C1_"},
         "",
         {"Blank", "f", "d", "e", "b", "a", "c"}},
        {"by a value column with few cells, equal cells in row order",
         {"C2_"},
         "",
         {"b", "c", "d", "e", "a", "Blank", "f"}},
        {"by the totals of the columns shown", {"Totals"}, "C1_", {"b", "c", "d", "e", "a", "Blank", "f"}},
        {"by the totals, then the row label", {"Totals", "Name"}, "C1_", {"b", "c", "d", "e", "a", "Blank", "f"}},
    };
    const QTemporaryDir folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCrosstab x;
        setUp(x, "Name", "Qty");
        x.SummaryFieldName = "Price";
        x.SummaryType = xtSum;
        x.TotalsColumn = "Totals";
        ASSERT_TRUE(x.Build()) << x.BuildError.toStdString();
        if (*c.hidden != 0) {
            // Hidden before Reapply, so that the totals used for sorting are those of the columns
            // still shown.
            x.FieldByName(QString::fromLatin1(c.hidden))->SetVisible(false);
        }
        x.Sorts = c.sorts;
        // Sorts is assigned after Build and takes effect on the finished result here; the crosstab
        // is not built again.
        x.Reapply();

        QStringList walked;
        // The walk uses the navigation functions instead of First and Next, so it sees the rows in
        // the sorted view, and the export below must give the same order.
        for (FirstRec(x); !AtEof(x); NextRec(x)) {
            walked << x.Fields(0)->DisplayText();
        }
        EXPECT_EQ(walked, c.rows);
        const QString path = folder.filePath(QStringLiteral("sorted.csv"));
        ASSERT_TRUE(ExportCSVFile(x, path));
        QFile csv(path);
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
        QStringList exported;
        for (const QString& line :
             QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(1)) {
            // The row label is the text before the first comma, without its quotes. This holds
            // because no label in this data contains a comma or a quote.
            exported << line.section(u',', 0, 0).remove(u'"');
        }
        EXPECT_EQ(exported, c.rows);
    }
}

TEST_P(CrosstabTest, CountColumnsAreIntegersWithRowAndColumnTotals)
{
    makeItems({item(1, "a", 1), item(2, "a", 1), item(3, "b", 1), item(4, "b", 2)});
    TCrosstab x;
    setUp(x, "Name", "Qty");
    x.SetOptions(ColumnTotals);
    x.TotalsColumn = "Totals";
    x.TotalsRow = "ZZ all";
    ASSERT_TRUE(x.Build());
    EXPECT_EQ(x.FieldByName("C1_")->DataType(), ftInteger);
    // The totals row is a record of the crosstab like the others, found by the label given in
    // TotalsRow. Its cells add up each column: 2 + 1 = 3 under Qty 1, and 1 under Qty 2.
    EXPECT_EQ(cell(x, "ZZ all", "1"), QVariant(3));
    EXPECT_EQ(cell(x, "ZZ all", "2"), QVariant(1));
    // This has to be the last call of cell before the total is read, because it leaves the
    // crosstab on row "a", and Totals gives the value of the current row.
    EXPECT_EQ(cell(x, "a", "1"), QVariant(2));
    EXPECT_EQ(x.FieldByName("Totals")->AsInteger(), 2);  // row "a"
    EXPECT_EQ(x.MaxColumn, 1);
}

TEST_P(CrosstabTest, DateTimeColumnsGroupByDay)
{
    const QDate d(2024, 3, 5);
    // The records differ only in Due, at index 6: two times on one day and one on the next.
    // Grouping by day gives two columns, and the first counts 2.
    QVariantList a = item(1, "a", 1), b = item(2, "a", 1), c = item(3, "a", 1);
    a[6] = QDateTime(d, QTime(9, 0));
    b[6] = QDateTime(d, QTime(17, 30));
    c[6] = QDateTime(d.addDays(1), QTime(9, 0));
    makeItems({a, b, c});
    TCrosstab x;
    setUp(x, "Name", "Due");
    ASSERT_TRUE(x.Build());
    EXPECT_EQ(x.ColumnValues.size(), 2);
    // The label is taken from ColumnValues, so the test does not depend on how a date is written.
    EXPECT_EQ(cell(x, "a", x.ColumnValues[0]), QVariant(2));
}

TEST_P(CrosstabTest, CellCountsAddUpToTheSourceRecords)
{
    // Random views of random data: every counted record lands in exactly one cell.
    QRandomGenerator rng(20261214);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        dropItems();
        const int n = 1 + int(rng.bounded(300));
        QList<QVariantList> rows;
        for (int i = 0; i < n; ++i) {
            // About one name in six is blank, so the blank column takes part in the sum as well.
            const QString name = rng.bounded(6) == 0 ? QString() : QString("n%1").arg(rng.bounded(12));
            rows << item(i + 1, name, int(rng.bounded(7)));
        }
        makeItems(rows);
        TCrosstab x;
        setUp(x, "Qty", "Name");
        // Rounds alternate between the whole table, a condition, a sorted
        // view in sort/filter mode whose key list holds the records that
        // pass, and a key range.
        const int mode = round % 4;
        const bool filtered = mode != 0;
        TFilterTable& src = x.SourceDataSet();
        if (mode == 1 || mode == 2) {
            // IDs run from 1 to n without gaps, so the range from 1 to n / 2 holds exactly n / 2
            // records. If n is 1 that is none, and Build must still succeed with a count of 0.
            src.Filters.AddRange("ID", "1", QString::number(n / 2));
            src.Filters.BindDataSet(&src);
            if (mode == 2) {
                src.Sorts = {"Name"};
                src.SetSortOrFilter(true);
            }
        } else if (mode == 3) {
            src.Range = {QString("ID=1=%1").arg(n / 2)};
            src.SetRangeActive(true);
        }
        ASSERT_TRUE(x.Build()) << x.BuildError.toStdString();
        qint64 sum = 0;
        for (x.First(); !x.Eof(); x.Next()) {
            for (int i = 1; i < x.FieldCount(); ++i) {
                // No totals are asked for, so the fields after the first are all value columns and
                // nothing is added twice. An empty cell reads as 0.
                sum += x.Fields(i)->AsInteger();
            }
        }
        const int expected = filtered ? n / 2 : n;
        EXPECT_EQ(x.SourceCount, expected);
        EXPECT_EQ(sum, expected);
    }
}

// Saved definitions: the source view must name a dictionary table of the
// program's own database, so Items is renamed to one.
class CrosstabFileTest : public CrosstabTest {
protected:
    CrosstabFileTest()
    {
        ApplySQLFieldNames();
        LogDatabaseName = QStringLiteral("Work");
    }
    // LogDatabaseName outlives the fixture, so the former value is put back for the tests that run
    // afterwards.
    ~CrosstabFileTest() override { LogDatabaseName = savedDatabase_; }

    void makeProject(const QList<QVariantList>& rows)
    {
        makeItems(rows);
        // The rename comes after makeItems, which creates the table as Items. From here on Items
        // no longer exists, so setUp cannot be used on this data.
        TQuery rename;
        rename.SetDatabaseName("Work");
        rename.SetSQL("alter table Items rename to Project");
        rename.ExecSQL();
    }
    void addProject(const QVariantList& row)
    {
        TTable t;
        t.SetDatabaseName(QStringLiteral("Work"));
        t.SetTableName(QStringLiteral("Project"));
        t.Open();
        t.Append();
        // The values go in by position, so the row must follow the column order that item
        // produces.
        for (int i = 0; i < row.size(); ++i) {
            t.Fields(i)->SetValue(row[i]);
        }
        t.Post();
    }
    void setUpProject(TCrosstab& x, const QString& row, const QString& col)
    {
        x.SetOptions(0);
        x.SourceDataSet().SetDatabaseName(QStringLiteral("Work"));
        x.SourceDataSet().SetTableName(QStringLiteral("Project"));
        x.SourceDataSet().SetActive(true);
        x.RowFieldName = row;
        x.ColumnFieldName = col;
    }

private:
    // Initialised before the constructor body runs, so it holds the value from before the body
    // sets the name to Work. Moving the assignment into the body after that line would lose the
    // old name.
    QString savedDatabase_ = LogDatabaseName;
};
KEST_ON_EVERY_DRIVER(CrosstabFileTest);

TEST_P(CrosstabFileTest, IniRoundTrip)
{
    makeProject({item(1, "a", 1, 1.0), item(2, "b", 2, 2.0), item(3, "a", 3, 4.0)});
    TCrosstab x;
    x.SetOptions(0);
    x.SourceDataSet().SetDatabaseName(QStringLiteral("Work"));
    x.SourceDataSet().SetTableName(QStringLiteral("Project"));
    x.SourceDataSet().SetActive(true);
    x.RowFieldName = "Name";
    x.ColumnFieldName = "Qty";
    // Leaves the records with ID 2 and 3, which is why the loaded crosstab reports a source count
    // of 2.
    x.SourceDataSet().Filters.AddRange("ID", "2", "3");
    x.SummaryFieldName = "Price";
    x.SummaryType = xtMax;
    x.TotalsColumn = "Totals";
    x.TotalsRow = "All";
    x.SetOptions(MakeAllColumns | ColumnTotals);
    TIniMemo doc;
    doc.SetText("");
    x.SaveToIni(doc);
    QStringList keys;
    doc.ReadSectionValues("Crosstab", keys);
    // The first six keys are compared as a list, so their order counts too. The summary type is
    // stored as its number, 4 for xtMax.
    EXPECT_EQ(keys.mid(0, 6), (QStringList{"ColField=Qty", "RowField=Name", "SummaryType=4", "SummaryField=Price",
                                           "TotalsColumn=Totals", "TotalsRow=All"}));
    // Each default passed is the opposite of the expected value, so a missing key fails the check
    // instead of agreeing with it by chance.
    EXPECT_TRUE(doc.ReadBool("Crosstab", "MakeAllColumns", false));
    EXPECT_FALSE(doc.ReadBool("Crosstab", "RowTotals", true));
    EXPECT_TRUE(doc.ReadBool("Crosstab", "ColumnTotals", false));

    TCrosstab y;
    // Loading also builds: the source count and the empty BuildError below come from this call,
    // with no separate Build.
    ASSERT_TRUE(y.LoadFromIni(doc));
    EXPECT_TRUE(y.BuildError.isEmpty()) << y.BuildError.toStdString();
    EXPECT_EQ(y.SourceDataSet().TableName(), "Project");
    EXPECT_EQ(y.SourceDataSet().Filters.Count(), 1);
    EXPECT_EQ(y.SourceCount, 2);
    TIniMemo again;
    again.SetText("");
    y.SaveToIni(again);
    QStringList keysAgain;
    again.ReadSectionValues("Crosstab", keysAgain);
    EXPECT_EQ(keysAgain, keys);

    // Without the option keys all three options are on.
    TIniMemo bare;
    QStringList lines = doc.Lines;
    // Only the option keys are taken out and the rest of the definition stays, so the options seen
    // after loading can come only from the defaults.
    lines.removeIf([](const QString& l) {
        return l.startsWith("MakeAllColumns=") || l.startsWith("RowTotals=") || l.startsWith("ColumnTotals=");
    });
    bare.SetText(lines.join("\r\n"));
    TCrosstab z;
    ASSERT_TRUE(z.LoadFromIni(bare));
    EXPECT_EQ(z.Options(), MakeAllColumns | RowTotals | ColumnTotals);

    // A definition without a source view, or whose source names a table
    // outside the program's own dictionary, is refused.
    TIniMemo empty;
    empty.SetText("");
    TIniMemo foreign;
    foreign.SetText(doc.Text().replace("TableName=Project", "TableName=Secrets"));
    // Each definition gets its own ScriptedBoxes, so exactly one message is expected per refusal.
    // The refusal is a false result plus that message, and the crosstab stays closed.
    for (TIniMemo* bad : {&empty, &foreign}) {
        ScriptedBoxes boxes;
        TCrosstab w;
        EXPECT_FALSE(w.LoadFromIni(*bad));
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_TRUE(boxes.shown()[0].text.contains("may name only the tables of this program's own database"));
        EXPECT_FALSE(w.Active());
    }
}

TEST_P(CrosstabFileTest, SavedResultLayoutFollowsTheColumnValues)
{
    // Columns are named by position; a value added to the data since the
    // save shifts the positions, and the saved layout must still apply to
    // the same values, not to the same positions.
    makeProject({item(1, "x", 1), item(2, "x", 2), item(3, "y", 3), item(4, "x", 3)});
    TCrosstab x;
    setUpProject(x, "Name", "Qty");
    ASSERT_TRUE(x.Build()) << x.BuildError.toStdString();
    ASSERT_EQ(labels(x), (QStringList{"1", "2", "3"}));
    // At this point C1_, C2_ and C3_ stand for 1, 2 and 3. The value 0 added later moves them to
    // C2_, C3_ and C4_, so a layout applied by name would hide 1 instead of 2.
    x.FieldByName("C2_")->SetVisible(false);
    x.FieldByName("C3_")->SetIndex(1);
    x.SetTitle("Quantities by name");
    TIniMemo doc;
    doc.SetText("");
    x.SaveToIni(doc);

    addProject(item(5, "y", 0));
    TCrosstab y;
    ASSERT_TRUE(y.LoadFromIni(doc));
    ASSERT_TRUE(y.BuildError.isEmpty()) << y.BuildError.toStdString();
    QStringList shown;
    for (int i = 1; i < y.FieldCount(); ++i) {
        if (y.Fields(i)->Visible()) {
            shown << y.Fields(i)->DisplayLabel();
        }
    }
    // "2" stays hidden, "3" keeps its place before "1", and the new value
    // "0" was not among the saved columns.
    EXPECT_EQ(shown, (QStringList{"3", "1"}));
    EXPECT_EQ(cell(y, "x", "3"), QVariant(1));
    EXPECT_EQ(y.GetTitle(), "Quantities by name");
    // VisibleColumns holds the labels of the shown columns in their order, not the positional
    // names.
    EXPECT_EQ(y.VisibleColumns, (QStringList{"3", "1"}));
}

TEST_P(CrosstabTest, CopyHasAResultTableOfItsOwn)
{
    makeItems({item(1, "a", 1, 1.0), item(2, "a", 1, 2.0), item(3, "b", 2, 4.0), item(4, "b", 1, QVariant())});
    TCrosstab original;
    setUp(original, "Qty", "Name");
    // Leaves out the fourth record. The other three have prices, so the source count is 3 although
    // blanks count as zero.
    original.SourceDataSet().Filters.AddRange("ID", "1", "3");
    original.SummaryFieldName = "Price";
    original.SummaryType = xtSum;
    original.TotalsColumn = "Totals";
    original.BlankAsZero = true;
    ASSERT_TRUE(original.Build()) << original.BuildError.toStdString();
    // A setting on a field of the source view, not of the result; the copy has to carry it over
    // along with the filters.
    original.SourceDataSet().FieldByName("Name")->SetDisplayLabel("Stage");
    // Changed after the build: only a copy that builds afresh sees it.
    TQuery change;
    change.SetDatabaseName("Work");
    change.SetSQL("update Items set Price = 10 where ID = 1");
    change.ExecSQL();

    // An open original lends its result; a closed one makes the copy build.
    const struct {
        // Before the update the cell is 1 + 2 = 3, after it 10 + 2 = 12. The value in the copy
        // therefore shows whether it took over the finished result or read the source again.
        bool open;
        double a1;
    } cases[] = {{true, 3.0}, {false, 12.0}};
    for (const auto& [open, a1] : cases) {
        SCOPED_TRACE(open ? "open original" : "closed original");
        original.SetActive(open);
        TCrosstab copy;
        ASSERT_TRUE(copy.CopyFrom(original)) << copy.BuildError.toStdString();
        EXPECT_TRUE(copy.Active());
        EXPECT_NE(copy.TableName(), original.TableName());
        EXPECT_EQ(copy.DatabaseName(), original.DatabaseName());
        EXPECT_EQ(copy.SummaryType, xtSum);
        EXPECT_TRUE(copy.BlankAsZero);
        EXPECT_EQ(copy.SourceDataSet().Filters.Count(), 1);
        EXPECT_TRUE(copy.SourceDataSet().Active());
        EXPECT_EQ(copy.SourceDataSet().FieldByName("Name")->DisplayLabel(), "Stage");
        EXPECT_EQ(copy.SourceCount, 3);
        EXPECT_EQ(labels(copy), (QStringList{"a", "b"}));
        EXPECT_DOUBLE_EQ(cell(copy, "1", "a").toDouble(), a1);
        EXPECT_DOUBLE_EQ(cell(copy, "2", "b").toDouble(), 4.0);
        ASSERT_NE(copy.FindField("Totals"), nullptr);
        copy.First();
        EXPECT_DOUBLE_EQ(copy.FieldByName("Totals")->AsFloat(), a1);

        // Changing or dropping the copy leaves the original's table alone.
        const QString copyTable = copy.TableName();
        copy.DeleteResultTable();
        // In the second pass the original is still closed here. It opens its own table again and
        // finds both rows, although the table of the copy has just been dropped.
        original.SetActive(true);
        EXPECT_EQ(original.RecordCount(), 2);
        TTable probe;
        probe.SetDatabaseName(Session().PrivateDir());
        probe.SetTableName(copyTable);
        EXPECT_FALSE(probe.Exists());
    }
}

TEST_P(CrosstabTest, CopyReplacesTheResultTableItHad)
{
    makeItems({item(1, "a", 1), item(2, "b", 2)});
    TCrosstab original, copy;
    setUp(original, "Qty", "Name");
    // Rows and columns are swapped against the original, so the name of field 0 shows afterwards
    // whose definition the copy holds.
    setUp(copy, "Name", "Qty");
    ASSERT_TRUE(original.Build());
    ASSERT_TRUE(copy.Build());
    // Read before CopyFrom, which gives the copy another table and with it another name.
    const QString before = copy.TableName();
    ASSERT_TRUE(copy.CopyFrom(original));
    TTable probe;
    probe.SetDatabaseName(Session().PrivateDir());
    probe.SetTableName(before);
    EXPECT_FALSE(probe.Exists());
    EXPECT_EQ(copy.Fields(0)->FieldName(), "Qty");
}

TEST_P(CrosstabTest, FreeCrosstabDropsTheResultAndClearsThePointer)
{
    makeItems({item(1, "a", 1)});
    auto* x = new TCrosstab;
    setUp(*x, "Qty", "Name");
    ASSERT_TRUE(x->Build());
    // The name has to be read now: after FreeCrosstab the pointer is null and there is nothing
    // left to ask.
    const QString table = x->TableName();
    FreeCrosstab(x);
    EXPECT_EQ(x, nullptr);
    TTable probe;
    probe.SetDatabaseName(Session().PrivateDir());
    probe.SetTableName(table);
    EXPECT_FALSE(probe.Exists());
    FreeCrosstab(x);  // a null pointer is left alone
    EXPECT_EQ(x, nullptr);
}

TEST_P(CrosstabTest, TryBuildReportsTheFailureAWindowShows)
{
    QList<QVariantList> rows;
    // 256 different names exceed the column limit, while Qty is 1 throughout and gives a single
    // column. The same data thus serves the success and the failure.
    for (int i = 0; i < 256; ++i) {
        rows << item(i + 1, QString("v%1").arg(i), 1);
    }
    makeItems(rows);
    const struct {
        const char* column;
        bool builds;
    } cases[] = {{"Qty", true}, {"Name", false}, {"Missing", false}};
    // A column field that does not exist is reported in the same way as too many columns: a false
    // result and a filled failure, with no exception.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        TCrosstab x;
        setUp(x, "ID", c.column);
        TCrosstabFailure failure;
        EXPECT_EQ(TryBuildCrosstab(x, &failure), c.builds);
        if (c.builds) {
            EXPECT_TRUE(failure.Caption.isEmpty());
        } else {
            EXPECT_EQ(failure.Caption, "Cannot Create Crosstab");
            EXPECT_EQ(failure.Text, x.BuildError);
            EXPECT_FALSE(failure.Text.isEmpty());
            EXPECT_EQ(failure.HelpContext, 644);
        }
        // The failure argument may be left out; the result is the same, and the build can be
        // repeated on the same crosstab.
        EXPECT_EQ(TryBuildCrosstab(x), c.builds);  // without a failure to fill
    }
    TCrosstab inactive;
    // A source that is not active is not turned into a failure text; the exception passes through
    // to the caller.
    EXPECT_THROW((void)TryBuildCrosstab(inactive), EDatabaseError);
}

TEST_P(CrosstabTest, SummarisesOnlyTheViewsRecords)
{
    // With a server the range and the conditions it can test pick the
    // records it sends; memory tests the rest.
    makeItems({item(1, "banana", 3, 2.5), item(2, "kiwi", 30, 2.5), item(3, "plum", 5, 1.0), item(4, "Apple", 7, 9.0),
               item(5, "fig", 8, 2.5), item(6, "pear", 100, 3.0), item(7, "kiwi", 40, 3.0), item(8, "banana", 60, 1.0)});
    // setUp is not used here, because the range and the conditions are put in place before the
    // source is opened.
    TCrosstab x;
    x.SetOptions(0);
    TFilterTable& src = x.SourceDataSet();
    src.SetDatabaseName("Work");
    src.SetTableName("Items");
    // Qty from 1 to 50 as a range; (Name has "an" OR Price shows "2.5"),
    // where the price test runs in memory only.
    src.Range = {"Qty=1=50"};
    src.SetRangeActive(true);
    src.Filters.AddValue("Name", "an");
    // Kiwi and fig have no "an" in their names and come in by price alone, so the name condition
    // by itself must not exclude a record. With the range, banana with Qty 3, kiwi with 30 and fig
    // with 8 remain.
    src.Filters.AddOrValue("Price", "2.5")->MatchWhole = true;
    src.SetActive(true);
    x.RowFieldName = "Name";
    x.ColumnFieldName = "Price";

    const struct {
        XTabSummaryType type;
        QMap<QString, QMap<QString, QVariant>> expected;
    } cases[] = {
        {xtCount, {{"banana", {{"2.5", 1}}}, {"fig", {{"2.5", 1}}}, {"kiwi", {{"2.5", 1}}}}},
        {xtSum, {{"banana", {{"2.5", 3}}}, {"fig", {{"2.5", 8}}}, {"kiwi", {{"2.5", 30}}}}},
    };
    // The same crosstab is built again with another summary, so nothing of the earlier result may
    // remain in the cells or in the source count.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        x.SummaryType = c.type;
        x.SummaryFieldName = c.type == xtCount ? QString() : QStringLiteral("Qty");
        ASSERT_TRUE(x.Build()) << x.BuildError.toStdString();
        EXPECT_EQ(x.SourceCount, 3);
        // QVariant compares numbers by value, so the expected integers match whether a cell holds
        // an integer or a floating-point number.
        EXPECT_EQ(cells(x), c.expected);
    }

    // Without the conditions the range alone decides: kiwi at 3.0 (Qty 40) counts.
    src.Filters.FreeItems();
    x.SummaryType = xtCount;
    ASSERT_TRUE(x.Build()) << x.BuildError.toStdString();
    EXPECT_EQ(x.SourceCount, 6);
    EXPECT_EQ(cells(x)["kiwi"], (QMap<QString, QVariant>{{"2.5", 1}, {"3", 1}}));
}

TEST_P(CrosstabTest, InactiveSourceRaises)
{
    // The source has no table and is never opened. Build throws for that, unlike the failures it
    // reports through BuildError.
    TCrosstab x;
    EXPECT_THROW((void)x.Build(), EDatabaseError);
}

} // namespace
} // namespace kest::test
