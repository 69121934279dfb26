/*
 * Edits a column of values either through the grid's own cell editor or through a lookup list
 * floating over the current cell. PlaceEditor decides whether the floating list shows, and it runs
 * again on selection, focus, resize and scroll. Edits from both editors end in CellEdited, which
 * updates the cell, keeps the blank last row and then calls OnCellEdit. Two flags stop feedback:
 * writing_ marks the grid's own cell writes, and hiding_ marks focus the grid takes back while
 * hiding the list.
 */
#include "KestDBList.h"

#include "controls/combos/KestLookupList.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>

TKestDBList::TKestDBList(QWidget* Parent) : TQuorStringGrid(Parent), list_(new TKestLookupList(viewport()))
{
    setColumnCount(1);
    setRowCount(1);
    setItem(0, 0, new QTableWidgetItem());
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    list_->hide();

    connect(this, &QTableWidget::currentCellChanged, this, [this] { PlaceEditor(); });
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Cell writes made by SetValues and CellEdited themselves must not come back as user
        // edits.
        if (!writing_) {
            CellEdited(item->column(), item->row(), item->text());
        }
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Only focus moving to another control of the same window hides the list; switching to
        // another window leaves it in place.
        if (now && now != this && now != list_ && window()->isAncestorOf(now)) {
            list_->hide();
        }
    });
    auto take = [this](TCustomIncCombo*) {
        // A hidden list may still hold the text of an earlier cell, so it must not write into the
        // current one.
        if (list_->isVisible() && currentRow() >= 0) {
            CellEdited(0, currentRow(), list_->text());
        }
    };
    list_->OnChange = take;
    list_->OnDeActivate = take;
    // The line edit sends textEdited for typing but not for setText, so loading a cell's text in
    // PlaceEditor does not come back through this connection.
    connect(list_, &QLineEdit::textEdited, this, [take](const QString&) { take(nullptr); });
}

TKestLookupListOptions TKestDBList::LookupOptions() const
{
    return list_->Options();
}

void TKestDBList::SetLookupOptions(TKestLookupListOptions Value)
{
    list_->SetOptions(Value);
}

TQuorTableCache* TKestDBList::GetLookupCache() const
{
    return list_->LookupCache();
}

// The list stays hidden until something calls PlaceEditor again.
void TKestDBList::SetLookupCache(TQuorTableCache* Cache)
{
    list_->hide();
    list_->SetLookupCache(Cache);
}

void TKestDBList::SetShown(bool Value)
{
    if (!Value) {
        list_->hide();
    }
    setVisible(Value);
}

QStringList TKestDBList::Values() const
{
    QStringList values;
    for (int row = 0; row < rowCount(); ++row) {
        const QTableWidgetItem* cell = item(row, 0);
        values.append(cell ? cell->text() : QString());
    }
    return values;
}

// Expects the values without a trailing blank: passing back what Values returned would add a
// second empty row. OnCellEdit does not fire.
void TKestDBList::SetValues(const QStringList& Values)
{
    writing_ = true;
    setRowCount(int(Values.size()) + 1);
    // Runs one past the last value, where value() yields an empty string for the blank row.
    for (int row = 0; row <= Values.size(); ++row) {
        setItem(row, 0, new QTableWidgetItem(Values.value(row)));
    }
    writing_ = false;
}

void TKestDBList::CellEdited(int Col, int Row, const QString& Value)
{
    writing_ = true;
    // After an edit in the grid's own editor the cell already holds Value, so only text from the
    // floating list needs writing.
    if (QTableWidgetItem* cell = item(Row, Col); cell && cell->text() != Value) {
        cell->setText(Value);
    }
    if (Row == rowCount() - 1 && !Value.isEmpty()) {
        setRowCount(rowCount() + 1);
        setItem(rowCount() - 1, 0, new QTableWidgetItem());
    }
    writing_ = false;
    // A new row can make the rows overflow the viewport, which changes the editor's width.
    if (list_->isVisible()) {
        PlaceEditor();
    }
    // Called last, with the rows already settled and writing_ off. It fires even when Value equals
    // the old text.
    if (OnCellEdit) {
        OnCellEdit(this, Col, Row, Value);
    }
}

bool TKestDBList::listEdits() const
{
    return list_->LookupCache() != nullptr || list_->Options().testFlag(tloYesNo);
}

bool TKestDBList::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (listEdits()) {
        return false;
    }
    return TQuorStringGrid::edit(index, trigger, event);
}

void TKestDBList::keyPressEvent(QKeyEvent* event)
{
    // A character typed while the grid itself has the focus belongs to the
    // in-place list over the selected cell, not to the grid's search.
    const QString typed = event->text();
    // Keys such as Enter or Backspace give control characters, and shortcuts carry a modifier, so
    // both go on to the grid.
    const bool character = !typed.isEmpty() && typed.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (character && listEdits()) {
        PlaceEditor();
        if (list_->isVisible()) {
            list_->setFocus();
            // Passes on the key that opened the list, so the first character typed is not lost.
            QCoreApplication::sendEvent(list_, event);
            return;
        }
    }
    TQuorStringGrid::keyPressEvent(event);
}

bool TKestDBList::editorApplies() const
{
    // Another control of the window being active takes the editor away.
    if (const QWidget* active = window()->focusWidget(); active && active != this && active != list_) {
        return false;
    }
    if (!listEdits()) {
        return false;
    }
    if (editTriggers() == QAbstractItemView::NoEditTriggers || !isEnabled()) {
        return false;
    }
    const int row = currentRow();
    if (row < 0) {
        return false;
    }
    const int top = rowViewportPosition(row);
    // The row must be fully visible. With a viewport 100 high and rows of 20, a top of 80 passes
    // and 81 does not.
    return top >= 0 && top + rowHeight(row) <= viewport()->height();
}

void TKestDBList::PlaceEditor()
{
    if (!editorApplies()) {
        hideEditor();
        return;
    }
    const int row = currentRow();
    const QString cellText = item(row, 0) ? item(row, 0)->text() : QString();
    // setText would move the cursor to the end. While the user types, CellEdited has already
    // stored the same text, so the cursor stays put.
    if (list_->text() != cellText) {
        list_->setText(cellText);
    }
    const bool allVisible = rowViewportPosition(rowCount() - 1) + rowHeight(rowCount() - 1) <= viewport()->height();
    // When the rows overflow, room is left for a scroll bar: a column of 120 with a bar of 16
    // gives 103 instead of 117.
    const int width = allVisible
                          ? columnWidth(0) - 3
                          : columnWidth(0) - (style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 1);
    list_->setGeometry(columnViewportPosition(0) - 1, rowViewportPosition(row) - 1, qMax(20, width), rowHeight(row) + 1);
    list_->show();
    list_->raise();
    // Focus moves on only if the grid itself has it, so placing the editor never takes it from
    // another control.
    if (hasFocus()) {
        list_->setFocus();
    }
}

void TKestDBList::hideEditor()
{
    // A focused editor hands the focus to the grid first, so that hiding
    // it does not send the focus elsewhere (and the grid does not move its
    // current cell to a visible row).
    if (list_->hasFocus()) {
        const QScopedValueRollback<bool> guard(hiding_, true);
        setFocus();
    }
    list_->hide();
}

void TKestDBList::focusInEvent(QFocusEvent* event)
{
    TQuorStringGrid::focusInEvent(event);
    // While hideEditor hands the focus back, placing the editor here would start over in the
    // middle of hiding it.
    if (!hiding_) {
        PlaceEditor();
    }
}

void TKestDBList::resizeEvent(QResizeEvent* event)
{
    // The base class goes first so that the editor is measured against the new layout.
    TQuorStringGrid::resizeEvent(event);
    PlaceEditor();
}

void TKestDBList::scrollContentsBy(int dx, int dy)
{
    TQuorStringGrid::scrollContentsBy(dx, dy);
    // The rows' positions settle after the scroll step; place the editor then.
    QMetaObject::invokeMethod(
        this, [this] { PlaceEditor(); }, Qt::QueuedConnection);
}
