#include "RecordReader.h"

#include "CellReader.h"
#include "FilterNavigation.h"
#include "FilterQuery.h"
#include "FilterTable.h"
#include "ViewPositionGuard.h"

#include "data/services/ShownText.h"
#include "platform/db/Field.h"
#include "platform/sys/FloatText.h"

#include <algorithm>

namespace {

// Enables the table's controls again however the read ends:
//   ControlsDisabled disabled(table);
//   ... move the table ...   // its controls follow again after the block
class ControlsDisabled {
public:
    explicit ControlsDisabled(TDataSet& d) : d_(d) { d_.DisableControls(); }
    ~ControlsDisabled() { d_.EnableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    TDataSet& d_;
};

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
        return FloatCellText(Field.AsFloat(), FloatDigits, FloatPrecision);
    }
    // A cell is one line: a value far longer than any field holds (from
    // an upload or another program) is shown cut, or each paint of the
    // list would lay all of it out.
    return kest::CutText(Field.DisplayText(), kest::ShownValueLength);
}

QString TRecordReader::FloatCellText(double Value, int Digits, int Precision)
{
    if (Value == 0.0) {
        return QString();
    }
    return kest::fixedFloatText(Value, Precision).rightJustified(Digits);
}

quint32 TRecordReader::MarkerWord(TDataSet& DataSet) const
{
    quint32 m = 0;
    if (markerValue(DataSet, display_.DiscussFieldName) == 1) {
        m |= 1;
    }
    if (markerValue(DataSet, display_.OverDueFieldName) == 1) {
        m |= 2;
    }
    if (markerValue(DataSet, display_.FlagFieldName) == 1) {
        m |= 4;
    }
    m |= (quint32(markerValue(DataSet, display_.InactiveFieldName)) & 0xF) << 12;
    return m;
}

TGridRow TRecordReader::readRow(const std::vector<TField*>& fields, TDataSet& source) const
{
    TGridRow row;
    row.Marker = MarkerWord(source);
    row.Cells.reserve(qsizetype(fields.size()));
    for (TField* f : fields) {
        row.Cells.append(CellText(*f, display_.FloatDigits, display_.FloatPrecision));
    }
    return row;
}

bool TRecordReader::PositionOn(int Row)
{
    return GotoViewRow(table_, Row);
}

QString TRecordReader::WholeText(int Row, const TField& Field)
{
    if (!CanRead()) {
        return QString();
    }
    if (table_.UseQuery()) {
        // Browsing, the row's values are in the browse query, as its page's are.
        auto kept = TViewPositionGuard::Keep(table_);
        table_.LoadBrowsePageAt(Row, 1);
        TFilterQuery* q = table_.BrowseQuery.get();
        const TField* field = q != nullptr && q->Active() ? q->FindField(Field.FieldName()) : nullptr;
        if (field == nullptr || q->IsEmpty()) {
            return QString();
        }
        q->First();
        return field->DisplayText();
    }
    ControlsDisabled disabled(table_);
    auto kept = TViewPositionGuard::Keep(table_);
    if (!PositionOn(Row)) {
        return QString();
    }
    return Field.DisplayText();
}

std::vector<TGridRow> TRecordReader::readBrowsePage(int First, int Count)
{
    // The page comes from the browse query; the table keeps its place in
    // the view (its list position or browse ID).
    auto kept = TViewPositionGuard::Keep(table_);
    std::vector<TGridRow> rows;
    table_.LoadBrowsePageAt(First, Count);
    TFilterQuery* q = table_.BrowseQuery.get();
    if (q == nullptr || !q->Active() || table_.BrowseIDs.isEmpty()) {
        return rows;
    }
    std::vector<TField*> fields;
    for (TField* f : VisibleFields()) {
        fields.push_back(q->FindField(f->FieldName()));
    }
    rows.resize(size_t(table_.BrowseIDs.size()));
    const TField* id = q->FindField((table_.IDField != nullptr ? table_.IDField : table_.Fields(0))->FieldName());
    int running = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        // The query returns the page's records in any order; each goes to the place of its ID.
        int at = id != nullptr ? int(table_.BrowseIDs.indexOf(id->Value())) : -1;
        if (at < 0) {
            at = running;
        }
        ++running;
        if (at < int(rows.size())) {
            TGridRow& r = rows[size_t(at)];
            r.Marker = MarkerWord(*q);
            for (TField* f : fields) {
                r.Cells.append(f != nullptr ? CellText(*f, display_.FloatDigits, display_.FloatPrecision) : QString());
            }
        }
    }
    return rows;
}

bool TRecordReader::readDirect(int First, int Count, std::vector<TGridRow>& rows)
{
    const int count = table_.RecNumAtMost(First + Count) - First;
    TCellReader cells(table_, VisibleFields(), display_);
    if (!cells.Direct()) {
        return false;
    }
    if (count <= 0) {
        return true;
    }
    rows.resize(size_t(count));
    auto take = [&rows, &cells](const kest::db::Statement& record, int index) { rows[size_t(index)] = cells.Row(record); };
    if (!table_.SortOrFilter()) {
        rows.resize(size_t(table_.ReadRecords(First + 1, count, take)));
        return true;
    }
    // The key list's entries of the page by their integer IDs; an entry
    // told by key values, or one whose record is gone (which the long way
    // drops from the list), leaves the page to the long way.
    const TField* id = table_.IDField;
    if (id == nullptr || !isIntegerType(id->DataType())) {
        return false;
    }
    QVector<qint64> ids;
    ids.reserve(count);
    for (int i = First; i < First + count; ++i) {
        if (table_.KeyList.hasKeyValues(size_t(i))) {
            return false;
        }
        ids.append(table_.KeyList.id(size_t(i)));
    }
    return table_.ReadRecordsWhereIn(id->FieldName(), ids, take) == count;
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
    if (readDirect(First, Count, rows)) {
        return rows;
    }
    rows.clear();
    ControlsDisabled disabled(table_);
    auto kept = TViewPositionGuard::Keep(table_);
    const std::vector<TField*> fields = VisibleFields();
    if (PositionOn(First)) {
        while (int(rows.size()) < Count) {
            rows.push_back(readRow(fields, table_));
            if (int(rows.size()) == Count) {
                break;
            }
            NextRec(table_);
            if (AtEof(table_)) {
                break;
            }
        }
    }
    return rows;
}
