// The options dialog's notices page: the shared notification rules, each
// person's choice of the rules they receive, and (for people who may set
// defaults) the rules themselves through the notification editor.

#include "OptsForm.h"

#include "client/dialogs/SelNamesForm.h"
#include "client/dialogs/SelNamesRules.h"
#include "data/settings/IniMemo.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "data/tables/QuorTableCache.h"
#include "data/views/FilterTable.h"
#include "data/routines/QuorNotify.h"
#include "platform/db/Field.h"
#include "views/lists/FilterItems.h"
#include "views/options/NotifyForm.h"

#include <QCheckBox>
#include <QEvent>
#include <QListWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

QWidget* TOptsForm::makeNotifPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("NotifPage"));
    SendNotificationBox = new QCheckBox(QStringLiteral("&Send Mail Notifications"), page);
    SendNotificationBox->setObjectName(QStringLiteral("SendNotificationBox"));
    UseCommonBox = new QCheckBox(QStringLiteral("Receive Mail No&tifications"), page);
    UseCommonBox->setObjectName(QStringLiteral("UseCommonBox"));
    ComNotifListView = new QTreeWidget(page);
    ComNotifListView->setObjectName(QStringLiteral("ComNotifListView"));
    ComNotifListView->setHeaderLabels({QStringLiteral("Subject"), QStringLiteral("Condition")});
    ComNotifListView->setRootIsDecorated(false);
    ComNotifListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ComNotifListView->setFixedHeight(250);
    // With the last section stretching, the header would override the Condition width that
    // SizeListView sets, so both columns keep exactly the widths given to them.
    ComNotifListView->header()->setStretchLastSection(false);
    auto makeButton = [page](const char* name, const QString& text) {
        auto* b = new QPushButton(text, page);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(80, 29);
        return b;
    };
    NewComNotifBtn = makeButton("NewComNotifBtn", QStringLiteral("&New"));
    ModComNotifBtn = makeButton("ModComNotifBtn", QStringLiteral("&Modify"));
    RemComNotifBtn = makeButton("RemComNotifBtn", QStringLiteral("&Remove"));
    MoveUpBtn = makeButton("MoveUpBtn", QStringLiteral("Move &Up"));
    MoveDownBtn = makeButton("MoveDownBtn", QStringLiteral("Move &Down"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(NewComNotifBtn);
    buttons->addWidget(ModComNotifBtn);
    buttons->addWidget(RemComNotifBtn);
    buttons->setSpacing(6);
    buttons->addSpacing(6);
    buttons->addWidget(MoveUpBtn);
    buttons->addWidget(MoveDownBtn);
    buttons->addStretch();
    // The boxes 6 pixels apart, the list and the buttons 10 below, 12
    // pixels in from the page's sides.
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 2, 12, 0);
    layout->setSpacing(6);
    layout->addWidget(SendNotificationBox);
    layout->addWidget(UseCommonBox);
    layout->addSpacing(4);
    layout->addWidget(ComNotifListView);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    layout->addStretch();

    connect(NewComNotifBtn, &QPushButton::clicked, this, [this] { NewNotifBtnClick(); });
    connect(ModComNotifBtn, &QPushButton::clicked, this, [this] { ModNotifBtnClick(); });
    connect(RemComNotifBtn, &QPushButton::clicked, this, [this] { RemNotifBtnClick(); });
    connect(MoveUpBtn, &QPushButton::clicked, this, [this] { MoveUpBtnClick(); });
    connect(MoveDownBtn, &QPushButton::clicked, this, [this] { MoveDownBtnClick(); });
    // itemChanged fires for any change to a row, its texts included, so NotifListViewChange
    // compares the check state with the rule before it treats the signal as an edit.
    connect(ComNotifListView, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item) { NotifListViewChange(item); });
    connect(ComNotifListView, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateControls(); });
    connect(ComNotifListView, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (items_.empty()) {
            NewNotifBtnClick();
        } else {
            ModNotifBtnClick();
        }
    });
    return page;
}

// Builds items_, the list the page works on, from a local rule set: first the shared rules, then
// the person's choices on top, which need the rules to be there already. Without SystemSettings
// the rule set stays empty and so does the list. No row is selected at the end, as fillNotifList
// gets -1.
void TOptsForm::loadNotifications()
{
    // The person's view of the rules: read fresh, with the person's choices.
    TQuorNotifications rules;
    if (programState().SystemSettings) {
        programState().SystemSettings->UpdateFile();
        rules.LoadFromIni(*programState().SystemSettings);
    }
    TIniMemo doc;
    doc.SetText(state_.Person().Settings);
    rules.LoadUserSettings(doc);
    notif_.CanSetDefaults = state_.CanSetDefaults;
    notif_.Load(rules);
    // The rules are copied because the local set is gone when this method returns. Editing,
    // reordering or removing entries in items_ therefore changes nothing but the dialog's own
    // list.
    items_.clear();
    for (int i = 0; i < rules.GetCount(); ++i) {
        auto copy = std::make_unique<TQuorNotify>();
        copy->Assign(*rules.GetItem(i));
        items_.push_back(std::move(copy));
    }
    // Each entry has the form label=field name, so the editor can show the label and still find
    // the field. A field that the table does not have is left out, and without a table the list
    // stays empty.
    roleNames_.clear();
    if (logTable_) {
        for (const QString& name : {fld_OWNER, fld_CLOSED_BY, fld_CO_OWNER, fld_AUTHOR}) {
            if (TField* f = logTable_->FindField(name)) {
                roleNames_.append(f->DisplayLabel() + u'=' + f->FieldName());
            }
        }
    }
    fillNotifList(-1);
}

// Joins the rule's conditions into one cell text, each as the quoted label followed by its filter
// text, separated by commas. The field's display label is used where the table knows the field;
// otherwise the stored field name stands in, so a condition on an unknown field still shows. A
// rule without conditions gives an empty text.
QString TOptsForm::conditionText(const TQuorNotify& Rule) const
{
    QStringList parts;
    for (int i = 0; i < Rule.Conditions.Count(); ++i) {
        const TFilteritem& item = *Rule.Conditions.Items(i);
        QString label = item.FieldName;
        if (logTable_) {
            if (TField* f = logTable_->FindField(item.FieldName)) {
                label = f->DisplayLabel();
            }
        }
        parts.append(u'"' + label + QStringLiteral("\" ") + FilterItemText(item));
    }
    return parts.join(QStringLiteral(", "));
}

// Rebuilds every row from items_, so that row i stands for items_[i]; the handlers rely on this
// match and must call it after adding, removing or moving a rule. Select is the row to select
// afterwards; -1 or a row past the end selects none.
void TOptsForm::fillNotifList(int Select)
{
    // Signals must be off here. A new row has no check state while its text is being set, so
    // itemChanged would reach NotifListViewChange, which would read it as unchecked and switch the
    // rule off. Selection signals are held back as well, so UpdateControls does not run from here.
    const QSignalBlocker block(ComNotifListView);
    ComNotifListView->clear();
    for (const auto& rule : items_) {
        auto* item = new QTreeWidgetItem(ComNotifListView);
        item->setText(0, rule->Subject);
        item->setText(1, conditionText(*rule));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, rule->Enabled ? Qt::Checked : Qt::Unchecked);
    }
    if (Select >= 0 && Select < ComNotifListView->topLevelItemCount()) {
        QTreeWidgetItem* item = ComNotifListView->topLevelItem(Select);
        ComNotifListView->setCurrentItem(item);
        item->setSelected(true);
    }
    SizeListView();
}

void TOptsForm::SizeListView()
{
    // Row height is kept at 1 or more because it is a divisor below, and a row that is not laid
    // out yet can report no height. With a viewport 220 pixels high and rows of 20, visibleRows is
    // 11; SizeColumns gets this with the row count and the scroll bar's width.
    QTreeWidget* list = ComNotifListView;
    const int rowHeight = list->topLevelItemCount() > 0
        ? std::max(1, list->visualItemRect(list->topLevelItem(0)).height())
        : std::max(1, list->fontMetrics().height());
    // The width of the view without its scroll bar, as if none showed.
    const int clientWidth = list->width() - 2 * list->frameWidth();
    const int visibleRows = (list->viewport()->height()) / rowHeight;
    const auto widths = TNotifPageState::SizeColumns(clientWidth, style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                                                     list->topLevelItemCount(), visibleRows);
    list->header()->resizeSection(0, widths.Subject);
    list->header()->resizeSection(1, widths.Condition);
}

void TOptsForm::ComNotifListViewEnter()
{
    // An existing selection is kept, so returning to the list does not jump back to the first
    // rule.
    if (ComNotifListView->selectedItems().isEmpty() && ComNotifListView->topLevelItemCount() > 0) {
        QTreeWidgetItem* first = ComNotifListView->topLevelItem(0);
        ComNotifListView->setCurrentItem(first);
        first->setSelected(true);
    }
}

void TOptsForm::ClearListViewFocus()
{
    // The current item has to go too, not just the selection: Modify, Remove and the move handlers
    // take their row from currentItem. With none, indexOfTopLevelItem gives -1 and they do
    // nothing.
    ComNotifListView->clearSelection();
    ComNotifListView->setCurrentItem(nullptr);
}

void TOptsForm::setupNotifFocus()
{
    // Needs all these widgets to exist, so it can run only after the pages and the dialog buttons
    // are made. The page's own rule buttons are left out: were they watched, clicking Modify or
    // Remove would drop the very row it is meant for.
    ComNotifListView->installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{ItemList, OKButton, CancelButton, HelpButton, UseCommonBox,
                                                      SendNotificationBox}) {
        w->installEventFilter(this);
    }
}

bool TOptsForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Any watched object other than the list counts as a place that drops the selection, so a
    // widget given this filter for another purpose would do the same on getting focus. The columns
    // are sized on Show and Resize because the list's real width is known only then. Events are
    // passed on to QDialog, not swallowed.
    if (Watched == ComNotifListView) {
        if (Event->type() == QEvent::FocusIn) {
            ComNotifListViewEnter();
        } else if (Event->type() == QEvent::Resize || Event->type() == QEvent::Show) {
            SizeListView();
        }
    } else if (Event->type() == QEvent::FocusIn) {
        ClearListViewFocus();
    }
    return QDialog::eventFilter(Watched, Event);
}

void TOptsForm::markNotifModified(bool RulesEdited)
{
    // RulesEdited stays set once it is true: after a rule was changed, ticking a check box passes
    // false but must not hide the earlier edit. ListModified covers both kinds of change.
    notif_.ListModified = true;
    notif_.RulesEdited = notif_.RulesEdited || RulesEdited;
    EditChange();
}

QStringList TOptsForm::validNames()
{
    // The names are fetched on first use and kept for the dialog's life. An empty result is not
    // kept, so the next call tries again.
    if (validNames_.isEmpty() && sharedLookupCache()) {
        if (TQuorTableCache* people = sharedLookupCache()->GetTableCache(tblPeople)) {
            people->FillList(validNames_, 0);
        }
    }
    return validNames_;
}

void TOptsForm::NotifListViewChange(QTreeWidgetItem* Item)
{
    // A row that is not in the list, or has no rule behind it, is ignored. Ticking a rule changes
    // only which rules the person receives, so it is marked with false: the rules themselves are
    // not edited.
    const int index = ComNotifListView->indexOfTopLevelItem(Item);
    if (index < 0 || index >= int(items_.size())) {
        return;
    }
    const bool checked = Item->checkState(0) == Qt::Checked;
    if (items_[size_t(index)]->Enabled != checked) {
        items_[size_t(index)]->Enabled = checked;
        markNotifModified(false);
    }
}

void TOptsForm::NewNotifBtnClick()
{
    // The handler checks the right itself, whatever state the button is in.
    if (!state_.CanSetDefaults) {
        return;
    }
    std::unique_ptr<TQuorNotify> created;
    if (EditNotification(this, nullptr, logTable_, true, [this](TQuorAddrBox& box) { SelectRecipients(box); },
                         validNames(), roleNames_, created) &&
        created) {
        // Enabled is set before the list is filled, because the row's check mark is drawn from it.
        // With three rules before, the new one gets index 3, and size - 1 selects it.
        created->Enabled = true;
        items_.push_back(std::move(created));
        fillNotifList(int(items_.size()) - 1);
        markNotifModified(true);
    }
    ComNotifListView->setFocus();
}

void TOptsForm::ModNotifBtnClick()
{
    // There is no check of CanSetDefaults here as in the other handlers; the right is handed to
    // the editor instead. The refill shows the changed subject and conditions and keeps the same
    // row selected.
    const int index = ComNotifListView->indexOfTopLevelItem(ComNotifListView->currentItem());
    if (index < 0 || index >= int(items_.size())) {
        return;
    }
    // The item's own copy is edited: Cancel leaves it as it was.
    std::unique_ptr<TQuorNotify> unused;
    if (EditNotification(this, items_[size_t(index)].get(), logTable_, state_.CanSetDefaults,
                         [this](TQuorAddrBox& box) { SelectRecipients(box); }, validNames(), roleNames_, unused)) {
        fillNotifList(index);
        markNotifModified(true);
    }
}

void TOptsForm::RemNotifBtnClick()
{
    const int index = ComNotifListView->indexOfTopLevelItem(ComNotifListView->currentItem());
    if (!state_.CanSetDefaults || index < 0 || index >= int(items_.size())) {
        return;
    }
    items_.erase(items_.begin() + index);
    // Selects the rule that moved into the gap, or the new last one: of three rules, removing
    // index 1 selects 1, removing index 2 selects min(2, 1) = 1. Removing the first passes -1, and
    // ComNotifListViewEnter then picks the new first row when focus enters the list.
    fillNotifList(index > 0 ? std::min(index, int(items_.size()) - 1) : -1);
    ComNotifListView->setFocus();
    markNotifModified(true);
}

void TOptsForm::MoveUpBtnClick()
{
    // The test index <= 0 covers both no current row (-1) and the top row, which has nothing above
    // it.
    const int index = ComNotifListView->indexOfTopLevelItem(ComNotifListView->currentItem());
    if (!state_.CanSetDefaults || index <= 0 || index >= int(items_.size())) {
        return;
    }
    // Only the pointers change places; the rule objects stay where they are. The selection follows
    // the moved rule, so repeated clicks carry it further.
    std::swap(items_[size_t(index)], items_[size_t(index - 1)]);
    fillNotifList(index - 1);
    markNotifModified(true);
}

void TOptsForm::MoveDownBtnClick()
{
    const int index = ComNotifListView->indexOfTopLevelItem(ComNotifListView->currentItem());
    // With three rules, index 2 is refused since 2 + 1 >= 3; -1 must be tested separately, as -1 +
    // 1 would pass.
    if (!state_.CanSetDefaults || index < 0 || index + 1 >= int(items_.size())) {
        return;
    }
    std::swap(items_[size_t(index)], items_[size_t(index + 1)]);
    fillNotifList(index + 1);
    markNotifModified(true);
}

void TOptsForm::SelectRecipients(TQuorAddrBox& AddrBox)
{
    // Reached through the callback that New and Modify give the editor, so the name selection
    // fills the editor's address box directly.
    SelectNames(AddrBox, TSelNamesRules::RolePlaceholders | TSelNamesRules::MailColumn, 798);
}
