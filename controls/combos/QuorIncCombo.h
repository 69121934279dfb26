#pragma once
// The list combo of the dialogs: flat look, focus marker, and disabled and
// read-only states always painted in button-face colours.

#include "controls/combos/FlatCombo.h"
#include "controls/combos/IncCombo.h"

#include <QPointer>

class TQuorIncCombo : public TFlatCombo<TIncCombo> {
    Q_OBJECT
public:
    explicit TQuorIncCombo(QWidget* parent = nullptr);

    // The focus marker (owned by the window).
    QWidget* CursorImage() const { return cursorImage_; }
    void SetCursorImage(QWidget* Value) { cursorImage_ = Value; }

    // Fired after the focus marker was placed or hidden. They replace the
    // inherited events, which fire before that.
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

protected:
    void SetEditRect() override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPointer<QWidget> cursorImage_;
};
