// View definitions: a filtered table's table, index, fields, sorts, range,
// conditions and title written to and read from INI sections.

#include "FilterTable.h"

#include "data/services/DataSeams.h"
#include "data/settings/IniMemo.h"
#include "data/tables/FieldTags.h"
#include "data/tables/KestDB.h"
#include "data/services/MsgBox.h"

#include "platform/db/Field.h"
#include "platform/sys/Exceptions.h"

namespace {

// Saves a table's view as a group of INI sections that share a prefix, and loads it back into the
// table. SetSectionPrefix fixes the section names held in the object, so it runs before reading,
// writing or erasing. SaveToIni has writeView rewrite the sections inside one locked change.
// LoadFromIni snapshots the current set-up, checks the table names, loads conditions, sorts, range
// and title through LoadViewParts, may open the table, then applies field order and labels through
// LoadFieldLayout. If reading throws, the snapshot is put back. ApplyFieldList later reapplies the
// field list that LoadFieldLayout left behind.
bool isBlobLike(TFieldType t)
{
    return t == ftBytes || t == ftVarBytes || t == ftAutoInc || t == ftBlob || t == ftMemo || t == ftGraphic ||
           t == ftUnknown;
}

// Table and database names in a view file are only trusted when they name
// one of the dictionary's tables in the program's own database.
void checkViewTable(const QString& table, const QString& database)
{
    // Both names must match, ignoring case; a known table name paired with another database is
    // refused as well.
    bool known = table.compare(tblLookups, Qt::CaseInsensitive) == 0 || AllTables.contains(table, Qt::CaseInsensitive);
    if (!known || database.compare(LogDatabaseName, Qt::CaseInsensitive) != 0) {
        throw ELogicError(QStringLiteral("The view names the table \"%1\" in the database \"%2\"; a view may name only "
                                         "the tables of this program's own database.")
                              .arg(table, database));
    }
}

// The table's set-up before a view is read, put back when reading fails.
struct ViewSnapshot {
    bool active = false;
    QString tableName, databaseName, indexName, indexFieldNames;
    QStringList sorts, range, title;
    // Null means that no field list existed, which differs from an empty list; ApplyFieldList does
    // nothing on null.
    std::unique_ptr<QStringList> fieldList;
    bool rangeActive = false, sortOrFilter = false;
    // Fields are remembered by name rather than by pointer, because RecreateFields runs before
    // they are restored.
    struct FieldState {
        QString name, label;
        bool visible;
        int index, tag;
    };
    QList<FieldState> fields;
};

} // namespace

// With the prefix "Main" the table section is "Main:Table"; with an empty prefix it is plain
// "Table". The names stay in the object until the next call, so a later direct use of the sections
// works on the last prefix set.
void TFilterTable::SetSectionPrefix(const QString& Prefix)
{
    viewPrefix_ = Prefix;
    const QString p = Prefix.isEmpty() ? QString() : Prefix + QLatin1Char(':');
    TableSection = p + QStringLiteral("Table");
    FieldsSection = p + QStringLiteral("Fields");
    SortsSection = p + QStringLiteral("Sorts");
    RangeSection = p + QStringLiteral("Range");
}

// Relies on SetSectionPrefix having run, and is meant to run inside WriteAll. Each section is
// erased before it is filled, so keys from an earlier save of the same view do not linger.
void TFilterTable::writeView(TIniMemo& Memo)
{
    // Erased once, before anything else is written: the range flag and the title lines further
    // down go into this same section and would be lost by a later erase.
    Memo.EraseSection(TableSection);
    Memo.WriteString(TableSection, QStringLiteral("TableName"), TableName());
    Memo.WriteString(TableSection, QStringLiteral("DatabaseName"), DatabaseName());
    Memo.WriteInteger(TableSection, QStringLiteral("TableType"), 0);
    // Just one of the two index keys is written. LoadFromIni mirrors this by reading
    // IndexFieldNames only when the index name is empty.
    if (!IndexName().isEmpty()) {
        Memo.WriteString(TableSection, QStringLiteral("IndexName"), IndexName());
    } else {
        Memo.WriteString(TableSection, QStringLiteral("IndexFieldNames"), IndexFieldNames());
    }
    Memo.WriteBool(TableSection, QStringLiteral("SortOrFilter"), sortOrFilter_);

    Memo.EraseSection(FieldsSection);
    if (!(iniOptions_ & excludeFields)) {
        for (int i = 0; i < FieldCount(); ++i) {
            const TField* f = Fields(i);
            // The state is 1 for shown, 2 for never shown and 0 for hidden. Visibility is tested
            // first, so a visible scalar field is written as 1 even if it carries TagNeverShown,
            // while a visible non-scalar field without the tag becomes 0.
            QChar state = QLatin1Char('0');
            if (f->Visible() && isScalarType(f->DataType())) {
                state = QLatin1Char('1');
            } else if (f->Tag() & kest::TagNeverShown) {
                state = QLatin1Char('2');
            }
            // A visible field City labelled "Home town" gives the key City with the value "1=Home
            // town", which LoadFieldLayout reads back as the line "City=1=Home town".
            Memo.WriteString(FieldsSection, f->FieldName(), state + QLatin1Char('=') + f->DisplayLabel());
        }
    }
    // Like the other parts, excluded conditions are erased: an older
    // view's conditions must not come back with this one.
    if (!(iniOptions_ & excludeFilters)) {
        SaveFilters(Filters, Memo, viewPrefix_);
    } else {
        EraseFilters(Memo, viewPrefix_);
    }
    Memo.EraseSection(SortsSection);
    if (!(iniOptions_ & excludeSorts)) {
        // The sort names are stored as keys with empty values, since LoadViewParts reads back only
        // the key names.
        for (const QString& s : Sorts) {
            Memo.WriteString(SortsSection, s, QString());
        }
    }
    Memo.EraseSection(RangeSection);
    if (!(iniOptions_ & excludeRanges)) {
        // The handler gets a copy, so adjusting the lines for storage leaves the table's own Range
        // as it was.
        QStringList lines = Range;
        if (BeforeIniSaveRange) {
            BeforeIniSaveRange(*this, lines);
        }
        Memo.WriteBool(TableSection, QStringLiteral("Range"), rangeActive_);
        for (const QString& line : lines) {
            // Only the first equals sign splits the line: "A=1=2" becomes key A with value "1=2".
            Memo.WriteString(RangeSection, line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
        }
    }
    if (!(iniOptions_ & excludeTitle)) {
        Memo.WriteInteger(TableSection, QStringLiteral("TitleLines"), int(TitleLines.size()));
        for (int i = 0; i < TitleLines.size(); ++i) {
            Memo.WriteString(TableSection, QStringLiteral("TitleLine.%1").arg(i), TitleLines[i]);
        }
    }
}

// Returns false after a message box for a null Memo or a caught Exception, so the caller need not
// report the failure again.
bool TFilterTable::SaveToIni(TIniMemo* Memo, const QString& Prefix)
{
    if (Memo == nullptr) {
        ShowMsgBox(QStringLiteral("Cannot Save"), QStringLiteral("Null ini file pointer."), mtError, 0, mbOK);
        return false;
    }
    SetSectionPrefix(Prefix);
    try {
        // One change of the file under its writers' lock: the view's sections
        // are rewritten on the file as it is now, so other programs' keys and
        // views stay, and a failure half-way leaves the old file whole.
        Memo->WriteAll([&] { writeView(*Memo); });
        return true;
    } catch (const Exception& e) {
        ShowMsgBox(QStringLiteral("Cannot Save"),
                   QStringLiteral("Unable to save table: ") + DatabaseName() + TableName() + QLatin1Char('\r') +
                       QStringLiteral("File: ") + Memo->FileName + QLatin1Char('\r') + e.Message,
                   mtError, 0, mbOK);
        return false;
    }
}

// Returns true once the view is in place. On a caught Exception it shows a message, restores the
// earlier set-up and returns false.
bool TFilterTable::LoadFromIni(TIniMemo& Memo, const QString& Prefix, TDataSet* LabelSource, int OpenMode)
{
    SetSectionPrefix(Prefix);
    // Everything is captured before Close and before the first setter, while the table still
    // describes the old view.
    ViewSnapshot before;
    before.active = TTable::Active();
    before.tableName = TableName();
    before.databaseName = DatabaseName();
    before.indexName = IndexName();
    before.indexFieldNames = IndexFieldNames();
    before.sorts = Sorts;
    before.range = Range;
    before.title = TitleLines;
    before.rangeActive = rangeActive_;
    before.sortOrFilter = sortOrFilter_;
    if (FieldList != nullptr) {
        before.fieldList = std::make_unique<QStringList>(*FieldList);
    }
    for (int i = 0; i < FieldCount(); ++i) {
        const TField* f = Fields(i);
        before.fields.append({f->FieldName(), f->DisplayLabel(), f->Visible(), f->Index(), f->Tag()});
    }
    TFilterList filters;
    filters.Assign(Filters);
    try {
        if (TTable::Active()) {
            Close();
        }
        const QString table = Memo.ReadString(TableSection, QStringLiteral("TableName"));
        const QString database = Memo.ReadString(TableSection, QStringLiteral("DatabaseName"));
        SetTableName(table);
        SetDatabaseName(database);
        if (kest::dataSeams().FilterTableDatabaseHook) {
            kest::dataSeams().FilterTableDatabaseHook(*this);
        }
        // The check comes after the hook and reads the names back from the table, so it judges
        // what the hook left there and not just what the INI text said.
        checkViewTable(TableName(), DatabaseName());
        QString index = Memo.ReadString(TableSection, QStringLiteral("IndexName"));
        if (kest::dataSeams().FilterTableIndexNameHook) {
            kest::dataSeams().FilterTableIndexNameHook(index);
        }
        SetIndexName(index);
        if (IndexName().isEmpty()) {
            SetIndexFieldNames(Memo.ReadString(TableSection, QStringLiteral("IndexFieldNames")));
        }
        // Existing field objects are kept when the view names the same table, ignoring case.
        if (table.compare(before.tableName, Qt::CaseInsensitive) != 0 || FieldCount() == 0) {
            RecreateFields();
        }
        // Cleared before LoadViewParts, so a part excluded by iniOptions_ ends up empty instead of
        // keeping the previous view's content. TitleLines is not cleared here: with excludeTitle
        // set, the current title stays.
        sortOrFilter_ = false;
        rangeActive_ = false;
        Range.clear();
        Sorts.clear();
        Filters.FreeItems();
        LoadViewParts(Memo, Prefix);
        // Only the value 2 opens the table here. The conditions, sorts and range are already
        // loaded by then, so they are in place for the open.
        if (OpenMode == 2) {
            SetActive(true);
        }
        // Comes after the open because calculated fields are made at that point, and the layout
        // looks its fields up by name.
        LoadFieldLayout(Memo, Prefix, *this);
        if (LabelSource != nullptr) {
            CopyFieldLayout(*this, *LabelSource, false);
        }
        return true;
    } catch (const Exception& e) {
        ShowMsgBox(QStringLiteral("Cannot Read"),
                   QStringLiteral("Unable to read table information: ") + QLatin1Char('\r') + QStringLiteral("File: ") +
                       Memo.FileName + QLatin1Char('\r') + e.Message,
                   mtError, 0, mbOK);
        if (TTable::Active()) {
            Close();
        }
        SetTableName(before.tableName);
        SetDatabaseName(before.databaseName);
        SetIndexName(before.indexName);
        if (before.indexName.isEmpty()) {
            SetIndexFieldNames(before.indexFieldNames);
        }
        Sorts = before.sorts;
        Range = before.range;
        TitleLines = before.title;
        rangeActive_ = before.rangeActive;
        sortOrFilter_ = before.sortOrFilter;
        Filters.FreeItems();
        Filters.Assign(filters);
        // Moves a null pointer back as well, so a table that had no field list has none again.
        FieldList = std::move(before.fieldList);
        if (!before.tableName.isEmpty()) {
            RecreateFields();
            for (const ViewSnapshot::FieldState& s : before.fields) {
                if (TField* f = FindField(s.name)) {
                    f->SetDisplayLabel(s.label);
                    f->SetVisible(s.visible);
                    f->SetTag(s.tag);
                }
            }
            // A second pass in the saved order, because moving one field shifts others. If A, B, C
            // must become C, A, B, C goes to 0 first, then A to 1 and B to 2, and no later move
            // disturbs an earlier one. The minimum keeps the index in range if fewer fields exist
            // now.
            for (const ViewSnapshot::FieldState& s : before.fields) {
                if (TField* f = FindField(s.name)) {
                    f->SetIndex(std::min(s.index, FieldCount() - 1));
                }
            }
        }
        if (before.active) {
            SetActive(true);
        }
        return false;
    }
}

// Parts excluded by iniOptions_ are skipped and keep what the table holds at the time of the call.
void TFilterTable::LoadViewParts(TIniMemo& Memo, const QString& Prefix)
{
    SetSectionPrefix(Prefix);
    if (!(iniOptions_ & excludeFilters)) {
        Filters.LoadFromIni(Memo, Prefix);
    }
    if (!(iniOptions_ & excludeSorts)) {
        QStringList names;
        Memo.ReadSection(SortsSection, names);
        if (kest::dataSeams().FilterTableNamesHook) {
            kest::dataSeams().FilterTableNamesHook(names);
        }
        Sorts = names;
        // A closed view's calculated fields are made when it opens: its
        // sort names wait for the open to be checked (dropUnknownSorts).
        if (TTable::Active()) {
            dropUnknownSorts();
        }
    }
    if (!(iniOptions_ & excludeRanges)) {
        QStringList lines;
        Memo.ReadSectionValues(RangeSection, lines);
        if (kest::dataSeams().FilterTableLinesHook) {
            kest::dataSeams().FilterTableLinesHook(lines);
        }
        if (BeforeIniOpenRange) {
            BeforeIniOpenRange(*this, lines);
        }
        Range = lines;
        rangeActive_ = Memo.ReadBool(TableSection, QStringLiteral("Range"), false);
    }
    if (!(iniOptions_ & excludeTitle)) {
        TitleLines.clear();
        const int n = Memo.ReadCount(TableSection, QStringLiteral("TitleLines"), Memo.KeyCount(TableSection));
        for (int i = 0; i < n; ++i) {
            const QString line = Memo.ReadString(TableSection, QStringLiteral("TitleLine.%1").arg(i));
            // Empty lines are dropped, so a title saved as "A", "", "B" loads as two lines.
            if (!line.isEmpty()) {
                TitleLines << line;
            }
        }
    }
    // Evaluated last because it depends on the sorts and conditions just loaded. A view with two
    // sorts and no conditions gets false even when the stored flag is true.
    sortOrFilter_ = !Sorts.isEmpty() && Filters.Count() > 0 &&
                    Memo.ReadBool(TableSection, QStringLiteral("SortOrFilter"), false);
}

void TFilterTable::LoadFieldLayout(TIniMemo& Memo, const QString& Prefix, TDataSet& DataSet)
{
    SetSectionPrefix(Prefix);
    // Replaced even when the section has no lines: the list is then empty rather than null.
    FieldList = std::make_unique<QStringList>();
    QStringList lines;
    Memo.ReadSectionValues(FieldsSection, lines);
    if (kest::dataSeams().FilterTableLinesHook) {
        kest::dataSeams().FilterTableLinesHook(lines);
    }
    if (DataSet.FieldCount() == 0) {
        if (&DataSet == this) {
            RecreateFields();
        } else if (auto* table = dynamic_cast<TTable*>(&DataSet)) {
            CreateFieldsFor(*table);
        }
    }
    // With no stored lines the fields are shown; otherwise they start hidden and the loop shows
    // those with state 1, so a field the view does not name stays hidden.
    SetFieldsVisible(DataSet, lines.isEmpty());
    bool missing = false;
    for (int p = 0; p < lines.size(); ++p) {
        const QString name = lines[p].section(QLatin1Char('='), 0, 0).trimmed();
        // Splitting at the first equals sign each time keeps any further ones in the label:
        // "City=1=a=b" gives state 1 and label "a=b".
        const QString rest = lines[p].section(QLatin1Char('='), 1);
        const QString state = rest.section(QLatin1Char('='), 0, 0).trimmed();
        const QString label = rest.section(QLatin1Char('='), 1);
        // Recorded before the lookup, so names without a field are listed too. State 2 is stored
        // as "=0"; the never-shown mark lives only in the field's tag.
        FieldList->append(name.toLower() + (state == QLatin1String("1") ? QStringLiteral("=1") : QStringLiteral("=0")));
        TField* f = DataSet.FindField(name);
        if (f == nullptr) {
            missing = true;
            continue;
        }
        if (!label.isEmpty()) {
            f->SetDisplayLabel(label);
        }
        // Cleared first so that a mark left by an earlier view does not outlive a line whose state
        // is 0 or 1.
        f->SetTag(f->Tag() & ~kest::TagNeverShown);
        f->SetIndex(std::min(p, DataSet.FieldCount() - 1));
        if (state == QLatin1String("1")) {
            f->SetVisible(true);
        } else if (state == QLatin1String("2")) {
            f->SetVisible(false);
            f->SetTag(f->Tag() | kest::TagNeverShown);
        } else {
            f->SetVisible(false);
        }
    }
    // One name without a field is enough to give every field its default label, including those
    // labelled in the loop above.
    if (missing) {
        for (int i = 0; i < DataSet.FieldCount(); ++i) {
            DataSet.Fields(i)->SetDisplayLabel(DefaultFieldLabel(*DataSet.Fields(i)));
        }
    }
    MoveKeyFieldsFirst();
}

void TFilterTable::ApplyFieldList(bool ShowBlobs)
{
    if (FieldList == nullptr) {
        return;
    }
    int position = 0;
    for (const QString& entry : *FieldList) {
        TField* f = FindField(entry.section(QLatin1Char('='), 0, 0));
        if (f == nullptr) {
            continue;
        }
        const bool shown = entry.endsWith(QLatin1String("=1"));
        // The list can only allow a field, not force it: a memo listed as "=1" stays hidden unless
        // ShowBlobs is true, and one listed as "=0" stays hidden either way.
        f->SetVisible(shown && (!isBlobLike(f->DataType()) || ShowBlobs));
        // The position advances only for fields that were found, so unknown names leave no gaps in
        // the order.
        f->SetIndex(std::min(position++, FieldCount() - 1));
    }
    MoveKeyFieldsFirst();
}

// Removes the conditions as well as the four sections, and leaves the object's section names set
// to this Prefix.
void TFilterTable::EraseFromIni(TIniMemo& Memo, const QString& Prefix)
{
    SetSectionPrefix(Prefix);
    EraseFilters(Memo, Prefix);
    for (const QString& s : {TableSection, FieldsSection, SortsSection, RangeSection}) {
        Memo.EraseSection(s);
    }
}
