/*
 * Asks for one relationship between a given ID and a second one. ExecuteRelate resets the fields
 * for each run and opens the dialog; the second ID is either typed by the user or supplied by the
 * caller and then locked. Afterwards GetRelatedID and GetRelation read the answer from the
 * widgets, so the form must still exist when they are called.
 */
#include "RelateForm.h"

#include "controls/bars/SpeedBtn.h"
#include "controls/bars/DlgButtonPanel.h"
#include "controls/edits/QuorEdit.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A read-only edit shows the button face, an editable one the window colour.
void setFace(QLineEdit& Edit, bool ReadOnly)
{
    // Works on a copy of the edit's palette, so its other colours stay as they were. The new base
    // colour comes from the application's palette, so switching back to editable restores the
    // normal look.
    QPalette p = Edit.palette();
    p.setColor(QPalette::Base, QApplication::palette().color(ReadOnly ? QPalette::Button : QPalette::Base));
    Edit.setPalette(p);
}

} // namespace

TRelateForm::TRelateForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("RelateForm"));
    setWindowTitle(QStringLiteral("Relate"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    TitleEdit = new TQuorEdit(this);
    TitleEdit->setObjectName(QStringLiteral("TitleEdit"));
    TitleEdit->setReadOnly(true);
    setFace(*TitleEdit, true);
    TitleEdit->setMinimumWidth(300);
    form->addRow(QStringLiteral("Relate What:"), TitleEdit);
    ID = new TQuorEdit(this);
    ID->setObjectName(QStringLiteral("ID"));
    form->addRow(QStringLiteral("Relate to:"), ID);
    auto* kinds = new QVBoxLayout;
    PeerButton = new QRadioButton(this);
    PeerButton->setObjectName(QStringLiteral("PeerButton"));
    ChildButton = new QRadioButton(this);
    ChildButton->setObjectName(QStringLiteral("ChildButton"));
    ParentButton = new QRadioButton(this);
    ParentButton->setObjectName(QStringLiteral("ParentButton"));
    for (QRadioButton* b : {PeerButton, ChildButton, ParentButton}) {
        kinds->addWidget(b);
        connect(b, &QRadioButton::clicked, this, [this] { SetOkEnabled(); });
    }
    form->addRow(QStringLiteral("As:"), kinds);
    layout->addLayout(form);

    ButtonPanel = new TDlgButtonPanel(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    OKButton = new QPushButton(QStringLiteral("OK"), ButtonPanel);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), ButtonPanel);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    HelpButton = new QPushButton(QStringLiteral("Help"), ButtonPanel);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    // Leaves room for one button with the same gap above and below.
    ButtonPanel->setMinimumHeight(TDlgButtonPanel::ButtonHeight + 2 * TDlgButtonPanel::ButtonTop);
    ButtonPanel->ArrangeButtons();
    layout->addWidget(ButtonPanel);

    connect(ID, &QLineEdit::textChanged, this, [this] { SetOkEnabled(); });
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, [] { ShowWhatsThisHelp(284); });
}

TRelateForm::~TRelateForm() = default;

// A null RelatedID leaves the second field empty and open for typing; otherwise the field is
// filled and locked.
int TRelateForm::ExecuteRelate(const QString& CurrentID, const QString* RelatedID, bool ChildEnabled,
                               bool ParentEnabled, const QString& Title)
{
    setWindowTitle(QStringLiteral("Add Relationship"));
    TitleEdit->setText(CurrentID + QLatin1Char(' ') + Title);
    PeerButton->setText(QStringLiteral("Peer of ") + CurrentID);
    ChildButton->setText(QStringLiteral("Child of ") + CurrentID);
    ParentButton->setText(QStringLiteral("Parent of ") + CurrentID);
    ID->setText(RelatedID ? *RelatedID : QString());
    ID->setReadOnly(RelatedID != nullptr);
    setFace(*ID, RelatedID != nullptr);
    ParentButton->setEnabled(ParentEnabled);
    ChildButton->setEnabled(ChildEnabled);
    // Peer is the one kind that is never disabled here, so it is a valid start; checking it also
    // clears the choice of an earlier run.
    PeerButton->setChecked(true);
    // Called directly because setText sends no signal when the text is unchanged, as with an empty
    // field on the first run.
    SetOkEnabled();
    ID->setFocus();
    return kest::execDialog(*this);
}

QString TRelateForm::GetRelatedID() const
{
    // Spaces around the ID are dropped, so " 42 " gives "42", and the text "New Work Request"
    // comes back as an empty ID.
    const QString text = ID->text().trimmed();
    return text == QLatin1String("New Work Request") ? QString() : text;
}

int TRelateForm::GetRelation() const
{
    // 1 is parent, 2 is child, and 0 is peer, which is also the answer when no button is checked.
    return ParentButton->isChecked() ? 1 : ChildButton->isChecked() ? 2 : 0;
}

void TRelateForm::SetOkEnabled()
{
    OKButton->setEnabled(!ID->text().isEmpty());
}
