// The lookup editor's commands on the shown table itself: its field rules,
// its table properties and the usage notes of a field.

#include "LookupForm.h"

#include "client/admin/NotesForm.h"
#include "client/admin/RulesForm.h"
#include "client/admin/TablePropForm.h"
#include "client/app/CommandTable.h"
#include "client/app/WindowMessages.h"
#include "controls/forms/FormList.h"
#include "controls/bars/Win97Button.h"
#include "data/gui/Rules.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "data/gui/ControlUtils.h"
#include "client/lookups/LookupEditRules.h"
#include "data/tables/QuorTableCache.h"
#include "data/views/FilterTable.h"
#include "platform/db/Field.h"

#include <QAction>
#include <QEvent>
#include <QMenu>

// Adds this window's entries to menus found by object name; a missing Admin or Help menu only
// loses its own entries. PopupMenu1 must exist already. Call it once per window, since a second
// call would add and connect everything again.
void TLookupForm::buildTableCommands()
{
    // The standard Admin menu is built by now: its rules item is this
    // window's, and the table's properties follow it.
    QMenu* admin = findChild<QMenu*>(QStringLiteral("Admin1"));
    if (QAction* rules = kest::commands::ItemOf(*this, kest::commands::Cmd::Rules)) {
        rules->setEnabled(true);
        connect(rules, &QAction::triggered, this, &TLookupForm::RulesClick);
        if (admin != nullptr) {
            const QList<QAction*> items = admin->actions();
            const qsizetype at = items.indexOf(rules);
            QAction* props = new QAction(QStringLiteral("&Table Properties..."), admin);
            props->setObjectName(QStringLiteral("AdminPropsItem"));
            props->setStatusTip(QStringLiteral("Changes the Lookup Table access permission"));
            // insertAction places the new item before the given one, so the item after Rules is
            // passed. With Rules at index 2 of 5 that is index 3; with Rules last, the null
            // pointer appends. Were Rules not in this menu, indexOf would give -1 and the item
            // would go first.
            admin->insertAction(at + 1 < items.size() ? items[at + 1] : nullptr, props);
            connect(props, &QAction::triggered, this, &TLookupForm::TableProperties);
        }
    }
    PopupMenu1->addSeparator();
    QAction* popupProps = PopupMenu1->addAction(QStringLiteral("Table Properties..."));
    popupProps->setObjectName(QStringLiteral("PopupPropsItem"));
    connect(popupProps, &QAction::triggered, this, &TLookupForm::TableProperties);
    // The items name the shown table when their menu opens.
    const auto setupTablePopups = [this] {
        const QString label = cache_ != nullptr ? cache_->GetTableLabel() : QString();
        if (auto* item = findChild<QAction*>(QStringLiteral("AdminPropsItem"))) {
            item->setText(kest::lookups::TablePropsCaption(label, false));
        }
        if (auto* item = findChild<QAction*>(QStringLiteral("PopupPropsItem"))) {
            item->setText(kest::lookups::TablePropsCaption(label, true));
        }
        // The rights are asked at each opening as well, so the items follow a change made since
        // the window was built.
        updateTablePropertiesCommands();
    };
    connect(PopupMenu1, &QMenu::aboutToShow, this, setupTablePopups);
    if (admin != nullptr) {
        connect(admin, &QMenu::aboutToShow, this, setupTablePopups);
    }
    if (QMenu* help = findChild<QMenu*>(QStringLiteral("Help1"))) {
        QAction* notes = new QAction(QStringLiteral("Usage &Notes..."), help);
        notes->setObjectName(QStringLiteral("Notes1"));
        notes->setStatusTip(QStringLiteral("Shows Usage Notes"));
        // On an empty menu value(0) gives null and the item is appended; otherwise it goes to the
        // top.
        help->insertAction(help->actions().value(0), notes);
        connect(notes, &QAction::triggered, this, &TLookupForm::Notes1Click);
    }
}

void TLookupForm::RulesClick()
{
    if (cache_ == nullptr || !Looktab->Active()) {
        return;
    }
    rulesFor(focusWidget());
}

// Shared by the menu command, which passes the focused control, and the text menu, which passes
// the control it was opened for. The text menu comes here directly, so the table is checked here
// too.
void TLookupForm::rulesFor(QWidget* Control)
{
    if (cache_ == nullptr || !Looktab->Active()) {
        return;
    }
    // Without a control bound to a field the editor still opens, with an empty field name.
    const TField* field = Control != nullptr ? GetControlField(Control) : nullptr;
    (void)OpenRulesEditor(*Looktab, cache_->GetTableLabel(), field != nullptr ? field->FieldName() : QString(),
                          RulesButton);
}

bool TLookupForm::tablePropertiesAllowed() const
{
    // The cache test comes first and also protects TableProperties, which uses cache_ right after
    // this returns true.
    return cache_ != nullptr && (programState().Permissions.Rights() & TQuorPermission::EditRules) != 0;
}

void TLookupForm::updateTablePropertiesCommands()
{
    const bool on = tablePropertiesAllowed();
    // TextPropsItem is made by buildTextMenu and AdminPropsItem needs an Admin menu, so each name
    // is looked up and skipped when absent.
    for (const char* name : {"AdminPropsItem", "PopupPropsItem", "TextPropsItem"}) {
        if (auto* item = findChild<QAction*>(QLatin1String(name))) {
            item->setEnabled(on);
        }
    }
    TableProp1->setEnabled(on);
}

void TLookupForm::TableProperties()
{
    // The button, the three items, a shortcut and a stale menu all land
    // here: the right is asked again, whatever enabled the way in.
    if (tablePropertiesAllowed() && ShowTableProperties(cache_->Name())) {
        // Announced under the code on which WMAppNotify lays the panel out again.
        SendAppNotify(this, anRules, 0);
    }
}

bool TLookupForm::event(QEvent* event)
{
    // The type test must precede the cast. The base class gets the event as well, handled here or
    // not.
    if (event->type() == TAppNotifyEvent::type()) {
        auto* e = static_cast<TAppNotifyEvent*>(event);
        WMAppNotify(e->Code(), e->Param());
    }
    return TQuorForm::event(event);
}

void TLookupForm::WMAppNotify(int Code, qint64 Param)
{
    Q_UNUSED(Param);
    if (cache_ == nullptr || !Looktab->Active()) {
        return;
    }
    // The pending row is posted before anything is rebuilt, because buildDetailPanel clears the
    // editors that show it.
    if (Code == anRules && isVisible()) {
        // A row that cannot be saved keeps the panel as it is.
        if (!postPending(false)) {
            return;
        }
        if (rules_ != nullptr) {
            // Has to be reset before buildDetailPanel, which is where LoadRules runs for the shown
            // table.
            rules_->Loaded = false;
        }
        buildDetailPanel();
        reloadRows(QString());
        setWindowTitle(cache_->GetTableLabel() + QStringLiteral(" Table"));
        SetupFieldButton->SetCaption(cache_->GetTableLabel());
        updateState();
    } else if (Code == anTableLabel) {
        // For a new label alone nothing is posted or laid out again here.
        SetupFieldButton->SetCaption(cache_->GetTableLabel());
        updateState();
    }
}

void TLookupForm::Notes1Click()
{
    // focusWidget remembers the window's last focused child, so the field is still known while the
    // Help menu is open. Focus on a control without a field, or none at all, makes the command do
    // nothing.
    const TField* field = focusWidget() != nullptr ? GetControlField(focusWidget()) : nullptr;
    if (cache_ != nullptr && Looktab->Active() && field != nullptr) {
        ShowFieldNotes(*Looktab, *field);
    }
}
