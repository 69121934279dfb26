#include "DBControl.h"

#include <QKeyEvent>
#include <QKeySequence>

void TDBControl::writeOnExit(Qt::FocusReason Reason, const std::function<void()>& keepForMending)
{
    // Another window or a box taking the focus is no leaving of the
    // control: the value stays pending, written when the user moves on in
    // the window or saves. A refused value written here would open its box,
    // which takes the focus again, and so on.
    if (!dataLink_.IsModified() || Reason == Qt::ActiveWindowFocusReason || Reason == Qt::PopupFocusReason) {
        return;
    }
    try {
        dataLink_.UpdateRecord();
    } catch (...) {
        keepForMending();
        throw;
    }
    // The written field is not echoed back while it is written; show its
    // own text now (a typed "1.5" of a currency field reads "1.50").
    dataLink_.Reset();
}

namespace kest::dbui {

bool changesText(const QKeyEvent& event, bool multiLine)
{
    for (QKeySequence::StandardKey k : {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo,
                                        QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
                                        QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine}) {
        if (event.matches(k)) {
            return true;
        }
    }
    switch (event.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return multiLine;
    default:
        break;
    }
    const QString text = event.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

bool movesChoice(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_F4:
        return true;
    default:
        break;
    }
    const QString text = event.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

} // namespace kest::dbui
