// New Tab, Modify Tab and Delete Tab on the tab list: where the tab lands,
// what its view is made from, and that a failed edit keeps the old tab.

#include "client/main/TabCommands.h"
#include "tests/client/TabFixture.h"

namespace kest::test {
namespace {

// Runs the tab commands against a live tab list with the tabs A, B and C and checks the label
// order, the returned index, the view behind the tab and the message boxes. The constructor sets
// up a template table and copies it into each tab, then gives the tabs a sort of their own, so a
// test can tell from the sort where a view came from. The helper builds a new command object over
// the shared list, and its callback records which record set was applied. GoogleTest makes a new
// fixture per test, but the cases within one test share the list.
class TabCommands : public TabFixture {
protected:
    TabCommands()
    {
        log_.SetDatabaseName("Main");
        log_.SetTableName(tblLog);
        log_.Sorts = QStringList{fld_ID};
        // New tabs made from a record set are expected without this filter and without the ID
        // sort, so either one showing up there means the template leaked through.
        log_.Filters.AddValue(fld_STATUS, "Open");
        for (const char* label : {"A", "B", "C"}) {
            TFilterTable& view = tabs_.AddTab(label, tabs_.Count());
            view.AssignTable(log_);
            view.SetTitle(QStringLiteral("Title %1").arg(label));
            // Replaces the ID sort of log_, so that a view copied from a tab shows PRIORITY
            // instead.
            view.Sorts = QStringList{fld_PRIORITY};
        }
    }

    TTabCommands commands()
    {
        // The lambda captures this, so the returned object must not outlive the fixture. The index
        // name it sets is the trace that shows which view it was given.
        return TTabCommands(tabs_, log_, [this](TFilterTable& view, int index) {
            applied_.append(index);
            view.SetIndexName(idx_OWNER_IDX);
        });
    }

    TFilterTable log_;
    TQuorTabList tabs_;
    QList<int> applied_;
};

TEST_F(TabCommands, TabsLandAtTheChosenPosition)
{
    // A position counts among the tabs other than the edited one: entry 0 is the front and entry p
    // is behind the p-th of them. For B (index 1) the others are A and C, so entry 1 gives A, N, C
    // and entry 2 gives A, C, N.
    struct Case {
        const char* name;
        int index;      // -1: a new tab
        int position;   // entry of the position list
        QStringList labels;
        int selected;
    } cases[] = {
        {"new at the front", -1, 0, {"N", "A", "B", "C"}, 0},
        {"new after A", -1, 1, {"A", "N", "B", "C"}, 1},
        {"new at the end", -1, 3, {"A", "B", "C", "N"}, 3},
        {"B kept after A", 1, 1, {"A", "N", "C"}, 1},
        {"B to the front", 1, 0, {"N", "A", "C"}, 0},
        {"B after C", 1, 2, {"A", "C", "N"}, 2},
        {"A after C", 0, 2, {"B", "C", "N"}, 2},
        {"C to the front", 2, 0, {"N", "A", "B"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each edit leaves a renamed or added tab behind, so the list is rebuilt for every case.
        // Deleting index 0 until the count is 0 stays within the valid indexes.
        while (tabs_.Count() > 0) {
            tabs_.DeleteTab(0);
        }
        for (const char* label : {"A", "B", "C"}) {
            tabs_.AddTab(label, tabs_.Count()).AssignTable(log_);
        }
        // Cleared here so that the check below proves that this edit set it.
        programState().LoginInfo.TabsChanged = false;
        TTabEdit edit;
        edit.Label = "N";
        edit.Description = "New title";
        edit.PositionIndex = c.position;
        const int at = commands().EditTab(c.index, edit, tabs_.GetTable(0));
        EXPECT_EQ(labels(tabs_), c.labels);
        EXPECT_EQ(at, c.selected);
        EXPECT_EQ(tabs_.GetTable(at)->GetTitle(), "New title");
        EXPECT_TRUE(programState().LoginInfo.TabsChanged);
    }
}

// With -1 no tab is left out and the entry is 3, the end of the list. An existing tab's entry
// equals its own index, because that many other tabs stand before it; confirming the dialog
// unchanged thus leaves the tab in place.
TEST_F(TabCommands, TheDialogIsFilledFromTheOtherTabs)
{
    const TTabCommands c = commands();
    EXPECT_EQ(c.OtherLabels(-1), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(c.OtherLabels(1), (QStringList{"A", "C"}));
    EXPECT_EQ(c.PositionEntry(-1), 3);
    EXPECT_EQ(c.PositionEntry(0), 0);
    EXPECT_EQ(c.PositionEntry(2), 2);
}

TEST_F(TabCommands, TheViewComesFromTheChosenSource)
{
    // A list file of the work requests, sorted by owner.
    TIniMemo list(file("Owners.qkl"));
    list.WriteString("Table", "TableName", tblLog);
    list.WriteString("Table", "DatabaseName", "Main");
    // A sort is stored with the field name as the key and no value; it comes back as the single
    // entry of Sorts.
    list.WriteString("Sorts", fld_OWNER, "");

    struct Case {
        const char* name;
        int index;
        int source;
        QStringList sorts;
        int filters;
        QList<int> applied;
    } cases[] = {
        {"new from a record set: the plain work requests", -1, 0, {}, 0, {5}},
        {"modified from a record set: the old view", 1, 0, {fld_PRIORITY}, 1, {5}},
        {"new from the current tab", -1, 1, {fld_PRIORITY}, 1, {}},
        {"new from a list file", -1, 2, {fld_OWNER}, 0, {}},
    };
    // The list is not rebuilt between these cases. The first puts "Made 0" in front of A, B, C;
    // the second then modifies index 1, which is A, and moves it to the front. For the third case
    // GetTable(2) is B, still with its PRIORITY sort and one filter.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        applied_.clear();
        TTabEdit edit;
        // Labels must differ from case to case, since a label already in the list is refused. The
        // "m" separates "Made 0m" from "Made 0".
        edit.Label = QStringLiteral("Made %1").arg(c.source) + (c.index >= 0 ? "m" : "");
        edit.SourceKind = c.source;
        // Set for every source, so an empty applied_ shows that the current tab and the list file
        // ignore it.
        edit.RecordSetIndex = 5;
        edit.ListFileName = file("Owners.qkl");
        edit.PositionIndex = 0;
        const int at = commands().EditTab(c.index, edit, tabs_.GetTable(2));
        // A failed edit returns -1, for which GetTable gives null, so the test must stop before
        // the dereference.
        ASSERT_GE(at, 0);
        const TFilterTable& view = *tabs_.GetTable(at);
        EXPECT_EQ(view.TableName(), tblLog);
        EXPECT_EQ(view.Sorts, c.sorts);
        EXPECT_EQ(view.Filters.Count(), c.filters);
        EXPECT_EQ(applied_, c.applied);
        if (!c.applied.isEmpty()) {
            // Shows that the callback worked on the very view that ended up in the list.
            EXPECT_EQ(view.IndexName(), idx_OWNER_IDX);
        }
    }
}

TEST_F(TabCommands, AFailedEditIsReportedAndKeepsTheOldTab)
{
    TIniMemo people(file("People.qkl"));
    people.WriteString("Table", "TableName", tblPeople);
    people.WriteString("Table", "DatabaseName", "Main");
    // The label "c" clashes with C, so labels are compared without regard to case, and a label of
    // blanks counts as empty.
    struct Case {
        const char* name;
        QString label;
        int source;
        QString listFile;
        QString reason;
    } cases[] = {
        {"the label of another tab", "c", 0, "", "There is already a tab named \"c\"."},
        {"an empty label", "  ", 0, "", "A tab needs a label."},
        {"a missing list file", "L", 2, file("Gone.qkl"), "Cannot find the list file"},
        {"a list of another table", "L", 2, file("People.qkl"), "a tab may show only the work requests"},
    };
    for (const Case& c : cases) {
        // Index 1 is B, so "c" clashes with another tab in both modes. Refused edits change
        // nothing, which lets all cases run on the same A, B, C.
        for (int index : {-1, 1}) {
            SCOPED_TRACE(std::string(c.name) + (index < 0 ? " (new)" : " (modify)"));
            programState().LoginInfo.TabsChanged = false;
            TTabEdit edit;
            edit.Label = c.label;
            edit.SourceKind = c.source;
            edit.ListFileName = c.listFile;
            edit.PositionIndex = 0;
            ScriptedBoxes boxes;
            EXPECT_EQ(commands().EditTab(index, edit, tabs_.GetTable(0)), -1);
            EXPECT_EQ(labels(tabs_), (QStringList{"A", "B", "C"}));
            EXPECT_EQ(tabs_.GetTable(1)->GetTitle(), "Title B");
            EXPECT_FALSE(programState().LoginInfo.TabsChanged);
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown()[0].caption, index < 0 ? "Cannot Add Tab" : "Cannot Change Tab");
            EXPECT_TRUE(boxes.shown()[0].text.contains(c.reason)) << boxes.shown()[0].text.toStdString();
        }
    }
}

// Deleting the last in the row selects the one before it (2 gives 1); deleting index 0 keeps 0,
// where B has moved up.
TEST_F(TabCommands, DeletingSelectsTheNeighbourAndNeverTheLastTab)
{
    TTabCommands c = commands();
    EXPECT_EQ(c.DeleteTab(2), 1);
    EXPECT_EQ(labels(tabs_), (QStringList{"A", "B"}));
    EXPECT_EQ(c.DeleteTab(0), 0);
    EXPECT_EQ(labels(tabs_), QStringList{"B"});
    EXPECT_TRUE(programState().LoginInfo.TabsChanged);
    // With one tab left, 0 is refused because the list may not become empty, and -1 and 5 because
    // they are outside it.
    for (int index : {0, -1, 5}) {
        EXPECT_EQ(c.DeleteTab(index), -1);
    }
    EXPECT_EQ(labels(tabs_), QStringList{"B"});
}

// Deleting needs a right and more than one tab, while modifying works with a single tab. Saving
// depends only on unsaved changes, even for a user without rights.
TEST_F(TabCommands, MenuStateAndHints)
{
    struct Case {
        bool anyRight;
        int tabs;
        bool needsSaving;
        bool edit, modify, remove, save;
    } cases[] = {
        {false, 3, true, false, false, false, true},
        {true, 1, false, true, true, false, false},
        {true, 2, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        const TTabMenuState s = TTabCommands::MenuState(c.anyRight, c.tabs, c.needsSaving);
        EXPECT_EQ(s.NewTab, c.edit);
        EXPECT_EQ(s.ReloadTabs, c.edit);
        EXPECT_EQ(s.ModifyTab, c.modify);
        EXPECT_EQ(s.DeleteTab, c.remove);
        EXPECT_EQ(s.SaveTabSettings, c.save);
    }
    EXPECT_EQ(commands().TabHints(false), (QStringList{"Title A", "Title B", "Title C"}));
    EXPECT_EQ(commands().TabHints(true), (QStringList{"A|Title A", "B|Title B", "C|Title C"}));
}

} // namespace
} // namespace kest::test
