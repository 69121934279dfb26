#pragma once
// The inner view of the record list: a table view whose cells are painted
// by the routine its owner installs (nothing is painted without one). Its
// header is a TGridHeader (GridHeader.h).

#include <QTableView>
#include <functional>

class TMyStringGrid : public QTableView {
public:
    // The role of the text Copy takes of a cell (the whole value where the
    // cell shows it cut); a model without it gives its display text.
    static constexpr int CopyRole = Qt::UserRole + 2;
    using DrawCellEvent = std::function<void(QPainter& Painter, const QModelIndex& Index, const QRect& Rect, bool Selected)>;
    explicit TMyStringGrid(QWidget* parent = nullptr);

    DrawCellEvent OnDrawCell;
    // Asked before the user moves the current cell; the answer starts as true.
    std::function<bool(int Col, int Row)> OnSelectCell;
    // After every click in the cells and every keyboard move of the current row.
    std::function<void()> OnUserSelect;
    std::function<void(QMouseEvent*)> OnMouseDown, OnMouseUp, OnMouseMove;
    std::function<void()> OnDblClick;
    std::function<void(QKeyEvent*)> OnKeyPress;
    // After the rows moved on screen: a scroll, or a layout (a resize, rows
    // come or go) that placed them anew. At the end of the view the rows
    // stand where the last one fills the bottom, which leaves the top row
    // partly shown, so the first row drawn is not always the scroll value.
    std::function<void()> OnRowsPlaced;

    // Puts the current cell's text (CopyRole) on the clipboard: Ctrl+C and
    // the windows' Copy commands. Nothing without a current cell.
    void CopyCurrentCell();

protected:
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
