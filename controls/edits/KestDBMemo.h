#pragma once
// The data memo of the data windows: a TDBMemo with the flat look, a
// caption label kept aligned to it, a focus marker near its top, the base
// and default hints, and enter and exit events fired after its own handling.

#include "controls/edits/KestHints.h"
#include "controls/edits/KestLabel.h"
#include "controls/edits/QuorFlatFrame.h"
#include "platform/dbui/DBMemo.h"

#include <QPointer>
#include <functional>

class TKestDBMemo : public TQuorFlatFrame<TDBMemo> {
    Q_OBJECT
    Q_PROPERTY(QLabel* DisplayLabel READ DisplayLabel WRITE SetDisplayLabel)
    Q_PROPERTY(QString BaseHint READ GetBaseHint WRITE SetBaseHint)
    Q_PROPERTY(QString DefaultHint READ GetDefaultHint)
public:
    using TNotifyEvent = std::function<void(TKestDBMemo* Sender)>;

    explicit TKestDBMemo(QWidget* parent = nullptr);

    // The caption label; a TKestLabel gets this memo as its Control.
    QLabel* DisplayLabel() const { return displayLabel_; }
    void SetDisplayLabel(QLabel* Value);
    TKestLabelAlignOptions AlignLabel() const { return alignLabel_; }
    void SetAlignLabel(TKestLabelAlignOptions Value);
    // The focus marker (owned by the window).
    QWidget* CursorImage() const { return cursorImage_; }
    void SetCursorImage(QWidget* Value) { cursorImage_ = Value; }

    void SetBaseHint(const QString& Text) { hints_.SetBaseHint(*this, Text); }
    QString GetBaseHint() const { return hints_.GetBaseHint(); }
    QString GetDefaultHint() const { return hints_.GetDefaultHint(*this); }

    // Fired after the memo has placed or hidden its focus marker.
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPointer<QLabel> displayLabel_;
    TKestLabelAlignOptions alignLabel_ = LabelAlignNone;
    QPointer<QWidget> cursorImage_;
    TKestHints hints_;
};
