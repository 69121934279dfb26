/*
 * A plain text memo that shows a marker while focused, reports its resizes and switches its
 * vertical scroll bar between as needed and permanent. The horizontal bar keeps its own policy.
 */
#include "QuorMemo.h"

#include "controls/edits/FlatEdge.h"

TQuorMemo::TQuorMemo(QWidget* parent) : TQuorFlatFrame<QPlainTextEdit>(parent)
{
    SetSmartScrollbars(true);
}

void TQuorMemo::SetSmartScrollbars(bool Value)
{
    smartScrollbars_ = Value;
    setVerticalScrollBarPolicy(Value ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn);
}

void TQuorMemo::focusInEvent(QFocusEvent* event)
{
    TQuorFlatFrame<QPlainTextEdit>::focusInEvent(event);
    kest::controls::ShowCursorImage(cursorImage_, *this, true);
}

void TQuorMemo::focusOutEvent(QFocusEvent* event)
{
    TQuorFlatFrame<QPlainTextEdit>::focusOutEvent(event);
    kest::controls::HideCursorImage(cursorImage_);
}

void TQuorMemo::resizeEvent(QResizeEvent* event)
{
    TQuorFlatFrame<QPlainTextEdit>::resizeEvent(event);
    // Runs after the base class has laid out the new size. A handler that resizes the memo comes
    // back here through another event.
    if (onResize) {
        onResize(this);
    }
}
