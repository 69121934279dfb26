#pragma once
// The data-aware combo of the dialogs: flat look and focus marker.

#include "controls/combos/DBIncCombo.h"
#include "controls/combos/FlatCombo.h"

#include <QPointer>

class TQuorDBIncCombo : public TFlatCombo<TDBIncCombo> {
    Q_OBJECT
public:
    explicit TQuorDBIncCombo(QWidget* parent = nullptr) : TFlatCombo<TDBIncCombo>(parent) {}

    // The focus marker (owned by the window).
    QWidget* CursorImage() const { return cursorImage_; }
    void SetCursorImage(QWidget* Value) { cursorImage_ = Value; }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        TFlatCombo<TDBIncCombo>::focusInEvent(event);
        kest::controls::ShowCursorImage(cursorImage_, *this);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        // The value is written first; when that fails the marker stays.
        TFlatCombo<TDBIncCombo>::focusOutEvent(event);
        kest::controls::HideCursorImage(cursorImage_);
    }

private:
    QPointer<QWidget> cursorImage_;
};
