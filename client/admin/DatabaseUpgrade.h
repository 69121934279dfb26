#pragma once
// The structure upgrade of an old database (level 0) to level 1, without
// widgets: which tables need it, who may run it, and the steps that rebuild
// every table into the target folder under the column names, add the new
// tables and fields, convert the field names kept in the rules tables and
// move the table access settings. The tables in the old folders are only
// read. Everything written to the target database is one transaction: an
// upgrade that fails at any step leaves no table behind and the level as it
// was, so the next start offers it again.
//     TDatabaseUpgrade upgrade(DatabaseLevel);
//     upgrade.SetPeople(people); upgrade.SetLevelFlags(); upgrade.CreateTables(nullptr, nullptr);
//     if (upgrade.CheckAdminLogin(id, password)) { upgrade.Upgrade(*SystemSettings); }

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

class QDate;
class QObject;
class TDatabase;
class TFieldDef;
class TIniMemo;
class TTable;
class TTableRebuilder;

class TDatabaseUpgrade {
public:
    // Level: the database level in force (0 or less: the old structure).
    explicit TDatabaseUpgrade(int Level);
    ~TDatabaseUpgrade();
    TDatabaseUpgrade(const TDatabaseUpgrade&) = delete;
    TDatabaseUpgrade& operator=(const TDatabaseUpgrade&) = delete;

    // What the upgrade does. The first four are set for a level of 0 or less.
    bool UpgradeLog = false;
    bool AddUserFields = false;
    bool UpgradeAttach = false;
    bool UpgradeRules = false;
    bool UpgradePeople = false;
    // Set by Upgrade when every step succeeded and the level was written.
    bool Upgraded = false;

    // Where the rebuilt tables go (DatabaseDir unless set otherwise).
    QString TargetDir;
    // Shown while tables are rebuilt; optional, not owned.
    QPointer<QObject> ProgressBar;
    QPointer<QObject> StatusLabel;
    // Whether a table lives in the old lookups database; the lookup cache's
    // HasTableCache unless set otherwise.
    std::function<bool(const QString& TableName)> HasTableCache;

    // Takes the People table (not owned; closed): at level 0 it moves to the
    // lookups database; UpgradePeople is set when its structure is old.
    void SetPeople(TTable& People);
    // Sets the four level flags when the level is 0 or less.
    void SetLevelFlags();
    // Whether anything needs doing.
    bool AnyFlag() const;
    // One table object (owned) for every table of AllTables but People and
    // RevTable, on the lookups or the work-request database; Log and LogAtt
    // are the given tables when not null.
    void CreateTables(TTable* Log, TTable* LogAtt);

    // Whether UserID and Password name an active user of the Admin or
    // System group in the old People table; a People table without rows
    // lets anyone upgrade (its first user sets the site up). Engine errors
    // pass on.
    [[nodiscard]] bool CheckAdminLogin(const QString& UserID, const QString& Password) const;

    // Runs every step in order and stops at the first failure (reported by
    // the rebuilder, or here for the rules data). On success commits the
    // target database, writes [TableInfo] from [TableAccess], erases
    // [TableAccess] and writes DatabaseLevel=1, all in one change of
    // Settings, and shows "Update Complete". True when upgraded.
    bool Upgrade(TIniMemo& Settings);

    // The rebuilder's handlers (public for the tests that drive one table).
    void ConvertFieldDef(TTableRebuilder& Rebuilder, TFieldDef*& FieldDef, const TFieldDef& SrcFieldDef, TTable& DestTab);
    void CreateLogField(TTableRebuilder& Rebuilder, TFieldDef*& FieldDef, const TFieldDef& SrcFieldDef, TTable& DestTab);
    void PeopleAfterCreateField(TTable& Table, TFieldDef& FieldDef, int& fno);
    void LogAfterCreateField(TTable& Table, TFieldDef& FieldDef, int& fno);
    void RebuildLogCopyRecord(TTable& Table);
    void AttachIndexCreate(TTable& Table);
    void TableRebuilderBeforeCreateTable(TTable& Src, TTable& Dest);

    // RevTable in the target database; false on any failure.
    bool CreateRevTable();
    // Lookups in the target database; false on any failure.
    bool CreateLookupsTable();
    // Converts the field names stored in Rules and RulesReq of the target
    // database and sets the Priority and ExtStat lookups; asks whether
    // titles should use mixed case. False on any failure, with its text in
    // RulesError.
    bool UpgradeRulesData();
    // Every key of [TableAccess] copied into [TableInfo]; [TableAccess] erased.
    static void MoveTableAccess(TIniMemo& Settings);
    // A target date as the text the rebuilt Target field holds: the fixed
    // date-time form "yyyy-MM-dd hh:mm:ss", or the date alone when the field
    // is narrower; empty when not even that fits.
    static QString TargetText(const QDate& Date, int FieldSize);

    // The failure of the last UpgradeRulesData.
    QString RulesError;

private:
    // Steps 2 to 7 in one transaction of the target; true when all succeeded and it committed.
    bool runSteps();
    bool rebuild(TTable& Table, const std::function<void(TTableRebuilder&)>& setUp);
    void openTarget();
    bool inLookups(const QString& TableName) const;
    void zeroEmptyBooleans(TTable& Table) const;

    int level_;
    TTable* people_ = nullptr;
    TTable* log_ = nullptr;
    TTable* attach_ = nullptr;
    std::map<QString, std::unique_ptr<TTable>> tables_;   // by lower-case name
    std::unique_ptr<TDatabase> target_;
    bool targetDateAdded_ = false;
    QStringList booleanFields_;   // of the table being rebuilt, under their new names
};
