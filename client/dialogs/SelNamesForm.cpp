/*
 * Runs a modal picker in which the user collects names in a copy of the caller's recipient box.
 * SelectNames hands over the flags, help number and box contents before the dialog runs; the first
 * show event then fills the list from those flags and the login's People table. Each list item
 * carries an image number that later decides whether it may be added. The choices sit in
 * TSelNamesRules, while the form keeps the widgets and walks the table. The caller's box changes
 * only after OK.
 */
#include "client/dialogs/SelNamesForm.h"

#include "client/app/Shell.h"
#include "client/dialogs/SelNamesRules.h"
#include "controls/bars/DlgButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/combos/QuorAddrBox.h"
#include "controls/edits/QuorListView.h"
#include "data/gui/ControlUtils.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "data/routines/DBIUtils.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int ImageRole = Qt::UserRole;

QIcon entryIcon(int image)
{
    switch (image) {
    case TSelNamesRules::imgPlaceholder:
        return QIcon::fromTheme(QStringLiteral("system-users"));
    case TSelNamesRules::imgNoMail:
        return QIcon::fromTheme(QStringLiteral("im-user-offline"));
    default:
        return QIcon::fromTheme(QStringLiteral("im-user"));
    }
}

// The display label of a field in the shell's work-request table; the
// field's name made readable when the table is not there.
QString roleLabel(const QString& field)
{
    if (kest::TShell* shell = kest::currentShell()) {
        if (const TField* f = shell->LogTable().FindField(field)) {
            // A display label equal to the field name tells the user nothing new, so it too gives
            // way to the readable form of the name.
            return f->DisplayLabel() != f->FieldName() ? f->DisplayLabel() : TFilterTable::FieldNameToLabel(field);
        }
    }
    return TFilterTable::FieldNameToLabel(field);
}

QTreeWidgetItem* addEntry(TQuorListView& view, const TSelNamesRules::Entry& entry)
{
    auto* item = new QTreeWidgetItem(&view, QStringList{entry.Text} + entry.Columns);
    item->setIcon(0, entryIcon(entry.ImageIndex));
    item->setData(0, ImageRole, entry.ImageIndex);
    return item;
}

} // namespace

TSelNamesForm::TSelNamesForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("SelNamesForm"));
    setWindowTitle(QStringLiteral("Select Names"));
    resize(549, 343);
    QFont font(QStringLiteral("Arial"), 10);
    setFont(font);

    auto* layout = new QVBoxLayout(this);
    NamesView = new TQuorListView(this);
    NamesView->setObjectName(QStringLiteral("NamesView"));
    NamesView->setRootIsDecorated(false);
    NamesView->setSelectionBehavior(QAbstractItemView::SelectRows);
    NamesView->setSelectionMode(QAbstractItemView::SingleSelection);
    NamesView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A stretched last section would override the width SizeNames sets for it.
    NamesView->header()->setStretchLastSection(false);
    layout->addWidget(NamesView, 1);

    auto* addRow = new QHBoxLayout;
    Addbutton = new QPushButton(QStringLiteral("Add Name"), this);
    Addbutton->setObjectName(QStringLiteral("Addbutton"));
    // An auto-default button takes over Enter while it has the focus; switching that off leaves OK
    // as the default.
    Addbutton->setAutoDefault(false);
    Addbutton->setEnabled(false);
    addRow->addWidget(Addbutton);
    addRow->addStretch();
    layout->addLayout(addRow);

    ToLabel = new QLabel(QStringLiteral("Send To:"), this);
    ToLabel->setObjectName(QStringLiteral("ToLabel"));
    layout->addWidget(ToLabel);
    QuorAddrBox = new TQuorAddrBox(this);
    QuorAddrBox->setObjectName(QStringLiteral("QuorAddrBox"));
    QuorAddrBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QuorAddrBox->setMaximumHeight(70);
    ToLabel->setBuddy(QuorAddrBox);
    layout->addWidget(QuorAddrBox);

    DlgButtonPanel1 = new TDlgButtonPanel(this);
    DlgButtonPanel1->setObjectName(QStringLiteral("DlgButtonPanel1"));
    OKButton = new QPushButton(QStringLiteral("OK"), DlgButtonPanel1);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setToolTip(QStringLiteral("Applies changes and closes form"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), DlgButtonPanel1);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setToolTip(QStringLiteral("Cancels changes and closes form"));
    HelpButton = new QPushButton(QStringLiteral("Help"), DlgButtonPanel1);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    DlgButtonPanel1->setMinimumHeight(TDlgButtonPanel::ButtonHeight + 2 * TDlgButtonPanel::ButtonTop);
    DlgButtonPanel1->ArrangeButtons();
    layout->addWidget(DlgButtonPanel1);

    connect(Addbutton, &QPushButton::clicked, this, [this] { AddbuttonClick(); });
    // A double click arrives even while Addbutton is disabled, so this path can reach the refusal
    // message in AddbuttonClick.
    connect(NamesView, &QTreeWidget::itemDoubleClicked, this, [this] { AddbuttonClick(); });
    connect(NamesView, &QTreeWidget::itemSelectionChanged, this, [this] { NamesViewChange(); });
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
}

TSelNamesForm::~TSelNamesForm() = default;

// The list is filled here and not in the constructor, which runs before SelectNames has set the
// flags. filled_ keeps a later show from filling it again.
void TSelNamesForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!filled_) {
        FormShow();
    }
}

void TSelNamesForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    SizeNames();
}

void TSelNamesForm::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter in the list adds the name instead of closing the dialog.
    if (enter && NamesView->hasFocus() && Addbutton->isEnabled()) {
        AddbuttonClick();
        event->accept();
        return;
    }
    // Enter in the list also lands here while Addbutton is disabled, and QDialog then presses the
    // default button, OK.
    QDialog::keyPressEvent(event);
}

void TSelNamesForm::FormShow()
{
    filled_ = true;
    NamesView->clear();
    const bool withMail = (flags_ & TSelNamesRules::MailColumn) != 0;
    if ((flags_ & TSelNamesRules::RolePlaceholders) != 0) {
        for (const QString& field : TSelNamesRules::RoleFields()) {
            AddRoleItem(field);
        }
    }
    const QStringList captions = TSelNamesRules::ColumnCaptions(withMail);
    NamesView->setColumnCount(captions.size());
    NamesView->setHeaderLabels(captions);

    if (TFilterTable* people = programState().LoginInfo.PeopleTable; people != nullptr && people->Active()) {
        // The range is set before First, so that the walk starts inside it. The loop works on the
        // login's own table and not on a copy, so the table's range and cursor have changed
        // afterwards.
        SetInactiveRange(*people, QString(), 0);
        for (people->First(); !people->Eof(); people->Next()) {
            AddPersonItem();
        }
    }
    // Sizing waits for the rows, since their number decides whether room is kept for a scroll bar.
    SizeNames();
    NamesViewChange();
}

void TSelNamesForm::AddRoleItem(const QString& Field)
{
    addEntry(*NamesView, TSelNamesRules::RoleItem(roleLabel(Field)));
}

// Reads the table's current record, so People must be open and standing on a row; FormShow sees to
// this, and the pointer is not tested again here. The first field is taken by position and becomes
// the name that is later added.
void TSelNamesForm::AddPersonItem()
{
    TFilterTable& people = *programState().LoginInfo.PeopleTable;
    const bool withMail = (flags_ & TSelNamesRules::MailColumn) != 0;
    addEntry(*NamesView, TSelNamesRules::PersonItem(people.Fields(0)->AsString(),
                                                    people.FieldByName(fld_Email)->AsString(),
                                                    people.FieldByName(fld_First_Name)->AsString(),
                                                    people.FieldByName(fld_Last_Name)->AsString(), withMail));
}

void TSelNamesForm::SizeNames()
{
    const int columns = NamesView->columnCount();
    // A resize can come before FormShow has set the captions, when a tree widget still has its
    // single default column and there is nothing to share out.
    if (columns < 2) {
        return;
    }
    // The first row's height stands for the others; an empty list falls back to the font height. A
    // row without a visible rectangle has height 0, so the lower bound of 1 prevents a division by
    // zero. A viewport 200 high with rows of 20 gives 10 visible rows.
    const int rowHeight = qMax(1, NamesView->topLevelItemCount() > 0
                                      ? NamesView->visualItemRect(NamesView->topLevelItem(0)).height()
                                      : NamesView->fontMetrics().height());
    const int visibleRows = NamesView->viewport()->height() / qMax(1, rowHeight);
    const int scrollBar = NamesView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, NamesView);
    const QList<int> widths = TSelNamesRules::ColumnWidths(NamesView->viewport()->width(), columns,
                                                           NamesView->topLevelItemCount(), visibleRows, scrollBar);
    for (int i = 0; i < widths.size(); ++i) {
        NamesView->setColumnWidth(i, widths[i]);
    }
}

void TSelNamesForm::NamesViewChange()
{
    QTreeWidgetItem* item = NamesView->currentItem();
    const bool selected = item != nullptr && item->isSelected();
    // The current item can be unselected, hence both tests above. The 0 passed without a selection
    // has no effect, because AddEnabled is then false whatever the image.
    Addbutton->setEnabled(TSelNamesRules::AddEnabled(selected, selected ? item->data(0, ImageRole).toInt() : 0));
}

void TSelNamesForm::AddbuttonClick()
{
    QTreeWidgetItem* item = NamesView->currentItem();
    if (item == nullptr || !item->isSelected()) {
        return;
    }
    if (TSelNamesRules::Refused(item->data(0, ImageRole).toInt())) {
        ShowMsgBox(TSelNamesRules::RefusalCaption(), TSelNamesRules::RefusalText(), mtError, 0, mbOK);
        return;
    }
    // Adds the first column's text, a user ID or a placeholder such as [$Owner], not the mail
    // address. The focus then returns to the list, so Enter can add the next name.
    QuorAddrBox->AddAddress(item->text(0));
    NamesView->setFocus();
}

void TSelNamesForm::HelpButtonClick()
{
    ShowWhatsThisHelp(helpContext_);
}

int SelectNames(TQuorAddrBox& AddrBox, unsigned Flags, int HelpContext)
{
    TSelNamesForm form;
    form.SetHelpContext(HelpContext);
    form.SetFlags(Flags);
    form.QuorAddrBox->GroupList = AddrBox.GroupList;
    // CopyRichText takes its destination first: the dialog works on a copy, and Cancel simply
    // drops it with the form.
    CopyRichText(*form.QuorAddrBox, AddrBox);
    const int result = kest::execDialog(form);
    if (result == QDialog::Accepted) {
        CopyRichText(AddrBox, *form.QuorAddrBox);
    }
    return result;
}
