#pragma once
// A group of radio buttons bound to a field, one button per item. Item I
// stands for Values[I], or for its own caption when Values has no entry I;
// the button whose value is the field's text is checked (none when no value
// matches). Choosing a button starts editing and writes its value at once.

#include "DBControl.h"

#include <QGroupBox>
#include <QStringList>

class QAbstractButton;
class QButtonGroup;

class TDBRadioGroup : public QGroupBox, public TDBControl {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TDBRadioGroup(QWidget* parent = nullptr);

    QStringList Items() const { return items_; }
    // Makes one button per item, in order.
    void SetItems(const QStringList& items);
    QStringList Values() const { return values_; }
    void SetValues(const QStringList& values);
    // The checked button's number, -1 for none.
    int ItemIndex() const;
    // The value of the checked button; empty for none.
    QString Value() const;
    QAbstractButton* Button(int index) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString itemValue(int index) const;
    void showField();
    void check(int index);
    void chosen(int index);

    QStringList items_;
    QStringList values_;
    QButtonGroup* group_;
};
