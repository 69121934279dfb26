#pragma once
// The rows of a record list read so far, in pages of consecutive rows of
// which only the most recently used are kept, so a list over a large view
// holds about a screenful and its neighbourhood. A page may hold some of
// its rows only: rows are stored by page or by any run of rows.

#include <QStringList>
#include <functional>
#include <list>
#include <unordered_map>
#include <vector>

// One shown record: its cell texts and its marker word (bit 0 discuss,
// bit 1 overdue, bit 2 flag, bits 12-15 the inactive value).
struct TGridRow {
    QStringList Cells;
    quint32 Marker = 0;
};

class TRowCache {
public:
    // PageSize is at most 64 rows.
    explicit TRowCache(int PageSize = 64, int MaxPages = 16);

    int PageSize() const { return pageSize_; }
    int MaxPages() const { return maxPages_; }
    int PageOf(int Row) const { return Row / pageSize_; }
    // The row when it is kept (its page becomes the most recent), else null.
    const TGridRow* Row(int Row);
    // Whether the row is kept; uses nothing.
    bool HasRow(int Row) const;
    // Keeps Rows as the whole of Page (a short page has no rows past its
    // end), dropping the least recently used page when full.
    void StorePage(int Page, std::vector<TGridRow> Rows);
    // Keeps Rows as the rows from First on, in the pages they fall in.
    void StoreRows(int First, std::vector<TGridRow> Rows);
    bool HasPage(int Page) const { return pages_.count(Page) != 0; }
    int PageCount() const { return int(pages_.size()); }
    // Calls Visit for every row kept, in no particular order.
    void ForEachRow(const std::function<void(const TGridRow&)>& Visit) const;
    void Clear();

private:
    struct Entry {
        std::vector<TGridRow> rows;
        quint64 kept = 0;   // bit i: rows[i] was stored
        std::list<int>::iterator use;
    };
    // The page's entry, made (empty) when it is not kept; the most recent now.
    Entry& entry(int Page);

    int pageSize_;
    int maxPages_;
    std::unordered_map<int, Entry> pages_;
    std::list<int> uses_;  // most recent first
};
