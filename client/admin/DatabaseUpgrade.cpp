/*
 * Rebuilds the tables of an old database into a new one under TargetDir, converting field names
 * and types on the way. The caller hands over the people table with SetPeople, sets flags with
 * SetLevelFlags and gives the log tables to CreateTables before calling Upgrade. Upgrade opens the
 * target, runs the steps in one transaction and, once that is committed, records the new place and
 * level in the settings. The rebuild steps share a table rebuilder whose hooks decide field
 * definitions, indexes and changes to copied rows. Rows kept in the rules tables name fields too,
 * so they are converted after the tables themselves.
 */
#include "DatabaseUpgrade.h"

#include "client/app/ReleaseOnClose.h"
#include "client/app/StartupConfig.h"
#include "data/services/GeneralUtils.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "data/tables/SQLNames.h"
#include "data/tables/TableRebuilder.h"
#include "data/tables/UserPassword.h"
#include "data/routines/AppUtils.h"
#include "data/routines/DBIUtils.h"

#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/SqliteConnection.h"
#include "platform/db/Table.h"
#include "platform/db/TransactionGuard.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/Seams.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <optional>

namespace {

const QString TargetAlias = QStringLiteral("KestUpgradeTarget");
// The Title field of the old work-request table, and what it becomes.
constexpr int OldTitleSize = 40;
constexpr int NewTitleSize = 60;

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Takes its argument by value, so the caller's name stays as it was and can be compared with the
// result.
QString converted(QString name)
{
    ConvertFieldName(name);
    return name;
}

// Whether the table's field definitions hold the field under its column
// name or under its declared name.
bool hasEitherName(TTable& table, const QString& columnName, const QString& declaredName)
{
    table.FieldDefs().Update();
    return table.FieldDefs().IndexOf(columnName) >= 0 || table.FieldDefs().IndexOf(declaredName) >= 0;
}

bool isTable(const TTable* t, const QString& name)
{
    // The table name may carry a file extension, so the comparison uses the base name and ignores
    // case. A null table matches nothing.
    return t != nullptr && sameName(QFileInfo(t->TableName()).completeBaseName(), name);
}

// The database the work-request table of an old database is kept in is
// made in the same journal mode, so every client shares it as before.
kest::db::JournalMode journalLike(TTable* table)
{
    try {
        if (table != nullptr && table->Database() != nullptr) {
            auto* sqlite = dynamic_cast<kest::db::SqliteConnection*>(&table->Database()->connection());
            if (sqlite != nullptr && sqlite->journalMode() == QStringLiteral("wal")) {
                return kest::db::JournalMode::WriteAhead;
            }
        }
    } catch (const std::exception&) {
        // An old database that cannot be opened fails its rebuild anyway.
    }
    return kest::db::JournalMode::Rollback;
}

// The date a Target text reads as (IsDateText), in the formats that check
// accepts; invalid for any other text.
QDate readTargetDate(const QString& text)
{
    if (!IsDateText(text)) {
        return {};
    }
    // Text that passes the check may still fail this first conversion, so the system's date format
    // and then the program's own short format are tried as well.
    const QDateTime value = TextToDateTime(text);
    if (value.isValid()) {
        return value.date();
    }
    const QLocale locale;
    for (const QString& format : {kest::systemDateFormat(), kest::db::formatSettings().shortDate}) {
        const QDate d = locale.toDate(text, format);
        if (d.isValid()) {
            return d;
        }
    }
    return {};
}

} // namespace

TDatabaseUpgrade::TDatabaseUpgrade(int Level) : TargetDir(programState().DatabaseDir), level_(Level)
{
    // The default asks the shared lookup cache and answers false when there is none.
    HasTableCache = [](const QString& name) { return sharedLookupCache() && sharedLookupCache()->HasTableCache(name); };
}

TDatabaseUpgrade::~TDatabaseUpgrade()
{
    // Each table is let go of on its own: one that cannot be closed (its
    // server gone) is reported and keeps neither the others open nor the
    // exception going out of the destructor.
    for (auto& [name, table] : tables_) {
        ReleaseOnClose({[&table = table] { table->Close(); }});
    }
    // The people table belongs to the caller, so it is closed but not destroyed. The target
    // database is closed last, after the tables held here are gone.
    ReleaseOnClose({[this] {
                        if (people_ != nullptr) {
                            people_->Close();
                        }
                    },
                    [this] { tables_.clear(); },
                    [this] {
                        if (target_) {
                            target_->Close();
                        }
                    }});
}

bool TDatabaseUpgrade::inLookups(const QString& TableName) const
{
    // An empty function counts as no, so every table is then taken from the log database.
    return HasTableCache && HasTableCache(TableName);
}

void TDatabaseUpgrade::SetPeople(TTable& People)
{
    people_ = &People;
    // Closed first, because the database name is changed and the definitions are read anew below.
    People.Close();
    if (level_ == 0 && !clientState().LookupsDatabaseName.isEmpty()) {
        People.SetDatabaseName(clientState().LookupsDatabaseName);
    }
    People.FieldDefs().Update();
    // Converted field names end in "_", so a first field without it marks a table that still has
    // the old names. The count is tested first because a table without definitions has no first
    // item.
    const bool oldNames = People.FieldDefs().Count() > 0 && !People.FieldDefs().Items(0).Name().endsWith(u'_');
    // A table with converted names is rebuilt too if it lacks the settings column.
    UpgradePeople = oldNames || !hasEitherName(People, fld_Settings, QStringLiteral("_Settings"));
}

// Flags are switched on for level 0 or below and left alone otherwise, so a flag the caller set
// earlier survives.
void TDatabaseUpgrade::SetLevelFlags()
{
    if (level_ <= 0) {
        UpgradeLog = true;
        AddUserFields = true;
        UpgradeAttach = true;
        UpgradeRules = true;
    }
}

bool TDatabaseUpgrade::AnyFlag() const
{
    return UpgradeLog || AddUserFields || UpgradeAttach || UpgradeRules || UpgradePeople;
}

void TDatabaseUpgrade::CreateTables(TTable* Log, TTable* LogAtt)
{
    for (const QString& name : AllTables) {
        // The people table arrives through SetPeople, and the revision table is created new by
        // CreateRevTable, so neither gets a source table here.
        if (sameName(name, tblPeople) || sameName(name, tblRevTable)) {
            continue;
        }
        TTable* given = sameName(name, tblLog) ? Log : sameName(name, tblLogAtt) ? LogAtt : nullptr;
        TTable* table = given;
        // A log or attachment table the caller did not give is made here like the rest. log_ and
        // attach_ therefore point either to the caller's object or into tables_, and own nothing
        // themselves.
        if (table == nullptr) {
            auto made = std::make_unique<TTable>();
            table = made.get();
            // Keys are lower case; runSteps has to look them up the same way.
            tables_[name.toLower()] = std::move(made);
        }
        table->SetTableName(name);
        table->SetReadOnly(false);
        // Tables known to the lookup cache may live in a separate lookups database; the others,
        // and these too when no such database is named, are read from LogDatabaseName, which must
        // be set before this call.
        table->SetDatabaseName(inLookups(name) && !clientState().LookupsDatabaseName.isEmpty()
                                   ? clientState().LookupsDatabaseName
                                   : LogDatabaseName);
        if (sameName(name, tblLog)) {
            log_ = table;
        } else if (sameName(name, tblLogAtt)) {
            attach_ = table;
        }
    }
}

bool TDatabaseUpgrade::CheckAdminLogin(const QString& UserID, const QString& Password) const
{
    if (people_ == nullptr) {
        return false;
    }
    // A table object of its own is used, so the check neither opens people_ nor moves its cursor.
    TTable people;
    people.SetDatabaseName(people_->DatabaseName());
    people.SetTableName(people_->TableName());
    people.FieldDefs().Update();
    // An old People table is read under the names it was made with; the
    // password check then finds no hash column and checks the legacy value.
    std::optional<kest::DeclaredNamesScope> declared;
    if (people.FieldDefs().Count() > 0 && !people.FieldDefs().Items(0).Name().endsWith(u'_')) {
        declared.emplace();
    }
    people.Open();
    if (people.RecordCount() == 0) {
        return true;
    }
    const QString id = UserID.trimmed();
    for (people.First(); !people.Eof(); people.Next()) {
        // The first row with this name, ignoring case and outer blanks, decides the result. An
        // empty user ID matches no row, even one whose name is empty.
        if (!sameName(people.FieldByName(fld_Name)->AsString().trimmed(), id) || id.isEmpty()) {
            continue;
        }
        TField* inactive = people.FindField(fld_Inactive);
        // A null or missing Inactive field counts as active.
        if (inactive != nullptr && !inactive->IsNull() && inactive->AsInteger() != 0) {
            return false;
        }
        const QString group = people.FieldByName(fld_Perm)->AsString().trimmed();
        if (!sameName(group, QStringLiteral("Admin")) && !sameName(group, QStringLiteral("System"))) {
            return false;
        }
        // The check works on the current row, so the cursor must still stand on the matching
        // person.
        return kest::checkUserPassword(people, Password);
    }
    return false;
}

void TDatabaseUpgrade::openTarget()
{
    QDir().mkpath(TargetDir);
    target_ = std::make_unique<TDatabase>();
    target_->SetDatabaseName(TargetAlias);
    target_->SetDirectory(TargetDir);
    // An existing database file is opened as it is, and the steps add to it. A new one takes its
    // journal mode from the log table's database or, without a log table, from that of the people
    // table.
    if (QFileInfo::exists(QDir(TargetDir).filePath(QLatin1String(kest::db::kDatabaseFileName)))) {
        target_->Open();
    } else {
        target_->CreateDatabase(journalLike(log_ != nullptr ? log_ : people_));
    }
}

QString TDatabaseUpgrade::TargetText(const QDate& Date, int FieldSize)
{
    // This format takes 19 characters and the date alone 10. A field of 20 gets date and time, one
    // of 10 or 11 the date, and one below 10 an empty string, which the caller takes as "leave the
    // text alone".
    const QString full = Date.startOfDay().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (full.size() <= FieldSize) {
        return full;
    }
    const QString date = Date.toString(QStringLiteral("yyyy-MM-dd"));
    return date.size() <= FieldSize ? date : QString();
}

// Defines the target field for one source field and returns it through FieldDef. The name is
// converted, and a renamed field is entered in FieldMap as "old=new" so that its values can still
// be matched to the source column.
void TDatabaseUpgrade::ConvertFieldDef(TTableRebuilder& Rebuilder, TFieldDef*& FieldDef, const TFieldDef& SrcFieldDef,
                                       TTable& DestTab)
{
    const QString name = converted(SrcFieldDef.Name());
    TFieldType type = SrcFieldDef.DataType();
    int size = SrcFieldDef.Size();
    // Strings of 12 to 19 characters grow to 20, so a size of 15 becomes 20 while 11 and 30 stay.
    // A Target field of such a size then has room for the full 19 character date text.
    if (type == ftString && size >= 12 && size <= 19) {
        size = 20;
    } else if (type == ftBoolean) {
        type = ftSmallint;
        // Remembered under the new name, because zeroEmptyBooleans looks the fields up in the
        // converted table while rows are copied.
        booleanFields_.append(name);
    } else if (type == ftAutoInc) {
        type = ftInteger;
    }
    FieldDef = &DestTab.FieldDefs().Add(name, type, size, SrcFieldDef.Required());
    if (name != SrcFieldDef.Name()) {
        Rebuilder.FieldMap.append(SrcFieldDef.Name() + u'=' + name);
    }
}

void TDatabaseUpgrade::CreateLogField(TTableRebuilder& Rebuilder, TFieldDef*& FieldDef, const TFieldDef& SrcFieldDef,
                                      TTable& DestTab)
{
    const QString name = converted(SrcFieldDef.Name());
    // A Title of exactly the old size is widened; one a site already resized goes through the
    // ordinary conversion. This branch returns early, so it has to enter the renamed field in
    // FieldMap itself.
    if (sameName(name, fld_Title) && SrcFieldDef.DataType() == ftString && SrcFieldDef.Size() == OldTitleSize) {
        FieldDef = &DestTab.FieldDefs().Add(name, ftString, NewTitleSize, SrcFieldDef.Required());
        if (name != SrcFieldDef.Name()) {
            Rebuilder.FieldMap.append(SrcFieldDef.Name() + u'=' + name);
        }
        return;
    }
    ConvertFieldDef(Rebuilder, FieldDef, SrcFieldDef, DestTab);
}

// Places new columns right behind the fields they belong with. The source table is searched, not
// the target being built, because its own column may come later in the field order and would then
// be defined twice. fno goes up by one for each definition added.
void TDatabaseUpgrade::PeopleAfterCreateField(TTable& Table, TFieldDef& FieldDef, int& fno)
{
    // The salted hash of the log-in lives beside the legacy value.
    if (sameName(FieldDef.Name(), fld_Password) && !hasEitherName(*people_, fld_Password_Hash, QStringLiteral("_Password_Hash"))) {
        Table.FieldDefs().Add(fld_Password_Hash, ftString, 128);
        ++fno;
    }
    if (sameName(FieldDef.Name(), fld_Profile_Info) && !hasEitherName(*people_, fld_Settings, QStringLiteral("_Settings"))) {
        Table.FieldDefs().Add(fld_Settings, ftMemo, 1);
        ++fno;
    }
}

void TDatabaseUpgrade::LogAfterCreateField(TTable& Table, TFieldDef& FieldDef, int& fno)
{
    if (sameName(FieldDef.Name(), fld_Target) && !hasEitherName(*log_, fld_Target_Date, QStringLiteral("_Target_Date"))) {
        Table.FieldDefs().Add(fld_Target_Date, ftDate);
        // Tells RebuildLogCopyRecord that the column is new, so that it may clear it without
        // losing a date the old table held.
        targetDateAdded_ = true;
        ++fno;
    }
    if (AddUserFields && sameName(FieldDef.Name(), fld_Check_Cmt)) {
        const struct { const QString& base; int count; TFieldType type; int size; } customs[] = {
            {customText, customTextCount, ftString, 20}, {customDate, customDateCount, ftDateTime, 0},
            {customNumber, customNumberCount, ftFloat, 0}, {customMarker, customMarkerCount, ftSmallint, 0}};
        // The custom fields follow Check_Cmt, numbered from 1 to the count of their kind with a
        // closing "_": a base name with a count of 2 gives base1_ and base2_.
        for (const auto& c : customs) {
            for (int i = 1; i <= c.count; ++i) {
                const QString name = c.base + QString::number(i) + u'_';
                // A table that has a custom field already keeps its own.
                if (log_->FieldDefs().IndexOf(name) < 0) {
                    Table.FieldDefs().Add(name, c.type, c.size);
                    ++fno;
                }
            }
        }
    }
}

void TDatabaseUpgrade::RebuildLogCopyRecord(TTable& Table)
{
    TField* target = Table.FindField(fld_Target);
    TField* targetDate = Table.FindField(fld_Target_Date);
    if (target != nullptr && targetDate != nullptr) {
        const QString text = target->AsString().trimmed();
        const QDate date = readTargetDate(text);
        // Empty when the text is no date or the field is too short for one. Target and Target_Date
        // are written together or the text is left alone, so a Target such as "ASAP" survives
        // unchanged.
        const QString rewritten = date.isValid() ? TargetText(date, target->Size()) : QString();
        if (!rewritten.isEmpty()) {
            targetDate->SetValue(date);
            target->SetAsString(rewritten);
        } else if (targetDateAdded_) {
            // A date the old table kept itself is not thrown away.
            targetDate->Clear();
        }
    }
    // Runs for every copied row, whether or not the Target fields are there.
    ZeroNullSmallints(Table);
}

void TDatabaseUpgrade::AttachIndexCreate(TTable& Table)
{
    // Clears whatever index definitions the table has, so the pair of log ID and attachment ID
    // becomes its single, primary index.
    Table.IndexDefs().Clear();
    Table.IndexDefs().Add(QString(), fldLogAtt_ID + u';' + fld_Attach_ID, ixPrimary | ixUnique);
}

void TDatabaseUpgrade::TableRebuilderBeforeCreateTable(TTable& Src, TTable& Dest)
{
    Dest.SetDatabaseName(TargetAlias);
    // The attachment table gets its index from AttachIndexCreate instead, so its old definitions
    // are not carried over.
    if (isTable(&Src, tblLogAtt)) {
        return;
    }
    Dest.IndexDefs().Clear();
    Src.IndexDefs().Update();
    for (int i = 0; i < Src.IndexDefs().Count(); ++i) {
        const TIndexDef& index = Src.IndexDefs().Items(i);
        // An index names its fields in a list, so the list is split, converted name by name and
        // joined again with ";". Without this the index would refer to columns that no longer
        // exist under the old names.
        QStringList fields;
        SplitSQLFieldList(index.Fields(), fields);
        ConvertFieldNames(fields);
        Dest.IndexDefs().Add(converted(index.Name()), fields.join(u';'), index.Options());
    }
}

// Runs one table through a rebuilder with the standard hooks. setUp is called after they are set,
// so a hook it assigns replaces the standard one instead of adding to it; the log table's copy
// hook therefore calls zeroEmptyBooleans itself.
bool TDatabaseUpgrade::rebuild(TTable& Table, const std::function<void(TTableRebuilder&)>& setUp)
{
    TTableRebuilder rebuilder;
    rebuilder.RebuildTable = &Table;
    rebuilder.ProgressBar = ProgressBar;
    rebuilder.StatusLabel = StatusLabel;
    // Capturing the local rebuilder by reference works because Rebuild runs to its end before this
    // function returns.
    rebuilder.CreateField = [this, &rebuilder](TFieldDef*& def, const TFieldDef& src, TTable& dest, int) {
        ConvertFieldDef(rebuilder, def, src, dest);
    };
    rebuilder.BeforeCreateTable = [this](TTable& src, TTable& dest) { TableRebuilderBeforeCreateTable(src, dest); };
    // An empty Boolean meant No; as a number it must read 0, or the row
    // falls out of every "active rows" range of a lookup table.
    booleanFields_.clear();
    rebuilder.OnCopyRecord = [this](TTable& t) { zeroEmptyBooleans(t); };
    if (setUp) {
        setUp(rebuilder);
    }
    return rebuilder.Rebuild();
}

void TDatabaseUpgrade::zeroEmptyBooleans(TTable& Table) const
{
    for (const QString& name : booleanFields_) {
        // Fields are looked up by name in each row's table, and one that is not found is skipped.
        TField* f = Table.FindField(name);
        if (f != nullptr && f->IsNull()) {
            f->SetAsInteger(0);
        }
    }
}

// Turns an exception into false, upon which runSteps does no further step and does not commit.
bool TDatabaseUpgrade::CreateRevTable()
{
    try {
        TTable t;
        t.SetDatabaseName(TargetAlias);
        t.SetTableName(tblRevTable);
        t.FieldDefs().Add(fldName_, ftString, 30);
        t.FieldDefs().Add(fldRevision_, ftFloat);
        t.FieldDefs().Add(fldInfo_, ftMemo, 1);
        t.IndexDefs().Add(QString(), fldName_, ixPrimary | ixUnique);
        t.CreateTable();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TDatabaseUpgrade::CreateLookupsTable()
{
    try {
        TTable t;
        t.SetDatabaseName(TargetAlias);
        t.SetTableName(tblLookups);
        t.FieldDefs().Add(fldTable_, ftString, 20);
        t.FieldDefs().Add(fldField_, ftString, 20);
        t.FieldDefs().Add(fldDescription_, ftString, 60);
        t.FieldDefs().Add(fldSort_, ftFloat);
        t.FieldDefs().Add(fldNotes_, ftMemo, 10);
        t.FieldDefs().Add(fld_Inactive, ftSmallint);
        t.IndexDefs().Add(QString(), fldTable_ + u';' + fldField_, ixPrimary | ixUnique);
        // Inactive leads this index, so the rows with 0 stand together as one range. The keys
        // after it keep them sorted by table and field within that range.
        t.IndexDefs().Add(idx_ALL_IDX, fld_Inactive + u';' + fldTable_ + u';' + fldField_, ixUnique | ixCaseInsensitive);
        t.CreateTable();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TDatabaseUpgrade::UpgradeRulesData()
{
    RulesError.clear();
    // A rule may still hold the old field name or already the new one, so both the stored and the
    // converted name are compared.
    const auto isLogRule = [](TTable& t, const QString& field) {
        const QString name = t.FieldByName(fldFieldName)->AsString();
        return sameName(t.FieldByName(fldTableName)->AsString(), tblLog) &&
               (sameName(name, field) || sameName(converted(name), field));
    };
    // On success the cursor stays on the rule found, and the callers edit that row directly.
    const auto findLogRule = [&](TTable& t, const QString& field) {
        for (t.First(); !t.Eof(); t.Next()) {
            if (isLogRule(t, field)) {
                return true;
            }
        }
        return false;
    };
    // The key of every row, read before any key changes, then each row
    // found by its key and converted.
    const auto convertRows = [](TTable& t, const QStringList& fields, const std::function<void(TTable&)>& change) {
        const TIndexDefs& indexes = t.IndexDefs();
        QString keyFields;
        for (int i = 0; i < indexes.Count(); ++i) {
            if (indexes.Items(i).Options() & ixPrimary) {
                keyFields = indexes.Items(i).Fields();
            }
        }
        // The names are split because a key may span several fields. Locate takes a plain value
        // for one field and a list of values for more.
        const QStringList keyNames = keyFields.split(u';');
        QList<QVariantList> keys;
        // Changing a key field while stepping through the table could move the row within the key
        // order, so that it is met twice or others are skipped. Collecting the keys first avoids
        // that.
        for (t.First(); !t.Eof(); t.Next()) {
            QVariantList key;
            for (const QString& k : keyNames) {
                key.append(t.FieldByName(k)->Value());
            }
            keys.append(key);
        }
        for (const QVariantList& key : keys) {
            if (!t.Locate(keyFields, keyNames.size() == 1 ? key.first() : QVariant(key), {})) {
                throw ELogicError(QStringLiteral("A row of %1 was not found again.").arg(t.TableName()));
            }
            t.Edit();
            for (const QString& f : fields) {
                TField* field = t.FieldByName(f);
                if (!field->IsNull()) {
                    field->SetAsString(converted(field->AsString()));
                }
            }
            // Runs after the names in the row are converted and before Post, so the callback sees
            // the new names and its changes are saved with them.
            if (change) {
                change(t);
            }
            t.Post();
        }
    };
    try {
        TTable rules;
        rules.SetDatabaseName(TargetAlias);
        rules.SetTableName(tblRules);
        rules.Open();
        rules.IndexDefs().Update();
        // Asked when the Title rule forces a letter case; with any answer but Yes the rule stays
        // as it is.
        if (findLogRule(rules, fld_Title)) {
            TField* charCase = rules.FindField(fldCharCase);
            if (charCase != nullptr && !charCase->IsNull() && charCase->AsInteger() != 0 &&
                ShowMsgBox(QStringLiteral("Use Mixed Case"),
                           QStringLiteral("The Title field has been increased to 60 characters.\r"
                                          "It is recommended that you use mixed case for titles.\r\r"
                                          "Would you like to use mixed case titles?\r\r"),
                           mtConfirmation, 0, mbYes | mbNo) == kest::IdYes) {
                rules.Edit();
                charCase->SetAsInteger(0);
                rules.Post();
            }
        }
        if (UpgradeRules) {
            convertRows(rules, {fldFieldName}, [](TTable& t) {
                ZeroNullSmallints(t);
                // Compares with the new field name, which works because convertRows has already
                // converted it.
                if (sameName(t.FieldByName(fldFieldName)->AsString(), fld_PRIORITY)) {
                    t.FieldByName(fldLookupTab)->SetAsString(tblPriority);
                }
            });
        }
        // Sought after the conversion above. A lookup table that is already named is kept, and the
        // first operand must come first because it places the cursor for the second.
        if (findLogRule(rules, fld_Ext_Status) && rules.FieldByName(fldLookupTab)->AsString().trimmed().isEmpty()) {
            rules.Edit();
            rules.FieldByName(fldLookupTab)->SetAsString(tblExtStat);
            rules.Post();
        }
        rules.Close();
        // The same table object is reused for the second rules table, so it is closed before its
        // name changes. There two columns hold field names, the field and its master.
        if (UpgradeRules) {
            rules.SetTableName(tblRulesReq);
            rules.Open();
            rules.IndexDefs().Update();
            convertRows(rules, {fldFieldName, fldMasterFld}, nullptr);
            rules.Close();
        }
        return true;
    } catch (const Exception& e) {
        RulesError = e.Message;
    } catch (const std::exception& e) {
        RulesError = QString::fromLocal8Bit(e.what());
    }
    return false;
}

void TDatabaseUpgrade::MoveTableAccess(TIniMemo& Settings)
{
    QStringList values;
    Settings.ReadSectionValues(QStringLiteral("TableAccess"), values);
    for (const QString& line : values) {
        // Splits at the first "=", so "A=b=c" moves as key A with value "b=c". Lines without a key
        // are not copied and go with the erased section.
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0) {
            Settings.WriteString(QStringLiteral("TableInfo"), line.left(eq), line.mid(eq + 1));
        }
    }
    Settings.EraseSection(QStringLiteral("TableAccess"));
}

bool TDatabaseUpgrade::runSteps()
{
    bool ok = true;
    // Opened before the first change, so returning without commit, or an exception from a step,
    // takes back what was written to the target.
    kest::db::TransactionGuard transaction(*target_);
    if (level_ <= 0) {
        TTable lookups;
        lookups.SetDatabaseName(TargetAlias);
        lookups.SetTableName(tblLookups);
        // The shared lookup table a site made already stays as it is.
        ok = CreateRevTable() && (lookups.Exists() || CreateLookupsTable());
    }
    if (ok && UpgradePeople && people_ != nullptr) {
        ok = rebuild(*people_, [this](TTableRebuilder& r) {
            r.AfterCreateField = [this](TTable& t, TFieldDef& d, int& fno) { PeopleAfterCreateField(t, d, fno); };
        });
    }
    if (ok && (UpgradeLog || AddUserFields) && log_ != nullptr) {
        // Reset before the rebuild, since LogAfterCreateField sets it while the fields are defined
        // and the copy hook reads it for each row.
        targetDateAdded_ = false;
        ok = rebuild(*log_, [this](TTableRebuilder& r) {
            r.CreateField = [this, &r](TFieldDef*& def, const TFieldDef& src, TTable& dest, int) {
                CreateLogField(r, def, src, dest);
            };
            r.AfterCreateField = [this](TTable& t, TFieldDef& d, int& fno) { LogAfterCreateField(t, d, fno); };
            r.OnCopyRecord = [this](TTable& t) {
                zeroEmptyBooleans(t);
                RebuildLogCopyRecord(t);
            };
        });
    }
    if (ok && UpgradeAttach && attach_ != nullptr) {
        ok = rebuild(*attach_, [this](TTableRebuilder& r) {
            r.OnIndexCreate = [this](TTable& t) { AttachIndexCreate(t); };
        });
    }
    // Every other table in the order of the dictionary; the first failure
    // ends the upgrade, as it would leave the database half made.
    for (const QString& name : AllTables) {
        if (!ok) {
            break;
        }
        const auto it = tables_.find(name.toLower());
        // The log and attachment tables are passed over here even when their flags are off,
        // because the steps above decide about them. The other tables are rebuilt whatever the
        // flags say.
        if (it != tables_.end() && it->second.get() != log_ && it->second.get() != attach_) {
            ok = rebuild(*it->second, nullptr);
        }
    }
    // Has to wait for the loop, because it opens the rules tables in the target. It still runs
    // inside the transaction, so a failure here takes back the rebuilt tables as well.
    if (ok && !UpgradeRulesData()) {
        ok = false;
        ShowMsgBox(QStringLiteral("Update Failed"),
                   QStringLiteral("The field names kept in the rules could not be converted.\r\rError:\r\r") +
                       RulesError + QStringLiteral("\r"),
                   mtInformation, 0, mbOK);
    }
    if (ok) {
        try {
            transaction.commit();
        } catch (const Exception& e) {
            ok = false;
            ShowMsgBox(QStringLiteral("Update Failed"), e.Message, mtError, 0, mbOK);
        }
    }
    return ok;
}

// Returns true and sets Upgraded after both the tables and the settings are written. Exceptions of
// the program's own type are shown in a message box and end in false.
bool TDatabaseUpgrade::Upgrade(TIniMemo& Settings)
{
    Upgraded = false;
    try {
        openTarget();
    } catch (const Exception& e) {
        ShowMsgBox(QStringLiteral("Update Failed"),
                   QStringLiteral("The database folder cannot be made:\r\r") + e.Message, mtError, 0, mbOK);
        return false;
    }
    bool ok = false;
    try {
        ok = runSteps();
    } catch (const Exception& e) {
        // Whatever the steps left in the target was rolled back.
        ShowMsgBox(QStringLiteral("Update Failed"), e.Message, mtError, 0, mbOK);
    }
    if (!ok) {
        return false;
    }
    try {
        // The path is stored just when the target is not the default folder under the server
        // directory; absolute paths are compared so that two spellings of one folder do not look
        // different.
        const QString defaultDir = ResolvePath(programState().ServerDir, QStringLiteral("Database"));
        const bool otherDir = QFileInfo(defaultDir).absoluteFilePath() != QFileInfo(TargetDir).absoluteFilePath();
        // Moved table access, path and level go into one change of the file. The level marks the
        // upgrade as done, which is why it is written after the transaction has been committed.
        Settings.WriteAll([&] {
            MoveTableAccess(Settings);
            if (otherDir) {
                // Relative inside the server directory, which may be reached by other paths elsewhere.
                const QString relative = QDir(programState().ServerDir).relativeFilePath(TargetDir);
                // With the server directory /srv/app, a target of /srv/app/Data is stored as
                // "Data". A target of /data would read "../../data", so the full path is stored
                // instead.
                Settings.WriteString(QStringLiteral("Settings"), QStringLiteral("DatabasePath"),
                                     relative.startsWith(QStringLiteral("..")) ? TargetDir : relative);
            }
            Settings.WriteInteger(QStringLiteral("Settings"), QStringLiteral("DatabaseLevel"), 1);
        });
    } catch (const Exception& e) {
        ShowMsgBox(QStringLiteral("Update Failed"),
                   QStringLiteral("The tables were upgraded, but the settings file could not be written:\r\r") +
                       e.Message,
                   mtError, 0, mbOK);
        return false;
    }
    Upgraded = true;
    ShowMsgBox(QStringLiteral("Update Complete"), QStringLiteral("The table upgrade completed successfully."),
               mtInformation, 0, mbOK);
    return true;
}
