#include "LookupUtil.h"

#include "client/app/AppRoutines.h"
#include "client/app/ClientSeams.h"
#include "client/app/LookupTables.h"
#include "client/lookups/BadValueForm.h"
#include "client/lookups/LookupStore.h"
#include "controls/combos/KestComboEdit.h"
#include "controls/forms/QuorForm.h"
#include "data/gui/ControlUtils.h"
#include "data/gui/Rules.h"
#include "data/services/MsgBox.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorRevisions.h"
#include "data/tables/QuorTableCache.h"
#include "data/routines/AppUtils.h"
#include "data/routines/CheckedOpen.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QPointer>
#include <algorithm>
#include <exception>
#include <memory>

namespace {

// Help topics of the two refusals.
constexpr int NotInListHelp = 359;
constexpr int InactiveHelp = 158;

QString lookupErrorText(const std::exception& e)
{
    if (const auto* known = dynamic_cast<const Exception*>(&e)) {
        return known->Message;
    }
    return QString::fromLocal8Bit(e.what());
}

// Writes the text to the field when it differs, while the record is being
// edited (a record at rest shows the field's own text in the combo).
void storeText(TField* Field, const QString& Value)
{
    if (Field == nullptr || Field->Text() == Value) {
        return;
    }
    TDataSet* dataSet = Field->DataSet();
    if (dataSet != nullptr && (dataSet->State() == dsEdit || dataSet->State() == dsInsert)) {
        Field->SetAsString(Value);
    }
}

// What the user typed into a lookup combo, as it is looked up and stored:
// blanks around a word are no part of any entry.
QString typedValue(const TKestDBComboEdit& Combo)
{
    return Combo.text().trimmed();
}

// Writes the value checked for Combo to its field, a blank one as null, as
// an empty box does. A field that held it already sends no change, so the
// box is shown the field again itself: the blanks the user typed go, and
// are not written back when the record is posted.
void storeTyped(TKestDBComboEdit& Combo, TField* Field, const QString& Value)
{
    if (Field == nullptr) {
        return;
    }
    TDataSet* dataSet = Field->DataSet();
    const bool editing = dataSet != nullptr && (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
    if (!editing) {
        return;
    }
    if (Value.isEmpty()) {
        if (!Field->IsNull()) {
            Field->Clear();
        }
    } else {
        storeText(Field, Value);
    }
    if (Combo.text() != Field->Text()) {
        Combo.SyncText(true);
    }
}

// The value of the field in the snapshot; null when it has no entry.
QString snapshotValue(const QString& FieldName)
{
    if (FieldName.isEmpty()) {
        return QString();
    }
    const QString prefix = FieldName + QLatin1Char('=');
    for (const QString& line : clientState().LookupSnapshot) {
        if (line.startsWith(prefix, Qt::CaseInsensitive)) {
            return line.mid(prefix.size());
        }
    }
    return QString();
}

// The lookup combos of Form, in creation order, held so that a combo that
// goes away during a check (a window closed by a repair) is skipped.
QList<QPointer<TKestDBComboEdit>> combosOf(const QWidget& Form)
{
    QList<QPointer<TKestDBComboEdit>> combos;
    for (TKestDBComboEdit* combo : KestDBComboEditList()) {
        if (combo->TableCache() != nullptr && Form.isAncestorOf(combo)) {
            combos.append(combo);
        }
    }
    return combos;
}

void postPending(TTable& Table)
{
    if (Table.State() == dsEdit || Table.State() == dsInsert) {
        Table.Post();
    }
}

void cancelPending(TTable& Table)
{
    if (Table.State() == dsEdit || Table.State() == dsInsert) {
        Table.Cancel();
    }
}

// The repairs write the table, which the dialog offers only to users who
// may edit it; a repair reached another way asks again.
bool mayEdit(TQuorTableCache& Cache, const QString& Caption)
{
    if (CanEditLookupTable(Cache.Name())) {
        return true;
    }
    ShowMsgBox(Caption, QStringLiteral("You are not allowed to change the '") + Cache.GetTableLabel() +
                            QStringLiteral("' table."),
               mtInformation, 0, mbOK);
    return false;
}

void reportArchived(const QString& Value)
{
    ShowMsgBox(QStringLiteral("Cannot Add Value"), Value + QStringLiteral(" has been archvived by another user."),
               mtInformation, 0, mbOK);
}

// Opens the cache's physical table and runs the repair the user chose.
void runRepair(TLookupResult& Result, TField* Field, TKestDBComboEdit* Combo, QString& Value, const QString& TableName)
{
    TQuorTableCache* cache = sharedLookupCache() ? sharedLookupCache()->GetTableCache(TableName) : nullptr;
    if (cache == nullptr) {
        return;
    }
    const auto table = std::make_unique<TTable>();
    table->SetDatabaseName(LogDatabaseName);
    table->SetTableName(cache->PhysicalName());
    if (!OpenTableChecked(*table)) {
        return;
    }
    switch (Result) {
    case lvQuickAdd:
        QuickAddValue(*table, *cache, Field, Result, Value, Combo);
        break;
    case lvSetup:
        OpenLookupSetup(*table, *cache, Field, Result, Value, Combo);
        break;
    case lvMakeActive:
        MakeValueActive(*table, *cache, Field, Result, Value, Combo);
        break;
    default:
        break;
    }
    // The user may have spent a while in the dialog: stamps read ahead of it
    // are read again.
    if (TQuorRevisions* stamps = cache->Revisions()) {
        stamps->ForgetReadAhead();
    }
}

} // namespace

TLookupResult CheckLookupValue(TRules* Rules, TField* Field, TKestDBComboEdit* Combo, QString& Value)
{
    if (Combo != nullptr) {
        Field = GetControlField(Combo);
        Value = typedValue(*Combo);
    } else {
        Value = Value.trimmed();
    }
    if (Value.isEmpty()) {
        // Blanks alone are a blank value, which every lookup field allows.
        if (Combo != nullptr) {
            storeTyped(*Combo, Field, Value);
            Combo->LookupState = lvValid;
        }
        return lvValid;
    }
    const QString fieldName = Field != nullptr ? Field->FieldName() : QString();
    if (Rules != nullptr && !fieldName.isEmpty() && Rules->HasCalendar(fieldName) && IsDateText(Value)) {
        return lvValid;
    }
    QString tableName;
    if (Combo != nullptr) {
        tableName = Combo->TableCache() != nullptr ? Combo->TableCache()->Name() : QString();
    } else if (guiState().LogRules != nullptr && !fieldName.isEmpty()) {
        tableName = guiState().LogRules->GetLookupTable(fieldName);
    }
    if (tableName.isEmpty()) {
        return lvNotInList;
    }
    TLookupResult result = CheckValueInTable(tableName, Field, Combo, Value);
    if (result == lvQuickAdd || result == lvSetup || result == lvMakeActive) {
        runRepair(result, Field, Combo, Value, tableName);
        if (Combo != nullptr) {
            Combo->LookupState = result;
            if (result == lvValid) {
                storeTyped(*Combo, Field, Value);
            }
        }
    }
    return result;
}

namespace {

// The stamps of every table the combos about to be checked take values
// from, read in one statement instead of one each; what no check took is
// dropped when the checks end.
class StampsReadAhead {
public:
    explicit StampsReadAhead(const QList<QPointer<TKestDBComboEdit>>& Combos)
    {
        QStringList names;
        for (const QPointer<TKestDBComboEdit>& combo : Combos) {
            if (combo.isNull() || combo->text().isEmpty() || combo->TableCache() == nullptr) {
                continue;
            }
            TQuorRevisions* stamps = combo->TableCache()->Revisions();
            if (stamps == nullptr || (revisions_ != nullptr && stamps != revisions_)) {
                // Tables of different stamp owners are read one by one.
                revisions_ = nullptr;
                return;
            }
            revisions_ = stamps;
            names.append(combo->TableCache()->Name());
        }
        if (revisions_ != nullptr && names.size() > 1) {
            revisions_->ReadAhead(names);
        }
    }
    ~StampsReadAhead()
    {
        if (revisions_ != nullptr) {
            revisions_->ForgetReadAhead();
        }
    }
    StampsReadAhead(const StampsReadAhead&) = delete;
    StampsReadAhead& operator=(const StampsReadAhead&) = delete;

private:
    TQuorRevisions* revisions_ = nullptr;
};

} // namespace

bool ValidateLookupFields(TQuorForm& Form, const TShowLookupEvent& ShowLookup)
{
    const QList<QPointer<TKestDBComboEdit>> combos = combosOf(Form);
    const StampsReadAhead stamps(combos);
    for (const QPointer<TKestDBComboEdit>& combo : combos) {
        if (combo.isNull() || combo->text().isEmpty()) {
            continue;
        }
        QString value;
        if (CheckLookupValue(Form.FormInfo.Rules, nullptr, combo, value) == lvValid) {
            continue;
        }
        if (combo.isNull()) {
            return false;
        }
        if (ShowLookup) {
            ShowLookup(*combo);
        } else if (!combo->DroppedDown()) {
            combo->DropDown(ddRequested);
        }
        return false;
    }
    return true;
}

bool ValidateLookupControl(TQuorForm& Form, QWidget* Control)
{
    auto* combo = qobject_cast<TKestDBComboEdit*>(Control);
    if (combo == nullptr || combo->TableCache() == nullptr || combo->text().isEmpty()) {
        return true;
    }
    QString value;
    const bool valid = CheckLookupValue(Form.FormInfo.Rules, GetControlField(combo), combo, value) == lvValid;
    if (valid) {
        combo->update();
    }
    return valid;
}

void SnapshotLookupValues(QWidget& Form)
{
    clientState().LookupSnapshot.clear();
    for (const QPointer<TKestDBComboEdit>& combo : combosOf(Form)) {
        const TField* field = GetControlField(combo);
        if (field != nullptr && !field->Text().isEmpty()) {
            clientState().LookupSnapshot.append(field->FieldName() + QLatin1Char('=') + field->Text());
        }
    }
}

TLookupResult ClassifyLookupValue(const QString& TableName, QString& Value)
{
    if (TableName.isEmpty() || !sharedLookupCache()) {
        return lvNotInList;
    }
    TQuorTableCache* cache = sharedLookupCache()->GetTableCache(TableName);
    // Before a value is judged the stamp is read, whatever the time since
    // the last read: a value another program just added or retired counts.
    cache->EnsureCurrent();
    int mode = -1;
    QString text;
    cache->LookupKey(Value, mode, text);
    if (text.isEmpty()) {
        return lvNotInList;
    }
    Value = text;
    return mode != 0 ? lvInactive : lvValid;
}

TLookupResult CheckValueInTable(QString TableName, TField* Field, TKestDBComboEdit* Combo, QString& Value)
{
    if (Combo != nullptr) {
        TableName = Combo->TableCache() != nullptr ? Combo->TableCache()->Name() : QString();
        Field = GetControlField(Combo);
        Value = typedValue(*Combo);
        storeTyped(*Combo, Field, Value);
    }
    TLookupResult result = ClassifyLookupValue(TableName, Value);
    if (Combo != nullptr) {
        Combo->LookupState = result;
    }
    if (result == lvNotInList) {
        if (Combo != nullptr) {
            Combo->setFocus();
            result = AskBadValue(*Combo, NotInListHelp);
        }
    } else if (result == lvInactive) {
        const QString held = snapshotValue(Field != nullptr ? Field->FieldName() : QString());
        // Only the retired key the record held, as its table's index
        // compares keys: not another one the index keeps apart from it.
        const kest::db::KeyEquality same = sharedLookupCache()->GetTableCache(TableName)->SameKey();
        if (!held.isEmpty() && same(held, Value)) {
            result = lvValid;
        } else if (Combo != nullptr) {
            Combo->setFocus();
            result = AskBadValue(*Combo, InactiveHelp);
        }
    } else {
        result = lvValid;
    }
    if (Combo != nullptr) {
        // The combo keeps the outcome, not the classification: a retired
        // value the record was loaded with ends valid.
        Combo->LookupState = result;
        if (result == lvValid) {
            storeTyped(*Combo, Field, Value);
        }
    }
    return result;
}

TLookupResult AskBadValue(TKestDBComboEdit& Combo, int HelpContext)
{
    const TField* field = GetControlField(&Combo);
    const QString label = field != nullptr ? field->DisplayLabel() : QString();
    const QString table = Combo.TableCache() != nullptr ? Combo.TableCache()->Name() : QString();
    const TLookupResult result =
        ShowBadValue(typedValue(Combo), label, TLookupResult(Combo.LookupState), HelpContext, table);
    Combo.LookupState = result;
    if (result == lvNotInList) {
        Combo.DropDown(ddRequested);
    }
    return result;
}

void QuickAddValue(TTable& Table, TQuorTableCache& Cache, TField*, TLookupResult& Result, QString& Value,
                   TKestDBComboEdit*)
{
    if (!mayEdit(Cache, QStringLiteral("Cannot Add Value"))) {
        return;
    }
    try {
        postPending(Table);
        QString current = Value;
        switch (ClassifyLookupValue(Cache.Name(), current)) {
        case lvInactive:
            reportArchived(Value);
            return;
        case lvValid:
            // Another program added it meanwhile: the value is good as it is.
            Value = current;
            Result = lvValid;
            return;
        default:
            break;
        }
        Table.Insert();
        SetLookupKeyFields(Table, Cache, Value);
        Table.FieldByName(fld_Inactive)->SetAsInteger(0);
        if (Table.TableName().compare(tblPeople, Qt::CaseInsensitive) == 0) {
            Table.FieldByName(fld_Perm)->SetAsString(QStringLiteral("Guest"));
        }
        try {
            kest::lookups::PostLookupRow(Table, Cache);
        } catch (const EDBEngineError& e) {
            // Another program added the key after the check above, before
            // it renewed the stamp: what it added decides.
            if (e.ErrorCode() != kest::db::errc::KeyViolation) {
                throw;
            }
            Table.Cancel();
            Cache.ReloadRows();
            current = Value;
            const TLookupResult now = ClassifyLookupValue(Cache.Name(), current);
            if (now == lvValid) {
                Value = current;
                Result = lvValid;
                return;
            }
            if (now == lvInactive) {
                reportArchived(Value);
                return;
            }
            throw;
        }
        Result = lvValid;
    } catch (const std::exception& e) {
        cancelPending(Table);
        const QString message = lookupErrorText(e);
        TraceLine(QStringLiteral("Cannot Quick Add"), Cache.Name() + message);
        ShowMsgBox(QStringLiteral("Cannot Add Value"),
                   QStringLiteral("Could not add value: ") + Value + QStringLiteral("\r\r") + message, mtError, 0,
                   mbOK);
    }
}

void OpenLookupSetup(TTable&, TQuorTableCache& Cache, TField*, TLookupResult&, QString& Value, TKestDBComboEdit*)
{
    try {
        ShowLookupSetup(Cache.Name(), Value);
    } catch (const std::exception&) {
        // The record stays refused; the user may save again after setting up.
    }
}

void MakeValueActive(TTable& Table, TQuorTableCache& Cache, TField*, TLookupResult& Result, QString& Value,
                     TKestDBComboEdit*)
{
    const QString caption = QStringLiteral("Cannot Make Active");
    if (!mayEdit(Cache, caption)) {
        return;
    }
    try {
        postPending(Table);
        QString current = Value;
        if (ClassifyLookupValue(Cache.Name(), current) != lvInactive) {
            ShowMsgBox(caption, Value + QStringLiteral(" has been made active or deleted by another user."),
                       mtInformation, 0, mbOK);
            return;
        }
        if (!LocateLookupValue(Table, Cache, current)) {
            return;
        }
        Table.Edit();
        Table.FieldByName(fld_Inactive)->SetAsInteger(0);
        kest::lookups::PostLookupRow(Table, Cache);
        Value = current;
        Result = lvValid;
    } catch (const std::exception& e) {
        cancelPending(Table);
        const QString message = lookupErrorText(e);
        TraceLine(caption, Cache.Name() + message);
        ShowMsgBox(caption, QStringLiteral("Cannot  make value active: ") + Value + QStringLiteral("\r\r") + message,
                   mtError, 0, mbOK);
    }
}

bool FindLookupKey(TTable& Table, TQuorTableCache& Cache, const QString& Key, const QVariant& InactiveFlag)
{
    QVariantList key{InactiveFlag};
    if (Cache.InShared()) {
        key.append(Cache.Name());
    }
    key.append(Key);
    return Table.FindKey(key);
}

bool LocateLookupValue(TTable& Table, TQuorTableCache& Cache, const QString& Value)
{
    Table.SetIndexName(idx_ALL_IDX);
    Table.CancelRange();
    for (const QVariant& flag : {QVariant(1), QVariant(0), QVariant()}) {
        if (FindLookupKey(Table, Cache, Value, flag)) {
            return true;
        }
    }
    return false;
}

void SetLookupKeyFields(TTable& Table, TQuorTableCache& Cache, const QString& Value)
{
    if (Cache.InShared()) {
        Table.Fields(0)->SetAsString(Cache.Name());
        Table.Fields(1)->SetAsString(Value);
    } else {
        Table.Fields(0)->SetAsString(Value);
    }
}

bool IsLookupCombo(const QObject* Control)
{
    return qobject_cast<const TKestDBComboEdit*>(Control) != nullptr;
}
