#pragma once
// A one-line editor of a field: the field's display text while browsing,
// its edit text while editing; typing starts editing, leaving the control
// or posting writes the text, Esc brings the field's value back.

#include "DBControl.h"

#include <QLineEdit>

class TDBEdit : public QLineEdit, public TDBControl {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TDBEdit(QWidget* parent = nullptr);

    // Also makes the editor itself read-only, which blocks pasting and dropping.
    void SetReadOnly(bool readOnly) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showField();
    void userEdited();
};
