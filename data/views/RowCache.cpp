/*
 * Rows sit in a hash map by page number, while a list of page numbers orders the pages by use and
 * so picks the one to drop. Each entry holds an iterator to its own list node, so map and list
 * must change together. Row and both store methods move the page they touch to the front; HasRow
 * leaves the order alone.
 */
#include "RowCache.h"

#include <algorithm>

// The kept mask has 64 bits, one for each row of a page, and a size of at least 1 keeps PageOf
// from dividing by zero.
TRowCache::TRowCache(int PageSize, int MaxPages) : pageSize_(std::clamp(PageSize, 1, 64)), maxPages_(std::max(1, MaxPages)) {}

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
    const int offset = Row % pageSize_;
    // The pointer leads into the cache and holds only until its page is evicted, stored again or
    // cleared.
    return (it->second.kept >> offset & 1) != 0 ? &it->second.rows[size_t(offset)] : nullptr;
}

bool TRowCache::HasRow(int Row) const
{
    if (Row < 0) {
        return false;
    }
    auto it = pages_.find(PageOf(Row));
    return it != pages_.end() && (it->second.kept >> (Row % pageSize_) & 1) != 0;
}

TRowCache::Entry& TRowCache::entry(int Page)
{
    auto it = pages_.find(Page);
    if (it != pages_.end()) {
        uses_.splice(uses_.begin(), uses_, it->second.use);
        return it->second;
    }
    while (int(pages_.size()) >= maxPages_) {
        pages_.erase(uses_.back());
        uses_.pop_back();
    }
    uses_.push_front(Page);
    Entry& e = pages_[Page];
    e.rows.resize(size_t(pageSize_));
    e.use = uses_.begin();
    return e;
}

void TRowCache::StorePage(int Page, std::vector<TGridRow> Rows)
{
    Entry& e = entry(Page);
    const size_t n = std::min(Rows.size(), size_t(pageSize_));
    e.kept = 0;
    for (size_t i = 0; i < n; ++i) {
        e.rows[i] = std::move(Rows[i]);
        e.kept |= quint64(1) << i;
    }
}

void TRowCache::StoreRows(int First, std::vector<TGridRow> Rows)
{
    for (size_t i = 0; i < Rows.size(); ++i) {
        const int row = First + int(i);
        if (row < 0) {
            continue;
        }
        // With 64 rows a page, row 130 goes to offset 2 of page 2.
        const int offset = row % pageSize_;
        Entry& e = entry(PageOf(row));
        e.rows[size_t(offset)] = std::move(Rows[i]);
        e.kept |= quint64(1) << offset;
    }
}

void TRowCache::Clear()
{
    pages_.clear();
    uses_.clear();
}

void TRowCache::ForEachRow(const std::function<void(const TGridRow&)>& Visit) const
{
    for (const auto& [page, entry] : pages_) {
        for (size_t i = 0; i < entry.rows.size(); ++i) {
            if ((entry.kept >> i & 1) != 0) {
                Visit(entry.rows[i]);
            }
        }
    }
}
