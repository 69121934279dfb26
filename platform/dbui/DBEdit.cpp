#include "DBEdit.h"

#include "platform/db/Field.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent)
{
    dataLink_.OnDataChange = [this] { showField(); };
    dataLink_.OnUpdateData = [this] { dataLink_.Field()->SetText(text()); };
    connect(this, &QLineEdit::textEdited, this, &TDBEdit::userEdited);
}

void TDBEdit::SetReadOnly(bool readOnly)
{
    TDBControl::SetReadOnly(readOnly);
    setReadOnly(readOnly);
}

void TDBEdit::showField()
{
    const TField* field = dataLink_.Field();
    const int length = field != nullptr && field->DataType() == ftString && field->Size() > 0 ? field->Size() : 32767;
    // A new maximum sets the text again, which would drop the user's selection.
    if (maxLength() != length) {
        setMaxLength(length);
    }
    const QString shown = dataLink_.FieldText();
    // Setting the same text again would move the cursor under the user's key.
    if (text() != shown) {
        setText(shown);
    }
}

void TDBEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && dataLink_.IsModified()) {
        dataLink_.Reset();
        selectAll();
        event->accept();
        return;
    }
    // Editing starts before the key lands, so that it lands on the edit text.
    if (!isReadOnly() && kest::dbui::changesText(*event) && !dataLink_.Edit()) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TDBEdit::userEdited()
{
    if (charCase_ == 1 || charCase_ == 2) {
        const QString cased = charCase_ == 1 ? text().toUpper() : text().toLower();
        if (cased != text()) {
            const int at = cursorPosition();
            setText(cased);
            setCursorPosition(at);
        }
    }
    // Pasting or dropping with the mouse did not pass the key check.
    if (!dataLink_.Editing()) {
        const QString typed = text();
        if (!dataLink_.Edit()) {
            dataLink_.Reset();
            return;
        }
        setText(typed);
    }
    dataLink_.Modified();
}

void TDBEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason) {
        return;
    }
    writeOnExit(event->reason(), [this] {
        selectAll();
        QTimer::singleShot(0, this, [this] { setFocus(); });
    });
}
