/*
 * Edits or deletes one tab through a single dialog with two modes. ExecuteEdit and ExecuteDelete
 * fill the widgets, call prepare to set the mode and the starting record source, and then run the
 * dialog. While it is open, a change of text or source leads to OkEnabled, which lets TNewTabRules
 * decide whether OK can be pressed. Result reads the choices back from the widgets, so it has to
 * be called while the form still exists.
 */
#include "client/dialogs/NewTabForm.h"

#include "client/dialogs/NewTabRules.h"
#include "controls/edits/QuorEdit.h"
#include "data/services/MsgBox.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Construction alone does not make the form ready: no radio button is checked and the lists are
// empty until one of the Execute methods has run.
TNewTabForm::TNewTabForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("NewTab"));
    auto* layout = new QVBoxLayout(this);

    tabDefBox_ = new QGroupBox(QStringLiteral("Tab Definition"), this);
    tabDefBox_->setObjectName(QStringLiteral("TabDefBox"));
    auto* def = new QFormLayout(tabDefBox_);
    tabEdit_ = new TQuorEdit(tabDefBox_);
    tabEdit_->setObjectName(QStringLiteral("Tabedit"));
    desc_ = new TQuorEdit(tabDefBox_);
    desc_->setObjectName(QStringLiteral("Desc"));
    def->addRow(QStringLiteral("Tab Label:"), tabEdit_);
    def->addRow(QStringLiteral("Description:"), desc_);
    layout->addWidget(tabDefBox_);

    makeFromBox_ = new QGroupBox(QStringLiteral("Tab Records"), this);
    makeFromBox_->setObjectName(QStringLiteral("MakeFromBox"));
    auto* from = new QGridLayout(makeFromBox_);
    defaultButton_ = new QRadioButton(QStringLiteral(" Use Record Set:"), makeFromBox_);
    defaultButton_->setObjectName(QStringLiteral("DefaultButton"));
    dataSourceNames_ = new QComboBox(makeFromBox_);
    dataSourceNames_->setObjectName(QStringLiteral("DataSourceNames"));
    useCurrentButton_ = new QRadioButton(QStringLiteral(" Use current tab"), makeFromBox_);
    useCurrentButton_->setObjectName(QStringLiteral("UseCurrentButton"));
    listButton_ = new QRadioButton(QStringLiteral(" Use List file:"), makeFromBox_);
    listButton_->setObjectName(QStringLiteral("ListButton"));
    listPath_ = new TQuorEdit(makeFromBox_);
    listPath_->setObjectName(QStringLiteral("ListPath"));
    browseButton_ = new QPushButton(QStringLiteral("Browse"), makeFromBox_);
    browseButton_->setObjectName(QStringLiteral("BrowseButton"));
    from->addWidget(defaultButton_, 0, 0);
    from->addWidget(dataSourceNames_, 0, 1, 1, 2);
    from->addWidget(useCurrentButton_, 1, 0);
    from->addWidget(listButton_, 2, 0);
    from->addWidget(listPath_, 2, 1);
    from->addWidget(browseButton_, 2, 2);
    layout->addWidget(makeFromBox_);

    positionBox_ = new QGroupBox(QStringLiteral("Tab Position"), this);
    positionBox_->setObjectName(QStringLiteral("PositionBox"));
    auto* position = new QFormLayout(positionBox_);
    positionList_ = new QComboBox(positionBox_);
    positionList_->setObjectName(QStringLiteral("PositionList"));
    position->addRow(QStringLiteral("Position After:"), positionList_);
    layout->addWidget(positionBox_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(QStringLiteral("OKButton"));
    okButton_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(okButton_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // textChanged also fires for setText, so a path filled in by BrowseButtonClick updates OK just
    // as typing does.
    connect(tabEdit_, &QLineEdit::textChanged, this, [this] { OkEnabled(); });
    connect(desc_, &QLineEdit::textChanged, this, [this] { OkEnabled(); });
    connect(listPath_, &QLineEdit::textChanged, this, [this] { OkEnabled(); });
    connect(listPath_, &QLineEdit::textEdited, this, [this] { listButton_->setChecked(true); });
    // The three buttons exclude each other because they share a parent. A switch sends two toggled
    // signals, one off and one on, and acting on the second alone leaves sourceKind_ with the new
    // choice. The number is copied with kind = kind because C++17 does not let a lambda capture a
    // structured binding by name.
    for (auto [button, kind] : {std::pair{defaultButton_, 0}, {useCurrentButton_, 1}, {listButton_, 2}}) {
        connect(button, &QRadioButton::toggled, this, [this, kind = kind](bool on) {
            if (on) {
                sourceKind_ = kind;
                SetListEnabled();
            }
        });
    }
    connect(browseButton_, &QPushButton::clicked, this, &TNewTabForm::BrowseButtonClick);
    connect(okButton_, &QPushButton::clicked, this, &TNewTabForm::OKButtonClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TNewTabForm::~TNewTabForm() = default;

QString TNewTabForm::TabLabel() const { return tabEdit_->text(); }
void TNewTabForm::SetTabLabel(const QString& Value) { tabEdit_->setText(Value); }
QString TNewTabForm::Description() const { return desc_->text(); }
void TNewTabForm::SetDescription(const QString& Value) { desc_->setText(Value); }
// Counts within the shortened list, so it is not a tab index: with Skip 2, entry 1 is TabNames[2].
int TNewTabForm::PositionIndex() const { return positionList_->currentIndex(); }
int TNewTabForm::RecordSetIndex() const { return dataSourceNames_->currentIndex(); }
QString TNewTabForm::ListFileName() const { return listPath_->text(); }

// Copies the fields whatever the source, so RecordSetIndex matters only when SourceKind is 0 and
// ListFileName only when it is 2.
TTabEdit TNewTabForm::Result() const
{
    TTabEdit edit;
    edit.Label = TabLabel();
    edit.Description = Description();
    edit.SourceKind = sourceKind_;
    edit.RecordSetIndex = RecordSetIndex();
    edit.ListFileName = ListFileName();
    edit.PositionIndex = PositionIndex();
    return edit;
}

void TNewTabForm::prepare(bool deleting)
{
    deleting_ = deleting;
    positionBox_->setVisible(!deleting);
    makeFromBox_->setVisible(!deleting);
    tabEdit_->setReadOnly(deleting);
    desc_->setReadOnly(deleting);
    okButton_->setText(deleting ? QStringLiteral("Delete") : QStringLiteral("OK"));
    // Set by hand because setChecked sends no toggled signal when the button is already checked,
    // as on a second run; SetListEnabled is called below for the same reason.
    sourceKind_ = 0;
    defaultButton_->setChecked(true);
    SetListEnabled();
    adjustSize();
    if (!deleting) {
        tabEdit_->setFocus();
    }
}

// The label and description are not touched here; they show what SetTabLabel and SetDescription
// last put in. TabNames must leave out the tab being modified, or its own unchanged label would be
// refused as a duplicate.
int TNewTabForm::ExecuteEdit(const QStringList& RecordSets, const QStringList& TabNames, int RecordSetIndex,
                             int TabIndex, int Skip)
{
    existingNames_ = TabNames;
    positionList_->clear();
    positionList_->addItems(TNewTabRules::PositionItems(TabNames, Skip));
    positionList_->setCurrentIndex(TNewTabRules::PositionSelection(TabNames, TabIndex, Skip));
    positionList_->setEnabled(!TabNames.isEmpty());
    useCurrentButton_->setEnabled(TabIndex < 0);
    // A tab keeps where its records come from; only a new tab chooses.
    makeFromBox_->setEnabled(TabIndex < 0);
    dataSourceNames_->clear();
    dataSourceNames_->addItems(RecordSets);
    dataSourceNames_->setCurrentIndex(TNewTabRules::RecordSetSelection(RecordSetIndex, int(RecordSets.size())));
    // Ends up evaluating OK as well, so a form opened with an empty label starts with OK off.
    prepare(false);
    return kest::execDialog(*this);
}

// prepare puts the record source back to the first button, so here OK depends on the label alone.
int TNewTabForm::ExecuteDelete(const QString& Label, const QString& Description)
{
    setWindowTitle(QStringLiteral("Delete Tab"));
    existingNames_.clear();
    SetTabLabel(Label);
    SetDescription(Description);
    prepare(true);
    return kest::execDialog(*this);
}

void TNewTabForm::SetListEnabled()
{
    const bool list = listButton_->isChecked();
    browseButton_->setEnabled(list);
    // Read-only rather than disabled, so a path can still be read and copied while another source
    // is chosen.
    listPath_->setReadOnly(!list);
    dataSourceNames_->setEnabled(defaultButton_->isChecked());
    OkEnabled();
}

void TNewTabForm::OkEnabled()
{
    okButton_->setEnabled(TNewTabRules::OkEnabled(TabLabel(), listButton_->isChecked(), ListFileName()));
}

void TNewTabForm::OKButtonClick()
{
    // The method is public and can be called without a click, so the button's state is checked
    // here too.
    if (!okButton_->isEnabled()) {
        return;
    }
    if (deleting_) {
        setEnabled(false);
        const int answer = ShowMsgBox(QStringLiteral("Confirm Delete Tab"), QStringLiteral("Delete this tab?"),
                                      mtConfirmation, 0, mbYes | mbNo);
        setEnabled(true);
        // Any answer but 6 leaves the dialog open and nothing accepted.
        if (answer == 6) {
            accept();
        }
        return;
    }
    // Letter case is ignored, so "Open" is refused when another tab is named "open".
    const QString duplicate = TNewTabRules::DuplicateText(existingNames_, TabLabel());
    if (!duplicate.isEmpty()) {
        ShowMsgBox(QStringLiteral("Duplicate Tab Name"), duplicate, mtError, 0, mbOK);
        tabEdit_->setFocus();
        return;
    }
    accept();
}

void TNewTabForm::BrowseButtonClick()
{
    QFileDialog dialog(this, QString(), ListFileName(), QStringLiteral("Lists (*.qkl)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("qkl"));
    if (kest::execDialog(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        listPath_->setText(dialog.selectedFiles().constFirst());
    }
}
