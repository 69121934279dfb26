#include "QuorTableCache.h"

#include "data/settings/IniMemo.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "data/tables/QuorRevisions.h"
#include "data/settings/Scrambler.h"
#include "platform/db/Database.h"
#include "platform/db/Driver.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

namespace {

// What a null value reads as when the caller gave no default either.
QVariant emptyValue(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
        return 0;
    case ftBoolean:
        return false;
    default:
        return QString();
    }
}

bool fitsMode(int flag, int mode)
{
    return mode == -1 || (mode == 0 && flag == 0) || (mode == 1 && flag != 0);
}

} // namespace

TQuorTableCache::TQuorTableCache(TQuorLookupCache& Owner, const QString& Name)
    : owner_(Owner), name_(Name.toLower()), physicalName_(TQuorLookupCache::PhysicalTableName(name_))
{
    inShared_ = physicalName_ != name_;
}

QVariant TQuorTableCache::Values(int Column, int Row) const
{
    if (Column < 0 || Column >= values_.size()) {
        return QVariant();
    }
    return values_[Column].value(Row);
}

TQuorRevisions* TQuorTableCache::Revisions() const
{
    return owner_.Revisions();
}

void TQuorTableCache::EnsureLoaded()
{
    if (!loaded_) {
        ReloadRows();
        return;
    }
    // Without a stamps object there is nothing to compare: the rows stay.
    TQuorRevisions* revisions = owner_.Revisions();
    if (revisions != nullptr && !revisions->IsCurrent(name_)) {
        ReloadRows();
    }
}

void TQuorTableCache::EnsureCurrent()
{
    // The stamp is read before the rows, so a change made between the two
    // reads leaves the older stamp acknowledged and is read again next time.
    TQuorRevisions* revisions = owner_.Revisions();
    const bool current = revisions == nullptr || revisions->IsCurrentNow(name_);
    if (!loaded_ || !current) {
        ReloadRows();
    }
}

int TQuorTableCache::IndexOfKey(const QString& Key)
{
    EnsureLoaded();
    // Two keys the index keeps apart may both be stored: each finds its own
    // row, whichever the list reads first.
    const qsizetype exact = keys_.indexOf(Key);
    if (exact >= 0) {
        return int(exact);
    }
    for (int row = 0; row < keys_.size(); ++row) {
        if (sameKey_(keys_[row], Key)) {
            return row;
        }
    }
    // A key stored with blanks around it (an upload, an older site) is the
    // key without them: the rows that name it keep it as stored, so it is
    // found, never rewritten.
    const QStringView wanted = QStringView(Key).trimmed();
    for (int row = 0; row < keys_.size(); ++row) {
        const QStringView stored = QStringView(keys_[row]).trimmed();
        if (stored.size() != keys_[row].size() && sameKey_(stored, wanted)) {
            return row;
        }
    }
    return -1;
}

void TQuorTableCache::LookupKey(const QString& Key, int& Mode, QString& Text)
{
    Text.clear();
    const int row = IndexOfKey(Key);
    if (row < 0) {
        return;
    }
    const int flag = flags_[row];
    if (fitsMode(flag, Mode)) {
        Text = keys_[row];
    }
    Mode = flag;
}

void TQuorTableCache::GetKeyText(const QString& Key, int Mode, QString& Text)
{
    LookupKey(Key, Mode, Text);
}

QVariant TQuorTableCache::GetFieldValue(const QString& Key, const QString& FieldName, const QVariant& Default)
{
    const int row = IndexOfKey(Key);
    if (row < 0 || flags_[row] != 0) {
        return Default;
    }
    const int column = fieldNames_.indexOf(FieldName.toLower());
    if (column < 0) {
        return Default;
    }
    QVariant value = values_[column].value(row);
    if (!value.isValid()) {
        value = Default;
    }
    if (!value.isValid()) {
        value = emptyValue(fieldTypes_[column]);
    }
    return value;
}

void TQuorTableCache::FillList(QStringList& Strings, int Mode)
{
    EnsureLoaded();
    Strings.clear();
    for (int row = 0; row < keys_.size(); ++row) {
        if (fitsMode(flags_[row], Mode)) {
            Strings.append(keys_[row]);
        }
    }
}

QString TQuorTableCache::GetTableLabel()
{
    if (displayType_ == 1 && dataSet_ != nullptr && !dataField_.isEmpty()) {
        if (TField* field = dataSet_->FindField(dataField_)) {
            label_ = field->DisplayLabel();
        }
    }
    return label_;
}

QString TQuorTableCache::GetFieldLabel()
{
    if (displayType_ == 1 && dataSet_ != nullptr && !dataField_.isEmpty()) {
        if (TField* field = dataSet_->FindField(dataField_)) {
            fieldLabel_ = field->DisplayLabel();
        }
    }
    return fieldLabel_;
}

void TQuorTableCache::LoadTableSettings(TIniMemo& Doc)
{
    const QString section = TQuorLookupCache::SettingsSection;
    int level = -1;
    const QString scrambled = Doc.ReadString(section, name_, QString());
    if (!scrambled.isEmpty()) {
        // The level is stored as "name=level" so that a value copied from
        // another table's key does not carry that table's level along.
        QString text;
        try {
            text = UnscrambleFromHex(scrambled);
        } catch (const std::exception&) {
            text.clear();
        }
        const QString prefix = name_ + QLatin1Char('=');
        if (text.startsWith(prefix)) {
            bool ok = false;
            const int value = text.mid(prefix.size()).toInt(&ok);
            level = ok ? value : -1;
        }
    }
    accessLevel_ = (level >= 0 && level <= 2) ? level : 1;
    displayType_ = Doc.ReadInteger(section, name_ + QStringLiteral(".DisplayType"), displayType_);
    label_ = Doc.ReadString(section, name_ + QStringLiteral(".Label"), GetTableLabel());
    fieldLabel_ = Doc.ReadString(section, name_ + QStringLiteral(".FieldLabel"), GetFieldLabel());
}

void TQuorTableCache::SaveTableSettings(TIniMemo& Doc)
{
    const QString section = TQuorLookupCache::SettingsSection;
    Doc.WriteString(section, name_, ScrambleToHex(name_ + QLatin1Char('=') + QString::number(accessLevel_)));
    Doc.WriteInteger(section, name_ + QStringLiteral(".DisplayType"), displayType_);
    Doc.WriteString(section, name_ + QStringLiteral(".Label"), GetTableLabel());
    Doc.WriteString(section, name_ + QStringLiteral(".FieldLabel"), GetFieldLabel());
}

void TQuorTableCache::TouchRevision()
{
    if (TQuorRevisions* revisions = owner_.Revisions()) {
        revisions->BumpRevision(name_);
    }
}

void TQuorTableCache::AcknowledgeRevision()
{
    if (TQuorRevisions* revisions = owner_.Revisions()) {
        revisions->Acknowledge(name_);
    }
}

void TQuorTableCache::ReloadRows()
{
    // A failed load still counts as a load, so a broken table is not read
    // again at every keystroke; its stamp stays unacknowledged, so the next
    // due check tries again.
    struct MarkLoaded {
        bool& loaded;
        ~MarkLoaded() { loaded = true; }
    } markLoaded{loaded_};

    TDatabase* database = owner_.Database();
    if (database == nullptr) {
        DatabaseError(QStringLiteral("The lookup cache has no database"));
    }
    TTable table;
    table.SetDatabaseName(database->DatabaseName().isEmpty() ? database->Directory() : database->DatabaseName());
    table.SetTableName(physicalName_);
    table.SetReadOnly(true);
    // The lists filled from the cache (a lookup combo's drop-down) read
    // alphabetically, as the lookup editor's, on either server.
    table.SetAlphabeticalText(true);
    if (fieldNames_.isEmpty()) {
        table.UpdateFieldDefs();
        const TFieldDefs& defs = table.FieldDefs();
        QStringList names;
        QVector<TFieldType> types;
        const bool people = name_.compare(tblPeople, Qt::CaseInsensitive) == 0;
        // In the shared table the first column says which table a row belongs to.
        // The cache feeds template tokens, lookups and hints that anyone may
        // read: a person's private columns never enter it.
        for (int i = inShared_ ? 1 : 0; i < defs.Count(); ++i) {
            if (people && IsPrivatePeopleColumn(defs.Items(i).Name())) {
                continue;
            }
            if (isScalarType(defs.Items(i).DataType())) {
                names.append(defs.Items(i).Name().toLower());
                types.append(defs.Items(i).DataType());
            }
        }
        fieldNames_ = names;
        fieldTypes_ = types;
    }
    table.Open();
    if (inShared_) {
        table.SetRange({name_}, {name_});
    }

    // Each field's column in the cache, or -1 when it is not cached.
    QVector<int> columnOf(table.FieldCount(), -1);
    for (int i = inShared_ ? 1 : 0; i < table.FieldCount(); ++i) {
        columnOf[i] = fieldNames_.indexOf(table.Fields(i)->FieldName().toLower());
    }
    TField* keyField = table.Fields(inShared_ ? 1 : 0);
    TField* inactiveField = table.FindField(fld_Inactive);

    // Filled aside and swapped in whole, so a failure halfway keeps the old rows.
    QStringList keys;
    QVector<int> flags;
    QVector<QVector<QVariant>> values(fieldNames_.size());
    for (table.First(); !table.Eof(); table.Next()) {
        keys.append(keyField->AsString());
        int flag = 0;
        for (int i = 0; i < table.FieldCount(); ++i) {
            TField* field = table.Fields(i);
            if (field == inactiveField) {
                flag = field->AsInteger();
            }
            if (columnOf[i] >= 0) {
                values[columnOf[i]].append(field->Value());
            }
        }
        flags.append(flag);
        for (QVector<QVariant>& column : values) {
            column.resize(keys.size());
        }
    }
    sameKey_ = table.Database()->connection().behaviour().sameKey;
    table.Close();
    keys_ = keys;
    flags_ = flags;
    values_ = values;
    AcknowledgeRevision();
}
