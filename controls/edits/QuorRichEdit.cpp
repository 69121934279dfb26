/*
 * Places a borrowed pointer image to the left of the box on focus and hides it when focus leaves.
 */
#include "QuorRichEdit.h"

#include <QLabel>

TQuorRichEdit::TQuorRichEdit(QWidget* parent) : QTextEdit(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setLineWidth(1);
}

TQuorRichEdit::~TQuorRichEdit() = default;

void TQuorRichEdit::focusInEvent(QFocusEvent* event)
{
    if (cursorImage_ && parentWidget()) {
        // The image must share the box's parent for x() and y() to apply, and setParent hides it,
        // hence show(). A 10x16 image for a box at (50, 20), 60 high, goes to (38, 42).
        cursorImage_->setParent(parentWidget());
        cursorImage_->move(x() - cursorImage_->width() - 2, y() + (height() - cursorImage_->height()) / 2);
        cursorImage_->show();
    }
    QTextEdit::focusInEvent(event);
}

void TQuorRichEdit::focusOutEvent(QFocusEvent* event)
{
    if (cursorImage_) {
        cursorImage_->hide();
    }
    QTextEdit::focusOutEvent(event);
}
