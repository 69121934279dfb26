// The Data Properties dialog's logic over real views of a client's work
// requests: the message code Apply sends for each kind of change, the
// view's changed flags it sets, the fixed first column, the crosstab
// definition's checks, and a failed Apply that puts the view back.

#include "client/app/RecordSets.h"
#include "client/app/WindowMessages.h"
#include "data/settings/Globals.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/views/Crosstab.h"
#include "data/routines/AppUtils.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Field.h"
#include "tests/support/ViewClientFixture.h"
#include "views/lists/ConditionOutline.h"
#include "views/lists/DataPropLogic.h"

#include <gtest/gtest.h>

namespace kest::test {
namespace {

// Holds what the tests share: the list view from the base fixture, a crosstab built on its own
// source, and one condition outline. A test calls load() to tie a logic to either view, edits the
// logic, then calls Apply with a callback that plays the owning window.
class DataPropLogic : public ViewClientFixture {
protected:
    void SetUp() override
    {
        ViewClientFixture::SetUp();
        view_.Filters.BindDataSet(&view_);
        // The sort and the sort-or-filter mode are set before the view is activated. Tests count
        // on exactly this one sort field being there at the start.
        view_.Sorts = {fld_OWNER};
        view_.SetSortOrFilter(true);
        view_.SetActive(true);
        crosstab_.RowFieldName = fld_OWNER;
        crosstab_.ColumnFieldName = fld_STATUS;
        crosstab_.TotalsColumn = QStringLiteral("Totals");
        prepare(crosstab_.SourceDataSet());
        crosstab_.SourceDataSet().Filters.BindDataSet(&crosstab_.SourceDataSet());
        // The source is prepared, bound to its filters and opened before Build is called. If Build
        // fails, the fatal assertion skips the test body, but TearDown still runs.
        crosstab_.SourceDataSet().Open();
        ASSERT_TRUE(crosstab_.Build()) << crosstab_.BuildError.toStdString();
    }
    void TearDown() override
    {
        // The result table has to go before the base fixture is taken down; the crosstab_ member
        // itself is destroyed only after TearDown.
        crosstab_.DeleteResultTable();
        ViewClientFixture::TearDown();
    }
    // Logic loaded for the list view or the crosstab, its conditions in outline_.
    void load(TDataPropLogic& logic, bool crosstab, int flags = 3)
    {
        // A fatal assertion here leaves only load(), so a test goes on after a failed Load. The
        // default flags of 3 include bit 1, which fixes the first column.
        ASSERT_TRUE(
            crosstab ? logic.Load(crosstab_, &crosstab_, flags, {}, QStringLiteral("Owners"))
                     : logic.Load(view_, nullptr, flags, programState().DefaultColumnList, QStringLiteral("Requests")));
        // The conditions come from the table the logic names after Load, so this must follow it.
        // The logic is given the address of the shared outline, and each load() replaces the
        // conditions an earlier logic was using.
        outline_.SetDataSet(logic.RecordSetTable());
        outline_.LoadConditions(FilterItemsOf(logic.RecordSetTable()->Filters));
        logic.Conditions = &outline_;
    }
    // The owner's part of Apply: the view shows its new sorts and conditions.
    static std::function<void(int)> reapply(TFilterTable& view, QList<int>* codes)
    {
        // The view and the code list are captured by reference and pointer and must outlive the
        // callback. The code is noted before Reapply, so the call is on record even if Reapply
        // throws.
        return [&view, codes](int code) {
            codes->append(code);
            view.Reapply();
        };
    }

    TCrosstab crosstab_;
    ConditionOutline outline_;
};

TEST_F(DataPropLogic, ApplySendsTheCodeOfTheChangeAndTouchesNothingElse)
{
    struct Case {
        const char* name;
        bool crosstab;
        std::function<void(TDataPropLogic&, ConditionOutline&)> edit;
        int code;
    };
    // Each row makes one edit or a pair and names the single code expected. Where two kinds of
    // change meet, the wider one wins: filter over sort, crosstab over sort. Choosing record set 3
    // gives anFilter on a list but anCrosstab on a crosstab.
    const Case cases[] = {
        {"column order only", false,
         [](TDataPropLogic& l, ConditionOutline&) { ASSERT_TRUE(l.MoveColumn(2, 1)); }, anColumns},
        {"a sort", false,
         [](TDataPropLogic& l, ConditionOutline&) {
             ASSERT_TRUE(l.AddSortField(fld_PRIORITY, 1));
             // Sort and condition edits come with a change flag that the test sets itself. The
             // column move and SelectRecordSet rows set none, so the logic must notice those
             // alone.
             l.SortsChanged = true;
         },
         anSort},
        {"a filter", false,
         [](TDataPropLogic& l, ConditionOutline& o) {
             auto item = std::make_unique<TFilteritem>();
             item->FieldName = fld_PRIORITY;
             item->append(QString());
             item->MatchNot = true;
             // Adopt takes over the item, so only the pointer it returns may be used from here on.
             // The null target places the condition without relating it to an existing line.
             o.Place(o.Adopt(std::move(item)), nullptr, true);
             l.FiltersChanged = true;
         },
         anFilter},
        {"a filter wins over a sort", false,
         [](TDataPropLogic& l, ConditionOutline&) {
             l.ClearSorts();
             l.FiltersChanged = true;
         },
         anFilter},
        {"the record set of a list", false, [](TDataPropLogic& l, ConditionOutline&) { l.SelectRecordSet(3); },
         anFilter},
        {"the record set of a crosstab", true, [](TDataPropLogic& l, ConditionOutline&) { l.SelectRecordSet(3); },
         anCrosstab},
        {"the table page", true,
         [](TDataPropLogic& l, ConditionOutline&) { l.Table.ColumnField = fld_PRIORITY; }, anCrosstab},
        {"a crosstab's sort and table page", true,
         [](TDataPropLogic& l, ConditionOutline&) {
             l.SortsChanged = true;
             // A sum with no summary field is not valid, yet this row must apply, so
             // SetSummaryType has to pick a field itself.
             l.SetSummaryType(xtSum);
         },
         anCrosstab},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDataPropLogic logic;
        load(logic, c.crosstab);
        TFilterTable& view = c.crosstab ? static_cast<TFilterTable&>(crosstab_) : view_;
        // Taken before the edit, to show later that a pure column change left sorts and conditions
        // alone.
        const QStringList sorts = view.Sorts;
        const int conditions = logic.RecordSetTable()->Filters.Count();
        c.edit(logic, outline_);
        ASSERT_TRUE(logic.CanApply(true));
        // Read before Apply, because a successful Apply clears the pending changes the code is
        // worked out from.
        EXPECT_EQ(logic.ApplyCode(), c.code);
        QList<int> codes;
        QString error;
        ASSERT_EQ(logic.Apply(reapply(view, &codes), &error), TDataPropLogic::arApplied) << error.toStdString();
        // The owner is called exactly once, however many kinds of change were pending.
        EXPECT_EQ(codes, QList<int>{c.code});
        EXPECT_FALSE(logic.HasChanges());
        EXPECT_TRUE(view.GetViewChanged());
        if (c.code == anColumns) {
            EXPECT_EQ(view.Sorts, sorts);
            EXPECT_EQ(logic.RecordSetTable()->Filters.Count(), conditions);
            EXPECT_TRUE(view.ColumnsChanged);
            EXPECT_FALSE(view.SortChanged || view.ConditionsChanged || view.RecordSetChanged);
        }
        if (std::string(c.name) == "the table page") {
            EXPECT_EQ(crosstab_.ColumnFieldName, fld_PRIORITY);
        }
        // The rows share both views, so everything an edit may have touched is put back. Without
        // this the row after "the table page" would start with priority as its column field
        // instead of status.
        view.SetViewChanged(false);
        crosstab_.ColumnFieldName = fld_STATUS;
        crosstab_.SummaryType = xtCount;
        crosstab_.SummaryFieldName.clear();
        view_.Filters.ClearItems();
        view_.Sorts = {fld_OWNER};
        // Index 4 is set again on both tables so that choosing 3 is a real change for a later row.
        ApplyRecordSet(view_, 4);
        ApplyRecordSet(crosstab_.SourceDataSet(), 4);
    }
}

TEST_F(DataPropLogic, EveryKindOfChangeAddsToTheViewsChangedFlags)
{
    // One logic serves both Applies, with no reload and no clearing of flags between them. Apply
    // may therefore only add to the view's flags, never reset those of an earlier change.
    TDataPropLogic logic;
    load(logic, true);
    QList<int> codes;
    logic.Table.ColumnField = fld_PRIORITY;
    ASSERT_EQ(logic.Apply(reapply(crosstab_, &codes), nullptr), TDataPropLogic::arApplied);
    EXPECT_TRUE(crosstab_.RecordSetChanged);
    // A later change of another kind keeps the crosstab's flag set.
    ASSERT_TRUE(logic.AddSortField(fld_OWNER, 1));
    logic.SortsChanged = true;
    ASSERT_EQ(logic.Apply(reapply(crosstab_, &codes), nullptr), TDataPropLogic::arApplied);
    EXPECT_TRUE(crosstab_.SortChanged);
    EXPECT_TRUE(crosstab_.RecordSetChanged);
}

TEST_F(DataPropLogic, ACrosstabOnOneFieldForRowsAndColumnsIsNeverApplied)
{
    TDataPropLogic logic;
    load(logic, true);
    const QString row = crosstab_.RowFieldName;
    const QString column = crosstab_.ColumnFieldName;
    // Lower case shows that the two field names are compared without regard to case.
    logic.Table.ColumnField = row.toLower();
    // A valid sort change is pending as well: an invalid table page must stop the whole Apply, not
    // just its own part. Hence no code is sent and SortChanged stays false.
    logic.SortsChanged = true;
    ASSERT_TRUE(logic.SameRowAndColumn());
    EXPECT_FALSE(logic.CanApply(true));
    QList<int> codes;
    EXPECT_EQ(logic.Apply(reapply(crosstab_, &codes), nullptr), TDataPropLogic::arInvalidTable);
    EXPECT_TRUE(codes.isEmpty());
    EXPECT_EQ(crosstab_.RowFieldName, row);
    EXPECT_EQ(crosstab_.ColumnFieldName, column);
    EXPECT_FALSE(crosstab_.SortChanged);
    // The changes wait to be mended.
    EXPECT_TRUE(logic.HasChanges());
}

TEST_F(DataPropLogic, AFailedApplyPutsTheViewBackAndKeepsTheChanges)
{
    TDataPropLogic logic;
    load(logic, false);
    const QStringList sorts = view_.Sorts;
    const QString index = view_.IndexName();
    const int records = view_.RecNum();
    ASSERT_TRUE(logic.AddSortField(fld_PRIORITY, 1));
    logic.SortsChanged = true;
    // With a sort, a record set and a column change all pending, the code sent is anFilter.
    logic.SelectRecordSet(3);
    // The name is kept because index 1 stands for another column once this one is removed. Index 0
    // would not do, as the first column is fixed under the default flags.
    const QString removed = logic.ShownColumns()[1].Field->FieldName();
    ASSERT_TRUE(logic.RemoveColumn(1));
    QList<int> codes;
    QString error;
    // Throws on the first call only, and after Reapply, so the view already shows the new state
    // and Apply has something real to undo. The second call, made while putting the old state
    // back, succeeds.
    const auto failing = [&](int code) {
        codes << code;
        view_.Reapply();
        if (codes.size() == 1) {
            throw EDatabaseError(QStringLiteral("The disk is full"));
        }
    };
    // The exception does not reach the caller: Apply turns it into arFailed and passes its message
    // out through error.
    EXPECT_EQ(logic.Apply(failing, &error), TDataPropLogic::arFailed);
    EXPECT_EQ(error, QStringLiteral("The disk is full"));
    // The owner was asked once for the new view and once for the old.
    EXPECT_EQ(codes, (QList<int>{anFilter, anFilter}));
    EXPECT_EQ(view_.Sorts, sorts);
    EXPECT_EQ(view_.IndexName(), index);
    EXPECT_EQ(view_.RecNum(), records);
    EXPECT_TRUE(view_.FieldByName(removed)->Visible());
    // The view must not count as changed after the rollback, while the logic below keeps its own
    // three flags so that the user's edits can be applied again.
    EXPECT_FALSE(view_.GetViewChanged());
    EXPECT_TRUE(logic.SortsChanged);
    EXPECT_TRUE(logic.RecordsChanged);
    EXPECT_TRUE(logic.ColumnsChanged);
    // The same changes apply once the owner can show them.
    ASSERT_EQ(logic.Apply(reapply(view_, &codes), &error), TDataPropLogic::arApplied);
    EXPECT_EQ(view_.Sorts.first(), fld_PRIORITY);
    EXPECT_EQ(GetRecordSetIndex(view_), 3);
    EXPECT_TRUE(view_.SortChanged && view_.ConditionsChanged && view_.ColumnsChanged);
    EXPECT_FALSE(view_.FieldByName(removed)->Visible());
}

TEST_F(DataPropLogic, TheFixedFirstColumnStaysFirstAndShown)
{
    // Bit 1 of the flags fixes the first column: 3 & 1 is 1, so it is fixed, and 2 & 1 is 0, so it
    // may move or go.
    for (const int flags : {3, 2}) {
        SCOPED_TRACE(flags);
        const bool fixed = flags & 1;
        TDataPropLogic logic;
        load(logic, false, flags);
        ASSERT_GE(logic.ShownColumns().size(), 3);
        TField* first = view_.Fields(0);
        ASSERT_EQ(logic.ShownColumns()[0].Field, first);
        EXPECT_EQ(logic.RemoveColumn(0), !fixed);
        // Without the fixed column the removal or move just tried has succeeded, so the columns
        // are reloaded to give the next check the original order.
        logic.ReloadColumns();
        EXPECT_EQ(logic.MoveColumn(0, 1), !fixed);
        logic.ReloadColumns();
        // Moving another column onto position 0 is refused too, as it would push the fixed one out
        // of first place.
        EXPECT_EQ(logic.MoveColumn(1, 0), !fixed);
        logic.ReloadColumns();
        logic.ClearColumns();
        // Clearing leaves the fixed column alone in the list, or nothing at all when none is
        // fixed.
        EXPECT_EQ(logic.ShownColumns().size(), fixed ? 1 : 0);
        logic.AddAllColumns();
        EXPECT_EQ(logic.ShownColumns()[0].Field, first);
        EXPECT_TRUE(logic.ColumnChoices().isEmpty());
    }
}

TEST_F(DataPropLogic, TheTablePageNeedsTwoFieldsAndASummaryField)
{
    struct Case {
        const char* name;
        QString row;
        QString column;
        int type;
        QString sumField;
        bool valid;
    };
    // Each row differs from the loaded table, which counts owner by status. A false CanApply
    // therefore comes from an invalid table and not from a lack of changes.
    const Case cases[] = {
        {"owner by priority", fld_OWNER, fld_PRIORITY, xtCount, QString(), true},
        {"equal row and column", fld_OWNER, fld_OWNER, xtCount, QString(), false},
        {"equal without regard to case", fld_OWNER, fld_OWNER.toLower(), xtCount, QString(), false},
        {"no column", fld_OWNER, QString(), xtCount, QString(), false},
        {"sum without a field", fld_OWNER, fld_STATUS, xtSum, QString(), false},
        {"sum of the estimates", fld_OWNER, fld_STATUS, xtSum, fld_Est_Effort, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDataPropLogic logic;
        load(logic, true);
        EXPECT_FALSE(logic.TablePageChanged());
        logic.Table.RowField = c.row;
        logic.Table.ColumnField = c.column;
        logic.SetSummaryType(c.type);
        // Set after SetSummaryType, which may choose a field of its own; in the other order the
        // row "sum without a field" would not test an empty one.
        logic.Table.SummaryField = c.sumField;
        EXPECT_EQ(logic.TableValid(), c.valid);
        EXPECT_EQ(logic.CanApply(true), c.valid);
    }
}

TEST_F(DataPropLogic, SortLinesReadAsTheirOrder)
{
    TDataPropLogic logic;
    load(logic, false);
    ASSERT_EQ(logic.SortFields().size(), 1);
    // Positions count from 1 and -1 appends, so the order becomes priority, owner, status. Adding
    // status a second time is refused, since a field can be sorted on only once.
    ASSERT_TRUE(logic.AddSortField(fld_PRIORITY, 1));
    ASSERT_TRUE(logic.AddSortField(fld_STATUS, -1));
    EXPECT_FALSE(logic.AddSortField(fld_STATUS, -1));
    const QString owner = logic.SortFields()[1].Label;
    const QString status = logic.SortFields()[2].Label;
    // The last line dragged onto the first becomes "Sort by".
    ASSERT_TRUE(logic.MoveSort(3, 1));
    EXPECT_EQ(logic.SortLines()[0], QStringLiteral("Sort by  \"") + status + u'"');
    EXPECT_EQ(logic.SortLines()[2], QStringLiteral("then sort by  \"") + owner + u'"');
    EXPECT_FALSE(logic.MoveSort(4, 1));
    // A view not in sort-or-filter mode shows no sort lines.
    view_.SetSortOrFilter(false);
    // LoadPages reads the view again and drops the edits that were not applied. The view still has
    // owner in Sorts, but with the mode off none is listed.
    logic.LoadPages();
    EXPECT_TRUE(logic.SortFields().isEmpty());
}

} // namespace
} // namespace kest::test
