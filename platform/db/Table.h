#pragma once
// A table of a named database, opened by name: index order, key searches,
// ranges, master/detail, editing, and the table-level catalogue calls.

#include "DataSet.h"

#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class TDatabase;
class TDataSource;

namespace kest::db {
class Statement;
class TableCursor;
class MasterLink;
class RecordLocks;
struct LockHolder;
struct TableInfo;
struct OrderColumn;
} // namespace kest::db

class TTable : public TDataSet {
public:
    TTable();
    ~TTable() override;

    QString DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const QString& name);
    QString TableName() const { return tableName_; }
    void SetTableName(const QString& name);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    bool Exclusive() const { return exclusive_; }
    void SetExclusive(bool v);
    // The database the table is on (opened on demand).
    TDatabase* Database() const;

    // ---- indexes ----
    TIndexDefs& IndexDefs() { return indexDefs_; }
    // The index that orders the records; empty: the primary index.
    QString IndexName() const { return indexName_; }
    void SetIndexName(const QString& name);
    // Orders by these fields (";" separated) instead of a named index.
    QString IndexFieldNames() const { return indexFieldNames_; }
    void SetIndexFieldNames(const QString& names);
    int IndexFieldCount() const;
    TField* IndexFields(int index) const;
    // The columns the open table's records are ordered by, as its index
    // declares them (descending, without regard to case), the record
    // identity that breaks ties left out.
    const QVector<kest::db::OrderColumn>& IndexOrder() const;
    void GetIndexNames(QStringList& list);
    // Orders the text fields the index takes without regard to case
    // alphabetically, the same on every driver, for a list people read
    // (SQLite's case-insensitive indexes put accented letters after z).
    // Changing it on an open table works as a change of index.
    bool AlphabeticalText() const { return alphabeticalText_; }
    void SetAlphabeticalText(bool on);

    // ---- keys and ranges ----
    void SetKey();
    void EditKey();
    [[nodiscard]] bool GotoKey();
    void GotoNearest();
    // Finds the first record whose leading index fields equal the values.
    [[nodiscard]] bool FindKey(const QVariantList& keyValues);
    void FindNearest(const QVariantList& keyValues);
    void SetRangeStart();
    void SetRangeEnd();
    void EditRangeStart();
    void EditRangeEnd();
    void ApplyRange();
    void CancelRange();
    void SetRange(const QVariantList& startValues, const QVariantList& endValues);
    // Index fields a partial key uses (0: as many leading fields as were assigned).
    int KeyFieldCount() const { return keyFieldCount_; }
    void SetKeyFieldCount(int v) { keyFieldCount_ = v; }

    // ---- master/detail ----
    TDataSource* MasterSource() const { return masterSource_; }
    void SetMasterSource(TDataSource* source);
    QString MasterFields() const { return masterFields_; }
    void SetMasterFields(const QString& fields);

    [[nodiscard]] bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options) override;
    // For a walk along a list of keys: reads the records whose integer
    // field holds these values in one go, so that the Locate on that field
    // (no options) of each of them that follows needs no trip to the
    // database; a value without a record is not found. The records are
    // used as they were read, until a write through this database, a
    // Refresh, another index or range, or dropReadAhead.
    void readAhead(const QString& fieldName, const QVector<qint64>& values);
    void dropReadAhead();
    // Page reads for a list that leave the table where it is, one statement
    // each (see kest::db::TableCursor): up to Count records in index order
    // from record RecNo (from 1), or for each value the first record in
    // index order whose integer field holds it. Each returns how many
    // records it gave to Visit.
    // Visit gets the record's statement (column n is field n, from 1) and
    // its place in what was asked for. Given Fields (names), only those
    // stored fields are read (and the index's and the matched one): the
    // others' columns are null.
    using RecordVisitor = std::function<void(const kest::db::Statement& Record, int Index)>;
    int ReadRecords(int RecNo, int Count, const RecordVisitor& Visit, const QStringList& Fields = {});
    // Rows apart of the places kept in the range once a far record is first
    // asked for, so that ReadRecords and moves to a far record number walk
    // at most that many rows, however long the range (see
    // TableCursor::setAnchorSpacing); 0 (the default) keeps none.
    int AnchorSpacing() const { return anchorSpacing_; }
    void SetAnchorSpacing(int Rows);
    // For a walk straight along the records (Next after Next): the values
    // of the named stored whole-number fields of up to Count records after
    // the current one, as the walk will meet them (see
    // TableCursor::rowsAhead), record after record, Fields.size() values
    // each (a null one as 0). Empty where that is not known (not browsing,
    // a field that is not stored). While a page read's row is shown
    // (TPageRecord): those of the rows the read gives after it, as far as
    // its statement holds them already (none where the driver streams its
    // rows).
    virtual QVector<qint64> RecordsAhead(int Count, const QStringList& Fields);
    int ReadRecordsWhereIn(const QString& FieldName, const QVector<qint64>& Values, const RecordVisitor& Visit,
                           const QStringList& Fields = {});
    bool CanModify() const override;
    QString displayName() const override { return tableName_; }

    // ---- other users ----
    // Every program with this table open, and how many records each has
    // locked (0: open only), most locks first; this program included.
    QList<kest::db::LockHolder> LockHolders();

    // ---- catalogue ----
    bool Exists();
    // Creates the table from FieldDefs and IndexDefs (fields in their order).
    void CreateTable();
    void DeleteTable();
    void EmptyTable();
    void RenameTable(const QString& newName);
    void AddIndex(const QString& name, const QString& fields, TIndexOptions options);
    void DeleteIndex(const QString& name);
    void UpdateFieldDefs() override;
    void UpdateIndexDefs() override;

    // Called by the master link when the master moved or changed.
    void masterChanged();

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void InternalEdit() override;
    void InternalPost() override;
    void InternalDelete() override;
    void InternalCancel() override;
    // Whether the table's own cursor keeps the anchors (a table that reads
    // its pages another way keeps its own).
    virtual bool cursorKeepsAnchors() const { return true; }
    // Gives the cursor the spacing (see SetAnchorSpacing).
    void applyAnchorSpacing();

private:
    void checkClosedFor(const char* what) const;
    QVector<int> fieldIndexes(const QStringList& names) const;
    // A flag for each field named in Fields; empty (every field) for none.
    std::vector<bool> fieldsRead(const QStringList& Fields) const;
    void applyOrder();
    QVariantList keyValues(KeyKind kind) const;
    // The master's values of MasterFields; empty when the master is closed.
    QVariantList masterKey() const;
    void switchIndex(const std::function<void()>& change);

    QString databaseName_;
    QString tableName_;
    QString indexName_;
    QString indexFieldNames_;
    QString masterFields_;
    bool readOnly_ = false;
    bool exclusive_ = false;
    bool alphabeticalText_ = false;
    int anchorSpacing_ = 0;
    int keyFieldCount_ = 0;
    TIndexDefs indexDefs_{this};
    TDatabase* db_ = nullptr;
    std::shared_ptr<const kest::db::TableInfo> info_;
    kest::db::TableCursor* tableCursor_ = nullptr;
    QStringList orderFields_;
    TDataSource* masterSource_ = nullptr;
    std::unique_ptr<kest::db::MasterLink> masterLink_;
    std::unique_ptr<kest::db::RecordLocks> locks_;
};
