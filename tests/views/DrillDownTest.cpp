// Drilling down from a crosstab cell: every cell of a crosstab over real
// work requests turns back into a view of exactly the records it counts or
// sums, whatever the row and column fields hold (blanks, the word "Blank",
// days of date-times, numbers shown rounded, mixed case).

#include "data/settings/Globals.h"
#include "data/tables/KestDB.h"
#include "data/views/Crosstab.h"
#include "data/views/FilterNavigation.h"
#include "data/routines/AppUtils.h"
#include "platform/db/Field.h"
#include "tests/support/ViewClientFixture.h"
#include "views/lists/DrillDown.h"

#include <QTableView>
#include <gtest/gtest.h>

namespace kest::test {
namespace {

// Forty requests, a few of them given awkward values. The helpers build a crosstab, list its grid
// columns and count the records behind a cell, so that a test can compare each cell with its own
// drill-down.
class DrillDown : public ViewClientFixture {
protected:
    DrillDown() : ViewClientFixture(40) {}
    void SetUp() override
    {
        ViewClientFixture::SetUp();
        // Values a drill-down by displayed text gets wrong: empty owners, an
        // owner named "Blank", a state in other case, a number shown rounded.
        TTable log;
        log.SetDatabaseName(LogDatabaseName);
        log.SetTableName(tblLog);
        log.Open();
        // A null variant clears the field. A failed ASSERT leaves only this lambda, but gtest then
        // skips the test body because SetUp had a fatal failure.
        const auto set = [&log](int id, const QString& field, const QVariant& value) {
            ASSERT_TRUE(log.Locate(fld_ID, id, {}));
            log.Edit();
            log.FieldByName(field)->SetValue(value);
            log.Post();
        };
        set(1, fld_OWNER, QVariant());
        set(2, fld_OWNER, QVariant());
        set(3, fld_OWNER, QStringLiteral("Blank"));
        set(4, fld_Est_Effort, 3.333);
        set(5, fld_Est_Effort, QVariant());
        set(6, fld_Est_Effort, QVariant());
        log.Close();
        log.Open();
        // Request 8 gets the state of request 7 in lower case, so one state occurs in two
        // spellings.
        ASSERT_TRUE(log.Locate(fld_ID, 7, {}));
        const QString state = log.FieldByName(fld_STATUS)->AsString();
        set(8, fld_STATUS, state.toLower());
        log.Close();
    }

    // A crosstab over every work request.
    std::unique_ptr<TCrosstab> crosstab(const QString& row, const QString& column, XTabSummaryType type = xtCount,
                                        bool blankAsZero = false)
    {
        auto x = std::make_unique<TCrosstab>();
        x->RowFieldName = row;
        x->ColumnFieldName = column;
        x->SummaryType = type;
        // Counting needs no field. Sums and minimums are taken over the estimate, the same field
        // that drill() adds up.
        x->SummaryFieldName = type == xtCount ? QString() : fld_Est_Effort;
        x->BlankAsZero = blankAsZero;
        x->TotalsColumn = QStringLiteral("Totals");
        x->SetOptions(0);
        // The order matters: the source is prepared, then opened, and only then can Build read its
        // rows.
        prepare(x->SourceDataSet());
        x->SourceDataSet().Open();
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return the crosstab.
        EXPECT_TRUE(x->Build()) << x->BuildError.toStdString();
        return x;
    }
    // The visible fields of the crosstab, in order: the grid's columns.
    static QList<TField*> columns(TCrosstab& x)
    {
        // An index into this list is the column number that BuildCellView takes. Counting a hidden
        // field would shift the columns after it. Index 0 is the row label.
        QList<TField*> fields;
        for (int i = 0; i < x.FieldCount(); ++i) {
            if (x.Fields(i)->Visible()) {
                fields << x.Fields(i);
            }
        }
        return fields;
    }
    // The records of the cell, opened; Sum := their summary field's total.
    int drill(TCrosstab& x, int row, int column, double* sum = nullptr, int* nulls = nullptr)
    {
        TFilterTable view;
        BuildCellView(x, row, column, view);
        view.SetActive(true);
        const int count = view.RecNum();
        // The records are walked only when a total or the blanks are wanted. For a count RecNum is
        // enough.
        if (sum != nullptr || nulls != nullptr) {
            double total = 0;
            int blank = 0;
            for (FirstRec(view); !AtEof(view); NextRec(view)) {
                TField* f = view.FieldByName(fld_Est_Effort);
                // Blanks are counted apart, because a total alone can't tell a blank estimate from
                // a zero.
                blank += f->IsNull() ? 1 : 0;
                total += f->AsFloat();
            }
            if (sum != nullptr) {
                *sum = total;
            }
            if (nulls != nullptr) {
                *nulls = blank;
            }
        }
        view.Close();
        return count;
    }
};

TEST_F(DrillDown, EveryCountCellDrillsDownToExactlyItsCount)
{
    struct Case {
        const char* name;
        QString row;
        QString column;
    };
    const Case cases[] = {
        {"owner by state (blank and 'Blank' owners, mixed-case state)", fld_OWNER, fld_STATUS},
        {"owner by open date (date-times by day)", fld_OWNER, fld_OPEN_DATE},
        {"open date by owner (blank owner column)", fld_OPEN_DATE, fld_OWNER},
        {"estimate by state (3.333 shown as 3.33)", fld_Est_Effort, fld_STATUS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto x = crosstab(c.row, c.column);
        const QList<TField*> fields = columns(*x);
        ASSERT_GT(x->RecNum(), 1);
        int all = 0;
        for (int r = 0; r < x->RecNum(); ++r) {
            ASSERT_TRUE(GotoViewRow(*x, r));
            const QString label = fields[0]->DisplayText();
            int rowTotal = 0;
            for (int col = 1; col < fields.size(); ++col) {
                // Going to the row again for each column keeps the read below independent of where
                // the drill before it left the crosstab.
                ASSERT_TRUE(GotoViewRow(*x, r));
                // The totals column is calculated. Added to rowTotal it would count the row twice,
                // so it is checked on its own after the loop.
                if (fields[col]->Calculated()) {
                    continue;
                }
                const int expected = fields[col]->AsInteger();
                rowTotal += expected;
                EXPECT_EQ(drill(*x, r, col), expected) << "row " << label.toStdString() << ", column "
                                                       << fields[col]->DisplayLabel().toStdString();
            }
            // The row labels and the totals column stand for the whole row.
            EXPECT_EQ(drill(*x, r, 0), rowTotal) << "row " << label.toStdString();
            EXPECT_EQ(drill(*x, r, int(fields.size()) - 1), rowTotal) << "totals of " << label.toStdString();
            all += rowTotal;
        }
        // Each request must be in exactly one cell. One lost or counted twice would change the 40
        // even if each cell agreed with its drill-down.
        EXPECT_EQ(all, 40);
    }
}

TEST_F(DrillDown, BlankRowAndARealBlankValueStayApart)
{
    auto x = crosstab(fld_OWNER, fld_STATUS);
    TField* owner = x->SourceDataSet().FieldByName(fld_OWNER);
    QStringList titles;
    QList<int> counts;
    for (int r = 0; r < x->RecNum(); ++r) {
        ASSERT_TRUE(GotoViewRow(*x, r));
        // Two rows show the same word: one for requests 1 and 2, which have no owner, and one for
        // request 3, whose owner is named "Blank". Only the quotes in the title tell them apart,
        // and the counts must be 2 and 1.
        if (x->Fields(0)->DisplayText() == QLatin1String("Blank")) {
            TFilterTable view;
            titles << BuildCellView(*x, r, 0, view);
            counts << drill(*x, r, 0);
        }
    }
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[0], owner->DisplayLabel() + QStringLiteral(" is Blank"));
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(titles[1], owner->DisplayLabel() + QStringLiteral(" is 'Blank'"));
    EXPECT_EQ(counts[1], 1);
}

TEST_F(DrillDown, SumCellsDrillDownToTheRecordsTheySum)
{
    for (const bool blankAsZero : {false, true}) {
        SCOPED_TRACE(blankAsZero ? "blanks as zeros" : "blanks left out");
        auto x = crosstab(fld_OWNER, fld_STATUS, xtSum, blankAsZero);
        const QList<TField*> fields = columns(*x);
        int records = 0;
        int blanks = 0;
        for (int r = 0; r < x->RecNum(); ++r) {
            for (int col = 1; col < fields.size(); ++col) {
                ASSERT_TRUE(GotoViewRow(*x, r));
                if (fields[col]->Calculated()) {
                    continue;
                }
                // The cell is read before drill() gets the crosstab, so the values belong to row
                // r.
                const bool empty = fields[col]->IsNull();
                const double cell = fields[col]->AsFloat();
                double sum = 0;
                int nulls = 0;
                const int n = drill(*x, r, col, &sum, &nulls);
                EXPECT_DOUBLE_EQ(sum, cell);
                // A cell is empty exactly when no record stands behind it. With blanks as zeros, a
                // cell with only blank estimates holds 0 and is not empty.
                EXPECT_EQ(n == 0, empty);
                records += n;
                blanks += nulls;
            }
        }
        // Left out, the records without an estimate are in no cell; as
        // zeros every record is in one.
        EXPECT_EQ(records, blankAsZero ? 40 : 38);
        // Requests 5 and 6 have no estimate. Left out, they make 40 - 2 = 38 records and no
        // blanks. As zeros, all 40 records are found and 2 of them are blank.
        EXPECT_EQ(blanks, blankAsZero ? 2 : 0);
    }
}

TEST_F(DrillDown, MinimumCellsFindTheRecordsWithThatValueUnderTheSourcesConditions)
{
    auto x = crosstab(fld_STATUS, fld_OWNER, xtMin);
    // The source's own conditions stay below the cell's: here a group of
    // two alternatives that every record with an estimate passes.
    TFilterTable& source = x->SourceDataSet();
    // The crosstab was already built without conditions. The source is closed, given its filters
    // and opened again, and the crosstab is built anew so that its cells follow them.
    source.Close();
    source.Filters.BindDataSet(&source);
    source.Filters.AddRange(fld_Est_Effort, QStringLiteral("0"), QStringLiteral("10"));
    // The negated empty value means "not blank". As an alternative to the range 0 to 10 it also
    // lets through an estimate above 10.
    source.Filters.AddOrValue(fld_Est_Effort, QString())->MatchNot = true;
    source.SetSortOrFilter(true);
    source.Open();
    ASSERT_TRUE(x->Build()) << x->BuildError.toStdString();
    const QList<TField*> fields = columns(*x);
    for (int r = 0; r < x->RecNum(); ++r) {
        for (int col = 1; col < fields.size(); ++col) {
            ASSERT_TRUE(GotoViewRow(*x, r));
            // No record with an estimate stands behind such a cell. The totals column is not
            // skipped here, so where it holds a value it must pass the same check.
            if (fields[col]->IsNull()) {
                continue;
            }
            const double cell = fields[col]->AsFloat();
            double sum = 0;
            const int n = drill(*x, r, col, &sum);
            ASSERT_GT(n, 0);
            // If all n records have the cell's value, their sum is n times that value: a minimum
            // of 2 found in three records gives 6. One record with a larger estimate would make
            // the sum too high.
            EXPECT_DOUBLE_EQ(sum, cell * n);
        }
    }
}

} // namespace
} // namespace kest::test
