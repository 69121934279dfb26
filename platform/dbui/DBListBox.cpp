/*
 * Shows a field as the current row of a list and writes a newly chosen row at once. The mouse and
 * key handlers follow one order: get Edit(), let the base class move the row, then call
 * writeIfChosen(). fieldRow() and writeRow() are virtual, so a derived list can match and write
 * something other than the item's text.
 */
#include "DBListBox.h"

#include "platform/db/Field.h"

#include <QKeyEvent>
#include <QMouseEvent>

TDBListBox::TDBListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    dataLink_.OnDataChange = [this] { showField(); };
    dataLink_.OnUpdateData = [this] { writeRow(currentRow()); };
}

QStringList TDBListBox::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i) {
        items.append(item(i)->text());
    }
    return items;
}

void TDBListBox::SetItems(const QStringList& items)
{
    clear();
    addItems(items);
    showField();
}

int TDBListBox::fieldRow() const
{
    const TField* field = dataLink_.Field();
    if (field == nullptr) {
        return -1;
    }
    const QString text = field->Text();
    for (int i = 0; i < count(); ++i) {
        if (item(i)->text().compare(text, Qt::CaseInsensitive) == 0) {
            // The first of several equal texts wins.
            return i;
        }
    }
    return -1;
}

void TDBListBox::writeRow(int row)
{
    dataLink_.Field()->SetText(row >= 0 ? item(row)->text() : QString());
}

void TDBListBox::showField()
{
    const int row = fieldRow();
    if (row < 0) {
        setCurrentRow(-1);
        clearSelection();
    } else {
        setCurrentRow(row);
    }
}

void TDBListBox::writeIfChosen()
{
    // Nothing is written when the press or key left the field's own row current, for example Down
    // on the last row.
    if (currentRow() < 0 || currentRow() == fieldRow() || !dataLink_.Editing()) {
        return;
    }
    dataLink_.Modified();
    dataLink_.UpdateRecord();
    dataLink_.Reset();
}

void TDBListBox::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex target = indexAt(event->position().toPoint());
    if (target.isValid() && target.row() != currentRow()) {
        // Starting the edit shows the field again; the press then moves on.
        if (!dataLink_.Edit()) {
            event->accept();
            return;
        }
    }
    // With the field on row 1 and a press on row 3, Edit() may show row 1 again, the base moves to
    // 3, and 3 differs from fieldRow(), so it is written.
    QListWidget::mousePressEvent(event);
    writeIfChosen();
}

void TDBListBox::keyPressEvent(QKeyEvent* event)
{
    if (kest::dbui::movesChoice(*event) && !dataLink_.Edit()) {
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
    writeIfChosen();
}
