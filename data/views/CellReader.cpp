/*
 * Decides once per reader how each column and marker is to be read, then turns statement rows into
 * grid rows by those choices. The constructor gives a column its Kind and a marker either a column
 * number or a field, and Row follows this plan for each record. A column or marker that fits
 * neither way clears direct_ and stops the planning, so Row may be used only while Direct() is
 * true. Where fields must supply a value, shown_ puts the row into them first.
 */
#include "CellReader.h"

#include "RecordReader.h"
#include "RowDisplay.h"

#include "data/services/ShownText.h"

#include "platform/db/DataSet.h"
#include "platform/db/Driver.h"
#include "platform/db/Field.h"
#include "platform/db/PageRecord.h"

namespace {

// A data field of the table's own columns, whose text is its value's.
bool readsStraight(const TField& f)
{
    // A text handler can turn the value into other words, so a field with one is left to
    // readsThroughFields.
    return f.FieldKind() == fkData && f.FieldNo() > 0 && !f.OnGetText;
}

// A field whose text the table's fields give once the row is shown in them.
bool readsThroughFields(const TField& f)
{
    return f.FieldKind() == fkCalculated || (f.FieldKind() == fkData && f.FieldNo() > 0);
}

bool isWholeNumber(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftBoolean;
}

} // namespace

TCellReader::TCellReader(TDataSet& Table, const std::vector<TField*>& Fields, const TRowDisplay& Display)
    : table_(Table), floatDigits_(Display.FloatDigits), floatPrecision_(Display.FloatPrecision)
{
    bool throughFields = false;
    columns_.reserve(Fields.size());
    for (const TField* f : Fields) {
        Column c{f, f->FieldNo(), Kind::Value};
        if (!readsStraight(*f)) {
            if (!readsThroughFields(*f)) {
                // Leaves columns_ incomplete and the markers unplanned, so Row must not be called
                // on this reader.
                direct_ = false;
                return;
            }
            c.kind = Kind::Field;
            throughFields = true;
            columns_.push_back(c);
            continue;
        }
        switch (f->DataType()) {
        case ftString:
            c.kind = Kind::Text;
            break;
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
            c.kind = Kind::Integer;
            break;
        case ftBoolean:
            c.kind = Kind::Boolean;
            break;
        case ftFloat:
        case ftCurrency:
            c.kind = Kind::Float;
            break;
        case ftMemo:
            c.kind = Kind::Memo;
            break;
        case ftDateTime:
            c.kind = Kind::DateTime;
            break;
        default:
            // A type not listed, such as ftDate, keeps Kind::Value: Row fetches the typed value
            // and has the field format it.
            break;
        }
        columns_.push_back(c);
    }
    addMarker(Table, Display.DiscussFieldName, 0, 1, true);
    addMarker(Table, Display.OverDueFieldName, 1, 1, true);
    addMarker(Table, Display.FlagFieldName, 2, 1, true);
    // The flags take bits 0 to 2 and this value bits 12 to 15, so a value of 3 adds 0x3000.
    addMarker(Table, Display.InactiveFieldName, 12, 0xF, false);
    for (const Marker& m : markers_) {
        throughFields = throughFields || m.field != nullptr;
    }
    // shown_ stays null when the statement's columns suffice, which spares Row the Show call for
    // each record.
    if (direct_ && throughFields) {
        shown_ = std::make_unique<TPageRecord>(Table);
    }
}

// Defined here, where TPageRecord is complete, because unique_ptr needs the full type to delete
// it.
TCellReader::~TCellReader() = default;

void TCellReader::addMarker(TDataSet& table, const QString& name, int shift, quint32 mask, bool flag)
{
    if (name.isEmpty() || !direct_) {
        return;
    }
    const TField* f = table.FindField(name);
    if (f == nullptr) {
        return;
    }
    // A stored whole number is read from its column; any other marker
    // through the fields, as the positioned record gives it.
    if (readsStraight(*f) && isWholeNumber(f->DataType())) {
        markers_.push_back(Marker{nullptr, f->FieldNo(), shift, mask, flag});
    } else if (readsThroughFields(*f)) {
        markers_.push_back(Marker{f, 0, shift, mask, flag});
    } else {
        direct_ = false;
    }
}

QString TCellReader::dateTimeText(const kest::db::Statement& record, const Column& c)
{
    // A local time turned into a QDateTime is the stored one, except
    // perhaps in a day with a change of the clock; there the value goes
    // the long way.
    QDate date;
    QTime time;
    if (record.dateTimeParts(c.column, date, time) && days_.Steady(date)) {
        return TField::DateTimeDisplayText(date, time);
    }
    // Also taken when dateTimeParts returns false.
    return c.field->DisplayTextOf(record.value(c.column, ftDateTime));
}

TGridRow TCellReader::Row(const kest::db::Statement& Record)
{
    // Must come first: markers and cells read through the fields would otherwise not give this
    // record's values.
    if (shown_) {
        shown_->Show(Record);
    }
    TGridRow row;
    for (const Marker& m : markers_) {
        int v = 0;
        if (m.field != nullptr) {
            v = m.field->IsNull() ? 0 : m.field->AsInteger();
        } else if (!Record.isNull(m.column)) {
            v = int(Record.int64(m.column));
        }
        if (m.flag) {
            // A flag needs exactly 1: with shift 2, a value of 1 sets 4, while 0, 2 or null sets
            // nothing.
            row.Marker |= v == 1 ? (quint32(1) << m.shift) : 0;
        } else {
            row.Marker |= (quint32(v) & m.mask) << m.shift;
        }
    }
    row.Cells.reserve(qsizetype(columns_.size()));
    for (const Column& c : columns_) {
        // Tested before isNull, because a calculated field needs no column in the statement and a
        // text handler may give words for a null.
        if (c.kind == Kind::Field) {
            row.Cells.append(TRecordReader::CellText(*c.field, floatDigits_, floatPrecision_));
            continue;
        }
        if (Record.isNull(c.column)) {
            row.Cells.append(QString());
            continue;
        }
        switch (c.kind) {
        case Kind::Text:
            // As TRecordReader::CellText: a cell shows a long value cut.
            row.Cells.append(kest::CutText(Record.text(c.column), kest::ShownValueLength));
            break;
        case Kind::Integer:
            row.Cells.append(QString::number(int(Record.int64(c.column))));
            break;
        case Kind::Boolean:
            row.Cells.append(Record.int64(c.column) != 0 ? QStringLiteral("True") : QStringLiteral("False"));
            break;
        case Kind::Float: {
            row.Cells.append(TRecordReader::FloatCellText(Record.real(c.column), floatDigits_, floatPrecision_));
            break;
        }
        case Kind::Memo:
            row.Cells.append(QStringLiteral("(MEMO)"));
            break;
        case Kind::DateTime:
            row.Cells.append(dateTimeText(Record, c));
            break;
        case Kind::Value:
        // Not reached, since such columns were handled before the switch.
        case Kind::Field:
            row.Cells.append(c.field->DisplayTextOf(Record.value(c.column, c.field->DataType())));
            break;
        }
    }
    return row;
}
