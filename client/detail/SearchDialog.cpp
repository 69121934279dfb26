/*
 * Runs a modeless find and replace dialog over the fields of a detail window. A search starts from
 * ShowFor, which takes the field from a data-bound control, or from FindNextFrom and
 * FindPriorFrom, which repeat the last search once the field list has been built. SearchField is
 * the shared centre: choosing another one resets the lookup boxes, the caption, the record-set
 * list and the replace buttons, and DoSearch passes it with the options in State to
 * State.Searchit. Replace hands the current match to OnReplace and then searches on, in a loop for
 * Replace All.
 */
#include "SearchDialog.h"

#include "client/app/EditUtil.h"
#include "client/app/FormPlacement.h"
#include "client/app/QuorFormSetup.h"
#include "client/app/RecordSets.h"
#include "client/lookups/LookupUtil.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/combos/DropDownOptions.h"
#include "controls/combos/KestComboEdit.h"
#include "controls/combos/KestLookupList.h"
#include "controls/dialogs/ProgressForm.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/edits/KestDBMemo.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/ProgramState.h"
#include "data/views/FilterTable.h"
#include "data/routines/AppUtils.h"
#include "platform/db/Field.h"
#include "platform/dbui/DBControl.h"
#include "platform/sys/Seams.h"
#include "platform/ui/Beep.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The order is fixed: SearchComboChange casts the index to TSearchWhere and takes 0 and 2 as
// forward, and DoSearch casts State.Where back to an index.
const QStringList SearchItems{QStringLiteral("Next"), QStringLiteral("Prior"), QStringLiteral("All From First"),
                              QStringLiteral("All From Last")};

// The buddy lets the caption's & shortcut move the focus to the control.
QLabel* label(QWidget* parent, const QString& name, const QString& caption, QWidget* buddy)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->setBuddy(buddy);
    return l;
}

// Returns the pointer with its own type, so a widget can be created, named and stored in one
// expression.
template <class W>
W* named(W* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}

} // namespace

TSearchDialog::TSearchDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Find"));
    setWindowTitle(QStringLiteral("Find"));
    setModal(false);
    progress_ = new TProgressForm(this);
    buildWidgets();
    resize(595, sizeHint().height());
    // Has to follow buildWidgets: until a page is set here, the shared controls lie in neither
    // page.
    SetNoteBookPage(false);
}

TSearchDialog::~TSearchDialog() = default;

// Creates every control once. Find and Replace differ only in which rows NoteBookChange shows, so
// text and options survive a change of page.
void TSearchDialog::buildWidgets()
{
    auto* top = new QVBoxLayout(this);
    NoteBook = named(new QTabWidget(this), QStringLiteral("NoteBook"));
    FindSheet = named(new QWidget, QStringLiteral("FindSheet"));
    ReplaceSheet = named(new QWidget, QStringLiteral("ReplaceSheet"));
    NoteBook->addTab(FindSheet, QStringLiteral("  Find   "));
    NoteBook->addTab(ReplaceSheet, QStringLiteral("   Replace   "));
    // NoteBookChange casts the layout of the current page to QVBoxLayout without a check, so both
    // pages need exactly this kind.
    new QVBoxLayout(FindSheet);
    new QVBoxLayout(ReplaceSheet);
    top->addWidget(NoteBook);

    // The controls both pages share; they move onto the active page.
    shared_ = new QWidget(this);
    auto* grid = new QGridLayout(shared_);
    SearchTextCombo = named(new TKestLookupList(shared_), QStringLiteral("SearchTextCombo"));
    SearchTextCombo->SetStyle(csIncSearchEdit);
    SearchTextCombo->SetOptions(tloUseHistory | tloAddBlank);
    SearchTextCombo->DropDownOptions()->SetMaxRows(15);
    FindLabel = label(shared_, QStringLiteral("FindLabel"), QStringLiteral("F&ind What:"), SearchTextCombo);
    grid->addWidget(FindLabel, 0, 0);
    grid->addWidget(SearchTextCombo, 0, 1, 1, 2);

    auto* bevel = named(new QFrame(shared_), QStringLiteral("InfoBevel"));
    bevel->setFrameShape(QFrame::StyledPanel);
    auto* bevelLayout = new QVBoxLayout(bevel);
    RepMessage = named(new QPlainTextEdit(bevel), QStringLiteral("RepMessage"));
    RepMessage->setReadOnly(true);
    RepMessage->setFrameShape(QFrame::NoFrame);
    RepMessage->setBackgroundRole(QPalette::Button);
    // Room for three lines of text and 8 pixels more: a line spacing of 16 gives 16 * 3 + 8 = 56.
    RepMessage->setFixedHeight(RepMessage->fontMetrics().lineSpacing() * 3 + 8);
    bevelLayout->addWidget(RepMessage);
    grid->addWidget(bevel, 1, 0, 1, 3);

    // The label and the box share one parent, so NoteBookChange hides or shows the whole row with
    // a single call.
    replaceRow_ = new QWidget(shared_);
    auto* replaceGrid = new QGridLayout(replaceRow_);
    replaceGrid->setContentsMargins(0, 0, 0, 0);
    ReplaceTextCombo = named(new TKestLookupList(replaceRow_), QStringLiteral("ReplaceTextCombo"));
    ReplaceTextCombo->SetStyle(csIncSearchEdit);
    // Only the replace box has tloActiveOnly. setupComboBoxes later switches just the yes/no flag
    // and keeps the other options set here.
    ReplaceTextCombo->SetOptions(tloUseHistory | tloAddBlank | tloActiveOnly);
    replaceGrid->addWidget(label(replaceRow_, QStringLiteral("ReplaceLabel"), QStringLiteral("Replace &With:"),
                                 ReplaceTextCombo),
                           0, 0);
    replaceGrid->addWidget(ReplaceTextCombo, 0, 1);
    grid->addWidget(replaceRow_, 2, 0, 1, 3);

    SearchCombo = named(new QComboBox(shared_), QStringLiteral("SearchCombo"));
    SearchCombo->addItems(SearchItems);
    grid->addWidget(label(shared_, QStringLiteral("SearchLabel"), QStringLiteral("&Search:"), SearchCombo), 3, 0);
    grid->addWidget(SearchCombo, 3, 1);
    SearchFldBox = named(new QComboBox(shared_), QStringLiteral("SearchFldBox"));
    grid->addWidget(label(shared_, QStringLiteral("LookLabel"), QStringLiteral("&Look In:"), SearchFldBox), 4, 0);
    grid->addWidget(SearchFldBox, 4, 1);
    SearchDataSource = named(new QComboBox(shared_), QStringLiteral("SearchDataSource"));
    grid->addWidget(label(shared_, QStringLiteral("UseLabel"), QStringLiteral("&Use List:"), SearchDataSource), 5, 0);
    grid->addWidget(SearchDataSource, 5, 1);
    auto* options = new QVBoxLayout;
    MatchCaseBox = named(new QCheckBox(QStringLiteral(" Match &Case"), shared_), QStringLiteral("MatchCaseBox"));
    WholeWordBox = named(new QCheckBox(QStringLiteral(" Match Co&mplete String"), shared_),
                         QStringLiteral("WholeWordBox"));
    MatchNotEqualBox = named(new QCheckBox(QStringLiteral(" Match &Not Equal To"), shared_),
                             QStringLiteral("MatchNotEqualBox"));
    for (QCheckBox* box : {MatchCaseBox, WholeWordBox, MatchNotEqualBox}) {
        options->addWidget(box);
    }
    grid->addLayout(options, 3, 2, 3, 1);

    auto* buttons = new QVBoxLayout;
    SearchNextButton = named(new QPushButton(QStringLiteral("&Find"), shared_), QStringLiteral("SearchNextButton"));
    SearchNextButton->setDefault(true);
    ReplaceButton = named(new QPushButton(QStringLiteral("&Replace"), shared_), QStringLiteral("ReplaceButton"));
    ReplaceAllButton = named(new QPushButton(QStringLiteral("Replace &All"), shared_), QStringLiteral("ReplaceAllButton"));
    CancelButton = named(new QPushButton(QStringLiteral("Cancel"), shared_), QStringLiteral("CancelButton"));
    HelpButton = named(new QPushButton(QStringLiteral("Help"), shared_), QStringLiteral("HelpButton"));
    for (QPushButton* b : {SearchNextButton, ReplaceButton, ReplaceAllButton, CancelButton, HelpButton}) {
        buttons->addWidget(b);
    }
    buttons->addStretch();
    grid->addLayout(buttons, 0, 3, 6, 1);

    // The signals are connected last. Adding the first tab or filling a combo already changes the
    // current index, and the handlers would otherwise run while later widgets do not exist yet.
    connect(SearchTextCombo, &QLineEdit::textChanged, this, [this] { EnableBoxes(); });
    connect(SearchFldBox, &QComboBox::currentIndexChanged, this, [this] { SearchFldBoxChange(); });
    connect(SearchCombo, &QComboBox::currentIndexChanged, this, [this] { SearchComboChange(); });
    connect(SearchDataSource, &QComboBox::currentIndexChanged, this, [this](int i) {
        // An emptied list reports -1; ignoring it keeps the user's last choice in ListIndex.
        if (i >= 0) {
            ListIndex = i;
        }
    });
    connect(MatchCaseBox, &QCheckBox::toggled, this, [this](bool on) { State.MatchCase = on; });
    connect(WholeWordBox, &QCheckBox::toggled, this, [this](bool on) { State.CompleteString = on; });
    connect(MatchNotEqualBox, &QCheckBox::toggled, this, [this](bool on) { State.NotEqual = on; });
    connect(SearchNextButton, &QPushButton::clicked, this, &TSearchDialog::SearchButtonClick);
    connect(ReplaceButton, &QPushButton::clicked, this, [this] { ReplaceClick(false); });
    connect(ReplaceAllButton, &QPushButton::clicked, this, [this] { ReplaceClick(true); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, [] {
        ShowMsgBox(QStringLiteral("Help"), QStringLiteral("Help is not installed."), mtInformation, 0, mbOK);
    });
    connect(NoteBook, &QTabWidget::currentChanged, this, [this] { NoteBookChange(); });
}

// ---------------------------------------------------------------- fields

TField* TSearchDialog::GetSearchField(QWidget* Control)
{
    if (auto* c = dynamic_cast<TDBControl*>(Control)) {
        return c->Field();
    }
    return nullptr;
}

// Searches all descendants of the detail window and returns the first edit, combo or memo bound to
// the field. Other bound controls, such as a check box, do not count, so a field shown only in one
// of them has no editor here.
QWidget* TSearchDialog::findFieldEditor(TField* Field) const
{
    if (DetailWindow == nullptr || Field == nullptr) {
        return nullptr;
    }
    for (QWidget* w : DetailWindow->findChildren<QWidget*>()) {
        if (qobject_cast<TKestDBEdit*>(w) || qobject_cast<TKestDBComboEdit*>(w) || qobject_cast<TKestDBMemo*>(w)) {
            if (GetSearchField(w) == Field) {
                return w;
            }
        }
    }
    return nullptr;
}

// Decides whether the search field can be replaced and shows the reason on the Replace page. Runs
// on each change of the search text and of the field, and again when ReplaceClick finds that the
// permission has gone.
void TSearchDialog::EnableBoxes()
{
    // A calculated field is treated as having no editor, even when the form shows one.
    QWidget* editor = SearchField != nullptr && !SearchField->Calculated() ? findFieldEditor(SearchField) : nullptr;
    const TSearchState::TReplaceState s =
        TSearchState::ReplaceState(SearchField, programState().Permissions.Rights(), editor != nullptr);
    // Replacing works through the field's editor, so SearchControl moves to it, but only for a
    // user who may edit tables. Otherwise the control given to ShowFor stays.
    if (editor != nullptr && (programState().Permissions.Rights() & TQuorPermission::EditTables) != 0) {
        SearchControl = editor;
    }
    for (QWidget* w : {static_cast<QWidget*>(ReplaceButton), static_cast<QWidget*>(ReplaceTextCombo),
                       static_cast<QWidget*>(ReplaceAllButton)}) {
        w->setEnabled(s.Enabled);
    }
    // Kept on the Find page as well, because NoteBookChange shows it when the user turns to
    // Replace.
    ReplaceNote = s.Note;
    if (NoteBook->currentWidget() == ReplaceSheet) {
        RepMessage->setPlainText(ReplaceNote);
    }
}

// Rebuilds the list of searchable fields and selects SearchField in it. The fields come from
// Master, or from the search field's own data set when there is no Master.
void TSearchDialog::InitFieldList()
{
    // From now on FindNextFrom and FindPriorFrom search at once instead of opening the dialog.
    Initialised = true;
    // Clearing and filling the box move its index. With signals on, SearchFldBoxChange would run
    // against a half-filled fields_ and could replace SearchField.
    const QSignalBlocker block(SearchFldBox);
    SearchFldBox->clear();
    fields_.clear();
    TDataSet* source = Master;
    if (SearchField != nullptr && SearchField->DataSet() != nullptr && Master == nullptr) {
        source = SearchField->DataSet();
    }
    QList<QPair<QString, TField*>> items;
    if (source != nullptr) {
        for (int i = 0; i < source->FieldCount(); ++i) {
            TField* f = source->Fields(i);
            // Memo fields are offered even when they are not visible.
            if (f->Visible() || f->DataType() == ftMemo) {
                items.append({f->DisplayLabel(), f});
            }
        }
    }
    if (NotesField != nullptr) {
        items.append({QStringLiteral("Notes"), NotesField});
    }
    if (NoteAuthorField != nullptr) {
        items.append({QStringLiteral("Note Author"), NoteAuthorField});
    }
    // The field the dialog was opened on is searched whatever the list
    // holds, so the list names it even when it is kept out of field lists
    // elsewhere (a hidden field the form still shows, such as a check box).
    if (SearchField != nullptr && std::none_of(items.cbegin(), items.cend(), [this](const auto& item) {
            return item.second == SearchField;
        })) {
        items.append({SearchField->DisplayLabel(), SearchField});
    }
    // Sorting comes before filling, and the loop below adds to the box and to fields_ together.
    // Position 3 in the box is therefore fields_[3], which SearchFldBoxChange relies on.
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    int selected = -1;
    for (const auto& [caption, field] : items) {
        if (field == SearchField) {
            selected = SearchFldBox->count();
        }
        SearchFldBox->addItem(caption);
        fields_.append(field);
    }
    SearchFldBox->setCurrentIndex(selected);
    // The signals are still blocked, so the field's settings are applied by this direct call.
    // Without a search field nothing is selected and this step is left out.
    if (selected >= 0) {
        SearchFldBoxChange();
    }
    UpdateCaption();
    EnableDataSource();
    SearchTextCombo->selectAll();
}

void TSearchDialog::SearchFldBoxChange()
{
    const int i = SearchFldBox->currentIndex();
    // An index of -1 means no selection; the previous SearchField then stays.
    if (i < 0 || i >= fields_.size()) {
        return;
    }
    SearchField = fields_[i];
    // The old replacement text belonged to another field and may not be a value of this one.
    ReplaceTextCombo->clear();
    // Each new field starts with confirmation on, whatever was set for the previous one.
    State.ConfirmEach = true;
    setupComboBoxes();
    UpdateCaption();
    EnableDataSource();
    EnableBoxes();
}

// Fits both text boxes to the field: a field with a lookup cache offers its entries, a Smallint
// field without one offers yes and no, and other fields get plain text entry.
void TSearchDialog::setupComboBoxes()
{
    TQuorTableCache* cache = nullptr;
    if (SearchField != nullptr && SearchField->DataSet() != nullptr) {
        cache = TMyAppUtils::GetFieldCache(*SearchField->DataSet(), SearchField->FieldName());
    }
    const bool yesNo = cache == nullptr && SearchField != nullptr && SearchField->DataType() == ftSmallint;
    for (TKestLookupList* combo : {SearchTextCombo, ReplaceTextCombo}) {
        TKestLookupListOptions options = combo->Options();
        // The yes/no flag is taken off first and set again only after the cache is assigned.
        // Without this, a change from a yes/no field to a text field would keep the yes/no list.
        options.setFlag(tloYesNo, false);
        combo->SetOptions(options);
        combo->SetLookupCache(cache);
        if (yesNo) {
            combo->SetOptions(options | tloYesNo);
        }
    }
    // Both boxes complete what is typed from the entries and keep a word
    // that no entry goes on with: a replace value a lookup table lacks is
    // refused by name when Replace is clicked, where a box that kept only
    // entries turned "Mobile2" silently into the "Mobile App" its first
    // letters had completed.
    SearchTextCombo->SetStyle(csIncSearchEdit);
    ReplaceTextCombo->SetStyle(csIncSearchEdit);
}

// Record sets apply only to a table without a master source. For a detail table the list is
// disabled, and DoSearch passes -1 instead of ListIndex.
void TSearchDialog::EnableDataSource()
{
    auto* table = SearchField != nullptr ? dynamic_cast<TTable*>(SearchField->DataSet()) : nullptr;
    RecordSetsAllowed = table != nullptr && table->MasterSource() == nullptr;
    // addItems selects entry 0 of an empty box. With signals on, that would overwrite ListIndex
    // with 0 and lose the user's choice.
    const QSignalBlocker block(SearchDataSource);
    if (RecordSetsAllowed && Master != nullptr) {
        QStringList captions;
        BuildRecordSetLists(*Master, &captions);
        SearchDataSource->clear();
        SearchDataSource->addItems(captions);
        // Before any choice the fifth entry is the default. An index beyond the end of the list
        // shows nothing selected.
        if (ListIndex == -1) {
            ListIndex = 4;
        }
        SearchDataSource->setCurrentIndex(ListIndex < SearchDataSource->count() ? ListIndex : -1);
    }
    SearchDataSource->setEnabled(RecordSetsAllowed);
}

// Turns the chosen entry into the direction and the starting point. All From Last, index 3, gives
// Forward false and the TSearchWhere of value 3.
void TSearchDialog::SearchComboChange()
{
    const int i = SearchCombo->currentIndex();
    State.Forward = i == 0 || i == 2;
    State.Where = static_cast<TSearchWhere>(std::max(0, i));
}

void TSearchDialog::UpdateCaption()
{
    const bool replacePage = NoteBook->currentWidget() == ReplaceSheet;
    // The field name is given only when a field is set and an entry is selected; otherwise Caption
    // gets an empty string.
    setWindowTitle(TSearchState::Caption(replacePage, SearchField != nullptr && SearchFldBox->currentIndex() >= 0
                                                          ? SearchFldBox->currentText()
                                                          : QString()));
}

// Calls NoteBookChange itself, since setting the page that is already current sends no signal, as
// happens in the constructor. When the page does change it runs twice, with the same result.
void TSearchDialog::SetNoteBookPage(bool ReplacePage)
{
    NoteBook->setCurrentWidget(ReplacePage ? ReplaceSheet : FindSheet);
    NoteBookChange();
}

void TSearchDialog::NoteBookChange()
{
    const bool replacePage = NoteBook->currentWidget() == ReplaceSheet;
    UpdateCaption();
    SetTopMost(*this, replacePage);
    // Adding shared_ to the new page's layout takes it out of the old page. A change of parent
    // hides a widget, hence the show() that follows.
    static_cast<QVBoxLayout*>(NoteBook->currentWidget()->layout())->addWidget(shared_);
    shared_->show();
    replaceRow_->setVisible(replacePage);
    ReplaceButton->setVisible(replacePage);
    ReplaceAllButton->setVisible(replacePage);
    RepMessage->setPlainText(replacePage ? ReplaceNote : QString());
}

// ---------------------------------------------------------------- starting

void TSearchDialog::setPressed(TSpeedBtn* Button, bool Down)
{
    if (Button != nullptr) {
        Button->SetDown(Down);
    }
}

// Opens the dialog for the field of Control. A control without a field opens nothing, and only the
// button is released.
void TSearchDialog::ShowFor(QWidget* Control, TSpeedBtn* Button, bool ReplacePage)
{
    pressed_ = Button;
    SearchControl = Control;
    TField* field = GetSearchField(Control);
    if (field == nullptr) {
        setPressed(Button, false);
        return;
    }
    SearchField = field;
    EnableBoxes();
    setupComboBoxes();
    SetNoteBookPage(ReplacePage);
    {
        // The dialog opens on Next or Prior, so an earlier All choice is dropped.
        // SearchComboChange is called directly, because setting an unchanged index sends no signal
        // and State.Where has to match in every case.
        const QSignalBlocker block(SearchCombo);
        SearchCombo->setCurrentIndex(State.Forward ? 0 : 1);
    }
    SearchComboChange();
    InitFieldList();
    ShowOverOwner(*this, DetailWindow);
    raise();
    if (SearchTextCombo->isEnabled()) {
        SearchTextCombo->setFocus();
    }
    setPressed(Button, false);
}

// Once the field list exists, this repeats the search without opening the dialog and without
// looking at Control: the field stays the one last chosen. The first call opens the dialog
// instead.
void TSearchDialog::FindNextFrom(QWidget* Control, TSpeedBtn* Button)
{
    NoteBook->setCurrentWidget(FindSheet);
    // Set directly as well as through the combo, which sends no signal when it already stands on
    // 0.
    State.Forward = true;
    SearchCombo->setCurrentIndex(0);
    pressed_ = Button;
    if (Initialised) {
        DoSearch();
    } else {
        ShowFor(Control, Button, false);
    }
}

// The backward twin of FindNextFrom, with combo index 1.
void TSearchDialog::FindPriorFrom(QWidget* Control, TSpeedBtn* Button)
{
    NoteBook->setCurrentWidget(FindSheet);
    State.Forward = false;
    SearchCombo->setCurrentIndex(1);
    pressed_ = Button;
    if (Initialised) {
        DoSearch();
    } else {
        ShowFor(Control, Button, false);
    }
}

// ---------------------------------------------------------------- searching

QString TSearchDialog::FoldedSearchText() const
{
    const QString text = SearchTextCombo->text();
    // Without Match Case, "Abc" becomes "ABC"; it can only match text that was folded to upper
    // case in the same way.
    return State.MatchCase ? text : text.toUpper();
}

// Runs one search and reports its outcome; true only for a match. It returns false without a
// message when there is no field, no Master, or the field's data set is not a TFilterTable.
bool TSearchDialog::DoSearch()
{
    if (SearchField == nullptr || Master == nullptr) {
        return false;
    }
    auto* data = dynamic_cast<TFilterTable*>(SearchField->DataSet());
    if (data == nullptr) {
        return false;
    }
    const QString text = SearchTextCombo->text();
    const QString label = SearchFldBox->currentIndex() >= 0 ? SearchFldBox->currentText() : SearchField->DisplayLabel();
    const QString criteria = State.Criteria(text);
    // The hints serve twice: as tool tips of the window's two buttons and as the text of the Not
    // Found message.
    nextHint_ = QStringLiteral("Find Next for ") + label + criteria;
    priorHint_ = QStringLiteral("Find Prior for ") + label + criteria;
    if (FindNextButton != nullptr) {
        FindNextButton->setToolTip(nextHint_);
    }
    if (FindPriorButton != nullptr) {
        FindPriorButton->setToolTip(priorHint_);
    }
    if (!text.isEmpty()) {
        SearchTextCombo->RememberText(SearchTextCombo);
    }

    TSearchTarget target;
    target.Master = Master;
    target.DataSet = data;
    target.FieldName = SearchField->FieldName();
    target.RecordSet = RecordSetsAllowed ? ListIndex : -1;
    target.Prepare = Prepare;
    target.GotoNote = GotoNote;
    target.Progress = [this](int Position, int) { progress_->SetProgress(Position); };
    // Copied before the search, so the Not Found message names the direction the user asked for
    // even if Searchit changes State.
    const bool forward = State.Forward;
    setPressed(pressed_, true);
    RepMessage->clear();
    // The form is given the address of State's flag, not a copy, so both work on the same value.
    // The bar's length is the record count of Master, whichever table holds the field.
    progress_->BeginProgress(QStringLiteral("Searching..."), &State.Cancelled, Master->RecordCount());
    TSearchOutcome outcome = TSearchOutcome::Failed;
    try {
        outcome = State.Searchit(target, text);
    } catch (...) {
        // An exception must not leave the progress window open or the button pressed, so both are
        // undone before it goes on to the caller.
        progress_->EndProgress();
        setPressed(pressed_, false);
        throw;
    }
    progress_->EndProgress();
    setPressed(pressed_, false);
    {
        // All From First and All From Last continue as Next and Prior.
        const QSignalBlocker block(SearchCombo);
        // The reverse of the cast in SearchComboChange. The signal is blocked because State
        // already holds this value.
        SearchCombo->setCurrentIndex(static_cast<int>(State.Where));
    }
    switch (outcome) {
    case TSearchOutcome::Found:
        RepMessage->setPlainText(State.Message);
        return true;
    case TSearchOutcome::Busy:
        // Ends without a beep or a box, unlike the other outcomes without a match.
        return false;
    case TSearchOutcome::Cancelled:
        kest::beep();
        ShowMsgBox(QStringLiteral("Search Cancelled"), QStringLiteral("Search Cancelled"), mtInformation, 0, mbOK);
        return false;
    case TSearchOutcome::Failed:
        kest::beep();
        RepMessage->setPlainText(State.Message);
        ShowMsgBox(QStringLiteral("Search Failed"), State.Message, mtError, 0, mbOK);
        return false;
    case TSearchOutcome::NotFound:
        // Leaves the switch for the shared Not Found message below.
        break;
    }
    kest::beep();
    const QString message = QStringLiteral("Not Found:  ") + (forward ? nextHint_ : priorHint_);
    RepMessage->setPlainText(message);
    ShowMsgBox(QStringLiteral("Not Found"), message, mtInformation, 0, mbOK);
    return false;
}

void TSearchDialog::SearchButtonClick()
{
    // While disabled, the dialog's own buttons cannot start a second search during this one.
    setEnabled(false);
    if (OnBeforeSearch) {
        OnBeforeSearch();
    }
    // The destructor runs OnAfterSearch and enables the dialog again on every way out, also when
    // DoSearch throws.
    struct After {
        TSearchDialog& d;
        ~After()
        {
            if (d.OnAfterSearch) {
                d.OnAfterSearch();
            }
            d.setEnabled(true);
        }
    } after{*this};
    pressed_ = State.Forward ? FindNextButton : FindPriorButton;
    if (DoSearch() && DetailWindow != nullptr) {
        DetailWindow->show();
        // Removes only the minimised flag, so a maximised window stays maximised.
        DetailWindow->setWindowState(DetailWindow->windowState() & ~Qt::WindowMinimized);
    }
}

// Replaces the current match and goes to the next one; with All it repeats this until no match is
// left or something stops it. All checks come before the first replacement.
void TSearchDialog::ReplaceClick(bool All)
{
    ReplaceAll = All;
    // Resets ReplaceAll on every return and on an exception, so a later single Replace cannot run
    // as a loop.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{ReplaceAll};
    if (SearchField == nullptr) {
        return;
    }
    // The buttons were enabled for the right and field the user had then.
    const TSearchState::TReplaceState allowed = TSearchState::ReplaceState(
        SearchField, programState().Permissions.Rights(), findFieldEditor(SearchField) != nullptr);
    if (!allowed.Enabled) {
        ShowMsgBox(QStringLiteral("Cannot Replace"), allowed.Note, mtError, 0, mbOK);
        EnableBoxes();
        return;
    }
    QString replaceText = ReplaceTextCombo->text();
    const QString searchText = SearchTextCombo->text();
    // Only a field edited through a lookup combo has its value checked against the table. An empty
    // replacement skips the check.
    if (!replaceText.isEmpty() && qobject_cast<TKestDBComboEdit*>(SearchControl) != nullptr) {
        const TLookupResult r = CheckLookupValue(Rules, SearchField, nullptr, replaceText);
        if (r != lvValid) {
            ShowMsgBox(QStringLiteral("Cannot Replace"), TSearchState::LookupRefusal(r, replaceText), mtError, 0, mbOK);
            return;
        }
    }
    if (!OnReplace) {
        return;
    }
    // The loop below stops when the window is not visible, so a hidden window has to be shown
    // first.
    if (DetailWindow != nullptr && !DetailWindow->isVisible()) {
        DetailWindow->show();
    }
    // Only Replace All asks; any answer other than Yes changes nothing.
    if (All && ShowMsgBox(QStringLiteral("Confirm Replace All"),
                          QStringLiteral("Warning - Replacements cannot be undone!\rIt is strongly recommended that "
                                         "you backup your database before continuing.\r\rContinue with Replace All?"),
                          mtWarning, 0, mbYes | mbNo) != kest::IdYes) {
        return;
    }
    const QString label = SearchFldBox->currentIndex() >= 0 ? SearchFldBox->currentText() : SearchField->DisplayLabel();
    // The body replaces first and searches afterwards, so it expects to start on a match. A single
    // Replace runs it once and stops on the next match.
    do {
        int outcome = 0;
        OnReplace(SearchField, searchText, replaceText, label, SearchControl, State.ConfirmEach, outcome);
        const bool stillEditing = IsEditing(SearchField->DataSet());
        // Outcome 1 ends a single Replace but lets Replace All continue. Outcome 2 ends either one
        // only while the data set is still being edited, and outcome 3 always ends it, as does a
        // closed detail window. With outcome 1 under Replace All, the next match is searched and
        // the body runs again.
        if ((outcome == 1 && !ReplaceAll) || (outcome == 2 && stillEditing) || outcome == 3 ||
            (DetailWindow != nullptr && !DetailWindow->isVisible())) {
            break;
        }
        if (!DoSearch()) {
            // Added below the text DoSearch has already put there, which therefore stays readable.
            RepMessage->appendPlainText(QStringLiteral("No match found"));
            break;
        }
    } while (ReplaceAll);
}

// Reached by Cancel, Escape and the window's close button. It releases the pressed button, and the
// dialog is only hidden, so its field and options remain for the next search.
void TSearchDialog::reject()
{
    setPressed(pressed_, false);
    ReplaceAll = false;
    QDialog::reject();
}
