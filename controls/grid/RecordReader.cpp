/*
 * Reads a run of records from a table view as rows of cell texts plus a marker word. ReadRows
 * takes one of two paths: with UseQuery a whole page comes from the browse query, otherwise the
 * table itself is walked record by record. Both paths move the view's own position, so each saves
 * it first and puts it back, on an exception too.
 */
#include "RecordReader.h"

#include "data/views/FilterNavigation.h"
#include "data/views/FilterQuery.h"
#include "data/views/FilterTable.h"
#include "platform/db/Field.h"

#include <memory>

namespace {

// Enables the table's controls again however the read ends.
class ControlsDisabled {
public:
    explicit ControlsDisabled(TDataSet& d) : d_(d) { d_.DisableControls(); }
    ~ControlsDisabled() { d_.EnableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    TDataSet& d_;
};

// An empty name, an unknown field and a null value all read as 0, which leaves the marker off.
int markerValue(TDataSet& d, const QString& name)
{
    if (name.isEmpty()) {
        return 0;
    }
    TField* f = d.FindField(name);
    return f == nullptr || f->IsNull() ? 0 : f->AsInteger();
}

} // namespace

std::vector<TField*> TRecordReader::VisibleFields() const
{
    std::vector<TField*> fields;
    for (int i = 0; i < table_.FieldCount(); ++i) {
        if (table_.Fields(i)->Visible()) {
            fields.push_back(table_.Fields(i));
        }
    }
    return fields;
}

QString TRecordReader::CellText(const TField& Field, int FloatDigits, int FloatPrecision)
{
    if (Field.DataType() == ftFloat || Field.DataType() == ftCurrency) {
        if (Field.IsNull()) {
            return QString();
        }
        const double v = Field.AsFloat();
        // Zero shows as an empty cell, just like null.
        if (v == 0.0) {
            return QString();
        }
        // FloatDigits is the least width, padded with blanks on the left: with 8 and 2, 3.14159
        // becomes four blanks and "3.14".
        return QString::asprintf("%*.*f", FloatDigits, FloatPrecision, v);
    }
    return Field.DisplayText();
}

quint32 TRecordReader::MarkerWord(TDataSet& DataSet) const
{
    quint32 m = 0;
    if (markerValue(DataSet, DiscussFieldName) == 1) {
        m |= 1;
    }
    if (markerValue(DataSet, OverDueFieldName) == 1) {
        m |= 2;
    }
    if (markerValue(DataSet, FlagFieldName) == 1) {
        m |= 4;
    }
    // Only the low four bits of the value are kept, in bits 12 to 15. A value of 3 together with
    // the discuss flag gives 0x3001.
    m |= (quint32(markerValue(DataSet, InactiveFieldName)) & 0xF) << 12;
    return m;
}

TGridRow TRecordReader::readRow(const std::vector<TField*>& fields, TDataSet& source) const
{
    TGridRow row;
    row.Marker = MarkerWord(source);
    row.Cells.reserve(qsizetype(fields.size()));
    for (TField* f : fields) {
        row.Cells.append(CellText(*f, FloatDigits, FloatPrecision));
    }
    return row;
}

// Row counts from 0. True means the view stands on exactly that row; on false it may already have
// moved.
bool TRecordReader::PositionOn(int Row)
{
    if (!table_.Active() || Row < 0 || Row >= table_.RecNum()) {
        return false;
    }
    if (table_.UseQuery() && !table_.SortOrFilter()) {
        // Browsing by ID: the position is the ID of the row.
        table_.BrowseID = 0;
        table_.BrowseMoveBy(Row);
        return table_.BrowseID > 0;
    }
    if (table_.SortOrFilter()) {
        // Entries whose record was deleted are dropped on the way, so the
        // row may land on the next entry.
        table_.ListPos = Row;
        int landed = -1;
        if (!table_.GotoKeyIndex(Row, 1, &landed)) {
            return false;
        }
        // The list position follows the entry really reached, even when that is not the row asked
        // for and the result is false.
        table_.ListPos = landed;
        return landed == Row;
    }
    // Record numbers count from 1, so row 0 is record 1. Reading the number back shows whether the
    // record was reached.
    table_.SetRecNo(Row + 1);
    return table_.RecNo() == Row + 1;
}

std::vector<TGridRow> TRecordReader::readBrowsePage(int First, int Count)
{
    // The page comes from the browse query; the table keeps its place in
    // the view (its list position or browse ID).
    const int savedListPos = table_.ListPos;
    const int savedBrowseID = table_.BrowseID;
    std::vector<TGridRow> rows;
    try {
        // A sorted or filtered view starts its page at a list index; a plain one has to find the
        // ID of its first row by moving from the start.
        if (table_.SortOrFilter()) {
            table_.ListPos = First;
        } else {
            table_.BrowseID = 0;
            table_.BrowseMoveBy(First);
        }
        table_.LoadBrowsePage(Count, true);
        TFilterQuery* q = table_.BrowseQuery.get();
        if (q != nullptr && q->Active() && !table_.BrowseIDs.isEmpty()) {
            std::vector<TField*> fields;
            for (TField* f : VisibleFields()) {
                // The query has field objects of its own, so they are looked up by name. A missing
                // one stays in the list as null and gives an empty cell, which keeps the later
                // columns in place.
                fields.push_back(q->FindField(f->FieldName()));
            }
            // One row per ID is made up front; an ID whose record the query does not return leaves
            // a row without cells.
            rows.resize(size_t(table_.BrowseIDs.size()));
            TField* id = q->Fields(0);
            int running = 0;
            for (q->First(); !q->Eof(); q->Next()) {
                // The query returns the page's records in any order; each goes to the place of its ID.
                int at = table_.BrowseIDs.indexOf(id->AsInteger());
                if (at < 0) {
                    // An ID not on the page falls back to its place in order of arrival. With page
                    // IDs 7, 3, 9 the record with ID 9 goes to row 2 whenever it arrives.
                    at = running;
                }
                ++running;
                // Surplus records beyond the page's rows are dropped.
                if (at < int(rows.size())) {
                    TGridRow& r = rows[size_t(at)];
                    r.Marker = MarkerWord(*q);
                    for (TField* f : fields) {
                        r.Cells.append(f != nullptr ? CellText(*f, FloatDigits, FloatPrecision) : QString());
                    }
                }
            }
        }
    } catch (...) {
        table_.ListPos = savedListPos;
        table_.BrowseID = savedBrowseID;
        throw;
    }
    table_.ListPos = savedListPos;
    table_.BrowseID = savedBrowseID;
    return rows;
}

bool TRecordReader::CanRead() const
{
    // A scan reports progress through the event loop, so the list may paint
    // while the key list is half built.
    return table_.Active() && table_.State() == dsBrowse && !table_.Scanning();
}

std::vector<TGridRow> TRecordReader::ReadRows(int First, int Count)
{
    std::vector<TGridRow> rows;
    if (!CanRead() || Count <= 0) {
        return rows;
    }
    if (table_.UseQuery()) {
        return readBrowsePage(First, Count);
    }
    // Declared outside the try block, so the controls come back only after the bookmark has been
    // restored, on both ways out.
    ControlsDisabled disabled(table_);
    std::unique_ptr<TFilterBookMarkRec> saved;
    GetFilterBookmark(table_, saved);
    try {
        const std::vector<TField*> fields = VisibleFields();
        if (PositionOn(First)) {
            while (int(rows.size()) < Count) {
                rows.push_back(readRow(fields, table_));
                // Leaves before stepping, so reading three rows moves the table only twice.
                if (int(rows.size()) == Count) {
                    break;
                }
                NextRec(table_);
                if (AtEof(table_)) {
                    break;
                }
            }
        }
    } catch (...) {
        GotoFilterBookmark(table_, *saved);
        throw;
    }
    GotoFilterBookmark(table_, *saved);
    return rows;
}
