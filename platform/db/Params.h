#pragma once
// The ":name" parameters of a query's SQL. Values are always bound, never
// put into the SQL text.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

class TParam {
public:
    explicit TParam(QString name = QString()) : name_(std::move(name)) {}
    QString Name() const { return name_; }
    QVariant Value() const { return value_; }
    void SetValue(const QVariant& v) { value_ = v; }
    bool IsNull() const { return !value_.isValid(); }
    void Clear() { value_ = QVariant(); }
    QString AsString() const { return value_.toString(); }
    void SetAsString(const QString& v) { value_ = v; }
    int AsInteger() const { return value_.toInt(); }
    void SetAsInteger(int v) { value_ = v; }
    double AsFloat() const { return value_.toDouble(); }
    void SetAsFloat(double v) { value_ = v; }
    bool AsBoolean() const { return value_.toBool(); }
    void SetAsBoolean(bool v) { value_ = v; }
    QDateTime AsDateTime() const { return value_.toDateTime(); }
    void SetAsDateTime(const QDateTime& v) { value_ = v; }
    void SetAsDate(const QDate& v) { value_ = v; }

private:
    QString name_;
    QVariant value_;
};

class TParams {
public:
    int Count() const { return int(items_.size()); }
    TParam& Items(int i) { return items_[i]; }
    const TParam& Items(int i) const { return items_.at(i); }
    // The parameter of that name (case ignored), or null.
    TParam* FindParam(const QString& name);
    // The parameter of that name; EDatabaseError when there is none.
    TParam& ParamByName(const QString& name);
    // Rebuilds the list for new SQL, keeping values of names that stay.
    void setNames(const QStringList& names);

private:
    QList<TParam> items_;
};
