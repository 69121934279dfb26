/*
 * Gives a multi-line data control a caption, a focus marker and enter and exit callbacks. Both
 * label setters end in AlignKestLabel, so the caption and its alignment can be set in either
 * order.
 */
#include "KestDBMemo.h"

#include "controls/edits/FlatEdge.h"

TKestDBMemo::TKestDBMemo(QWidget* parent) : TQuorFlatFrame<TDBMemo>(parent) {}

void TKestDBMemo::SetDisplayLabel(QLabel* Value)
{
    displayLabel_ = Value;
    if (auto* label = qobject_cast<TKestLabel*>(Value)) {
        label->SetControl(this);
    }
    AlignKestLabel(displayLabel_, *this, alignLabel_);
}

void TKestDBMemo::SetAlignLabel(TKestLabelAlignOptions Value)
{
    alignLabel_ = Value;
    AlignKestLabel(displayLabel_, *this, alignLabel_);
}

void TKestDBMemo::focusInEvent(QFocusEvent* event)
{
    TQuorFlatFrame<TDBMemo>::focusInEvent(event);
    kest::controls::ShowCursorImage(cursorImage_, *this, true);
    // An empty std::function throws when called, so a memo without a handler must skip the call.
    if (OnEnter) {
        OnEnter(this);
    }
}

void TKestDBMemo::focusOutEvent(QFocusEvent* event)
{
    // The memo's own exit handling writes the text first.
    TQuorFlatFrame<TDBMemo>::focusOutEvent(event);
    kest::controls::HideCursorImage(cursorImage_);
    if (OnExit) {
        OnExit(this);
    }
}
