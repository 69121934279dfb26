#include "FilterGridModel.h"

#include "data/views/FilterTable.h"
#include "platform/db/Field.h"

#include <QTimer>

TFilterGridModel::TFilterGridModel(QObject* parent) : QAbstractTableModel(parent) {}

TFilterGridModel::~TFilterGridModel() = default;

void TFilterGridModel::SetTable(TFilterTable* Table)
{
    table_ = Table;
    if (Table == nullptr) {
        reader_.reset();
    } else {
        auto reader = std::make_unique<TRecordReader>(*Table);
        if (reader_) {
            reader->DiscussFieldName = reader_->DiscussFieldName;
            reader->OverDueFieldName = reader_->OverDueFieldName;
            reader->FlagFieldName = reader_->FlagFieldName;
            reader->InactiveFieldName = reader_->InactiveFieldName;
            reader->FloatDigits = reader_->FloatDigits;
            reader->FloatPrecision = reader_->FloatPrecision;
        }
        reader_ = std::move(reader);
    }
    Reload();
}

void TFilterGridModel::Reload()
{
    beginResetModel();
    cache_.Clear();
    reloadQueued_ = false;
    columns_.clear();
    rows_ = 0;
    if (table_ != nullptr && table_->Active()) {
        columns_ = reader_->VisibleFields();
        rows_ = table_->RecNum();
    }
    endResetModel();
}

void TFilterGridModel::Clear()
{
    beginResetModel();
    cache_.Clear();
    reloadQueued_ = false;
    rows_ = 0;
    endResetModel();
}

TField* TFilterGridModel::ColumnField(int Column) const
{
    return Column >= 0 && Column < int(columns_.size()) ? columns_[size_t(Column)] : nullptr;
}

const TGridRow* TFilterGridModel::RowAt(int Row)
{
    if (Row < 0 || Row >= rows_ || table_ == nullptr || !table_->Active()) {
        return nullptr;
    }
    if (const TGridRow* r = cache_.Row(Row)) {
        return r;
    }
    if (!reader_->CanRead()) {
        // Shown empty until the edit ends and the list is refreshed.
        return nullptr;
    }
    const int page = cache_.PageOf(Row);
    const int first = page * cache_.PageSize();
    std::vector<TGridRow> rows = reader_->ReadRows(first, cache_.PageSize());
    rowsRead_ += int(rows.size());
    if (OnRowsRead) {
        OnRowsRead(first, rows);
    }
    const bool shortPage = first + int(rows.size()) < std::min(rows_, first + cache_.PageSize());
    cache_.StorePage(page, std::move(rows));
    if (shortPage || table_->RecNum() != rows_) {
        viewChanged();
    }
    return cache_.Row(Row);
}

void TFilterGridModel::viewChanged()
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
    return parent.isValid() ? 0 : rows_;
}

int TFilterGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant TFilterGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return QVariant();
    }
    if (role == Qt::TextAlignmentRole) {
        const TField* f = ColumnField(index.column());
        const TAlignment a = f != nullptr ? f->Alignment() : taLeftJustify;
        return int((a == taRightJustify ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != MarkerRole) {
        return QVariant();
    }
    const TGridRow* r = const_cast<TFilterGridModel*>(this)->RowAt(index.row());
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
        if (const TField* f = ColumnField(section)) {
            return f->DisplayLabel();
        }
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}
