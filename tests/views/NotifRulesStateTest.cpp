// The notices page and the notification editor without widgets: which
// buttons work, how two people's edits of the shared rules are merged,
// when a person has choices of their own, and the check of recipients.

#include "data/routines/QuorNotify.h"
#include "platform/sys/Exceptions.h"
#include "views/options/NotifPageState.h"
#include "views/options/NotifyEditState.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// Drives the state classes behind the notices page and the notification editor directly, through
// tables of rows. In most tests a row sets the inputs, calls one method and compares the outcome,
// and its name is streamed into each check so that a failure tells which row broke. The merge
// tests work with three versions of the rules: the one given to Load, this person's and the other
// person's. The helpers build fresh rule objects on each call, so an edit to one version can't
// reach another.
std::unique_ptr<TQuorNotify> rule(const QString& id, const QString& subject)
{
    auto r = std::make_unique<TQuorNotify>();
    r->ID = id;
    r->Subject = subject;
    r->SetMailTo(QStringLiteral("a@b.c"));
    return r;
}

// Rules "1: One", "2: Two", "3: Three".
TNotifyRules baseRules()
{
    // Each call makes new objects. The IDs differ from the subjects, so a renamed rule can still
    // be told from another rule in a summary.
    TNotifyRules rules;
    rules.push_back(rule("1", "One"));
    rules.push_back(rule("2", "Two"));
    rules.push_back(rule("3", "Three"));
    return rules;
}

TNotifyRules copies(const TNotifyRules& rules)
{
    TNotifyRules out;
    for (const auto& r : rules) {
        auto c = std::make_unique<TQuorNotify>();
        c->Assign(*r);
        out.push_back(std::move(c));
    }
    return out;
}

// Writes the rules as "ID:Subject" in list order with one blank between them, so a single string
// comparison covers edits, additions, removals and order. Rules 1 and 3 swapped, with rule 2
// renamed, read "3:Three 2:Two+ 1:One".
QString summary(const TNotifyRules& rules)
{
    QStringList parts;
    for (const auto& r : rules) {
        parts << r->ID + u':' + r->Subject;
    }
    return parts.join(u' ');
}

} // namespace

// Covers the buttons for an administrator and for a user. Of three items, the middle one (1) can
// move both ways, item 0 can't go up and item 2 can't go down. With -1, no selection, only New is
// left beside the editable list.
TEST(NotifPageState, Enabling)
{
    struct Row {
        const char* name;
        bool defaults, send, receive;
        int selected, count;
        bool list, add, modify, remove, up, down;
    };
    const Row rows[] = {
        {"administrator, middle item", true, true, true, 1, 3, true, true, true, true, true, true},
        {"administrator, first item", true, true, true, 0, 3, true, true, true, true, false, true},
        {"administrator, last item", true, true, true, 2, 3, true, true, true, true, true, false},
        {"administrator, nothing selected", true, true, true, -1, 3, true, true, false, false, false, false},
        {"sending off", true, false, true, 1, 3, false, false, false, false, false, false},
        {"receiving off", true, true, false, 1, 3, false, false, false, false, false, false},
        {"a user: check marks and read-only view", false, true, true, 1, 3, true, false, true, false, false, false},
    };
    for (const Row& row : rows) {
        TNotifPageState s;
        s.CanSetDefaults = row.defaults;
        s.SendBox = row.send;
        s.ReceiveBox = row.receive;
        const auto b = s.Enabling(row.selected, row.count);
        // There is no column of its own for this box: it follows CanSetDefaults alone. In the
        // "sending off" row it must stay enabled while the list and its buttons are closed, or
        // sending could not be turned on again.
        EXPECT_EQ(b.SendBox, row.defaults) << row.name;
        EXPECT_EQ(b.ListEditable, row.list) << row.name;
        EXPECT_EQ(b.New, row.add) << row.name;
        EXPECT_EQ(b.Modify, row.modify) << row.name;
        EXPECT_EQ(b.Remove, row.remove) << row.name;
        EXPECT_EQ(b.MoveUp, row.up) << row.name;
        EXPECT_EQ(b.MoveDown, row.down) << row.name;
    }
}

// A change on one side wins over an unchanged rule on the other. A rule changed on both sides, or
// edited on one and removed on the other, has no merged form.
TEST(NotifPageState, MergeKeepsBothSidesEdits)
{
    struct Row {
        const char* name;
        // Each side is given as an edit, not as a finished list; the loop applies it to its own
        // fresh copy of the base rules.
        std::function<void(TNotifyRules&)> mine;
        std::function<void(TNotifyRules&)> theirs;
        QString result;   // empty: a conflict
    };
    // In each row the first function is this person's edit and the second the other person's.
    // Where both add a rule, this person's comes first: 4 before 5. Where this person reorders,
    // the new order holds and the other's edit is carried into it.
    const Row rows[] = {
        {"nothing changed there", [](TNotifyRules& r) { r[0]->Subject = "One*"; }, [](TNotifyRules&) {},
         "1:One* 2:Two 3:Three"},
        {"different rules edited", [](TNotifyRules& r) { r[0]->Subject = "One*"; },
         [](TNotifyRules& r) { r[2]->Subject = "Three*"; }, "1:One* 2:Two 3:Three*"},
        {"both added a rule", [](TNotifyRules& r) { r.push_back(rule("4", "Mine")); },
         [](TNotifyRules& r) { r.push_back(rule("5", "Theirs")); }, "1:One 2:Two 3:Three 4:Mine 5:Theirs"},
        {"removed here, untouched there", [](TNotifyRules& r) { r.erase(r.begin() + 1); },
         [](TNotifyRules& r) { r[0]->Subject = "One+"; }, "1:One+ 3:Three"},
        {"removed there, untouched here", [](TNotifyRules& r) { r[0]->Subject = "One*"; },
         [](TNotifyRules& r) { r.erase(r.begin() + 1); }, "1:One* 3:Three"},
        {"moved here", [](TNotifyRules& r) { std::swap(r[0], r[2]); },
         [](TNotifyRules& r) { r[1]->Subject = "Two+"; }, "3:Three 2:Two+ 1:One"},
        {"one rule edited on both sides", [](TNotifyRules& r) { r[1]->Subject = "Mine"; },
         [](TNotifyRules& r) { r[1]->Subject = "Theirs"; }, {}},
        {"edited here, removed there", [](TNotifyRules& r) { r[1]->Subject = "Mine"; },
         [](TNotifyRules& r) { r.erase(r.begin() + 1); }, {}},
        {"removed here, edited there", [](TNotifyRules& r) { r.erase(r.begin() + 1); },
         [](TNotifyRules& r) { r[1]->Subject = "Theirs"; }, {}},
    };
    for (const Row& row : rows) {
        // The common starting point of both edits. Merge can tell who changed a rule only by
        // comparing each side with what Load was given, so it must be loaded before merging.
        TQuorNotifications stored;
        for (const auto& r : baseRules()) {
            stored.Add()->Assign(*r);
        }
        TNotifPageState s;
        s.Load(stored);
        // Both lists begin equal to the stored rules, so each differs from them only by its row's
        // edit.
        TNotifyRules mine = baseRules();
        TNotifyRules theirs = baseRules();
        row.mine(mine);
        row.theirs(theirs);
        if (row.result.isEmpty()) {
            // A conflict is thrown as an Exception, not returned, so a caller never gets a partly
            // merged list to store.
            EXPECT_THROW(s.Merge(mine, theirs), Exception) << row.name;
        } else {
            EXPECT_EQ(summary(s.Merge(mine, theirs)), row.result) << row.name;
        }
    }
}

// Enabled is the person's own check mark and not part of the shared rule. Rule 1 is unchecked here
// and renamed there; if the check counted as an edit, this would be a conflict. The merged rule
// has the other side's subject and this side's check mark.
TEST(NotifPageState, MergeKeepsThePersonsChecks)
{
    TQuorNotifications stored;
    for (const auto& r : baseRules()) {
        stored.Add()->Assign(*r);
    }
    TNotifPageState s;
    s.Load(stored);
    TNotifyRules mine = baseRules();
    mine[0]->Enabled = false;
    TNotifyRules theirs = baseRules();
    theirs[0]->Subject = QStringLiteral("One+");
    const TNotifyRules merged = s.Merge(mine, theirs);
    EXPECT_EQ(merged[0]->Subject, QStringLiteral("One+"));
    EXPECT_FALSE(merged[0]->Enabled);
}

// Receiving everything is the default, and any departure from it is a choice: one unchecked rule
// is enough, and so is receiving turned off with every rule still checked. Without rules nothing
// can be unchecked, so an active person has no choices.
TEST(NotifPageState, OwnChoices)
{
    struct Row {
        const char* name;
        bool active;
        QList<bool> enabled;
        bool own;
    };
    const Row rows[] = {
        {"receives everything", true, {true, true}, false},
        {"one rule off", true, {true, false}, true},
        {"every rule off", true, {false, false}, true},
        {"receiving off", false, {true, true}, true},
        {"no rules", true, {}, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TNotifPageState::HasOwnChoices(row.active, row.enabled), row.own) << row.name;
    }
}

TEST(NotifyEditState, UnknownRecipients)
{
    // The valid names are in mixed case, while the rows spell them differently; the comparison
    // must ignore case in both.
    const QStringList valid = {QStringLiteral("TESTER"), QStringLiteral("Mary Ann")};
    struct Row {
        const char* name;
        QString recipients;
        QStringList unknown;
    };
    // Semicolons and line breaks divide entries, blanks do not. "Nobody; TESTER\nSome One" makes
    // three entries: TESTER is found, the other two come back trimmed, in lower case and in the
    // order entered. "Tester=TESTER" must not be looked up as one whole name, or it would be
    // unknown.
    const Row rows[] = {
        {"an address and a role pass unchecked", "x@y.z; [owner_]", {}},
        {"a name with blanks is one entry", "Mary Ann", {}},
        {"case ignored", "tester", {}},
        {"after \"=\"", "Tester=TESTER", {}},
        {"unknown names in lower case", "Nobody; TESTER\nSome One", {"nobody", "some one"}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TNotifyEditState::UnknownNames(row.recipients, valid), row.unknown) << row.name;
    }
    EXPECT_EQ(TNotifyEditState::UnknownText({QStringLiteral("a"), QStringLiteral("b")}),
              QStringLiteral("The following names are not valid users:\n\na, b\n\nThese users cannot be included.\n\n"));
}

// OK needs the right to edit, at least one condition, a subject, a recipient and some difference
// from what was loaded.
TEST(NotifyEditState, OkNeedsACompleteChangedRule)
{
    struct Row {
        const char* name;
        bool canEdit;
        int conditions;
        bool conditionsChanged;
        QString subject, recipients;
        bool ok;
    };
    // The first row repeats the loaded values and so lacks only a change. The last four all
    // contain changes, so just the part named in the row can hold OK back. A recipient field with
    // nothing but a blank counts as empty.
    const Row rows[] = {
        {"unchanged", true, 1, false, "S", "a@b.c", false},
        {"subject changed", true, 1, false, "S2", "a@b.c", true},
        {"no condition", true, 0, true, "S2", "a@b.c", false},
        {"no subject", true, 1, true, "", "a@b.c", false},
        {"no recipient", true, 1, true, "S2", " ", false},
        {"read-only", false, 1, true, "S2", "a@b.c", false},
    };
    for (const Row& row : rows) {
        TNotifyEditState s;
        s.CanEdit = row.canEdit;
        // Load sets the subject and recipients that Enabling later compares with. The literal
        // arguments are the same for all rows, so OK varies here only with the row's columns.
        s.Load(QStringLiteral("S"), QStringLiteral("a@b.c"), true);
        EXPECT_EQ(s.Enabling(true, true, row.conditions, row.conditionsChanged, row.subject, row.recipients, true).OK,
                  row.ok)
            << row.name;
    }
    EXPECT_EQ(TNotifyEditState::Caption(QString()), QStringLiteral("Notification Properties - New"));
}

// Source and target together decide the action: a field dragged to the outline adds a condition, a
// condition dragged to the field list is removed, and other pairs do nothing. Either action also
// needs something selected in the source and the right to edit.
TEST(NotifyEditState, DropsBetweenTheFieldListAndTheOutline)
{
    using Part = TNotifyEditState::DragPart;
    using Drop = TNotifyEditState::Drop;
    struct Row {
        const char* name;
        bool canEdit;
        Part source, target;
        bool fieldSelected, conditionSelected;
        // The line under the pointer, -1 when it is on none, and the number of lines in the
        // outline.
        int line, count;
        Drop::Kind action;
        // Index of the condition that the new one is ANDed with. A line under the pointer is taken
        // as it is; below the lines it is the last one, 3 - 1 = 2; in an empty outline it is -1,
        // nothing to join.
        int offered;
    };
    const Row rows[] = {
        {"field on a line: AND with that line", true, Part::FieldList, Part::Outline, true, false, 1, 3, Drop::AddCondition, 1},
        {"field below the lines: AND with the last", true, Part::FieldList, Part::Outline, true, false, -1, 3, Drop::AddCondition, 2},
        {"field on an empty outline", true, Part::FieldList, Part::Outline, true, false, -1, 0, Drop::AddCondition, -1},
        {"no field chosen", true, Part::FieldList, Part::Outline, false, false, 0, 3, Drop::None, -1},
        {"condition on the field list: removed", true, Part::Outline, Part::FieldList, false, true, -1, 3, Drop::RemoveCondition, -1},
        {"no condition chosen", true, Part::Outline, Part::FieldList, false, false, -1, 3, Drop::None, -1},
        {"within the outline: the outline's own move", true, Part::Outline, Part::Outline, false, true, 0, 3, Drop::None, -1},
        {"field on the field list", true, Part::FieldList, Part::FieldList, true, false, -1, 3, Drop::None, -1},
        {"read-only: no field drop", false, Part::FieldList, Part::Outline, true, false, 0, 3, Drop::None, -1},
        {"read-only: no condition drop", false, Part::Outline, Part::FieldList, false, true, -1, 3, Drop::None, -1},
    };
    for (const Row& row : rows) {
        TNotifyEditState s;
        s.CanEdit = row.canEdit;
        const Drop d = s.DropFor(row.source, row.target, row.fieldSelected, row.conditionSelected, row.line, row.count);
        EXPECT_EQ(d.Action, row.action) << row.name;
        // Target has a meaning only when a condition is added; in the other rows the -1 is a
        // filler and is not compared.
        if (row.action == Drop::AddCondition) {
            EXPECT_EQ(d.Target, row.offered) << row.name;
        }
    }
}

TEST(NotifPageState, ColumnsShareTheListWidth)
{
    struct Row {
        const char* name;
        int width, scrollBar, items, visibleRows;
        int subject, condition;
    };
    // Subject gets 40 percent, rounded, and Condition the rest less 2 pixels: 500 gives 200 and
    // 500 - 200 - 2 = 298, and 333 gives 133.2, so 133, and 198. The scroll bar counts only when
    // there are more items than visible rows: 11 over 10 gives 298 - 17 = 281, while 10 over 10
    // gives 298. A width of 2 gives 1 and a remainder of -18, held at 0.
    const Row rows[] = {
        {"all rows visible", 500, 17, 3, 10, 200, 298},
        {"rounded to whole pixels", 333, 17, 0, 10, 133, 198},
        {"a scroll bar takes its width", 500, 17, 11, 10, 200, 281},
        {"exactly full: no scroll bar", 500, 17, 10, 10, 200, 298},
        {"too narrow never goes negative", 2, 17, 11, 1, 1, 0},
    };
    for (const Row& row : rows) {
        const auto w = TNotifPageState::SizeColumns(row.width, row.scrollBar, row.items, row.visibleRows);
        EXPECT_EQ(w.Subject, row.subject) << row.name;
        EXPECT_EQ(w.Condition, row.condition) << row.name;
    }
}
