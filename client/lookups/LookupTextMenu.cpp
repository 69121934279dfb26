// The lookup editor's field editors: their text menu (clipboard, notes,
// field rules and the shown table's properties) and the date picker on a
// double click into a date field.

#include "LookupForm.h"

#include "client/admin/RulesCommands.h"
#include "client/app/PopUpTextMenu.h"
#include "client/lookups/LookupEditRules.h"
#include "controls/forms/CalendarForm.h"
#include "controls/forms/TableDetail.h"
#include "data/tables/QuorTableCache.h"
#include "data/views/FilterTable.h"
#include "platform/db/Field.h"

#include <QAction>

void TLookupForm::buildTextMenu()
{
    TextMenu = new MyPopUpTextMenu(this);
    TextMenu->setObjectName(QStringLiteral("TextMenu"));
    TextMenu->Table = Looktab.get();
    // Usage notes of the field the menu was opened for.
    BindTextMenuRules(*TextMenu, *Looktab, QString());
    // The rules editor is titled after the table shown when it opens.
    TextMenu->OnRulesClick = [this](QObject*) { rulesFor(TextMenu->Control()); };
    TextPropsItem = TextMenu->AddItem(QStringLiteral("TextPropsItem"), QStringLiteral("&Table Properties..."), 387,
                                      QStringLiteral("Changes the Lookup Table access permission"));
    connect(TextPropsItem, &QAction::triggered, this, &TLookupForm::TableProperties);
    TextMenu->OnPopupExtra = [this](MyPopUpTextMenu&) {
        TextPropsItem->setText(
            kest::lookups::TablePropsCaption(cache_ != nullptr ? cache_->GetTableLabel() : QString(), false));
        updateTablePropertiesCommands();
    };
    // The editors get the text menu as the panel makes them; a click on
    // the panel between them opens the editor's own menu.
    TableDetail->EditorPopupMenu = nullptr;
    TableDetail->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TableDetail, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { PopupMenu1->popup(TableDetail->mapToGlobal(At)); });
    TableDetail->OnDateDblClick = [this](QWidget* Editor) { TableDetailDateDblClick(Editor); };
}

void TLookupForm::TableDetailDateDblClick(QWidget* Editor)
{
    if (Editor != nullptr) {
        (void)ShowCalendar(Editor);
    }
}
