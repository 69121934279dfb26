#pragma once
// The data set: states, record buffers, fields, navigation, editing with its
// events, calculated fields, key buffers and the notices to data sources.
// Subclasses (tables, queries) supply a cursor and the writes.

#include "Cursor.h"
#include "DBErrors.h"
#include "FieldDefs.h"

#include <QList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class TField;
class TDataSource;
class TPageRecord;

namespace kest::db {
class Statement;
}

class TDataSet {
public:
    using DataSetEvent = std::function<void(TDataSet&)>;
    using ErrorEvent = std::function<void(TDataSet&, EDatabaseError&, TDataAction&)>;

    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // ---- opening ----
    void Open();
    void Close();
    bool Active() const { return state_ != dsInactive; }
    void SetActive(bool active);
    TDataSetState State() const { return state_; }
    // Whether the fields show a row of a page read (TPageRecord).
    bool ShowsPageRow() const { return pageRow_ != nullptr; }

    // ---- navigation ----
    void First();
    void Last();
    void Next();
    void Prior();
    // Moves up to Distance records (negative: backwards); returns how far it moved.
    int MoveBy(int distance);
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    bool IsEmpty() const;
    // Number of the current record within the range, from 1 (0: none).
    virtual int RecNo() const;
    void SetRecNo(int recNo);
    // Records within the current range.
    virtual int RecordCount() const;
    // The record count when it is at most Limit, else Limit: what a screen
    // needs of a range without counting all of it.
    int RecordCountAtMost(int Limit) const;
    // The record count when it is known without a query (the count this
    // connection's own writes keep), else -1.
    int KnownRecordCount() const;
    // Reads the records again, keeping the current one (or the next when it is gone).
    void Refresh();
    // Finds the first record whose fields (";" separated) have the values.
    [[nodiscard]] virtual bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options);

    // ---- bookmarks ----
    TBookmark GetBookmark() const;
    // EDBEngineError RecordNotFound when the record no longer exists.
    void GotoBookmark(const TBookmark& bookmark);
    [[nodiscard]] bool BookmarkValid(const TBookmark& bookmark);

    // ---- fields ----
    TFieldDefs& FieldDefs() { return fieldDefs_; }
    int FieldCount() const { return int(fields_.size()); }
    TField* Fields(int index) const { return fields_.at(size_t(index)).get(); }
    // The field of that name (case ignored); EDatabaseError when there is none.
    TField* FieldByName(const QString& name) const;
    TField* FindField(const QString& name) const;
    QStringList FieldNames() const;
    // Creates a field owned by this data set (only while it is closed). A
    // calculated field gets its value from OnCalcFields.
    TField* CreateField(const QString& name, TFieldType type, int size = 0, TFieldKind kind = fkData);
    // Creates one field per definition (reading the definitions when there are none).
    void CreateFieldsFromDefs();
    // Frees every field object (only while closed).
    void ClearFields();
    bool DefaultFields() const { return defaultFields_; }
    bool AutoCalcFields() const { return autoCalcFields_; }
    void SetAutoCalcFields(bool v) { autoCalcFields_ = v; }
    // Re-reads the field definitions (also on a closed data set).
    virtual void UpdateFieldDefs();
    virtual void UpdateIndexDefs() {}

    // ---- editing ----
    void Edit();
    void Insert();
    void Append();
    void Post();
    // Ends an edit or insert without storing it and re-reads the record. The
    // state ends even when the re-read fails; that error is thrown afterwards.
    void Cancel();
    void Delete();
    // Lets data links write their pending control values into the fields.
    void UpdateRecord();
    // Posts or cancels a pending edit, ends key entry.
    void CheckBrowseMode();
    bool Modified() const { return modified_; }
    virtual bool CanModify() const { return false; }

    // ---- controls ----
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }
    void DataEvent(TDataEvent event, TField* field);
    // Works the calculated fields of the current record out again, for
    // what they depend on beyond the record (which fields are shown), and
    // tells the data sources. Only while browsing a record.
    void RecalculateFields();

    int Tag() const { return tag_; }
    void SetTag(int v) { tag_ = v; }

    // ---- events ----
    DataSetEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    DataSetEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    DataSetEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    DataSetEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    DataSetEvent OnNewRecord, OnCalcFields;
    ErrorEvent OnPostError, OnEditError, OnDeleteError;

    // ---- used by fields and data sources ----
    QVariant fieldValue(const TField& f) const;
    QVariant oldFieldValue(const TField& f) const;
    void setFieldValue(TField& f, const QVariant& value);
    int fieldIndex(const TField* f) const;
    void moveField(TField* f, int index);
    void addDataSource(TDataSource* source);
    void removeDataSource(TDataSource* source);
    // A name for messages (the table name, or empty).
    virtual QString displayName() const { return QString(); }
    // A column of the data this data set never offers: no field is made for
    // it, by definition or by name, so nothing reading the data set (a grid,
    // a report, an export) can reach its values.
    virtual bool withholdsColumn(const QString& /*name*/) const { return false; }

protected:
    // Opens the cursor and fills FieldDefs.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    // Re-reads the current record before an edit; throws when it is gone.
    virtual void InternalEdit() {}
    // Stores the record being edited or inserted and moves the cursor onto it.
    virtual void InternalPost();
    virtual void InternalDelete();
    virtual void InternalInitRecord() {}
    // Called when an edit or insert is cancelled, before the record is re-read.
    virtual void InternalCancel() {}
    void setCursor(std::unique_ptr<kest::db::Cursor> cursor) { cursor_ = std::move(cursor); }
    kest::db::Cursor* cursor() const { return cursor_.get(); }
    // Values of the data columns of the record buffer (edit or insert).
    QVector<QVariant> recordValues() const { return cur_.mid(0, dataCount_); }
    QVector<QVariant> oldValues() const { return old_.mid(0, dataCount_); }
    // Re-reads the cursor's row into the buffer and calculates; notifies.
    void resync(TDataEvent event = deDataSetChange);
    void setState(TDataSetState s);
    void checkActive() const;
    void checkInactive() const;
    void runChecked(const std::function<void()>& op, const ErrorEvent& onError);
    void readCurrent();
    void doScroll(const std::function<void()>& move, TDataEvent event);

    // ---- key buffers (dsSetKey) ----
    enum KeyKind { kkKey = 0, kkRangeStart = 1, kkRangeEnd = 2 };
    struct KeyBuffer {
        QVector<QVariant> values;
        QVector<bool> assigned;
    };
    void beginKey(KeyKind kind, bool clear);
    KeyBuffer& keyBuffer(KeyKind kind) { return keys_[kind]; }

    TFieldDefs fieldDefs_{this};
    bool bof_ = true;
    bool eof_ = true;
    // The page read's row the fields show (TPageRecord), or null.
    const kest::db::Statement* pageRow() const { return pageRow_; }

private:
    friend class TPageRecord;
    void bindFields();
    void calculateFields();
    void clearBuffers();
    void notifySources(TDataEvent event, TField* field);
    bool scanLocate(const QStringList& names, const QVariantList& values, TLocateOptions options);

    TDataSetState state_ = dsInactive;
    std::unique_ptr<kest::db::Cursor> cursor_;
    std::vector<std::unique_ptr<TField>> fields_;
    bool defaultFields_ = false;
    bool autoCalcFields_ = true;
    bool hasCalcFields_ = false;
    bool modified_ = false;
    int dataCount_ = 0;
    QVector<QVariant> cur_;
    QVector<QVariant> old_;
    KeyBuffer keys_[3];
    KeyKind activeKey_ = kkKey;
    TBookmark insertReturn_;
    int disableCount_ = 0;
    TDataSetState disableState_ = dsInactive;
    bool pendingChange_ = false;
    bool calculating_ = false;
    int tag_ = 0;
    QList<TDataSource*> sources_;

    // The row of a page statement the fields show (TPageRecord), or null.
    // Its data values are converted when a field first reads them: pageSeen_
    // holds, per data slot, the number of the row pageValues_ has it for.
    const kest::db::Statement* pageRow_ = nullptr;
    quint32 pageRowNumber_ = 0;
    mutable QVector<QVariant> pageValues_;
    mutable std::vector<quint32> pageSeen_;
    QVariant pageValue(int slot) const;
};
