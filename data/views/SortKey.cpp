#include "SortKey.h"

#include "data/services/GeneralUtils.h"

#include "platform/db/Field.h"

#include <QCollator>

namespace kest {

namespace {

const QCollator& collator()
{
    static const QCollator c = [] {
        QCollator x;
        x.setCaseSensitivity(Qt::CaseInsensitive);
        return x;
    }();
    return c;
}

SortPart numberPart(double v)
{
    SortPart p;
    p.rank = SortPart::Number;
    p.number = v;
    return p;
}

int compareParts(const SortPart& a, const SortPart& b)
{
    if (a.rank != b.rank) {
        return a.rank < b.rank ? -1 : 1;
    }
    if (a.rank == SortPart::Number) {
        return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
    }
    if (a.rank == SortPart::Text) {
        return a.text->compare(*b.text);
    }
    return 0;
}

int compareValues(const QVariant& a, const QVariant& b)
{
    const QPartialOrdering o = QVariant::compare(a, b);
    return o == QPartialOrdering::Less ? -1 : (o == QPartialOrdering::Greater ? 1 : 0);
}

} // namespace

QString KeyEntry::keyText() const
{
    if (keyValues.isEmpty()) {
        return QString::number(id);
    }
    QStringList parts;
    for (const QVariant& v : keyValues) {
        parts << v.toString();
    }
    return parts.join(QLatin1Char(','));
}

SortPart sortPartOf(const TField& field, bool dateText, QHash<QString, QCollatorSortKey>* texts)
{
    if (field.IsNull()) {
        return SortPart{SortPart::Null, 0, std::nullopt};
    }
    switch (field.DataType()) {
    case ftString: {
        const QString text = field.DisplayText();
        if (dateText && !text.isEmpty() && text.at(0) >= u'0' && text.at(0) <= u'9') {
            const QDateTime dt = TextToDateTime(text);
            if (dt.isValid()) {
                return numberPart(db::dateTimeToSerial(dt));
            }
        }
        SortPart p;
        p.rank = SortPart::Text;
        if (texts != nullptr) {
            auto it = texts->constFind(text);
            if (it == texts->constEnd()) {
                it = texts->insert(text, collator().sortKey(text.toCaseFolded()));
            }
            p.text = *it;
            return p;
        }
        // Folded first: not every locale's collation can ignore case itself.
        p.text = collator().sortKey(text.toCaseFolded());
        return p;
    }
    case ftSmallint:
        // A check field: checked records first.
        return numberPart(field.AsInteger() != 0 ? 0 : 1);
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return numberPart(double(field.Value().toLongLong()));
    case ftBoolean:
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
        return SortPart{};
    }
}

std::vector<SortPart> RowSortKeys::keyOfCurrentRow()
{
    std::vector<SortPart> key;
    key.reserve(fields_.size());
    for (const auto& [field, dateText] : fields_) {
        key.push_back(sortPartOf(*field, dateText, &texts_));
    }
    return key;
}

bool entryLess(const KeyEntry& a, const KeyEntry& b)
{
    const size_t n = std::min(a.key.size(), b.key.size());
    for (size_t i = 0; i < n; ++i) {
        const int c = compareParts(a.key[i], b.key[i]);
        if (c != 0) {
            return c < 0;
        }
    }
    if (a.keyValues.isEmpty() && b.keyValues.isEmpty()) {
        return a.id < b.id;
    }
    for (qsizetype i = 0; i < std::min(a.keyValues.size(), b.keyValues.size()); ++i) {
        const int c = compareValues(a.keyValues[i], b.keyValues[i]);
        if (c != 0) {
            return c < 0;
        }
    }
    return false;
}

} // namespace kest
