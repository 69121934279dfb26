/*
 * Opens a table together with its view: key range, sort fields, conditions, title and translated
 * texts. SetActive is the main path: it opens the data set, rebinds what depends on the fields,
 * applies the range and then scans into KeyList when sortOrFilter_ is on. The range and
 * sort/filter switches can be set on a closed table; they are stored and the next SetActive(true)
 * acts on them. SetDormant closes and reopens the data set without giving up KeyList. Range,
 * Translations and OrigValues hold text lines named by the part before the first "=". AssignTable
 * copies a set-up from another table and leaves this one closed.
 */
#include "FilterTable.h"

#include "FilterQuery.h"
#include "data/services/MsgBox.h"
#include "data/tables/FieldTags.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorChangeHistory.h"

#include "platform/db/DisabledControls.h"
#include "platform/db/Field.h"
#include "platform/sys/Seams.h"

#include <QFileInfo>

namespace {

// The part before the first "="; a line without one is returned whole.
QString nameOfLine(const QString& line)
{
    return line.section(QLatin1Char('='), 0, 0);
}

} // namespace

TFilterTable::TFilterTable()
{
    // A list's far positions walk at most this many rows.
    SetAnchorSpacing(512);
    Filters.BindDataSet(this);
    // This fills the base class's hook, while the BeforeOpen called inside is this class's own
    // member of the same name. The translations come last, so their OnGetText replaces one the
    // owner's handler may have set on the same field.
    TDataSet::BeforeOpen = [this](TDataSet& ds) {
        if (BeforeOpen) {
            BeforeOpen(ds);
        }
        ApplyTranslations();
    };
}

TFilterTable::~TFilterTable()
{
    ClearSortList();
}

// ---------------------------------------------------------------- opening

bool TFilterTable::withholdsColumn(const QString& name) const
{
    // The folder and the extension are stripped from the table name and case is ignored, so a
    // People table is recognised however its file is named in the path.
    return !PrivateColumns && IsPrivatePeopleColumn(name)
           && QFileInfo(TableName()).completeBaseName().compare(tblPeople, Qt::CaseInsensitive) == 0;
}

// Does its work even when the table is already in the wanted state: SetActive(true) on an open
// table skips Open but still drops the key list, applies the range again and rescans.
void TFilterTable::SetActive(bool Value)
{
    BrowseID = QVariant();
    if (Value != TTable::Active()) {
        if (FieldCount() == 0) {
            RecreateFields();
        }
        Value ? Open() : Close();
    }
    ClearCountCache();
    dormant_ = false;
    LastScanTime = QDateTime();
    KeyList.clear();
    ListPos = -1;
    // With OpenedByActive off, SetDormant can't reopen a table that was closed on purpose.
    if (!Value) {
        OpenedByActive = false;
        return;
    }
    afterOpen();
    if (!idFieldName_.isEmpty()) {
        IDField = FieldByName(idFieldName_);
    }
    if (IndexName().isEmpty() && !IndexFieldNames().isEmpty()) {
        IndexFieldList = IndexFieldNames();
    }
    // The range goes first, because the scan takes the records within it.
    if (rangeActive_) {
        applyRange();
    }
    if (sortOrFilter_) {
        Scan();
    }
    OpenedByActive = true;
}

void TFilterTable::dropUnknownSorts()
{
    // The remaining names keep their order, which is the order of precedence in the sort.
    Sorts.erase(std::remove_if(Sorts.begin(), Sorts.end(), [this](const QString& n) { return FindField(n) == nullptr; }),
                Sorts.end());
}

void TFilterTable::afterOpen()
{
    // Every field is there now, the calculated ones included.
    dropUnknownSorts();
    Filters.BindDataSet(this);
    MarkSortFilterFields(*this);
    // Looked up again after each opening, since RecreateFields may have replaced the field
    // objects. Without a configured name the first field serves; the pointer is null when the name
    // is unknown or there are no fields.
    IDField = idFieldName_.isEmpty() ? (FieldCount() > 0 ? Fields(0) : nullptr) : FindField(idFieldName_);
}

// Puts an open table to sleep by closing it, and wakes it by opening it, while KeyList and ListPos
// stay as they are. It acts only on a table that SetActive opened.
void TFilterTable::SetDormant(bool Value)
{
    if (!OpenedByActive) {
        dormant_ = false;
        return;
    }
    // Equal values mean there is something to do: open (true) and to be dormant (true) closes,
    // closed (false) and to be woken (false) opens.
    if (TTable::Active() == Value) {
        if (FieldCount() == 0) {
            RecreateFields();
        }
        Value ? Close() : Open();
    }
    dormant_ = Value;
    if (TTable::Active()) {
        // The key list stays: a woken table needs no new scan.
        afterOpen();
        if (rangeActive_) {
            applyRange();
        }
    }
}

// ---------------------------------------------------------------- range

void TFilterTable::SetRangeActive(bool Value)
{
    // Stored even for a closed table; SetActive applies the range when it opens.
    rangeActive_ = Value;
    BrowseID = QVariant();
    if (!TTable::Active()) {
        return;
    }
    if (!Value) {
        CancelRange();
        return;
    }
    applyRange();
}

void TFilterTable::applyRange()
{
    kest::db::DisabledControls quiet(*this);
    ClearCountCache();
    struct Line {
        TField* field;
        QString start, end;
    };
    // All lines are resolved to fields before SetRangeStart, so an unknown name cancels the range
    // without leaving one half filled in.
    QList<Line> lines;
    for (const QString& line : Range) {
        const QString name = nameOfLine(line);
        // "CITY=A=M" gives the name CITY, the start "A" and the end "M". A further "=" stays in
        // the end value: "CITY=A=M=N" ends at "M=N". With "CITY=A" the end is empty.
        const QString rest = line.section(QLatin1Char('='), 1);
        TField* f = FindField(name);
        if (f == nullptr) {
            ShowMsgBox(QStringLiteral("Invalid Table Description"), QStringLiteral("Invalid Field Name: ") + name, mtError, 0,
                       mbOK);
            CancelRange();
            return;
        }
        lines.append({f, rest.section(QLatin1Char('='), 0, 0), rest.section(QLatin1Char('='), 1)});
    }
    // The texts set after SetRangeStart are the lower bounds and those after SetRangeEnd the upper
    // ones; ApplyRange then puts both to use, so this order must stay.
    SetRangeStart();
    for (const Line& l : lines) {
        l.field->SetText(l.start);
    }
    SetRangeEnd();
    for (const Line& l : lines) {
        l.field->SetText(l.end);
    }
    ApplyRange();
}

void TFilterTable::AssignRange(const QStringList* List)
{
    // Only stores the lines, with null clearing them; an open table keeps its present range until
    // the range is applied again.
    Range = List != nullptr ? *List : QStringList();
}

// ---------------------------------------------------------------- view parts

bool TFilterTable::HasSort(const QString& FieldName) const
{
    return Sorts.contains(FieldName, Qt::CaseInsensitive);
}

void TFilterTable::RemoveSort(const QString& FieldName)
{
    // Walks downwards so that a removal doesn't shift entries still to be looked at; repeats of
    // the name go too, whatever their case.
    for (qsizetype i = Sorts.size() - 1; i >= 0; --i) {
        if (Sorts[i].compare(FieldName, Qt::CaseInsensitive) == 0) {
            Sorts.removeAt(i);
        }
    }
}

bool TFilterTable::HasFilter(const QString& FieldName) const
{
    int index = -1;
    return Filters.FindField(FieldName, index);
}

void TFilterTable::RemoveFilter(const QString& FieldName)
{
    Filters.DeleteField(FieldName);
}

void TFilterTable::SetTitle(const QString& Text)
{
    // Replaces all title lines with this one.
    TitleLines = QStringList{Text};
}

QString TFilterTable::GetTitle() const
{
    return TitleLines.value(0);
}

bool TFilterTable::GetViewChanged() const
{
    // RecordsChanged isn't counted here, nor does SetViewChanged touch it.
    return SortChanged || RecordSetChanged || ColumnsChanged || ConditionsChanged || TitleChanged;
}

void TFilterTable::SetViewChanged(bool Value)
{
    SortChanged = RecordSetChanged = ColumnsChanged = ConditionsChanged = TitleChanged = Value;
}

void TFilterTable::Reapply()
{
    if (!TTable::Active()) {
        return;
    }
    Refresh();
    // Both switches are worked out from the lists themselves: an empty Range turns the range off,
    // and no sorts and no conditions turn sort/filter mode off. The range comes before the scan
    // that the second call may start.
    SetRangeActive(!Range.isEmpty());
    SetSortOrFilter(!Sorts.isEmpty() || Filters.Count() > 0);
}

// True means that the view was scanned here; false means the refresh alone was enough or there is
// no sort or condition.
bool TFilterTable::RefreshView()
{
    const bool view = !Sorts.isEmpty() || Filters.Count() > 0;
    try {
        Refresh();
    } catch (...) {
        if (view) {
            // The key list is rebuilt even though the refresh failed, before the caller gets the
            // exception.
            SetSortOrFilter(true);
        }
        throw;
    }
    // SetActive leaves LastScanTime null, so a view not scanned since then is caught here, as is
    // one whose sort/filter mode is off.
    if (view && (!LastScanTime.isValid() || !sortOrFilter_)) {
        SetSortOrFilter(true);
        return true;
    }
    return false;
}

void TFilterTable::SetSortOrFilter(bool Value)
{
    // Turning the mode off keeps KeyList as it is; only the counts and moves stop going by it.
    sortOrFilter_ = Value;
    if (Value && TTable::Active()) {
        Scan();
    }
}

int TFilterTable::RecNum()
{
    // KeyList counts even while the data set is closed, so a dormant view still reports its
    // records.
    if (sortOrFilter_) {
        return int(KeyList.size());
    }
    return TTable::Active() ? RecordCount() : 0;
}

int TFilterTable::RecNumAtMost(int Limit)
{
    if (sortOrFilter_) {
        return std::min(int(KeyList.size()), Limit);
    }
    return TTable::Active() ? RecordCountAtMost(Limit) : 0;
}

int TFilterTable::KnownRecNum()
{
    if (sortOrFilter_) {
        return int(KeyList.size());
    }
    return TTable::Active() ? KnownRecordCount() : 0;
}

// ---------------------------------------------------------------- fields

void TFilterTable::SetFieldsVisible(TDataSet& DataSet, bool Visible)
{
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        TField* f = DataSet.Fields(i);
        switch (f->DataType()) {
        case ftString:
        case ftSmallint:
        case ftWord:
        case ftBoolean:
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftDate:
        case ftTime:
        case ftDateTime:
            f->SetVisible(Visible);
            break;
        case ftInteger:
            // The first field stays visible when it is an integer, even when hiding: with Visible
            // false, field 0 is shown and an integer field 3 is not.
            f->SetVisible(Visible || i == 0);
            break;
        case ftAutoInc:
            f->SetVisible(true);
            break;
        default:
            // Other types, such as BLOBs and memos, stay hidden even when Visible is true.
            f->SetVisible(false);
            break;
        }
    }
}

void TFilterTable::MoveKeyFieldsFirst()
{
    UpdateIndexDefs();
    if (IndexDefs().Count() == 0) {
        return;
    }
    const QStringList names = IndexDefs().Items(0).FieldList();
    // Placing the fields in ascending order keeps those already placed where they are: with fields
    // A, B, C, D and an index on D, B the order becomes D, A, B, C and then D, B, A, C.
    for (int i = 0; i < names.size(); ++i) {
        if (TField* f = FindField(names[i])) {
            f->SetIndex(i);
        }
    }
}

void TFilterTable::RecreateFields()
{
    ClearFields();
    // The definitions are read afresh before the fields are made from them; CreateFieldsFor reads
    // them only when there are none.
    FieldDefs().Update();
    CreateFieldsFromDefs();
    for (int i = 0; i < FieldCount(); ++i) {
        if (Fields(i)->DataType() == ftFloat) {
            Fields(i)->SetPrecision(2);
        }
    }
}

void TFilterTable::CreateFieldsFor(TTable& Other)
{
    if (Other.FieldDefs().Count() == 0) {
        Other.FieldDefs().Update();
    }
    Other.ClearFields();
    Other.CreateFieldsFromDefs();
}

void TFilterTable::CopyFieldLayout(TDataSet& Dest, TDataSet& Source, bool All)
{
    for (int i = 0; i < Source.FieldCount(); ++i) {
        TField* s = Source.Fields(i);
        TField* d = Dest.FindField(s->FieldName());
        if (d == nullptr) {
            continue;
        }
        d->SetDisplayLabel(s->DisplayLabel());
        if (All) {
            // Dest may have fewer fields, so the position is capped: position 9 in a set of 5
            // fields becomes 4.
            d->SetIndex(std::min(s->Index(), Dest.FieldCount() - 1));
            d->SetVisible(s->Visible());
            d->SetDisplayWidth(s->DisplayWidth());
        }
    }
}

QString TFilterTable::FieldNameToLabel(const QString& Name)
{
    // "_HOME_PHONE" becomes "Home Phone" and "Z_DESC_" becomes "Description". Only one prefix is
    // taken off, so "_Z_CODE" becomes "Z Code".
    QString n = Name;
    if (n.startsWith(QLatin1Char('_'))) {
        n.remove(0, 1);
    } else if (n.startsWith(QStringLiteral("Z_"), Qt::CaseInsensitive)) {
        n.remove(0, 2);
    }
    if (n.endsWith(QLatin1Char('_'))) {
        n.chop(1);
    }
    QStringList words = n.split(QLatin1Char('_'));
    for (QString& w : words) {
        if (!w.isEmpty()) {
            w = w.left(1).toUpper() + w.mid(1).toLower();
        }
    }
    const QString label = words.join(QLatin1Char(' '));
    // Compares the whole label: "JOB_DESC" stays "Job Desc".
    if (label == QStringLiteral("Desc")) {
        return QStringLiteral("Description");
    }
    if (label == QStringLiteral("Mi")) {
        return QStringLiteral("MI");
    }
    return label;
}

QString TFilterTable::DefaultFieldLabel(const TField& Field) const
{
    return FieldNameToLabel(Field.DisplayLabel());
}

bool TFilterTable::IsViewField(const TField& Field)
{
    return (Field.Tag() & kest::TagViewFields) != 0;
}

void TFilterTable::MarkSortFilterFields(TDataSet& DataSet)
{
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        TField* f = DataSet.Fields(i);
        // Drops the marks of an earlier view but keeps TagNeverShown; the sort and condition marks
        // must be added after this loop.
        f->SetTag(f->Tag() & kest::TagNeverShown);
    }
    for (const QString& name : Sorts) {
        if (TField* f = DataSet.FindField(name)) {
            f->SetTag(f->Tag() | kest::TagSortField);
        }
    }
    Filters.TagFields();
}

void TFilterTable::ApplyTranslations()
{
    for (const QString& line : Translations) {
        TField* f = FindField(nameOfLine(line));
        if (f == nullptr) {
            continue;
        }
        // The texts are separated by carriage returns and chosen by the field's value, counted
        // from 0. With "Open" and "Closed", 0 shows "Open", 1 shows "Closed", and 2, a negative
        // number or null shows nothing.
        const QStringList texts = line.section(QLatin1Char('='), 1).split(QLatin1Char('\r'));
        // The handler holds its own copy of the texts, so a later change to Translations shows
        // only after ApplyTranslations runs again.
        f->OnGetText = [texts](TField& field, QString& text, bool) {
            text.clear();
            if (field.IsNull()) {
                return;
            }
            bool ok = false;
            const int n = field.Value().toInt(&ok);
            if (ok && n >= 0 && n < texts.size()) {
                text = texts[n];
            }
        };
        f->SetAlignment(taLeftJustify);
    }
}

// ---------------------------------------------------------------- original values

void TFilterTable::SetUseOrigValues(bool Value)
{
    // The list's existence is the switch itself. Setting true again keeps the values already
    // saved; setting false discards them.
    if (Value && OrigValues == nullptr) {
        OrigValues = std::make_unique<QStringList>();
    } else if (!Value) {
        OrigValues.reset();
    }
}

// The same text the change rows record, so a value the user did not change
// never reads as changed when the original values reach the change history.
QString TFilterTable::currentValueText(const TField& field) const
{
    QString text;
    FieldValueText(field, text);
    return text;
}

void TFilterTable::SaveOrigValues()
{
    if (OrigValues == nullptr) {
        return;
    }
    OrigValues->clear();
    for (int i = 0; i < FieldCount(); ++i) {
        const TField* f = Fields(i);
        // Memos are kept as text; other BLOB fields are left out, so origValueText finds nothing
        // for them.
        if (f->IsBlob() && f->DataType() != ftMemo) {
            continue;
        }
        OrigValues->append(f->FieldName() + QLatin1Char('=') + currentValueText(*f));
    }
}

void TFilterTable::ClearOrigValues()
{
    if (OrigValues != nullptr) {
        OrigValues->clear();
    }
}

bool TFilterTable::origValueText(const QString& fieldName, QString& text) const
{
    // Here text is left untouched, whereas a field that isn't in the list empties it; both return
    // false.
    if (OrigValues == nullptr) {
        return false;
    }
    for (const QString& line : *OrigValues) {
        if (nameOfLine(line).compare(fieldName, Qt::CaseInsensitive) == 0) {
            // Everything after the first "=" is the value, so "NOTE=a=b" gives back "a=b".
            text = line.section(QLatin1Char('='), 1);
            return true;
        }
    }
    text.clear();
    return false;
}

// ---------------------------------------------------------------- copying a set-up

void TFilterTable::AssignTable(TTable& Source)
{
    // Null for a plain table, which has no sorts, conditions, range lines or title to copy.
    auto* filterSource = dynamic_cast<TFilterTable*>(&Source);
    SetActive(false);
    rangeActive_ = false;
    Range.clear();
    SetDatabaseName(Source.DatabaseName());
    SetIndexName(Source.IndexName());
    SetMasterFields(Source.MasterFields());
    SetTableName(Source.TableName());
    SetExclusive(false);
    SetReadOnly(true);
    Sorts.clear();
    if (filterSource != nullptr) {
        Sorts = filterSource->Sorts;
        sortOrFilter_ = false;
        Translations = filterSource->Translations;
    }
    // A table is ordered either by a named index or by a list of index fields, so the list is
    // taken over only when there is no name.
    if (IndexName().isEmpty()) {
        SetIndexFieldNames(Source.IndexFieldNames());
    }
    ClearFields();
    FieldDefs().Update();
    CreateFieldsFromDefs();
    for (int i = 0; i < Source.FieldCount(); ++i) {
        TField* s = Source.Fields(i);
        TField* d = FindField(s->FieldName());
        if (d == nullptr && s->FieldKind() == fkData && withholdsColumn(s->FieldName())) {
            // A column this view never reads, though its source may.
            continue;
        }
        if (d == nullptr) {
            // Fields that the table's own definitions don't give, such as the source's calculated
            // ones, are made here with the source's kind.
            d = CreateField(s->FieldName(), s->DataType(), s->Size(), s->FieldKind());
        }
        // This table can have fewer fields than its source, so the position is capped: the
        // source's field 11 goes to place 9 among 10 fields.
        d->SetIndex(std::min(i, FieldCount() - 1));
        d->SetDisplayLabel(s->DisplayLabel());
        d->SetVisible(s->Visible());
        d->SetFieldKind(s->FieldKind());
        d->SetDisplayWidth(s->DisplayWidth());
        d->SetTag(s->Tag());
        d->OnGetText = s->OnGetText;
    }
    if (filterSource != nullptr) {
        // The base hook of a filter table captures that table, so copying it would run the
        // source's handler and translate the source's fields. Only the owner's handler is taken;
        // this table's own hook from the constructor stays in place.
        BeforeOpen = filterSource->BeforeOpen;
    } else {
        BeforeOpen = Source.TDataSet::BeforeOpen;
    }
    OnCalcFields = Source.OnCalcFields;
    SetAutoCalcFields(Source.AutoCalcFields());
    if (filterSource != nullptr) {
        Filters.Assign(filterSource->Filters);
        AssignRange(&filterSource->Range);
        // The switches are copied, the key list isn't: the next SetActive(true) applies the range
        // and scans for this table.
        rangeActive_ = filterSource->rangeActive_;
        sortOrFilter_ = filterSource->sortOrFilter_;
        TitleLines = filterSource->TitleLines;
        TableCache = filterSource->TableCache;
    }
}

QVector<qint64> TFilterTable::RecordsAhead(int Count, const QStringList& Fields)
{
    // A page read gives its own rows, whatever the view's order.
    if (!ShowsPageRow() && (SortOrFilter() || UseQuery())) {
        // The records that follow in the table aren't those that follow in KeyList or in a browse
        // by ID, so none are named.
        return {};
    }
    return TTable::RecordsAhead(Count, Fields);
}
