#pragma once
// The rows and columns of a record list: maps the model's rows and roles
// onto the rows of a view (TViewRows), which reads them on demand.

#include "data/views/ViewRows.h"

#include <QAbstractTableModel>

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
    // Forgets every row read and counts the view again.
    void Reload();
    // Shows no rows until the next Reload; the table stays bound.
    void Clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void countChanged();

    // Reading a page is how rows come in, also from the const model calls.
    mutable TViewRows rows_;
    bool reloadQueued_ = false;
};
