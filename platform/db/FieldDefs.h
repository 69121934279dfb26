#pragma once
// Field and index definitions: the structure of a table as declared, read
// back exactly by the catalogue.

#include "DBTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

class TDataSet;
class TField;

class TFieldDef {
public:
    TFieldDef() = default;
    TFieldDef(QString name, TFieldType type, int size = 0, bool required = false)
        : name_(std::move(name)), type_(type), size_(size), required_(required) {}
    QString Name() const { return name_; }
    void SetName(const QString& v) { name_ = v; }
    TFieldType DataType() const { return type_; }
    void SetDataType(TFieldType v) { type_ = v; }
    // Characters of a string field, bytes of a bytes field, digits after the point of BCD.
    int Size() const { return size_; }
    void SetSize(int v) { size_ = v; }
    bool Required() const { return required_; }
    void SetRequired(bool v) { required_ = v; }
    // Position in the table, counted from 1 (0 while not part of a table).
    int FieldNo() const { return fieldNo_; }
    void SetFieldNo(int v) { fieldNo_ = v; }
    // Makes a field object of the matching kind on the data set (owned by it).
    TField* CreateField(TDataSet* dataSet) const;
    // The server fills this column with its default when an insert leaves
    // it null (a NOT NULL column with a DEFAULT): the field is then not
    // required, and a new row that leaves it unassigned gets the default
    // instead of breaking the constraint. Not part of the structure compared.
    bool ServerDefault() const { return serverDefault_; }
    void SetServerDefault(bool v) { serverDefault_ = v; }
    bool operator==(const TFieldDef& o) const
    {
        return name_ == o.name_ && type_ == o.type_ && size_ == o.size_ && required_ == o.required_ && fieldNo_ == o.fieldNo_;
    }

private:
    QString name_;
    TFieldType type_ = ftUnknown;
    int size_ = 0;
    bool required_ = false;
    int fieldNo_ = 0;
    bool serverDefault_ = false;
};

class TFieldDefs {
public:
    explicit TFieldDefs(TDataSet* dataSet = nullptr) : dataSet_(dataSet) {}
    int Count() const { return int(items_.size()); }
    TFieldDef& Items(int i) { return items_[i]; }
    const TFieldDef& Items(int i) const { return items_.at(i); }
    TFieldDef& Add(const QString& name, TFieldType type, int size = 0, bool required = false);
    void Clear() { items_.clear(); }
    // Index of the definition of that name (case ignored), -1 when none.
    int IndexOf(const QString& name) const;
    // The definition of that name; EDatabaseError when there is none.
    const TFieldDef& Find(const QString& name) const;
    // Re-reads the definitions of the data set's table (also while it is closed).
    void Update();
    bool operator==(const TFieldDefs& o) const { return items_ == o.items_; }

private:
    TDataSet* dataSet_;
    QList<TFieldDef> items_;
};

class TIndexDef {
public:
    TIndexDef() = default;
    TIndexDef(QString name, QString fields, TIndexOptions options)
        : name_(std::move(name)), fields_(std::move(fields)), options_(options) {}
    // Empty for the primary index of a table.
    QString Name() const { return name_; }
    void SetName(const QString& v) { name_ = v; }
    // Field names separated by ";", most significant first.
    QString Fields() const { return fields_; }
    void SetFields(const QString& v) { fields_ = v; }
    QStringList FieldList() const;
    TIndexOptions Options() const { return options_; }
    void SetOptions(TIndexOptions v) { options_ = v; }
    bool operator==(const TIndexDef&) const = default;

private:
    QString name_;
    QString fields_;
    TIndexOptions options_;
};

class TIndexDefs {
public:
    explicit TIndexDefs(TDataSet* dataSet = nullptr) : dataSet_(dataSet) {}
    int Count() const { return int(items_.size()); }
    TIndexDef& Items(int i) { return items_[i]; }
    const TIndexDef& Items(int i) const { return items_.at(i); }
    TIndexDef& Add(const QString& name, const QString& fields, TIndexOptions options);
    void Clear() { items_.clear(); }
    int IndexOf(const QString& name) const;
    // The first index whose leading fields are these (";" separated), or null.
    const TIndexDef* GetIndexForFields(const QString& fields, bool caseInsensitive) const;
    void Update();
    bool operator==(const TIndexDefs& o) const { return items_ == o.items_; }

private:
    TDataSet* dataSet_;
    QList<TIndexDef> items_;
};

namespace kest::db {
// Splits "A;B; C" into field names.
QStringList splitFieldNames(const QString& names);
} // namespace kest::db
