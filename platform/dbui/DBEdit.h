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
    Q_PROPERTY(int CharCase READ CharCase WRITE SetCharCase)

public:
    explicit TDBEdit(QWidget* parent = nullptr);

    // Text case of what the user types or pastes: 0 as typed, 1 upper
    // case, 2 lower case. The field's stored text is shown as it is.
    int CharCase() const { return charCase_; }
    void SetCharCase(int Value) { charCase_ = Value; }

    // Also makes the editor itself read-only, which blocks pasting and dropping.
    void SetReadOnly(bool readOnly) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showField();
    void userEdited();

    int charCase_ = 0;
};
