#pragma once
// The plain memo of the dialogs: flat look, focus marker near its top,
// scroll bars that show only when needed (SmartScrollbars) and a resize event.

#include "controls/edits/QuorFlatFrame.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <functional>

class TQuorMemo : public TQuorFlatFrame<QPlainTextEdit> {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TQuorMemo* Sender)>;

    explicit TQuorMemo(QWidget* parent = nullptr);

    // The focus marker (owned by the window).
    QWidget* CursorImage() const { return cursorImage_; }
    void SetCursorImage(QWidget* Value) { cursorImage_ = Value; }
    // True (default): the vertical scroll bar shows only when the text
    // needs it; False: it always shows.
    bool SmartScrollbars() const { return smartScrollbars_; }
    void SetSmartScrollbars(bool Value);

    // Fired after the memo changed its size.
    TNotifyEvent onResize;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> cursorImage_;
    bool smartScrollbars_ = true;
};
