// The detail window's lookup-table commands: the table-properties items
// follow the active control and the Edit Rules right, and the text menu's
// table item opens the lookup editor on the combo's table at its text.

#include "DetailClient.h"
#include "client/app/PopUpTextMenu.h"
#include "client/app/WindowMessages.h"
#include "client/detail/TableMenuItems.h"
#include "client/lookups/LookupForm.h"
#include "controls/combos/KestComboEdit.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/forms/FormList.h"
#include "data/settings/Globals.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorTableCache.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QAction>
#include <QApplication>

namespace kest::test {
namespace {

// Calls TableMenuItems directly, with no window or server. The table alone decides Visible, while
// Enabled needs both the table and the EditRules bit.
TEST(TableMenuItems, ShownForALookupTableEnabledForEditRules)
{
    const unsigned rules = TQuorPermission::EditRules;
    // Two other rights are set together, so a check for just any right instead of the EditRules
    // bit would fail the second case.
    const unsigned others = TQuorPermission::EditRecords | TQuorPermission::EditTables;
    struct Case {
        const char* name;
        bool hasTable;
        unsigned rights;
        bool visible;
        bool enabled;
    } cases[] = {
        {"lookup combo, edit rules", true, rules, true, true},
        {"lookup combo, other rights", true, others, true, false},
        {"no lookup combo", false, rules | others, false, false},
    };
    for (const Case& c : cases) {
        const TTableMenuItems items = TableMenuItems(c.hasTable, QStringLiteral("Priority"), c.rights);
        EXPECT_EQ(items.Visible, c.visible) << c.name;
        EXPECT_EQ(items.Enabled, c.enabled) << c.name;
    }
    const TTableMenuItems items = TableMenuItems(true, QStringLiteral("Priority"), rules);
    EXPECT_EQ(items.AdminCaption, QStringLiteral("Priority &Table Properties..."));
    EXPECT_EQ(items.TextCaption, QStringLiteral("Priority Table Properties..."));
}

// The parameter is the name of the user group to log in with, and each instance builds its own
// client.
class DetailTableCommands : public ::testing::TestWithParam<const char*> {};

// A System user holds the Edit Rules right, a User does not.
TEST_P(DetailTableCommands, ItemsFollowTheActiveComboAndTheTableItemOpensItsTable)
{
    DetailClient client(QString::fromLatin1(GetParam()));
    ASSERT_TRUE(client.loggedIn());
    // The lookup editor goes while its client still runs.
    struct EditorGone {
        // Locals go in reverse order, so this guard, declared after the client, deletes the editor
        // before the client ends, also when a failed ASSERT returns early. Deleting null does
        // nothing.
        ~EditorGone() { delete TLookupForm::Instance(); }
    } editorGone;
    TProbForm& form = client.show(openRequest());
    const bool editRules = (programState().Permissions.Rights() & TQuorPermission::EditRules) != 0;
    // Ties the right to the group; the enabled checks below compare against editRules and could
    // not notice a wrong right themselves.
    EXPECT_EQ(editRules, QByteArray(GetParam()) == "System");
    ASSERT_NE(form.TableProperties1, nullptr);
    ASSERT_NE(form.TableProperties2, nullptr);
    addLookupRule(fld_PRIORITY, QStringLiteral("Priority"));
    // The rule is stored after the window was made, so the window must be told before its combo
    // can have a table cache.
    SendAppNotify(&form, anRules);

    form.Log_TITLE->setFocus();
    form.UpdateTableMenuItems();
    EXPECT_FALSE(form.TableProperties1->isVisible());
    EXPECT_FALSE(form.TableProperties2->isVisible());

    TKestDBComboEdit* combo = form.Log_PRIORITY;
    ASSERT_NE(combo->TableCache(), nullptr);
    const QString label = combo->TableCache()->GetTableLabel();
    combo->setFocus();
    // The text menu's item is checked before UpdateTableMenuItems runs again, so BeforePopup has
    // to work with the combo it is given.
    ASSERT_TRUE(form.TextMenu->BeforePopup(combo));
    EXPECT_TRUE(form.TableProperties2->isVisible());
    EXPECT_EQ(form.TableProperties2->isEnabled(), editRules);
    EXPECT_EQ(form.TableProperties2->text(), label + QStringLiteral(" Table Properties..."));
    form.UpdateTableMenuItems();
    EXPECT_TRUE(form.TableProperties1->isVisible());
    EXPECT_EQ(form.TableProperties1->isEnabled(), editRules);
    EXPECT_EQ(form.TableProperties1->text(), label + QStringLiteral(" &Table Properties..."));

    const QString value = combo->text();
    // The editor must land on the row whose key is this text; with an empty value the last
    // comparison would prove little.
    ASSERT_FALSE(value.isEmpty());
    form.TextMenu->TableItemClick();
    TLookupForm* editor = TLookupForm::Instance();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->Cache(), nullptr);
    EXPECT_EQ(editor->Cache()->Name(), combo->TableCache()->Name());
    // Rows is indexed with CurrentRow next, so a negative row has to stop the test here.
    ASSERT_GE(editor->CurrentRow(), 0);
    EXPECT_EQ(editor->Rows()[editor->CurrentRow()].Key, value);
}

INSTANTIATE_TEST_SUITE_P(Groups, DetailTableCommands, ::testing::Values("User", "System"));

} // namespace
} // namespace kest::test
