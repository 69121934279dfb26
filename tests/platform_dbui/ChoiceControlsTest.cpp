// The controls that choose a value rather than take typed text: check box,
// radio group, list box and the two lookups.

#include "ItemsFixture.h"

#include "platform/db/Field.h"
#include "platform/dbui/DBCheckBox.h"
#include "platform/dbui/DBListBox.h"
#include "platform/dbui/DBLookupComboBox.h"
#include "platform/dbui/DBLookupListBox.h"
#include "platform/dbui/DBRadioGroup.h"

#include <QAbstractButton>
#include <QTest>

using namespace kest::test;

namespace {

// Each case starts on the first Items row: Bolt, Active true, Flag "Y", Colour 2. The initial
// states expected below follow from that row.
class ChoiceControls : public ItemsFixture {
protected:
    // The form owns the control, so no case deletes it. In ItemsFixture the form is declared after
    // the tables and sources and is therefore destroyed before them, so a control never outlives
    // the source it is bound to.
    template <class Control>
    Control* make(const QString& fieldName)
    {
        auto* c = new Control(&form);
        c->SetDataSource(&source);
        c->SetDataField(fieldName);
        return c;
    }
    // An item's rectangle is in viewport coordinates, so the click goes to the viewport and not to
    // the list. The form is never shown, hence the fixed size that gives the rows room. The row
    // must exist.
    void clickRow(QListWidget* list, int row)
    {
        list->resize(200, 200);
        const QRect r = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
};

TEST_F(ChoiceControls, CheckBoxFollowsABooleanFieldByValue)
{
    auto* box = make<TDBCheckBox>("Active");
    EXPECT_EQ(box->checkState(), Qt::Checked);
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
    EXPECT_EQ(items.State(), dsEdit);
    EXPECT_TRUE(field("Active")->AsBoolean());   // written on leaving or posting
    // Nothing has told the box that the focus left, so it is the post itself that fetches the
    // pending click and writes it.
    items.Post();
    EXPECT_FALSE(field("Active")->AsBoolean());
    items.Next();
    EXPECT_EQ(box->checkState(), Qt::Unchecked);

    // A null shows grayed; a click from there checks.
    items.Append();
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(box->checkState(), Qt::Checked);
    leave(box);
    EXPECT_TRUE(field("Active")->AsBoolean());
    // Both rows hold false by now, the first through the post above and the second from the
    // fixture, so the unchecked state expected below holds on either row.
    items.Cancel();

    box->SetReadOnly(true);
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
    EXPECT_EQ(items.State(), dsBrowse);
}

TEST_F(ChoiceControls, CheckBoxOnATextFieldUsesItsValueTexts)
{
    auto* box = make<TDBCheckBox>("Flag");
    // A semicolon separates the texts that count as checked: "Y" and "J" both check the box.
    box->SetValueChecked("Y;J");
    box->SetValueUnchecked("N");
    EXPECT_EQ(box->checkState(), Qt::Checked);
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
    // Esc gives back the field's state while the click is not written yet.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(box->checkState(), Qt::Checked);
    QTest::keyClick(box, Qt::Key_Space);
    items.Post();
    EXPECT_EQ(field("Flag")->AsString(), "N");

    // Any of the texts counts, case ignored; the first is written.
    items.Edit();
    field("Flag")->SetAsString("j");
    EXPECT_EQ(box->checkState(), Qt::Checked);
    field("Flag")->SetAsString("?");
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    // From the grayed state the click checks, and leaving writes "Y", the first text of the list,
    // although the field held "j" before.
    QTest::keyClick(box, Qt::Key_Space);
    leave(box);
    EXPECT_EQ(field("Flag")->AsString(), "Y");
    items.Cancel();
    // The cancel drops the "Y" just written, and the box follows the field back to the posted "N".
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
}

TEST_F(ChoiceControls, RadioGroupChecksTheButtonOfTheFieldsValueAndWritesAChoice)
{
    auto* group = make<TDBRadioGroup>("Flag");
    group->SetItems({"Yes", "No", "Maybe"});
    group->SetValues({"Y", "N"});   // "Maybe" stands for itself
    EXPECT_EQ(group->ItemIndex(), 0);
    items.Next();
    EXPECT_EQ(group->ItemIndex(), 1);

    // Unlike the check box, the group writes a choice at once: the field reads "Y" before any
    // leave or post.
    QTest::keyClick(group->Button(0), Qt::Key_Space);
    EXPECT_EQ(items.State(), dsEdit);
    EXPECT_EQ(field("Flag")->AsString(), "Y");
    EXPECT_EQ(group->ItemIndex(), 0);
    items.Post();
    EXPECT_EQ(column(items, "Flag"), QStringList({"Y", "Y"}));

    // No button stands for a value outside the list.
    items.Edit();
    field("Flag")->SetAsString("Z");
    // "Z" is neither one of the values nor the text of "Maybe", the one item without a value of
    // its own, so the index is -1.
    EXPECT_EQ(group->ItemIndex(), -1);
    items.Cancel();

    group->SetReadOnly(true);
    // A click made by code bypasses mouse and keyboard, and the read-only group must still undo
    // it: the index stays at 0, the button of the row's "Y".
    group->Button(1)->click();
    EXPECT_EQ(items.State(), dsBrowse);
    EXPECT_EQ(group->ItemIndex(), 0);
    EXPECT_EQ(field("Flag")->AsString(), "Y");
}

TEST_F(ChoiceControls, ListBoxWritesTheChosenItem)
{
    auto* list = make<TDBListBox>("Name");
    list->SetItems({"Bolt", "nut", "Screw"});
    EXPECT_EQ(list->currentRow(), 0);
    items.Next();
    EXPECT_EQ(list->currentRow(), 1);   // case is ignored

    clickRow(list, 2);
    EXPECT_EQ(items.State(), dsEdit);
    EXPECT_EQ(field("Name")->AsString(), "Screw");
    // The arrow key moves from row 2 to row 1 and writes right away, as the click did. The field
    // takes the item's spelling, so the row that held "Nut" is posted as "nut".
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(field("Name")->AsString(), "nut");
    items.Post();
    EXPECT_EQ(column(items, "Name"), QStringList({"Bolt", "nut"}));

    // Here the field is closed and not the control. Neither mouse nor keyboard may then move the
    // selection away from the field's value.
    field("Name")->SetReadOnly(true);
    clickRow(list, 0);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(items.State(), dsBrowse);
    EXPECT_EQ(list->currentRow(), 1);
}

TEST_F(ChoiceControls, LookupsShowTheListTextOfTheKeyAndWriteTheChosenKey)
{
    auto* combo = make<TDBLookupComboBox>("Colour");
    auto* list = make<TDBLookupListBox>("Colour");
    // Both lookups are reached through their common base, which shows that each answers for itself
    // before it has a list.
    for (auto* lookup : std::initializer_list<TDBControl*>{combo, list}) {
        EXPECT_TRUE(lookup->FindsFieldByName());
    }
    // The field's value is looked for in the key field and the list field's text of that row is
    // shown: Colour 2 finds ID 2, "Green".
    combo->SetListSource(&colourSource);
    combo->SetKeyField("ID");
    combo->SetListField("Name");
    list->SetListSource(&colourSource);
    list->SetKeyField("ID");
    list->SetListField("Name");
    EXPECT_EQ(combo->currentText(), "Green");
    EXPECT_EQ(list->currentItem()->text(), "Green");

    // The two lookups share one field and no other link. Down moves the combo from "Green" to
    // "Blue" and writes key 3, and the list follows because the field changed.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(items.State(), dsEdit);
    EXPECT_EQ(field("Colour")->AsInteger(), 3);
    EXPECT_EQ(list->currentItem()->text(), "Blue");
    clickRow(list, 0);
    EXPECT_EQ(field("Colour")->AsInteger(), 1);
    EXPECT_EQ(combo->currentText(), "Red");
    EXPECT_EQ(combo->KeyValue(), QVariant(1));
    items.Post();

    // A key the list does not hold shows nothing; a new list row shows up.
    items.Next();
    items.Edit();
    field("Colour")->SetAsInteger(4);
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(list->currentRow(), -1);
    colours.Append();
    colours.FieldByName("ID")->SetAsInteger(4);
    colours.FieldByName("Name")->SetAsString("White");
    // The post of the list row is what makes both lookups read their list again. Key 4, still in
    // the unposted Items edit, now finds "White".
    colours.Post();
    EXPECT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->currentText(), "White");
    EXPECT_EQ(list->currentItem()->text(), "White");
    items.Cancel();
    EXPECT_EQ(combo->currentText(), "Red");

    // Without a list the lookups are empty but still show nothing wrong.
    colours.Close();
    EXPECT_EQ(combo->count(), 0);
    EXPECT_EQ(list->count(), 0);
    // Reopening is enough: the list source and field names are kept, and the Nut row's Colour 1
    // shows "Red" again.
    colours.Open();
    EXPECT_EQ(combo->currentText(), "Red");
}

} // namespace
