/*
 * Runs TQuorPermission through group lookup, adding groups and the rights text. Each row performs
 * one operation on a fresh object and then compares the whole resulting state, so operations that
 * must leave the current group alone are checked for that too.
 */
#include "data/services/QuorPermission.h"
#include "platform/sys/Exceptions.h"

#include <gtest/gtest.h>

TEST(QuorPermission, NewObjectHasBuiltInGroupsAndNoCurrentGroup)
{
    TQuorPermission p;
    EXPECT_EQ(p.Groups(), (QStringList{"Guest", "User", "Admin", "System"}));
    EXPECT_EQ(p.GroupName(), "");
    EXPECT_EQ(p.Rights(), 0);
    // A new object is not the same as one set to Guest: Guest's level is -1 in the cases below.
    EXPECT_EQ(p.Level(), 0);
    EXPECT_EQ(p.GetRightsText(), "");
}

TEST(QuorPermission, Cases)
{
    enum Op { Set, LevelOf, Add };
    // Each row starts from a new object that also knows "Auditor" (Rights 5,
    // Level 1) and, when Start is given, has that group current.
    const struct {
        const char* name;
        const char* start;
        Op op;
        const char* arg;
        // expected afterwards
        const char* group;
        // Rights are bits that add up: 1 is Edit Records, 2 Edit Tables, 4 Edit Rules. Auditor's 5
        // is 1 + 4, so its text leaves out Edit Tables.
        int rights;
        int level;
        const char* rightsText;
        int changes;          // OnChange calls made by the operation
        int levelResult;      // LevelOf only
        const char* error;    // Add only; nullptr for none
    } cases[] = {
        {"set in lower case keeps the list's spelling", nullptr, Set, "admin", "Admin", 3, 1, "Edit Records, Edit Tables", 1, 0, nullptr},
        {"set unknown selects Guest", "System", Set, "Nobody", "Guest", 0, -1, "", 1, 0, nullptr},
        {"set System has every right", nullptr, Set, "SYSTEM", "System", 7, 2, "Edit Records, Edit Tables, Edit Rules", 1, 0, nullptr},
        {"rights 5 skip Edit Tables", nullptr, Set, "auditor", "Auditor", 5, 1, "Edit Records, Edit Rules", 1, 0, nullptr},
        {"set User", nullptr, Set, "User", "User", 1, 0, "Edit Records", 1, 0, nullptr},
        {"level of unknown is Guest's, current kept", "User", LevelOf, "Nobody", "User", 1, 0, "Edit Records", 0, -1, nullptr},
        {"level of any case", "User", LevelOf, "system", "User", 1, 0, "Edit Records", 0, 2, nullptr},
        {"add existing name in other case", "Admin", Add, "user", "Admin", 3, 1, "Edit Records, Edit Tables", 0, 0, "Groupname aleady Exists: user"},
        {"add a group added before", nullptr, Add, "AUDITOR", "", 0, 0, "", 0, 0, "Groupname aleady Exists: AUDITOR"},
        {"add a new group", nullptr, Add, "Reviewer", "", 0, 0, "", 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TQuorPermission p;
        p.AddGroup("Auditor", 5, 1);
        if (c.start) {
            p.SetGroup(c.start);
        }
        int changes = 0;
        // Attached only after the starting group is set, so that change is not counted and the
        // count covers the tested operation alone.
        p.OnChange = [&](TQuorPermission& sender) {
            EXPECT_EQ(&sender, &p);
            EXPECT_EQ(sender.GroupName(), c.group);   // already current when told
            ++changes;
        };
        switch (c.op) {
        case Set:
            p.SetGroup(c.arg);
            break;
        case LevelOf:
            EXPECT_EQ(p.GetGroupLevel(c.arg), c.levelResult);
            break;
        case Add:
            try {
                p.AddGroup(c.arg, 2, 0);
                // Reached only when AddGroup did not throw, so a row that expects an error fails
                // here.
                EXPECT_EQ(c.error, nullptr);
                // A new group goes to the end of the list.
                EXPECT_EQ(p.Groups().last(), c.arg);
                EXPECT_EQ(p.GetGroupLevel(c.arg), 0);
            } catch (const Exception& e) {
                // Stops before the null text is compared, and shows the message of the unexpected
                // exception.
                ASSERT_NE(c.error, nullptr) << e.Message.toStdString();
                EXPECT_EQ(e.Message, c.error);
                // The four built-in groups plus Auditor: a refused add leaves the list as it was.
                EXPECT_EQ(p.Groups().size(), 5);
            }
            break;
        }
        EXPECT_EQ(p.GroupName(), c.group);
        EXPECT_EQ(p.Rights(), c.rights);
        EXPECT_EQ(p.Level(), c.level);
        EXPECT_EQ(p.GetRightsText(), c.rightsText);
        EXPECT_EQ(changes, c.changes);
    }
}
