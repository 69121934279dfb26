#include "FilterGridModel.h"

#include "platform/db/Field.h"

#include <QTimer>

TFilterGridModel::TFilterGridModel(const TRowDisplay& Display, QObject* parent)
    : QAbstractTableModel(parent), rows_(Display)
{
    rows_.OnCountChanged = [this] { countChanged(); };
}

TFilterGridModel::~TFilterGridModel() = default;

void TFilterGridModel::SetTable(TFilterTable* Table)
{
    beginResetModel();
    reloadQueued_ = false;
    rows_.SetTable(Table);
    endResetModel();
}

void TFilterGridModel::Reload()
{
    beginResetModel();
    reloadQueued_ = false;
    rows_.Reload();
    endResetModel();
}

void TFilterGridModel::Clear()
{
    beginResetModel();
    reloadQueued_ = false;
    rows_.Clear();
    endResetModel();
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
