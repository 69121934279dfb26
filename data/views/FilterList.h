#pragma once
// A view's conditions: a list of items, one condition on one field each,
// grouped by level (items on one level are alternatives, a deeper item
// narrows the one above it). The list is tested in memory on the current
// record of its data set, written as an SQL WHERE text with every value a
// bound parameter, and stored in a pair of INI sections.
//
// In memory and in SQL a condition means the same: a null field reads as an
// empty text; an empty value matches an empty or null field; an empty range
// bound puts no limit on its side, and a null number or date lies inside a
// range only when neither bound is given; a text range's end is a prefix
// bound ("M" takes every text starting with M); a whole-day date end covers
// that day; "%" and "_" in a value are plain characters.

#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TField;
class TIniMemo;

namespace kest {
struct SqlDialect;

// An SQL condition with its values: the text names them ":w1", ":w2" ... (by
// the prefix) in order of appearance.
struct SqlWhere {
    QString text;
    QVariantList values;
    // The parameter names' prefix: two parts of one statement use different ones.
    QString prefix = QStringLiteral("w");
    // The name of the next parameter (used while building).
    QString add(const QVariant& value);
    // The text with each parameter name replaced by "?" (drivers that bind by position).
    QString positionalText() const;
};

// What a change condition needs from the table it is bound to: the field
// texts kept when the record was read, and the same rendering of the
// current value, so that an unchanged value is always found unchanged.
class OrigValueSource {
public:
    virtual bool keepsOrigValues() const = 0;
    // The kept text of the field; false when none was kept.
    virtual bool origValueText(const QString& fieldName, QString& text) const = 0;
    virtual QString currentValueText(const TField& field) const = 0;

protected:
    ~OrigValueSource() = default;
};
} // namespace kest

class TFilterList;

class TFilteritem : public QStringList {
public:
    explicit TFilteritem(TFilterList* owner = nullptr) : owner_(owner) {}

    TFilterList* Owner() const { return owner_; }
    QString FieldName;
    // The bound data set's field of that name; none when it has none.
    TField* Field = nullptr;
    int Kind = 0;  // 0 one value, 1 list of values, 2 range
    bool MatchCase = false;
    bool MatchWhole = false;
    bool MatchNot = false;
    int Changed = 0;  // 0 plain; 1 changed and matching; 2 any change passes
    bool ExcludeStart = false;
    bool ExcludeEnd = false;
    int Level = 0;

    // Copies the condition (not the owner, not the bound field).
    void CopyFrom(const TFilteritem& Source);
    // Whether the bound data set's current record passes this item.
    bool Matches() const;
    bool MatchValues() const;
    // EConvertError when an integer or date bound does not read as one.
    bool MatchRange() const;
    // True when the server can test this item exactly as memory does.
    bool CanUseSQL() const;
    // The item's SQL; "(1 > 0)" when CanUseSQL is False.
    void GetSQL(kest::SqlWhere& Where, QString& Text, const kest::SqlDialect& Dialect) const;
    void RangeSQL(kest::SqlWhere& Where, QString& Text, const kest::SqlDialect& Dialect) const;
    void ValuesSQL(kest::SqlWhere& Where, QString& Text, const kest::SqlDialect& Dialect) const;

private:
    TFilterList* owner_;
};

class TFilterList {
public:
    TFilterList() = default;
    ~TFilterList();
    TFilterList(const TFilterList&) = delete;
    TFilterList& operator=(const TFilterList&) = delete;

    int Count() const { return int(items_.size()); }
    TFilteritem* Items(int i) const { return items_.at(size_t(i)).get(); }
    TDataSet* DataSet() const { return dataSet_; }
    bool IsFilterTable() const { return origSource_ != nullptr; }
    kest::OrigValueSource* OrigSource() const { return origSource_; }

    // Frees every item (the list is left empty).
    void FreeItems();
    void ClearItems();
    TFilteritem* AddItem();
    TFilteritem* AddValue(const QString& FieldName, const QString& Value);
    TFilteritem* AddOrValue(const QString& FieldName, const QString& Value);
    TFilteritem* AddRange(const QString& FieldName, const QString& Start, const QString& End);
    void Assign(const TFilterList& Source);
    // Binds every item to the data set's field of its name.
    void BindDataSet(TDataSet* DataSet);
    bool FindField(const QString& FieldName, int& Index) const;
    void DeleteField(const QString& FieldName);
    void LowerLevelsAfter(int Index);
    int SkipGroup(int Index, int Level) const;
    // Whether the current record passes the whole list (an empty list passes).
    bool Matches() const;
    // The WHERE text of the whole list in the bound data set's dialect.
    void GetWhereSQL(kest::SqlWhere& Where) const;
    void GetWhereSQL(kest::SqlWhere& Where, const kest::SqlDialect& Dialect) const;
    // Lower-case names of the fields whose items are tested in memory,
    // separated by a carriage return.
    void GetLocalFieldNames(QString& Text) const;
    void GetLocalFieldNames(QString& Text, const kest::SqlDialect& Dialect) const;
    // Marks every bound field with kest::TagFilterField.
    void TagFields() const;
    // Appends the items stored under the prefix; returns True.
    bool LoadFromIni(TIniMemo& Memo, const QString& Prefix);

private:
    std::vector<std::unique_ptr<TFilteritem>> items_;
    TDataSet* dataSet_ = nullptr;
    kest::OrigValueSource* origSource_ = nullptr;
};

void SaveFilters(const TFilterList& List, TIniMemo& Memo, const QString& Prefix);
void EraseFilters(TIniMemo& Memo, const QString& Prefix);
void FilterSectionName(const QString& Prefix, QString& Name);
// An SQL string literal: quotes doubled, enclosed in quotes; empty for an empty text.
void QuoteSQL(const QString& Text, QString& Result);
QString Spaces(int N);
