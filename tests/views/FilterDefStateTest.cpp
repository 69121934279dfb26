// The condition dialog's logic on a real table: targets and their
// selection, enabling, the simple form, and what OK stores or refuses.

#include "data/views/FilterList.h"
#include "tests/support/ScratchDatabase.h"
#include "views/lists/FilterDefState.h"

#include "platform/db/Field.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace kest::test;

namespace {

// Each test gets a fresh scratch table whose columns differ in type, and add() builds the list of
// conditions the dialog state works on. A test calls Begin with that list and a field, changes the
// state's public members as the dialog's controls would, then reads the answers or calls Apply and
// looks at Copy(). Passing a null item to Begin asks for a new condition; passing one from the
// list edits it.
class FilterDefStateTest : public ScratchDatabase {
protected:
    void SetUp() override
    {
        ScratchDatabase::SetUp();
        // One column for each kind of range check used below: text, two integer types, currency
        // and date.
        createTable(QStringLiteral("Reqs"), {{"Status", ftString, 20},
                                             {"Urgent", ftSmallint},
                                             {"Hours", ftInteger},
                                             {"Cost", ftCurrency},
                                             {"Opened", ftDate}});
        table_ = &open(QStringLiteral("Reqs"));
    }
    TField* field(const char* name) { return table_->FieldByName(QString::fromUtf8(name)); }
    // The order of calls and the levels make the outline: a condition belongs to the nearest
    // earlier one with a smaller level, so A at 1 followed by B at 2 makes B a sub-condition of A.
    TFilteritem* add(const char* value, int level)
    {
        auto item = std::make_unique<TFilteritem>();
        item->FieldName = QStringLiteral("Status");
        item->Field = field("Status");
        item->append(QString::fromUtf8(value));
        item->Level = level;
        // The list takes the plain pointer before the move empties item.
        items_.append(item.get());
        store_.push_back(std::move(item));
        return store_.back().get();
    }

    TTable* table_ = nullptr;
    // Owns the conditions; items_ holds plain pointers to them. Clearing items_ therefore frees
    // nothing, and being declared first, store_ outlives it.
    std::vector<std::unique_ptr<TFilteritem>> store_;
    TFilterItems items_;
};

} // namespace

// The outline is A with B and D under it, C under B, and then E. Editing B leaves out B and C,
// since a condition cannot be placed inside its own group. D follows B on the same level, so its
// place reads as OR after B, row 2 of the box. B is the first under A, so it reads as AND with A.
TEST_F(FilterDefStateTest, OffersTargetsOutsideTheEditedGroupAndSelectsItsPlace)
{
    add("A", 1);
    add("B", 2);
    add("C", 3);
    add("D", 2);
    add("E", 1);
    struct Case {
        const char* name;
        int edited;
        QStringList box;
        // Counts the blank row at the top as 0, so 1 is the first condition offered.
        int selected;
        bool asAnd;
    };
    const Case cases[] = {
        {"top condition after another", 4, {"", "Status = A", "Status = B", "Status = C", "Status = D"}, 1, false},
        {"first sub-condition", 1, {"", "Status = A", "Status = D", "Status = E"}, 1, true},
        {"second sub-condition", 3, {"", "Status = A", "Status = B", "Status = C", "Status = E"}, 2, false},
        {"first of all", 0, {"", "Status = E"}, 0, true},
    };
    for (const Case& c : cases) {
        FilterDefState state;
        TFilteritem* item = items_.at(c.edited);
        state.Begin(items_, field("Status"), false, -1, item);
        EXPECT_EQ(state.FilterBoxTexts(), c.box) << c.name;
        EXPECT_EQ(state.FilterBoxIndex, c.selected) << c.name;
        EXPECT_EQ(state.AndSelected(), c.asAnd) << c.name;
        // Begin takes the pointer by reference, so this shows that editing neither swaps the item
        // for a new one nor moves it in the list.
        EXPECT_EQ(item, items_.at(c.edited)) << c.name;
    }
}

// Index -1 stands for the last condition. With two in the list that is index 1, which is row 2
// after the blank row; index 0 is row 1.
TEST_F(FilterDefStateTest, NewConditionTargetsTheLastOrTheIndexedCondition)
{
    add("A", 1);
    add("B", 2);
    for (const auto& [index, selected] : {std::pair{-1, 2}, std::pair{0, 1}}) {
        FilterDefState state;
        state.ChangeMode = true;
        TFilteritem* item = nullptr;
        state.Begin(items_, field("Hours"), false, index, item);
        // Stops here if Begin made no condition, because the checks below read through the
        // pointer.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(state.FilterBoxIndex, selected);
        EXPECT_TRUE(state.AndSelected());
        EXPECT_EQ(item->FieldName, "Hours");
        EXPECT_EQ(state.ChangedChoice, 1) << "new conditions in change mode match a change";
        EXPECT_EQ(state.ListValues, QStringList{""});
        // The new condition is handed over to the caller and freed at the end of the pass; the
        // pointer Begin returned refers to the same object.
        std::unique_ptr<TFilteritem> owned = state.TakeNewItem();
        EXPECT_EQ(owned.get(), item);
    }
}

// A changed choice of 2 matches on the change alone, so values and placing are switched off even
// with a target present, while OK stays on. Read-only switches off all four.
TEST_F(FilterDefStateTest, EnablingFollowsEditableChangeModeAndTargets)
{
    struct Case {
        const char* name;
        bool editable;
        bool changeMode;
        int changed;
        bool withTargets;
        bool values, filterBox, andOr, ok;
    };
    const Case cases[] = {
        {"plain, no other condition", true, false, 0, false, true, false, false, true},
        {"plain, with a target", true, false, 0, true, true, true, true, true},
        {"change mode, match changed", true, true, 2, true, false, false, false, true},
        {"change mode, condition and changed", true, true, 1, true, true, true, true, true},
        {"read-only", false, false, 0, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        items_.clear();
        if (c.withTargets) {
            add("A", 1);
        }
        FilterDefState state;
        state.Editable = c.editable;
        state.ChangeMode = c.changeMode;
        TFilteritem* item = nullptr;
        state.Begin(items_, field("Status"), false, -1, item);
        // Set after Begin, which picks a choice of its own for a new condition in change mode.
        state.ChangedChoice = c.changed;
        EXPECT_EQ(state.ValueControlsEnabled(), c.values) << c.name;
        EXPECT_EQ(state.FilterBoxEnabled(), c.filterBox) << c.name;
        EXPECT_EQ(state.AndOrEnabled(), c.andOr) << c.name;
        EXPECT_EQ(state.OkEnabled(), c.ok) << c.name;
    }
}

TEST_F(FilterDefStateTest, ApplyStoresListsRangesAndSimpleValues)
{
    struct Case {
        const char* name;
        std::function<void(FilterDefState&)> edit;
        QStringList values;
        // 0 is a single value, 1 a list and 2 a range with its start and end as the two values.
        int kind;
    };
    const Case cases[] = {
        {"empty list is one blank value", [](FilterDefState&) {}, {""}, 0},
        {"one value", [](FilterDefState& s) { s.SetListValue(0, "Open"); }, {"Open"}, 0},
        {"two values skip empty cells",
         [](FilterDefState& s) {
             s.SetListValue(0, "Open");
             s.SetListValue(1, "");
             s.SetListValue(2, "Closed");
         },
         {"Open", "Closed"},
         1},
        {"range",
         [](FilterDefState& s) {
             s.UseRange = true;
             s.StartText = "A";
             s.EndText = "M";
         },
         {"A", "M"},
         2},
        {"simple form takes the value box alone",
         [](FilterDefState& s) {
             s.SetListValue(0, "x");
             s.SetListValue(1, "y");
             // Both the second list row and the Not flag must be gone from the result, as the
             // simple form has no place for them.
             s.MatchNot = true;
             s.ToggleSimple();
             s.ValueText = "Open";
         },
         {"Open"},
         0},
    };
    for (const Case& c : cases) {
        FilterDefState state;
        TFilteritem* item = nullptr;
        state.Begin(items_, field("Status"), false, -1, item);
        c.edit(state);
        ASSERT_TRUE(state.Apply().ok) << c.name;
        EXPECT_EQ(QStringList(state.Copy()), c.values) << c.name;
        EXPECT_EQ(state.Copy().Kind, c.kind) << c.name;
        EXPECT_FALSE(state.Simple && state.Copy().MatchNot) << c.name;
    }
}

// An empty end is refused for a number but accepted for text, and a currency may use a comma or a
// point for its decimals: "1,5" to "2.75" passes.
TEST_F(FilterDefStateTest, RangeChecksFollowTheFieldType)
{
    struct Case {
        const char* field;
        const char* start;
        const char* end;
        // 0 points at the start edit and 1 at the end edit, the one holding the refused text.
        int edit;   // -1: accepted
        QString text;
    };
    const Case cases[] = {
        {"Hours", "1", "", 1, "Value must be a number"},
        {"Hours", "x", "5", 0, "Value must be a number"},
        {"Urgent", "0", "1", -1, {}},
        {"Cost", "1,5", "2.75", -1, {}},
        {"Cost", "1", "lots", 1, "Value must be a number"},
        {"Opened", "2026-01-01", "soon", 1, "Value must be a date or date and time."},
        {"Opened", "2026-01-01", "2026-02-01", -1, {}},
        {"Status", "", "anything", -1, {}},
    };
    for (const Case& c : cases) {
        FilterDefState state;
        TFilteritem* item = nullptr;
        state.Begin(items_, field(c.field), false, -1, item);
        state.UseRange = true;
        state.StartText = c.start;
        state.EndText = c.end;
        const FilterDefState::ApplyResult result = state.Apply();
        EXPECT_EQ(result.ok, c.edit < 0) << c.field << " " << c.start << ".." << c.end;
        EXPECT_EQ(result.edit, c.edit) << c.field;
        EXPECT_EQ(result.text, c.text) << c.field;
        if (!result.ok) {
            EXPECT_EQ(result.title, "Invalid Value");
            // An accepted range would have set the kind to 2.
            EXPECT_EQ(state.Copy().Kind, 0) << "a refused range changes nothing";
        }
    }
}

// The third argument of Begin opens the simple form. The switch is captioned with the form it
// leads to, and the help number depends on both the form and change mode: 62 for simple, 809 for
// simple in change mode, 799 for advanced in change mode.
TEST_F(FilterDefStateTest, CaptionSwitchAndHelpFollowTheMode)
{
    FilterDefState state;
    state.DialogCaption = "Filter";
    TFilteritem* item = nullptr;
    state.Begin(items_, field("Status"), true, -1, item);
    EXPECT_EQ(state.Caption(), "Status - Filter");
    EXPECT_EQ(state.SwitchCaption(), "Advanced >>");
    EXPECT_EQ(state.HelpContext(), 62);
    // The help number is worked out when asked for, so no second Begin is needed.
    state.ChangeMode = true;
    EXPECT_EQ(state.HelpContext(), 809);
    state.ValueText = "Open";
    state.ToggleSimple();
    EXPECT_EQ(state.SwitchCaption(), "<< Simple");
    EXPECT_EQ(state.HelpContext(), 799);
    EXPECT_EQ(state.ListValues, (QStringList{"Open", ""})) << "the list's first row takes the box's text";
    EXPECT_TRUE(state.YesNo() == false);
}
