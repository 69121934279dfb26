// Condition texts, placing and deleting conditions in a list, and the
// outline's lines, on small in-memory lists.

#include "data/views/FilterList.h"
#include "views/lists/FilterItems.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A list of conditions named by their first value, with levels.
struct Conditions {
    // Owns each condition, including those left out of items or deleted from it, so pointers a
    // test holds stay valid until the end.
    std::vector<std::unique_ptr<TFilteritem>> store;
    TFilterItems items;

    Conditions(std::initializer_list<std::pair<const char*, int>> conditions)
    {
        for (const auto& [value, level] : conditions) {
            add(value, level);
        }
    }
    // With inList false the condition is stored but not listed, which gives the insertion tests a
    // new one to place.
    TFilteritem* add(const char* value, int level, bool inList = true)
    {
        auto item = std::make_unique<TFilteritem>();
        item->FieldName = QStringLiteral("Status");
        item->append(QString::fromUtf8(value));
        item->Level = level;
        if (inList) {
            items.append(item.get());
        }
        store.push_back(std::move(item));
        return store.back().get();
    }
    // Finds the first match, so the tests give each condition its own value. A null result would
    // mean "no target" to InsertFilterItem.
    TFilteritem* named(const char* value) const
    {
        for (TFilteritem* item : items) {
            if (item->value(0) == QLatin1String(value)) {
                return item;
            }
        }
        return nullptr;
    }
    // "value:level" for every condition, in order.
    QStringList shape() const
    {
        QStringList out;
        for (const TFilteritem* item : items) {
            out << QStringLiteral("%1:%2").arg(item->value(0)).arg(item->Level);
        }
        return out;
    }
};

// The field name stays empty because FilterItemText leaves it out; FilterLineText puts the name in
// front.
TFilteritem condition(QStringList values, int kind)
{
    TFilteritem item;
    item.append(values);
    item.Kind = kind;
    return item;
}

} // namespace

// The text is built in a fixed order: Not, the values after an equals sign, the change part, then
// one bracket for flags and exclusions. A list joins its values with commas, a range with "to",
// and an empty single value becomes Blank without the equals sign.
TEST(FilterItemText, BuildsTheTextFromValuesFlagsAndChangeMode)
{
    struct Case {
        const char* name;
        std::function<TFilteritem()> make;
        QString text;
    };
    const Case cases[] = {
        {"single value", [] { return condition({"Open"}, 0); }, "= Open"},
        {"empty value is Blank", [] { return condition({""}, 0); }, "Blank"},
        {"not blank",
         [] {
             auto i = condition({""}, 0);
             i.MatchNot = true;
             return i;
         },
         "Not Blank"},
        {"list", [] { return condition({"a", "b", "c"}, 1); }, "= a, b, c"},
        {"range with both exclusions",
         [] {
             auto i = condition({"1", "10"}, 2);
             i.ExcludeStart = i.ExcludeEnd = true;
             return i;
         },
         "= 1 to 10 [Exclude Start, End]"},
        {"range excluding the end only",
         [] {
             auto i = condition({"1", "10"}, 2);
             i.ExcludeEnd = true;
             return i;
         },
         "= 1 to 10 [Exclude End]"},
        {"list, changed, match case",
         [] {
             auto i = condition({"High", "Low"}, 1);
             // A choice of 1 adds the change to the value test, so both appear; the bracket still
             // comes last.
             i.Changed = 1;
             i.MatchCase = true;
             return i;
         },
         "= High, Low and Changed [Match Case]"},
        {"match complete only",
         [] {
             auto i = condition({"x"}, 0);
             i.MatchWhole = true;
             return i;
         },
         "= x [Match  Complete]"},
        {"both match flags and not",
         [] {
             auto i = condition({"x"}, 0);
             i.MatchCase = i.MatchWhole = i.MatchNot = true;
             return i;
         },
         "Not = x [Match Case, Complete]"},
        {"match flags and exclusions are kept apart",
         [] {
             auto i = condition({"a", "m"}, 2);
             // The two groups share one bracket with a space between them, while a comma separates
             // entries within a group.
             i.MatchCase = i.ExcludeStart = true;
             return i;
         },
         "= a to m [Match Case Exclude Start]"},
        {"any change ignores everything else",
         [] {
             auto i = condition({"x"}, 0);
             // A choice of 2 matches the change alone, so the value, Not and Match Case all drop
             // out. The leading space belongs to the text, as the outline test at the end shows.
             i.Changed = 2;
             i.MatchNot = i.MatchCase = true;
             return i;
         },
         " Changed"},
        {"exclusions ignored outside a range",
         [] {
             auto i = condition({"x"}, 0);
             // Exclusions need kind 2; with a single value the flag may be set but has no effect
             // on the text.
             i.ExcludeStart = true;
             return i;
         },
         "= x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FilterItemText(c.make()), c.text) << c.name;
    }
}

// AND places the condition right after its target, one level deeper: under C, which is at index 2
// and level 3, N lands at index 3 on level 4. OR keeps the target's level and skips its whole
// group: after A it passes B and C and lands at index 3 on level 1.
TEST(InsertFilterItem, PlacesConditionsAsAndOrOr)
{
    struct Case {
        const char* name;
        const char* target;   // nullptr: no target
        bool asAnd;
        QStringList shape;
        int index;
    };
    // A(1) with the group B(2), C(3); then D(1).
    const Case cases[] = {
        {"AND puts it first under the target", "A", true, {"A:1", "N:2", "B:2", "C:3", "D:1"}, 1},
        {"OR puts it after the target's whole group", "A", false, {"A:1", "B:2", "C:3", "N:1", "D:1"}, 3},
        {"OR with a sub-condition stays on its level", "B", false, {"A:1", "B:2", "C:3", "N:2", "D:1"}, 3},
        {"AND under the deepest", "C", true, {"A:1", "B:2", "C:3", "N:4", "D:1"}, 3},
        {"OR after the last", "D", false, {"A:1", "B:2", "C:3", "D:1", "N:1"}, 4},
        {"no target puts it first on level 1", nullptr, false, {"N:1", "A:1", "B:2", "C:3", "D:1"}, 0},
    };
    for (const Case& c : cases) {
        Conditions list{{"A", 1}, {"B", 2}, {"C", 3}, {"D", 1}};
        // Level 0 occurs nowhere in the expected shapes, so the level found there must have been
        // set by the insertion.
        TFilteritem* item = list.add("N", 0, false);
        const int at = InsertFilterItem(item, list.items, c.target ? list.named(c.target) : nullptr, c.asAnd);
        EXPECT_EQ(list.shape(), c.shape) << c.name;
        EXPECT_EQ(at, c.index) << c.name;
    }
}

// A condition already in the list is moved, not added twice, and its group shifts by the same
// number of levels. Putting A under D takes it from 1 to 2, so B goes from 2 to 3 and C from 3 to
// 4.
TEST(InsertFilterItem, MovesAConditionWithItsGroupKeepingTheShape)
{
    struct Case {
        const char* name;
        const char* moved;
        const char* target;
        bool asAnd;
        QStringList shape;
    };
    const Case cases[] = {
        {"group under another as AND", "A", "D", true, {"D:1", "A:2", "B:3", "C:4"}},
        {"group after another as OR", "A", "D", false, {"D:1", "A:1", "B:2", "C:3"}},
        {"sub-condition lifted to the top", "B", "D", false, {"A:1", "D:1", "B:1", "C:2"}},
    };
    for (const Case& c : cases) {
        // Built anew for each case, since the move changes both the order and the levels.
        Conditions list{{"A", 1}, {"B", 2}, {"C", 3}, {"D", 1}};
        InsertFilterItem(list.named(c.moved), list.items, list.named(c.target), c.asAnd);
        EXPECT_EQ(list.shape(), c.shape) << c.name;
    }
}

// Deleting B lifts C from 3 to 2 but leaves D, which is B's sibling, at 2. Deleting A then lifts C
// and D to 1, and E keeps its level because it was never in A's group.
TEST(DeleteFilterItem, LiftsTheGroupOneLevel)
{
    Conditions list{{"A", 1}, {"B", 2}, {"C", 3}, {"D", 2}, {"E", 1}};
    DeleteFilterItem(list.items, 1);
    EXPECT_EQ(list.shape(), (QStringList{"A:1", "C:2", "D:2", "E:1"}));
    DeleteFilterItem(list.items, 0);
    EXPECT_EQ(list.shape(), (QStringList{"C:1", "D:1", "E:1"}));
}

// A group is the unbroken run of deeper conditions after its master. D, back on level 1, ends A's
// group, so E stays outside although its level is deeper than A's.
TEST(InFilterGroup, ReachesOnlyTheMastersOwnGroup)
{
    Conditions list{{"A", 1}, {"B", 2}, {"C", 3}, {"D", 1}, {"E", 2}};
    const TFilteritem* a = list.named("A");
    EXPECT_FALSE(InFilterGroup(list.items, 0, a)) << "itself";
    EXPECT_TRUE(InFilterGroup(list.items, 1, a));
    EXPECT_TRUE(InFilterGroup(list.items, 2, a));
    EXPECT_FALSE(InFilterGroup(list.items, 3, a)) << "a sibling";
    EXPECT_FALSE(InFilterGroup(list.items, 4, a)) << "a sibling's sub-condition";
    EXPECT_FALSE(InFilterGroup(list.items, 1, list.named("E"))) << "a later condition";
}

// The first line has no joining word. A line deeper than the one before starts with AND, and one
// following a condition on its own level starts with OR, even with deeper lines in between, as the
// last line does. Each level below the first indents by one space.
TEST(FilterLineText, IndentsAndJoinsWithAndOr)
{
    Conditions list{{"Open", 1}, {"High", 2}, {"Low", 2}, {"", 1}};
    list.items[3]->Changed = 2;
    // The field name comes from the caller, so the lines can show Priority and Owner although
    // every condition here is stored under Status.
    const QStringList lines{FilterLineText(list.items, 0, "Status"), FilterLineText(list.items, 1, "Priority"),
                            FilterLineText(list.items, 2, "Priority"), FilterLineText(list.items, 3, "Owner")};
    EXPECT_EQ(lines, (QStringList{"\"Status\" = Open", " AND \"Priority\" = High", " OR \"Priority\" = Low",
                                  "OR \"Owner\"  Changed"}));
}
