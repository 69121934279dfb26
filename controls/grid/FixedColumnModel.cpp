/*
 * Serves the first column of a larger model for a window of its rows. Row numbers here count from
 * the window's top, so ToSource adds top_ and FromSource takes it away. Texts and headers are
 * asked of the source each time; only the window and the number of rows it really shows are kept,
 * and that number changes only inside a reset.
 */
#include "FixedColumnModel.h"

#include <algorithm>

TFixedColumnModel::TFixedColumnModel(QAbstractItemModel& Source, QObject* parent) : QAbstractTableModel(parent), source_(Source)
{
    // The source's rows come and go by resets only (the list reads its view anew).
    connect(&source_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&source_, &QAbstractItemModel::modelReset, this, [this] {
        shown_ = shownRows();
        endResetModel();
    });
}

int TFixedColumnModel::shownRows() const
{
    // With 100 source rows, a top of 90 and 25 rows asked for, this gives 10; a top past the end
    // gives 0.
    return std::clamp(source_.rowCount() - top_, 0, rows_);
}

void TFixedColumnModel::SetWindow(int Top, int Rows)
{
    Top = std::max(0, Top);
    Rows = std::max(0, Rows);
    // Rows inserted into the source send no reset here, so an unchanged window is still set anew
    // when the number of rows it can show has changed.
    if (Top == top_ && Rows == rows_ && shown_ == shownRows()) {
        return;
    }
    // A screenful of rows: starting again costs less than moving them.
    beginResetModel();
    top_ = Top;
    rows_ = Rows;
    shown_ = shownRows();
    endResetModel();
}

QModelIndex TFixedColumnModel::ToSource(const QModelIndex& Index) const
{
    return Index.isValid() ? source_.index(top_ + Index.row(), 0) : QModelIndex();
}

QModelIndex TFixedColumnModel::FromSource(const QModelIndex& Index) const
{
    const int row = Index.row() - top_;
    return Index.isValid() && row >= 0 && row < shown_ ? index(row, 0) : QModelIndex();
}

int TFixedColumnModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : shown_;
}

int TFixedColumnModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || source_.columnCount() == 0 ? 0 : 1;
}

QVariant TFixedColumnModel::data(const QModelIndex& index, int role) const
{
    return index.isValid() ? source_.data(ToSource(index), role) : QVariant();
}

QVariant TFixedColumnModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        return source_.headerData(section, orientation, role);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}
