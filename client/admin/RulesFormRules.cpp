// The rules editor's behaviour: loading a table, the field list, the
// selected rule, saving, deleting and the conditions.
#include "RequireForm.h"
#include "RulesForm.h"
#include "RulesReport.h"
#include "TablePropForm.h"

#include "client/app/EditUtil.h"
#include "client/app/FormBusy.h"
#include "client/app/WaitCursor.h"
#include "client/app/BarToggles.h"
#include "client/app/ClientSeams.h"
#include "client/app/WindowMessages.h"
#include "client/dialogs/ViewMemoForm.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/forms/FormButtons.h"
#include "controls/combos/QuorDBIncCombo.h"
#include "controls/dialogs/ErrorForm.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/edits/KestDBMemo.h"
#include "controls/edits/KestLabel.h"
#include "controls/edits/QuorEdit.h"
#include "controls/edits/QuorListBox.h"
#include "controls/forms/FormKind.h"
#include "controls/forms/FormList.h"
#include "controls/forms/QuorHints.h"
#include "data/gui/ControlUtils.h"
#include "data/gui/Rules.h"
#include "data/services/MsgBox.h"
#include "data/settings/ProgramState.h"
#include "data/tables/FieldTags.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "data/tables/QuorTableCache.h"
#include "data/routines/AppUtils.h"
#include "data/routines/CheckedOpen.h"
#include "data/views/FilterTable.h"
#include "platform/db/DBErrors.h"
#include "platform/db/DataSource.h"
#include "platform/db/DisabledControls.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/Seams.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

namespace {

// Bits of a rule's fldFlags value, tested with a mask, so they combine: 3 sets both, 2 sets
// CannotDeleteFlag alone. fieldInt turns a null or absent field into 0, which sets neither.
constexpr int HiddenFlag = 1;
constexpr int CannotDeleteFlag = 2;

// QPointer goes back to null when the window is destroyed, so the next OpenRulesEditor makes a new
// window and RulesEditor() returns null in between, not a dangling pointer.
QPointer<TRulesForm>& singleEditor()
{
    static QPointer<TRulesForm> editor;
    return editor;
}

// An absent field reads as an empty string, so callers cannot tell it from a field that is empty.
QString fieldText(TDataSet& d, const QString& name)
{
    const TField* f = d.FindField(name);
    return f != nullptr ? f->AsString() : QString();
}

// Null and absent both read as 0, which suits the flag tests: no bit is set.
int fieldInt(TDataSet& d, const QString& name)
{
    const TField* f = d.FindField(name);
    return f != nullptr && !f->IsNull() ? f->AsInteger() : 0;
}

// The label a rule gives its field: its own, else the one made from the name.
QString ruleLabel(TDataSet& rules)
{
    // A label of blanks only counts as no label, so the one made from the field name is used
    // instead.
    const QString label = fieldText(rules, fldLabel).trimmed();
    if (!label.isEmpty()) {
        return label;
    }
    QString name = fieldText(rules, fldFieldName);
    ConvertFieldName(name);
    return TFilterTable::FieldNameToLabel(name);
}

} // namespace

TRulesForm* RulesEditor()
{
    return singleEditor();
}

// Turns each failure handled here into a plain false. EAbort and EDBEngineError have handlers of
// their own ahead of the general one because the user has already been told or nothing needs
// saying; only the last handler shows a message.
bool OpenRulesEditor(TDataSet& Source, const QString& Title, const QString& FieldName, TSpeedBtn* Button)
{
    const TWaitCursor wait;
    QPointer<TRulesForm>& editor = singleEditor();
    if (editor == nullptr) {
        editor = new TRulesForm();
    }
    bool opened = false;
    try {
        opened = editor->OpenTable(Source, Title, FieldName, Button);
    } catch (const EAbort&) {
        opened = false;
    } catch (const EDBEngineError&) {
        // The checked open has shown it.
        opened = false;
    } catch (const Exception& e) {
        // The open routine has reported table failures; anything else is
        // reported here. Either way only the editor goes, not the program.
        ShowMsgBox(QStringLiteral("Rules"), e.Message, mtError, 0, mbOK);
        opened = false;
    }
    // OpenTable presses the button down; it is released here on success and on failure alike.
    if (Button != nullptr) {
        Button->SetDown(false);
    }
    if (!opened) {
        editor->close();
        return false;
    }
    return true;
}

// Opens only what is not open yet, so loading a second table into the same window uses the rule
// tables again. A false result means that OpenTableChecked refused one of them.
bool TRulesForm::openRuleTables()
{
    if (!ruleTab_->Active() && !OpenTableChecked(*ruleTab_)) {
        return false;
    }
    if (!mandRuleTab_->Active() && !OpenTableChecked(*mandRuleTab_)) {
        return false;
    }
    // These columns tie a condition to its rule and are not for the user to fill in;
    // mandBeforePost sets the table and field names itself.
    for (const QString& name : {fldTableName, fldFieldName, fldID, fldRelation}) {
        if (TField* f = mandRuleTab_->FindField(name)) {
            f->SetVisible(false);
        }
    }
    return true;
}

// The order of the steps matters: the rule tables open first, ruleTab_ is narrowed to this table,
// inTab_ takes over the structure of Source, and only then can the field list be built from both.
// The selection and the edit rights come next, since FieldListClick needs them to show the rule.
// The window is shown last, so a failure on the way never brings it up.
bool TRulesForm::OpenTable(TDataSet& Source, const QString& Title, const QString& FieldName, TSpeedBtn* Button)
{
    if (Button != nullptr) {
        Button->SetDown(true);
        Button->repaint();
    }
    // Source has to be a TTable because its structure is copied below. Anything else throws, and
    // OpenRulesEditor shows the message.
    auto* source = dynamic_cast<TTable*>(&Source);
    if (source == nullptr) {
        throw ELogicError(QStringLiteral("The rules editor needs a table"));
    }
    // A rule being edited for another table is not carried over silently.
    if (IsEditing(ruleTab_.get())) {
        ruleTab_->Cancel();
    }
    if (!openRuleTables()) {
        return false;
    }
    title_ = Title;
    // Only a TFilterTable can bring a table cache. A null tableCache_ means "not a lookup table"
    // in the rest of the class: no key field label, no Table Properties button.
    auto* filter = dynamic_cast<TFilterTable*>(&Source);
    tableCache_ = filter != nullptr ? filter->TableCache : nullptr;
    // Kept in upper case because it is used as it stands in the range below and in the key that
    // seekRule looks up.
    tableName_ = RulesTableName(Source).toUpper();
    isLogTable_ = tableName_.compare(tblLog, Qt::CaseInsensitive) == 0;
    if (isLogTable_) {
        tableCache_ = nullptr;
    }
    // Props belongs on the tool panel only while a lookup table is edited.
    if (tableCache_ != nullptr) {
        TableProp1->setParent(ToolPanel);
        TableProp1->move(propsLeft_, 3);
        TableProp1->setToolTip(tableCache_->GetTableLabel() + QStringLiteral(" Table Properties"));
        TableProp1->show();
    } else {
        TableProp1->hide();
        TableProp1->setParent(this);
    }
    // Has to follow the reparenting above, which decides whether TableProp1 is among the panel's
    // children.
    ToolPanel->CollectButtons();
    ToolPanel->ResetButtons();
    // Equal lower and upper bounds leave just this table's rules visible, so the First/Next walk
    // in RefillFieldList needs no test on the table name.
    ruleTab_->SetRange({tableName_}, {tableName_});

    inTab_->Close();
    try {
        // Copying the structure reads the table before the checked open does.
        inTab_->AssignTable(*source);
    } catch (const EDBEngineError& e) {
        ShowMsgBox(QStringLiteral("Cannot Open Database"), QStringLiteral("Cannot open Table.\r\r") + e.Message, mtError,
                   0, mbOK);
        return false;
    }
    // The editor uses inTab_ for its fields, not its rows, so sorts and filters are dropped before
    // it opens.
    inTab_->Sorts.clear();
    inTab_->Filters.ClearItems();
    inTab_->SetSortOrFilter(false);
    if (!OpenTableChecked(*inTab_)) {
        return false;
    }
    if (isLogTable_) {
        TMyAppUtils::ApplyLogFieldVisibility(*inTab_);
    }

    setWindowTitle(QStringLiteral("Rules"));
    FieldPanel->setText(Title + QStringLiteral(" Fields"));
    FieldPanel->setToolTip(Title + QStringLiteral(" Fields"));
    FillLookupTables();
    RefillFieldList();
    // SelectField fails for an empty name as well as for an unlisted one; either way the first
    // field is selected, if there is one.
    if (!SelectField(FieldName) && FieldList->count() > 0) {
        FieldList->setCurrentRow(0);
    }
    // Must come before FieldListClick: ShowRuleState and updateButtons ask hasRight(), which
    // depends on editRight_.
    setEditRights((programState().Permissions.Rights() & TQuorPermission::EditRules) != 0);
    FieldListClick();
    updateButtons();
    ReportButton->setEnabled(RulesReportAvailable());
    Report1->setEnabled(RulesReportAvailable());
    applyHints();
    show();
    raise();
    return true;
}

// Both the right noted when the table was loaded and the current one must hold. A right lost
// meanwhile counts at once; a right gained counts only after the next OpenTable.
bool TRulesForm::hasRight() const
{
    return editRight_ && (programState().Permissions.Rights() & TQuorPermission::EditRules) != 0;
}

void TRulesForm::requireRight() const
{
    // The right may have gone since the window opened (a new log-in), and
    // a shortcut or a stale button reaches the tables too.
    if ((programState().Permissions.Rights() & TQuorPermission::EditRules) == 0) {
        // The message comes before Abort() because the callers swallow EAbort silently; without it
        // the save or delete would just seem to do nothing.
        ShowMsgBox(QStringLiteral("Rules"), QStringLiteral("You do not have the right to change field rules."),
                   mtError, 0, mbOK);
        Abort();
    }
}

void TRulesForm::setEditRights(bool Right)
{
    editRight_ = Right;
    // Without the right, typing in a bound control must not put the rule into edit by itself.
    dataRule_->SetAutoEdit(Right);
    for (QWidget* w : std::initializer_list<QWidget*>{EditButton, cancelButton, SaveButton}) {
        w->setEnabled(Right);
    }
    for (QAction* a : {Edit1, Cancel1, Save1}) {
        a->setEnabled(Right);
    }
}

// The row number serves as index into entries_, so the list must keep one item per entry in the
// same order. The pointer is valid only until RefillFieldList replaces entries_; copy the field
// name if it is needed afterwards.
const TRuleFieldEntry* TRulesForm::SelectedEntry() const
{
    const int row = FieldList->currentRow();
    return row >= 0 && row < entries_.size() ? &entries_.at(row) : nullptr;
}

// When nothing matches, the current selection stays as it was.
bool TRulesForm::SelectField(const QString& FieldName)
{
    if (FieldName.isEmpty()) {
        return false;
    }
    for (int i = 0; i < entries_.size(); ++i) {
        if (entries_.at(i).FieldName.compare(FieldName, Qt::CaseInsensitive) == 0) {
            FieldList->setCurrentRow(i);
            return true;
        }
    }
    return false;
}

// Rebuilds the list from two sources: the rules, read once into a hash, and the fields of inTab_,
// matched by upper-case name. It does nothing during an edit, because walking ruleTab_ would leave
// the record being edited.
void TRulesForm::RefillFieldList()
{
    if (IsEditing(ruleTab_.get())) {
        return;
    }
    // The rules of the table, by upper-case field name.
    struct Found {
        int Flags = 0;
        QString Label;
    };
    QHash<QString, Found> rules;
    {
        // Keeps the bound controls from following the cursor through all the rules. The walk ends
        // at Eof, not on the selected rule, so callers must seek again: RefreshForm does so
        // through FieldListClick, reloadRules directly.
        const kest::db::DisabledControls quiet(*ruleTab_);
        for (ruleTab_->First(); !ruleTab_->Eof(); ruleTab_->Next()) {
            rules.insert(fieldText(*ruleTab_, fldFieldName).toUpper(), {fieldInt(*ruleTab_, fldFlags), ruleLabel(*ruleTab_)});
        }
    }
    // In a shared lookup table the first field is left out of the list and the second is the key:
    // the loop starts at 1 and keyIndex is 1. Otherwise both are 0, and without a cache keyIndex
    // is -1, which no field matches.
    const bool shared = tableCache_ != nullptr && tableCache_->InShared();
    const int keyIndex = tableCache_ != nullptr ? (shared ? 1 : 0) : -1;
    QList<TRuleFieldInfo> fields;
    for (int i = shared ? 1 : 0; i < inTab_->FieldCount(); ++i) {
        TField* f = inTab_->Fields(i);
        TRuleFieldInfo info;
        info.FieldName = f->FieldName();
        info.NeverShown = (f->Tag() & 0x8000) != 0;
        const auto it = rules.constFind(f->FieldName().toUpper());
        info.HasRule = it != rules.constEnd();
        if (info.HasRule) {
            info.Hidden = (it->Flags & HiddenFlag) != 0;
            info.RuleLabel = it->Label;
        }
        info.DefaultLabel = inTab_->DefaultFieldLabel(*f);
        info.IsLookupKey = i == keyIndex;
        if (info.IsLookupKey) {
            // No null test is needed: i can equal keyIndex only when there is a table cache.
            info.KeyLabel = tableCache_->GetFieldLabel();
        }
        fields.append(info);
    }
    // Copied by name, since SelectedEntry points into the list that is replaced next, and the row
    // may differ afterwards.
    const QString selected = SelectedEntry() != nullptr ? SelectedEntry()->FieldName : QString();
    filling_ = true;
    entries_ = BuildRuleFieldList(fields);
    FieldList->clear();
    for (const TRuleFieldEntry& e : entries_) {
        FieldList->addItem(e.Text);
    }
    SelectField(selected);
    filling_ = false;
}

// Moves the cursor of ruleTab_ as well as answering: on true the rule is the current record. The
// key is table name and field name, both in upper case.
bool TRulesForm::seekRule(const QString& FieldName)
{
    return ruleTab_->FindKey({tableName_, FieldName.toUpper()});
}

// Reads the current record, so seekRule has to have found the rule first. A closed or empty table
// has no flags.
bool TRulesForm::ruleFlag(int Mask) const
{
    return ruleTab_->Active() && !ruleTab_->IsEmpty() && (fieldInt(*ruleTab_, fldFlags) & Mask) != 0;
}

// Shows the rule of the selected field. If a rule is still in edit, that one is settled first: a
// save or a "No" ends the edit, and SaveMenuClick then comes back here to show the new selection;
// a refused save keeps the edit, and the selection returns to the edited field.
void TRulesForm::FieldListClick()
{
    if (IsEditing(ruleTab_.get())) {
        // Read before the save, which on success refreshes the table and moves its cursor.
        const QString edited = fieldText(*ruleTab_, fldFieldName);
        SaveMenuClick();
        if (IsEditing(ruleTab_.get())) {
            // The rule stays in edit: the list goes back to its field.
            filling_ = true;
            SelectField(edited);
            filling_ = false;
        }
        // Otherwise the save or the dropped edit has shown the selected field.
        return;
    }
    if (FieldList->currentRow() < 0 && FieldList->count() > 0) {
        FieldList->setCurrentRow(0);
    }
    const TRuleFieldEntry* entry = SelectedEntry();
    // Finds the same key field as RefillFieldList: index 1 in a shared table, else 0. The count
    // test comes first, so Fields() is not asked for a field that does not exist.
    const bool lookupKey = entry != nullptr && tableCache_ != nullptr && !isLogTable_
        && inTab_->FieldCount() > (tableCache_->InShared() ? 1 : 0)
        && entry->FieldName.compare(inTab_->Fields(tableCache_->InShared() ? 1 : 0)->FieldName(), Qt::CaseInsensitive) == 0;
    // The key field takes its label from the table cache, not from a rule, so a separate edit
    // takes the place of the bound one.
    Rules_Label->setVisible(!lookupKey);
    LookupFieldName->setVisible(lookupKey);
    if (auto* caption = findChild<QLabel*>(QStringLiteral("Rules_LabelCaption"))) {
        caption->setText(lookupKey ? QStringLiteral("Field Label") : QStringLiteral("New Label"));
    }
    if (lookupKey) {
        LookupFieldName->setText(tableCache_->GetFieldLabel());
    }
    if (TField* help = ruleTab_->FindField(fldHelp); help != nullptr && entry != nullptr) {
        help->SetDisplayLabel(entry->Text + QStringLiteral(" Notes"));
    }
    filling_ = true;
    // The seek has to precede ShowRuleState, which reads the rule's flags and the "required"
    // choice from the current record.
    const bool found = entry != nullptr && seekRule(entry->FieldName);
    ShowRuleState(found);
    filling_ = false;
    UpdateCaption();
    updateButtons();
    // The first OpenTable gets here before show(), when there is nothing to focus yet.
    if (isVisible()) {
        FieldList->setFocus();
    }
}

// Expects ruleTab_ to stand on the selected field's rule when HasRule is true. RuleStateFor makes
// the decisions from plain values; this method gathers them and applies the result to the
// controls.
void TRulesForm::ShowRuleState(bool HasRule)
{
    // Set first, because the steps below read through it. Without a rule it cuts the controls off
    // from the record on which the cursor happens to stand.
    dataRule_->SetEnabled(HasRule);
    const TRuleFieldEntry* entry = SelectedEntry();
    TField* field = entry != nullptr ? inTab_->FindField(entry->FieldName) : nullptr;
    const bool candidate = field != nullptr
        && IsLookupCandidate(isLogTable_, field->DataType() == ftString, field->Size(),
                             field->FieldKind() != fkData, field->FieldName());
    const bool inserting = ruleTab_->State() == dsInsert;
    const TRuleState s = RuleStateFor(HasRule, hasRight(), ruleFlag(CannotDeleteFlag), inserting, candidate);
    ShowNotesButton->setEnabled(s.Notes);
    DeleteButton->setEnabled(s.Delete);
    Delete1->setEnabled(s.Delete);
    Newbutton->setEnabled(s.New);
    New1->setEnabled(s.New);
    DatabaseColumn->setText(field != nullptr ? field->FieldName() : QString());
    // Index 2 of RequireEdit is the conditional choice; only with a rule and that choice does the
    // condition list come alive.
    FillConditionList(HasRule && RequireEdit->ItemIndex() == 2);
    for (QWidget* w : std::initializer_list<QWidget*>{Rules_Label, Rules_Default, Rules_Hint, Rules_Help, AccessEdit,
                                                      CaseEdit, RequireEdit}) {
        SetControlEditable(w, s.Editable);
    }
    // Kept apart from the other controls because it also depends on whether the field can have a
    // lookup table at all.
    SetControlEditable(Rules_Lookup, s.LookupEditable);
    // Labels opt in through a "Tag" property of 1. One without the property reads as 0 and is left
    // alone.
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->property("Tag").toInt() == 1) {
            label->setEnabled(HasRule);
        }
    }
}

// Passes on up to three names for the check field: the text of its rule, its display label and the
// bare name. An empty string stands for one that does not exist.
QString TRulesForm::conditionLabel(const QString& MasterFld) const
{
    QString ruleText;
    for (const TRuleFieldEntry& e : entries_) {
        if (e.HasRule && e.FieldName.compare(MasterFld, Qt::CaseInsensitive) == 0) {
            ruleText = e.Text;
        }
    }
    const TField* f = inTab_->FindField(MasterFld);
    return ConditionFieldLabel(ruleText, f != nullptr ? f->DisplayLabel() : QString(), MasterFld);
}

// Walks the rows mandRuleTab_ shows without comparing table or field names, so it relies on that
// table being limited to the current rule. The walk leaves the cursor at Eof; locateCondition puts
// it back on a row before an edit or a delete.
void TRulesForm::FillConditionList(bool Conditional)
{
    const TRuleFieldEntry* entry = SelectedEntry();
    if (entry == nullptr) {
        return;
    }
    const QString labelText = QLatin1Char(' ') + entry->Text;
    const bool right = hasRight();
    MandList->setEnabled(Conditional);
    // Without the right the conditions can still be read, but the list has the grey of a control
    // that cannot be changed.
    SetControlColor(MandList, Conditional && right ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
    MandList->clear();
    mandNewButton->setEnabled(Conditional && right);
    if (Conditional) {
        MandHeader->setText(ConditionHeader(labelText, true, QString()));
        int n = 0;
        for (mandRuleTab_->First(); !mandRuleTab_->Eof(); mandRuleTab_->Next()) {
            auto* item = new QListWidgetItem(
                QString::number(++n) + QStringLiteral(". ")
                + DescribeCondition(conditionLabel(fieldText(*mandRuleTab_, fldMasterFld)),
                                    fieldText(*mandRuleTab_, fldValue)));
            // The item carries the record's ID, since the number in front of its text is only
            // counted while filling.
            item->setData(Qt::UserRole, fieldInt(*mandRuleTab_, fldID));
            MandList->addItem(item);
        }
    } else {
        // A field without a rule is not required, whatever the empty combo reads.
        MandHeader->setText(ConditionHeader(labelText, false,
                                            dataRule_->Enabled() ? RequireEdit->text() : QStringLiteral("Never")));
    }
    // The refilled list has no selected condition, so there is nothing to edit or delete yet.
    MandEditButton->setEnabled(false);
    mandDeleteButton->setEnabled(false);
}

void TRulesForm::UpdateCaption()
{
    const TRuleFieldEntry* entry = SelectedEntry();
    setWindowTitle(RulesCaption(entry != nullptr ? entry->Text : QString(), isLogTable_,
                                tableCache_ != nullptr ? tableCache_->GetTableLabel() : QString()));
}

// Save and Cancel need an edit in progress; Edit needs the opposite and a rule on show, which
// dataRule_ being enabled tells. New and Delete depend on the rule itself and are set in
// ShowRuleState.
void TRulesForm::updateButtons()
{
    const bool editing = IsEditing(ruleTab_.get());
    const bool right = hasRight();
    SaveButton->setEnabled(right && editing);
    cancelButton->setEnabled(right && editing);
    Save1->setEnabled(right && editing);
    Cancel1->setEnabled(right && editing);
    EditButton->setEnabled(right && !editing && dataRule_->Enabled());
    Edit1->setEnabled(right && !editing && dataRule_->Enabled());
    UpdateEditButtons(dataRule_.get(), Newbutton, EditButton, SaveButton);
}

void TRulesForm::NewEditClick()
{
    const TRuleFieldEntry* entry = SelectedEntry();
    if (!hasRight() || IsEditing(ruleTab_.get()) || entry == nullptr) {
        return;
    }
    // The table decides between edit and insert, not the button pressed. A successful seek also
    // puts the cursor on the record to edit.
    if (seekRule(entry->FieldName)) {
        BeginFormEdit(*this);
    } else {
        // ShowRuleState(false) has disabled the source for this field, so it is enabled before the
        // insert. ShowRuleState(true) comes after it, because it looks for the dsInsert state.
        dataRule_->SetEnabled(true);
        BeginFormInsert(*this);
        ShowRuleState(true);
    }
    updateButtons();
}

// The last gate before a rule is written: the right, then a duplicate label, then the question. In
// this order the user is not asked to confirm a save that would be refused anyway. Abort() stops
// the post and leaves the rule in edit.
void TRulesForm::ruleBeforePost(TDataSet& DataSet)
{
    requireRight();
    // The record's own field: the list may have moved on to another one.
    const QString fieldName = fieldText(DataSet, fldFieldName);
    const QString label = ruleLabel(DataSet);
    // Compares the label the rule will really have, so a rule with a blank label is checked by the
    // label made from its field name.
    if (const auto other = FindDuplicateLabel(label, fieldName, entries_)) {
        ShowErrorBox(QStringLiteral("Duplicate Field Name"), DuplicateLabelText(label, other->FieldName), 0);
        if (Rules_Label->isVisible() && Rules_Label->isEnabled()) {
            Rules_Label->setFocus();
        }
        Abort();
    }
    // The Save button needs no question, and closeEvent has already asked its own.
    if (!explicitSave_ && !closeSave_) {
        if (ShowMsgBox(QStringLiteral("Confirm Save Changes"), QStringLiteral("Save changes to this record?"),
                       mtConfirmation, 0, mbYes | mbNo) != kest::IdYes) {
            // Tells SaveMenuClick that this abort was the user's "No"; a missing right or a
            // duplicate label aborts too, but must not discard what was typed.
            declined_ = true;
            Abort();
        }
    }
    if (TField* flags = DataSet.FindField(fldFlags); flags != nullptr && flags->IsNull()) {
        flags->SetAsInteger(0);
    }
}

// Lets a delete through only when the current record belongs to the selected field, so a cursor
// that has strayed cannot cost another field its rule.
void TRulesForm::ruleBeforeDelete(TDataSet& DataSet)
{
    (void)DataSet;
    requireRight();
    const TRuleFieldEntry* entry = SelectedEntry();
    if (entry == nullptr || DataSet.IsEmpty()
        || fieldText(DataSet, fldFieldName).compare(entry->FieldName, Qt::CaseInsensitive) != 0) {
        Abort();
    }
    if (ruleFlag(CannotDeleteFlag)) {
        ShowErrorBox(QStringLiteral("Cannot Delete"), QStringLiteral("Cannot delete this rule."), 0);
        Abort();
    }
}

// Three outcomes: saved refreshes everything; not saved with the edit over shows the stored rule;
// not saved and still in edit, as after a duplicate label, leaves the controls untouched for the
// user to correct.
void TRulesForm::SaveButtonClick()
{
    explicitSave_ = true;
    bool saved = false;
    try {
        saved = EndFormEdit(*this);
    } catch (const EAbort&) {
    }
    explicitSave_ = false;
    if (saved) {
        RefreshForm();
    } else if (!IsEditing(ruleTab_.get())) {
        FieldListClick();
    }
    updateButtons();
}

// Like SaveButtonClick, but with explicitSave_ down, so ruleBeforePost asks first. FieldListClick
// uses it too when the selection moves during an edit.
void TRulesForm::SaveMenuClick()
{
    bool saved = false;
    declined_ = false;
    try {
        saved = EndFormEdit(*this);
    } catch (const EAbort&) {
    }
    if (declined_) {
        declined_ = false;
        // Only a "No" gets here. Both tables are cancelled, and saved stays false, so the branch
        // below shows the rule as stored.
        mandRuleTab_->Cancel();
        ruleTab_->Cancel();
        EndFormEdit(*this);
    }
    if (saved) {
        RefreshForm();
    } else if (!IsEditing(ruleTab_.get())) {
        // "No" dropped the changes: the field is shown as stored.
        FieldListClick();
    }
    updateButtons();
}

void TRulesForm::CancelClick()
{
    if (!IsEditing(ruleTab_.get())) {
        return;
    }
    if (CancelEdit(*this)) {
        // Conditions are posted on their own while the rule is in edit, and cancelling the rule
        // does not take them back. If any changed, the full refresh is needed so that other
        // windows hear of it.
        if (conditionsChanged_) {
            RefreshForm();
        } else {
            FieldListClick();
        }
    }
    updateButtons();
}

void TRulesForm::DeleteClick()
{
    const TRuleFieldEntry* entry = SelectedEntry();
    // The seek is part of the test: it puts the cursor on the selected field's rule, which
    // ruleBeforeDelete insists on.
    if (entry == nullptr || IsEditing(ruleTab_.get()) || !seekRule(entry->FieldName)) {
        return;
    }
    bool deleted = false;
    try {
        deleted = ConfirmDelete(*this);
    } catch (const EAbort&) {
    }
    if (deleted) {
        RefreshForm();
    }
}

// Completes a condition before it is written, so EditCondition has to set only the check field and
// the value.
void TRulesForm::mandBeforePost(TDataSet& DataSet)
{
    requireRight();
    DataSet.FieldByName(fldTableName)->SetAsString(tableName_);
    // Taken from the rule record itself, not from the list, so the condition belongs to the rule
    // it was entered under.
    DataSet.FieldByName(fldFieldName)->SetAsString(fieldText(*ruleTab_, fldFieldName).toUpper());
    ZeroNullSmallints(DataSet);
    DataSet.FieldByName(fldType)->SetAsInteger(0);
    TField* master = DataSet.FieldByName(fldMasterFld);
    // A condition without a check field means nothing, the first one too.
    if (master->AsString().trimmed().isEmpty()) {
        Abort();
    }
    master->SetAsString(master->AsString().toUpper());
}

// During an edit RefreshForm is no option: its FieldListClick would try to save the rule. Only the
// condition list is filled again, and conditionsChanged_ records that the refresh is still owed.
void TRulesForm::mandAfterChange()
{
    if (IsEditing(ruleTab_.get())) {
        FillConditionList(true);
        conditionsChanged_ = true;
    } else {
        RefreshForm();
    }
}

// No selection is an ordinary false; a listed condition whose ID is no longer in the table is an
// error and throws.
bool TRulesForm::locateCondition()
{
    QListWidgetItem* item = MandList->currentItem();
    if (item == nullptr) {
        return false;
    }
    if (!mandRuleTab_->Locate(fldID, item->data(Qt::UserRole), {})) {
        throw ELogicError(QStringLiteral("Cannot find selected field"));
    }
    return true;
}

// The dialog knows fields by their list texts, the table by their names, so the check field is
// translated to a text before the dialog and back to a name after it. The table goes into edit or
// insert only once the dialog is confirmed.
void TRulesForm::EditCondition(bool IsNew)
{
    const TRuleFieldEntry* entry = SelectedEntry();
    if (entry == nullptr || !hasRight() || !MandList->isEnabled()) {
        return;
    }
    QStringList texts;
    for (const TRuleFieldEntry& e : entries_) {
        texts << e.Text;
    }
    QString checkLabel;
    QString value;
    if (!IsNew) {
        if (!locateCondition()) {
            return;
        }
        const QString master = fieldText(*mandRuleTab_, fldMasterFld);
        for (const TRuleFieldEntry& e : entries_) {
            if (e.FieldName.compare(master, Qt::CaseInsensitive) == 0) {
                checkLabel = e.Text;
            }
        }
        value = fieldText(*mandRuleTab_, fldValue);
    }
    TRequireForm dialog(texts, entry->Text, checkLabel, value, this);
    if (!dialog.Run()) {
        return;
    }
    // Stays empty if no entry has the chosen text; mandBeforePost then aborts the post. The way
    // back from text to name needs distinct texts, since the last match wins; ruleBeforePost turns
    // duplicate labels away.
    QString masterName;
    for (const TRuleFieldEntry& e : entries_) {
        if (e.Text == dialog.CheckField()) {
            masterName = e.FieldName;
        }
    }
    try {
        if (IsNew) {
            mandRuleTab_->Append();
        } else {
            mandRuleTab_->Edit();
        }
        mandRuleTab_->FieldByName(fldMasterFld)->SetAsString(masterName);
        mandRuleTab_->FieldByName(fldValue)->SetAsString(dialog.MatchValue());
        mandRuleTab_->Post();
    } catch (const EAbort&) {
        // An aborted post leaves the record in edit or insert, so it is dropped here.
        if (IsEditing(mandRuleTab_.get())) {
            mandRuleTab_->Cancel();
        }
    }
}

void TRulesForm::DeleteCondition()
{
    if (!hasRight() || !locateCondition()) {
        return;
    }
    if (ShowMsgBox(QStringLiteral("Confirm Delete Rule"), QStringLiteral("Are you sure you want to delete this rule?"),
                   mtConfirmation, 0, mbYes | mbNo) != kest::IdYes) {
        return;
    }
    try {
        mandRuleTab_->Delete();
    } catch (const EAbort&) {
    }
}

// The full update after a change. The shared rules of this table are marked as not loaded first
// and the other windows are notified last, so those that react find them due for reloading. Call
// it with no rule in edit, or FieldListClick starts a save.
void TRulesForm::RefreshForm()
{
    setUpdatesEnabled(false);
    if (guiState().RuleControl != nullptr) {
        for (const auto& rules : guiState().RuleControl->RulesList()) {
            if (rules->TableName.compare(tableName_, Qt::CaseInsensitive) == 0) {
                rules->Loaded = false;
            }
        }
    }
    const QString selected = SelectedEntry() != nullptr ? SelectedEntry()->FieldName : QString();
    ruleTab_->Refresh();
    RefillFieldList();
    SelectField(selected);
    // The refill has moved the cursor of ruleTab_ away, so the selected rule is looked up again.
    FieldListClick();
    conditionsChanged_ = false;
    // The dialog lists fields by their rule labels, which may have changed.
    if (const auto& close = kest::clientSeams().CloseDataProperties) {
        close();
    }
    setUpdatesEnabled(true);
    sendUpdateMessage();
}

void TRulesForm::sendUpdateMessage()
{
    if (guiState().RuleControl == nullptr) {
        return;
    }
    const FormBusy busy(*this);
    NotifyTableWindows(inTab_.get(), anRules);
    // The lookup editor names the work-request fields by their rule labels.
    if (isLogTable_) {
        // The list holds weak pointers, so a window already destroyed shows up as null and is
        // skipped.
        for (const QPointer<QWidget>& w : kest::forms::forms()) {
            if (!w.isNull() && kest::forms::formKind(w) == kest::forms::TFormKind::LookupEditor) {
                SendAppNotify(w, anTableLabel);
            }
        }
    }
}

// The quiet counterpart of RefreshForm, run when the window is activated: it reads and shows the
// rules again but neither notifies other windows nor moves the focus to the list, which would be a
// nuisance on each activation.
void TRulesForm::reloadRules()
{
    if (IsEditing(ruleTab_.get())) {
        return;
    }
    ruleTab_->Refresh();
    RefillFieldList();
    const TRuleFieldEntry* entry = SelectedEntry();
    filling_ = true;
    ShowRuleState(entry != nullptr && seekRule(entry->FieldName));
    filling_ = false;
    UpdateCaption();
    updateButtons();
}

void TRulesForm::FormActivate()
{
    FieldList->viewport()->update();
    // Another user may have changed the rules or the lookup tables
    // meanwhile; a rule being edited keeps what the user typed and chose.
    if (!IsEditing(ruleTab_.get())) {
        FillLookupTables();
        reloadRules();
    }
    UpdateUserPanel(*this);
}

void TRulesForm::applyHints()
{
    ReqToolPanel->setProperty(kest::forms::ShowHintProperty, controlChoices().ToolBarHints);
    ShowNotesButton->setProperty(kest::forms::ShowHintProperty, controlChoices().ToolBarHints);
}

void TRulesForm::ReportClick()
{
    if (!RulesReportAvailable() || tableName_.isEmpty()) {
        return;
    }
    ShowRulesReport(*ruleTab_, tableName_, FieldPanel->text(), ReportButton);
}

// Builds two parallel lists, labels to show and table names to store: items[n] and values[n]
// belong together. Sorting happens on the pairs, before they are split, so the match holds.
// Without the shared cache the combo stays as it is.
void TRulesForm::FillLookupTables()
{
    if (!sharedLookupCache()) {
        return;
    }
    QList<QPair<QString, QString>> tables;
    for (const QString& name : LookupTables) {
        if (TQuorTableCache* cache = sharedLookupCache()->GetTableCache(name)) {
            tables.append({cache->GetTableLabel(), name});
        }
    }
    std::sort(tables.begin(), tables.end(),
              [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
    // The blank first pair is the choice "no lookup table".
    QStringList items{QString()};
    QStringList values{QString()};
    for (const auto& [label, name] : tables) {
        items << label;
        values << name;
    }
    Rules_Lookup->SetItems(items);
    Rules_Lookup->SetValues(values);
}

void TRulesForm::TablePropBtnClick()
{
    const QString table = Rules_Lookup->Value();
    if (table.isEmpty()) {
        return;
    }
    if (ShowTableProperties(table)) {
        FillLookupTables();
        // The refill replaces both lists, and a changed label may sort elsewhere, so the choice is
        // set again by table name, not by position.
        Rules_Lookup->SetValue(table);
    }
}

void TRulesForm::TableProp1Click()
{
    if (tableCache_ != nullptr && ShowTableProperties(tableCache_->Name())) {
        UpdateCaption();
    }
}

void TRulesForm::ShowNotesButtonClick()
{
    // A double-click on the notes also ends up here through eventFilter, where no disabled button
    // stands in the way.
    if (ShowNotesButton->isEnabled()) {
        ShowMemoWindow(memoWindow_, Rules_Help, nullptr);
    }
}

bool TRulesForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && !dataRule_->Enabled() && hasRight()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys such as the arrows carry no printable text, so moving about does not create a rule.
        // A printable one starts the new rule, and the event still goes on to the base class.
        if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
            NewEditClick();
        }
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == Rules_Help) {
        ShowNotesButtonClick();
    }
    return TQuorForm::eventFilter(watched, event);
}

bool TRulesForm::event(QEvent* event)
{
    // Activation counts only while both tables are open: inTab_ is closed for a time inside
    // OpenTable and again after closeEvent, when there are no fields to list.
    if (event->type() == TAppNotifyEvent::type() && static_cast<TAppNotifyEvent*>(event)->Code() == anHints) {
        applyHints();
    } else if (event->type() == QEvent::WindowActivate && ruleTab_->Active() && inTab_->Active()) {
        FormActivate();
    }
    return TQuorForm::event(event);
}

// With a rule in edit the answer decides: Yes closes only if the save succeeds, No drops the
// changes, Cancel keeps the window. An ignored event leaves window and edit as they were.
void TRulesForm::closeEvent(QCloseEvent* event)
{
    if (memoWindow_ != nullptr) {
        memoWindow_->close();
    }
    if (IsEditing(ruleTab_.get())) {
        const TRuleFieldEntry* entry = SelectedEntry();
        const int answer = ShowMsgBox(QStringLiteral("Save ") + title_ + QStringLiteral(" Rules"),
                                      QStringLiteral("Do you want to save the changes you made to '")
                                          + (entry != nullptr ? entry->FieldName : QString()) + QStringLiteral("'?"),
                                      mtConfirmation, 0, mbYes | mbNo | mbCancel);
        if (answer == kest::IdYes) {
            // Keeps ruleBeforePost from asking a second time; its check for duplicate labels still
            // applies and can keep the window open.
            closeSave_ = true;
            bool saved = false;
            try {
                saved = EndFormEdit(*this);
            } catch (const EAbort&) {
            }
            closeSave_ = false;
            if (!saved) {
                event->ignore();
                return;
            }
        } else if (answer == kest::IdNo) {
            mandRuleTab_->Cancel();
            ruleTab_->Cancel();
        } else {
            event->ignore();
            return;
        }
    }
    // The rule tables are not closed here; openRuleTables accepts them as they are when the window
    // is used again.
    inTab_->Close();
    TQuorForm::closeEvent(event);
}
