#pragma once
// The data edit of the data windows: a TDBEdit with a caption label kept
// aligned to it, a focus marker, a button inside its right edge while it
// has the focus, the base and default hints, and Enter that presses the
// window's default button.

#include "controls/edits/FlatEdit.h"
#include "controls/edits/KestHints.h"
#include "controls/edits/KestLabel.h"
#include "platform/dbui/DBEdit.h"

#include <QPointer>

class TKestDBEdit : public TFlatEdit<TDBEdit> {
    Q_OBJECT
    Q_PROPERTY(QLabel* DisplayLabel READ DisplayLabel WRITE SetDisplayLabel)
    Q_PROPERTY(QString BaseHint READ GetBaseHint WRITE SetBaseHint)
    Q_PROPERTY(QString DefaultHint READ GetDefaultHint)
public:
    explicit TKestDBEdit(QWidget* parent = nullptr);

    // The caption label; a TKestLabel gets this editor as its Control.
    QLabel* DisplayLabel() const { return displayLabel_; }
    void SetDisplayLabel(QLabel* Value);
    TKestLabelAlignOptions AlignLabel() const { return alignLabel_; }
    void SetAlignLabel(TKestLabelAlignOptions Value);
    // Shown inside the right edge while the editor has the focus (the
    // window owns it; the editor borrows it).
    QWidget* ExtraButton() const { return extraButton_; }
    void SetExtraButton(QWidget* Value) { extraButton_ = Value; }
    // The focus marker (owned by the window).
    QWidget* CursorImage() const { return cursorImage_; }
    void SetCursorImage(QWidget* Value) { cursorImage_ = Value; }
    // Read by the windows' field colouring: the edit gets the editable
    // colour while its field can be modified, even when it is read-only.
    bool WindowColor() const { return windowColor_; }
    void SetWindowColor(bool Value) { windowColor_ = Value; }

    void SetBaseHint(const QString& Text) { hints_.SetBaseHint(*this, Text); }
    QString GetBaseHint() const { return hints_.GetBaseHint(); }
    QString GetDefaultHint() const { return hints_.GetDefaultHint(*this); }

protected:
    void LookChanged() override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Keeps the text clear of the static edge and of a placed extra button.
    void setEditRect();

    QPointer<QLabel> displayLabel_;
    TKestLabelAlignOptions alignLabel_ = LabelAlignNone;
    QPointer<QWidget> extraButton_;
    QPointer<QWidget> cursorImage_;
    QPointer<QWidget> extraHome_;   // where the extra button goes back to
    bool windowColor_ = false;
    TKestHints hints_;
};
