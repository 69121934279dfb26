// GetControlField over every data-aware control and the controls that are
// not: which field each one gives, and nil where there is none.

#include "data/gui/ControlUtils.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/dbui/DBCheckBox.h"
#include "platform/dbui/DBComboBox.h"
#include "platform/dbui/DBEdit.h"
#include "platform/dbui/DBListBox.h"
#include "platform/dbui/DBLookupComboBox.h"
#include "platform/dbui/DBLookupListBox.h"
#include "platform/dbui/DBMemo.h"
#include "platform/dbui/DBRadioGroup.h"
#include "tests/support/ScratchDatabase.h"

#include <QLabel>
#include <QLineEdit>

using namespace kest::test;

namespace {

// A control that answers Field itself with a field of its own choosing, as
// the program's controls built on these may.
template <class Base>
class OwnField : public Base {
public:
    using Base::Base;
    // Gives null until a case sets own, whatever data field the control is bound to.
    TField* Field() const override { return own; }
    TField* own = nullptr;
};

// The member initialisers run before the constructor body, so both table objects are obtained
// while Items does not exist yet. Only items is opened, after the row is in.
class ControlField : public ScratchDatabase {
protected:
    ControlField()
    {
        createTable("Items", {{"ID", ftInteger}, {"Name", ftString, 10}, {"Colour", ftInteger}}, {{"", "ID", ixPrimary}});
        fill("Items", {{1, "Bolt", 2}});
        items.Open();
    }
    // Makes a control as a child of form, which deletes it, and binds it by field name. The source
    // may be null, which gives the case of a control without one.
    template <class Control>
    Control* bound(TDataSource* source, const QString& dataField)
    {
        auto* c = new Control(&form);
        c->SetDataSource(source);
        c->SetDataField(dataField);
        return c;
    }

    TTable& items = table("Items");
    // Stays closed, so a control bound to it names a real field of a data set that is not open.
    TTable& closed = table("Items");
    TDataSource source{&items};
    TDataSource closedSource{&closed};
    TDataSource emptySource;
    // Declared last and so destroyed first: the controls go before the data sources they point to.
    QWidget form;
};

TEST_F(ControlField, EachDataControlGivesItsFieldAndOthersGiveNil)
{
    // The expected values are the field objects of items themselves, because the check compares
    // pointers, not names.
    TField* name = items.FieldByName("Name");
    TField* colour = items.FieldByName("Colour");
    struct Case {
        const char* name;
        QWidget* control;
        TField* expected;
    };
    // Bound to Name but answering Colour, so the result shows which of the two GetControlField
    // used.
    auto* ownEdit = bound<OwnField<TDBEdit>>(&source, "Name");
    ownEdit->own = colour;
    auto* ownLookup = bound<OwnField<TDBLookupComboBox>>(&source, "Name");
    ownLookup->own = colour;
    auto* label = new QLabel(&form);
    // A property called DataField does not make a label or a plain edit a data control; both must
    // still give null.
    label->setProperty("DataField", "Name");
    auto* plainEdit = new QLineEdit(&form);
    plainEdit->setProperty("DataField", "Name");

    // The list box is bound to "name" in lower case and must still find Name.
    const Case cases[] = {
        {"data edit", bound<TDBEdit>(&source, "Name"), name},
        {"data memo", bound<TDBMemo>(&source, "Name"), name},
        {"data check box", bound<TDBCheckBox>(&source, "Name"), name},
        {"data radio group", bound<TDBRadioGroup>(&source, "Name"), name},
        {"data lookup combo", bound<TDBLookupComboBox>(&source, "Colour"), colour},
        {"data lookup list", bound<TDBLookupListBox>(&source, "Colour"), colour},
        {"data list box", bound<TDBListBox>(&source, "name"), name},
        {"data combo box", bound<TDBComboBox>(&source, "Name"), name},
        // The control's own answer counts, except for the lookups, which
        // are always looked up by name.
        {"control with its own field", ownEdit, colour},
        {"lookup with its own field", ownLookup, name},
        {"closed data set", bound<TDBEdit>(&closedSource, "Name"), nullptr},
        {"field name not in the data set", bound<TDBEdit>(&source, "Weight"), nullptr},
        {"no data set", bound<TDBMemo>(&emptySource, "Name"), nullptr},
        {"no data source", bound<TDBComboBox>(nullptr, "Name"), nullptr},
        {"label", label, nullptr},
        {"plain edit", plainEdit, nullptr},
        {"no control", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetControlField(c.control), c.expected) << c.name;
    }
}

} // namespace
