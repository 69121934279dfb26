#pragma once
// Ordinary controls as the editors of a grid's columns. A TGridSource
// watches one table view and keeps a list of floaters; each floater puts
// its control over the current cell of the column whose field it serves
// (as the cell's editor), and can paint the control into the other rows.
// The view's column is told by its field name: the horizontal header's
// Qt::UserRole data, or its text when the header has no such data.
//
// A control asks to float through a TGridParent (the GridParent of the
// data-aware combo).

#include "controls/grid/Floaters.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTableView>
#include <memory>
#include <vector>

class QAbstractItemDelegate;

// The field a view's column shows: the header's Qt::UserRole data, else its text.
QString GridColumnField(const QTableView* Grid, int Column);

// Where a floater's control goes in cell R of a column ColumnWidth wide:
// the cell's size with FitToCell (an editor-only floater R's width, others
// the column's), else ControlSize centred in R (divisions truncated).
QRect FloaterRect(const QRect& R, int ColumnWidth, const QSize& ControlSize, bool FitToCell, bool EditorOnly);

class TGridSource : public QObject {
    Q_OBJECT

public:
    // Owner is the grid's owner (its parent widget); the source is its child.
    explicit TGridSource(QObject* Owner);
    ~TGridSource() override;

    QTableView* Grid() const { return grid_; }
    // Throws when another source of the same owner already serves the grid.
    void SetGrid(QTableView* Grid);
    bool Active() const { return active_; }
    void SetActive(bool v);
    TFloaters& Floaters() { return floaters_; }
    // The field of the view's current column; empty when none.
    QString SelectedField() const;
    // The source among Owner's children that serves Grid, or null.
    static TGridSource* Find(const QObject* Owner, const QTableView* Grid);

    // Placement after a change; runs once when control returns to the event loop.
    void SchedulePlacement();
    // Places every floater now.
    void PlaceFloaters();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TFloaters;
    friend class TFloater;
    void activate();
    void deactivate();
    void adopt(TFloater* f);
    void release(TFloater* f);
    void added(TFloater* f);
    void removing(TFloater* f);
    void refreshCols();
    bool onSelectedField(const TFloater* f) const;
    bool hasFocus(const TFloater* f) const;
    void hideFloater(TFloater* f);
    void hideAll(bool exceptFocused);
    void place(TFloater* f, int row, int column, bool forced);
    void paintRows(QPaintEvent* e);
    bool gridKey(QKeyEvent* e);

    QPointer<QTableView> grid_;
    bool active_ = false;
    bool placementPending_ = false;
    bool inPaint_ = false;
    TFloaters floaters_{this};
    std::vector<QMetaObject::Connection> connections_;
    std::unique_ptr<QAbstractItemDelegate> noEditor_;
    std::vector<std::pair<int, QPointer<QAbstractItemDelegate>>> savedDelegates_;
};
