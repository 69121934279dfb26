/*
 * Asks for the condition under which a field must be filled in: a check field and either a value
 * it must equal or the demand that it is not blank. The constructor builds the controls, sets them
 * from the condition passed in and connects the handlers last. Each change leads to SetOKEnabled,
 * which decides whether OK can be pressed. OK copies the choices into checkField_ and matchValue_,
 * which the caller reads after Run has returned true.
 */
#include "RequireForm.h"

#include "RulesLogic.h"

#include "controls/bars/DlgButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/combos/QuorIncCombo.h"
#include "controls/edits/QuorEdit.h"
#include "data/gui/ControlUtils.h"
#include "platform/ui/Dialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString IsEqualTo = QStringLiteral("Is Equal To");
const QString IsNotBlank = QStringLiteral("Is not Blank");
} // namespace

TRequireForm::TRequireForm(const QStringList& Fields, const QString& Label, const QString& CheckField,
                           const QString& Value, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("RequireForm"));
    setWindowTitle(QStringLiteral("Requirement - ") + Label);
    auto* layout = new QVBoxLayout(this);
    RequireLabel = new QLabel(QStringLiteral("Require '") + Label + QStringLiteral("'"), this);
    RequireLabel->setObjectName(QStringLiteral("RequireLabel"));
    QFont bold = RequireLabel->font();
    bold.setBold(true);
    RequireLabel->setFont(bold);
    layout->addWidget(RequireLabel);
    Desc = new QLabel(QStringLiteral("Define the condition that determines when the user is required to fill in the ")
                          + Label + QStringLiteral(" field.") + QStringLiteral("\n\n") + QStringLiteral("To set this condition:"),
                      this);
    Desc->setObjectName(QStringLiteral("Desc"));
    Desc->setWordWrap(true);
    layout->addWidget(Desc);
    Steps = new QLabel(QStringLiteral("1. Select the field to check.") + QStringLiteral("\n")
                           + QStringLiteral("2. Select the match condition.") + QStringLiteral("\n")
                           + QStringLiteral("3. If checking for a value, enter the match value."),
                       this);
    Steps->setObjectName(QStringLiteral("Steps"));
    layout->addWidget(Steps);

    auto* grid = new QGridLayout();
    MasterCombo = new TQuorIncCombo(this);
    MasterCombo->setObjectName(QStringLiteral("MasterCombo"));
    QStringList checkFields = Fields;
    // A field cannot be the condition for itself, so its own label is taken out of the choices.
    checkFields.removeAll(Label);
    MasterCombo->SetItems(checkFields);
    ConditionCombo = new TQuorIncCombo(this);
    ConditionCombo->setObjectName(QStringLiteral("ConditionCombo"));
    // The positions matter: isEqualTo tests for index 0, and the constructor picks index 1 for a
    // condition without a value.
    ConditionCombo->SetItems({IsEqualTo, IsNotBlank});
    MatchVal = new TQuorEdit(this);
    MatchVal->setObjectName(QStringLiteral("MatchVal"));
    MatchValText = new QLabel(QStringLiteral("Match Value"), this);
    MatchValText->setObjectName(QStringLiteral("MatchValText"));
    MatchValText->setBuddy(MatchVal);
    grid->addWidget(new QLabel(QStringLiteral("Check Field"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Condition"), this), 0, 1);
    grid->addWidget(MatchValText, 0, 2);
    grid->addWidget(MasterCombo, 1, 0);
    grid->addWidget(ConditionCombo, 1, 1);
    grid->addWidget(MatchVal, 1, 2);
    layout->addLayout(grid);

    auto* buttons = new TDlgButtonPanel(this);
    buttons->setMinimumHeight(45);
    OKButton = new QPushButton(QStringLiteral("OK"), buttons);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    CancelButton = new QPushButton(QStringLiteral("Cancel"), buttons);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    HelpButton = new QPushButton(QStringLiteral("Help"), buttons);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    OKButton->setDefault(true);
    buttons->ArrangeButtons();
    layout->addWidget(buttons);

    MatchVal->setText(Value);
    // An existing condition is recognised by its check field, and its kind by the value. Check
    // field "Country" with value "Norway" selects index 0, "Is Equal To"; with an empty value it
    // selects index 1, "Is not Blank". A check field that is not in the list gives index -1, so
    // nothing is selected.
    if (!CheckField.isEmpty()) {
        MasterCombo->SetItemIndex(checkFields.indexOf(CheckField));
        ConditionCombo->SetItemIndex(Value.isEmpty() ? 1 : 0);
    } else {
        MasterCombo->SetItemIndex(-1);
        ConditionCombo->SetItemIndex(0);
    }
    // The change handlers are connected further down, so the first state of the match value and
    // the OK button is set by this direct call.
    ConditionComboChange();
    MasterCombo->setFocus();

    MasterCombo->OnChange = [this](TCustomIncCombo*) { SetOKEnabled(); };
    ConditionCombo->OnChange = [this](TCustomIncCombo*) { ConditionComboChange(); };
    connect(MatchVal, &QLineEdit::textChanged, this, [this] { SetOKEnabled(); });
    connect(OKButton, &QPushButton::clicked, this, [this] {
        // The state is worked out again from the present contents, so that accepting does not
        // depend on an earlier update of the button.
        SetOKEnabled();
        if (!OKButton->isEnabled()) {
            return;
        }
        checkField_ = MasterCombo->text();
        // The edit is disabled for "Is not Blank" but may still hold text. That text is dropped,
        // because the caller tells the two conditions apart by an empty match value.
        matchValue_ = MatchVal->isEnabled() ? MatchVal->text() : QString();
        accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, [] { ShowWhatsThisHelp(325); });
}

// After a cancel the two result strings are still empty, as they are set nowhere but in the OK
// handler.
bool TRequireForm::Run()
{
    return kest::execDialog(*this) == QDialog::Accepted;
}

bool TRequireForm::isEqualTo() const
{
    return ConditionCombo->ItemIndex() == 0;
}

// Switches the match value and its caption on or off with the condition. The text typed so far is
// kept, so going back to "Is Equal To" brings it back.
void TRequireForm::ConditionComboChange()
{
    const bool on = isEqualTo();
    MatchVal->setEnabled(on);
    MatchValText->setEnabled(on);
    SetControlEditable(MatchVal, on);
    SetOKEnabled();
}

// With no item selected in the check field list, an empty name is passed on instead of whatever
// text the combo shows. RequireOKEnabled makes the decision from the name, the kind of condition
// and the value.
void TRequireForm::SetOKEnabled()
{
    OKButton->setEnabled(RequireOKEnabled(MasterCombo->ItemIndex() >= 0 ? MasterCombo->text() : QString(), isEqualTo(),
                                          MatchVal->text()));
}
