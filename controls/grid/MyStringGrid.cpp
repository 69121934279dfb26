/*
 * Turns a table view into a shell around its owner's callbacks: painting, permission to move the
 * current cell, and notice of input and scrolling go through optional function members. Permission
 * is asked before the base class acts, the other input callbacks run after it, so they see the
 * view's new state. Each one is tested before the call and may stay unset.
 */
#include "MyStringGrid.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class DrawCellDelegate : public QStyledItemDelegate {
public:
    explicit DrawCellDelegate(TMyStringGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (grid_.OnDrawCell) {
            painter->save();
            // The save and restore around the callback keep its pen, font or clipping from leaking
            // into the next cell.
            grid_.OnDrawCell(*painter, index, option.rect, (option.state & QStyle::State_Selected) != 0);
            painter->restore();
        }
    }

private:
    TMyStringGrid& grid_;
};

} // namespace

TMyStringGrid::TMyStringGrid(QWidget* parent) : QTableView(parent)
{
    setItemDelegate(new DrawCellDelegate(*this));
    setShowGrid(false);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
    setWordWrap(false);
    setFrameShape(QFrame::NoFrame);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Without tracking, move events would arrive only while a button is held.
    setMouseTracking(true);
}

QModelIndex TMyStringGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
    if (next.isValid() && OnSelectCell && !OnSelectCell(next.column(), next.row())) {
        // Answering with the current index turns a refused keyboard move into no move at all.
        return currentIndex();
    }
    return next;
}

void TMyStringGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dy != 0 && OnRowsPlaced) {
        OnRowsPlaced();
    }
}

void TMyStringGrid::updateGeometries()
{
    QTableView::updateGeometries();
    if (OnRowsPlaced) {
        OnRowsPlaced();
    }
}

void TMyStringGrid::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    // A refused press ends here: the base class never selects the cell, and neither OnMouseDown
    // nor OnUserSelect runs.
    if (at.isValid() && OnSelectCell && !OnSelectCell(at.column(), at.row())) {
        return;
    }
    QTableView::mousePressEvent(event);
    if (OnMouseDown) {
        OnMouseDown(event);
    }
    // Fires for a click on the cell that is already current too; a press outside the cells does
    // not count.
    if (at.isValid() && OnUserSelect) {
        OnUserSelect();
    }
}

void TMyStringGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    if (OnMouseUp) {
        OnMouseUp(event);
    }
}

void TMyStringGrid::mouseMoveEvent(QMouseEvent* event)
{
    QTableView::mouseMoveEvent(event);
    if (OnMouseMove) {
        OnMouseMove(event);
    }
}

void TMyStringGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (OnDblClick) {
        OnDblClick();
    }
}

void TMyStringGrid::CopyCurrentCell()
{
    const QModelIndex index = currentIndex();
    if (!index.isValid() || model() == nullptr) {
        return;
    }
    QVariant text = model()->data(index, CopyRole);
    if (!text.isValid()) {
        text = model()->data(index, Qt::DisplayRole);
    }
    QGuiApplication::clipboard()->setText(text.toString());
}

void TMyStringGrid::keyPressEvent(QKeyEvent* event)
{
    // The view's own copy would take the display text, which is cut.
    if (event->matches(QKeySequence::Copy)) {
        CopyCurrentCell();
        event->accept();
        return;
    }
    // The base class reports no move, so the index is compared before and after. A change of
    // column alone counts as well.
    const QModelIndex before = currentIndex();
    QTableView::keyPressEvent(event);
    if (currentIndex() != before && OnUserSelect) {
        OnUserSelect();
    }
    // Keys that yield no text, such as the arrows, are not passed on.
    if (!event->text().isEmpty() && OnKeyPress) {
        OnKeyPress(event);
    }
}
