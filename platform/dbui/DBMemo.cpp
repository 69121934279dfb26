/*
 * Binds a plain text editor to a field, with changes held as pending until they are written. The
 * textChanged signal also fires when code sets the text, so showing_ marks such changes and
 * userEdited() skips them. Without the flag, showing a record would count as typing.
 */
#include "DBMemo.h"

#include "platform/db/Field.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTimer>

TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    dataLink_.OnDataChange = [this] { showField(); };
    dataLink_.OnUpdateData = [this] { dataLink_.Field()->SetText(toPlainText()); };
    connect(this, &QPlainTextEdit::textChanged, this, &TDBMemo::userEdited);
}

void TDBMemo::SetReadOnly(bool readOnly)
{
    TDBControl::SetReadOnly(readOnly);
    setReadOnly(readOnly);
}

void TDBMemo::showField()
{
    const TField* field = dataLink_.Field();
    // A memo's display text is only "(MEMO)"; the editor shows the text itself.
    const QString shown = field != nullptr && field->DataType() == ftMemo ? field->AsString() : dataLink_.FieldText();
    // Setting an equal text would still move the cursor to the start and clear the undo history.
    if (toPlainText() != shown) {
        QScopedValueRollback guard(showing_, true);
        setPlainText(shown);
    }
}

void TDBMemo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && dataLink_.IsModified()) {
        dataLink_.Reset();
        selectAll();
        event->accept();
        return;
    }
    // Return adds a line here, so it too must start the edit.
    if (!isReadOnly() && kest::dbui::changesText(*event, true) && !dataLink_.Edit()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TDBMemo::userEdited()
{
    if (showing_) {
        return;
    }
    if (!dataLink_.Editing()) {
        // Edit() can show the field's text over what was just entered, so that is kept and put
        // back, under the guard to keep this method from running again.
        const QString typed = toPlainText();
        if (!dataLink_.Edit()) {
            dataLink_.Reset();
            return;
        }
        QScopedValueRollback guard(showing_, true);
        setPlainText(typed);
    }
    dataLink_.Modified();
}

void TDBMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason) {
        return;
    }
    writeOnExit(event->reason(), [this] {
        selectAll();
        QTimer::singleShot(0, this, [this] { setFocus(); });
    });
}
