/*
 * A one-line field editor that borrows two widgets while it has the focus: a marker picture beside
 * it and an extra button inside it. Focus-in moves the button into the editor and remembers its
 * former parent; focus-out hides it and gives it back. setEditRect derives the text margins from
 * where the button currently is, so it has to run after each such move.
 */
#include "KestDBEdit.h"

#include "platform/db/Field.h"

#include <QKeyEvent>

TKestDBEdit::TKestDBEdit(QWidget* parent) : TFlatEdit<TDBEdit>(parent) {}

void TKestDBEdit::SetDisplayLabel(QLabel* Value)
{
    displayLabel_ = Value;
    // Only a TKestLabel can be tied to the control; a plain QLabel is just aligned.
    if (auto* label = qobject_cast<TKestLabel*>(Value)) {
        label->SetControl(this);
    }
    AlignKestLabel(displayLabel_, *this, alignLabel_);
}

void TKestDBEdit::SetAlignLabel(TKestLabelAlignOptions Value)
{
    alignLabel_ = Value;
    AlignKestLabel(displayLabel_, *this, alignLabel_);
}

void TKestDBEdit::LookChanged()
{
    TFlatEdit<TDBEdit>::LookChanged();
    setEditRect();
}

void TKestDBEdit::setEditRect()
{
    const bool placed = extraButton_ != nullptr && extraButton_->parentWidget() == this && extraButton_->isVisible();
    const int right = placed ? extraButton_->width() : 0;
    if (HasStaticEdge()) {
        // With a 20 pixel button the right margin is 21 here, one for the static edge, and 20
        // without the edge.
        setTextMargins(1, 0, 1 + right, 0);
    } else {
        setTextMargins(0, 0, right, 0);
    }
}

void TKestDBEdit::resizeEvent(QResizeEvent* event)
{
    TFlatEdit<TDBEdit>::resizeEvent(event);
    setEditRect();
}

void TKestDBEdit::focusInEvent(QFocusEvent* event)
{
    // A field size of 0 sets no limit and leaves the present one alone.
    if (TField* field = Field(); field != nullptr && field->Size() > 0 && field->Size() != maxLength()) {
        setMaxLength(field->Size());
    }
    kest::controls::ShowCursorImage(cursorImage_, *this);
    if (extraButton_ != nullptr) {
        // Without this test a second focus-in would record the editor itself as the button's home.
        if (extraButton_->parentWidget() != this) {
            extraHome_ = extraButton_->parentWidget();
            extraButton_->setParent(this);
        }
        // Right of the editor's other children, the full inner height.
        int others = 0;
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child != extraButton_ && !child->isWindow() && child->isVisibleTo(this)) {
                others += child->width();
            }
        }
        // With contents 120 wide, a button of 20 and other children of 15, the button starts at
        // 85.
        extraButton_->setGeometry(contentsRect().width() - extraButton_->width() - others, 0, extraButton_->width(),
                                  contentsRect().height());
        extraButton_->show();
        setEditRect();
    }
    TFlatEdit<TDBEdit>::focusInEvent(event);
}

void TKestDBEdit::focusOutEvent(QFocusEvent* event)
{
    if (extraButton_ != nullptr && extraButton_->parentWidget() == this) {
        extraButton_->hide();
        extraButton_->setParent(extraHome_);
        // The button has left the editor by now, so this frees its space for the text.
        setEditRect();
    }
    kest::controls::HideCursorImage(cursorImage_);
    TFlatEdit<TDBEdit>::focusOutEvent(event);
}

void TKestDBEdit::keyPressEvent(QKeyEvent* event)
{
    // The base class handles the key before the default button's click can run.
    TFlatEdit<TDBEdit>::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        kest::controls::PressDefaultButton(this);
        // Accepted whatever the base class decided, so Enter does not travel on to a parent
        // dialog, which would click its default button again.
        event->accept();
    }
}
