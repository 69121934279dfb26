#pragma once
// An editable combo bound to a field: its text is the field's text, and
// the Items offer values to pick. Typing or picking starts editing; leaving
// the control or posting writes the text, Esc brings the field's value back.

#include "DBControl.h"

#include <QComboBox>

class TDBComboBox : public QComboBox, public TDBControl {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TDBComboBox(QWidget* parent = nullptr);

    QStringList Items() const;
    void SetItems(const QStringList& items);

    // Also makes the combo's editor read-only.
    void SetReadOnly(bool readOnly) override;

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showField();
    void userEdited();
    void picked(int index);

    bool showing_ = false;
};
