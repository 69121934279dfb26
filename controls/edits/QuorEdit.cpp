/*
 * A line edit that can restrict its input to digits and turns Enter into a press of the default
 * button. The base class handles each focus and key event first, then the marker or the button
 * follows.
 */
#include "QuorEdit.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

TQuorEdit::TQuorEdit(QWidget* parent) : TFlatEdit<QLineEdit>(parent) {}

void TQuorEdit::SetNumericOnly(bool Value)
{
    numericOnly_ = Value;
    // The null tests make repeated calls with the same value harmless. Deleting the validator
    // clears the QPointer, so a later True builds a new one. The pattern also matches an empty
    // text, so the edit can be cleared.
    if (Value && digitsOnly_ == nullptr) {
        digitsOnly_ = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
        setValidator(digitsOnly_);
    } else if (!Value && digitsOnly_ != nullptr) {
        setValidator(nullptr);
        delete digitsOnly_;
    }
}

void TQuorEdit::LookChanged()
{
    TFlatEdit<QLineEdit>::LookChanged();
    // Keeps the text off the static edge.
    setTextMargins(HasStaticEdge() ? QMargins(1, 0, 1, 0) : QMargins());
}

void TQuorEdit::focusInEvent(QFocusEvent* event)
{
    TFlatEdit<QLineEdit>::focusInEvent(event);
    kest::controls::ShowCursorImage(cursorImage_, *this);
}

void TQuorEdit::focusOutEvent(QFocusEvent* event)
{
    TFlatEdit<QLineEdit>::focusOutEvent(event);
    kest::controls::HideCursorImage(cursorImage_);
}

void TQuorEdit::keyPressEvent(QKeyEvent* event)
{
    TFlatEdit<QLineEdit>::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!standardEdit_) {
            kest::controls::PressDefaultButton(this);
        }
        // Consumed either way, so a dialog does not act on it a second time.
        event->accept();
    }
}
