// The table-properties dialog on a logged-in client's shared settings:
// what each user may change, the People table, the clash with another
// table's name or label, and what OK stores.

#include "DetailClient.h"

#include "client/admin/TablePropForm.h"
#include "controls/combos/QuorIncCombo.h"
#include "controls/edits/QuorEdit.h"
#include "data/settings/ProgramState.h"
#include "data/tables/QuorLookupCache.h"
#include "data/tables/QuorTableCache.h"
#include "data/gui/ControlUtils.h"
#include "tests/support/ScriptedDialogs.h"

#include <QPushButton>

namespace kest::test {
namespace {

// Each test gets a fresh client. A fatal failure in SetUp keeps the test body from running, so
// cache() can use the shared lookup cache without checking for null.
class TableProperties : public ::testing::Test {
protected:
    void SetUp() override
    {
        client = std::make_unique<DetailClient>(QStringLiteral("System"));
        ASSERT_TRUE(client->loggedIn());
        ASSERT_TRUE(sharedLookupCache());
    }
    // The name must be one the shared cache knows, because the result is dereferenced unchecked.
    // The reference points into that cache, so a change made by the dialog shows up in it at once.
    TQuorTableCache& cache(const char* name) { return *sharedLookupCache()->GetTableCache(QString::fromLatin1(name)); }
    std::unique_ptr<DetailClient> client;
};

TEST_F(TableProperties, RightsAndThePeopleTableDecideWhatIsEditable)
{
    // The two flags are kept apart because of the People row: System may still set the access
    // level there, but not the labels.
    const struct {
        const char* group;
        const char* table;
        bool labels, access;
    } cases[] = {
        {"System", "Product", true, true},
        {"System", "People", false, true},
        {"Admin", "Product", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " " + c.table);
        // The group has to be set before the form is built, since the checks read the controls
        // straight after construction.
        programState().Permissions.SetGroup(QString::fromLatin1(c.group));
        TTablePropForm f(cache(c.table));
        EXPECT_EQ(f.TableEdit->isReadOnly(), !c.labels);
        EXPECT_EQ(f.FieldEdit->isReadOnly(), !c.labels);
        EXPECT_EQ(f.DefaultButton->isEnabled(), c.labels);
        EXPECT_EQ(f.AccessEdit->ReadOnly(), !c.access);
        // OK is off in all three rows, even with full rights, because nothing has been edited yet.
        EXPECT_FALSE(f.OKButton->isEnabled());
        EXPECT_TRUE(f.TableNameEdit->isReadOnly());
        EXPECT_EQ(f.windowTitle(), cache(c.table).GetTableLabel() + " - Table Properties");
    }
}

TEST_F(TableProperties, ALabelUsedByAnotherTableIsRefused)
{
    TQuorTableCache& product = cache("Product");
    const QString before = product.GetTableLabel();
    const QString statusLabel = cache("Status").GetTableLabel();
    // The first spelling is the other table's name in lower case, the second its label in capitals
    // behind a blank. Both must count as taken, so the comparison has to ignore case and the
    // leading blank.
    for (const QString& taken : {QStringLiteral("status"), QStringLiteral(" ") + statusLabel.toUpper()}) {
        SCOPED_TRACE(taken.toStdString());
        TTablePropForm f(product);
        f.TableEdit->setText(taken);
        ASSERT_TRUE(f.OKButton->isEnabled());
        // The script must be in place before OKButtonClick, which shows the message inside the
        // call. Accepted here only answers that message, while the form's own result must stay
        // something else.
        ScriptedDialogs dialogs;
        QString caption;
        dialogs.then([&caption](QDialog& d) {
            caption = d.windowTitle();
            return QDialog::Accepted;
        });
        f.OKButtonClick();
        EXPECT_EQ(caption, "Duplicate Table Name");
        EXPECT_NE(f.result(), QDialog::Accepted);
        EXPECT_EQ(product.GetTableLabel(), before);
    }
}

TEST_F(TableProperties, OKStoresTheValuesInTheSharedSettings)
{
    TQuorTableCache& product = cache("Product");
    TTablePropForm f(product);
    // Its own name is no clash.
    f.TableEdit->setText(QStringLiteral("product"));
    f.FieldEdit->setText(QStringLiteral("Product Code"));
    f.AccessEdit->SetItemIndex(2);
    // The controls are refreshed by hand after the values are set in code, so that the OK button
    // reflects them before it is checked.
    f.EnableControls();
    ASSERT_TRUE(f.OKButton->isEnabled());
    f.OKButtonClick();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(product.GetTableLabel(), "product");
    EXPECT_EQ(product.AccessLevel(), 2);

    // Another client reading the shared settings sees them.
    TIniMemo shared(programState().SystemSettings->FileName);
    // The empty default makes a missing key fail the comparison. The key is the table name in
    // lower case followed by the setting.
    EXPECT_EQ(shared.ReadString(QStringLiteral("TableInfo"), QStringLiteral("product.Label"), {}), "product");
    EXPECT_EQ(shared.ReadString(QStringLiteral("TableInfo"), QStringLiteral("product.FieldLabel"), {}), "Product Code");

    // Default: the default labels and Admin.
    TTablePropForm again(product);
    // The first form stored the label "product" and level 2, so index 1 here can only come from
    // the reset.
    again.SetToDefaults();
    EXPECT_EQ(again.TableEdit->text(), product.DefaultLabel());
    EXPECT_EQ(again.AccessEdit->ItemIndex(), 1);
}

} // namespace
} // namespace kest::test
