#include "ViewRows.h"

#include "FilterTable.h"

#include "data/services/ShownText.h"

#include <algorithm>

TViewRows::TViewRows(const TRowDisplay& Display) : display_(Display) {}

TViewRows::~TViewRows() = default;

void TViewRows::SetTable(TFilterTable* Table, int CountUpTo)
{
    table_ = Table;
    reader_ = Table == nullptr ? nullptr : std::make_unique<TRecordReader>(*Table, display_);
    ReloadCountingUpTo(CountUpTo);
}

void TViewRows::Reload()
{
    ReloadCountingUpTo(-1);
}

void TViewRows::ReloadCountingUpTo(int Rows)
{
    cache_.Clear();
    columns_.clear();
    count_ = 0;
    countPending_ = false;
    if (table_ != nullptr && table_->Active()) {
        columns_ = reader_->VisibleFields();
        if (Rows < 0 || table_->SortOrFilter()) {
            // A sorted or filtered view knows its count from its scan.
            count_ = table_->RecNum();
        } else if (const int known = table_->KnownRecNum(); known >= 0) {
            // A count kept since the last one (the program's own saves
            // followed in or out of the view) is whole at once: the rows
            // shown wait for no second count.
            count_ = known;
        } else {
            count_ = table_->RecNumAtMost(Rows + 1);
            countPending_ = count_ > Rows;
            count_ = std::min(count_, Rows);
        }
    }
}

int TViewRows::CountAll()
{
    return table_ != nullptr && table_->Active() ? table_->RecNum() : 0;
}

void TViewRows::SetCount(int Count)
{
    count_ = Count;
    countPending_ = false;
}

void TViewRows::Clear()
{
    cache_.Clear();
    count_ = 0;
    countPending_ = false;
}

TField* TViewRows::ColumnField(int Column) const
{
    return Column >= 0 && Column < int(columns_.size()) ? columns_[size_t(Column)] : nullptr;
}

QString TViewRows::WholeText(int Row, int Column)
{
    const TGridRow* r = RowAt(Row);
    if (r == nullptr || Column < 0 || Column >= r->Cells.size()) {
        return QString();
    }
    const QString shown = r->Cells.at(Column);
    const TField* field = ColumnField(Column);
    // Only a cut text goes back to the table: every other cell shows its
    // value as a copy takes it.
    if (field == nullptr || reader_ == nullptr || !kest::MayBeCut(shown, kest::ShownValueLength)) {
        return shown;
    }
    const QString whole = reader_->WholeText(Row, *field);
    return whole.isNull() ? shown : whole;
}

const TGridRow* TViewRows::RowAt(int Row)
{
    if (Row < 0 || Row >= count_ || table_ == nullptr || !table_->Active()) {
        return nullptr;
    }
    if (const TGridRow* r = cache_.Row(Row)) {
        return r;
    }
    const int first = cache_.PageOf(Row) * cache_.PageSize();
    Fetch(first, cache_.PageSize());
    return cache_.Row(Row);
}

void TViewRows::Fetch(int First, int Count)
{
    if (table_ == nullptr || !table_->Active()) {
        return;
    }
    // At most half of what the cache keeps, so the rows read stay with
    // their neighbours.
    const int most = cache_.MaxPages() * cache_.PageSize() / 2;
    int first = std::max(0, First);
    int last = std::min({count_, First + Count, first + most}) - 1;
    while (first <= last && cache_.HasRow(first)) {
        ++first;
    }
    while (last >= first && cache_.HasRow(last)) {
        --last;
    }
    if (first <= last && reader_->CanRead()) {
        read(first, last);
    }
}

void TViewRows::read(int First, int Last)
{
    const int count = Last - First + 1;
    std::vector<TGridRow> rows = reader_->ReadRows(First, count);
    rowsRead_ += int(rows.size());
    if (OnRowsRead) {
        OnRowsRead(First, rows);
    }
    const bool shortRead = int(rows.size()) < count;
    cache_.StoreRows(First, std::move(rows));
    // While the whole count is pending, only a short read tells of records gone.
    const bool recount = shortRead || (!countPending_ && table_->RecNum() != count_);
    if (recount && OnCountChanged) {
        OnCountChanged();
    }
}
