#pragma once
// The rows and columns of a record list over a filtered table. It maps row
// numbers of the view onto the row cache and asks the record reader for a
// page only when a row that is not kept is shown, so a view of any size
// costs about one page of reads per screenful.

#include "RecordReader.h"
#include "RowCache.h"

#include <QAbstractTableModel>
#include <functional>
#include <memory>

class TFilterTable;

class TFilterGridModel : public QAbstractTableModel {
public:
    // The marker word of a row (quint32).
    static constexpr int MarkerRole = Qt::UserRole + 1;

    explicit TFilterGridModel(QObject* parent = nullptr);
    ~TFilterGridModel() override;

    // The table shown (not owned); null shows nothing.
    void SetTable(TFilterTable* Table);
    TFilterTable* Table() const { return table_; }
    // The reader of the table (null without a table); its marker names and
    // float format are set by the grid.
    TRecordReader* Reader() const { return reader_.get(); }
    // Forgets every row read and counts the view again.
    void Reload();
    // Shows no rows until the next Reload; the table stays bound.
    void Clear();
    // The field shown in a column, or null.
    TField* ColumnField(int Column) const;
    // The row, read when not kept; null past the view's end.
    const TGridRow* RowAt(int Row);
    // Rows read from the table since the model was made (pages x rows).
    int RowsRead() const { return rowsRead_; }

    // Called for every page read, with its first row number and its rows.
    std::function<void(int First, const std::vector<TGridRow>& Rows)> OnRowsRead;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void viewChanged();

    TFilterTable* table_ = nullptr;
    std::unique_ptr<TRecordReader> reader_;
    std::vector<TField*> columns_;
    int rows_ = 0;
    int rowsRead_ = 0;
    bool reloadQueued_ = false;
    TRowCache cache_;
};
