#pragma once
// The in-memory copy of one lookup table: its keys in table order with
// their inactive flags, the values of every cacheable column (never People's
// password, settings or tab profile columns), and the
// table's label, key label, display type and access level from the shared
// settings. The copy is reloaded when the table's revision stamp moved.

#include "platform/db/DBTypes.h"
#include "platform/db/TextOrder.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class TDataSet;
class TIniMemo;
class TQuorLookupCache;

class TQuorTableCache {
public:
    // Made by the lookup cache for a name (any case); see TQuorLookupCache::GetTableCache.
    TQuorTableCache(TQuorLookupCache& Owner, const QString& Name);
    TQuorTableCache(const TQuorTableCache&) = delete;
    TQuorTableCache& operator=(const TQuorTableCache&) = delete;

    // The lower-case name of the lookup table as the system knows it.
    QString Name() const { return name_; }
    // The table holding the rows: "Lookups" for the user tables, else Name.
    QString PhysicalName() const { return physicalName_; }
    // The rows are those of the shared table whose Table_ is Name; its key is
    // the second column.
    bool InShared() const { return inShared_; }
    // Rows have been read at least once.
    bool Loaded() const { return loaded_; }
    // The stamps object EnsureCurrent compares with (null: none).
    class TQuorRevisions* Revisions() const;

    // The work-request table and its field that take values from this table
    // (not owned; may be unset).
    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* v) { dataSet_ = v; }
    QString DataField() const { return dataField_; }
    void SetDataField(const QString& v) { dataField_ = v; }
    QString Label() const { return label_; }
    void SetLabel(const QString& v) { label_ = v; }
    QString FieldLabel() const { return fieldLabel_; }
    void SetFieldLabel(const QString& v) { fieldLabel_ = v; }
    // 1: both labels follow the display label of DataField in DataSet.
    int DisplayType() const { return displayType_; }
    void SetDisplayType(int v) { displayType_ = v; }
    int DefaultDisplayType() const { return defaultDisplayType_; }
    void SetDefaultDisplayType(int v) { defaultDisplayType_ = v; }
    QString DefaultLabel() const { return defaultLabel_; }
    void SetDefaultLabel(const QString& v) { defaultLabel_ = v; }
    QString DefaultFieldLabel() const { return defaultFieldLabel_; }
    void SetDefaultFieldLabel(const QString& v) { defaultFieldLabel_ = v; }
    // The permission level needed to edit the rows: 0 User, 1 Admin, 2 System.
    int AccessLevel() const { return accessLevel_; }
    void SetAccessLevel(int v) { accessLevel_ = v; }

    // The rows as last read (no load is triggered): key texts in table
    // order and each row's inactive flag (0 active).
    const QStringList& Keys() const { return keys_; }
    int KeyFlag(int Row) const { return flags_.value(Row); }
    // The lower-case names of the cached columns and their types (filled by
    // the first load).
    const QStringList& FieldNames() const { return fieldNames_; }
    TFieldType FieldType(int Column) const { return fieldTypes_.value(Column, ftUnknown); }
    // The cached value of a column in a row; null outside the table.
    QVariant Values(int Column, int Row) const;

    // Reads the rows when never read, or when the stamp check finds them out of date.
    void EnsureLoaded();
    // Reads the rows when never read, or when the stamp, read now whatever
    // the time since the last read, says another client changed the table.
    // For the checks that must not act on rows up to a minute old.
    void EnsureCurrent();
    // Row of Key, -1 when absent; loads first. The row stored as Key is
    // preferred; else the first one the table's index takes for it (case
    // ignored as the index ignores it); else the first stored with blanks
    // around it that is Key once the blanks around both are dropped.
    int IndexOfKey(const QString& Key);
    // Whether two texts are one key of the table's index (as last loaded).
    kest::db::KeyEquality SameKey() const { return sameKey_; }
    // Text := Key as stored when its row's flag fits Mode (-1 any row, 0
    // active, 1 inactive), else empty; Mode := the row's flag. An unknown
    // key gives an empty Text and leaves Mode as it was.
    void LookupKey(const QString& Key, int& Mode, QString& Text);
    // LookupKey with Mode by value: whether a typed text is a known key of that kind.
    void GetKeyText(const QString& Key, int Mode, QString& Text);
    // The cached value of FieldName (any case) in Key's row. Default for an
    // unknown key, an inactive row or an uncached column; a null value gives
    // Default, and a null Default the empty value of the column's type
    // (empty text, 0, False).
    QVariant GetFieldValue(const QString& Key, const QString& FieldName, const QVariant& Default);
    // Strings := the keys of all (-1), active (0) or inactive (1) rows, in table order; loads first.
    void FillList(QStringList& Strings, int Mode);
    // Label / FieldLabel, first taken from DataField's display label when DisplayType is 1.
    QString GetTableLabel();
    QString GetFieldLabel();
    // Read / write the table's keys of section "TableInfo".
    void LoadTableSettings(TIniMemo& Doc);
    void SaveTableSettings(TIniMemo& Doc);
    // Stamps the table as changed (after this client edited it); this client reloads too.
    void TouchRevision();
    void AcknowledgeRevision();
    // Reads all rows now. Database errors pass on; the old rows stay then.
    void ReloadRows();

private:
    TQuorLookupCache& owner_;
    QString name_;
    QString physicalName_;
    bool inShared_ = false;
    bool loaded_ = false;
    TDataSet* dataSet_ = nullptr;
    QString dataField_;
    QString label_;
    QString fieldLabel_;
    int displayType_ = 0;
    int defaultDisplayType_ = 0;
    QString defaultLabel_;
    QString defaultFieldLabel_;
    int accessLevel_ = 1;
    QStringList keys_;
    kest::db::KeyEquality sameKey_ = kest::db::sameAsciiCaseless;
    QVector<int> flags_;
    QStringList fieldNames_;
    QVector<TFieldType> fieldTypes_;
    QVector<QVector<QVariant>> values_;   // [column][row]
};
