/*
 * Keeps an editable combo's text in step with a field. showField() brings the field's text in,
 * while userEdited() and picked() mark a change by the user as pending, and OnUpdateData writes
 * the current text. Keys, wheel and popup ask for Edit() before the base class acts, because
 * starting the edit can replace the text shown. The showing_ flag is set while code changes the
 * combo, and picked() does nothing during that time.
 */
#include "DBComboBox.h"

#include "platform/db/Field.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWheelEvent>

TDBComboBox::TDBComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // Typed text goes to the field and must not become a new item on Return.
    setInsertPolicy(QComboBox::NoInsert);
    dataLink_.OnDataChange = [this] { showField(); };
    dataLink_.OnUpdateData = [this] { dataLink_.Field()->SetText(currentText()); };
    connect(lineEdit(), &QLineEdit::textEdited, this, &TDBComboBox::userEdited);
    connect(this, &QComboBox::activated, this, &TDBComboBox::picked);
}

QStringList TDBComboBox::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i) {
        items.append(itemText(i));
    }
    return items;
}

void TDBComboBox::SetItems(const QStringList& items)
{
    {
        QScopedValueRollback guard(showing_, true);
        clear();
        addItems(items);
    }
    // Refilling changed the current text, so the field's text is put back.
    showField();
}

void TDBComboBox::SetReadOnly(bool readOnly)
{
    TDBControl::SetReadOnly(readOnly);
    lineEdit()->setReadOnly(readOnly);
}

void TDBComboBox::showField()
{
    const QString shown = dataLink_.FieldText();
    if (currentText() == shown) {
        return;
    }
    QScopedValueRollback guard(showing_, true);
    // The search ignores case, so the item may differ from the field: for "red" it finds "Red".
    // Setting the edit text afterwards keeps "red", and also shows a text that matches no item
    // (index -1).
    setCurrentIndex(findText(shown, Qt::MatchFixedString));
    setEditText(shown);
}

void TDBComboBox::showPopup()
{
    if (!dataLink_.Edit()) {
        return;
    }
    QComboBox::showPopup();
}

void TDBComboBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && dataLink_.IsModified()) {
        dataLink_.Reset();
        lineEdit()->selectAll();
        event->accept();
        return;
    }
    const bool changes = kest::dbui::changesText(*event) || kest::dbui::movesChoice(*event);
    if (!lineEdit()->isReadOnly() && changes && !dataLink_.Edit()) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TDBComboBox::wheelEvent(QWheelEvent* event)
{
    if (!dataLink_.Edit()) {
        // An ignored wheel event goes on to the parent, so a scrolling form can still scroll.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void TDBComboBox::userEdited()
{
    if (!dataLink_.Editing()) {
        // Text can arrive without a key press, as by a mouse paste. Edit() may show the field's
        // text over it, so it is kept first and put back after.
        const QString typed = currentText();
        if (!dataLink_.Edit()) {
            dataLink_.Reset();
            return;
        }
        QScopedValueRollback guard(showing_, true);
        setEditText(typed);
    }
    dataLink_.Modified();
}

void TDBComboBox::picked(int index)
{
    if (showing_) {
        return;
    }
    // A pick that comes without an edit under way is undone by showing the field again.
    if (!dataLink_.Editing()) {
        dataLink_.Reset();
        return;
    }
    {
        QScopedValueRollback guard(showing_, true);
        setCurrentIndex(index);
    }
    dataLink_.Modified();
}

void TDBComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason) {
        return;
    }
    writeOnExit(event->reason(), [this] {
        lineEdit()->selectAll();
        // The focus change is still in progress here, so taking the focus back waits for the event
        // loop.
        QTimer::singleShot(0, this, [this] { setFocus(); });
    });
}
