/*
 * Reads a table's field rules into PropRec entries and puts them into effect on the fields of a
 * data set and the controls of a window. TRuleControl opens the two rule tables as master and
 * detail and hands out a TRules by table name. LoadRules has to come first: it sets the form, the
 * name and the cache, binds controls to fields, reads the rules once and applies them. Refresh
 * repeats only the binding and applying. The required-field checks, marks, defaults and questions
 * by name then work from the same Props list, whose control pointers become null when a widget is
 * destroyed.
 */
#include "data/gui/Rules.h"

#include "data/settings/ProgramState.h"
#include "data/routines/AppUtils.h"
#include "data/views/FilterTable.h"
#include "data/tables/KestDB.h"
#include "data/services/MsgBox.h"
#include "data/tables/QuorTableCache.h"
#include "data/gui/ControlUtils.h"
#include "data/services/DataSeams.h"
#include "platform/db/DataSource.h"
#include "platform/db/DisabledControls.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/dbui/DBControl.h"
#include "platform/dbui/DBLookupComboBox.h"
#include "platform/sys/Exceptions.h"
#include "platform/ui/WinColors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <algorithm>

namespace {

// Caption colours of the required marks: maroon while a field is required, navy for a check box
// that is not; edit labels go back to black instead.
const QColor maroon(128, 0, 0);
const QColor navy(0, 0, 128);

// Casts across from the widget to its data side; null for a widget without one and for a null
// widget, so the isData tests below accept null too.
TDBControl* dataControl(QWidget* w)
{
    return dynamic_cast<TDBControl*>(w);
}

bool isDataCheckBox(QWidget* w)
{
    return qobject_cast<QCheckBox*>(w) && dataControl(w);
}

bool isDataMemo(QWidget* w)
{
    return (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) && dataControl(w);
}

bool isDataEdit(QWidget* w)
{
    return qobject_cast<QLineEdit*>(w) && dataControl(w);
}

// Looks in the class's meta-object only, so a dynamic property added by setProperty does not
// count. That keeps the "DefaultHint" recorded below from being taken for a control's own.
bool declares(const QObject* o, const char* property)
{
    return o->metaObject()->indexOfProperty(property) >= 0;
}

QString caption(QWidget* w)
{
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        return box->text();
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
        return label->text();
    }
    return {};
}

void setCaption(QWidget* w, const QString& text)
{
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        box->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
    }
}

// Marks are set again on each call of MarkConditionalFields, so adding a star must not pile up:
// "Name" gives "*Name", and "*Name" stays as it is.
QString starred(const QString& text)
{
    return text.startsWith(u'*') ? text : u'*' + text;
}

QString unstarred(const QString& text)
{
    return text.startsWith(u'*') ? text.mid(1) : text;
}

// Labels and buttons may draw their text with different palette roles, so both are set.
void setTextColour(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::ButtonText, colour);
    w->setPalette(p);
}

// The labelled controls keep the designed hint the first time a rule's hint
// replaces it, so that a rule without a hint can give it back. Controls
// without that pair of properties get the same behaviour here.
void setBaseHint(QWidget* w, const QString& text)
{
    if (text.isEmpty()) {
        return;
    }
    if (declares(w, "BaseHint")) {
        w->setProperty("BaseHint", text);
        return;
    }
    // Only the first call records, while the tool tip is still the designed one. Where there was
    // none, the first text given is recorded in its place.
    if (!w->property("DefaultHint").isValid()) {
        w->setProperty("DefaultHint", w->toolTip().isEmpty() ? text : w->toolTip());
    }
    w->setToolTip(text);
}

QString defaultHint(QWidget* w)
{
    const QVariant recorded = w->property("DefaultHint");
    return recorded.isValid() ? recorded.toString() : w->toolTip();
}

// A rule without a hint passes the recorded default back in, which undoes the hint of an earlier
// rule.
void applyBaseHint(QWidget* w, const PropRec& r)
{
    setBaseHint(w, r.Hint.isEmpty() ? defaultHint(w) : r.Hint);
}

// A control's read-only state before any rule touched it: a window that
// applies its rules again (after a permission or rule change) must not
// take a lock the rules made for the designer's choice.
bool originalReadOnly(QWidget* w)
{
    const QVariant kept = w->property("RulesOrigReadOnly");
    if (kept.isValid()) {
        return kept.toBool();
    }
    const bool readOnly = IsControlReadOnly(w);
    w->setProperty("RulesOrigReadOnly", readOnly);
    return readOnly;
}

// A box read-only by design keeps its own face until the rules lock it (a
// Guest's session): the face is kept then, and given back when a new
// log-in frees the box again, as a window made for that user draws it.
const char* const originalFaceProperty = "RulesOrigFace";

void keepOriginalFace(QWidget* w)
{
    // Kept once only: a later call would find the locked colour in the palette and record that as
    // the designed one.
    if (!w->property(originalFaceProperty).isValid()) {
        const QPalette& p = w->palette();
        // An invalid colour: the box followed its parent's colour.
        w->setProperty(originalFaceProperty, p.isBrushSet(QPalette::Active, QPalette::Base)
                                                 ? p.color(QPalette::Active, QPalette::Base)
                                                 : QColor());
    }
}

void restoreOriginalFace(QWidget* w)
{
    const QVariant kept = w->property(originalFaceProperty);
    if (kept.isValid()) {
        SetControlColor(w, kept.value<QColor>());
    }
}

QString fieldValue(TTable& table, const QString& name)
{
    return table.FieldByName(name)->AsString();
}

int fieldInt(TTable& table, const QString& name)
{
    return table.FieldByName(name)->AsInteger();
}

void showIncorrectRule(const QString& text)
{
    ShowMsgBox(QStringLiteral("Incorrect Rule"), text, mtError, 0, mbOK);
}

} // namespace

QString RulesTableName(const TDataSet& DataSet)
{
    // The cache name has precedence over the table name; a filtered table without a cache is tried
    // as a plain table next.
    if (const auto* filter = dynamic_cast<const TFilterTable*>(&DataSet)) {
        if (filter->TableCache) {
            return filter->TableCache->Name();
        }
    }
    if (const auto* table = dynamic_cast<const TTable*>(&DataSet)) {
        return table->TableName();
    }
    return {};
}

QWidget* GetParentTabSheet(const QWidget* Control, QTabWidget** Pages)
{
    // QTabWidget puts its pages in an inner QStackedWidget, so a page is recognised by its parent
    // being the stack and its grandparent the tab widget. The walk starts at the parent, so a
    // control that is itself a page does not count as its own. Pages is written only on success.
    for (QWidget* w = Control ? Control->parentWidget() : nullptr; w; w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(w) >= 0) {
            if (Pages) {
                *Pages = tabs;
            }
            return w;
        }
    }
    return nullptr;
}

QLabel* GetEditLabel(const QWidget* Control)
{
    if (!Control || !isDataEdit(const_cast<QWidget*>(Control))) {
        return nullptr;
    }
    // A declared DisplayLabel settles the matter: when it is null the answer is null, and no buddy
    // is looked for.
    if (declares(Control, "DisplayLabel")) {
        return qobject_cast<QLabel*>(Control->property("DisplayLabel").value<QObject*>());
    }
    const QWidget* parent = Control->parentWidget();
    if (!parent) {
        return nullptr;
    }
    // Only labels beside the control, under the same parent, are considered.
    for (QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->buddy() == Control) {
            return label;
        }
    }
    return nullptr;
}

// FieldName counts only when Control is null; otherwise the control names its field itself.
// Callers rely on the null case for a condition whose check field is not on the window.
void GetControlValue(QWidget* Control, TDataSet& DataSet, const QString& FieldName, QString& Text, TField*& Field)
{
    if (!Control) {
        Field = DataSet.FieldByName(FieldName);
        Text = Field->Text().left(255);
        return;
    }
    TDBControl* data = dataControl(Control);
    if (!data) {
        throw ELogicError(QStringLiteral("Invalid control") + Control->objectName() + QStringLiteral(" of ") +
                          QString::fromLatin1(Control->metaObject()->className()));
    }
    // The control's own field serves only when it has one and does not find it by name; otherwise
    // the field is looked up in DataSet, so that it belongs to the data set being asked about.
    const bool byName = data->FindsFieldByName() || !data->Field();
    if (auto* edit = qobject_cast<QLineEdit*>(Control)) {
        Field = byName ? DataSet.FieldByName(data->DataField()) : data->Field();
        Text = edit->text();
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(Control)) {
        Field = byName ? DataSet.FieldByName(data->DataField()) : data->Field();
        Text = memo->toPlainText();
    } else if (auto* rich = qobject_cast<QTextEdit*>(Control)) {
        Field = byName ? DataSet.FieldByName(data->DataField()) : data->Field();
        Text = rich->toPlainText();
    } else if (auto* lookup = dynamic_cast<TDBLookupComboBox*>(Control)) {
        // Tested before the combo boxes below, whose branch reads the field: a lookup answers with
        // the text it shows.
        Field = DataSet.FieldByName(data->DataField());
        Text = lookup->currentText();
    } else if (qobject_cast<QCheckBox*>(Control) || qobject_cast<QComboBox*>(Control)) {
        // These show a choice, not the stored text; the field says what is stored.
        Field = DataSet.FieldByName(data->DataField());
        Text = Field->Text();
    } else {
        throw ELogicError(QStringLiteral("Invalid control") + Control->objectName() + QStringLiteral(" of ") +
                          QString::fromLatin1(Control->metaObject()->className()));
    }
    Text = Text.left(255);
}

// ---------------------------------------------------------------- TRuleControl

TRuleControl::TRuleControl(QObject* Owner, const QString& DatabaseName, std::function<bool(TTable&)> OpenCallback)
    : QObject(Owner), OpenCallback(std::move(OpenCallback)), databaseName_(DatabaseName),
      rulesTable_(std::make_unique<TTable>()), rulesSource_(std::make_unique<TDataSource>()),
      rulesReqTable_(std::make_unique<TTable>())
{
    // The same two columns serve as index and as master link, so the condition table shows just
    // the rows of the rule record the rule table stands on. LoadRuleInfo depends on this.
    const QString keyFields = fldTableName + u';' + fldFieldName;
    rulesTable_->SetDatabaseName(DatabaseName);
    rulesTable_->SetTableName(tblRules);
    rulesTable_->SetReadOnly(true);
    rulesSource_->SetAutoEdit(false);
    rulesSource_->SetDataSet(rulesTable_.get());
    rulesReqTable_->SetDatabaseName(DatabaseName);
    rulesReqTable_->SetTableName(tblRulesReq);
    rulesReqTable_->SetReadOnly(true);
    rulesReqTable_->SetIndexFieldNames(keyFields);
    rulesReqTable_->SetMasterSource(rulesSource_.get());
    rulesReqTable_->SetMasterFields(keyFields);
    // The master is opened before its detail. The callback's result is not looked at.
    for (TTable* table : {rulesTable_.get(), rulesReqTable_.get()}) {
        // The this-> is needed: the parameter of the same name hides the member and has already
        // been moved from, so testing it would not tell whether a callback was given.
        if (this->OpenCallback) {
            this->OpenCallback(*table);
        } else {
            table->Open();
        }
    }
    // The hook captures nothing and asks guiState on each call, so it follows a change of LogRules
    // and answers with an empty name while there are none.
    kest::setLogRuleLookupTableHook([](const QString& field) {
        return guiState().LogRules ? guiState().LogRules->GetLookupTable(field) : QString();
    });
}

TRuleControl::~TRuleControl()
{
    kest::setLogRuleLookupTableHook(nullptr);
    // The rules go while this object is still whole, since each holds a reference to it; their
    // destructors also clear guiState().LogRules where it points at them.
    rules_.clear();
    if (guiState().RuleControl == this) {
        guiState().RuleControl = nullptr;
    }
    // Detail first, then master, the reverse of opening. Each close has its own try, so that a
    // failure in one does not skip the other, and because an exception leaving a destructor would
    // end the program.
    for (TTable* table : {rulesReqTable_.get(), rulesTable_.get()}) {
        try {
            table->Close();
        } catch (...) {
            // A table that cannot reach its server any more is going all the same.
        }
    }
}

TRules& TRuleControl::GetRules(TDataSet& DataSet)
{
    const QString name = RulesTableName(DataSet);
    for (const auto& rules : rules_) {
        if (rules->TableName.compare(name, Qt::CaseInsensitive) == 0) {
            return *rules;
        }
    }
    // The new object has an empty TableName until its LoadRules runs, and the search above goes by
    // that name. Call LoadRules before asking for the same table again, or a second object is
    // made.
    rules_.push_back(std::make_unique<TRules>(*this));
    return *rules_.back();
}

// ---------------------------------------------------------------- TRules

TRules::TRules(TRuleControl& Owner) : owner_(Owner) {}

TRules::~TRules()
{
    if (guiState().LogRules == this) {
        guiState().LogRules = nullptr;
    }
}

void TRules::LoadRules(TDataSet& DataSet, QWidget* Form)
{
    this->Form = Form;
    const kest::db::DisabledControls quiet(DataSet);
    const auto* filter = dynamic_cast<const TFilterTable*>(&DataSet);
    // Set afresh on each load, since ApplyToForm and ApplyFieldLabels find the key column and its
    // label through the cache.
    TableCache = filter ? filter->TableCache : nullptr;
    TableName = RulesTableName(DataSet).toUpper();
    // The rules are read once per object; a later call, such as for a new window, only binds and
    // applies. Setting Loaded to false makes the next call read them again.
    if (!Loaded) {
        Clear();
        // Binding comes before reading, because LoadRuleInfo looks up the controls of the check
        // fields among those registered here.
        BindControls(DataSet);
        TTable& rules = owner_.RulesTable();
        // Equal start and end values limit the table to the rows of this one table name.
        rules.SetRange({TableName}, {TableName});
        for (rules.First(); !rules.Eof(); rules.Next()) {
            LoadRuleInfo(DataSet);
        }
        // Set only after the whole loop, so that an exception halfway leaves the rules unloaded
        // and the next call starts again from Clear.
        Loaded = true;
    } else {
        BindControls(DataSet);
    }
    ApplyToForm(DataSet);
}

void TRules::LoadRuleInfo(TDataSet& DataSet)
{
    TTable& rules = owner_.RulesTable();
    QString name = fieldValue(rules, fldFieldName);
    ConvertFieldName(name);
    // The record may already exist, made by BindControls for a field with a control; it is filled
    // in rather than replaced.
    PropRec& r = GetPropRec(name);
    r.Protected = fieldInt(rules, fldProtected);
    r.Calendar = fieldInt(rules, fldCalendar) > 0;
    r.CharCase = static_cast<unsigned char>(fieldInt(rules, fldCharCase));
    r.LookupTab = fieldValue(rules, fldLookupTab);
    r.Default = fieldValue(rules, fldDefault);
    r.Hint = fieldValue(rules, fldHint);
    r.Flags = fieldInt(rules, fldFlags);
    // The lowest bit decides: Flags 5 hides the field, Flags 4 does not.
    r.Hidden = (r.Flags & 1) != 0;

    TField* field = DataSet.FindField(name);
    const QString label = fieldValue(rules, fldLabel);
    if (!label.isEmpty()) {
        r.HasLabel = true;
        r.Label = label;
        if (field) {
            field->SetDisplayLabel(label);
        }
    } else {
        r.HasLabel = false;
        if (field) {
            // Without a label in the rule, one is made from the field name and taken into the
            // record, so that the controls show the same text as the field. HasLabel still tells
            // that it did not come from the rule.
            field->SetDisplayLabel(TFilterTable::FieldNameToLabel(field->FieldName()));
            r.Label = field->DisplayLabel();
        } else {
            TraceLine(QStringLiteral("Error"), QStringLiteral("Rule for Unknown Field ") + name);
        }
    }

    TTable& conditions = owner_.RulesReqTable();
    // Covers only the current rule's conditions, through the master link set up in the
    // constructor.
    for (conditions.First(); !conditions.Eof(); conditions.Next()) {
        MandRec m;
        m.Relation = fieldInt(conditions, fldRelation);
        m.MasterFld = fieldValue(conditions, fldMasterFld);
        ConvertFieldName(m.MasterFld);
        m.Value = fieldValue(conditions, fldValue);
        if (!m.MasterFld.isEmpty()) {
            m.MasterControl = FindControl(m.MasterFld);
            if (!DataSet.FindField(m.MasterFld)) {
                showIncorrectRule(QStringLiteral("An incorrect Property is in the rules file.\r"
                                                 "There is no database field named \"") +
                                  m.MasterFld + QStringLiteral("\"."));
            }
        }
        // The condition is kept even when its field is unknown or its MasterFld is empty; the
        // checks pass over the empty ones.
        r.Conditions.append(m);
    }
    r.Required = static_cast<short>(fieldInt(rules, fldRequired));
    // "Conditionally" without a condition can never apply, so 2 becomes 0 here.
    if (r.Required == 2 && r.Conditions.isEmpty()) {
        r.Required = 0;
    }
}

void TRules::Refresh(TDataSet& DataSet)
{
    BindControls(DataSet);
    ApplyToForm(DataSet);
}

void TRules::BindControls(TDataSet& DataSet)
{
    if (!Form) {
        return;
    }
    ClearControls();
    const QString ownName = RulesTableName(DataSet);
    // Takes in children at any depth, not just the form's own.
    for (QWidget* control : Form->findChildren<QWidget*>()) {
        TField* field = GetControlField(control);
        if (!field) {
            continue;
        }
        const QString name = field->FieldName().toUpper();
        // Controls of other tables on the same form are registered below as well, but only those
        // of this table get a rule record. A field without a rule thus has an empty record, which
        // lets ApplyToForm give its control a label, hint and access state.
        if (field->DataSet() && RulesTableName(*field->DataSet()).compare(ownName, Qt::CaseInsensitive) == 0) {
            PropRec& r = GetPropRec(name);
            // The window may have changed since the conditions were read, so their controls are
            // looked up anew. Where none is found, GetControlValue reads the field instead.
            for (MandRec& m : r.Conditions) {
                if (!m.MasterFld.isEmpty()) {
                    m.MasterControl = FindControl(m.MasterFld);
                }
            }
        }
        Controls.append({name, control});
    }
}

void TRules::ApplyToForm(TDataSet& DataSet)
{
    // The key column is at index 1 when the cache is InShared, else at 0. Its label comes from the
    // cache and overrides the rule's.
    const int keyIndex = TableCache && TableCache->InShared() ? 1 : 0;
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        TField* f = DataSet.Fields(i);
        const bool key = TableCache && f->Index() == keyIndex;
        if (key) {
            f->SetDisplayLabel(TableCache->GetFieldLabel());
        }
        QWidget* c = FindControl(f->FieldName());
        auto it = std::find_if(Props.begin(), Props.end(),
                               [&](const auto& p) { return p.first.compare(f->FieldName(), Qt::CaseInsensitive) == 0; });
        if (it == Props.end()) {
            continue;
        }
        PropRec& r = *it->second;
        if (key) {
            r.Label = f->DisplayLabel();
        }
        r.Control = c;
        // Has to precede ApplyAccessLevel below, which may lock the control; the first answer is
        // kept on the widget and returned on later passes.
        r.OrigReadOnly = c && originalReadOnly(c);
        if (!r.Label.isEmpty()) {
            f->SetDisplayLabel(r.Label);
        } else if (!key) {
            f->SetDisplayLabel(TFilterTable::FieldNameToLabel(f->FieldName()));
            r.Label = f->DisplayLabel();
        }
        if (!c) {
            continue;
        }
        if (isDataMemo(c)) {
            r.TabSheet = GetParentTabSheet(c);
        }
        if (isDataEdit(c)) {
            if (declares(c, "CharCase") && c->property("CharCase").toInt() != r.CharCase) {
                c->setProperty("CharCase", int(r.CharCase));
            }
            // A label marked as required differs by its star, so "*Name" is set back to "Name"
            // here; the star returns with the next MarkConditionalFields.
            if (QLabel* label = GetEditLabel(c); label && label->text() != r.Label) {
                label->setText(r.Label);
            }
            applyBaseHint(c, r);
        } else if (isDataMemo(c)) {
            QTabWidget* pages = nullptr;
            if (r.TabSheet && GetParentTabSheet(c, &pages)) {
                pages->setTabText(pages->indexOf(r.TabSheet), r.Label);
            }
            if (declares(c, "DisplayLabel")) {
                if (auto* label = qobject_cast<QLabel*>(c->property("DisplayLabel").value<QObject*>())) {
                    label->setText(r.Label);
                }
            }
            applyBaseHint(c, r);
        } else if (isDataCheckBox(c)) {
            if (!(Options & 1) && !r.Label.isEmpty() && caption(c) != r.Label) {
                setCaption(c, r.Label);
            }
            applyBaseHint(c, r);
        }
        // Comes after applyBaseHint, which must still see the designed tool tip the first time in
        // order to record it.
        if (!r.Hint.isEmpty()) {
            c->setToolTip(r.Hint);
        }
        // Last, since it needs the Control and OrigReadOnly set above.
        ApplyAccessLevel(r);
    }
}

void takeLogLabels(TDataSet& DataSet)
{
    if (guiState().LogRules) {
        guiState().LogRules->ApplyFieldLabels(DataSet);
    }
}

void TRules::ApplyFieldLabels(TDataSet& DataSet)
{
    const int keyIndex = TableCache && TableCache->InShared() ? 1 : 0;
    // Starts at the key column, so with a shared cache column 0 keeps its label and visibility.
    for (int i = keyIndex; i < DataSet.FieldCount(); ++i) {
        TField* f = DataSet.Fields(i);
        const PropRec* r = findProp(f->FieldName());
        if (!r) {
            continue;
        }
        if (!r->Label.isEmpty()) {
            f->SetDisplayLabel(r->Label);
        }
        // Only hides; a field hidden earlier is not shown again when its rule no longer says so.
        if (f->Visible() && r->Hidden) {
            f->SetVisible(false);
        }
    }
    // Done after the loop so that the cache's label wins over a rule for the key. The count test
    // makes keyIndex, at most 1, a valid index.
    if (TableCache && DataSet.FieldCount() > 1) {
        DataSet.Fields(keyIndex)->SetDisplayLabel(TableCache->GetFieldLabel());
    }
}

void TRules::ApplyAccessLevel(PropRec& R)
{
    if (!R.Control) {
        return;
    }
    // With Protected 1, a user of level 0 is locked out and one of level 1 is not; a user with
    // Rights 0 is locked out of every field.
    const bool protectedField =
        programState().Permissions.Level() < R.Protected || programState().Permissions.Rights() == 0;
    TField* field = GetControlField(R.Control);
    const bool locked = protectedField || (field && field->DataSet() && !field->DataSet()->CanModify());
    // A control read-only by design is left alone, so that sufficient rights do not open it for
    // editing.
    if (!R.OrigReadOnly) {
        SetControlReadOnly(R.Control, locked);
    }
    // The face must be kept before the colour is changed just below.
    if (locked && R.OrigReadOnly) {
        keepOriginalFace(R.Control);
    }
    // Three outcomes: locked gets the button face, free gets the window colour, and free but
    // read-only by design gets its kept face back, if one was kept.
    if (locked || !R.OrigReadOnly) {
        SetControlColor(R.Control, kest::winColor(locked ? kest::clBtnFace : kest::clWindow));
    } else {
        restoreOriginalFace(R.Control);
    }
}

void TRules::ApplyAccessLevels()
{
    for (auto& [name, r] : Props) {
        ApplyAccessLevel(*r);
    }
}

// ---------------------------------------------------------------- required fields

bool TRules::conditionHolds(TDataSet& dataSet, const MandRec& m, QString* message)
{
    QString text;
    TField* field = nullptr;
    GetControlValue(m.MasterControl, dataSet, m.MasterFld, text, field);
    if (message) {
        *message += QStringLiteral(" when the \r'") + field->DisplayLabel() + QStringLiteral("' field ");
    }
    // A check box is judged by its field's text, not by its state, and before the blank test: an
    // empty Value here means an empty field, not "not blank". Only the message speaks of the box
    // being checked.
    if (m.MasterControl && isDataCheckBox(m.MasterControl)) {
        if (message) {
            *message += static_cast<QCheckBox*>(m.MasterControl.data())->isChecked() ? QStringLiteral("is checked.")
                                                                                      : QStringLiteral("is not checked.");
        }
        return field->Text() == m.Value;
    }
    if (!m.Value.isEmpty()) {
        if (message) {
            *message += QStringLiteral("is equal to ") + m.Value + u'.';
        }
        // An exact, case-sensitive comparison with the text as cut by GetControlValue: Value
        // "Open" does not match "open".
        return text == m.Value;
    }
    if (message) {
        *message += QStringLiteral("is not blank.");
    }
    return !text.isEmpty();
}

// C must not be null, because the empty field name passed on is usable only with a control.
// RequiredMessage has meaning only after a true answer: a condition that fails leaves its text
// behind.
bool TRules::IsMissing(TDataSet& DataSet, QWidget* C, const PropRec& R)
{
    QString text;
    TField* field = nullptr;
    GetControlValue(C, DataSet, QString(), text, field);
    const QString label = field->DisplayLabel();
    // A small integer counts as empty at 0, whatever text is shown; the other types count as empty
    // when their text is.
    const bool empty = field->DataType() == ftSmallint ? field->AsInteger() == 0 : text.isEmpty();
    if (!empty) {
        return false;
    }
    switch (R.Required) {
    case 1:
        RequiredMessage = QStringLiteral("The '") + label + QStringLiteral("' field is required.");
        return true;
    case 2:
        // One condition that holds is enough. The message is begun anew for each, so it ends up
        // naming the one that decided.
        for (const MandRec& m : R.Conditions) {
            RequiredMessage = QStringLiteral("The '") + label + QStringLiteral("' field is required");
            if (m.MasterFld.isEmpty()) {
                continue;
            }
            if (conditionHolds(DataSet, m, &RequiredMessage)) {
                return true;
            }
        }
        return false;
    default:
        return false;
    }
}

// Unlike IsMissing, this does not ask whether the field is empty, so a required field stays marked
// after it has been filled in.
bool TRules::IsRequiredNow(TDataSet& DataSet, QWidget* C, const PropRec& R)
{
    Q_UNUSED(C);
    switch (R.Required) {
    case 1:
        return true;
    case 2:
        // Marks follow the typing; a condition on a field this data set does
        // not have was reported when the rules were read and marks nothing.
        return std::any_of(R.Conditions.begin(), R.Conditions.end(), [&](const MandRec& m) {
            return !m.MasterFld.isEmpty() && DataSet.FindField(m.MasterFld) && conditionHolds(DataSet, m, nullptr);
        });
    default:
        return false;
    }
}

QWidget* TRules::FindMissingRequired(TDataSet& DataSet)
{
    RequiredMessage.clear();
    for (auto& [name, r] : Props) {
        // A field without a control on the window is not checked, as the user could not be led to
        // it.
        if (!r->Control) {
            continue;
        }
        QTabWidget* pages = nullptr;
        QWidget* sheet = r->TabSheet ? GetParentTabSheet(r->Control, &pages) : nullptr;
        if (IsMissing(DataSet, r->Control, *r)) {
            if (sheet) {
                // Brings the page to the front so that the returned control can be seen. The
                // search stops here, so pages of later fields keep the Tag they had.
                pages->setCurrentWidget(sheet);
                sheet->setProperty("Tag", 1);
                pages->update();
            }
            return r->Control;
        }
        if (sheet) {
            sheet->setProperty("Tag", 0);
            pages->update();
        }
    }
    return nullptr;
}

void TRules::markControl(PropRec& r, bool required)
{
    QWidget* c = r.Control;
    // A check box carries its own caption, an edit has a label beside it, and a memo is marked on
    // its tab. A record without a control matches none of these and is left alone.
    if (c && isDataCheckBox(c)) {
        if (required) {
            setCaption(c, starred(caption(c)));
            setTextColour(c, maroon);
            // Tells MarkConditionalFields that there are marks to take away once editing ends.
            Marked = true;
        } else {
            setTextColour(c, navy);
            setCaption(c, unstarred(caption(c)));
        }
    } else if (QLabel* label = GetEditLabel(c)) {
        if (required) {
            Marked = true;
            setTextColour(label, maroon);
            label->setText(starred(label->text()));
        } else {
            setTextColour(label, Qt::black);
            label->setText(unstarred(label->text()));
        }
    } else if (r.TabSheet) {
        QTabWidget* pages = nullptr;
        if (!GetParentTabSheet(c, &pages)) {
            return;
        }
        const int index = pages->indexOf(r.TabSheet);
        r.TabSheet->setProperty("Tag", required ? 1 : 0);
        if (required) {
            Marked = true;
            pages->setTabText(index, starred(pages->tabText(index)));
        } else {
            pages->setTabText(index, unstarred(pages->tabText(index)));
            pages->update();
        }
    }
}

void TRules::MarkConditionalFields(TDataSet& DataSet)
{
    const bool editing = DataSet.State() == dsEdit || DataSet.State() == dsInsert;
    // Clears Marked on each way out when not editing. The first call after editing still finds it
    // set and runs the loop with required false, which removes the stars; calls after that return
    // early.
    struct EndMarks {
        TRules& rules;
        bool editing;
        ~EndMarks()
        {
            if (!editing) {
                rules.Marked = false;
            }
        }
    } endMarks{*this, editing};
    if (editing) {
        // The marks follow what the fields hold. A control's text that is no
        // value of its field (a word typed into a number) is its control's
        // to report, once, as the user leaves it or saves: refusing it here
        // too, on every change of focus, brought the refusal back each time
        // its box closed.
        try {
            DataSet.UpdateRecord();
        } catch (const EConvertError&) {
        }
    } else if (!Marked) {
        return;
    }
    for (auto& [name, r] : Props) {
        // Fields that are always required are marked here too, not just the conditional ones.
        const bool required = editing && r->Control && IsRequiredNow(DataSet, r->Control, *r);
        markControl(*r, required);
    }
}

void TRules::ApplyDefaults(TDataSet& DataSet)
{
    for (auto& [name, r] : Props) {
        if (r->Default.isEmpty()) {
            continue;
        }
        TField* field = DataSet.FindField(name);
        if (!field) {
            showIncorrectRule(QStringLiteral("An incorrect Default value is in the rules file: ") + name);
            continue;
        }
        // Only empty fields are filled, so a value already entered or copied in stays.
        if (field->Text().isEmpty()) {
            field->SetText(r->Default);
        }
    }
}

// ---------------------------------------------------------------- questions

const PropRec* TRules::findProp(const QString& fieldName) const
{
    for (const auto& [name, r] : Props) {
        if (name.compare(fieldName, Qt::CaseInsensitive) == 0) {
            return r.get();
        }
    }
    return nullptr;
}

QString TRules::GetLabel(const QString& FieldName) const
{
    const PropRec* r = findProp(FieldName);
    return r ? r->Label : QString();
}

bool TRules::HasCalendar(const QString& FieldName) const
{
    const PropRec* r = findProp(FieldName);
    return r && r->Calendar;
}

QString TRules::GetLookupTable(const QString& FieldName) const
{
    const PropRec* r = findProp(FieldName);
    return r ? r->LookupTab : QString();
}

void TRules::GetLookupTables(const QStringList* FieldFilter, QStringList& List) const
{
    List.clear();
    for (const auto& [name, r] : Props) {
        // Lower case before comparing, so "Clients" and "clients" make one entry.
        const QString table = r->LookupTab.toLower();
        if (table.isEmpty() || List.contains(table)) {
            continue;
        }
        if (FieldFilter && !FieldFilter->contains(name.toLower())) {
            continue;
        }
        List.append(table);
    }
    List.sort();
}

// The same rights test as in ApplyAccessLevel, but without asking whether the data set can be
// modified; keep the two in step.
bool TRules::IsProtected(const QString& FieldName) const
{
    const PropRec* r = findProp(FieldName);
    return r && (programState().Permissions.Level() < r->Protected || programState().Permissions.Rights() == 0);
}

unsigned char TRules::HasFlag(const QString& FieldName, int Mask) const
{
    // Flags 6 with Mask 4 gives 4; mask bits above the low byte always give 0.
    const PropRec* r = findProp(FieldName);
    return r ? static_cast<unsigned char>(r->Flags & Mask & 0xFF) : 0;
}

// Answers from the rule alone, without looking at current values; IsRequiredNow does that.
bool TRules::IsRequired(const QString& FieldName) const
{
    const PropRec* r = findProp(FieldName);
    return r && (r->Required == 1 || (r->Required == 2 && !r->Conditions.isEmpty()));
}

QWidget* TRules::FindControl(const QString& FieldName) const
{
    // When several controls show the same field, the first one registered is returned.
    for (const auto& [name, control] : Controls) {
        if (name.compare(FieldName, Qt::CaseInsensitive) == 0) {
            return control;
        }
    }
    return nullptr;
}

PropRec& TRules::GetPropRec(const QString& FieldName)
{
    const QString key = FieldName.toUpper();
    for (auto& [name, r] : Props) {
        if (name == key) {
            return *r;
        }
    }
    // The records are held by pointer, so references returned earlier stay valid when the vector
    // grows.
    Props.emplace_back(key, std::make_unique<PropRec>());
    return *Props.back().second;
}

// The rules themselves stay, so BindControls can attach them to another window.
void TRules::ClearControls()
{
    Controls.clear();
    for (auto& [name, r] : Props) {
        r->Control = nullptr;
    }
}

void TRules::Clear()
{
    // Loaded is left as it is, so a bare Clear does not make LoadRules read the rules again.
    // References from GetPropRec are invalid afterwards.
    Props.clear();
}
