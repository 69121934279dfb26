#pragma once
// Typing into a control as a keyboard does: one key event a character,
// carrying the character's text (accented letters included), so each one
// runs the control's own key handling.

#include <QString>
#include <QTest>
#include <QWidget>

namespace kest::test {

inline void typeKeys(QWidget& control, const QString& text)
{
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, &control, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Selects the whole text of an edit and types Text over it; an empty Text
// deletes the selection, as Delete does.
template <typename Edit> void typeOver(Edit& edit, const QString& text)
{
    edit.setFocus();
    edit.selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(&edit, Qt::Key_Delete);
        return;
    }
    typeKeys(edit, text);
}

} // namespace kest::test
