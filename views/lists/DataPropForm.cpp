/*
 * Builds and drives the one modeless dialog that edits the sorts, filters, columns, record set and
 * crosstab definition of a window's view. Edits go into Logic, or into the condition widget whose
 * model Logic points to, and reach the view when ApplyChanges runs Logic.Apply, which notifies the
 * owner window on the way. The show methods copy Logic back into the widgets after a load or a
 * change, and SetButtons follows them. The loading_ flag keeps such filling from being taken for
 * user input, and applying_ keeps the owner from reloading the dialog in the middle of an apply.
 * Logic.CloseMode, set before close(), tells closeEvent whether to ask about unsaved changes.
 */
#include "DataPropForm.h"

#include "QuorCondition.h"

#include "client/app/FormPlacement.h"
#include "client/app/SettingsOnClose.h"
#include "controls/combos/QuorIncCombo.h"
#include "controls/edits/QuorListBox.h"
#include "controls/edits/QuorOutline.h"
#include "controls/forms/FormList.h"
#include "data/gui/FormUtils.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/views/Crosstab.h"
#include "data/routines/AppUtils.h"
#include "platform/db/Field.h"
#include "platform/ui/Beep.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

// The dialog deletes itself on closing, and the QPointer then turns null by itself, so the
// functions at the end of the file can test it instead of being told.
QPointer<TDataPropForm> theDialog;

// Indexed by page number: the order must be that in which buildWidgets adds the tabs.
const char* const kPageIcons[] = {"SORT", "FILT", "COLS", "RECSET", "TABDEF"};

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Qt makes push buttons in a dialog auto-default, so a focused one would take over the Enter
    // key. With that off, Apply stays the default button wherever the focus is.
    b->setAutoDefault(false);
    return b;
}

// One push button of a row: where it is kept, its object name, caption,
// hint and what a click does.
struct ButtonRow {
    // A reference to the form's own pointer member, so that addButtons fills the member while
    // making the button. The rows are needed only during that call.
    QPushButton*& slot;
    const char* name;
    QString caption;
    QString hint;
    std::function<void()> click;
};

// Makes the buttons in the rows' order (their tab order) and adds them to
// the layout.
void addButtons(QWidget* parent, QBoxLayout* into, std::initializer_list<ButtonRow> rows)
{
    for (const ButtonRow& row : rows) {
        row.slot = button(parent, row.name, row.caption);
        if (!row.hint.isEmpty()) {
            row.slot->setToolTip(row.hint);
        }
        // The connection keeps its own copy of the click function, so it outlives the row; with
        // parent as its context it ends when parent is destroyed.
        QObject::connect(row.slot, &QPushButton::clicked, parent, row.click);
        into->addWidget(row.slot);
    }
}

QLabel* label(QWidget* parent, const char* name, const QString& caption)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Refills the list and selects row Select, or the last row when Select is past the end; -1, or an
// empty list, leaves nothing selected. With 3 entries, Select 3 gives row 2. Signals are blocked
// meanwhile, so the handlers on currentRowChanged do not run and callers have to call SetButtons
// themselves. The field name goes with the item because FieldList sorts its rows, and a row number
// there says nothing about the place in Entries.
void fillList(TQuorListBox* List, const QList<TFieldListEntry>& Entries, int Select)
{
    const QSignalBlocker block(List);
    List->clear();
    for (const TFieldListEntry& e : Entries) {
        auto* item = new QListWidgetItem(e.Label, List);
        item->setData(Qt::UserRole, e.Field->FieldName());
    }
    List->setCurrentRow(Select < List->count() ? Select : List->count() - 1);
}

QStringList labelsOf(const QList<TFieldListEntry>& Entries)
{
    QStringList labels;
    for (const TFieldListEntry& e : Entries) {
        labels << e.Label;
    }
    return labels;
}

} // namespace

TDataPropForm::TDataPropForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DataPropForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // 579 pixels wide; only the height may grow.
    setMinimumSize(579, 400);
    setMaximumWidth(579);
    resize(579, 400);
    buildWidgets();
    TIniMemo* registry = programState().AppInfo.Registry.get();
    // Comes after the default size is set and the widgets are built, so that a stored placement
    // can replace the default.
    RestoreFormPlacement(*this, registry, QStringLiteral("Data Properties"), true);
}

TDataPropForm::~TDataPropForm()
{
    WriteSettingsOnClose([this] {
        SaveFormPlacement(*this, programState().AppInfo.Registry.get(), QStringLiteral("Data Properties"), true);
    });
}

void TDataPropForm::buildWidgets()
{
    auto* root = new QVBoxLayout(this);
    NoteBook = new QTabWidget(this);
    NoteBook->setObjectName(QStringLiteral("NoteBook"));
    root->addWidget(NoteBook, 1);

    // The shared controls are made first, and the pages follow in the order of their numbers: 0
    // Sorts, 1 Filters, 2 Columns, 3 Records, 4 Table. Page numbers are used directly as tab
    // indexes, so a tab added elsewhere would shift them.
    buildSharedControls();
    buildSortPage();
    buildFilterPage();
    ColsPage = buildColumnsPage();
    NoteBook->addTab(ColsPage, QStringLiteral(" Columns "));
    RecPage = buildRecordsPage();
    NoteBook->addTab(RecPage, QStringLiteral(" Records "));
    TabDefPage = buildTablePage();
    NoteBook->addTab(TabDefPage, QStringLiteral("Table"));
    // The shared field list and buttons start on the Sorts page; each of
    // the first three pages takes them when it is shown.
    pageLeft_[0]->addWidget(ColLabel);
    pageLeft_[0]->addWidget(FieldList, 1);
    buttonSlot_[0]->addWidget(sharedButtons_);
    // Connected only now because a QTabWidget already emits currentChanged when its first tab is
    // added, when the later pages and their layouts do not exist yet.
    connect(NoteBook, &QTabWidget::currentChanged, this, [this](int page) { arrangePage(page); });

    auto* panel = new QHBoxLayout;
    root->addLayout(panel);
    panel->addStretch();
    addButtons(this, panel,
               {{OKButton, "OKButton", QStringLiteral("OK"), QStringLiteral("Applies changes and closes form"),
                 [this] { OKButtonClick(); }},
                {CancelButton, "CancelButton", QStringLiteral("Cancel"), QStringLiteral("Cancels changes and closes form"),
                 [this] { CancelButtonClick(); }},
                {ApplyButton, "ApplyButton", QStringLiteral("Apply"), QStringLiteral("Applies Changes"),
                 [this] {
                     ApplyChanges();
                     // Changes made after this Apply are asked about again on close.
                     Logic.CloseMode = TDataPropLogic::cmAsk;
                 }},
                {HelpButton, "HelpButton", QStringLiteral("Help"), {}, [] {
                     ShowMsgBox(QStringLiteral("Help"), QStringLiteral("Help is not installed."), mtInformation, 0,
                                mbOK);
                 }}});
    ApplyButton->setDefault(true);
    setupDragDrop();
}

void TDataPropForm::buildSharedControls()
{
    ColLabel = label(this, "ColLabel", QStringLiteral("Available Columns"));
    FieldList = new TQuorListBox(this);
    FieldList->setObjectName(QStringLiteral("FieldList"));
    FieldList->setSortingEnabled(true);
    // The field list moves between three pages, so what a double click adds depends on the page
    // that holds it now.
    connect(FieldList, &QListWidget::itemDoubleClicked, this, [this] {
        if (NoteBook->currentIndex() == TDataPropLogic::ColsPage) {
            AddColsButtonClick();
        } else {
            AddClick();
        }
    });
    connect(FieldList, &QListWidget::currentRowChanged, this, [this] { SetButtons(); });
    FieldList->installEventFilter(this);

    sharedButtons_ = new QWidget(this);
    auto* shared = new QHBoxLayout(sharedButtons_);
    shared->setContentsMargins(0, 0, 0, 0);
    addButtons(sharedButtons_, shared,
               {{Addbutton, "Addbutton", QStringLiteral("Add Sort"), {}, [this] { AddClick(); }},
                {ModifyButton, "ModifyButton", QStringLiteral("Modify"), {}, [this] { QuorCondition->EditSelected(this); }},
                {RemoveButton, "RemoveButton", QStringLiteral("Remove"), {}, [this] { RemoveClick(); }},
                {ClearButton, "ClearButton", QStringLiteral("Clear"), {}, [this] { ClearClick(); }}});
}

// A list page holds the field list on its left, its own list on its right
// and the shared buttons below.
QVBoxLayout* TDataPropForm::addListPage(int index, const char* name, const QString& caption)
{
    auto* page = new QWidget(NoteBook);
    page->setObjectName(QLatin1String(name));
    auto* v = new QVBoxLayout(page);
    auto* h = new QHBoxLayout;
    v->addLayout(h, 1);
    // The two layouts are kept by index because arrangePage later puts the shared list and buttons
    // into them by page number. The index therefore has to equal the position at which addTab
    // places the page.
    pageLeft_[index] = new QVBoxLayout;
    h->addLayout(pageLeft_[index], 1);
    auto* right = new QVBoxLayout;
    h->addLayout(right, 1);
    buttonSlot_[index] = new QVBoxLayout;
    v->addLayout(buttonSlot_[index]);
    NoteBook->addTab(page, caption);
    return right;
}

void TDataPropForm::buildSortPage()
{
    QVBoxLayout* sortRight = addListPage(0, "SortPage", QStringLiteral(" Sorts "));
    SortPage = NoteBook->widget(0);
    sortRight->addWidget(label(SortPage, "Label1", QStringLiteral("Sort by")));
    SortOutline = new TQuorOutline(SortPage);
    SortOutline->setObjectName(QStringLiteral("SortOutline"));
    SortOutline->setHeaderHidden(true);
    SortOutline->setRootIsDecorated(false);
    sortRight->addWidget(SortOutline);
    connect(SortOutline, &QTreeWidget::currentItemChanged, this, [this] { SetButtons(); });
}

void TDataPropForm::buildFilterPage()
{
    QVBoxLayout* filterRight = addListPage(1, "FilterPage", QStringLiteral(" Filters "));
    FilterPage = NoteBook->widget(1);
    filterLabel_ = label(FilterPage, "FilterLabel", QStringLiteral("Include records that match these filter criteria"));
    filterLabel_->setWordWrap(true);
    filterRight->addWidget(filterLabel_);
    QuorCondition = new TQuorCondition(FilterPage);
    QuorCondition->setObjectName(QStringLiteral("QuorCondition"));
    QuorCondition->DialogCaption = QStringLiteral("Filter");
    // GetFieldCache takes a reference, so a condition widget without a data set has to be answered
    // before the call.
    QuorCondition->FindCache = [](TDataSet* DataSet, const QString& FieldName) {
        return DataSet == nullptr ? nullptr : TMyAppUtils::GetFieldCache(*DataSet, FieldName);
    };
    // Add Filter and Modify only start the widget's editor and leave the changed flag to this
    // callback. RemoveClick and ClearClick set the flag themselves as well.
    QuorCondition->OnChanged = [this](QObject*) {
        Logic.FiltersChanged = true;
        SetButtons();
    };
    connect(QuorCondition, &QTreeWidget::currentItemChanged, this, [this] { SetButtons(); });
    filterRight->addWidget(QuorCondition);
}

QWidget* TDataPropForm::buildColumnsPage()
{
    auto* page = new QWidget(NoteBook);
    page->setObjectName(QStringLiteral("ColsPage"));
    auto* h = new QHBoxLayout(page);
    // This page takes the shared field list but has buttons of its own in the middle, so it fills
    // pageLeft_ and has no entry in buttonSlot_.
    pageLeft_[2] = new QVBoxLayout;
    h->addLayout(pageLeft_[2], 1);
    auto* middle = new QVBoxLayout;
    h->addLayout(middle);
    middle->addStretch();
    addButtons(page, middle,
               {{AddColsButton, "AddColsButton", QStringLiteral("Add"), {}, [this] { AddColsButtonClick(); }},
                {RemoveColsButton, "RemoveColsButton", QStringLiteral("Remove"), {}, [this] { RemoveColsButtonClick(); }},
                {AllColsButton, "AllColsButton", QStringLiteral("Add All"), {}, [this] { AllColsButtonClick(); }},
                {ClearColsButton, "ClearColsButton", QStringLiteral("Clear"), {}, [this] { ClearColsButtonClick(); }},
                {DefaultColsButton, "DefaultColsButton", QStringLiteral("Default"), {},
                 [this] { DefaultColsButtonClick(); }},
                {MoveUpButton, "MoveUpButton", QStringLiteral("Move &Up"), {}, [this] { MoveUpButtonClick(); }},
                {MoveDownButton, "MoveDownButton", QStringLiteral("Move &Down"), {}, [this] { MoveDownButtonClick(); }}});
    middle->addStretch();
    auto* right = new QVBoxLayout;
    h->addLayout(right, 1);
    right->addWidget(label(page, "Label2", QStringLiteral("Show these columns")));
    flds = new TQuorListBox(page);
    flds->setObjectName(QStringLiteral("flds"));
    right->addWidget(flds);
    connect(flds, &QListWidget::currentRowChanged, this, [this] { SetButtons(); });
    connect(flds, &QListWidget::itemDoubleClicked, this, [this] { RemoveColsButtonClick(); });
    return page;
}

QWidget* TDataPropForm::buildRecordsPage()
{
    auto* page = new QWidget(NoteBook);
    page->setObjectName(QStringLiteral("RecPage"));
    auto* v = new QVBoxLayout(page);
    v->addWidget(label(page, "Label4", QStringLiteral("Use this set of records")));
    IndexBox = new TQuorListBox(page);
    IndexBox->setObjectName(QStringLiteral("IndexBox"));
    v->addWidget(IndexBox, 1);
    v->addWidget(label(page, "Label3", QStringLiteral("Description")));
    auto* panel = new QWidget(page);
    panel->setObjectName(QStringLiteral("Panel2"));
    auto* p = new QVBoxLayout(panel);
    DataSetText = label(panel, "DataSetText", QString());
    DataSetText->setWordWrap(true);
    DataSetText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    p->addWidget(DataSetText);
    v->addWidget(panel, 1);
    // Hands the row to Logic first, because the description shown next is that of Logic's current
    // record set.
    connect(IndexBox, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!loading_) {
            Logic.SelectRecordSet(row);
            DataSetText->setText(Logic.RecordSetText());
            SetButtons();
        }
    });
    return page;
}

QWidget* TDataPropForm::buildTablePage()
{
    auto* page = new QWidget(NoteBook);
    page->setObjectName(QStringLiteral("TabDefPage"));
    auto* v = new QVBoxLayout(page);
    v->addWidget(label(page, "TitleLabel", QStringLiteral("Crosstab or Chart data table definition")));
    auto* form = new QFormLayout;
    v->addLayout(form);
    const auto combo = [page](const char* name) {
        auto* c = new TQuorIncCombo(page);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    RowCombo = combo("RowCombo");
    ColCombo = combo("ColCombo");
    SumType = combo("SumType");
    SumField = combo("SumField");
    form->addRow(label(page, "RowLabel", QStringLiteral("Use this field for rows:")), RowCombo);
    form->addRow(label(page, "ColLabel2", QStringLiteral("Use this field for columns:")), ColCombo);
    form->addRow(label(page, "SumTypeLabel", QStringLiteral("Calculate using this function:")), SumType);
    SumFieldLab = label(page, "SumFieldLab", QStringLiteral("Calculate using this field:"));
    form->addRow(SumFieldLab, SumField);
    IncludeLookupBox = new QCheckBox(QStringLiteral("  Include all possible columns"), page);
    IncludeLookupBox->setObjectName(QStringLiteral("IncludeLookupBox"));
    IncludeBlanksBox = new QCheckBox(QStringLiteral("  Include blanks as zeros"), page);
    IncludeBlanksBox->setObjectName(QStringLiteral("IncludeBlanksBox"));
    v->addWidget(IncludeLookupBox);
    v->addWidget(IncludeBlanksBox);
    v->addStretch();
    // The position in this list is used as the summary type number, both in showTablePage and in
    // readTablePage, so the names have to stay in the order of the types. They are set before
    // OnChange is hooked up, which keeps this first fill from counting as a change.
    SumType->SetItems(TDataPropLogic::SummaryNames());
    for (TQuorIncCombo* c : {RowCombo, ColCombo, SumType, SumField}) {
        c->OnChange = [this](QObject*) { CrossComboChange(); };
    }
    // Only these two can clash with each other, so only they are checked when the focus leaves
    // them.
    for (TQuorIncCombo* c : {RowCombo, ColCombo}) {
        c->OnExit = [this](QObject*) { crossComboExit(); };
    }
    for (QCheckBox* box : {IncludeLookupBox, IncludeBlanksBox}) {
        // setChecked emits toggled too; without the test, showTableStates would read the page back
        // while it is still being filled.
        connect(box, &QCheckBox::toggled, this, [this] {
            if (!loading_) {
                readTablePage();
                SetButtons();
            }
        });
    }
    return page;
}

// ---- loading -------------------------------------------------------------------

void TDataPropForm::LoadForView(QWidget* Owner, const QString& Title, TFilterTable& View, int Flags, int Page,
                                const QStringList& DefaultColumns, TCrosstab* Crosstab)
{
    // Apply notifies the owner window, which may answer by asking for a load. Taking it would
    // replace Logic's data while Logic.Apply is still working on it.
    if (applying_) {
        return;
    }
    // Asked before Logic.Load, which replaces the edits of the view shown until now. The question
    // is left out when the former owner is no longer visible.
    if (isVisible() && OwnerForm && OwnerForm->isVisible() && Logic.Loaded()) {
        ConfirmApply();
    }
    Logic.CloseMode = TDataPropLogic::cmNone;
    // A disabled dialog, as DisableForOwner leaves it during the owner's scan, keeps what it
    // shows.
    if (!isEnabled()) {
        return;
    }
    loading_ = true;
    if (!Logic.Load(View, Crosstab, Flags, DefaultColumns, Title)) {
        // Has to be reset on this way out too: SetButtons and arrangePage do nothing while it is
        // set.
        loading_ = false;
        return;
    }
    QuorCondition->SetDataSet(Logic.RecordSetTable());
    // Logic gets a pointer to the widget's own model, not a copy, so filter edits are visible to
    // it at once and the widget has to live as long as Logic uses them.
    Logic.Conditions = &QuorCondition->Model();
    setWindowTitle(Logic.Caption());
    OwnerForm = Owner;
    CancelButton->setFocus();
    for (int p = 0; p < TDataPropLogic::PageCount; ++p) {
        NoteBook->setTabVisible(p, Logic.PageVisible(p));
    }
    // A negative Page means a refill in the background: the current tab is kept if PageFor agrees,
    // and the window is neither shown nor raised below. With 0 or more the dialog is also brought
    // to the front.
    const int page = Page < 0 ? Logic.PageFor(NoteBook->currentIndex()) : Logic.PageFor(Page);
    {
        // The tab change must not start arrangePage yet, as the pages still hold the old view. It
        // is called by hand once LoadPages is done and loading_ is off, since it returns at once
        // while loading_ is set.
        const QSignalBlocker block(NoteBook);
        NoteBook->setCurrentIndex(page);
    }
    LoadPages();
    loading_ = false;
    arranged_ = -1;
    arrangePage(page);
    if (Page >= 0) {
        if (isHidden()) {
            ShowFormOnScreen(*this);
        }
        if (isMinimized()) {
            showNormal();
        }
        raise();
    }
}

// Fills the pages from Logic. It runs inside LoadForView with loading_ already set, and from
// RefillDataPropertiesFor with it clear, so the former value is put back rather than false. In the
// first case the closing SetButtons has no effect, and arrangePage does that work afterwards.
void TDataPropForm::LoadPages()
{
    const bool wasLoading = loading_;
    loading_ = true;
    Logic.LoadPages();
    warnedPair_.clear();
    QuorCondition->LoadConditions(Logic.RecordSetTable()->Filters);
    showSorts(-1);
    showColumns(-1);
    showRecordSets();
    if (Logic.Crosstab() != nullptr) {
        showTablePage();
    }
    loading_ = wasLoading;
    showFieldList();
    SetButtons();
}

void TDataPropForm::showSorts(int Select)
{
    const QSignalBlocker block(SortOutline);
    SortOutline->clear();
    for (const QString& line : Logic.SortLines()) {
        SortOutline->addTopLevelItem(new QTreeWidgetItem(QStringList{line}));
    }
    if (Select >= 0 && Select < SortOutline->topLevelItemCount()) {
        SortOutline->setCurrentItem(SortOutline->topLevelItem(Select));
    }
}

void TDataPropForm::showColumns(int Select)
{
    fillList(flds, Logic.ShownColumns(), Select);
    // Filling makes new items, so anything set on the old ones is gone and the marks have to be
    // made again after it.
    markFixedColumns();
}

void TDataPropForm::showRecordSets()
{
    const QSignalBlocker block(IndexBox);
    IndexBox->clear();
    IndexBox->addItems(Logic.RecordSets());
    IndexBox->setCurrentRow(Logic.RecordSet());
    DataSetText->setText(Logic.RecordSetText());
}

// Sets the lists and positions of the combos, which replaces their text, so it is used for loading
// and after an apply but not while the user types. CrossComboChange is held off by loading_ until
// the four combos agree with Logic.Table; otherwise the first one set would cause the others to be
// read back half filled.
void TDataPropForm::showTablePage()
{
    const bool wasLoading = loading_;
    loading_ = true;
    const TDataPropLogic::TTableDef& t = Logic.Table;
    RowCombo->SetItems(labelsOf(Logic.CrossFields()));
    ColCombo->SetItems(labelsOf(Logic.CrossFields()));
    SumField->SetItems(labelsOf(Logic.SumFields()));
    RowCombo->SetItemIndex(IndexOfFieldEntry(Logic.CrossFields(), t.RowField));
    ColCombo->SetItemIndex(IndexOfFieldEntry(Logic.CrossFields(), t.ColumnField));
    // A summary field that is not in the list shows the first entry instead of an empty combo; the
    // next readTablePage then takes that entry as the field.
    SumField->SetItemIndex(std::max(IndexOfFieldEntry(Logic.SumFields(), t.SummaryField), 0));
    SumType->SetItemIndex(t.SummaryType);
    loading_ = wasLoading;
    showTableStates();
}

// Updates the check boxes and what is enabled, and leaves the combos' contents alone, which is why
// CrossComboChange may call it on each keystroke.
void TDataPropForm::showTableStates()
{
    const bool wasLoading = loading_;
    loading_ = true;
    const TDataPropLogic::TTableDef& t = Logic.Table;
    IncludeLookupBox->setChecked(t.IncludeAllColumns);
    IncludeLookupBox->setEnabled(Logic.LookupColumns());
    IncludeBlanksBox->setChecked(t.IncludeBlanks);
    IncludeBlanksBox->setEnabled(Logic.BlanksEnabled());
    SumField->setEnabled(Logic.SumFieldEnabled());
    SumFieldLab->setEnabled(Logic.SumFieldEnabled());
    loading_ = wasLoading;
}

// Copies the page into Logic.Table. A combo whose text matches no entry gives an empty field name.
// The summary type goes through SetSummaryType, and only when it differs; this comes before the
// check boxes, so that BlanksEnabled answers for the new type. Blanks are stored as false while
// their box is disabled, even if it is checked.
void TDataPropForm::readTablePage()
{
    TDataPropLogic::TTableDef& t = Logic.Table;
    const auto nameAt = [](const QList<TFieldListEntry>& list, int i) {
        return i >= 0 && i < list.size() ? list[i].Field->FieldName() : QString();
    };
    t.RowField = nameAt(Logic.CrossFields(), RowCombo->ItemIndex());
    t.ColumnField = nameAt(Logic.CrossFields(), ColCombo->ItemIndex());
    t.SummaryField = nameAt(Logic.SumFields(), SumField->ItemIndex());
    if (SumType->ItemIndex() >= 0 && SumType->ItemIndex() != t.SummaryType) {
        Logic.SetSummaryType(SumType->ItemIndex());
    }
    t.IncludeAllColumns = IncludeLookupBox->isChecked();
    t.IncludeBlanks = Logic.BlanksEnabled() && IncludeBlanksBox->isChecked();
}

void TDataPropForm::CrossComboChange()
{
    if (loading_ || Logic.Crosstab() == nullptr) {
        return;
    }
    // Each typed character and each arrow key lands here: the combos are
    // only read, never listed or set again, or the text the user is typing
    // would be lost and only its last letter would count. Nor is the user
    // told of equal fields here: "P" of "Project" passes through the column's
    // "Priority", and a box would take the rest of the typing. Apply is off
    // meanwhile; leaving the combo or OK says why.
    readTablePage();
    showTableStates();
    // A changed pair may be reported again. After a box about Project and Project, choosing
    // Priority for the row clears the mark, and going back to Project brings the box once more.
    if (rowColumnPair() != warnedPair_) {
        warnedPair_.clear();
    }
    SetButtons();
}

// The pair as one key, in upper case so that letter case makes no difference. The line break keeps
// "AB" with "C" apart from "A" with "BC", and also means that the key is never empty, so an empty
// warnedPair_ can stand for "nothing reported yet".
QString TDataPropForm::rowColumnPair() const
{
    return Logic.Table.RowField.toUpper() + u'\n' + Logic.Table.ColumnField.toUpper();
}

void TDataPropForm::showSameFieldsBox()
{
    // Marked before the box opens: if the box takes the focus from a combo, crossComboExit finds
    // the mark and does not open a second one.
    warnedPair_ = rowColumnPair();
    ShowMsgBox(QStringLiteral("Invalid Value"),
               QStringLiteral("You cannot select the same field for the row and column values.\r"
                              "Please select another field for the row or column values."),
               mtInformation, 0, mbOK);
}

void TDataPropForm::crossComboExit()
{
    // A mark in warnedPair_ means that the user has already seen the box for this pair, so moving
    // between the combos does not repeat it.
    if (loading_ || Logic.Crosstab() == nullptr || !Logic.SameRowAndColumn() || !warnedPair_.isEmpty()) {
        return;
    }
    // The focus has moved on by now. Into another window (or none): the
    // user is not here to read a box. To OK, which refuses the pair itself,
    // or Cancel, which drops it: no box on the way.
    QWidget* next = QApplication::focusWidget();
    if (next == nullptr || next->window() != this || next == OKButton || next == CancelButton) {
        return;
    }
    showSameFieldsBox();
}

// ---- pages ---------------------------------------------------------------------

void TDataPropForm::arrangePage(int Page)
{
    if (loading_ || Page < 0) {
        return;
    }
    arranged_ = Page;
    (void)LoadFormIcon(*this, QLatin1String(kPageIcons[std::clamp(Page, 0, 4)]));
    if (Page == TDataPropLogic::ColsPage) {
        // Unapplied column changes are dropped whenever the page is entered.
        Logic.ReloadColumns();
        showColumns(-1);
    }
    if (Page <= TDataPropLogic::ColsPage) {
        // There is one field list for three pages. Adding it to another page's layout takes it out
        // of the former one and gives it a new parent, and Qt hides a widget whose parent changes,
        // hence the calls to show.
        pageLeft_[Page]->addWidget(ColLabel);
        pageLeft_[Page]->addWidget(FieldList, 1);
        ColLabel->show();
        FieldList->show();
    }
    // The Columns page has the field list but not these buttons, so the limit here is one page
    // lower than above.
    if (Page <= TDataPropLogic::FilterPage) {
        buttonSlot_[Page]->addWidget(sharedButtons_);
        sharedButtons_->show();
        Addbutton->setText(Page == 0 ? QStringLiteral("Add Sort") : QStringLiteral("Add Filter"));
        ModifyButton->setVisible(Page == TDataPropLogic::FilterPage);
    }
    showFieldList();
    SetButtons();
}

// Offers the fields that Logic allows for the current page and selects the first. It is called
// again after sorts or columns change, because the choices are asked from Logic each time. The
// Records and Table pages have no field list.
void TDataPropForm::showFieldList()
{
    switch (NoteBook->currentIndex()) {
    case TDataPropLogic::SortPage: fillList(FieldList, Logic.SortChoices(), 0); break;
    case TDataPropLogic::FilterPage: fillList(FieldList, Logic.FilterChoices(), 0); break;
    case TDataPropLogic::ColsPage: fillList(FieldList, Logic.ColumnChoices(), 0); break;
    default: break;
    }
}

QString TDataPropForm::selectedFieldName() const
{
    const QListWidgetItem* item = FieldList->currentItem();
    return item == nullptr ? QString() : item->data(Qt::UserRole).toString();
}

void TDataPropForm::AddClick()
{
    const QString name = selectedFieldName();
    if (name.isEmpty() || !Logic.Loaded()) {
        kest::beep();
        return;
    }
    if (NoteBook->currentIndex() == TDataPropLogic::SortPage) {
        // After the selected line; first when none is selected.
        const int line = SortOutline->currentItem() ? SortOutline->indexOfTopLevelItem(SortOutline->currentItem()) : -1;
        // AddSortField counts positions from 1 and the outline counts rows from 0. With row 0
        // selected, line is 0, the field goes to position 2 and row 1 is selected; with no
        // selection, line is -1, giving position 1 and row 0. When Logic refuses the field, the
        // list stays as it is.
        if (Logic.AddSortField(name, line + 2)) {
            Logic.SortsChanged = true;
            showSorts(line + 1);
            showFieldList();
        }
    } else if (NoteBook->currentIndex() == TDataPropLogic::FilterPage) {
        // Only opens the editor for a new condition on this field; whether something was added is
        // reported through OnChanged.
        QuorCondition->EditCondition(nullptr, Logic.RecordSetTable()->FindField(name), -1);
    }
    SetButtons();
}

void TDataPropForm::RemoveClick()
{
    if (NoteBook->currentIndex() == TDataPropLogic::SortPage) {
        const int line = SortOutline->currentItem() ? SortOutline->indexOfTopLevelItem(SortOutline->currentItem()) : -1;
        if (!Logic.RemoveSort(line)) {
            kest::beep();
            return;
        }
        // Keeps the same row selected, which now holds the following sort. Removing row 2 of 3
        // leaves 2 sorts, so min(2, 1) selects row 1; removing the only one gives -1, no
        // selection.
        showSorts(std::min(line, int(Logic.SortFields().size()) - 1));
        showFieldList();
    } else {
        QuorCondition->DeleteSelected();
        Logic.FiltersChanged = true;
    }
    SetButtons();
}

void TDataPropForm::ClearClick()
{
    if (NoteBook->currentIndex() == TDataPropLogic::SortPage) {
        Logic.ClearSorts();
        showSorts(-1);
        SortOutline->setFocus();
    } else {
        QuorCondition->ClearConditions();
        Logic.FiltersChanged = true;
        QuorCondition->setFocus();
    }
    showFieldList();
    SetButtons();
}

void TDataPropForm::AddColsButtonClick()
{
    // A negative result covers a missing selection as well as a column that Logic refuses;
    // otherwise it is the row the column landed on, which is selected next.
    const int at = Logic.ShowColumn(selectedFieldName(), true, -1);
    if (at < 0) {
        kest::beep();
        return;
    }
    showColumns(at);
    showFieldList();
    SetButtons();
}

void TDataPropForm::RemoveColsButtonClick()
{
    const int row = flds->currentRow();
    if (!Logic.RemoveColumn(row)) {
        kest::beep();
        return;
    }
    // The column that followed moves up into this row, so repeated clicks remove one after
    // another. After the last row is removed, fillList falls back to the new last one.
    showColumns(row);
    showFieldList();
    SetButtons();
}

void TDataPropForm::AllColsButtonClick()
{
    Logic.AddAllColumns();
    // The count is taken before the list is filled again, so it is the old number of rows: with 3
    // columns before, row 3 is selected, the first one past the old end. If nothing was added, the
    // last row is selected.
    showColumns(flds->count());
    showFieldList();
    SetButtons();
}

void TDataPropForm::ClearColsButtonClick()
{
    Logic.ClearColumns();
    showColumns(0);
    showFieldList();
    SetButtons();
}

void TDataPropForm::DefaultColsButtonClick()
{
    Logic.DefaultColumns();
    showColumns(0);
    showFieldList();
    SetButtons();
}

void TDataPropForm::MoveUpButtonClick()
{
    const int row = flds->currentRow();
    if (!Logic.MoveColumn(row, row - 1)) {
        kest::beep();
        return;
    }
    // The selection moves with the column, so further clicks carry it on. The set of shown columns
    // is the same as before, so the field list is not filled again.
    showColumns(row - 1);
    SetButtons();
}

void TDataPropForm::MoveDownButtonClick()
{
    const int row = flds->currentRow();
    if (!Logic.MoveColumn(row, row + 1)) {
        kest::beep();
        return;
    }
    showColumns(row + 1);
    SetButtons();
}

// ---- buttons -------------------------------------------------------------------

void TDataPropForm::setColButtons()
{
    // The first FixedColumns rows hold their place. With 1 fixed column and 4 rows, Move Up is on
    // for rows 2 and 3, since row 1 is already the highest free place, and Move Down for rows 1
    // and 2. Clear needs at least one row beyond the fixed ones.
    const bool on = isEnabled();
    const int row = flds->currentRow();
    const int fixed = Logic.FixedColumns();
    DefaultColsButton->setEnabled(on && Logic.HasDefaultColumns());
    AddColsButton->setEnabled(on && FieldList->currentItem() != nullptr);
    AllColsButton->setEnabled(on && !Logic.ColumnChoices().isEmpty());
    RemoveColsButton->setEnabled(on && Logic.ColumnMovable(row));
    ClearColsButton->setEnabled(on && flds->count() > fixed);
    MoveUpButton->setEnabled(on && row > fixed);
    MoveDownButton->setEnabled(on && row >= fixed && row >= 0 && row < flds->count() - 1);
}

void TDataPropForm::SetButtons()
{
    // Filling the widgets would bring many calls with the pages half set, so they are dropped
    // here. Code that loads has to call this again once loading_ is cleared.
    if (loading_) {
        return;
    }
    const bool on = isEnabled();
    ApplyButton->setEnabled(Logic.CanApply(on));
    OKButton->setEnabled(on);
    Addbutton->setEnabled(FieldList->currentItem() != nullptr);
    switch (NoteBook->currentIndex()) {
    case TDataPropLogic::SortPage:
        RemoveButton->setEnabled(SortOutline->topLevelItemCount() > 0);
        ClearButton->setEnabled(SortOutline->topLevelItemCount() > 0);
        break;
    case TDataPropLogic::FilterPage:
        RemoveButton->setEnabled(QuorCondition->Model().Count() > 0);
        ClearButton->setEnabled(QuorCondition->Model().Count() > 0);
        ModifyButton->setEnabled(on && QuorCondition->Model().Selected() >= 0);
        break;
    case TDataPropLogic::ColsPage: setColButtons(); break;
    default: break;
    }
}

// ---- apply and close -----------------------------------------------------------

bool TDataPropForm::ApplyChanges()
{
    if (Logic.Loaded() && Logic.ShownColumns().isEmpty()) {
        ShowMsgBox(QStringLiteral("No Columns Selected"), QStringLiteral("Select at least one column."), mtError, 0,
                   mbOK);
        return true;
    }
    if (!Logic.HasChanges()) {
        return true;
    }
    if (Logic.Crosstab() != nullptr && Logic.TablePageChanged() && !Logic.TableValid()) {
        // OK and the question on closing reach here with Apply off: the
        // definition stays in the dialog to be mended.
        if (Logic.SameRowAndColumn()) {
            showSameFieldsBox();
        } else {
            kest::beep();
        }
        // False makes OKButtonClick and closeEvent keep the dialog open, with the definition still
        // in it.
        return false;
    }
    // The owner may react to the notifications below by calling back into this dialog. With
    // applying_ set, LoadForView and RefillDataPropertiesFor do nothing until Apply has returned,
    // and the disabled dialog takes no input meanwhile.
    setEnabled(false);
    applying_ = true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const TDataPropLogic::TApplyResult result = Logic.Apply(
        [this](int Code) {
            if (OwnerForm) {
                SendAppNotify(OwnerForm, Code);
            }
        },
        &error);
    // The cursor, the flag and the enabled state are put back before an error is shown, so that
    // the box does not appear under a wait cursor, and SetButtons below sees an enabled dialog.
    QGuiApplication::restoreOverrideCursor();
    applying_ = false;
    setEnabled(true);
    if (result == TDataPropLogic::arFailed) {
        ShowMsgBox(QStringLiteral("Cannot Apply Changes"), error, mtError, 0, mbOK);
    }
    // The pages are filled from Logic again after a failed apply too, so they show what Logic
    // holds now and not what was typed.
    showSorts(-1);
    showColumns(-1);
    showRecordSets();
    if (Logic.Crosstab() != nullptr) {
        showTablePage();
    }
    showFieldList();
    SetButtons();
    return true;
}

bool TDataPropForm::ConfirmApply()
{
    if (!Logic.Loaded() || !Logic.HasChanges()) {
        return true;
    }
    const int answer = ShowMsgBox(QStringLiteral("Confirm Save Changes"),
                                  QStringLiteral("Save changes to '") + Logic.Title() +
                                      QStringLiteral("' data properties?"),
                                  mtConfirmation, 0, mbYes | mbNo);
    // 6 is the answer Yes. Any other answer counts as settled without applying; the result is
    // false only when the user wanted to save and ApplyChanges refused.
    return answer != 6 || ApplyChanges();
}

void TDataPropForm::OKButtonClick()
{
    // The mode is chosen before ApplyChanges, which changes the button's state. With Apply on,
    // closeEvent need not ask again. With Apply off, cmAsk leaves it to closeEvent to ask about
    // changes that remain; if there are none, ConfirmApply returns at once and the dialog closes.
    Logic.CloseMode = ApplyButton->isEnabled() ? TDataPropLogic::cmApplied : TDataPropLogic::cmAsk;
    if (!ApplyChanges()) {
        Logic.CloseMode = TDataPropLogic::cmAsk;
        return;
    }
    close();
}

void TDataPropForm::CancelButtonClick()
{
    // closeEvent asks only in mode cmAsk, so this drops the changes without a question.
    Logic.CloseMode = TDataPropLogic::cmDiscard;
    close();
}

// Qt sends the Escape key here. Going through CancelButtonClick makes it close the dialog with
// closeEvent's cleanup, as the Cancel button does.
void TDataPropForm::reject()
{
    CancelButtonClick();
}

bool TDataPropForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (dragEvent(Watched, Event)) {
        return true;
    }
    if (Watched == FieldList && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        const bool add = NoteBook->currentIndex() <= TDataPropLogic::FilterPage && Addbutton->isEnabled();
        // Enter in the field list adds the field on the Sorts and Filters pages. Returning true
        // ends the event here; otherwise it would go on to the dialog and its default button,
        // Apply.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && add) {
            AddClick();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TDataPropForm::closeEvent(QCloseEvent* event)
{
    // The order of the tests matters: ConfirmApply runs before closingForOwner_ is looked at, so
    // the user is still asked when the owner closes, but a refused apply cannot hold the dialog
    // open then.
    if (Logic.CloseMode == TDataPropLogic::cmAsk && !ConfirmApply() && !closingForOwner_) {
        // The user asked to save what cannot be saved: the dialog stays
        // with it. An owner that closes takes the dialog with it.
        event->ignore();
        return;
    }
    // The object lives on until Qt deletes it from the event loop. Unloading Logic and clearing
    // OwnerForm keep the functions below from matching this closed dialog with its former owner in
    // the meantime.
    Logic.Unload();
    flds->clear();
    OwnerForm = nullptr;
    event->accept();
}

void TDataPropForm::DisableForOwner(QWidget* Form)
{
    // Only the window whose view is shown may lock the dialog; a scan in another window leaves it
    // usable.
    if (isVisible() && OwnerForm == Form) {
        setEnabled(false);
    }
}

void TDataPropForm::EnableForOwner(QWidget* Form)
{
    if (isVisible() && OwnerForm == Form) {
        setEnabled(true);
        // The buttons depend on isEnabled, and changes during the scan were worked out for a
        // disabled dialog, so they are worked out again.
        SetButtons();
    }
}

TDataPropForm* DataPropForm()
{
    return theDialog.data();
}

void ShowDataProperties(QWidget* OwnerForm, const QString& Title, TFilterTable& View, int Flags, int Page,
                        const QStringList& DefaultColumns, TCrosstab* Crosstab)
{
    // One dialog serves the windows in turn: a second window's call loads its view into the open
    // dialog, and LoadForView first asks about the former view's changes.
    if (!theDialog) {
        theDialog = new TDataPropForm();
    }
    theDialog->LoadForView(OwnerForm, Title, View, Flags, Page, DefaultColumns, Crosstab);
}

void CloseDataPropertiesFor(QWidget* Form)
{
    if (theDialog && theDialog->isVisible() && theDialog->OwnerForm == Form) {
        // The flag tells closeEvent that it may not refuse, and is put back afterwards. That is
        // possible after close() because Qt deletes a delete-on-close widget later, from the event
        // loop, and not within the call.
        const QScopedValueRollback forOwner(theDialog->closingForOwner_, true);
        theDialog->close();
    }
}

// For an owner whose view changed outside the dialog. During an apply nothing is done here, as
// ApplyChanges fills the pages itself at its end.
void RefillDataPropertiesFor(QWidget* Form)
{
    if (theDialog && theDialog->OwnerForm == Form && theDialog->Logic.Loaded() && !theDialog->Applying()) {
        theDialog->LoadPages();
    }
}
