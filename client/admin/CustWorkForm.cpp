/*
 * Runs the dialog that arranges the work-request form's fields in four columns. ShowCustomizeForm
 * reloads the stored layout, fetches the rules and runs the dialog; the constructor turns the log
 * table's fields into layout entries, hands them to the logic object and fills the lists from it.
 * An edit changes the logic object first, then showLists rebuilds the widgets, and after a move or
 * removal EnterColumn or EnterAvailable selects the field again. The working copy in the logic
 * object is compared with the global LogFormColumns to drive Apply, OK and the question on
 * closing. ApplyChanges copies the working layout to the globals and the shared settings.
 */
#include "CustWorkForm.h"

#include "client/admin/AddColForm.h"
#include "client/app/WindowMessages.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/dialogs/ErrorForm.h"
#include "controls/edits/QuorListBox.h"
#include "data/gui/Rules.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "data/tables/TableMapper.h"
#include "data/views/FilterTable.h"
#include "data/tables/LogFormDefault.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/Beep.h"
#include "platform/sys/Exceptions.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

constexpr int FormWidth = 637;
constexpr int FormHeight = 410;
constexpr int HelpContext = 849;

// Smallint is drawn like Boolean, as a check box, while other integer types fall through to Other
// and get the plain text sample.
TLayoutField::Kind kindOf(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftBoolean:
        return TLayoutField::SmallInt;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return TLayoutField::Float;
    case ftDate:
    case ftTime:
    case ftDateTime:
        return TLayoutField::DateTime;
    default:
        return TLayoutField::Other;
    }
}

// A field's label; one the rules never named reads as its name made readable.
QString labelOf(const TField& field)
{
    const QString label = field.DisplayLabel();
    return label == field.FieldName() ? TFilterTable::FieldNameToLabel(label) : label;
}

// The layout fields LogTable has, with the dialog's captions.
QList<TLayoutField> layoutFields(TDataSet& logTable)
{
    QList<TLayoutField> fields;
    // The result follows the order of LayoutFields, and a field the table lacks is left out, so
    // the logic object works with names that exist in the table.
    for (const QString& name : std::as_const(LayoutFields)) {
        TField* field = logTable.FindField(name);
        if (field == nullptr) {
            continue;
        }
        TLayoutField f{field->FieldName(), labelOf(*field), kindOf(field->DataType()), {}};
        // For a pair entry "A=B", field A takes B's label as PairLabel and its caption becomes
        // both labels joined by "/". When the table has no B, A stays unpaired. The test eq > 0
        // passes over entries with nothing before the "=".
        for (const QString& pair : std::as_const(LogFormPairs)) {
            const qsizetype eq = pair.indexOf(u'=');
            if (eq > 0 && pair.left(eq).compare(name, Qt::CaseInsensitive) == 0) {
                if (TField* other = logTable.FindField(pair.mid(eq + 1))) {
                    f.PairLabel = labelOf(*other);
                    f.Caption += u'/' + f.PairLabel;
                }
            }
        }
        fields.append(f);
    }
    return fields;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, int x, int y, int w = 90)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, y, w, 25);
    // QDialog otherwise lets a focused push button take over the Enter key; with this off, the
    // explicit default set on ApplyButton keeps that role.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TCustWorkForm::TCustWorkForm(TDataSet& LogTable, std::function<bool(const QString&)> IsRequired, QWidget* parent)
    : QDialog(parent), logTable_(LogTable)
{
    setObjectName(QStringLiteral("CustWorkForm"));
    setWindowTitle(QStringLiteral("Customize Work Request"));
    resize(FormWidth, FormHeight);
    // The logic object must exist before the lists are filled, because showLists and UpdateButtons
    // use it without a check. It gets its own field descriptions, while logTable_ is a reference,
    // so the table has to outlive the dialog.
    logic_ = std::make_unique<TCustWorkLogic>(layoutFields(LogTable), std::move(IsRequired));

    DescLabel = new QLabel(QStringLiteral("To add fields to the Work Request, select a field from the Available "
                                          "Fields list and select 'Add Field'."),
                           this);
    DescLabel->setObjectName(QStringLiteral("DescLabel"));
    DescLabel->setGeometry(12, 8, FormWidth - 24, 20);

    auto* availCaption = new QLabel(QStringLiteral("Available Fields"), this);
    availCaption->move(12, 34);
    AvailListBox = new TQuorListBox(this);
    AvailListBox->setObjectName(QStringLiteral("AvailListBox"));
    AvailListBox->setGeometry(12, 52, 130, 200);
    AvailListBox->installEventFilter(this);
    for (int c = 0; c < 4; ++c) {
        auto* caption = new QLabel(QStringLiteral("Column %1").arg(c + 1), this);
        caption->move(250 + c * 96, 34);
        ListBox[c] = new TQuorListBox(this);
        ListBox[c]->setObjectName(QStringLiteral("ListBox%1").arg(c + 1));
        // The fourth list starts at 250 + 3 * 96 = 538 and ends at 628, just inside the form's
        // width of 637, so wider lists need a wider form.
        ListBox[c]->setGeometry(250 + c * 96, 52, 90, 200);
        ListBox[c]->installEventFilter(this);
        // The column number is captured by value, since the handlers run long after the loop
        // variable is gone.
        connect(ListBox[c], &QListWidget::itemPressed, this, [this, c] { EnterColumn(c, ListBox[c]->currentRow()); });
        connect(ListBox[c], &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
        connect(ListBox[c], &QListWidget::itemDoubleClicked, this, [this, c] { MoveFieldClick(ListBox[c]); });
    }
    connect(AvailListBox, &QListWidget::itemPressed, this, [this] { EnterAvailable(AvailListBox->currentRow()); });
    connect(AvailListBox, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(AvailListBox, &QListWidget::itemDoubleClicked, this, [this] { MoveFieldClick(AvailListBox); });

    AddButton = makeButton(this, "AddButton", QStringLiteral("&Add Field"), 150, 60);
    MoveButton = makeButton(this, "MoveButton", QStringLiteral("&Move"), 150, 92);
    RemoveButton = makeButton(this, "RemoveButton", QStringLiteral("&Remove"), 150, 124);
    UpButton = makeButton(this, "UpButton", QStringLiteral("Move &Up"), 150, 156);
    DownButton = makeButton(this, "DownButton", QStringLiteral("Move &Down"), 150, 188);
    DefaultButton = makeButton(this, "DefaultButton", QStringLiteral("D&efault"), 150, 220);

    auto* exampleCaption = new QLabel(QStringLiteral("Example"), this);
    exampleCaption->move(12, 266);
    EditLabel1 = new QLabel(this);
    EditLabel1->setObjectName(QStringLiteral("EditLabel1"));
    EditLabel1->setGeometry(12, 290, 150, 20);
    EditLabel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EditBox1 = new QLineEdit(this);
    EditBox1->setObjectName(QStringLiteral("EditBox1"));
    EditBox1->setReadOnly(true);
    EditBox1->setGeometry(170, 290, 130, 21);
    // As a child of EditBox1 the button is placed in that box's coordinates and disappears
    // together with it.
    DateButton = new QToolButton(EditBox1);
    DateButton->setObjectName(QStringLiteral("DateButton"));
    DateButton->setText(QStringLiteral("..."));
    EditLabel2 = new QLabel(this);
    EditLabel2->setObjectName(QStringLiteral("EditLabel2"));
    EditLabel2->setGeometry(12, 316, 150, 20);
    EditLabel2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EditBox2 = new QLineEdit(this);
    EditBox2->setObjectName(QStringLiteral("EditBox2"));
    EditBox2->setReadOnly(true);
    EditBox2->setGeometry(170, 316, 55, 21);
    CheckBox = new QCheckBox(this);
    CheckBox->setObjectName(QStringLiteral("CheckBox"));
    // The check box shares its place with EditBox1; showExample makes at most one of them visible.
    CheckBox->setGeometry(170, 290, 200, 20);
    // The box is a sample, so a click is undone at once. setChecked does not emit clicked, so the
    // handler does not call itself.
    connect(CheckBox, &QCheckBox::clicked, CheckBox, [this] { CheckBox->setChecked(false); });

    ApplyButton = makeButton(this, "ApplyButton", QStringLiteral("Apply"), FormWidth - 400, FormHeight - 40);
    ApplyButton->setDefault(true);
    OKButton = makeButton(this, "OKButton", QStringLiteral("OK"), FormWidth - 300, FormHeight - 40);
    CancelButton = makeButton(this, "CancelButton", QStringLiteral("Cancel"), FormWidth - 200, FormHeight - 40);
    HelpButton = makeButton(this, "HelpButton", QStringLiteral("Help"), FormWidth - 100, FormHeight - 40);

    connect(AddButton, &QPushButton::clicked, this, [this] { MoveFieldClick(AvailListBox); });
    // Without a current column the source is null, which MoveFieldClick ignores.
    connect(MoveButton, &QPushButton::clicked, this, [this] {
        MoveFieldClick(current_ >= 0 ? ListBox[current_] : nullptr);
    });
    connect(RemoveButton, &QPushButton::clicked, this, [this] { RemoveClick(); });
    connect(UpButton, &QPushButton::clicked, this, [this] { MoveItem(-1); });
    connect(DownButton, &QPushButton::clicked, this, [this] { MoveItem(1); });
    connect(DefaultButton, &QPushButton::clicked, this, [this] { DefaultClick(); });
    connect(ApplyButton, &QPushButton::clicked, this, [this] { ApplyChanges(); });
    // With unsaved edits OK closes the dialog once ApplyChanges succeeds; a refusal leaves it open
    // with the edits intact.
    connect(OKButton, &QPushButton::clicked, this, [this] {
        if (!IsChanged() || ApplyChanges()) {
            accept();
        }
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        // Must be set before reject, which would otherwise ask about unsaved changes.
        cancelled_ = true;
        reject();
    });
    connect(HelpButton, &QPushButton::clicked, this, [] { ShowWhatsThisHelp(HelpContext); });

    // Filling comes last because showLists ends in UpdateButtons, which touches the buttons and
    // example widgets made above.
    logic_->Fill(LogFormColumns);
    showLists();
}

TCustWorkForm::~TCustWorkForm() = default;

// Rebuilds the lists from the logic object. Selections are lost on the way, so a caller that wants
// one restores it afterwards.
void TCustWorkForm::showLists()
{
    auto fill = [this](QListWidget* list, const QStringList& names) {
        list->clear();
        for (const QString& name : names) {
            // The item shows the caption but carries the field's name in UserRole, which is what
            // the logic object is asked with. Field is used without a null test because the names
            // in its columns and available list come from its own field list.
            auto* item = new QListWidgetItem(logic_->Field(name)->Caption, list);
            item->setData(Qt::UserRole, name);
        }
    };
    for (int c = 0; c < 4; ++c) {
        fill(ListBox[c], logic_->Column(c));
    }
    fill(AvailListBox, logic_->Available());
    UpdateButtons();
}

// A row out of range, such as the -1 of a failed indexOf, leaves the list with no selection.
void TCustWorkForm::selectIn(QListWidget* list, int row)
{
    list->clearSelection();
    if (row >= 0 && row < list->count()) {
        list->setCurrentRow(row);
        list->item(row)->setSelected(true);
    }
}

QString TCustWorkForm::selectedName(QListWidget* list) const
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->data(Qt::UserRole).toString();
}

// Row -1 makes the column current and leaves its own selection alone. Clearing the other lists can
// signal a selection change while current_ still names the old column, so the closing
// UpdateButtons call is the one that settles the buttons.
void TCustWorkForm::EnterColumn(int Column, int Row)
{
    for (int c = 0; c < 4; ++c) {
        if (c != Column) {
            ListBox[c]->clearSelection();
        }
    }
    AvailListBox->clearSelection();
    current_ = Column;
    if (Row >= 0) {
        selectIn(ListBox[Column], Row);
    }
    UpdateButtons();
}

void TCustWorkForm::EnterAvailable(int Row)
{
    // Clearing one column is enough here, because EnterColumn already cleared the others when it
    // made this one current.
    if (current_ >= 0) {
        ListBox[current_]->clearSelection();
    }
    current_ = -1;
    if (Row >= 0) {
        selectIn(AvailListBox, Row);
    }
    UpdateButtons();
}

bool TCustWorkForm::eventFilter(QObject* watched, QEvent* event)
{
    // The focus event is observed and then passed to the base class, so the list still handles it.
    // This is how keyboard users change the current column without a mouse press.
    if (event->type() == QEvent::FocusIn) {
        if (watched == AvailListBox) {
            EnterAvailable();
        }
        for (int c = 0; c < 4; ++c) {
            if (watched == ListBox[c]) {
                EnterColumn(c);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TCustWorkForm::IsChanged() const
{
    return logic_->IsChanged(LogFormColumns);
}

void TCustWorkForm::UpdateButtons()
{
    ApplyButton->setEnabled(IsChanged());
    const int count = current_ >= 0 ? ListBox[current_]->count() : 0;
    // A list can keep a current row with nothing selected, so the row counts when an item is
    // selected and is -1 otherwise. With the last of three entries selected, count is 3 and index
    // 2: Remove, Up and Move are enabled, and Down is not, since 2 < 3 - 1 fails.
    const int index = current_ >= 0 && !ListBox[current_]->selectedItems().isEmpty() ? ListBox[current_]->currentRow() : -1;
    RemoveButton->setEnabled(current_ >= 0 && TCustWorkLogic::CanRemove(count, index));
    UpButton->setEnabled(current_ >= 0 && TCustWorkLogic::CanMoveUp(count, index));
    DownButton->setEnabled(current_ >= 0 && TCustWorkLogic::CanMoveDown(count, index));
    MoveButton->setEnabled(current_ >= 0 && TCustWorkLogic::CanMove(count, index));
    AddButton->setEnabled(!AvailListBox->selectedItems().isEmpty());
    // Has to follow the AddButton line, because showExample reads that button's state to decide
    // which list's field to illustrate.
    showExample();
}

void TCustWorkForm::showExample()
{
    QString name = AddButton->isEnabled() ? selectedName(AvailListBox)
                                          : (current_ >= 0 ? selectedName(ListBox[current_]) : QString());
    const TLayoutExample e = logic_->Example(name);
    const bool shown = !name.isEmpty();
    CheckBox->setVisible(shown && e.CheckBox);
    CheckBox->setText(e.Label);
    CheckBox->setChecked(false);
    for (QWidget* w : {static_cast<QWidget*>(EditLabel1), static_cast<QWidget*>(EditBox1)}) {
        w->setVisible(shown && !e.CheckBox);
    }
    EditLabel1->setText(e.Label);
    EditBox1->setText(e.Text1);
    EditBox1->resize(e.Width1, EditBox1->height());
    const bool second = shown && !e.Label2.isEmpty();
    EditLabel2->setVisible(second);
    EditBox2->setVisible(second);
    EditLabel2->setText(e.Label2);
    EditBox2->setText(e.Text2);
    // The button is a square inside the edit: a height of 21 gives a side of 17, and in a box 130
    // wide it starts at 130 - 17 - 2 = 111. The box must already have its new width, as the
    // position is derived from it.
    const int side = EditBox1->height() - 4;
    DateButton->setGeometry(EditBox1->width() - side - 2, 2, side, side);
    DateButton->setVisible(shown && e.DateButton);
}

// Serves the buttons and double-clicks alike. Double-clicks arrive whatever the buttons show, so
// the enabled states are tested here again; that also stops a double-click from moving out a
// column's last field.
void TCustWorkForm::MoveFieldClick(QListWidget* Source)
{
    if (Source == nullptr) {
        return;
    }
    const bool adding = Source == AvailListBox;
    if (adding && !AddButton->isEnabled()) {
        return;
    }
    if (!adding && !MoveButton->isEnabled()) {
        return;
    }
    int from = -1;
    for (int c = 0; c < 4 && !adding; ++c) {
        if (ListBox[c] == Source) {
            from = c;
        }
    }
    if (!adding && from < 0) {
        return;
    }
    QListWidget* source = adding ? AvailListBox : ListBox[from];
    // Name and row are read now because showLists later destroys the items they come from.
    const QString name = selectedName(source);
    const int index = source->currentRow();
    if (name.isEmpty()) {
        return;
    }
    // When adding, from is -1, as the field leaves no column. A negative answer ends the operation
    // with the layout untouched.
    const int to = ChooseColumn(logic_->Field(name)->Caption, lastColumn_, from);
    if (to < 0) {
        return;
    }
    const bool done = adding ? logic_->Add(name, to) : logic_->Move(from, index, to);
    if (!done) {
        return;
    }
    lastColumn_ = to;
    showLists();
    // Taking focus makes the column current through eventFilter but selects nothing. Add and Move
    // append, so the explicit call selects the last entry, which is the field just placed.
    ListBox[to]->setFocus();
    EnterColumn(to, ListBox[to]->count() - 1);
}

void TCustWorkForm::RemoveClick()
{
    if (current_ < 0) {
        return;
    }
    // Taken before the removal, since it is needed afterwards to find the field's place in the
    // sorted available list.
    const QString name = selectedName(ListBox[current_]);
    switch (logic_->Remove(current_, ListBox[current_]->currentRow())) {
    case TCustWorkLogic::RemoveResult::Required:
        kest::beep();
        ShowErrorBox(QStringLiteral("Cannot Remove"),
                     QStringLiteral("This field cannot be removed because the field may be required.\r\r"
                                    "You must first delete the required rule before you can remove the field."),
                     0);
        return;
    case TCustWorkLogic::RemoveResult::Removed:
        showLists();
        AvailListBox->setFocus();
        EnterAvailable(int(logic_->Available().indexOf(name)));
        return;
    // A column's last field and a missing entry both end here, with the layout unchanged.
    default:
        kest::beep();
        return;
    }
}

void TCustWorkForm::MoveItem(int Delta)
{
    if (current_ < 0) {
        return;
    }
    const int row = ListBox[current_]->currentRow();
    if (!logic_->MoveItem(current_, row, Delta)) {
        kest::beep();
        return;
    }
    const int column = current_;
    // The rebuild drops the selection, so the moved entry is selected at its new place: row 2
    // moved by -1 is selected at row 1, and pressing the button again carries it further.
    showLists();
    EnterColumn(column, row + Delta);
}

void TCustWorkForm::DefaultClick()
{
    // Changes the working copy alone; nothing is stored until ApplyChanges runs.
    logic_->SetDefault(DefaultLogFormColumns());
    current_ = -1;
    showLists();
}

bool TCustWorkForm::ApplyChanges()
{
    // The menu item is disabled without the right, but the dialog may outlive a log-in change.
    if ((programState().Permissions.Rights() & TQuorPermission::EditRules) == 0) {
        kest::beep();
        ShowErrorBox(QStringLiteral("Cannot Apply"),
                     QStringLiteral("You need the Edit Rules right to change the Work Request form."), 0);
        return false;
    }
    // Remove refuses a required field, but a stored layout may lack one from the start, so the
    // whole form is checked before it is stored.
    const QStringList missing = logic_->MissingRequired();
    if (!missing.isEmpty()) {
        kest::beep();
        ShowErrorBox(QStringLiteral("Cannot Apply"),
                     QStringLiteral("These fields may be required and must be on the form:\r\r") +
                         missing.join(QStringLiteral("\r")),
                     0);
        return false;
    }
    // Kept so that a failed write can restore the globals. Otherwise IsChanged would compare
    // against a layout that was not stored, and Apply would be disabled although nothing was
    // saved.
    const QStringList oldColumns = LogFormColumns;
    const QStringList oldFields = LogFormFields;
    LogFormColumns = logic_->Lines();
    // The flat list runs through the columns one after another, top to bottom, in lower case like
    // the column lines.
    LogFormFields.clear();
    for (int c = 0; c < 4; ++c) {
        for (const QString& name : logic_->Column(c)) {
            LogFormFields.append(name.toLower());
        }
    }
    if (programState().SystemSettings) {
        try {
            // One locked, atomic change of the shared file: other clients' keys stay.
            programState().SystemSettings->WriteAll([] { SaveLogFormLayout(*programState().SystemSettings); });
        } catch (const Exception& e) {
            LogFormColumns = oldColumns;
            LogFormFields = oldFields;
            ShowErrorBox(QStringLiteral("Cannot Apply"), e.Message, 0);
            return false;
        }
    }
    // Sent after the write has succeeded, so windows are not told of a layout that is then taken
    // back. The globals now equal the working copy, and UpdateButtons disables Apply.
    NotifyTableWindows(&logTable_, anRules);
    UpdateButtons();
    return true;
}

void TCustWorkForm::reject()
{
    if (cancelled_ || !IsChanged()) {
        QDialog::reject();
        return;
    }
    switch (ShowMsgBox(QStringLiteral("Confirm Save Changes"),
                       QStringLiteral("Do you want to save the changes to the Work Request form?"), mtConfirmation, 0,
                       mbYes | mbNo | mbCancel)) {
    // 6 and 7 are the message box's Yes and No. After Yes the dialog closes if the layout was
    // stored; a refused Apply, like Cancel, keeps it open. The base reject is called directly so
    // that the question is not asked twice.
    case 6:
        if (ApplyChanges()) {
            QDialog::reject();
        }
        return;
    case 7:
        QDialog::reject();
        return;
    default:
        return;
    }
}

bool ShowCustomizeForm(TDataSet& LogTable, QWidget* Owner)
{
    if ((programState().Permissions.Rights() & TQuorPermission::EditRules) == 0) {
        kest::beep();
        return false;
    }
    // Another client may have stored a layout since this one read the file.
    if (programState().SystemSettings) {
        programState().SystemSettings->UpdateFile();
        LoadLogFormLayout(*programState().SystemSettings);
        // A layout stored before the site renamed a field names it as it was.
        if (nameMapper()) {
            nameMapper()->MapFormLayout();
        }
    }
    // Stays null without a rule control, in which case no field counts as required. The lambda
    // below keeps this pointer for as long as the dialog runs.
    TRules* rules = nullptr;
    if (guiState().RuleControl != nullptr) {
        rules = &guiState().RuleControl->GetRules(LogTable);
        if (!rules->Loaded) {
            rules->LoadRules(LogTable, rules->Form);
        }
    }
    // Copied after the reload, so a layout another client stored does not count as a change made
    // here. Apply followed by Cancel still returns true, because the globals have changed by then.
    const QStringList before = LogFormColumns;
    TCustWorkForm form(LogTable, [rules](const QString& name) { return rules != nullptr && rules->IsRequired(name); },
                       Owner != nullptr ? Owner : QApplication::activeWindow());
    kest::execDialog(form);
    return LogFormColumns != before;
}
