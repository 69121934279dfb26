#pragma once
// The rows and columns of a record list: maps the model's rows and roles
// onto the rows of a view (TViewRows), which reads them on demand.

#include "data/views/ViewRows.h"

#include <QAbstractTableModel>

#include <functional>

class TFilterTable;
struct TRowDisplay;

class TFilterGridModel : public QAbstractTableModel {
public:
    // The marker word of a row (quint32).
    static constexpr int MarkerRole = Qt::UserRole + 1;

    // Display is the grid's; it outlives the model.
    explicit TFilterGridModel(const TRowDisplay& Display, QObject* parent = nullptr);
    ~TFilterGridModel() override;

    // The table shown (not owned); null shows nothing.
    void SetTable(TFilterTable* Table);
    TFilterTable* Table() const { return rows_.Table(); }
    // The rows of the view, read on demand.
    TViewRows& Rows() { return rows_; }
    const TViewRows& Rows() const { return rows_; }
    // Forgets every row read and counts the view again: at once up to
    // AtLeast rows (a thousand at least), the rest when the event loop runs.
    void Reload(int AtLeast = 0);
    // Shows no rows until the next Reload; the table stays bound.
    void Clear();
    // Whether the rows shown are the first of a larger view whose whole
    // count comes when the event loop next runs (or FinishCount is called).
    bool CountPending() const;
    // Counts the whole view now and shows all of its rows.
    void FinishCount();
    // Called when a pending count has been taken in.
    std::function<void()> OnCountFinished;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void countChanged();
    void queueWholeCount();

    // Reading a page is how rows come in, also from the const model calls.
    mutable TViewRows rows_;
    bool reloadQueued_ = false;
    // A pending count was shown and its end not yet told (OnCountFinished).
    bool countOwed_ = false;
};
