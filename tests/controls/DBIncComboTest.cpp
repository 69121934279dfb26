// The data-aware combo on real tables: showing, editing and writing a field.

#include "controls/combos/DBIncCombo.h"
#include "data/gui/ControlUtils.h"
#include "tests/platform_dbui/ItemsFixture.h"

#include "platform/db/Field.h"
#include "tests/support/Patience.h"

#include <QApplication>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using namespace kest::test;

namespace {

// Binds a TDBIncCombo to a field of the fixture's items table and checks both sides of the link:
// what the combo shows, and what the record holds. Moving through the table changes the combo's
// text. Typing puts the record into edit state when the source allows it, and the text reaches the
// field when the focus leaves or the record is posted. Tests therefore set the entries, bind,
// focus the combo and type, in that order, and then look at the text, the dataset's state and the
// field.
class DBIncComboTest : public ItemsFixture {
protected:
    DBIncComboTest()
    {
        form.resize(300, 200);
        combo = new TDBIncCombo(&form);
        combo->setGeometry(10, 10, 150, 24);
        other = new QPushButton("other", &form);
        other->setGeometry(10, 100, 80, 24);
        form.show();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form, kest::test::kPatientMs));
    }
    void bind(const QString& fieldName)
    {
        combo->SetDataSource(&source);
        combo->SetDataField(fieldName);
    }
    void leaveCombo()
    {
        other->setFocus(Qt::TabFocusReason);
        // Handles events still queued after the change of focus, so that the test sees the settled
        // state.
        QApplication::processEvents();
    }

    TDBIncCombo* combo;
    QPushButton* other;
};

TEST_F(DBIncComboTest, ShowsAndWritesTheFieldsText)
{
    combo->SetItems({"Bolt", "Nut", "Screw"});
    bind("Name");
    EXPECT_EQ(combo->text(), "Bolt");
    EXPECT_EQ(GetControlField(combo), field("Name"));
    items.Next();
    EXPECT_EQ(combo->text(), "Nut");

    combo->setFocus(Qt::TabFocusReason);
    // One small letter is enough: the combo completes it to the entry and takes over the entry's
    // spelling.
    QTest::keyClicks(combo, "s");
    EXPECT_EQ(combo->text(), "Screw");
    EXPECT_EQ(items.State(), dsEdit);
    EXPECT_TRUE(combo->UserModified);
    leaveCombo();
    // Checked before Post, which shows that leaving the combo has already written the text to the
    // field.
    EXPECT_EQ(field("Name")->AsString(), "Screw");
    items.Post();
    EXPECT_EQ(field("Name")->AsString(), "Screw");
}

TEST_F(DBIncComboTest, ValuesAreStoredBehindTheEntries)
{
    combo->SetItems({"Low", "Normal", "High"});
    // Values pair with the entries by position, so 20 stands for High.
    combo->SetValues({"1", "2", "20"});
    combo->SetUseValues(true);
    bind("Qty");   // 10 and 20
    EXPECT_EQ(combo->text(), "");   // 10 is no value of an entry
    // The text is empty because no entry stands for 10, but Value still gives the field's content.
    EXPECT_EQ(combo->Value(), "10");
    items.Next();
    EXPECT_EQ(combo->text(), "High");

    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(combo, "l");
    EXPECT_EQ(combo->text(), "Low");
    // The focus is still in the combo, so Post itself has to collect the pending choice; Low is
    // stored as 1.
    items.Post();
    EXPECT_EQ(field("Qty")->AsInteger(), 1);

    // Untouched, a value that no entry has is left as it is.
    items.First();
    // The combo shows an empty text here. Posting must not take that for a choice and overwrite
    // the 10.
    items.Edit();
    items.Post();
    EXPECT_EQ(field("Qty")->AsInteger(), 10);
}

TEST_F(DBIncComboTest, ReadOnlyFieldTakesNoKeys)
{
    combo->SetItems({"Bolt", "Nut"});
    field("Name")->SetReadOnly(true);
    bind("Name");
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(combo, "n");
    // A letter and an arrow key both normally change the entry; neither may start an edit here.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->text(), "Bolt");
    EXPECT_EQ(items.State(), dsBrowse);
}

TEST_F(DBIncComboTest, BlankClearsTheFieldToNull)
{
    combo->SetItems({"Bolt", "Nut"});
    combo->SetCanBeBlank(true);
    bind("Name");
    combo->setFocus(Qt::TabFocusReason);
    combo->selectAll();
    QTest::keyClick(combo, Qt::Key_Delete);
    EXPECT_EQ(combo->text(), "");
    items.Post();
    // The field becomes null, which is not the same as holding an empty text.
    EXPECT_TRUE(field("Name")->IsNull());
}

TEST_F(DBIncComboTest, ANewTextOfAStrictComboGivesWayToTheStoredValue)
{
    combo->SetItems({"Bolt", "Nut"});
    bind("Name");
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(combo, "n");
    ASSERT_EQ(items.State(), dsEdit);
    // The key n had already chosen Nut. After a value without an entry, Post goes back to the
    // stored Bolt and not to that earlier choice.
    combo->SetValue("Washer");   // no entry
    EXPECT_FALSE(combo->Matched);
    items.Post();
    EXPECT_EQ(field("Name")->AsString(), "Bolt");
    EXPECT_EQ(combo->text(), "Bolt");
}

TEST_F(DBIncComboTest, EscGivesTheStoredValueBack)
{
    combo->SetItems({"Bolt", "Nut"});
    bind("Name");
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(combo, "n");
    ASSERT_EQ(combo->text(), "Nut");
    QTest::keyClick(combo, Qt::Key_Escape);
    EXPECT_EQ(combo->text(), "Bolt");
    EXPECT_FALSE(combo->UserModified);
    // The restored text is selected whole, so the next key replaces it.
    EXPECT_EQ(combo->selectedText(), "Bolt");
    items.Cancel();
}

TEST_F(DBIncComboTest, OpeningTheListKeepsTheTypedText)
{
    combo->SetStyle(csIncSearchEdit);
    combo->SetItems({"Bolt", "Nut", "Nutmeg"});
    bind("Name");
    combo->setFocus(Qt::TabFocusReason);
    combo->selectAll();
    // No entry begins with nx, but this style lets such a text stand.
    QTest::keyClicks(combo, "nx");
    ASSERT_EQ(combo->text(), "Nx");
    combo->DropDown(ddRequested);
    EXPECT_EQ(combo->text(), "Nx");
    // Nut at index 1 is the best match, ahead of Nutmeg at 2, which shares the same beginning; it
    // is found without replacing the text.
    EXPECT_EQ(combo->BestIndex, 1);
    items.Cancel();
}

TEST_F(DBIncComboTest, WithoutAutoEditTypingChangesNothing)
{
    combo->SetItems({"Bolt", "Nut"});
    // Without AutoEdit a key may not start an edit, so the record must already be in edit state
    // for typing to count.
    source.SetAutoEdit(false);
    bind("Name");
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(combo, "n");
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->text(), "Bolt");
    EXPECT_EQ(items.State(), dsBrowse);
    EXPECT_FALSE(combo->UserModified);
    // Once the record is being edited the combo takes part.
    items.Edit();
    QTest::keyClicks(combo, "n");
    EXPECT_EQ(combo->text(), "Nut");
    items.Post();
    EXPECT_EQ(field("Name")->AsString(), "Nut");
}

TEST_F(DBIncComboTest, EscOnAGridGivesAnUnchangedValueBackToTheGrid)
{
    QStandardItemModel model(3, 2);
    // The header carries the field name of column 1; the combo is given the same name below, which
    // ties it to that column.
    model.setHeaderData(1, Qt::Horizontal, "Name", Qt::UserRole);
    // Declared after the model and therefore destroyed before it, and before the form that is its
    // parent.
    QTableView grid(&form);
    grid.setModel(&model);
    grid.setGeometry(0, 40, 280, 150);
    grid.show();
    combo->SetItems({"Bolt", "Nut"});
    bind("Name");
    combo->GridParent()->SetGrid(&grid);
    combo->GridParent()->SetField("Name");
    combo->GridParent()->AttachToGrid();
    grid.setFocus();
    grid.setCurrentIndex(model.index(0, 1));
    // F2 is Qt's edit key; on the current cell of this column it must bring up the attached combo
    // with the focus.
    QTest::keyClick(&grid, Qt::Key_F2);
    ASSERT_TRUE(combo->hasFocus());

    // A changed value: the first Esc only brings the stored value back.
    QTest::keyClicks(combo, "n");
    QTest::keyClick(combo, Qt::Key_Escape);
    EXPECT_EQ(combo->text(), "Bolt");
    EXPECT_TRUE(combo->hasFocus());
    // Unchanged: Esc goes on to the grid.
    QTest::keyClick(combo, Qt::Key_Escape);
    EXPECT_TRUE(grid.hasFocus());
    items.Cancel();
}

} // namespace
