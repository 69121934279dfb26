#pragma once
// Typed sort keys of a filtered table's view: numbers, dates and currency
// compare as numbers, texts by the locale's case-insensitive order, and
// records with equal keys stay in ID order.

#include "platform/db/DBTypes.h"

#include <QString>
#include <QVariantList>
#include <vector>

class TField;

namespace kest {

namespace db {
class Statement;
}

// One field's part of a sort key.
struct SortPart {
    // Ranks keep kinds apart in one column: nulls first, then NaN (a value
    // that holds no number, beside the blanks), then numbers, then texts (a
    // date-text column sorts its dates before its other texts). Every NaN
    // sorts alike; an ordering by the number alone would have none for it.
    enum Rank : char { Null = 0, NotANumber = 1, Number = 2, Text = 3, None = 4 };
    Rank rank = None;
    double number = 0;
    // A text part's text as stored: the key list compares it by the
    // collation, without regard to case.
    QString text;
};

// One record of the view: its integer ID or, for another kind of ID, the
// values of the ID field and the further index fields.
struct KeyEntry {
    qint64 id = 0;
    QVariantList keyValues;
    // The ID or the key values as text (values joined by ",").
    QString keyText() const;
};

// The sort part of a field's value. DateText reads a string field that
// holds dates (a text starting with a digit) as its date.
SortPart sortPartOf(const TField& field, bool dateText);

// The same part read straight from a column of a statement's current row,
// for a field of type Type without a text handler (OnGetText).
SortPart sortPartOfColumn(const db::Statement& Row, int Column, TFieldType Type, bool DateText);

// The sort keys of one data set's rows during a walk over them: the sort
// fields are looked up once. The fields belong to the data set and must
// stay while it is used.
class RowSortKeys {
public:
    void addField(const TField& field, bool dateText) { fields_.emplace_back(&field, dateText); }
    int count() const { return int(fields_.size()); }
    // The key of the data set's current row into Parts (resized to count()),
    // so a walk reuses one buffer.
    void readCurrentRow(std::vector<SortPart>& Parts) const;

private:
    std::vector<std::pair<const TField*, bool>> fields_;
};

} // namespace kest
