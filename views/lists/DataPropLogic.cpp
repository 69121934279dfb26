/*
 * Holds the pending edits of a view's sorts, columns, record set and crosstab definition beside
 * the view, and writes them into it in Apply. Load has to succeed first, because the page methods
 * work on the table pointers it stores. A field offered on the Sorts or Columns page sits in
 * either the chosen list or the choices list, and an edit moves its entry between the two. The
 * changed flags and the Table page comparison then decide what Apply writes and which code it
 * reports. Apply takes a snapshot, writes, and calls Notify; an Exception on the way restores the
 * snapshot. With a crosstab, sorts and columns belong to the view while record set and conditions
 * belong to the crosstab's source; without one, both are the same table.
 */
#include "DataPropLogic.h"

#include "ConditionOutline.h"

#include "client/app/RecordSets.h"
#include "client/app/WindowMessages.h"
#include "data/settings/Globals.h"
#include "data/views/Crosstab.h"
#include "data/routines/AppUtils.h"
#include "data/routines/CheckedOpen.h"
#include "platform/db/Field.h"
#include "platform/sys/Exceptions.h"

#include <algorithm>

namespace {

const QString kRecordSetSentence =
    QStringLiteral("This selection determines the initial set of records displayed before filters are applied.");

// Ignores case. The sort is stable, so entries whose labels compare equal keep the order they had
// before the call.
void sortByLabel(QList<TFieldListEntry>& List)
{
    std::stable_sort(List.begin(), List.end(), [](const TFieldListEntry& a, const TFieldListEntry& b) {
        return a.Label.compare(b.Label, Qt::CaseInsensitive) < 0;
    });
}

// Reads the names through the field pointers, so it has to run while those fields still exist.
// Apply calls it before Notify for that reason.
QStringList namesOf(const QList<TFieldListEntry>& List)
{
    QStringList names;
    for (const TFieldListEntry& e : List) {
        names << e.Field->FieldName();
    }
    return names;
}

// The entries of the fields of DataSet named, in that order; names it no
// longer has are left out.
QList<TFieldListEntry> entriesOf(TDataSet& DataSet, const QStringList& Names)
{
    QList<TFieldListEntry> list;
    for (const QString& name : Names) {
        if (TField* f = DataSet.FindField(name)) {
            list.append({f->DisplayLabel(), f});
        }
    }
    return list;
}

} // namespace

// The parts of the view, its record-set table and the crosstab that Apply
// writes, taken before it starts so a failure can put them back.
struct TDataPropLogic::TSnapshot {
    struct FieldPlace {
        QString Name;
        bool Visible = false;
    };
    // The view's own sorts and state. Without a crosstab they repeat SourceSorts and
    // SourceSortOrFilter below, since view and record-set table are then one object.
    QStringList ViewSorts;
    bool ViewSortOrFilter = false;
    // The place in this list is the field's position in the view. Fields are kept by name because
    // the field objects may be replaced before the restore.
    QList<FieldPlace> Fields;
    bool SortChanged = false, ConditionsChanged = false, ColumnsChanged = false, RecordSetChanged = false;
    TFilterList Filters;
    QStringList SourceSorts;
    QString IndexName;
    QStringList Range;
    bool RangeActive = false;
    bool SourceSortOrFilter = false;
    // Filled for a crosstab only, like the three members after it. Its IncludeAllColumns is not
    // used: that setting is a bit in Options.
    TTableDef Definition;
    int Options = 0;
    QStringList CrossSorts;
    TFilterList CrossFilters;
};

QStringList TDataPropLogic::SummaryNames()
{
    return {QStringLiteral("Count"), QStringLiteral("Sum"), QStringLiteral("Average"), QStringLiteral("Minimum"),
            QStringLiteral("Maximum")};
}

QStringList TDataPropLogic::SummaryFieldNames()
{
    return {fld_Days_Open, fld_Act_Effort, fld_Est_Effort, fld_Rem_Effort, fld_Days_LEFT, fld_Days_Overdue};
}

QString TDataPropLogic::SortItemText(int Index, const QString& Label)
{
    return (Index == 0 ? QStringLiteral("Sort by") : QStringLiteral("then sort by")) + QStringLiteral("  \"") + Label +
           u'"';
}

// ---- loading ------------------------------------------------------------------

bool TDataPropLogic::Load(TFilterTable& View, TCrosstab* Crosstab, int Flags, const QStringList& DefaultColumns,
                          const QString& Title)
{
    // This may change which fields are visible, so it has to come before LoadPages, where
    // ReloadColumns splits the fields by visibility.
    if (Crosstab == nullptr && IsLogTable(&View)) {
        TMyAppUtils::ApplyLogFieldVisibility(View);
    }
    if (Crosstab != nullptr) {
        // Tested before any member is assigned, so a source that cannot be opened leaves the logic
        // with whatever it had loaded earlier.
        if (!OpenTableChecked(Crosstab->SourceDataSet())) {
            return false;
        }
        recordSetTable_ = &Crosstab->SourceDataSet();
    } else {
        recordSetTable_ = &View;
    }
    view_ = &View;
    crosstab_ = Crosstab;
    flags_ = Flags;
    defaultColumns_ = DefaultColumns;
    title_ = Title;
    CloseMode = cmAsk;
    // Record sets and the Table page are filled here and not in LoadPages, so a later call of
    // LoadPages alone leaves the selections on those two pages as they are.
    loadRecordSets();
    if (crosstab_ != nullptr) {
        loadTablePage();
    }
    LoadPages();
    return true;
}

// The entries hold pointers to the view's fields, so the lists are emptied together with the table
// pointers. Loaded() is false from here on.
void TDataPropLogic::Unload()
{
    view_ = nullptr;
    crosstab_ = nullptr;
    recordSetTable_ = nullptr;
    Conditions = nullptr;
    sorts_.clear();
    sortChoices_.clear();
    filterChoices_.clear();
    shown_.clear();
    columnChoices_.clear();
    crossFields_.clear();
    sumFields_.clear();
    CloseMode = cmNone;
    clearFlags();
}

void TDataPropLogic::fillChoices(QList<TFieldListEntry>& List, TFilterTable& DataSet, int MaxSize) const
{
    List.clear();
    FillFieldList(DataSet, List, MaxSize);
}

void TDataPropLogic::LoadPages()
{
    // The choices have to be complete before the sorts are added, because AddSortField takes its
    // entry out of them. A stored sort name that is not among the choices is skipped.
    fillChoices(sortChoices_, *view_, -1);
    sortByLabel(sortChoices_);
    sorts_.clear();
    // Sorts stored in a view whose sorting and filtering is switched off are not shown as sort
    // lines.
    if (view_->SortOrFilter()) {
        for (const QString& name : std::as_const(view_->Sorts)) {
            (void)AddSortField(name, -1);
        }
    }
    fillChoices(filterChoices_, *recordSetTable_, -2);
    sortByLabel(filterChoices_);
    ReloadColumns();
    // Filling the pages is not an edit, so the dialog starts with no pending changes.
    clearFlags();
}

void TDataPropLogic::clearFlags()
{
    SortsChanged = FiltersChanged = ColumnsChanged = RecordsChanged = false;
}

bool TDataPropLogic::PageVisible(int Page) const
{
    switch (Page) {
    case SortPage:
    case ColsPage:
        return (flags_ & dfNoSortsOrColumns) == 0;
    case TabDefPage:
        return crosstab_ != nullptr;
    case FilterPage:
    case RecPage:
        return true;
    default:
        return false;
    }
}

int TDataPropLogic::PageFor(int Page) const
{
    // Walks down from the requested page. With Sorts and Columns hidden, ColsPage (2) gives
    // FilterPage (1). Without a crosstab, a request for 9 is clamped to TabDefPage (4) and gives
    // RecPage (3).
    for (int p = std::clamp(Page, 0, PageCount - 1); p >= 0; --p) {
        if (PageVisible(p)) {
            return p;
        }
    }
    // Reached when SortPage is asked for while hidden: no page lies before it, so the answer is
    // the page after it, which is visible in any case.
    return FilterPage;
}

// ---- Sorts page ---------------------------------------------------------------

QStringList TDataPropLogic::SortLines() const
{
    QStringList lines;
    for (int i = 0; i < sorts_.size(); ++i) {
        lines << SortItemText(i, sorts_[i].Label);
    }
    return lines;
}

// Leaves SortsChanged alone, because LoadPages also uses it to fill the list. A caller that adds a
// sort for the user raises the flag itself, as DropSortField does.
bool TDataPropLogic::AddSortField(const QString& Name, int Position)
{
    const int i = IndexOfFieldEntry(sortChoices_, Name);
    if (i < 0) {
        return false;
    }
    const TFieldListEntry entry = sortChoices_.takeAt(i);
    // Position counts from 1 and the list from 0. With three sorts, Position 2 inserts at index 1,
    // while 0, -1 and 4 all append at index 3.
    const int at = Position < 1 || Position > sorts_.size() ? int(sorts_.size()) : Position - 1;
    sorts_.insert(at, entry);
    return true;
}

bool TDataPropLogic::RemoveSort(int Index)
{
    if (Index < 0 || Index >= sorts_.size()) {
        return false;
    }
    sortChoices_.append(sorts_.takeAt(Index));
    sortByLabel(sortChoices_);
    SortsChanged = true;
    return true;
}

void TDataPropLogic::ClearSorts()
{
    SortsChanged = true;
    // The choices are built anew from the view, which brings back the fields of the cleared lines
    // without moving them one at a time.
    fillChoices(sortChoices_, *view_, -1);
    sortByLabel(sortChoices_);
    sorts_.clear();
}

bool TDataPropLogic::MoveSort(int From, int To)
{
    if (From < 1 || From > sorts_.size() || To < 1 || To > sorts_.size()) {
        return false;
    }
    sorts_.move(From - 1, To - 1);
    SortsChanged = true;
    return true;
}

// ---- Columns page -------------------------------------------------------------

void TDataPropLogic::ReloadColumns()
{
    fillChoices(columnChoices_, *view_, -1);
    // A copy to walk over, since the loop below removes entries from columnChoices_. It is put in
    // view order so that shown_ follows the fields' positions, not their labels.
    QList<TFieldListEntry> inOrder = columnChoices_;
    std::stable_sort(inOrder.begin(), inOrder.end(), [](const TFieldListEntry& a, const TFieldListEntry& b) {
        return a.Field->Index() < b.Field->Index();
    });
    shown_.clear();
    for (const TFieldListEntry& e : std::as_const(inOrder)) {
        if (e.Field->Visible()) {
            shown_.append(e);
            columnChoices_.removeAt(IndexOfFieldEntry(columnChoices_, e.Field->FieldName()));  // listed: found
        }
    }
    sortByLabel(columnChoices_);
}

// Takes the entry out of the choices, so a field already shown gives -1 and cannot appear twice.
// ClearColumns and DefaultColumns rely on this as well.
int TDataPropLogic::ShowColumn(const QString& Name, bool AtIndex, int Index)
{
    const int i = IndexOfFieldEntry(columnChoices_, Name);
    if (i < 0) {
        return -1;
    }
    const TFieldListEntry entry = columnChoices_.takeAt(i);
    int at = int(shown_.size());
    if (AtIndex) {
        if (Index >= 0 && Index < shown_.size()) {
            at = Index;
        }
    } else {
        // Inserts before the first shown column that stands later in the view. With shown columns
        // at view positions 0, 2 and 5, a field at position 3 goes to index 2; if none stands
        // later, it goes to the end.
        for (int s = 0; s < shown_.size(); ++s) {
            if (shown_[s].Field->Index() > entry.Field->Index()) {
                at = s;
                break;
            }
        }
    }
    // Nothing goes in front of the fixed columns.
    at = std::max(at, std::min(FixedColumns(), int(shown_.size())));
    shown_.insert(at, entry);
    ColumnsChanged = true;
    return at;
}

bool TDataPropLogic::ColumnMovable(int Index) const
{
    if (Index < 0 || Index >= shown_.size()) {
        return false;
    }
    // The fixed column is recognised by being the view's first field, not by its place in shown_.
    return !(FixedColumns() > 0 && shown_[Index].Field == view_->Fields(0));
}

bool TDataPropLogic::RemoveColumn(int Index)
{
    if (!ColumnMovable(Index)) {
        return false;
    }
    columnChoices_.append(shown_.takeAt(Index));
    sortByLabel(columnChoices_);
    ColumnsChanged = true;
    return true;
}

void TDataPropLogic::AddAllColumns()
{
    // The choices are kept by label, so they are put in view order before being appended. Columns
    // already shown keep their places in front.
    std::stable_sort(columnChoices_.begin(), columnChoices_.end(),
                     [](const TFieldListEntry& a, const TFieldListEntry& b) { return a.Field->Index() < b.Field->Index(); });
    shown_.append(columnChoices_);
    columnChoices_.clear();
    ColumnsChanged = true;
}

void TDataPropLogic::ClearColumns()
{
    fillChoices(columnChoices_, *view_, -1);
    sortByLabel(columnChoices_);
    // shown_ has to be empty before the fixed column is added back, otherwise ShowColumn would
    // place it behind the first entry.
    shown_.clear();
    if (FixedColumns() > 0 && view_->FieldCount() > 0) {
        (void)ShowColumn(view_->Fields(0)->FieldName(), true, 0);
    }
    ColumnsChanged = true;
}

void TDataPropLogic::DefaultColumns()
{
    fillChoices(columnChoices_, *view_, -1);
    sortByLabel(columnChoices_);
    shown_.clear();
    if (FixedColumns() > 0 && view_->FieldCount() > 0) {
        (void)ShowColumn(view_->Fields(0)->FieldName(), true, 0);
    }
    // The defaults go behind the fixed column in their given order. A default that names the fixed
    // column again, or a field the view does not offer, is passed over because ShowColumn finds no
    // such choice.
    for (const QString& name : std::as_const(defaultColumns_)) {
        (void)ShowColumn(name, true, -1);
    }
    ColumnsChanged = true;
}

bool TDataPropLogic::MoveColumn(int From, int To)
{
    // Both ends are checked: the fixed column may not be moved, and no other column may be moved
    // onto its place.
    if (From < 0 || From >= shown_.size() || To < 0 || To >= shown_.size() || To < FixedColumns() ||
        !ColumnMovable(From)) {
        return false;
    }
    shown_.move(From, To);
    ColumnsChanged = true;
    return true;
}

void TDataPropLogic::applyColumns()
{
    // With nothing shown the view's columns are left as they are, instead of all being hidden.
    if (shown_.isEmpty()) {
        return;
    }
    // Positions are given out upwards from 0, shown columns first and hidden ones after them.
    // Three shown and two hidden fields get 0 to 2 and 3 to 4, so ReloadColumns later reads back
    // the same shown order.
    int pos = 0;
    for (const TFieldListEntry& e : std::as_const(shown_)) {
        e.Field->SetVisible(true);
        e.Field->SetIndex(pos++);
    }
    QList<TFieldListEntry> rest = columnChoices_;
    for (const TFieldListEntry& e : std::as_const(rest)) {
        e.Field->SetVisible(false);
        e.Field->SetIndex(pos++);
    }
}

// ---- Records page -------------------------------------------------------------

void TDataPropLogic::loadRecordSets()
{
    recordSets_.clear();
    recordSetHints_.clear();
    logRecordSets_ = IsLogTable(recordSetTable_);
    if (logRecordSets_) {
        BuildRecordSetLists(*recordSetTable_, &recordSets_);
        if (programState().RecordSetHints) {
            recordSetHints_ = *programState().RecordSetHints;
        }
        const int set = GetRecordSetIndex(*recordSetTable_);
        // A table that matches none of the listed sets gives a negative index, and the last entry
        // is then selected.
        recordSet_ = set < 0 ? int(recordSets_.size()) - 1 : set;
    } else {
        recordSets_ << QStringLiteral("All records");
        recordSet_ = 0;
    }
    // The baseline that Apply and ApplyCode compare with. Apply calls this method again after a
    // changed set was written, so that the new set becomes the baseline.
    initialRecordSet_ = recordSet_;
}

void TDataPropLogic::SelectRecordSet(int Index)
{
    if (Index < 0 || Index >= recordSets_.size()) {
        return;
    }
    // The flag records that a different set was picked, and stays up until clearFlags. Whether the
    // set is really written is decided in Apply by comparing the two indexes.
    recordSet_ = Index;
    if (recordSet_ != initialRecordSet_) {
        RecordsChanged = true;
    }
}

QString TDataPropLogic::RecordSetText() const
{
    QString text = kRecordSetSentence;
    if (recordSets_.size() > 1) {
        // QList::value gives an empty string when there is no hint for the index, so a shorter or
        // empty hint list is allowed.
        text += QStringLiteral("\n\n") + recordSetHints_.value(recordSet_);
    }
    return text;
}

// ---- Table page ---------------------------------------------------------------

void TDataPropLogic::loadTablePage()
{
    TFilterTable& source = crosstab_->SourceDataSet();
    fillChoices(crossFields_, source, 20);
    sortByLabel(crossFields_);
    sumFields_.clear();
    for (const QString& name : SummaryFieldNames()) {
        if (TField* f = source.FindField(name)) {
            sumFields_.append({f->DisplayLabel(), f});
        }
    }
    Table.RowField = crosstab_->RowFieldName;
    Table.ColumnField = crosstab_->ColumnFieldName;
    Table.SummaryType = int(crosstab_->SummaryType);
    // A crosstab without a summary field gets the first available one preselected. For Count this
    // does not register as a change, because TablePageChanged leaves the field out of the
    // comparison for that type.
    Table.SummaryField = crosstab_->SummaryFieldName.isEmpty() && !sumFields_.isEmpty()
                             ? sumFields_.first().Field->FieldName()
                             : crosstab_->SummaryFieldName;
    // Without a lookup table the box is off limits and stays checked.
    Table.IncludeAllColumns = !LookupColumns() || (crosstab_->Options() & MakeAllColumns) != 0;
    Table.IncludeBlanks = Table.SummaryType != xtCount && crosstab_->BlankAsZero;
}

// Asks about the column field chosen on the page, not the one stored in the crosstab, so the
// answer can change as the user picks another field.
bool TDataPropLogic::LookupColumns() const
{
    if (crosstab_ == nullptr || !crosstab_->FindTableCache || Table.ColumnField.isEmpty()) {
        return false;
    }
    return crosstab_->FindTableCache(crosstab_->SourceDataSet(), Table.ColumnField) != nullptr;
}

void TDataPropLogic::SetSummaryType(int Type)
{
    // The range 0 to 4 matches the five entries of SummaryNames.
    Table.SummaryType = std::clamp(Type, 0, 4);
    if (Table.SummaryType <= xtSum) {
        Table.IncludeBlanks = false;
    }
}

bool TDataPropLogic::SameRowAndColumn() const
{
    // Two empty fields do not count as the same; TableValid rejects empty fields separately.
    return !Table.RowField.isEmpty() && Table.RowField.compare(Table.ColumnField, Qt::CaseInsensitive) == 0;
}

bool TDataPropLogic::TableValid() const
{
    if (Table.RowField.isEmpty() || Table.ColumnField.isEmpty() || SameRowAndColumn()) {
        return false;
    }
    // Count needs no summary field; the other functions do.
    return Table.SummaryType == xtCount || !Table.SummaryField.isEmpty();
}

// Compares the page with the crosstab itself instead of keeping a flag, so setting a value back to
// what it was undoes the change. Once storeTablePage has run the two agree, which is why Apply
// asks before writing.
bool TDataPropLogic::TablePageChanged() const
{
    if (crosstab_ == nullptr) {
        return false;
    }
    const auto differs = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) != 0; };
    if (differs(Table.RowField, crosstab_->RowFieldName) || Table.ColumnField.isEmpty() ||
        differs(Table.ColumnField, crosstab_->ColumnFieldName) || Table.SummaryType != int(crosstab_->SummaryType)) {
        return true;
    }
    // Without a lookup table the box is forced to checked on loading, so a difference from the
    // stored option is not an edit by the user.
    if (LookupColumns() && Table.IncludeAllColumns != ((crosstab_->Options() & MakeAllColumns) != 0)) {
        return true;
    }
    if (Table.SummaryType != xtCount && differs(Table.SummaryField, crosstab_->SummaryFieldName)) {
        return true;
    }
    return Table.SummaryType >= xtAverage && Table.IncludeBlanks != crosstab_->BlankAsZero;
}

void TDataPropLogic::storeTablePage()
{
    crosstab_->RowFieldName = Table.RowField;
    crosstab_->ColumnFieldName = Table.ColumnField;
    // The options change is the dialog's own: no handler runs for it.
    auto handler = std::move(crosstab_->onOptionsChange);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly before
    // SetOptions is called.
    crosstab_->onOptionsChange = nullptr;
    // Changes the one bit and keeps the crosstab's other options.
    int options = crosstab_->Options();
    if (Table.IncludeAllColumns) {
        options |= MakeAllColumns;
    } else {
        options &= ~MakeAllColumns;
    }
    crosstab_->SetOptions(options);
    crosstab_->onOptionsChange = std::move(handler);
    crosstab_->SummaryType = XTabSummaryType(Table.SummaryType);
    crosstab_->SummaryFieldName = Table.SummaryType == xtCount ? QString() : Table.SummaryField;
    crosstab_->BlankAsZero = Table.SummaryType != xtCount && Table.IncludeBlanks;
    // The result's old sorts and filters are dropped with the old definition. The snapshot holds
    // copies, so a failed Apply brings them back.
    crosstab_->Sorts.clear();
    crosstab_->Filters.ClearItems();
}

// ---- buttons and Apply --------------------------------------------------------

bool TDataPropLogic::HasChanges() const
{
    return SortsChanged || FiltersChanged || ColumnsChanged || RecordsChanged || TablePageChanged();
}

bool TDataPropLogic::CanApply(bool Enabled) const
{
    // A crosstab with an invalid definition blocks Apply even when the pending change is on
    // another page.
    return Loaded() && Enabled && HasChanges() && (crosstab_ == nullptr || TableValid());
}

// Gives one code for several changes, the most far-reaching first. Changed sorts and filters
// together give anFilter; a new record set under a crosstab gives anCrosstab, since the result has
// to be built again. Columns are the remaining case, so callers check HasChanges first.
int TDataPropLogic::ApplyCode() const
{
    if (TablePageChanged() || (crosstab_ != nullptr && recordSet_ != initialRecordSet_)) {
        return anCrosstab;
    }
    if (FiltersChanged || RecordsChanged) {
        return anFilter;
    }
    if (SortsChanged) {
        return anSort;
    }
    return anColumns;
}

std::unique_ptr<TDataPropLogic::TSnapshot> TDataPropLogic::snapshot() const
{
    auto shot = std::make_unique<TSnapshot>();
    shot->ViewSorts = view_->Sorts;
    shot->ViewSortOrFilter = view_->SortOrFilter();
    // Walks the fields by position, which is what gives the list its order.
    for (int i = 0; i < view_->FieldCount(); ++i) {
        shot->Fields.append({view_->Fields(i)->FieldName(), view_->Fields(i)->Visible()});
    }
    shot->SortChanged = view_->SortChanged;
    shot->ConditionsChanged = view_->ConditionsChanged;
    shot->ColumnsChanged = view_->ColumnsChanged;
    shot->RecordSetChanged = view_->RecordSetChanged;
    shot->Filters.Assign(recordSetTable_->Filters);
    shot->SourceSorts = recordSetTable_->Sorts;
    shot->IndexName = recordSetTable_->IndexName();
    shot->Range = recordSetTable_->Range;
    shot->RangeActive = recordSetTable_->RangeActive();
    shot->SourceSortOrFilter = recordSetTable_->SortOrFilter();
    if (crosstab_ != nullptr) {
        shot->Definition = {crosstab_->RowFieldName,     crosstab_->ColumnFieldName,
                            int(crosstab_->SummaryType), crosstab_->SummaryFieldName,
                            false,                       crosstab_->BlankAsZero};
        shot->Options = crosstab_->Options();
        shot->CrossSorts = crosstab_->Sorts;
        shot->CrossFilters.Assign(crosstab_->Filters);
    }
    return shot;
}

// Puts the crosstab's definition back first, then the source, then the view's fields. Sorting and
// filtering is switched on again last, when filters, sorts and range are back in place.
void TDataPropLogic::restore(const TSnapshot& Shot)
{
    if (crosstab_ != nullptr) {
        crosstab_->RowFieldName = Shot.Definition.RowField;
        crosstab_->ColumnFieldName = Shot.Definition.ColumnField;
        crosstab_->SummaryType = XTabSummaryType(Shot.Definition.SummaryType);
        crosstab_->SummaryFieldName = Shot.Definition.SummaryField;
        crosstab_->BlankAsZero = Shot.Definition.IncludeBlanks;
        // As in storeTablePage, the handler is set aside so that putting the options back does not
        // trigger it.
        auto handler = std::move(crosstab_->onOptionsChange);
        crosstab_->onOptionsChange = nullptr;
        crosstab_->SetOptions(Shot.Options);
        crosstab_->onOptionsChange = std::move(handler);
        crosstab_->Sorts = Shot.CrossSorts;
        crosstab_->Filters.ClearItems();
        crosstab_->Filters.Assign(Shot.CrossFilters);
    }
    TFilterTable& source = *recordSetTable_;
    const bool active = source.Active();
    // Compared before anything is changed, so the table is closed and its index and range set
    // again only when the record set really moved.
    const bool recordSetMoved = source.IndexName().compare(Shot.IndexName, Qt::CaseInsensitive) != 0 ||
                                source.Range != Shot.Range || source.RangeActive() != Shot.RangeActive;
    source.SetSortOrFilter(false);
    if (recordSetMoved) {
        source.Close();
        source.SetIndexName(Shot.IndexName);
        source.AssignRange(&Shot.Range);
        source.SetRangeActive(Shot.RangeActive);
    }
    source.Filters.ClearItems();
    source.Filters.Assign(Shot.Filters);
    source.Sorts = Shot.SourceSorts;
    // Opens the table again if it was closed above; one that was not active on entry stays closed.
    if (active && !source.Active()) {
        source.Open();
    }
    view_->Sorts = Shot.ViewSorts;
    int pos = 0;
    for (const TSnapshot::FieldPlace& place : Shot.Fields) {
        // Looked up by name, as the field may be a new object by now. The position advances only
        // for fields found, so a missing one leaves no gap.
        if (TField* f = view_->FindField(place.Name)) {
            f->SetVisible(place.Visible);
            f->SetIndex(pos++);
        }
    }
    view_->SortChanged = Shot.SortChanged;
    view_->ConditionsChanged = Shot.ConditionsChanged;
    view_->ColumnsChanged = Shot.ColumnsChanged;
    view_->RecordSetChanged = Shot.RecordSetChanged;
    source.SetSortOrFilter(Shot.SourceSortOrFilter);
    // Without a crosstab the view is the source, and its state was already set on the line above.
    if (view_ != &source) {
        view_->SetSortOrFilter(Shot.ViewSortOrFilter);
    }
}

TDataPropLogic::TApplyResult TDataPropLogic::Apply(const std::function<void(int Code)>& Notify, QString* Error)
{
    if (!Loaded()) {
        return arNothing;
    }
    // Tested ahead of HasChanges, so an empty column list is reported even when nothing else was
    // edited.
    if (shown_.isEmpty()) {
        return arNoColumns;
    }
    if (!HasChanges()) {
        return arNothing;
    }
    // This, the record set comparison and the code are worked out before the try block, because
    // the writes below remove the differences they are based on.
    const bool tableChanged = TablePageChanged();
    if (crosstab_ != nullptr && tableChanged && !TableValid()) {
        return arInvalidTable;
    }
    const bool recordSetChanged = recordSet_ != initialRecordSet_;
    int code = ApplyCode();
    const auto shot = snapshot();
    // A crosstab's owner rebuilds its result, fields and all: the lists
    // find their fields again by name afterwards.
    const QStringList sortNames = namesOf(sorts_);
    const QStringList shownNames = namesOf(shown_);
    const QStringList choiceNames = namesOf(columnChoices_);
    try {
        // Every kind of change adds to what the view's file must save.
        view_->SortChanged |= SortsChanged;
        view_->ConditionsChanged |= FiltersChanged || RecordsChanged;
        view_->ColumnsChanged |= ColumnsChanged;
        view_->RecordSetChanged |= tableChanged;
        // Codes above anColumns mean more than columns changed. Sorts and conditions are then
        // written together, whichever of them was edited, because the single code does not tell
        // them apart. Sorting and filtering is off while they are replaced.
        if (code > anColumns) {
            view_->SetSortOrFilter(false);
            view_->Sorts.clear();
            for (const TFieldListEntry& e : std::as_const(sorts_)) {
                view_->Sorts << e.Field->FieldName();
            }
            // Without an outline the stored conditions stay as they are.
            if (Conditions != nullptr) {
                Conditions->SaveConditions(recordSetTable_->Filters);
            }
        }
        if (recordSetChanged && logRecordSets_) {
            ApplyRecordSet(*recordSetTable_, recordSet_);
        }
        // Must follow the conditions and the record set and come before Notify, so that the owner
        // reads the source with both in effect.
        if (crosstab_ != nullptr && recordSetTable_->Active() && (FiltersChanged || recordSetChanged)) {
            // The owner rebuilds from the source as it now stands.
            recordSetTable_->Reapply();
        }
        applyColumns();
        if (crosstab_ != nullptr && tableChanged) {
            storeTablePage();
        }
        // Runs inside the try block after the last write, so a failure while the owner shows the
        // result also undoes the changes.
        if (Notify) {
            Notify(code);
        }
    } catch (const Exception& e) {
        // The view is restored before Notify is called again. The changed flags are left up and
        // the page lists keep the user's edits.
        restore(*shot);
        if (Error != nullptr) {
            *Error = e.Message;
        }
        // The owner shows the view as it was; a second failure there is
        // the same one and is not reported twice.
        try {
            if (Notify) {
                Notify(code);
            }
        } catch (const Exception&) {
        }
        // The field pointers in these lists may be out of date after a rebuild, so they are looked
        // up again from the saved names. The sort choices are then the view's fields less those
        // already in sorts_.
        if (crosstab_ != nullptr) {
            sorts_ = entriesOf(*view_, sortNames);
            shown_ = entriesOf(*view_, shownNames);
            columnChoices_ = entriesOf(*view_, choiceNames);
            fillChoices(sortChoices_, *view_, -1);
            for (const TFieldListEntry& e : std::as_const(sorts_)) {
                const int i = IndexOfFieldEntry(sortChoices_, e.Field->FieldName());
                if (i >= 0) {
                    sortChoices_.removeAt(i);
                }
            }
            sortByLabel(sortChoices_);
        }
        return arFailed;
    }
    if (recordSetChanged) {
        loadRecordSets();
    }
    // The rebuilt result may have other fields, so the pages are filled from it again. Without a
    // crosstab the lists already match what was written.
    if (crosstab_ != nullptr) {
        loadTablePage();
        LoadPages();
    }
    clearFlags();
    return arApplied;
}

// ---- drag and drop ------------------------------------------------------------

int TDataPropLogic::DropSortField(const QString& Name, int Line)
{
    const int at = Line < 0 || Line >= sorts_.size() ? int(sorts_.size()) : Line;
    if (!AddSortField(Name, at + 1)) {
        return -1;
    }
    SortsChanged = true;
    return at;
}

int TDataPropLogic::DropSortLine(int From, int Line)
{
    // A move does not lengthen the list, so the end is the last existing line: with three lines,
    // -1 means index 2. Dropping a line on itself changes nothing and raises no flag.
    const int to = Line < 0 || Line >= sorts_.size() ? int(sorts_.size()) - 1 : Line;
    if (From == to || !MoveSort(From + 1, to + 1)) {
        return -1;
    }
    return to;
}

int TDataPropLogic::DropColumnField(const QString& Name, int Line)
{
    if (!ColumnDropTarget(Line)) {
        return -1;
    }
    // ShowColumn itself treats a Line below 0 or past the end as the end, so it is passed on
    // unchanged.
    return ShowColumn(Name, true, Line);
}

int TDataPropLogic::DropColumn(int From, int Line)
{
    if (!ColumnDropTarget(Line)) {
        return -1;
    }
    // The end is the last existing column here too. If that is the fixed column, because it is the
    // only one shown, MoveColumn refuses the drop.
    const int to = Line < 0 || Line >= shown_.size() ? int(shown_.size()) - 1 : Line;
    if (From == to || !MoveColumn(From, to)) {
        return -1;
    }
    return to;
}
