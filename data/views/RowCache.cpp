#include "RowCache.h"

#include <algorithm>

TRowCache::TRowCache(int PageSize, int MaxPages) : pageSize_(std::max(1, PageSize)), maxPages_(std::max(1, MaxPages)) {}

const TGridRow* TRowCache::Row(int Row)
{
    if (Row < 0) {
        return nullptr;
    }
    auto it = pages_.find(PageOf(Row));
    if (it == pages_.end()) {
        return nullptr;
    }
    uses_.splice(uses_.begin(), uses_, it->second.use);
    const size_t offset = size_t(Row % pageSize_);
    return offset < it->second.rows.size() ? &it->second.rows[offset] : nullptr;
}

void TRowCache::StorePage(int Page, std::vector<TGridRow> Rows)
{
    auto it = pages_.find(Page);
    if (it != pages_.end()) {
        it->second.rows = std::move(Rows);
        uses_.splice(uses_.begin(), uses_, it->second.use);
        return;
    }
    while (int(pages_.size()) >= maxPages_) {
        pages_.erase(uses_.back());
        uses_.pop_back();
    }
    uses_.push_front(Page);
    pages_.emplace(Page, Entry{std::move(Rows), uses_.begin()});
}

void TRowCache::Clear()
{
    pages_.clear();
    uses_.clear();
}

void TRowCache::ForEachRow(const std::function<void(const TGridRow&)>& Visit) const
{
    for (const auto& [page, entry] : pages_) {
        for (const TGridRow& r : entry.rows) {
            Visit(r);
        }
    }
}
