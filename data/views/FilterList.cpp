/*
 * Tests records against a list of conditions, in memory through Matches or on the server through
 * GetWhereSQL, and keeps the list in an ini memo. The list is flat, and each item's Level gives
 * the nesting: an item is ANDed with the run of deeper items after it, and the items of one group
 * are alternatives. BindDataSet has to resolve the items' fields first, since a condition without
 * a field lets every record through. A condition the server cannot test becomes an always-true
 * clause, so the SQL may return too many rows; GetLocalFieldNames names the fields that still need
 * the test in memory. The range and value tests therefore exist twice, and a change to one form
 * has to be made in the other.
 */
#include "FilterList.h"

#include "data/services/DataSeams.h"
#include "data/services/GeneralUtils.h"
#include "data/settings/IniMemo.h"
#include "data/tables/FieldTags.h"
#include "SqlDialect.h"

#include "platform/db/DataSet.h"
#include "platform/db/Driver.h"
#include "platform/db/Field.h"
#include "platform/sys/CaseFold.h"
#include "platform/sys/Exceptions.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace kest {

// The value is appended before the name is built, so numbering starts at 1: with prefix "r" the
// third value is ":r3".
QString SqlWhere::add(const QVariant& value)
{
    values.append(value);
    return QStringLiteral(":%1%2").arg(prefix).arg(values.size());
}

// Each "?" gets its value by position alone, so this text fits the values only while the
// placeholders stand in the order in which add handed them out.
QString SqlWhere::positionalText() const
{
    QString out = text;
    // Highest numbers first so that ":w1" never eats the start of ":w12".
    for (qsizetype i = values.size(); i >= 1; --i) {
        out.replace(QStringLiteral(":%1%2").arg(prefix).arg(i), QStringLiteral("?"));
    }
    return out;
}

} // namespace kest

namespace {

// The SQL of an item the server cannot test: it lets every row through.
const QString kNoSqlForm = QStringLiteral("(1 > 0)");

using kest::SqlDialect;
using kest::SqlWhere;

bool isTextType(TFieldType t)
{
    return t == ftString || t == ftMemo;
}

// The text a value condition looks at. A small integer is a check field and
// reads "Yes" or "No" wherever it is tested; a memo gives its plain text.
QString fieldText(const TField& f)
{
    // A null check field reads as empty, neither "Yes" nor "No"; textColumn gives the same three
    // results in SQL.
    if (f.IsNull()) {
        return QString();
    }
    switch (f.DataType()) {
    case ftSmallint:
        return f.AsInteger() > 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    case ftMemo:
        return f.AsString();
    default:
        return f.DisplayText();
    }
}

// Without "match case" both sides are lower-cased by the program's one rule,
// which the SQL forms apply too (SqlDialect::caseFold).
QString folded(const QString& text, bool matchCase)
{
    return matchCase ? text : kest::foldCase(text);
}

// Texts are ordered by code point, as the servers order UTF-8 bytes under a
// binary collation. UTF-16 units put the characters above U+FFFF (surrogate
// pairs) before U+E000-U+FFFF; the units of those two ranges swap places.
int compareCodePoints(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x != y) {
            // Below 0xD800 the units already sort by code point. Example: U+FFFD becomes 0xF7FD
            // and the high surrogate 0xD83D becomes 0xF83D, so the character beyond U+FFFF now
            // sorts last.
            if (x >= 0xD800 && y >= 0xD800) {
                x = x >= 0xE000 ? char16_t(x - 0x800) : char16_t(x + 0x2000);
                y = y >= 0xE000 ? char16_t(y - 0x800) : char16_t(y + 0x2000);
            }
            return x < y ? -1 : 1;
        }
    }
    // With all shared units equal, the shorter text comes first.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The number of characters (code points) the servers count in a text.
qsizetype codePointCount(QStringView s)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Only the second half of a complete pair is skipped; a lone surrogate counts as one
        // character. A letter followed by one pair is three units but two characters.
        if (!(s[i].isLowSurrogate() && i > 0 && s[i - 1].isHighSurrogate())) {
            ++count;
        }
    }
    return count;
}

// The first Count characters of a text, as the servers' SUBSTR takes them.
QStringView firstCodePoints(QStringView s, qsizetype count)
{
    qsizetype i = 0;
    for (qsizetype taken = 0; i < s.size() && taken < count; ++taken) {
        // Steps over a pair as a whole, so the cut never splits a character.
        i += s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate() ? 2 : 1;
    }
    return s.left(i);
}

// An integer bound: none when empty, EConvertError when not an integer.
std::optional<qint64> integerBound(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok) {
        // "12.5" ends here too: a fraction is refused, not rounded.
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
    return v;
}

// A float bound: none when empty; a text that is not a number counts as 0.
std::optional<double> floatBound(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    double v = t.toDouble(&ok);
    if (!ok) {
        // "1,5" is read as 1.5 on this second try. "1,234.5" turns into "1.234.5", fails again and
        // gives 0, which is a real bound and not an open end.
        v = t.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    }
    return ok ? v : 0.0;
}

// Drops the milliseconds, so that a stored 12:00:00.750 equals a bound of 12:00:00.
QDateTime wholeSeconds(const QDateTime& dt)
{
    return QDateTime(dt.date(), QTime(dt.time().hour(), dt.time().minute(), dt.time().second()));
}

// A date bound: none when empty, EConvertError when not a date-time.
std::optional<QDateTime> dateBound(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    const QDateTime v = TextToDateTime(text.trimmed());
    if (!v.isValid()) {
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    }
    return wholeSeconds(v);
}

// Brings time, date and date-time fields to one type for inRange. A time gets the fixed day
// 1899-12-30, so a bound fits it only when it carries the same day.
QDateTime fieldDateTime(const TField& f)
{
    const QVariant v = f.Value();
    if (f.DataType() == ftTime) {
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    }
    if (f.DataType() == ftDate) {
        return QDateTime(v.toDate(), QTime(0, 0));
    }
    return wholeSeconds(v.toDateTime());
}

// A missing bound is an open end. As the comparisons are negated, a float that is not a number
// fails any bound that is given.
template <typename T>
bool inRange(const T& value, const std::optional<T>& lo, const std::optional<T>& hi, bool exStart, bool exEnd)
{
    if (lo && (exStart ? !(value > *lo) : !(value >= *lo))) {
        return false;
    }
    if (hi && (exEnd ? !(value < *hi) : !(value <= *hi))) {
        return false;
    }
    return true;
}

// Needs a bound field; GetSQL makes sure of that through CanUseSQL before a clause is built.
QString fieldName(const TFilteritem& item)
{
    return kest::db::checkedName(item.Field->FieldName());
}

// The SQL form of fieldText for the types the server can read as text;
// without Fold, a text column is not lower-cased for "match case" off.
QString textColumn(const TFilteritem& item, const SqlDialect& d, bool Fold = true)
{
    const QString f = fieldName(item);
    QString col;
    switch (item.Field->DataType()) {
    case ftSmallint:
        // The literals are already written in the folded case, so these forms return at once and
        // Fold has no effect on them.
        return item.MatchCase ? QStringLiteral("(CASE WHEN %1 IS NULL THEN '' WHEN %1 > 0 THEN 'Yes' ELSE 'No' END)").arg(f)
                              : QStringLiteral("(CASE WHEN %1 IS NULL THEN '' WHEN %1 > 0 THEN 'yes' ELSE 'no' END)").arg(f);
    case ftString:
    case ftMemo:
        col = QStringLiteral("COALESCE(%1, '')").arg(f);
        break;
    default:
        // Numbers are compared as text, as in MatchValues, and null becomes the empty text, as in
        // fieldText.
        col = QStringLiteral("COALESCE(%1, '')").arg(d.textCast.arg(f));
        break;
    }
    return item.MatchCase || !Fold ? col : d.caseFold.arg(col);
}

// The operand of the dialect's contains forms for a text found literally.
QString containsOperand(const QString& text, const SqlDialect& d)
{
    if (!d.containsPattern) {
        return text;
    }
    QString pattern = QStringLiteral("%");
    pattern.reserve(text.size() + 2);
    for (const QChar c : text) {
        // The backslash must be escaped as well, or one in the text would change the character
        // after it. The text 5%_a becomes %5\%\_a%.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) {
            pattern += QLatin1Char('\\');
        }
        pattern += c;
    }
    return pattern + QLatin1Char('%');
}

// SQL's NOT leaves an unknown result unknown, so the text passed in has to be true or false for
// null columns too. The callers see to that with COALESCE or IS NOT NULL.
QString notted(const TFilteritem& item, const QString& text)
{
    return item.MatchNot ? QStringLiteral("( NOT %1 )").arg(text) : text;
}

} // namespace

// ---------------------------------------------------------------- TFilteritem

void TFilteritem::CopyFrom(const TFilteritem& Source)
{
    // Copies the values and settings but not Field, which belongs to the data set the source is
    // bound to; Assign looks it up anew.
    QStringList::operator=(Source);
    FieldName = Source.FieldName;
    Kind = Source.Kind;
    MatchCase = Source.MatchCase;
    MatchWhole = Source.MatchWhole;
    MatchNot = Source.MatchNot;
    Changed = Source.Changed;
    ExcludeStart = Source.ExcludeStart;
    ExcludeEnd = Source.ExcludeEnd;
    Level = Source.Level;
}

// The test for a changed value comes first and applies only while the bound data set keeps
// original values; otherwise Changed has no effect.
bool TFilteritem::Matches() const
{
    if (Changed > 0 && owner_ != nullptr && owner_->OrigSource() != nullptr && owner_->OrigSource()->keepsOrigValues()
        && Field != nullptr) {
        QString orig;
        owner_->OrigSource()->origValueText(FieldName, orig);
        if (owner_->OrigSource()->currentValueText(*Field) == orig) {
            return false;
        }
        // With 2 the change alone is enough, and neither the values nor MatchNot are looked at.
        // With 1 the values have to match as well.
        if (Changed == 2) {
            return true;
        }
    }
    // A condition on a field the data set does not have filters nothing out.
    if (Field == nullptr) {
        return true;
    }
    return Kind == 2 ? MatchRange() : MatchValues();
}

// True when one value matches, turned round by MatchNot.
bool TFilteritem::MatchValues() const
{
    if (Field == nullptr) {
        return false;
    }
    // Every row of a view comes here for every item: the texts are compared
    // by the case rule without lower-cased copies (which keeps an empty text
    // empty).
    const QString text = fieldText(*Field);
    bool found = false;
    for (const QString& value : *this) {
        // Every text contains the empty text, so an empty value is handled apart: it matches empty
        // fields only, whether or not MatchWhole is set.
        if (value.isEmpty()) {
            found = text.isEmpty();
        } else if (MatchWhole) {
            found = MatchCase ? text == value : kest::equalsFolded(text, value);
        } else {
            found = MatchCase ? text.contains(value) : kest::containsFolded(text, value);
        }
        if (found) {
            break;
        }
    }
    // Without any values nothing is found, so the item fails every record, or passes every record
    // when MatchNot is set.
    return found != MatchNot;
}

// Value 0 is the start and value 1 the end; a missing one reads as empty and leaves that side
// open. The field's type decides how the bounds are read, and a bound that cannot be read as an
// integer or a date throws EConvertError.
bool TFilteritem::MatchRange() const
{
    if (Field == nullptr) {
        return false;
    }
    const QString start = value(0);
    const QString end = value(1);
    const TFieldType type = Field->DataType();
    bool result = false;
    if (isTextType(type)) {
        const QString text = folded(fieldText(*Field), MatchCase);
        const QString lo = folded(start, MatchCase);
        const QString hi = folded(end, MatchCase);
        result = true;
        // An empty start with ExcludeStart still counts: only texts greater than the empty one
        // pass, which leaves out empty and null fields.
        if (!lo.isEmpty() || ExcludeStart) {
            const int c = compareCodePoints(text, lo);
            result = ExcludeStart ? c > 0 : c >= 0;
        }
        // An excluded empty end lets nothing through, as the first 0 characters always equal it.
        // RangeSQL writes "1 = 0" for this case.
        if (result && (!hi.isEmpty() || ExcludeEnd)) {
            // The end bounds a prefix: with end "M" every text starting with M passes.
            const int c = compareCodePoints(firstCodePoints(text, codePointCount(hi)), hi);
            result = ExcludeEnd ? c < 0 : c <= 0;
        }
    } else if (isOrdinalType(type)) {
        const auto lo = integerBound(start);
        const auto hi = integerBound(end);
        // Null lies in no range that has a bound; with both ends open it passes.
        if (Field->IsNull()) {
            result = !lo && !hi;
        } else {
            result = inRange<qint64>(Field->Value().toLongLong(), lo, hi, ExcludeStart, ExcludeEnd);
        }
    } else if (isFloatType(type)) {
        const auto lo = floatBound(start);
        const auto hi = floatBound(end);
        result = Field->IsNull() ? !lo && !hi : inRange<double>(Field->AsFloat(), lo, hi, ExcludeStart, ExcludeEnd);
    } else if (isDateType(type)) {
        const auto lo = dateBound(start);
        auto hi = dateBound(end);
        bool exEnd = ExcludeEnd;
        // An end of 5 March at midnight becomes "before 6 March", so 5 March 17:30 passes. With
        // ExcludeEnd it stays "before 5 March". For a time field midnight is a time and not a day,
        // so it is left as it is.
        if (hi && type != ftTime && hi->time() == QTime(0, 0)) {
            // A whole-day end covers that day; excluded, the day itself is out.
            if (!exEnd) {
                hi = hi->addDays(1);
            }
            exEnd = true;
        }
        result = Field->IsNull() ? !lo && !hi : inRange<QDateTime>(fieldDateTime(*Field), lo, hi, ExcludeStart, exEnd);
    } else {
        // A type without an order fails whatever MatchNot says.
        return false;
    }
    return result != MatchNot;
}

// Decides whether GetSQL writes a real clause or the always-true one. A calculated field has no
// column to ask for, and an unbound one has no known type.
bool TFilteritem::CanUseSQL() const
{
    if (Field == nullptr || Field->Calculated()) {
        return false;
    }
    // A small integer is exempt because fieldText reads it as "Yes" or "No" without asking the
    // handler.
    const TFieldType type = Field->DataType();
    // A text handler shows the program's own text, which the server cannot see.
    const bool ownText = bool(Field->OnGetText) && type != ftSmallint;
    if (Kind == 2) {
        if (isTextType(type)) {
            return !ownText;
        }
        // Number ranges compare the value and not the shown text, so a text handler does not
        // matter here. Date ranges are left to the test in memory.
        return isIntegerType(type) || isFloatType(type);
    }
    // Values are matched against the field's text: only where the server
    // writes the same text as the field does.
    return !ownText && (isTextType(type) || type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc);
}

// Returns the clause in Text and appends its values to Where. Where.text is left alone, since
// sqlGroup puts the clauses together.
void TFilteritem::GetSQL(SqlWhere& Where, QString& Text, const SqlDialect& Dialect) const
{
    if (!CanUseSQL()) {
        Text = kNoSqlForm;
    } else if (Kind == 2) {
        RangeSQL(Where, Text, Dialect);
    } else {
        ValuesSQL(Where, Text, Dialect);
    }
}

// The SQL twin of MatchRange: both have to treat empty bounds, null and the excluded ends alike.
void TFilteritem::RangeSQL(SqlWhere& Where, QString& Text, const SqlDialect& Dialect) const
{
    const TFieldType type = Field->DataType();
    const QString start = value(0);
    const QString end = value(1);
    const QString lower = ExcludeStart ? QStringLiteral(" > ") : QStringLiteral(" >= ");
    const QString upper = ExcludeEnd ? QStringLiteral(" < ") : QStringLiteral(" <= ");
    QStringList parts;
    if (isTextType(type)) {
        const QString col = textColumn(*this, Dialect);
        const QString lo = folded(start, MatchCase);
        const QString hi = folded(end, MatchCase);
        // With an empty start, ExcludeStart gives "> ''", which leaves out empty and null columns
        // as MatchRange does.
        if (!lo.isEmpty() || ExcludeStart) {
            parts << col + Dialect.binaryCollate + lower + Where.add(lo);
        }
        if (!hi.isEmpty()) {
            // The length is a number of ours, written as a literal so that
            // every server reads it as a plain integer.
            parts << QStringLiteral("SUBSTR(%1, 1, %2)").arg(col).arg(codePointCount(hi)) + Dialect.binaryCollate + upper
                    + Where.add(hi);
        } else if (ExcludeEnd) {
            parts << QStringLiteral("1 = 0");
        }
        if (parts.isEmpty()) {
            // Gives notted a complete condition to work on: negated, an open range lets no row
            // through.
            parts << QStringLiteral("1 = 1");
        }
    } else if (isOrdinalType(type) || isFloatType(type)) {
        const QString f = fieldName(*this);
        // An invalid variant means no bound, which keeps it apart from a bound of 0.
        QVariant lo;
        QVariant hi;
        if (isOrdinalType(type)) {
            if (auto v = integerBound(start)) {
                lo = *v;
            }
            if (auto v = integerBound(end)) {
                hi = *v;
            }
        } else {
            if (auto v = floatBound(start)) {
                lo = *v;
            }
            if (auto v = floatBound(end)) {
                hi = *v;
            }
        }
        if (!lo.isValid() && !hi.isValid()) {
            parts << QStringLiteral("1 = 1");
        } else {
            // For a null column this part is false, and so the whole AND is false instead of
            // unknown. Under MatchNot the NOT then makes it true, and the row passes as it does in
            // MatchRange.
            parts << f + QStringLiteral(" IS NOT NULL");
            if (lo.isValid()) {
                parts << f + lower + Where.add(lo);
            }
            if (hi.isValid()) {
                parts << f + upper + Where.add(hi);
            }
        }
    } else if (isDateType(type)) {
        // Returned without notted: negating the always-true form would drop every row before the
        // test in memory could see it.
        Text = kNoSqlForm;
        return;
    } else {
        throw ELogicError(QStringLiteral("Invalid SQL field: ") + Field->FieldName());
    }
    Text = notted(*this, QStringLiteral("( ") + parts.join(QStringLiteral(" AND ")) + QStringLiteral(" )"));
}

// The SQL twin of MatchValues: one clause for each value, joined by OR, with MatchNot around the
// whole. The values "Ann" and "" with MatchWhole give ( col = first value ) OR ( col = '' ).
void TFilteritem::ValuesSQL(SqlWhere& Where, QString& Text, const SqlDialect& Dialect) const
{
    Text.clear();
    if (Field == nullptr) {
        return;
    }
    const QString col = textColumn(*this, Dialect);
    QStringList clauses;
    for (const QString& raw : *this) {
        const QString value = folded(raw, MatchCase);
        if (value.isEmpty()) {
            clauses << QStringLiteral("( %1 = '' )").arg(col);
        } else if (MatchWhole) {
            clauses << QStringLiteral("( %1%2 = %3 )").arg(col, Dialect.binaryCollate, Where.add(value));
        } else if (!MatchCase) {
            // The folding contains form gets the column without lower-casing, while the value is
            // already folded.
            clauses << QStringLiteral("( ")
                    + Dialect.foldedContains.arg(textColumn(*this, Dialect, false),
                                                 Where.add(containsOperand(value, Dialect)))
                    + QStringLiteral(" )");
        } else {
            clauses << QStringLiteral("( ")
                    + Dialect.contains.arg(col + Dialect.binaryCollate, Where.add(containsOperand(value, Dialect)))
                    + QStringLiteral(" )");
        }
    }
    // A list without values matches nothing, and negated it matches everything, as in MatchValues.
    if (clauses.isEmpty()) {
        clauses << QStringLiteral("( 1 = 0 )");
    }
    Text = notted(*this, QStringLiteral("( ") + clauses.join(QStringLiteral(" OR \r")) + QStringLiteral(" )"));
}

// ---------------------------------------------------------------- TFilterList

TFilterList::~TFilterList() = default;

void TFilterList::FreeItems()
{
    // Freed items never stay behind as empty places in the list.
    items_.clear();
}

void TFilterList::ClearItems()
{
    FreeItems();
}

// The list owns the item; the returned pointer stays valid while others are added, and ends when
// the item is deleted or the list cleared. Level is the count before adding, so the first item
// gets 0 and the next one 1.
TFilteritem* TFilterList::AddItem()
{
    auto item = std::make_unique<TFilteritem>(this);
    item->Level = Count();
    items_.push_back(std::move(item));
    return items_.back().get();
}

// Adds a condition that is ANDed with the one before it, by going one level deeper: three calls on
// an empty list give the levels 1, 2 and 3.
TFilteritem* TFilterList::AddValue(const QString& FieldName, const QString& Value)
{
    // Read before AddItem, as afterwards the last item would be the new one itself.
    const int level = Count() == 0 ? 1 : Items(Count() - 1)->Level + 1;
    TFilteritem* item = AddItem();
    item->FieldName = FieldName;
    item->append(Value);
    item->Level = level;
    if (dataSet_ != nullptr) {
        item->Field = dataSet_->FindField(FieldName);
    }
    return item;
}

// Level 1 opens a new alternative, and an AddValue after it narrows that one. AddValue A, AddValue
// B, AddOrValue C, AddValue D means (A and B) or (C and D).
TFilteritem* TFilterList::AddOrValue(const QString& FieldName, const QString& Value)
{
    TFilteritem* item = AddValue(FieldName, Value);
    item->Level = 1;
    return item;
}

// The order of the values matters: MatchRange and RangeSQL take the first as the start and the
// second as the end.
TFilteritem* TFilterList::AddRange(const QString& FieldName, const QString& Start, const QString& End)
{
    TFilteritem* item = AddValue(FieldName, Start);
    item->append(End);
    item->Kind = 2;
    return item;
}

// The own items are freed before the source is read, so Source has to be another list. This list
// keeps its own data set, and the copied items are bound to that one.
void TFilterList::Assign(const TFilterList& Source)
{
    ClearItems();
    for (const auto& s : Source.items_) {
        TFilteritem* item = AddItem();
        item->CopyFrom(*s);
        if (dataSet_ != nullptr) {
            item->Field = dataSet_->FindField(item->FieldName);
        }
    }
}

// Has to be called again when the records to test come from another data set:
// TFilterTable::refreshEntry binds its one-record query, tests it and binds the table back. Names
// that are not found leave Field null.
void TFilterList::BindDataSet(TDataSet* DataSet)
{
    if (DataSet == nullptr) {
        throw ELogicError(QStringLiteral("No data set to bind the conditions to"));
    }
    dataSet_ = DataSet;
    // Null when the data set keeps no original values; TFilteritem::Matches then ignores Changed.
    origSource_ = dynamic_cast<kest::OrigValueSource*>(DataSet);
    for (auto& item : items_) {
        item->Field = DataSet->FindField(item->FieldName);
    }
}

bool TFilterList::FindField(const QString& FieldName, int& Index) const
{
    for (int i = 0; i < Count(); ++i) {
        if (Items(i)->FieldName.compare(FieldName, Qt::CaseInsensitive) == 0) {
            Index = i;
            return true;
        }
    }
    Index = -1;
    return false;
}

// Deletes the first condition on the field only; further ones on the same field stay.
void TFilterList::DeleteField(const QString& FieldName)
{
    int index = -1;
    if (FindField(FieldName, index)) {
        // Has to run before the erase, as it needs the item's level and place.
        LowerLevelsAfter(index);
        items_.erase(items_.begin() + index);
    }
}

// Moves the run below an item up by one level, so that it takes the item's place. With the levels
// 1, 2, 2, deleting the first leaves 1, 1: "A and (B or C)" becomes "B or C". An Index of -1
// starts at the top with level 0.
void TFilterList::LowerLevelsAfter(int Index)
{
    const int level = Index >= 0 ? Items(Index)->Level : 0;
    for (int i = Index + 1; i < Count() && Items(i)->Level > level; ++i) {
        Items(i)->Level -= 1;
    }
}

// Returns the last index of the run deeper than Level, or Index itself when there is none. For the
// levels 1, 2, 3, 1 the call (0, 1) gives 2.
int TFilterList::SkipGroup(int Index, int Level) const
{
    int i = Index;
    while (i + 1 < Count() && Items(i + 1)->Level > Level) {
        ++i;
    }
    return i;
}

namespace {

// The items from First to Last (inclusive) form alternatives; each one is
// ANDed with the unbroken run of deeper items after it. Evaluated with
// short cuts: a failing item's run is never looked at, and the first
// passing alternative ends the group.
bool matchGroup(const TFilterList& list, int first, int last)
{
    // An item without deeper items has nothing more to pass, and a list without conditions lets
    // every record through.
    if (first > last) {
        return true;
    }
    for (int i = first; i <= last;) {
        // The levels 1, 2, 2, 1 read as "first and (second or third), or fourth". Alternatives
        // need not share a level: in a run of levels 3, 2 the second item is not deeper than the
        // first and so starts its own alternative.
        const int runEnd = list.SkipGroup(i, list.Items(i)->Level);
        if (list.Items(i)->Matches() && matchGroup(list, i + 1, runEnd)) {
            return true;
        }
        i = runEnd + 1;
    }
    return false;
}

QString sqlGroup(const TFilterList& list, int first, int last, SqlWhere& where, const SqlDialect& d)
{
    // An alternative that lets every row through makes the whole group do
    // so: the server is spared the other alternatives, and their values
    // are taken back.
    const qsizetype valuesBefore = where.values.size();
    QStringList terms;
    for (int i = first; i <= last;) {
        const int runEnd = list.SkipGroup(i, list.Items(i)->Level);
        QString item;
        list.Items(i)->GetSQL(where, item, d);
        // Only an item without a deeper run may end the group this way, because a run below it can
        // still narrow the rows on the server.
        if (item == kNoSqlForm && runEnd == i) {
            where.values.resize(valuesBefore);
            // SqlWhere::add numbers placeholders by the count of values, so the values of the
            // dropped clauses must be gone before the next one is added.
            return kNoSqlForm;
        }
        if (runEnd > i) {
            // The item's own values were added before those of its run, which keeps the values in
            // the order of the text.
            item = QStringLiteral("( ") + item + QStringLiteral(" AND\r") + sqlGroup(list, i + 1, runEnd, where, d)
                 + QStringLiteral(" )");
        }
        terms << item;
        i = runEnd + 1;
    }
    if (terms.size() == 1) {
        return terms.first();
    }
    return QStringLiteral("( ") + terms.join(QStringLiteral(" OR\r")) + QStringLiteral(" )");
}

} // namespace

bool TFilterList::Matches() const
{
    return matchGroup(*this, 0, Count() - 1);
}

void TFilterList::GetWhereSQL(SqlWhere& Where) const
{
    GetWhereSQL(Where, kest::dialectOf(dataSet_));
}

// Replaces the text and values in Where but keeps its prefix, which the caller sets beforehand.
// Without conditions the text stays empty, and no "where" may be written for it.
void TFilterList::GetWhereSQL(SqlWhere& Where, const SqlDialect& Dialect) const
{
    Where.text.clear();
    Where.values.clear();
    if (Count() > 0) {
        Where.text = sqlGroup(*this, 0, Count() - 1, Where, Dialect);
    }
}

void TFilterList::GetLocalFieldNames(QString& Text) const
{
    GetLocalFieldNames(Text, kest::dialectOf(dataSet_));
}

// Lists the fields to be tested in memory, lower-cased and separated by carriage returns. With a
// local dialect that is every item's field. A field with two such conditions is named twice.
void TFilterList::GetLocalFieldNames(QString& Text, const SqlDialect& Dialect) const
{
    QStringList names;
    for (const auto& item : items_) {
        if (Dialect.local || !item->CanUseSQL()) {
            names << item->FieldName.toLower();
        }
    }
    Text = names.join(QLatin1Char('\r'));
}

void TFilterList::TagFields() const
{
    for (const auto& item : items_) {
        if (item->Field != nullptr) {
            // Adds the one flag and leaves the other bits of the tag as they are.
            item->Field->SetTag(item->Field->Tag() | kest::TagFilterField);
        }
    }
}

namespace {
const QString kDetail = QStringLiteral("Detail");
}

// Reads what SaveFilters wrote. The items are added to those already in the list, so a caller who
// wants only the saved ones has to clear it first.
bool TFilterList::LoadFromIni(TIniMemo& Memo, const QString& Prefix)
{
    QString main;
    FilterSectionName(Prefix, main);
    const QString detail = main + QLatin1Char('.') + kDetail;
    QStringList keys;
    Memo.ReadSection(main, keys);
    int position = 0;
    for (const QString& key : keys) {
        ++position;
        TFilteritem* item = AddItem();
        // Keys look like "Name.2"; the number only keeps several conditions on one field apart,
        // and the part before the first point is the field.
        item->FieldName = key.section(QLatin1Char('.'), 0, 0);
        if (kest::dataSeams().FilterFieldNameHook) {
            kest::dataSeams().FilterFieldNameHook(item->FieldName);
        }
        // The detail keys are built from the key as stored, not from the field name, which the
        // hook may have changed.
        const QString k = key + QLatin1Char('.');
        item->Kind = Memo.ReadInteger(detail, k + QStringLiteral("Type"), 0);
        item->append(Memo.ReadString(main, key, QString()));
        if (item->Kind == 2) {
            item->append(Memo.ReadString(detail, k + QStringLiteral("RangeEnd"), QString()));
            item->ExcludeStart = Memo.ReadBool(detail, k + QStringLiteral("ExcludeStart"), false);
            item->ExcludeEnd = Memo.ReadBool(detail, k + QStringLiteral("ExcludeEnd"), false);
        } else if (item->Kind != 0) {
            // A list (or a type this program does not know, read as a list).
            item->Kind = 1;
            // Values 2 to Count are keys of the detail section.
            const int count = Memo.ReadCount(detail, k + QStringLiteral("Count"), Memo.KeyCount(detail) + 1);
            for (int j = 2; j <= count; ++j) {
                item->append(Memo.ReadString(detail, k + QString::number(j), QString()));
            }
            // An empty list was saved with an empty first value, which the append above has read.
            // It is taken out again, because an empty value would match empty fields while no
            // value matches nothing.
            if (count <= 0) {
                item->clear();
            }
        }
        item->MatchCase = Memo.ReadBool(detail, k + QStringLiteral("MatchCase"), false);
        item->MatchWhole = Memo.ReadBool(detail, k + QStringLiteral("MatchWhole"), false);
        item->MatchNot = Memo.ReadBool(detail, k + QStringLiteral("MatchNot"), false);
        item->Changed = Memo.ReadInteger(detail, k + QStringLiteral("Changed"), 0);
        // The default is the place in the list counted from 1, the same number for which
        // SaveFilters leaves Level out.
        item->Level = Memo.ReadInteger(detail, k + QStringLiteral("Level"), position);
        if (dataSet_ != nullptr) {
            item->Field = dataSet_->FindField(item->FieldName);
        }
    }
    return true;
}

// ---------------------------------------------------------------- functions

void SaveFilters(const TFilterList& List, TIniMemo& Memo, const QString& Prefix)
{
    QString main;
    FilterSectionName(Prefix, main);
    const QString detail = main + QLatin1Char('.') + kDetail;
    // Both sections are emptied first, or the keys of conditions deleted since the last save would
    // be loaded again.
    Memo.EraseSection(main);
    Memo.EraseSection(detail);
    for (int i = 0; i < List.Count(); ++i) {
        const TFilteritem& item = *List.Items(i);
        const QString key = item.FieldName + QLatin1Char('.') + QString::number(i + 1);
        const QString k = key + QLatin1Char('.');
        // Written even when the item has no values, because LoadFromIni finds the items by the
        // keys of this section.
        Memo.WriteString(main, key, item.value(0));
        // This and the settings below are written only where they differ from the default
        // LoadFromIni assumes; a changed default has to be changed on both sides.
        if (item.Kind != 0) {
            Memo.WriteInteger(detail, k + QStringLiteral("Type"), item.Kind);
        }
        if (item.Kind == 1) {
            Memo.WriteInteger(detail, k + QStringLiteral("Count"), int(item.size()));
            // Value 1 is already in the main section, so the keys here start at 2: a list of three
            // values writes the keys 2 and 3.
            for (int j = 1; j < item.size(); ++j) {
                Memo.WriteString(detail, k + QString::number(j + 1), item.at(j));
            }
        }
        if (item.Kind == 2) {
            Memo.WriteString(detail, k + QStringLiteral("RangeEnd"), item.value(1));
            if (item.ExcludeStart) {
                Memo.WriteBool(detail, k + QStringLiteral("ExcludeStart"), true);
            }
            if (item.ExcludeEnd) {
                Memo.WriteBool(detail, k + QStringLiteral("ExcludeEnd"), true);
            }
        }
        if (item.MatchCase) {
            Memo.WriteBool(detail, k + QStringLiteral("MatchCase"), true);
        }
        if (item.MatchWhole) {
            Memo.WriteBool(detail, k + QStringLiteral("MatchWhole"), true);
        }
        if (item.MatchNot) {
            Memo.WriteBool(detail, k + QStringLiteral("MatchNot"), true);
        }
        if (item.Changed > 0) {
            Memo.WriteInteger(detail, k + QStringLiteral("Changed"), item.Changed);
        }
        if (item.Level != i + 1) {
            Memo.WriteInteger(detail, k + QStringLiteral("Level"), item.Level);
        }
    }
}

// Removes the detail section along with the main one, as its keys mean nothing without it.
void EraseFilters(TIniMemo& Memo, const QString& Prefix)
{
    QString main;
    FilterSectionName(Prefix, main);
    Memo.EraseSection(main);
    Memo.EraseSection(main + QLatin1Char('.') + kDetail);
}

// The prefix "Orders" gives "Orders:Filters", and callers append ".Detail" for the second section.
void FilterSectionName(const QString& Prefix, QString& Name)
{
    Name = Prefix.isEmpty() ? QStringLiteral("Filters") : Prefix + QStringLiteral(":Filters");
}

// Doubles the quotes inside the text, so O'Brien becomes 'O''Brien'. An empty text gives an empty
// result and not a pair of quotes, so callers have to handle that case themselves.
void QuoteSQL(const QString& Text, QString& Result)
{
    if (Text.isEmpty()) {
        Result.clear();
        return;
    }
    Result = QLatin1Char('\'') + QString(Text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString Spaces(int N)
{
    // Zero and negative widths give an empty text.
    return N < 1 ? QString() : QString(N, QLatin1Char(' '));
}
