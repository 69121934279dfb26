#pragma once
// A list bound to a field: the item whose text is the field's text (case
// ignored) is current. Choosing another item, with the mouse or the keys,
// starts editing and writes the item's text into the field at once.

#include "DBControl.h"

#include <QListWidget>

class TDBListBox : public QListWidget, public TDBControl {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TDBListBox(QWidget* parent = nullptr);

    QStringList Items() const;
    void SetItems(const QStringList& items);

protected:
    // The row that stands for the field's value, -1 for none.
    virtual int fieldRow() const;
    // Puts the value of Row into the field.
    virtual void writeRow(int row);
    // Shows the field's value as the current row.
    void showField();

    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void writeIfChosen();
};
