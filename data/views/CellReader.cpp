#include "CellReader.h"

#include "RowDisplay.h"

#include "platform/db/DataSet.h"
#include "platform/db/Driver.h"
#include "platform/db/Field.h"

#include <cmath>

namespace {

// A data field of the table's own columns, whose text is its value's.
bool readsStraight(const TField& f)
{
    return f.FieldKind() == fkData && f.FieldNo() > 0 && !f.OnGetText;
}

bool isWholeNumber(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftBoolean;
}

} // namespace

TCellReader::TCellReader(TDataSet& Table, const std::vector<TField*>& Fields, const TRowDisplay& Display)
    : floatDigits_(Display.FloatDigits), floatPrecision_(Display.FloatPrecision)
{
    columns_.reserve(Fields.size());
    for (const TField* f : Fields) {
        if (!readsStraight(*f)) {
            direct_ = false;
            return;
        }
        Column c{f, f->FieldNo(), Kind::Value};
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
        default:
            break;
        }
        columns_.push_back(c);
    }
    addMarker(Table, Display.DiscussFieldName, 0, 1, true);
    addMarker(Table, Display.OverDueFieldName, 1, 1, true);
    addMarker(Table, Display.FlagFieldName, 2, 1, true);
    addMarker(Table, Display.InactiveFieldName, 12, 0xF, false);
}

void TCellReader::addMarker(TDataSet& table, const QString& name, int shift, quint32 mask, bool flag)
{
    if (name.isEmpty() || !direct_) {
        return;
    }
    const TField* f = table.FindField(name);
    if (f == nullptr) {
        return;
    }
    // A marker is read as a whole number; other kinds of field go through the table.
    if (!readsStraight(*f) || !isWholeNumber(f->DataType())) {
        direct_ = false;
        return;
    }
    markers_.push_back(Marker{f->FieldNo(), shift, mask, flag});
}

TGridRow TCellReader::Row(const kest::db::Statement& Record) const
{
    TGridRow row;
    for (const Marker& m : markers_) {
        if (Record.isNull(m.column)) {
            continue;
        }
        const int v = int(Record.int64(m.column));
        if (m.flag) {
            row.Marker |= v == 1 ? (quint32(1) << m.shift) : 0;
        } else {
            row.Marker |= (quint32(v) & m.mask) << m.shift;
        }
    }
    row.Cells.reserve(qsizetype(columns_.size()));
    for (const Column& c : columns_) {
        if (Record.isNull(c.column)) {
            row.Cells.append(QString());
            continue;
        }
        switch (c.kind) {
        case Kind::Text:
            row.Cells.append(Record.text(c.column));
            break;
        case Kind::Integer:
            row.Cells.append(QString::number(int(Record.int64(c.column))));
            break;
        case Kind::Boolean:
            row.Cells.append(Record.int64(c.column) != 0 ? QStringLiteral("True") : QStringLiteral("False"));
            break;
        case Kind::Float: {
            // As the list shows floating-point values: 0 empty, the rest "%*.*f".
            const double v = Record.real(c.column);
            row.Cells.append(v == 0.0 ? QString() : QString::asprintf("%*.*f", floatDigits_, floatPrecision_, v));
            break;
        }
        case Kind::Memo:
            row.Cells.append(QStringLiteral("(MEMO)"));
            break;
        case Kind::Value:
            row.Cells.append(c.field->DisplayTextOf(Record.value(c.column, c.field->DataType())));
            break;
        }
    }
    return row;
}
