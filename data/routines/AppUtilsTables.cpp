// The calculated-field helper's related tables (relationships, notes,
// attachments), the Rules and People lists, the lookup cache of a
// work-request field, the own-requests ranges of views and date texts.

#include "AppUtils.h"

#include "data/services/DataSeams.h"
#include "data/settings/ProgramState.h"
#include "data/routines/CheckedOpen.h"
#include "FieldRoutines.h"
#include "data/views/FilterQuery.h"
#include "data/views/FilterTable.h"
#include "data/services/GeneralUtils.h"
#include "data/settings/Globals.h"
#include "data/tables/FieldTags.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"

#include "platform/db/Driver.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QLocale>

namespace {

// The before-open event a window's data set answers: a filtered table's own
// one (which then applies its translations), else the data set's.
TDataSet::DataSetEvent& beforeOpenOf(TDataSet& ds)
{
    if (auto* ft = dynamic_cast<TFilterTable*>(&ds)) {
        return ft->BeforeOpen;
    }
    return ds.BeforeOpen;
}

// A table name may carry a file extension: "notes.dbf" gives "notes", and a name without a dot
// comes back whole.
QString firstNamePart(const QString& name)
{
    return name.section(QLatin1Char('.'), 0, 0);
}

// Tables pass through unchanged; the cast picks out the queries, which get the log database's name
// here.
void setQueryDatabase(TDataSet& ds)
{
    if (auto* q = dynamic_cast<TQuery*>(&ds)) {
        q->SetDatabaseName(LogDatabaseName);
    }
}

// "Default", "Private" or the profile file of a People record.
QString tabProfileText(const TDataSet& people)
{
    // A people set opened without the profile column gives empty text instead of raising.
    const TField* profile = people.FindField(fld_Profile);
    if (profile == nullptr) {
        return QString();
    }
    const QString text = profile->AsString();
    int type = kest::profileTypeOf(people);
    // The file name outranks the stored type: an empty profile, or any path ending in Default.qkp
    // in whatever case, reads as type 1 even when the type bits say 2.
    if (text.isEmpty() || QFileInfo(text).fileName().compare(QStringLiteral("Default.qkp"), Qt::CaseInsensitive) == 0) {
        type = 1;
    }
    if (type == 1) {
        return QStringLiteral("Default");
    }
    if (type == 2) {
        return QStringLiteral("Private");
    }
    // Types other than 1 and 2 show the stored profile text itself.
    return text;
}

} // namespace

// ---------------------------------------------------------------- relationships

void TMyAppUtils::SetupRelateTable(TDataSet& DataSet)
{
    // The handlers live in the data set and may run after this helper is destroyed. The QPointer
    // then reads null and the handler does nothing, where a captured "this" would dangle.
    QPointer<TMyAppUtils> self(this);
    // Three events work together: before the open the calculated fields are added, after it the
    // required columns are checked, and for a record CalcRelateFields fills the added fields.
    beforeOpenOf(DataSet) = [self](TDataSet& ds) {
        if (self) {
            self->RelateBeforeOpen(ds);
        }
    };
    DataSet.AfterOpen = [self](TDataSet& ds) {
        if (self) {
            self->BindRelateFields(ds);
        }
    };
    DataSet.OnCalcFields = [self](TDataSet& ds) {
        if (self) {
            self->CalcRelateFields(ds);
        }
    };
    setQueryDatabase(DataSet);
}

void TMyAppUtils::RelateBeforeOpen(TDataSet& DataSet)
{
    QPointer<TMyAppUtils> self(this);
    // Set again at each open, so a handler that was cleared or replaced since SetupRelateTable is
    // back before records are calculated.
    DataSet.OnCalcFields = [self](TDataSet& ds) {
        if (self) {
            self->CalcRelateFields(ds);
        }
    };
    // Calculated fields can only join a data set that already has field objects for its columns.
    // When none could be made, nothing is added and CalcRelateFields later finds neither target
    // field.
    if (ensureDataFields(DataSet, this)) {
        AddCalcField(DataSet, fld_Type_Desc, ftString, 20);
        AddCalcField(DataSet, fld_Rel_Title, ftString, 60);
    }
}

void TMyAppUtils::BindRelateFields(TDataSet& DataSet)
{
    // Called for the exception alone: FieldByName raises when the column is missing, and the
    // returned fields are dropped. CalcRelateFields looks them up again by name.
    DataSet.FieldByName(fld_OTHER_ID);
    DataSet.FieldByName(fld_Relation);
}

void TMyAppUtils::CalcRelateFields(TDataSet& DataSet)
{
    TField* typeDesc = DataSet.FindField(fld_Type_Desc);
    TField* title = DataSet.FindField(fld_Rel_Title);
    const TField* other = DataSet.FindField(fld_OTHER_ID);
    // Without the other request's ID or a table to look it up in there is nothing to show, and
    // without either target field the lookup would be wasted work.
    if (other == nullptr || LogLookup == nullptr || (typeDesc == nullptr && title == nullptr)) {
        return;
    }
    TTable& lookup = lookupTable();
    // The lookup table is opened on first need, so a window that shows no relationships does not
    // pay for it.
    if (!lookup.Active()) {
        // False: the index repair was offered and the program is ending.
        (void)OpenTableChecked(lookup);
    }
    // Moves the lookup table to the related request, whose title is read below. When that request
    // does not exist, both fields are left unset, the type text included.
    if (!lookup.FindKey({other->AsInteger()})) {
        return;
    }
    static const char* const kinds[] = {"Peer", "Parent", "Child", "Dependant"};
    const TField* relation = DataSet.FindField(fld_Relation);
    // A missing or null relation becomes -1, which lies outside the four names and so gives empty
    // text. Reading it as 0 would label the row "Peer".
    const int kind = relation != nullptr && !relation->IsNull() ? relation->AsInteger() : -1;
    if (typeDesc != nullptr) {
        // The stored number is the position in the names, so 2 shows "Child". The range test keeps
        // an unexpected number from reading past the array.
        typeDesc->SetAsString(kind >= 0 && kind <= 3 ? QString::fromLatin1(kinds[kind]) : QString());
    }
    if (title != nullptr) {
        title->SetValue(lookup.FieldByName(fld_Title)->Value());
    }
}

void TMyAppUtils::SelectRelations(TDataSet& DataSet, int RequestID, int Kind)
{
    if (auto* t = dynamic_cast<TTable*>(&DataSet)) {
        // The range needs an index of three parts: request, kind and a third number. Request 12
        // with kind 2 runs from {12, 2, -1} to {12, 2, 20000000}, so the third part is left open
        // between those bounds. The table is neither opened nor closed here.
        t->SetRange({RequestID, Kind, -1}, {RequestID, Kind, 20000000});
        return;
    }
    auto* q = dynamic_cast<TQuery*>(&DataSet);
    if (q == nullptr) {
        return;
    }
    // The statement is replaced on a closed query. Unlike the table branch, this one ends with the
    // data set open on the new rows.
    q->Close();
    q->SetDatabaseName(LogDatabaseName);
    // Table and column names cannot be bound as parameters, so they are joined into the text
    // through checkedName, while the two values go in as parameters.
    q->SetSQL(QStringLiteral("Select * from ") + kest::db::checkedName(tblLogRel) + QStringLiteral(" where ")
              + kest::db::checkedName(fld_ID) + QStringLiteral(" = :ID AND ") + kest::db::checkedName(fld_Relation)
              + QStringLiteral(" = :Kind"));
    q->ParamByName(QStringLiteral("ID")).SetValue(RequestID);
    q->ParamByName(QStringLiteral("Kind")).SetValue(Kind);
    q->Open();
}

// ---------------------------------------------------------------- notes

void TMyAppUtils::SetupNotesTable(TDataSet& DataSet)
{
    QPointer<TMyAppUtils> self(this);
    beforeOpenOf(DataSet) = [self](TDataSet& ds) {
        if (self) {
            self->NotesBeforeOpen(ds);
        }
    };
    // A static function that needs nothing from the helper, so unlike the before-open handler it
    // requires no QPointer guard.
    DataSet.OnCalcFields = &TMyAppUtils::CalcNotesFields;
    setQueryDatabase(DataSet);
}

void TMyAppUtils::NotesBeforeOpen(TDataSet& DataSet)
{
    if (ensureDataFields(DataSet, this)) {
        AddCalcField(DataSet, fld_Note_ID, ftInteger, 0);
    }
}

void TMyAppUtils::CalcNotesFields(TDataSet& DataSet)
{
    if (TField* f = DataSet.FindField(fld_Note_ID)) {
        // Numbers run backwards from the record's position: of 5 records the first gets 5 - 1 + 1
        // = 5 and the last 5 - 5 + 1 = 1. The number depends on the rows the set currently holds,
        // so a changed range or order changes it.
        f->SetAsInteger(DataSet.RecordCount() - DataSet.RecNo() + 1);
    }
}

// ---------------------------------------------------------------- attachments

void TMyAppUtils::SetupAttachTable(TDataSet* DataSet)
{
    // All three attachment handlers are static, so they keep working after the helper that
    // installed them is gone.
    if (DataSet == nullptr) {
        return;
    }
    DataSet->AfterOpen = &TMyAppUtils::AttachAfterOpen;
    beforeOpenOf(*DataSet) = &TMyAppUtils::AttachBeforeOpen;
    DataSet->OnCalcFields = &TMyAppUtils::CalcAttachFields;
}

void TMyAppUtils::AttachBeforeOpen(TDataSet& DataSet)
{
    // No helper is passed, since this function is static and has none.
    if (ensureDataFields(DataSet, nullptr)) {
        AddCalcField(DataSet, fld_Type_Desc, ftString, 20);
    }
}

void TMyAppUtils::AttachAfterOpen(TDataSet& DataSet)
{
    // A set without fields is let through; otherwise FieldByName raises when the type column is
    // missing.
    if (DataSet.FieldCount() > 0) {
        DataSet.FieldByName(fld_Type);
    }
}

void TMyAppUtils::CalcAttachFields(TDataSet& DataSet)
{
    const TField* type = DataSet.FindField(fld_Type);
    TField* desc = DataSet.FindField(fld_Type_Desc);
    if (type != nullptr && desc != nullptr) {
        // Only the value 1 means a copy; every other value is shown as a link.
        desc->SetAsString(type->AsInteger() == 1 ? QStringLiteral("Copied from: ") : QStringLiteral("Linked to: "));
    }
}

// ---------------------------------------------------------------- Rules and People lists

void TMyAppUtils::SetupRulesView(TDataSet& DataSet)
{
    TFilterTable* view = dynamic_cast<TFilterTable*>(&DataSet);
    // A filter query has no translations of its own here: they go to the table it stands for. That
    // pointer may be null, which the test below covers.
    if (auto* q = dynamic_cast<TFilterQuery*>(&DataSet)) {
        view = q->Table;
    }
    if (view != nullptr) {
        const QStringList translations = {
            fldProtected + QStringLiteral("=User\rAdmin\rSystem"),
            fldCharCase + QStringLiteral("=Mixed Case\rUppercase\rLowercase"),
            fldRequired + QStringLiteral("=Never\rAlways\rConditionally"),
            fldFlags + QStringLiteral("=\rHidden\rCannot Delete"),
        };
        for (const QString& line : translations) {
            const QString name = line.section(QLatin1Char('='), 0, 0);
            // Existing lines for the same field are removed first, whatever their case, so
            // repeated set-ups do not pile up duplicates. Lines for other fields stay.
            view->Translations.erase(std::remove_if(view->Translations.begin(), view->Translations.end(),
                                                    [&name](const QString& l) {
                                                        return l.section(QLatin1Char('='), 0, 0).compare(
                                                                   name, Qt::CaseInsensitive) == 0;
                                                    }),
                                     view->Translations.end());
            view->Translations << line;
        }
    }
    // The translations above are already in place at this point; a data set without columns just
    // gets no extra field or labels.
    if (!ensureDataFields(DataSet, nullptr)) {
        return;
    }
    const TField* label = DataSet.FindField(fldLabel);
    // As wide as the label column it copies from, or 20 characters when that column is absent.
    TField* current = AddCalcField(DataSet, fldCurrentLabel, ftString, label != nullptr ? label->Size() : 20);
    // The third column, or the last one when there are fewer: with 2 fields, the new one included,
    // min(2, 1) gives index 1.
    current->SetIndex(std::min(2, DataSet.FieldCount() - 1));
    current->SetDisplayLabel(QStringLiteral("Label"));
    current->SetVisible(true);
    HideField(DataSet, fldCalendar);
    const std::pair<const QString*, const char*> labels[] = {
        {&fldTableName, "Table"}, {&fldProtected, "Access Level"}, {&fldCharCase, "Text Case"},
        {&fldLabel, "New Label"}, {&fldRequired, "Required"}, {&fldDefault, "Default Value"},
        {&fldHint, "New Hint"}, {&fldLookupTab, "Lookup Table"}, {&fldFieldName, "Database Column"},
    };
    for (const auto& [name, text] : labels) {
        // Columns the data set does not have are passed over, so a partial selection is fine.
        if (TField* f = DataSet.FindField(*name)) {
            f->SetDisplayLabel(QString::fromLatin1(text));
        }
    }
}

void TMyAppUtils::CalcRulesFields(TDataSet& DataSet)
{
    if (dynamic_cast<TFilterTable*>(&DataSet) == nullptr) {
        return;
    }
    TField* current = DataSet.FindField(fldCurrentLabel);
    const TField* label = DataSet.FindField(fldLabel);
    const TField* fieldName = DataSet.FindField(fldFieldName);
    if (current == nullptr) {
        return;
    }
    QString text = label != nullptr ? label->AsString() : QString();
    // A rule without its own label shows one made from its column name. ConvertFieldName changes
    // its argument in place, so it works on a local copy and the record keeps the stored name.
    if (text.isEmpty() && fieldName != nullptr) {
        QString name = fieldName->AsString();
        ConvertFieldName(name);
        text = TFilterTable::FieldNameToLabel(name);
    }
    current->SetAsString(text);
}

void TMyAppUtils::SetupPeopleView(TDataSet& DataSet)
{
    DataSet.OnCalcFields = &TMyAppUtils::CalcPeopleFields;
    if (!ensureDataFields(DataSet, nullptr)) {
        return;
    }
    // The number worked out by CalcPeopleFields is there for code to read; the column itself stays
    // hidden.
    AddCalcField(DataSet, fld_User_Type, ftInteger, 0);
    HideField(DataSet, fld_User_Type);
    // The tab profile column tells the profile's name: only where the
    // person's private columns are read (the People editor) is it shown,
    // and there they stay hidden behind it.
    if (DataSet.FindField(fld_Profile) != nullptr) {
        TField* tabs = AddCalcField(DataSet, fld_Tab_Settings, ftString, 255);
        if (const TField* inactive = DataSet.FindField(fld_Inactive)) {
            // Takes the place of the inactive column, which moves along.
            tabs->SetIndex(inactive->Index());
        }
        tabs->SetVisible(true);
    }
    for (const QString& name : PrivatePeopleColumns()) {
        HideField(DataSet, name);
    }
}

void TMyAppUtils::CalcPeopleFields(TDataSet& DataSet)
{
    // Filled first, because the returns below end the function early for records whose user type
    // cannot be worked out or is settled at once.
    if (TField* tabs = DataSet.FindField(fld_Tab_Settings)) {
        tabs->SetAsString(tabProfileText(DataSet));
    }
    TField* userType = DataSet.FindField(fld_User_Type);
    const TField* inactive = DataSet.FindField(fld_Inactive);
    if (userType == nullptr || inactive == nullptr) {
        return;
    }
    // Tested before the Admin name, so an inactive Admin gets 1 and not 0.
    if (inactive->AsInteger() == 1) {
        userType->SetAsInteger(1);
        return;
    }
    const TField* perm = DataSet.FindField(fld_Perm);
    if (perm == nullptr) {
        return;
    }
    // Reads the first field by position, not by name. Whatever column stands at index 0 is
    // compared with "Admin", so moving another field to the front changes the result.
    if (DataSet.Fields(0)->AsString().compare(QStringLiteral("Admin"), Qt::CaseInsensitive) == 0) {
        userType->SetAsInteger(0);
    } else {
        // A group level below 0 gives 3, any other level 2. Together with the cases above the
        // values are 0 Admin, 1 inactive, 2 and 3 by permission group.
        userType->SetAsInteger(programState().Permissions.GetGroupLevel(perm->AsString()) < 0 ? 3 : 2);
    }
}

// ---------------------------------------------------------------- lookup caches and tables

TQuorTableCache* TMyAppUtils::GetFieldCache(const TDataSet& DataSet, const QString& FieldName)
{
    const TTable* table = dynamic_cast<const TTable*>(&DataSet);
    // A filter query is judged by the table behind it, so a view gets the same caches in both
    // modes.
    if (auto* q = dynamic_cast<const TFilterQuery*>(&DataSet)) {
        table = q->Table;
    }
    if (table == nullptr || table->TableName().compare(tblLog, Qt::CaseInsensitive) != 0 || !sharedLookupCache()) {
        return nullptr;
    }
    // The rule's lookup table comes first; People is the fallback for person fields. When no hook
    // is installed, a field counts as having no rule.
    QString lookup = kest::dataSeams().LogRuleLookupTableHook ? kest::dataSeams().LogRuleLookupTableHook(FieldName) : QString();
    if (lookup.isEmpty() && programState().PersonFields.contains(FieldName, Qt::CaseInsensitive)) {
        lookup = tblPeople;
    }
    return lookup.isEmpty() ? nullptr : sharedLookupCache()->GetTableCache(lookup);
}

TDataSet* TMyAppUtils::FindTable(const QString& Name) const
{
    // The notes table is tried first and wins if both names match.
    if (NotesTable && firstNamePart(NotesTable->TableName()).compare(Name, Qt::CaseInsensitive) == 0) {
        return NotesTable.get();
    }
    // The cast gives null both for a missing relationship set and for one that is a query, so in
    // neither case is there a match.
    if (auto* t = dynamic_cast<TTable*>(RelateSet);
        t != nullptr && firstNamePart(t->TableName()).compare(Name, Qt::CaseInsensitive) == 0) {
        return t;
    }
    return nullptr;
}

void TMyAppUtils::RefreshTables()
{
    for (TDataSet* ds : {RelateSet, static_cast<TDataSet*>(LogLookup)}) {
        // Only browsing sets are refreshed: closed ones have nothing to reload, and a record being
        // edited or inserted is left alone.
        if (ds != nullptr && ds->State() == dsBrowse) {
            ds->Refresh();
        }
    }
    if (NotesTable && NotesTable->State() == dsBrowse) {
        // Refreshed for the notes FindNote reads by their stored fields.
        // The record's calculated number would count the whole notes table
        // at every refresh; it is worked out when the table next moves (a
        // printout walking a request's notes).
        auto calc = std::exchange(NotesTable->OnCalcFields, nullptr);
        // The guard puts the handler back even when Refresh raises; otherwise the notes would lose
        // their numbers from then on.
        const auto restore = qScopeGuard([&] { NotesTable->OnCalcFields = std::move(calc); });
        NotesTable->Refresh();
    }
}

// ---------------------------------------------------------------- views

namespace kest {

int profileTypeOf(const TDataSet& People)
{
    const TField* field = People.FindField(fld_Profile_Type);
    // The mask 15 keeps the low four bits: a stored 18 (binary 10010) gives 2, while 16 gives 0
    // and so ends up as 1.
    const int type = field != nullptr ? GetFieldBits(*field, 15) : 0;
    // Records from before the profile types were stored hold 0: the default profile.
    return type == 0 ? 1 : type;
}

} // namespace kest

int GetIndexViewKind(const TTable& Table)
{
    const QString index = Table.IndexName();
    // The position in this array is the returned kind, so its order must match the numbers callers
    // expect.
    const QString* kinds[] = {&idx_OWNER_IDX, &idx_COWNER_IDX, &idx_CLOSER_IDX, &idx_PRI_IDX};
    for (int i = 0; i < 4; ++i) {
        if (!index.isEmpty() && index.compare(*kinds[i], Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    // Reached for an empty index name as well as for an unlisted one.
    return 4;
}

QString IndexOwnerField(const QString& IndexName)
{
    if (IndexName.isEmpty()) {
        return QString();
    }
    if (IndexName.compare(idx_OWNER_IDX, Qt::CaseInsensitive) == 0) {
        return fld_OWNER;
    }
    if (IndexName.compare(idx_COWNER_IDX, Qt::CaseInsensitive) == 0) {
        return fld_CO_OWNER;
    }
    if (IndexName.compare(idx_CLOSER_IDX, Qt::CaseInsensitive) == 0) {
        return fld_CLOSED_BY;
    }
    // The priority index also ends here: GetIndexViewKind knows it as 3, but it ranges over no
    // person.
    return QString();
}

void OpenOwnRange(TFilterTable& Table, QStringList& RangeLines)
{
    const QString field = IndexOwnerField(Table.IndexName());
    if (field.isEmpty()) {
        return;
    }
    // The user ID stands twice, as both ends of the range: field F and user ANN give "F=ANN=ANN".
    const QString line = field + u'=' + programState().LoginInfo.UserID + u'=' + programState().LoginInfo.UserID;
    if (RangeLines.isEmpty()) {
        RangeLines << line;
    } else {
        // Replaces whatever the first line held, including the "field==" form SaveOwnRange leaves.
        // Later lines are kept.
        RangeLines[0] = line;
    }
}

void SaveOwnRange(TFilterTable& Table, QStringList& RangeLines)
{
    // A view without a range line stays without one: opening it adds the
    // user's range anyway.
    const QString field = IndexOwnerField(Table.IndexName());
    if (!field.isEmpty() && !RangeLines.isEmpty()) {
        RangeLines[0] = field + QStringLiteral("==");
    }
}

namespace {

// The formats a date text is read in: the system's, then the engine's own
// field text (what a date field shows), so a shown date always reads back.
bool readsAsDate(const QString& text, bool withTime)
{
    // A quick refusal before the formats are tried: empty text, a leading space, a sign or a month
    // name all fail here. Only the digits 0 to 9 pass, not those of other scripts.
    if (text.isEmpty() || text.at(0) < u'0' || text.at(0) > u'9') {
        return false;
    }
    const QLocale locale;
    const QString dateFormats[] = {kest::systemDateFormat(), kest::db::formatSettings().shortDate};
    for (const QString& date : dateFormats) {
        QDateTime value;
        if (withTime) {
            // Seconds may be left out, as people type times.
            const QString times[] = {kest::systemTimeFormat(), locale.timeFormat(QLocale::ShortFormat),
                                     kest::db::formatSettings().longTime, QStringLiteral("h:mm AP"),
                                     QStringLiteral("H:mm:ss"), QStringLiteral("H:mm")};
            for (const QString& time : times) {
                // The whole text must fit the pattern, date, one space, then time. The first time
                // format that fits ends the search.
                value = locale.toDateTime(text, date + u' ' + time);
                if (value.isValid()) {
                    break;
                }
            }
        }
        // Reached for a plain date check, and also when no time format fitted. IsDateTimeText
        // therefore accepts a date alone and takes it as midnight.
        if (!value.isValid()) {
            const QDate d = locale.toDate(text, date);
            if (d.isValid()) {
                value = QDateTime(d, QTime(0, 0));
            }
        }
        if (value.isValid()) {
            // The first date format that reads the text decides. A value with serial 0 gives false
            // at once, without trying the second format.
            return kest::db::dateTimeToSerial(value) != 0;
        }
    }
    return false;
}

} // namespace

bool IsDateText(const QString& Text)
{
    return readsAsDate(Text, false);
}

bool IsDateTimeText(const QString& Text)
{
    return readsAsDate(Text, true);
}

void SetFieldShown(TDataSet& DataSet, const QString& FieldName, bool Shown)
{
    TField* f = DataSet.FindField(FieldName);
    if (f == nullptr) {
        return;
    }
    if (Shown) {
        // Clears just this bit and keeps the other tag bits. The field is not made visible here:
        // one hidden earlier stays hidden until something else shows it.
        f->SetTag(f->Tag() & ~kest::TagNeverShown);
    } else {
        f->SetTag(f->Tag() | kest::TagNeverShown);
        f->SetVisible(false);
    }
}
