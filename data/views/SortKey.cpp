/*
 * Reduces a field's value to a rank with a number or a text, so that values of many types can be
 * ordered alike. The value comes either from a data set's field or straight from a statement's
 * column, and both switches build their parts through numberPart and textPart. A changed rule for
 * a type belongs in both, or the same record would get different keys by the two ways.
 */
#include "SortKey.h"

#include "data/services/GeneralUtils.h"

#include "platform/db/Driver.h"
#include "platform/db/Field.h"

#include <cmath>

namespace kest {

namespace {

SortPart numberPart(double v)
{
    SortPart p;
    // The NaN itself stays in number, where it equals nothing, so the rank has to tell it apart.
    p.rank = std::isnan(v) ? SortPart::NotANumber : SortPart::Number;
    p.number = v;
    return p;
}

// A text, or the date a date-text column holds (a text starting with a digit).
SortPart textPart(const QString& text, bool dateText)
{
    if (dateText && !text.isEmpty() && text.at(0) >= u'0' && text.at(0) <= u'9') {
        const QDateTime dt = TextToDateTime(text);
        if (dt.isValid()) {
            return numberPart(db::dateTimeToSerial(dt));
        }
    }
    // A text that starts with a digit but gives no valid date also ends here.
    return SortPart{SortPart::Text, 0, text};
}

} // namespace

QString KeyEntry::keyText() const
{
    // Without key values the integer ID names the record: id 42 gives "42", while the values 7 and
    // "A" give "7,A".
    if (keyValues.isEmpty()) {
        return QString::number(id);
    }
    QStringList parts;
    for (const QVariant& v : keyValues) {
        parts << v.toString();
    }
    return parts.join(QLatin1Char(','));
}

SortPart sortPartOf(const TField& field, bool dateText)
{
    // The value is fetched once: a scan reads a key for every record.
    const QVariant value = field.Value();
    if (!value.isValid()) {
        return SortPart{SortPart::Null, 0, QString()};
    }
    switch (field.DataType()) {
    case ftString:
        // With a text handler the key is the text shown, not the value stored.
        return textPart(field.OnGetText ? field.DisplayText() : value.toString(), dateText);
    case ftSmallint:
        // A check field: checked records first.
        return numberPart(field.AsInteger() != 0 ? 0 : 1);
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return numberPart(double(value.toLongLong()));
    case ftBoolean:
        // The reverse of a check field: false gives 0 and true gives 1.
        return numberPart(field.AsBoolean() ? 1 : 0);
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return numberPart(field.AsFloat());
    case ftDate:
    case ftTime:
    case ftDateTime:
        return numberPart(db::dateTimeToSerial(field.AsDateTime()));
    default:
        // Rank None with no number or text: such a column cannot tell two non-null records apart.
        return SortPart{};
    }
}

void RowSortKeys::readCurrentRow(std::vector<SortPart>& Parts) const
{
    // Parts follow the order of the addField calls, and each one is overwritten for every row.
    Parts.resize(fields_.size());
    for (size_t i = 0; i < fields_.size(); ++i) {
        Parts[i] = sortPartOf(*fields_[i].first, fields_[i].second);
    }
}

} // namespace kest

namespace kest {

SortPart sortPartOfColumn(const db::Statement& Row, int Column, TFieldType Type, bool DateText)
{
    if (Row.isNull(Column)) {
        return SortPart{SortPart::Null, 0, QString()};
    }
    switch (Type) {
    case ftString:
        return textPart(Row.text(Column), DateText);
    case ftSmallint:
        return numberPart(int(Row.int64(Column)) != 0 ? 0 : 1);
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return numberPart(double(int(Row.int64(Column))));
    case ftBoolean:
        return numberPart(Row.int64(Column) != 0 ? 1 : 0);
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return numberPart(Row.real(Column));
    case ftDate:
        return numberPart(db::dateTimeToSerial(QDateTime(Row.value(Column, Type).toDate(), QTime(0, 0))));
    case ftTime:
        // All times share one fixed date, so only the time of day orders them.
        return numberPart(db::dateTimeToSerial(QDateTime(QDate(1899, 12, 30), Row.value(Column, Type).toTime())));
    case ftDateTime:
        return numberPart(db::dateTimeToSerial(Row.value(Column, Type).toDateTime()));
    default:
        return SortPart{};
    }
}

} // namespace kest
