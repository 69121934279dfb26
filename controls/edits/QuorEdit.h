#pragma once
// The plain edit of the dialogs: flat look, focus marker, digits only on
// request (NumericOnly), and Enter that presses the window's default
// button unless it is a StandardEdit.

#include "controls/edits/FlatEdit.h"

#include <QLineEdit>
#include <QPointer>
#include <QValidator>

class TQuorEdit : public TFlatEdit<QLineEdit> {
    Q_OBJECT
public:
    explicit TQuorEdit(QWidget* parent = nullptr);

    // The focus marker (owned by the window).
    QWidget* CursorImage() const { return cursorImage_; }
    void SetCursorImage(QWidget* Value) { cursorImage_ = Value; }
    // A StandardEdit keeps Enter to itself instead of pressing the default button.
    bool StandardEdit() const { return standardEdit_; }
    void SetStandardEdit(bool Value) { standardEdit_ = Value; }
    // Only digits can be typed or pasted.
    bool NumericOnly() const { return numericOnly_; }
    void SetNumericOnly(bool Value);

protected:
    void LookChanged() override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QWidget> cursorImage_;
    QPointer<QValidator> digitsOnly_;   // owned by the edit while NumericOnly
    bool standardEdit_ = false;
    bool numericOnly_ = false;
};
