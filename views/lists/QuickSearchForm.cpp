/*
 * Runs the Find dialog and opens its result as a list window. The constructor fills the controls
 * from the remembered search and the saved settings. A click on Find puts the chosen record set
 * and the text conditions on the dialog's own table and shows that in a new list window. The
 * destructor stores the inputs, but only after a search was made, so Cancel leaves the memory and
 * the settings as they were.
 */
#include "QuickSearchForm.h"

#include "CrossTabForm.h"
#include "QuickFind.h"

#include "client/app/RecordSets.h"
#include "client/app/SettingsOnClose.h"
#include "client/app/Shell.h"
#include "controls/combos/KestLookupList.h"
#include "controls/combos/QuorIncCombo.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/tables/KestDB.h"
#include "data/routines/AppUtils.h"
#include "data/routines/CheckedOpen.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString SearchSection = QStringLiteral("Search");
const QString DescriptionKey = QStringLiteral("SearchDescription");
const QString ResolutionKey = QStringLiteral("SearchResolution");

TIniMemo* registry()
{
    return programState().AppInfo.Registry.get();
}

bool readSetting(const QString& Key)
{
    // Both memo options count as on when there is no registry or no stored value.
    return registry() == nullptr || registry()->ReadBool(SearchSection, Key, true);
}

void writeChanged(const QString& Key, bool Value)
{
    // Writes only a real change. With nothing stored, a ticked box equals the default of true, so
    // no entry is created for it.
    if (registry() != nullptr && readSetting(Key) != Value) {
        registry()->WriteBool(SearchSection, Key, Value);
    }
}

QString fieldLabel(const TDataSet& Table, const QString& Name)
{
    const TField* field = Table.FindField(Name);
    // A field missing from the table, as when it could not be opened, still gets a label made from
    // its name.
    return field ? field->DisplayLabel() : TFilterTable::FieldNameToLabel(Name);
}

// The work-request table with the main window's field marks: the shell's
// when it is open, else one opened here for the field list.
class LogFields {
public:
    // Borrows the shell's open table where possible and then owns nothing. Otherwise own_ keeps
    // the table alive as long as this object, so the reference from table() must not outlive it.
    LogFields()
    {
        kest::TShell* shell = kest::currentShell();
        if (shell && shell->LogTable().Active()) {
            table_ = &shell->LogTable();
            return;
        }
        own_ = std::make_unique<TTable>();
        own_->SetDatabaseName(LogDatabaseName);
        own_->SetTableName(tblLog);
        if (OpenTableChecked(*own_)) {
            TMyAppUtils::ApplyLogFieldVisibility(*own_);
        }
        // Set even when opening failed, so table() has an object to return; the field list may
        // then be empty.
        table_ = own_.get();
    }
    TDataSet& table() const { return *table_; }

private:
    std::unique_ptr<TTable> own_;
    TDataSet* table_ = nullptr;
};

} // namespace

TQuickSearchForm::TQuickSearchForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("QuickSearchForm"));
    setWindowTitle(QStringLiteral("Find"));
    LogFields log;

    auto* layout = new QGridLayout(this);
    FindEdit = new TKestLookupList(this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->SetOptions(tloUseHistory);
    // No lookup table: its entries are the earlier searches and any text
    // may be typed.
    FindEdit->SetLookupCache(nullptr);
    auto* findLabel = new QLabel(QStringLiteral("F&ind What:"), this);
    findLabel->setBuddy(FindEdit);
    layout->addWidget(findLabel, 0, 0);
    layout->addWidget(FindEdit, 0, 1);

    SearchDataSource = new TQuorIncCombo(this);
    SearchDataSource->setObjectName(QStringLiteral("SearchDataSource"));
    auto* useLabel = new QLabel(QStringLiteral("&Use List:"), this);
    useLabel->setBuddy(SearchDataSource);
    layout->addWidget(useLabel, 1, 0);
    layout->addWidget(SearchDataSource, 1, 1);

    auto* memos = new QGroupBox(QStringLiteral("Include Memos in Search:"), this);
    auto* memoLayout = new QHBoxLayout(memos);
    DescCheckBox = new QCheckBox(QStringLiteral("I&nclude ") + fieldLabel(log.table(), fld_DESCRIPTION), memos);
    DescCheckBox->setObjectName(QStringLiteral("DescCheckBox"));
    ResCheckBox = new QCheckBox(QStringLiteral("In&clude ") + fieldLabel(log.table(), fld_Resolution), memos);
    ResCheckBox->setObjectName(QStringLiteral("ResCheckBox"));
    memoLayout->addWidget(DescCheckBox);
    memoLayout->addWidget(ResCheckBox);
    layout->addWidget(memos, 2, 0, 1, 2);

    auto* buttons = new QVBoxLayout;
    FindButton = new QPushButton(QStringLiteral("&Find"), this);
    FindButton->setObjectName(QStringLiteral("FindButton"));
    FindButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    HelpButton = new QPushButton(QStringLiteral("Help"), this);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    buttons->addWidget(FindButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);
    buttons->addStretch();
    layout->addLayout(buttons, 0, 2, 3, 1);

    connect(FindButton, &QPushButton::clicked, this, &TQuickSearchForm::FindButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, [] {
        ShowMsgBox(QStringLiteral("Help"), QStringLiteral("Help is not installed."), mtInformation, 0, mbOK);
    });
    connect(FindEdit, &QLineEdit::textChanged, this, [this] { SetButtons(); });

    const kest::views::TQuickFindMemory& memory = kest::views::QuickFindMemory();
    // The captions are shared program state and are built here only if they are not there yet.
    if (!programState().RecordSetCaptions || programState().RecordSetCaptions->isEmpty()) {
        BuildRecordSetLists(log.table(), nullptr);
    }
    SearchDataSource->SetItems(programState().RecordSetCaptions ? *programState().RecordSetCaptions : QStringList());
    SearchDataSource->SetItemIndex(memory.RecordSet);
    // A remembered index that selects nothing falls back to 3, the same default as in the memory.
    if (SearchDataSource->ItemIndex() < 0) {
        SearchDataSource->SetItemIndex(3);
    }
    Tab.SetDatabaseName(LogDatabaseName);
    Tab.SetTableName(tblLog);
    DescCheckBox->setChecked(readSetting(DescriptionKey));
    ResCheckBox->setChecked(readSetting(ResolutionKey));
    FindEdit->SetItems(memory.History);
    FindEdit->setText(memory.Text);
    // Setting an empty text on an empty edit emits no textChanged, so the Find button's first
    // state has to be set directly.
    SetButtons();
    setFixedSize(460, 200);
}

TQuickSearchForm::~TQuickSearchForm()
{
    if (!searched_) {
        return;
    }
    kest::views::TQuickFindMemory& memory = kest::views::QuickFindMemory();
    const QString text = FindEdit->text();
    QStringList history = FindEdit->Items();
    // A text that was searched before is not entered a second time; a new one goes to the front.
    if (!history.contains(text)) {
        history.prepend(text);
    }
    memory.Text = text;
    memory.History = history;
    memory.RecordSet = SearchDataSource->ItemIndex();
    WriteSettingsOnClose([this] {
        writeChanged(DescriptionKey, DescCheckBox->isChecked());
        writeChanged(ResolutionKey, ResCheckBox->isChecked());
    });
}

void TQuickSearchForm::SetButtons()
{
    FindButton->setEnabled(!FindEdit->text().isEmpty());
}

void TQuickSearchForm::FindButtonClick()
{
    const QString text = FindEdit->text();
    if (text.isEmpty()) {
        return;
    }
    // With nothing selected the index is -1, which is raised to 0, the first record set.
    ApplyRecordSet(Tab, std::max(0, SearchDataSource->ItemIndex()));
    // Needed only for choosing the fields. The search itself runs on Tab, which has been bound to
    // the same table by name.
    const LogFields log;
    const QStringList fields =
        kest::views::QuickFindFields(log.table(), DescCheckBox->isChecked(), ResCheckBox->isChecked());
    kest::views::ApplyQuickFind(Tab, fields, text);
    // Marks the search as made, which is what lets the destructor remember the inputs.
    searched_ = true;
    TCrossTabForm* form = CreateListWindow();
    result_ = form;
    // The result's rows carry the calculated fields its window prepares.
    Tab.BeforeOpen = form->View().BeforeOpen;
    form->ShowList(Tab, kest::views::QuickFindTitle(text), nullptr);
    accept();
}

QWidget* ShowQuickFind()
{
    TQuickSearchForm form;
    if (kest::execDialog(form) != QDialog::Accepted) {
        return nullptr;
    }
    // The pointer is read while the dialog still exists. The dialog is then destroyed, which
    // stores the search, while the result window stays open. Callers get null after Cancel.
    return form.ResultWindow();
}
