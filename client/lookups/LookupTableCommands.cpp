// The lookup editor's commands on the shown table itself: its field rules,
// its table properties and the usage notes of a field.

#include "LookupForm.h"

#include "client/admin/NotesForm.h"
#include "client/admin/RulesForm.h"
#include "client/admin/TablePropForm.h"
#include "data/gui/ControlUtils.h"
#include "data/tables/QuorTableCache.h"
#include "data/views/FilterTable.h"
#include "platform/db/Field.h"

#include <QAction>
#include <QMenu>

void TLookupForm::buildTableCommands()
{
    // The standard Admin menu is built by now: its rules item is this
    // window's, and the table's properties follow it.
    QMenu* admin = findChild<QMenu*>(QStringLiteral("Admin1"));
    if (QAction* rules = findChild<QAction*>(QStringLiteral("Rules1"))) {
        rules->setEnabled(true);
        connect(rules, &QAction::triggered, this, &TLookupForm::RulesClick);
        if (admin != nullptr) {
            const QList<QAction*> items = admin->actions();
            const qsizetype at = items.indexOf(rules);
            QAction* props = new QAction(QStringLiteral("&Table Properties..."), admin);
            props->setObjectName(QStringLiteral("AdminPropsItem"));
            props->setStatusTip(QStringLiteral("Changes the Lookup Table access permission"));
            admin->insertAction(at + 1 < items.size() ? items[at + 1] : nullptr, props);
            connect(props, &QAction::triggered, this, &TLookupForm::TableProperties);
        }
    }
    if (QMenu* help = findChild<QMenu*>(QStringLiteral("Help1"))) {
        QAction* notes = new QAction(QStringLiteral("Usage &Notes..."), help);
        notes->setObjectName(QStringLiteral("Notes1"));
        notes->setStatusTip(QStringLiteral("Shows Usage Notes"));
        help->insertAction(help->actions().value(0), notes);
        connect(notes, &QAction::triggered, this, &TLookupForm::Notes1Click);
    }
}

void TLookupForm::RulesClick()
{
    if (cache_ == nullptr || !Looktab->Active()) {
        return;
    }
    const TField* field = focusWidget() != nullptr ? GetControlField(focusWidget()) : nullptr;
    (void)OpenRulesEditor(*Looktab, cache_->GetTableLabel(), field != nullptr ? field->FieldName() : QString(),
                          RulesButton);
}

void TLookupForm::TableProperties()
{
    // A new label shows in the title at once.
    if (cache_ != nullptr && ShowTableProperties(cache_->Name())) {
        updateState();
    }
}

void TLookupForm::Notes1Click()
{
    const TField* field = focusWidget() != nullptr ? GetControlField(focusWidget()) : nullptr;
    if (cache_ != nullptr && Looktab->Active() && field != nullptr) {
        ShowFieldNotes(*Looktab, *field);
    }
}
