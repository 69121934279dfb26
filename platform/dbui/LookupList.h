#pragma once
// The rows a lookup control offers: for each record of the list data set,
// its KeyField value and its ListField text (the key's own text without a
// ListField), read again whenever the list data set opens, closes or
// changes (not when it merely scrolls).

#include "platform/db/DataSource.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace kest::dbui {

class LookupList : public TDataLink {
public:
    explicit LookupList(std::function<void()> onChange) : onChange_(std::move(onChange)) {}

    QString KeyField() const { return keyField_; }
    void SetKeyField(const QString& name);
    QString ListField() const { return listField_; }
    void SetListField(const QString& name);

    const QVariantList& keys() const { return keys_; }
    const QStringList& texts() const { return texts_; }
    // The row whose key equals Value, -1 for none (or a null Value).
    int rowOf(const QVariant& value) const;

protected:
    void ActiveChanged() override { reload(); }
    void DataSetChanged() override { reload(); }
    void DataSetScrolled(int) override {}
    void RecordChanged(TField*) override {}

private:
    void reload();

    std::function<void()> onChange_;
    QString keyField_;
    QString listField_;
    QVariantList keys_;
    QStringList texts_;
    bool loading_ = false;
};

} // namespace kest::dbui
