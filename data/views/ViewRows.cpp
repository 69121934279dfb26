#include "ViewRows.h"

#include "FilterTable.h"

#include <algorithm>

TViewRows::TViewRows(const TRowDisplay& Display) : display_(Display) {}

TViewRows::~TViewRows() = default;

void TViewRows::SetTable(TFilterTable* Table)
{
    table_ = Table;
    reader_ = Table == nullptr ? nullptr : std::make_unique<TRecordReader>(*Table, display_);
    Reload();
}

void TViewRows::Reload()
{
    cache_.Clear();
    columns_.clear();
    count_ = 0;
    if (table_ != nullptr && table_->Active()) {
        columns_ = reader_->VisibleFields();
        count_ = table_->RecNum();
    }
}

void TViewRows::Clear()
{
    cache_.Clear();
    count_ = 0;
}

TField* TViewRows::ColumnField(int Column) const
{
    return Column >= 0 && Column < int(columns_.size()) ? columns_[size_t(Column)] : nullptr;
}

const TGridRow* TViewRows::RowAt(int Row)
{
    if (Row < 0 || Row >= count_ || table_ == nullptr || !table_->Active()) {
        return nullptr;
    }
    if (const TGridRow* r = cache_.Row(Row)) {
        return r;
    }
    if (!reader_->CanRead()) {
        return nullptr;
    }
    const int page = cache_.PageOf(Row);
    const int first = page * cache_.PageSize();
    std::vector<TGridRow> rows = reader_->ReadRows(first, cache_.PageSize());
    rowsRead_ += int(rows.size());
    if (OnRowsRead) {
        OnRowsRead(first, rows);
    }
    const bool shortPage = first + int(rows.size()) < std::min(count_, first + cache_.PageSize());
    cache_.StorePage(page, std::move(rows));
    if ((shortPage || table_->RecNum() != count_) && OnCountChanged) {
        OnCountChanged();
    }
    return cache_.Row(Row);
}
