#pragma once
// The registry of lookup-table caches: one TQuorTableCache per lookup table
// name, made on first use, so that combos, rules, calculated fields and
// templates read lookup rows without a query. The stamps object tells the
// caches when another client changed a table.

#include "data/settings/ProgramState.h"
#include "data/tables/QuorTableCache.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TDatabase;
class TDataSet;
class TIniMemo;
class TQuorRevisions;

// Table labels with their caches, as FillTableLabels gives them.
using TLabelledCaches = QList<QPair<QString, TQuorTableCache*>>;

class TQuorLookupCache {
public:
    // The settings section of the table properties.
    static inline const QString SettingsSection = QStringLiteral("TableInfo");

    // Starts with the client's field-to-table and name-to-table maps.
    TQuorLookupCache();
    ~TQuorLookupCache();
    TQuorLookupCache(const TQuorLookupCache&) = delete;
    TQuorLookupCache& operator=(const TQuorLookupCache&) = delete;

    // The table holding a lookup table's rows: the shared "Lookups" for the
    // user tables Table1..Table10 (any case), else the name itself (lower case).
    static QString PhysicalTableName(const QString& Name);
    // The maps the client starts with (lower case).
    static QStringList DefaultLookupMap();
    static QStringList DefaultTableMap();

    // Lines "table.field=lookup table"; stored lower-cased.
    const QStringList& LookupMap() const { return lookupMap_; }
    void SetLookupMap(const QStringList& lines);
    // Lines "name=physical table"; stored lower-cased.
    const QStringList& TableMap() const { return tableMap_; }
    void SetTableMap(const QStringList& lines);
    // The database of the lookup tables (not owned).
    TDatabase* Database() const { return database_; }
    void SetDatabase(TDatabase* v) { database_ = v; }
    // A section name for the owner's use; the cache itself uses SettingsSection.
    QString Section() const { return section_; }
    void SetSection(const QString& v) { section_ = v; }
    // The stamps object (not owned). Without one, loaded rows are never reloaded.
    TQuorRevisions* Revisions() const { return revisions_; }
    void SetRevisions(TQuorRevisions* v) { revisions_ = v; }
    // The settings document holding the table properties (not owned).
    TIniMemo* Settings() const { return settings_; }
    void SetSettings(TIniMemo* v) { settings_ = v; }

    // The cache of the name (any case), made on first use; owned by this object.
    TQuorTableCache* GetTableCache(const QString& Name);
    // The existing cache of the name, or null.
    TQuorTableCache* FindTableCache(const QString& Name) const;
    bool HasTableCache(const QString& Name) const { return FindTableCache(Name) != nullptr; }
    // Makes the cache and sets its work-request link, display type and labels
    // (the table label is Name as given).
    void RegisterTable(const QString& Name, const QString& FieldLabel, const QString& DataField,
                       TDataSet* DataSet, int DisplayType);
    // Reads every cache's properties from Settings (nothing without Settings).
    void ReloadSettings();
    // Result := the physical table TableMap gives for Name, or Name itself.
    void MapTableName(const QString& Name, QString& Result) const;
    // Strings := the labels of the caches named in Names (any case), in the
    // order the caches were made.
    void FillTableLabels(TLabelledCaches& Strings, const QStringList& Names);

private:
    QStringList lookupMap_;
    QStringList tableMap_;
    TDatabase* database_ = nullptr;
    QString section_;
    TQuorRevisions* revisions_ = nullptr;
    TIniMemo* settings_ = nullptr;
    std::vector<std::unique_ptr<TQuorTableCache>> caches_;   // in creation order
};

// The client's lookup cache, made by the shell window.
inline std::unique_ptr<TQuorLookupCache>& sharedLookupCache()
{
    return programOwned<TQuorLookupCache>();
}
