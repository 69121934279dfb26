/*
 * Builds the dialog that edits one notification rule, fills it and writes the result back on OK.
 * The constructor creates the widgets, loads the rule into them, then connects the signals; from
 * there nearly every action ends in SetButtons, which passes the widgets' state to
 * TNotifyEditState and applies its answer. The rule itself stays untouched until OKButtonClick has
 * accepted the recipients, so Cancel has nothing to undo. EditNotification runs the dialog modally
 * and passes on either the caller's rule or a newly created one.
 */
#include "NotifyForm.h"

#include "controls/bars/SpeedBtn.h"
#include "controls/combos/QuorAddrBox.h"
#include "data/services/MsgBox.h"
#include "data/views/FilterTable.h"
#include "data/routines/AppUtils.h"
#include "data/routines/QuorNotify.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"
#include "views/lists/QuorCondition.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Rule and Table are kept as plain pointers and not owned, so both must outlive the dialog. Either
// may be null: no Rule means a new one, no Table leaves the field list empty.
TNotifyForm::TNotifyForm(QWidget* Owner, TQuorNotify* Rule, TFilterTable* Table, bool CanEdit, TSendToEvent SendTo,
                         QStringList ValidNames, QStringList RoleNames)
    : QDialog(Owner), rule_(Rule), table_(Table), sendTo_(std::move(SendTo)), validNames_(std::move(ValidNames))
{
    setObjectName(QStringLiteral("NotifyForm"));
    state_.CanEdit = CanEdit;
    buildWidgets(RoleNames);
    // Needs the widgets from buildWidgets, and runs before the connections below so that filling
    // the edit boxes does not trigger SetButtons through them. The call at the end sets the
    // buttons for the loaded state.
    loadRule(Rule, Table, CanEdit);

    connect(SubjectEdit, &QLineEdit::textChanged, this, [this] { SetButtons(); });
    connect(MailToMemo, &QTextEdit::textChanged, this, [this] { SetButtons(); });
    connect(AppendTitleCheck, &QCheckBox::toggled, this, [this] { SetButtons(); });
    connect(FieldList, &QListWidget::currentRowChanged, this, [this] { SetButtons(); });
    connect(FieldList, &QListWidget::itemDoubleClicked, this, [this] { AddClick(); });
    connect(QuorCondition, &QTreeWidget::itemSelectionChanged, this, [this] { SetButtons(); });
    connect(SendToBtn, &QPushButton::clicked, this, [this] { SendToBtnClick(); });
    setupDragDrop();
    SetButtons();
}

void TNotifyForm::buildWidgets(const QStringList& RoleNames)
{
    auto* subjectLabel = new QLabel(QStringLiteral("Mail &Subject:"), this);
    SubjectEdit = new QLineEdit(this);
    SubjectEdit->setObjectName(QStringLiteral("SubjectEdit"));
    subjectLabel->setBuddy(SubjectEdit);
    AppendTitleCheck = new QCheckBox(QStringLiteral("&Append Title to Subject"), this);
    AppendTitleCheck->setObjectName(QStringLiteral("AppendTitleCheck"));
    SendToBtn = new QPushButton(QStringLiteral("Send To&..."), this);
    SendToBtn->setObjectName(QStringLiteral("SendToBtn"));
    MailToMemo = new TQuorAddrBox(this);
    MailToMemo->setObjectName(QStringLiteral("MailToMemo"));
    MailToMemo->setFixedHeight(40);
    MailToMemo->GroupList = RoleNames;

    auto* fieldLabel = new QLabel(QStringLiteral("A&vailable Columns"), this);
    FieldList = new QListWidget(this);
    FieldList->setObjectName(QStringLiteral("FieldList"));
    FieldList->setFixedWidth(160);
    fieldLabel->setBuddy(FieldList);
    auto* conditionLabel = new QLabel(QStringLiteral("Notify &Condition"), this);
    QuorCondition = new TQuorCondition(this);
    QuorCondition->setObjectName(QStringLiteral("QuorCondition"));
    conditionLabel->setBuddy(QuorCondition);

    // The buttons under the outline and at the foot, in their rows.
    auto* conditionButtons = new QHBoxLayout;
    // The stretch goes in before the buttons, which pushes them to the right edge of the row.
    conditionButtons->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    buildButtons(conditionButtons, bottom);

    auto* top = new QGridLayout;
    top->addWidget(subjectLabel, 0, 0);
    top->addWidget(SubjectEdit, 0, 1);
    top->addWidget(AppendTitleCheck, 1, 1);
    top->addWidget(SendToBtn, 2, 0, Qt::AlignTop);
    top->addWidget(MailToMemo, 2, 1);
    top->setColumnMinimumWidth(0, 120);
    auto* lists = new QGridLayout;
    lists->addWidget(fieldLabel, 0, 0);
    lists->addWidget(conditionLabel, 0, 1);
    lists->addWidget(FieldList, 1, 0);
    lists->addWidget(QuorCondition, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(lists, 1);
    layout->addLayout(conditionButtons);
    layout->addLayout(bottom);
    setMinimumSize(610, 490);
    resize(610, 490);
}

void TNotifyForm::buildButtons(QHBoxLayout* conditionButtons, QHBoxLayout* bottom)
{
    // Each button with its row and what its click does.
    struct Button {
        // A reference to the form's own pointer member, so the loop below sets AddButton, OKButton
        // and the rest by assigning through it. The members hold no valid button before that.
        QPushButton*& button;
        const char* name;
        const char* caption;
        QHBoxLayout* row;
        std::function<void()> click;
    };
    const Button buttons[] = {
        {AddButton, "AddButton", "A&dd Condition", conditionButtons, [this] { AddClick(); }},
        {ModifyButton, "ModifyButton", "&Modify", conditionButtons, [this] { ModifyButtonClick(); }},
        {RemoveButton, "RemoveButton", "&Remove", conditionButtons, [this] { RemoveFilter(); }},
        {ClearButton, "ClearButton", "C&lear", conditionButtons, [this] { ClearButtonClick(); }},
        {OKButton, "OKButton", "OK", bottom,
         [this] {
             if (OKButtonClick()) {
                 accept();
             }
         }},
        {CancelButton, "CancelButton", "Cancel", bottom, [this] { reject(); }},
        {HelpButton, "HelpButton", "&Help", bottom, [] { ShowWhatsThisHelp(794); }},
    };
    for (const Button& b : buttons) {
        b.button = new QPushButton(QLatin1String(b.caption), this);
        b.button->setObjectName(QLatin1String(b.name));
        b.row->addWidget(b.button);
        // The connection keeps its own copy of the function, so the table may go out of scope when
        // this method returns.
        connect(b.button, &QPushButton::clicked, this, b.click);
    }
    // Enter then presses OK unless another button has the focus. In the field list eventFilter
    // takes the key first while AddButton is enabled, and adds a condition instead.
    OKButton->setDefault(true);
}

void TNotifyForm::loadRule(TQuorNotify* Rule, TFilterTable* Table, bool CanEdit)
{
    // The outline edits copies of the rule's conditions; only OK writes back.
    QuorCondition->DialogCaption = QStringLiteral("Notify Condition");
    QuorCondition->FindCache = [](TDataSet* DataSet, const QString& FieldName) -> TQuorTableCache* {
        return DataSet ? TMyAppUtils::GetFieldCache(*DataSet, FieldName) : nullptr;
    };
    QuorCondition->SetDataSet(Table);
    QuorCondition->ChangeMode = true;
    QuorCondition->AllowEdit = CanEdit;
    // Sets the flag and never clears it, so undoing a condition change by hand still leaves the
    // rule counted as changed.
    QuorCondition->OnChanged = [this](QObject*) {
        conditionsChanged_ = true;
        SetButtons();
    };
    if (Rule) {
        QuorCondition->LoadConditions(Rule->Conditions);
    }
    if (Table) {
        QList<TField*> fields;
        for (int i = 0; i < Table->FieldCount(); ++i) {
            fields.append(Table->Fields(i));
        }
        std::sort(fields.begin(), fields.end(), [](TField* a, TField* b) {
            return QString::localeAwareCompare(a->DisplayLabel(), b->DisplayLabel()) < 0;
        });
        for (TField* f : std::as_const(fields)) {
            auto* item = new QListWidgetItem(f->DisplayLabel(), FieldList);
            // The list shows the display label, but AddClick and DropOn look the field up by this
            // stored field name.
            item->setData(Qt::UserRole, f->FieldName());
        }
    }
    SubjectEdit->setText(Rule ? Rule->Subject : QString());
    AppendTitleCheck->setChecked(Rule ? Rule->AddTitle : true);
    MailToMemo->SetAddressText(Rule ? Rule->MailTo() : QString());
    // Taken from the widgets, not from the rule, because SetButtons compares the same getters
    // later. If the address box returns the text in another form than it was given, that alone
    // does not count as an edit.
    state_.Load(SubjectEdit->text(), MailToMemo->GetAddressText(), AppendTitleCheck->isChecked());

    // Read-only rather than disabled, so a viewer can still select and copy the text.
    SubjectEdit->setReadOnly(!CanEdit);
    AppendTitleCheck->setEnabled(CanEdit);
    MailToMemo->setReadOnly(!CanEdit);
    FieldList->setEnabled(CanEdit);
    SendToBtn->setEnabled(CanEdit);
    // Set once from the loaded subject; typing a new one does not change the title.
    setWindowTitle(TNotifyEditState::Caption(SubjectEdit->text()));
}

// Defined here because deleting newRule_ needs the complete TQuorNotify, which the header only
// forward-declares.
TNotifyForm::~TNotifyForm() = default;

void TNotifyForm::SetButtons()
{
    // Each value is read afresh, so calling this more often than needed does no harm. A current
    // row of -1 means that no field is chosen.
    const TNotifyEditState::Buttons b = state_.Enabling(
        FieldList->currentRow() >= 0, QuorCondition->Model().Selected() >= 0, QuorCondition->Model().Count(),
        conditionsChanged_, SubjectEdit->text(), MailToMemo->GetAddressText(), AppendTitleCheck->isChecked());
    AddButton->setEnabled(b.Add);
    ModifyButton->setEnabled(b.Modify);
    RemoveButton->setEnabled(b.Remove);
    ClearButton->setEnabled(b.Clear);
    OKButton->setEnabled(b.OK);
}

void TNotifyForm::AddClick()
{
    QListWidgetItem* item = FieldList->currentItem();
    // A double-click in the field list comes here without passing through AddButton, so its
    // disabled state is no protection and the conditions are tested again.
    if (!state_.CanEdit || item == nullptr || table_ == nullptr) {
        return;
    }
    TField* field = table_->FindField(item->data(Qt::UserRole).toString());
    if (field) {
        QuorCondition->EditCondition(nullptr, field, -2);
    }
    SetButtons();
}

void TNotifyForm::ModifyButtonClick()
{
    QuorCondition->EditSelected(this);
    SetButtons();
}

void TNotifyForm::RemoveFilter()
{
    QuorCondition->DeleteSelected();
    SetButtons();
}

void TNotifyForm::ClearButtonClick()
{
    QuorCondition->ClearConditions();
    // Set here directly, so the change counts whether or not clearing calls OnChanged. OK still
    // stays disabled until a condition is added, because Enabling requires at least one.
    conditionsChanged_ = true;
    QuorCondition->setFocus();
    SetButtons();
}

void TNotifyForm::SendToBtnClick()
{
    // Calling an empty std::function would throw, so without a picker the click changes nothing.
    if (sendTo_) {
        sendTo_(*MailToMemo);
    }
    SetButtons();
}

bool TNotifyForm::OKButtonClick()
{
    const QString recipients = MailToMemo->GetAddressText();
    // Checked before anything is written: on false the rule is as it was, no new one has been
    // created, and the dialog stays open with the focus on the recipients.
    const QStringList unknown = TNotifyEditState::UnknownNames(recipients, validNames_);
    if (!unknown.isEmpty()) {
        MailToMemo->setFocus();
        ShowMsgBox(TNotifyEditState::UnknownCaption(), TNotifyEditState::UnknownText(unknown), mtWarning, 0, mbOK);
        return false;
    }
    TQuorNotify* rule = rule_;
    if (rule == nullptr) {
        // Created only once the recipients have passed, and held by the form until TakeNewRule
        // hands it over.
        newRule_ = std::make_unique<TQuorNotify>();
        rule = newRule_.get();
    }
    rule->Subject = SubjectEdit->text();
    rule->SetMailTo(recipients);
    rule->AddTitle = AppendTitleCheck->isChecked();
    // The conditions are replaced as a whole: the old ones go first, then the outline's edited set
    // is saved in.
    rule->Conditions.FreeItems();
    QuorCondition->SaveConditions(rule->Conditions);
    return true;
}

// Gives up only a rule that OKButtonClick created. After editing an existing rule, or on a second
// call, it returns null, which is why EditNotification returns Rule itself in the first case.
std::unique_ptr<TQuorNotify> TNotifyForm::TakeNewRule()
{
    return std::move(newRule_);
}

TQuorNotify* EditNotification(QWidget* Owner, TQuorNotify* Rule, TFilterTable* Table, bool CanEdit,
                              const TSendToEvent& SendTo, const QStringList& ValidNames,
                              const QStringList& RoleNames, std::unique_ptr<TQuorNotify>& NewRule)
{
    TNotifyForm form(Owner, Rule, Table, CanEdit, SendTo, ValidNames, RoleNames);
    if (kest::execDialog(form) != QDialog::Accepted) {
        return nullptr;
    }
    if (Rule) {
        return Rule;
    }
    // Ownership has to leave the form before it is destroyed at the end of this function. The
    // returned pointer is only a view of NewRule and lasts as long as the caller keeps that rule.
    // On Cancel or after an edit in place, NewRule is left as it was.
    NewRule = form.TakeNewRule();
    return NewRule.get();
}
