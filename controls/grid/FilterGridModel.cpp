#include "FilterGridModel.h"

#include "MyStringGrid.h"

#include "platform/db/Field.h"

#include <QTimer>

#include <algorithm>

TFilterGridModel::TFilterGridModel(const TRowDisplay& Display, QObject* parent)
    : QAbstractTableModel(parent), rows_(Display)
{
    rows_.OnCountChanged = [this] { countChanged(); };
}

TFilterGridModel::~TFilterGridModel() = default;

namespace {

// Rows counted before a list is first shown; a larger view shows these at
// once and takes in its whole count as soon as the event loop runs, so a
// first screen costs the same on a site of any size.
constexpr int kFirstCount = 1000;

} // namespace

void TFilterGridModel::SetTable(TFilterTable* Table)
{
    beginResetModel();
    reloadQueued_ = false;
    rows_.SetTable(Table, kFirstCount);
    endResetModel();
    queueWholeCount();
}

void TFilterGridModel::Reload(int AtLeast)
{
    beginResetModel();
    reloadQueued_ = false;
    rows_.ReloadCountingUpTo(std::max(kFirstCount, AtLeast));
    endResetModel();
    queueWholeCount();
}

void TFilterGridModel::Clear()
{
    beginResetModel();
    reloadQueued_ = false;
    countOwed_ = false;
    rows_.Clear();
    endResetModel();
}

bool TFilterGridModel::CountPending() const
{
    return rows_.CountPending();
}

void TFilterGridModel::FinishCount()
{
    if (!rows_.CountPending()) {
        // A count that was pending became whole without this step (a
        // reload took it while its first rows were read): what shows the
        // count is told all the same, or it would keep the empty count it
        // showed while waiting.
        if (countOwed_) {
            countOwed_ = false;
            if (OnCountFinished) {
                OnCountFinished();
            }
        }
        return;
    }
    countOwed_ = false;
    const int shown = rows_.Count();
    const int all = rows_.CountAll();
    if (all >= shown) {
        if (all > shown) {
            beginInsertRows(QModelIndex(), shown, all - 1);
        }
        rows_.SetCount(all);
        if (all > shown) {
            endInsertRows();
        }
    } else {
        // Records went away since the first rows were counted.
        beginResetModel();
        rows_.SetCount(all);
        endResetModel();
    }
    if (OnCountFinished) {
        OnCountFinished();
    }
}

void TFilterGridModel::queueWholeCount()
{
    if (rows_.CountPending()) {
        countOwed_ = true;
    }
    if (countOwed_) {
        QTimer::singleShot(0, this, [this] { FinishCount(); });
    }
}

void TFilterGridModel::countChanged()
{
    // Records went away under the view (another user deleted them). The
    // view may not be reset while it paints, so the recount waits for the
    // event loop.
    if (!reloadQueued_) {
        reloadQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            if (reloadQueued_) {
                Reload();
            }
        });
    }
}

int TFilterGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_.Count();
}

int TFilterGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.Columns().size());
}

QVariant TFilterGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return QVariant();
    }
    if (role == Qt::TextAlignmentRole) {
        const TField* f = rows_.ColumnField(index.column());
        const TAlignment a = f != nullptr ? f->Alignment() : taLeftJustify;
        return int((a == taRightJustify ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    if (role == TMyStringGrid::CopyRole) {
        return rows_.WholeText(index.row(), index.column());
    }
    if (role != Qt::DisplayRole && role != MarkerRole) {
        return QVariant();
    }
    const TGridRow* r = rows_.RowAt(index.row());
    if (r == nullptr) {
        return QVariant();
    }
    if (role == MarkerRole) {
        return r->Marker;
    }
    return index.column() < r->Cells.size() ? r->Cells[index.column()] : QString();
}

QVariant TFilterGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (const TField* f = rows_.ColumnField(section)) {
            return f->DisplayLabel();
        }
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}
