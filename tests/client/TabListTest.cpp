// The tab list on its own: where tabs go, what out-of-range indexes give,
// and the [Tabs] section it reads and writes.

#include "tests/client/TabFixture.h"

namespace kest::test {
namespace {

using TabList = TabFixture;

// An index from 0 to Count inserts at that place; -1 and 3, outside that range for two tabs,
// append instead of failing.
TEST_F(TabList, TabsGoWhereTheIndexSaysOrAtTheEnd)
{
    struct Case {
        const char* name;
        int index;
        QStringList labels;
    } cases[] = {
        {"front", 0, {"New", "A", "B"}},
        {"middle", 1, {"A", "New", "B"}},
        {"at Count", 2, {"A", "B", "New"}},
        {"below 0", -1, {"A", "B", "New"}},
        {"beyond Count", 3, {"A", "B", "New"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the tab list, so it outlives the callback that refers to it.
        QList<TFilterTable*> created;
        TQuorTabList tabs;
        tabs.OnCreateTable = [&](TFilterTable& t) { created.append(&t); };
        tabs.AddTab("A", 0);
        tabs.AddTab("B", 1);
        TFilterTable& made = tabs.AddTab("New", c.index);
        EXPECT_EQ(labels(tabs), c.labels);
        EXPECT_EQ(created.size(), 3);
        EXPECT_EQ(created.last(), &made);
        // The reference returned by AddTab, the one passed to OnCreateTable and the one found by
        // position must be the same object.
        EXPECT_EQ(tabs.GetTable(int(c.labels.indexOf("New"))), &made);
    }
}

// Reading outside the list gives null or an empty label, but deleting throws. Index 2 equals
// Count: a valid place for AddTab, yet no existing tab.
TEST_F(TabList, IndexesOutsideTheListAreAnsweredOrRefused)
{
    TQuorTabList tabs;
    tabs.AddTab("A", 0);
    tabs.AddTab("B", 1);
    for (int index : {-1, 2, 100}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(tabs.GetTable(index), nullptr);
        EXPECT_EQ(tabs.GetTabLabel(index), "");
        EXPECT_THROW(tabs.DeleteTab(index), ELogicError);
        EXPECT_EQ(labels(tabs), (QStringList{"A", "B"}));
    }
    tabs.DeleteTab(0);
    EXPECT_EQ(labels(tabs), QStringList{"B"});
}

TEST_F(TabList, WritesTheTabsSectionInOrderWithCountLast)
{
    TQuorTabList tabs;
    for (const char* label : {"One", "Two", "Three"}) {
        TFilterTable& t = tabs.AddTab(label, tabs.Count());
        t.SetDatabaseName("Main");
        t.SetTableName(tblLog);
    }
    TIniMemo memo;
    memo.SetText(QString());
    // A key with no matching tab. It must be gone afterwards, which shows that the section is
    // rewritten rather than merged.
    memo.WriteString("Tabs", "Tab9", "left from an older profile");
    tabs.WriteTabs("Profile.qkp", memo);
    QStringList lines;
    memo.ReadSectionValues("Tabs", lines);
    // Keys count from 1 and positions from 0, so the second tab is Tab2 with position 1.
    EXPECT_EQ(lines, (QStringList{"Tab1=One", "Tab1.Position=0", "Tab2=Two", "Tab2.Position=1", "Tab3=Three",
                                  "Tab3.Position=2", "Count=3"}));
    // Writing leaves this option set on the view itself; it keeps the field sections out of the
    // profile.
    EXPECT_EQ(tabs.GetTable(0)->IniOptions(), excludeFields);
}

TEST_F(TabList, ReadsMissingLabelsAsTheirKeysAndRefusesProfilesWithoutTabs)
{
    TIniMemo memo;
    memo.SetText(profileText({"First", "Second"}));
    // Only the [Tabs] section goes; the table sections of both tabs stay. Tab1 then has no label
    // entry while Count still says 2, so its key serves as the label.
    memo.DeleteSection("Tabs");
    memo.WriteString("Tabs", "Tab2", "Second");
    memo.WriteString("Tabs", "Count", "2");
    TQuorTabList tabs;
    ASSERT_TRUE(tabs.ReadTabs(memo));
    EXPECT_EQ(labels(tabs), (QStringList{"Tab1", "Second"}));

    struct Case {
        const char* name;
        QString count;
        QString message;
    } refused[] = {
        {"Count 0", "0", "Cannot access the users profile:\r"},
        {"Count missing", "", "Cannot access the users profile:\r"},
        {"Count above the document", "100000", "counts more entries than the file holds"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        TIniMemo bad;
        bad.SetText(profileText({"Only"}));
        // An empty count stands for a missing one: the whole section is removed.
        if (c.count.isEmpty()) {
            bad.DeleteSection("Tabs");
        } else {
            bad.WriteString("Tabs", "Count", c.count);
        }
        try {
            tabs.ReadTabs(bad);
            ADD_FAILURE() << "read";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message.contains(c.message)) << e.Message.toStdString();
        }
        // The tabs read earlier must survive each refusal, so Count has to be checked before the
        // old tabs are dropped.
        EXPECT_EQ(labels(tabs), (QStringList{"Tab1", "Second"}));
    }
}

TEST_F(TabList, OnlySortsConditionsAndTitlesCountAsViewChanges)
{
    struct Case {
        const char* name;
        // A pointer to member lets one loop set a different flag in each case.
        bool TFilterTable::*mark;
        bool counts;
    } cases[] = {
        {"sorts", &TFilterTable::SortChanged, true},
        {"conditions", &TFilterTable::ConditionsChanged, true},
        {"record set", &TFilterTable::RecordSetChanged, true},
        {"title", &TFilterTable::TitleChanged, true},
        {"columns", &TFilterTable::ColumnsChanged, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQuorTabList tabs;
        tabs.AddTab("A", 0);
        TFilterTable& b = tabs.AddTab("B", 1);
        EXPECT_FALSE(tabs.AnyViewChanged());
        // The mark goes on the second tab, so a check that looked only at the first would fail
        // here.
        b.*c.mark = true;
        EXPECT_EQ(tabs.AnyViewChanged(), c.counts);
        tabs.ClearViewChanged();
        EXPECT_FALSE(tabs.AnyViewChanged());
    }
}

} // namespace
} // namespace kest::test
