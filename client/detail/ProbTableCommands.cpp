// The detail window's commands on the lookup table behind the active combo:
// the text menu's table item and the two table-properties items.

#include "ProbForm.h"
#include "TableMenuItems.h"

#include "client/admin/TablePropForm.h"
#include "client/app/PopUpTextMenu.h"
#include "client/lookups/LookupForm.h"
#include "controls/combos/KestComboEdit.h"
#include "data/settings/Globals.h"
#include "data/settings/ProgramState.h"
#include "data/tables/QuorTableCache.h"

#include <QAction>
#include <QMenu>

namespace {

// The lookup combo of this window that Control is, with its table; null
// for any other control.
TKestDBComboEdit* lookupCombo(QWidget* Window, QWidget* Control)
{
    auto* combo = qobject_cast<TKestDBComboEdit*>(Control);
    // qobject_cast turns a null Control into a null combo, so callers can pass focusWidget()
    // unchecked. After this test TableCache() can be used without another check.
    if (combo == nullptr || combo->window() != Window || combo->TableCache() == nullptr) {
        return nullptr;
    }
    return combo;
}

} // namespace

void TProbForm::buildTableCommands()
{
    const QString hint = QStringLiteral("Changes the Lookup Table access permission");
    if (auto* admin = findChild<QMenu*>(QStringLiteral("Admin1"))) {
        // After "&Customize Work Request...", where the window put it.
        TableProperties1 = new QAction(QStringLiteral("&Table Properties..."), admin);
        TableProperties1->setObjectName(QStringLiteral("TableProperties1"));
        const QList<QAction*> items = admin->actions();
        const qsizetype at = items.indexOf(Customize1);
        // The new item goes before the one that follows Customize1: with Customize1 at 2 of 5
        // items, before the item at 3. If Customize1 is last or not in the menu (at is -1), the
        // null makes insertAction append.
        admin->insertAction(at >= 0 && at + 1 < items.size() ? items.at(at + 1) : nullptr, TableProperties1);
        TableProperties1->setStatusTip(hint);
        connect(TableProperties1, &QAction::triggered, this, &TProbForm::TablePropertiesClick);
        connect(admin, &QMenu::aboutToShow, this, &TProbForm::UpdateTableMenuItems);
    }
    if (TextMenu != nullptr) {
        TableProperties2 = TextMenu->AddItem(QStringLiteral("TableProperties2"), QStringLiteral("&Table Properties..."),
                                             387, hint);
        connect(TableProperties2, &QAction::triggered, this, &TProbForm::TablePropertiesClick);
        TextMenu->OnTableClick = [this](QObject*) { TableButtonClick(); };
        // The menu's own control is passed on here, while the Admin menu's aboutToShow goes by the
        // focused widget.
        TextMenu->OnPopupExtra = [this](MyPopUpTextMenu& Menu) { updateTableMenuItems(Menu.Control()); };
    }
    UpdateTableMenuItems();
}

void TProbForm::TableButtonClick()
{
    // The control the text menu was opened for wins; the focus decides only when there is no menu
    // or it has no control.
    QWidget* control = TextMenu != nullptr && TextMenu->Control() != nullptr ? TextMenu->Control() : focusWidget();
    if (TKestDBComboEdit* combo = lookupCombo(this, control)) {
        ShowLookupEditor(combo->TableCache()->Name(), nullptr, combo->text());
    }
}

void TProbForm::TablePropertiesClick()
{
    // Goes by the remembered combo rather than the focus, so the command still has its table after
    // the focus has left the combo. The right is tested again here, independently of the item's
    // enabled state.
    TKestDBComboEdit* combo = lookupCombo(this, lastLookupCombo_);
    if (combo != nullptr && (programState().Permissions.Rights() & TQuorPermission::EditRules) != 0) {
        (void)ShowTableProperties(combo->TableCache()->Name());
    }
}

void TProbForm::UpdateTableMenuItems()
{
    updateTableMenuItems(focusWidget());
}

void TProbForm::updateTableMenuItems(QWidget* Control)
{
    TKestDBComboEdit* combo = lookupCombo(this, Control);
    // Only a real lookup combo is remembered. A call for another control updates the items but
    // keeps the earlier combo for TablePropertiesClick.
    if (combo != nullptr) {
        lastLookupCombo_ = combo;
    }
    const TTableMenuItems items =
        TableMenuItems(combo != nullptr, combo ? combo->TableCache()->GetTableLabel() : QString(),
                       programState().Permissions.Rights());
    // Each action exists only if its menu did when buildTableCommands ran, so either may be null.
    for (QAction* item : {TableProperties1, TableProperties2}) {
        if (item != nullptr) {
            item->setVisible(items.Visible);
            item->setEnabled(items.Enabled);
        }
    }
    if (TableProperties1 != nullptr) {
        TableProperties1->setText(items.AdminCaption);
    }
    if (TableProperties2 != nullptr) {
        TableProperties2->setText(items.TextCaption);
    }
}
