#pragma once
// Reads rows of a filtered table's view for a record list: the texts of
// the visible fields and the row-marker word, by row number (from 0), and
// puts the table back on the record it stood on. In sort/filter mode a row
// is an entry of the key list; otherwise it is a record of the table in
// index order. In SQL browse mode (the table's UseQuery) pages come
// through the table's browse query.

#include "RowCache.h"
#include "RowDisplay.h"

#include <QString>
#include <vector>

class TDataSet;
class TField;
class TFilterTable;

class TRecordReader {
public:
    // Display is read at every read; both outlive the reader.
    TRecordReader(TFilterTable& Table, const TRowDisplay& Display) : table_(Table), display_(Display) {}

    // Whether rows can be read now: the table is open, browsing and not
    // scanning. Moving a table that is being edited would post the edit.
    bool CanRead() const;
    // Up to Count rows from row First, fewer at the end of the view. A page
    // is read in one statement without moving the table where its columns
    // allow (see TCellReader); otherwise the table walks the page with its
    // data-aware controls disabled and goes back to its record.
    std::vector<TGridRow> ReadRows(int First, int Count);
    // Positions the table on view row Row; false when there is no such row.
    bool PositionOn(int Row);
    // Field's display text at view row Row, whole (never cut), read with
    // the table put back where it stood; null when the row cannot be read.
    QString WholeText(int Row, const TField& Field);
    // The visible fields in field order: the columns of the list.
    std::vector<TField*> VisibleFields() const;

    // The text a cell shows for a field: floating-point values as
    // FloatCellText; anything else its display text, cut at
    // kest::ShownValueLength.
    static QString CellText(const TField& Field, int FloatDigits, int FloatPrecision);
    // The text a list's cell shows for a floating-point value: empty for 0,
    // else rounded to Precision places (0.00 for a tiny negative; nan, inf,
    // -inf for what is not a finite number), blank-padded on the left to
    // Digits characters.
    static QString FloatCellText(double Value, int Digits, int Precision);
    // The marker word of the current record of DataSet.
    quint32 MarkerWord(TDataSet& DataSet) const;

private:
    std::vector<TGridRow> readBrowsePage(int First, int Count);
    // Reads the page in one statement without moving the table; false when
    // it cannot (a column needs the positioned record, an entry of the key
    // list lost its record), and rows is to be read the long way then.
    bool readDirect(int First, int Count, std::vector<TGridRow>& rows);
    TGridRow readRow(const std::vector<TField*>& fields, TDataSet& source) const;

    TFilterTable& table_;
    const TRowDisplay& display_;
};
