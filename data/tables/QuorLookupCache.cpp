/*
 * Keeps one cache per lookup name and hands out raw pointers to it, so every caller asking for a
 * name gets the same object. GetTableCache searches the list and appends a new cache when the name
 * is missing; RegisterTable builds on it to set labels and the data link. Nothing here removes a
 * cache, so the pointers hold while this object lives. Caches made before the settings are
 * assigned get their saved properties only through ReloadSettings.
 */
#include "QuorLookupCache.h"

#include "data/tables/KestDB.h"

namespace {

QStringList lowered(const QStringList& lines)
{
    QStringList out;
    out.reserve(lines.size());
    for (const QString& line : lines) {
        out.append(line.toLower());
    }
    return out;
}

} // namespace

TQuorLookupCache::TQuorLookupCache() : lookupMap_(DefaultLookupMap()), tableMap_(DefaultTableMap()) {}

TQuorLookupCache::~TQuorLookupCache() = default;

QString TQuorLookupCache::PhysicalTableName(const QString& Name)
{
    if (UserTables.contains(Name, Qt::CaseInsensitive)) {
        return tblLookups;
    }
    return Name.toLower();
}

QStringList TQuorLookupCache::DefaultLookupMap()
{
    return {QStringLiteral("log._owner=people"),       QStringLiteral("log._partner=people"),
            QStringLiteral("log._closer=people"),      QStringLiteral("log._author=people"),
            QStringLiteral("log._desc_author=people"), QStringLiteral("logcmt._updated_by=people")};
}

QStringList TQuorLookupCache::DefaultTableMap()
{
    // The constructor takes these lines without passing them through lowered(), so they must be
    // written in lower case for MapTableName to match them.
    return {QStringLiteral("notes=logcmt"), QStringLiteral("related=logrel"), QStringLiteral("attach=logatt")};
}

void TQuorLookupCache::SetLookupMap(const QStringList& lines)
{
    lookupMap_ = lowered(lines);
}

void TQuorLookupCache::SetTableMap(const QStringList& lines)
{
    tableMap_ = lowered(lines);
}

TQuorTableCache* TQuorLookupCache::FindTableCache(const QString& Name) const
{
    const QString name = Name.toLower();
    for (const auto& cache : caches_) {
        if (cache->Name() == name) {
            return cache.get();
        }
    }
    return nullptr;
}

TQuorTableCache* TQuorLookupCache::GetTableCache(const QString& Name)
{
    if (TQuorTableCache* existing = FindTableCache(Name)) {
        return existing;
    }
    auto cache = std::make_unique<TQuorTableCache>(*this, Name);
    QString label = cache->Name();
    // An empty name leaves an empty label, which has no first character to index.
    if (!label.isEmpty()) {
        label[0] = label[0].toUpper();
    }
    cache->SetLabel(label);
    cache->SetFieldLabel(label);
    cache->SetDefaultLabel(label);
    cache->SetDefaultFieldLabel(label);
    // Runs after the defaults are set, so that saved properties can replace them.
    if (settings_ != nullptr) {
        cache->LoadTableSettings(*settings_);
    }
    caches_.push_back(std::move(cache));
    // The local pointer is null after the move. The cache keeps its address when the vector grows,
    // because only the owning pointers are moved.
    return caches_.back().get();
}

void TQuorLookupCache::RegisterTable(const QString& Name, const QString& FieldLabel, const QString& DataField,
                                     TDataSet* DataSet, int DisplayType)
{
    TQuorTableCache* cache = GetTableCache(Name);
    cache->SetDataSet(DataSet);
    cache->SetDataField(DataField);
    cache->SetDisplayType(DisplayType);
    cache->SetDefaultDisplayType(DisplayType);
    cache->SetLabel(Name);
    cache->SetDefaultLabel(Name);
    cache->SetFieldLabel(FieldLabel);
    cache->SetDefaultFieldLabel(FieldLabel);
}

void TQuorLookupCache::ReloadSettings()
{
    if (settings_ == nullptr) {
        return;
    }
    for (const auto& cache : caches_) {
        cache->LoadTableSettings(*settings_);
    }
}

void TQuorLookupCache::MapTableName(const QString& Name, QString& Result) const
{
    // The "=" stops partial matches: "Notes" becomes "notes=" and yields "logcmt", while "note"
    // matches no default line and comes back as given.
    const QString prefix = Name.toLower() + QLatin1Char('=');
    for (const QString& line : tableMap_) {
        if (line.startsWith(prefix)) {
            Result = line.mid(prefix.size());
            return;
        }
    }
    Result = Name;
}

void TQuorLookupCache::FillTableLabels(TLabelledCaches& Strings, const QStringList& Names)
{
    Strings.clear();
    // Looping over the caches skips names that have none and lists a repeated name once.
    for (const auto& cache : caches_) {
        if (Names.contains(cache->Name(), Qt::CaseInsensitive)) {
            Strings.append({cache->GetTableLabel(), cache.get()});
        }
    }
}
