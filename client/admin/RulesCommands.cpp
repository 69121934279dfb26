/*
 * Connects the rules editor and the usage notes to the menus of a data-entry window. Both routes
 * find the field through the control concerned: the focused one for the Admin menu, the one the
 * menu was opened for in the text menu. The table is asked for at the click in the first case and
 * fixed at binding in the second.
 */
#include "RulesCommands.h"

#include "NotesForm.h"
#include "RulesForm.h"

#include "client/app/CommandTable.h"
#include "client/app/PopUpTextMenu.h"
#include "controls/forms/QuorForm.h"
#include "data/gui/ControlUtils.h"
#include "platform/db/Field.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace {

// Gives an empty name when there is no control or the control has no field; the editor is then
// opened without a particular field.
QString focusedFieldName(QWidget* Control)
{
    const TField* field = Control != nullptr ? GetControlField(Control) : nullptr;
    return field != nullptr ? field->FieldName() : QString();
}

void bindItem(TQuorForm& Form, const std::function<TDataSet*()>& Table, const QString& Title)
{
    auto* item = kest::commands::ItemOf(Form, kest::commands::Cmd::Rules);
    if (item == nullptr || item->property("kestRulesBound").toBool()) {
        return;
    }
    // Marks the item itself, because binding is tried again each time the Admin menu opens.
    // Without the mark, each opening would add a connection and one click would open the editor
    // several times. An item made anew has no mark and is bound.
    item->setProperty("kestRulesBound", true);
    // Everyone may look at the rules; only the edit-rules right changes them.
    item->setEnabled(true);
    QObject::connect(item, &QAction::triggered, &Form, [form = &Form, Table, Title] {
        if (TDataSet* table = Table()) {
            OpenRulesEditor(*table, Title, focusedFieldName(form->focusWidget()));
        }
    });
}

} // namespace

void BindRulesCommand(TQuorForm& Form, std::function<TDataSet*()> Table, const QString& Title)
{
    bindItem(Form, Table, Title);
    if (auto* admin = Form.findChild<QMenu*>(QStringLiteral("Admin1"))) {
        QObject::connect(admin, &QMenu::aboutToShow, &Form,
                         [form = &Form, Table, Title] { bindItem(*form, Table, Title); });
    }
}

void BindTextMenuRules(MyPopUpTextMenu& Menu, TDataSet& Table, const QString& Title)
{
    // The handlers keep plain pointers to the menu and the table, so the table must live as long
    // as the menu can be used.
    Menu.OnRulesClick = [menu = &Menu, table = &Table, Title](QObject*) {
        OpenRulesEditor(*table, Title, focusedFieldName(menu->Control()));
    };
    Menu.OnNotesClick = [menu = &Menu](TDataSet& DataSet, QWidget* Control) {
        (void)menu;
        if (const TField* field = Control != nullptr ? GetControlField(Control) : nullptr) {
            ShowFieldNotes(DataSet, *field);
        }
    };
}
