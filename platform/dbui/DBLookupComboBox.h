#pragma once
// A drop-down list bound to a field through another data set: it offers the
// ListField texts of the ListSource's records and shows the one whose
// KeyField equals the field's value. Choosing an entry starts editing and
// writes its key into the field at once.

#include "DBControl.h"

#include <QComboBox>
#include <memory>

namespace kest::dbui {
class LookupList;
}

class TDBLookupComboBox : public QComboBox, public TDBControl {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TDBLookupComboBox(QWidget* parent = nullptr);
    ~TDBLookupComboBox() override;

    TDataSource* ListSource() const;
    void SetListSource(TDataSource* source);
    QString KeyField() const;
    void SetKeyField(const QString& name);
    QString ListField() const;
    void SetListField(const QString& name);
    // The key of the entry shown; null for none.
    QVariant KeyValue() const;

    bool FindsFieldByName() const override { return true; }

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void fillList();
    void showField();
    void chosen(int index);

    std::unique_ptr<kest::dbui::LookupList> list_;
    bool showing_ = false;
};
