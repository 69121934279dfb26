/*
 * Keeps the text of a flat list combo clear of its button, holds the disabled colours on, and ties
 * the focus marker to focus changes. Each focus handler runs the base class first, then moves the
 * marker, then calls the optional event.
 */
#include "QuorIncCombo.h"

TQuorIncCombo::TQuorIncCombo(QWidget* parent) : TFlatCombo<TIncCombo>(parent)
{
    ButtonWidth = 16;
    SetshowDisabled(true);
    DropDownOptions()->SetCtl3D(false);
}

void TQuorIncCombo::SetEditRect()
{
    // A visible button takes its 16 pixels from the right margin, so text never runs beneath it.
    const int button = ButtonVisible() ? ButtonWidth : 0;
    if (BorderStyle() == TQuorBorder::bsNone) {
        setTextMargins(2, 1, button, 0);
    } else {
        setTextMargins(0, 0, button, 0);
    }
}

void TQuorIncCombo::showEvent(QShowEvent* event)
{
    // Forms store showDisabled False; these combos always show the
    // button-face colours when disabled or read-only.
    SetshowDisabled(true);
    TFlatCombo<TIncCombo>::showEvent(event);
}

void TQuorIncCombo::focusInEvent(QFocusEvent* event)
{
    TFlatCombo<TIncCombo>::focusInEvent(event);
    kest::controls::ShowCursorImage(cursorImage_, *this);
    if (OnEnter) {
        OnEnter(this);
    }
}

void TQuorIncCombo::focusOutEvent(QFocusEvent* event)
{
    TFlatCombo<TIncCombo>::focusOutEvent(event);
    kest::controls::HideCursorImage(cursorImage_);
    if (OnExit) {
        OnExit(this);
    }
}
