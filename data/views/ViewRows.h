#pragma once
// The rows of a filtered table's view as a record list, a report or a list
// window reads them: counted once, read a page at a time when a row that
// is not kept is asked for, and kept in a small cache of recent pages, so
// a view of any size costs about one page of reads per screenful.

#include "RecordReader.h"
#include "RowCache.h"

#include <functional>
#include <memory>
#include <vector>

class TField;
class TFilterTable;
struct TRowDisplay;

class TViewRows {
public:
    // Display is the owner's (it outlives the rows).
    explicit TViewRows(const TRowDisplay& Display);
    ~TViewRows();

    // The table read (not owned); null reads nothing. Counts the view (up
    // to CountUpTo rows when that is not negative; see ReloadCountingUpTo).
    void SetTable(TFilterTable* Table, int CountUpTo = -1);
    TFilterTable* Table() const { return table_; }
    // The reader of the table; null without a table.
    TRecordReader* Reader() const { return reader_.get(); }
    // Forgets every row read and counts the view again.
    void Reload();
    // As Reload, but counts no further than Rows: a view with more rows
    // holds Rows until CountAll counts it whole (CountPending meanwhile),
    // so a large view's first screen does not wait for its count.
    void ReloadCountingUpTo(int Rows);
    bool CountPending() const { return countPending_; }
    // The view's whole count, once it is no longer pending (without
    // changing Count: the owner takes it in when it may).
    int CountAll();
    // Takes in the whole count that CountAll told.
    void SetCount(int Count);
    // Holds no rows until the next Reload; the table stays.
    void Clear();
    // Rows in the view when it was last counted.
    int Count() const { return count_; }
    // The visible fields when the view was last counted: the columns.
    const std::vector<TField*>& Columns() const { return columns_; }
    // The field of a column, or null.
    TField* ColumnField(int Column) const;
    // The row, read when not kept (with the rows of its page that are not
    // kept); null past the view's end and while the table cannot be read
    // (being edited or scanned).
    const TGridRow* RowAt(int Row);
    // Reads the rows from First to First + Count - 1 that are not kept, in
    // one read, so a screen about to be shown costs one statement and no
    // rows beyond it. Rows past the view's end are left out.
    void Fetch(int First, int Count);
    // The text of a cell as a copy takes it: what the cell shows, or the
    // whole value read again where the cell shows it cut; null past the
    // view's end.
    QString WholeText(int Row, int Column);
    // Calls Visit for every row kept from the reads so far.
    void ForEachKeptRow(const std::function<void(const TGridRow&)>& Visit) const { cache_.ForEachRow(Visit); }
    // Rows read from the table so far (pages x rows).
    int RowsRead() const { return rowsRead_; }

    // Called for every page read, with its first row number and its rows.
    std::function<void(int First, const std::vector<TGridRow>& Rows)> OnRowsRead;
    // Called when a read finds fewer rows than counted (records went away
    // under the view): the owner counts again when it safely can.
    std::function<void()> OnCountChanged;

private:
    // Reads the rows from First to Last (both kept or not) into the cache.
    void read(int First, int Last);

    const TRowDisplay& display_;
    TFilterTable* table_ = nullptr;
    std::unique_ptr<TRecordReader> reader_;
    std::vector<TField*> columns_;
    int count_ = 0;
    bool countPending_ = false;
    int rowsRead_ = 0;
    // A screen is fetched whole; a row asked for alone reads the rest of its
    // page of 12 with it. About 500 rows are kept.
    TRowCache cache_{12, 43};
};
