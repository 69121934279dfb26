#pragma once
// The rows of the record list's fixed first column: the first column of the
// list's model for the rows on screen only, from the list's top row. A view
// over a model keeps an entry per row, so the fixed column over a view of a
// million records holds a screenful, not a second million.

#include <QAbstractTableModel>

class TFixedColumnModel : public QAbstractTableModel {
public:
    // Source is the list's model (it outlives this one).
    explicit TFixedColumnModel(QAbstractItemModel& Source, QObject* parent = nullptr);

    // Shows Rows rows of the source from row Top (fewer at its end).
    void SetWindow(int Top, int Rows);
    int Top() const { return top_; }
    // The source index of a row of this model, and the other way round
    // (invalid when the source row is not shown).
    QModelIndex ToSource(const QModelIndex& Index) const;
    QModelIndex FromSource(const QModelIndex& Index) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    int shownRows() const;

    QAbstractItemModel& source_;
    int top_ = 0;
    int rows_ = 0;
    int shown_ = 0;
};
