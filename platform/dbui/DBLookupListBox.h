#pragma once
// A list bound to a field through another data set: it lists the ListField
// texts of the ListSource's records with the one whose KeyField equals the
// field's value current. Choosing an entry writes its key into the field.

#include "DBListBox.h"

#include <memory>

namespace kest::dbui {
class LookupList;
}

class TDBLookupListBox : public TDBListBox {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TDBLookupListBox(QWidget* parent = nullptr);
    ~TDBLookupListBox() override;

    TDataSource* ListSource() const;
    void SetListSource(TDataSource* source);
    QString KeyField() const;
    void SetKeyField(const QString& name);
    QString ListField() const;
    void SetListField(const QString& name);
    // The key of the current entry; null for none.
    QVariant KeyValue() const;

    bool FindsFieldByName() const override { return true; }

protected:
    int fieldRow() const override;
    void writeRow(int row) override;

private:
    void fillList();

    std::unique_ptr<kest::dbui::LookupList> list_;
};
