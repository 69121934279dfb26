// The structure upgrade over real old databases: the work-request tables
// and the lookup tables in two folders, made with the old structure, and
// rebuilt into a third.

#include "client/admin/DatabaseUpgrade.h"
#include "client/admin/UpdateDBForm.h"
#include "client/app/StartupConfig.h"
#include "data/services/PasswordHash.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/tables/OldStructure.h"
#include "data/tables/QuorLookupCache.h"
#include "data/tables/TableCreator.h"
#include "data/tables/TableRebuilder.h"
#include "data/views/FilterTable.h"
#include "data/routines/CheckedOpen.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/OldServer.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using kest::FieldType;
using kest::TableSpec;

using kest::test::createOldTable;
using kest::test::insertRow;

using kest::test::legacyPassword;

// A level-0 server: folders Log and Lookups with every old table, settings
// at level 0 with a [TableAccess] section, and the target folder Database.
class DatabaseUpgrade : public ::testing::Test {
public:
    // The order of the steps matters. makeOldTable writes through logDb_ and lookupsDb_, and
    // insertRow finds a table by its database name, so the databases come first, then the tables,
    // then the rows.
    DatabaseUpgrade()
    {
        ApplySQLFieldNames();
        programState().ServerDir = folder_.path();
        // Just the path is set here. The test that needs a target database beforehand makes the
        // folder itself with mkpath.
        programState().DatabaseDir = folder_.file("Database");
        LogDatabaseName = "OldLog";
        clientState().LookupsDatabaseName = "OldLookups";
        programState().DatabaseLevel = 0;
        logDb_ = makeDatabase("OldLog", "Log");
        lookupsDb_ = makeDatabase("OldLookups", "Lookups");
        for (const QString& table : kest::levelZeroTables()) {
            makeOldTable(table);
        }
        // The three people cover the login rules: a System user who may upgrade, a User who may
        // not, and an Admin barred by _Inactive. The first two leave _Inactive empty, which the
        // upgraded table must show as 0.
        insertRow("OldLookups", "People", {{"_Name", "ADMIN"}, {"_Perm", "System"}, {"_Password", legacyPassword("secret")}});
        insertRow("OldLookups", "People", {{"_Name", "BOB"}, {"_Perm", "User"}, {"_Password", legacyPassword("bob")}});
        insertRow("OldLookups", "People",
               {{"_Name", "OLDADMIN"}, {"_Perm", "Admin"}, {"_Password", legacyPassword("old")}, {"_Inactive", true}});
        // _Target is a text field, so the date goes in as text in the short date format. The
        // upgrade has to recognise it there, while "Spring release" in the next row must pass
        // through unchanged.
        insertRow("OldLog", "Log", {{"_ID", 1}, {"_Title", "dated"}, {"_Target", dateText(QDate(2026, 3, 4))}});
        insertRow("OldLog", "Log", {{"_ID", 2}, {"_Title", "undated"}, {"_Target", "Spring release"}});
        insertRow("OldLog", "LogAtt", {{"_ID", 1}, {"_Name", "a.txt"}});
        // Each rule row tests one outcome. _TITLE starts with CharCase 1, which the mixed case
        // answer turns to 0; _PRIORITY and _Ext_Status have no LookupTab and must be given one;
        // _OWNER has one and must keep it.
        insertRow("OldLog", "Rules", {{"TableName", "LOG"}, {"FieldName", "_TITLE"}, {"CharCase", 1}});
        insertRow("OldLog", "Rules", {{"TableName", "LOG"}, {"FieldName", "_PRIORITY"}});
        insertRow("OldLog", "Rules", {{"TableName", "LOG"}, {"FieldName", "_Ext_Status"}});
        insertRow("OldLog", "Rules", {{"TableName", "LOG"}, {"FieldName", "_OWNER"}, {"LookupTab", "People"}});
        // This row holds two field names, in FieldName and in MasterFld, and both have to be
        // converted.
        insertRow("OldLog", "RulesReq",
               {{"TableName", "LOG"}, {"FieldName", "_OWNER"}, {"ID", 1}, {"MasterFld", "_STATUS"}});

        programState().SystemSettings = std::make_unique<TIniMemo>(folder_.file("KestSys.ini"));
        programState().SystemSettings->WriteInteger("Settings", "DatabaseLevel", 0);
        // Status is written before Project, and the expected strings such as "Status=2,Project=1"
        // rely on that order.
        programState().SystemSettings->WriteString("TableAccess", "Status", "2");
        programState().SystemSettings->WriteString("TableAccess", "Project", "1");
    }
    // These globals outlive the fixture, so they are cleared here to keep the next test from
    // starting with this one's folders, names or level. The members go after this body has run.
    ~DatabaseUpgrade() override
    {
        programState().SystemSettings.reset();
        programState().DatabaseLevel = 0;
        programState().ServerDir.clear();
        programState().DatabaseDir.clear();
        LogDatabaseName.clear();
        clientState().LookupsDatabaseName.clear();
    }

    static QString dateText(const QDate& d) { return d.toString(kest::db::formatSettings().shortDate); }

    std::unique_ptr<TDatabase> makeDatabase(const QString& alias, const QString& sub)
    {
        // SQLite creates a database file but not the folder around it, so the folder must exist
        // before CreateDatabase.
        QDir(folder_.path()).mkpath(sub);
        auto db = std::make_unique<TDatabase>();
        db->SetDatabaseName(alias);
        db->SetDirectory(folder_.file(sub));
        db->CreateDatabase(kest::db::JournalMode::WriteAhead);
        return db;
    }
    // Tests also call this for a table the constructor has already made, to replace it with a
    // variant. The change function edits the old table's spec before the table is created.
    void makeOldTable(const QString& table, const std::function<void(TableSpec&)>& change = nullptr)
    {
        createOldTable(kest::levelZeroFolder(table) == "Lookups" ? *lookupsDb_ : *logDb_, table, change);
    }
    // The upgrade as CheckDatabaseUpgrade decides it at level 0.
    std::unique_ptr<TDatabaseUpgrade> decided()
    {
        auto upgrade = std::make_unique<TDatabaseUpgrade>(0);
        // Tells the upgrade which tables lie with the lookups. A real start gets this from the
        // lookup cache, which CheckShowsTheDialogOnlyAtLevelZero fills from the same
        // levelZeroFolder list.
        upgrade->HasTableCache = [](const QString& name) { return kest::levelZeroFolder(name) == "Lookups"; };
        // people_ starts out on the work-request database although the old People rows are in
        // OldLookups. The dialog test hands it to CheckDatabaseUpgrade in the same state.
        people_.SetTableName(tblPeople);
        people_.SetDatabaseName(LogDatabaseName);
        upgrade->SetPeople(people_);
        upgrade->SetLevelFlags();
        upgrade->CreateTables(nullptr, nullptr);
        return upgrade;
    }
    static QStringList targetTables()
    {
        TDatabase db;
        db.SetDatabaseName("Check");
        db.SetDirectory(programState().DatabaseDir);
        QStringList names;
        // A target that was never created counts as having no tables, so callers can compare with
        // an empty list whether or not the upgrade got as far as making the file.
        if (QFileInfo::exists(QDir(programState().DatabaseDir).filePath("kestdata.sqlite"))) {
            db.Open();
            db.GetTableNames(names);
        }
        // The caller's expected list is sorted with the same case rule, so the comparison does not
        // depend on the order in which the database reports its tables.
        names.sort(Qt::CaseInsensitive);
        return names;
    }
    // Rows of a target table: the named fields' texts joined by "|".
    static QStringList rows(const QString& table, const QStringList& fields)
    {
        // The database is declared before the table that finds it by name, so on return the table
        // is destroyed first.
        TDatabase db;
        db.SetDatabaseName("Check");
        db.SetDirectory(programState().DatabaseDir);
        db.Open();
        TTable t;
        t.SetDatabaseName("Check");
        t.SetTableName(table);
        t.Open();
        QStringList out;
        for (t.First(); !t.Eof(); t.Next()) {
            QStringList values;
            for (const QString& f : fields) {
                // An empty field gives an empty text, which keeps its place between the bars. Log
                // row 2 with no target date therefore reads "2|Spring release||0".
                values.append(t.FieldByName(f)->AsString());
            }
            out.append(values.join('|'));
        }
        return out;
    }
    // Reads the structure of a target table into t (database "Check" open).
    static void structureOf(TTable& t, const QString& table)
    {
        t.SetDatabaseName("Check");
        t.SetTableName(table);
        t.UpdateFieldDefs();
        t.UpdateIndexDefs();
    }
    QStringList levelSettings() const
    {
        // A second TIniMemo reads the file itself, so the result shows what was really written and
        // not what SystemSettings holds in memory.
        TIniMemo ini(folder_.file("KestSys.ini"));
        QStringList access, info;
        ini.ReadSectionValues("TableAccess", access);
        ini.ReadSectionValues("TableInfo", info);
        // The three parts are the level, the [TableAccess] lines and the [TableInfo] lines. Before
        // an upgrade that is "0", "Status=2,Project=1" and ""; afterwards the level is "1" and the
        // lines have moved to the third part.
        return {ini.ReadString("Settings", "DatabaseLevel"), access.join(','), info.join(',')};
    }

    // Declared first and so destroyed last: the databases and people_ are gone before the folder
    // that holds their files.
    kest::test::TempFolder folder_;
    std::unique_ptr<TDatabase> logDb_;
    std::unique_ptr<TDatabase> lookupsDb_;
    // The upgrade works on this table itself and closes it in its destructor, so people_ must
    // outlive the upgrade that decided() returns. In the tests the upgrade is a local and goes
    // first.
    TTable people_;
};

// Puts name, type number, size and required flag into one string, so that a single comparison
// covers all four and a failure prints both definitions in full.
std::string describe(const TFieldDef& d)
{
    return QStringLiteral("%1 %2(%3)%4").arg(d.Name()).arg(int(d.DataType())).arg(d.Size()).arg(d.Required() ? " required" : "").toStdString();
}

TEST_F(DatabaseUpgrade, OldDatabaseBecomesTheCurrentStructure)
{
    kest::test::ScriptedBoxes boxes;
    // Yes here is what turns the title rule's CharCase from 1 to 0, checked further down. The
    // closing message is the second box and gets no answer of its own.
    boxes.answer(kest::IdYes);   // use mixed case titles
    auto upgrade = decided();
    // The flag is already set by the deciding steps, before any table has been rebuilt.
    EXPECT_TRUE(upgrade->UpgradePeople);
    ASSERT_TRUE(upgrade->Upgrade(*programState().SystemSettings));
    EXPECT_TRUE(upgrade->Upgraded);
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].caption, "Use Mixed Case");
    EXPECT_EQ(boxes.shown()[1].caption, "Update Complete");
    // The destructor closes the tables the upgrade still holds, so the checks below read the
    // target through their own connections.
    upgrade.reset();

    // Every table of the current structure, under the column names, with
    // exactly the new fields and indexes (LogAtt's one primary key among them).
    QStringList expected = AllTables + QStringList{tblLookups};
    expected.sort(Qt::CaseInsensitive);
    EXPECT_EQ(targetTables(), expected);
    TDatabase check;
    check.SetDatabaseName("Check");
    check.SetDirectory(programState().DatabaseDir);
    check.Open();
    for (const QString& table : kest::levelZeroTables()) {
        SCOPED_TRACE(table.toStdString());
        const TableSpec now = kest::currentStructure(table);
        TTable t;
        structureOf(t, table);
        const TFieldDefs want = kest::engineFieldDefs(now);
        // This must stop the test on a mismatch, because the loop indexes both lists with the same
        // i. It also means that the order of the fields is compared, not just the set.
        ASSERT_EQ(t.FieldDefs().Count(), want.Count());
        for (int i = 0; i < want.Count(); ++i) {
            EXPECT_EQ(describe(t.FieldDefs().Items(i)), describe(want.Items(i)));
        }
        // Stops for the same reason: now.Indexes[i] would run past its end if the table had more
        // indexes than the spec.
        ASSERT_EQ(t.IndexDefs().Count(), now.Indexes.size());
        for (int i = 0; i < t.IndexDefs().Count(); ++i) {
            EXPECT_EQ(t.IndexDefs().Items(i).Fields(), now.Indexes[i].Fields);
        }
    }

    // Records: a date target fills the date and is rewritten in the fixed
    // form; other text leaves the date empty.
    EXPECT_EQ(rows(tblLog, {fld_ID, fld_Target, fld_Target_Date, fld_Approved}),
              QStringList({"1|2026-03-04 00:00:00|" + QDate(2026, 3, 4).toString(kest::db::formatSettings().shortDate) + "|0",
                           "2|Spring release||0"}));
    // Empty Booleans read No.
    EXPECT_EQ(rows(tblPeople, {fld_Name, fld_Inactive}), QStringList({"ADMIN|0", "BOB|0", "OLDADMIN|1"}));
    // Rules: names converted, the priority and external-status lookups
    // set, mixed case chosen; the conditions' names converted too.
    const QStringList rules = rows(tblRules, {fldFieldName, fldLookupTab, fldCharCase});
    // The rules are searched with contains, so their order in the rebuilt table does not matter.
    // This row had no LookupTab before and gets ExtStat from the upgrade.
    EXPECT_TRUE(rules.contains("Ext_Status_|ExtStat|0")) << rules.join(' ').toStdString();
    // The site had already chosen People for the owner, and the upgrade leaves that choice alone.
    EXPECT_TRUE(rules.contains("OWNER_|People|0")) << rules.join(' ').toStdString();
    EXPECT_TRUE(rules.contains("PRIORITY_|Priority|0")) << rules.join(' ').toStdString();
    // The title began with CharCase 1 and no lookup. After the Yes answer the case is 0 and the
    // lookup is still empty.
    EXPECT_TRUE(rules.contains("TITLE_||0")) << rules.join(' ').toStdString();
    EXPECT_EQ(rows(tblRulesReq, {fldFieldName, fldMasterFld}), QStringList{"OWNER_|STATUS_"});

    // The old folders are only read.
    TTable old;
    old.SetDatabaseName("OldLog");
    old.SetTableName(tblLog);
    old.UpdateFieldDefs();
    // A converted field carries its underscore at the end, so the leading one shows that the
    // source table was not renamed in place.
    EXPECT_EQ(old.FieldDefs().Items(0).Name(), "_ID");
    EXPECT_EQ(levelSettings(), QStringList({"1", "", "Status=2,Project=1"}));
}

TEST_F(DatabaseUpgrade, FieldConversionRules)
{
    // The leading underscore moves to the end of the name. Strings of 12 and 19 grow to 20, while
    // 11, 20 and 60 keep their size; a Boolean becomes a small integer and a counter a plain
    // integer. A log table's title of 40 grows to 60, but one of 50 stays as it is.
    const struct {
        const char* name;
        TFieldType type;
        int size;
        const char* wantName;
        TFieldType wantType;
        int wantSize;
        bool logTable;
    } cases[] = {
        {"_Short", ftString, 11, "Short_", ftString, 11, false},
        {"_Twelve", ftString, 12, "Twelve_", ftString, 20, false},
        {"_Nineteen", ftString, 19, "Nineteen_", ftString, 20, false},
        {"_Twenty", ftString, 20, "Twenty_", ftString, 20, false},
        {"Default", ftString, 60, "Default_Value_", ftString, 60, false},
        {"_Flag", ftBoolean, 0, "Flag_", ftSmallint, 0, false},
        {"_Counter", ftAutoInc, 0, "Counter_", ftInteger, 0, false},
        {"_Title", ftString, 40, "Title_", ftString, 60, true},
        {"_Title", ftString, 50, "Title_", ftString, 50, true},
        {"_Title", ftString, 40, "Title_", ftString, 40, false},
    };
    TDatabaseUpgrade upgrade(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rebuilder for each case keeps FieldMap down to the one entry that is compared
        // below.
        TTableRebuilder rebuilder;
        TTable dest;
        TFieldDefs src;
        // source refers to an element inside src, so src has to live until the conversion is done.
        // The last argument marks the field as required, which the result must carry over.
        const TFieldDef& source = src.Add(c.name, c.type, c.size, true);
        TFieldDef* made = nullptr;
        // The same 40 character _Title runs through both routes: CreateLogField widens it to 60,
        // and ConvertFieldDef leaves it at 40.
        if (c.logTable) {
            upgrade.CreateLogField(rebuilder, made, source, dest);
        } else {
            upgrade.ConvertFieldDef(rebuilder, made, source, dest);
        }
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->Name(), c.wantName);
        EXPECT_EQ(made->DataType(), c.wantType);
        EXPECT_EQ(made->Size(), c.wantSize);
        EXPECT_TRUE(made->Required());
        // The map entry has the old name on the left and the new one on the right, for example
        // "_Flag=Flag_".
        EXPECT_EQ(rebuilder.FieldMap, QStringList{QString(c.name) + "=" + c.wantName});
    }
    // The size of the field decides the form. Date and time need 19 characters, so 20 and 19 get
    // the full text; 15 has room for the 10 characters of the date alone; 9 cannot hold even that
    // and gets an empty text.
    const struct {
        int size;
        const char* text;
    } targets[] = {{20, "2026-03-04 00:00:00"}, {19, "2026-03-04 00:00:00"}, {15, "2026-03-04"}, {9, ""}};
    for (const auto& t : targets) {
        EXPECT_EQ(TDatabaseUpgrade::TargetText(QDate(2026, 3, 4), t.size), t.text) << t.size;
    }
}

// Fields the old tables have already are not added a second time; a
// Lookups table the site made is kept, and RevTable is made anyway.
TEST_F(DatabaseUpgrade, ExistingFieldsAndLookupsAreKept)
{
    makeOldTable(tblLog, [](TableSpec& s) {
        // The site's field has the old style of name, so the upgrade meets it as Target_Date_ only
        // after conversion and must still see that it need not add another.
        s.Fields.insert(13, {"_Target_Date", FieldType::Date});
        // This field already has the new style of name. Its size of 30 is the mark by which the
        // check below knows that the site's definition was kept.
        s.Fields.append({"Text1_", FieldType::String, 30});
    });
    // "soon" is no date, so the upgrade has nothing to derive from it and must not wipe the 2
    // January the row already holds.
    insertRow("OldLog", "Log", {{"_ID", 7}, {"_Target", "soon"}, {"_Target_Date", QDate(2026, 1, 2)}});
    makeOldTable(tblPeople, [](TableSpec& s) { s.Fields.append({"_Settings", FieldType::Memo, 1}); });
    {
        // The inner block closes this database before the upgrade opens the same folder as its
        // target.
        QDir().mkpath(programState().DatabaseDir);
        TDatabase target;
        target.SetDatabaseName("Pre");
        target.SetDirectory(programState().DatabaseDir);
        target.CreateDatabase(kest::db::JournalMode::WriteAhead);
        kest::createTable(target, kest::currentStructure(tblLookups));
        insertRow("Pre", tblLookups, {{fldTable_, "Area"}, {fldField_, "North"}});
    }
    kest::test::ScriptedBoxes boxes;
    boxes.setDefaultAnswer(kest::IdNo);
    auto upgrade = decided();
    ASSERT_TRUE(upgrade->Upgrade(*programState().SystemSettings));
    upgrade.reset();

    EXPECT_EQ(rows(tblLookups, {fldTable_, fldField_}), QStringList{"Area|North"});
    // rows has to open RevTable to answer, so an empty list also shows that the table was made.
    EXPECT_TRUE(rows(tblRevTable, {fldName_}).isEmpty());
    TDatabase check;
    check.SetDatabaseName("Check");
    check.SetDirectory(programState().DatabaseDir);
    check.Open();
    for (const QString& table : {tblLog, tblPeople}) {
        TTable t;
        structureOf(t, table);
        QStringList names;
        for (int i = 0; i < t.FieldDefs().Count(); ++i) {
            // Lower case makes names that differ only in case count as duplicates, as they do for
            // SQLite columns.
            names.append(t.FieldDefs().Items(i).Name().toLower());
        }
        // removeDuplicates returns how many names it took out, so 0 means that each name occurred
        // once.
        EXPECT_EQ(names.removeDuplicates(), 0) << table.toStdString();
    }
    TTable log;
    structureOf(log, tblLog);
    EXPECT_EQ(log.FieldDefs().Items(log.FieldDefs().IndexOf("Text1_")).Size(), 30);
    // A date the table kept itself stays when the target text is no date.
    EXPECT_EQ(rows(tblLog, {fld_ID, fld_Target_Date}).last(),
              "7|" + QDate(2026, 1, 2).toString(kest::db::formatSettings().shortDate));
}

// A failing step ends the upgrade: nothing is left in the target, the level
// and the access settings stay, and the next attempt succeeds.
TEST_F(DatabaseUpgrade, FailureMidwayLeavesLevelZeroAndCanBeRepeated)
{
    // Each case damages the old tables, expects a failed upgrade with its own message, and then
    // repairs the damage. The functions take the fixture as a parameter because the lambdas
    // capture nothing.
    const struct {
        const char* name;
        std::function<void(DatabaseUpgrade&)> breakIt;
        std::function<void(DatabaseUpgrade&)> mend;
        const char* message;
    } cases[] = {
        {"a later table is missing",
         [](DatabaseUpgrade& f) {
             TTable t;
             t.SetDatabaseName("OldLog");
             t.SetTableName(tblLogRel);
             t.DeleteTable();
         },
         [](DatabaseUpgrade& f) { f.makeOldTable(tblLogRel); }, "The table update did not complete"},
        {"the rules conditions cannot be converted",
         [](DatabaseUpgrade& f) {
             // Without the MasterFld column the names in the conditions cannot be converted, so
             // this failure comes from the rules step and not from a missing table. The row gives
             // that step something to work on.
             f.makeOldTable(tblRulesReq, [](TableSpec& s) { s.Fields.removeIf([](auto& x) { return x.Name == "MasterFld"; }); });
             insertRow("OldLog", "RulesReq", {{"TableName", "LOG"}, {"FieldName", "_OWNER"}, {"ID", 1}});
         },
         [](DatabaseUpgrade& f) {
             f.makeOldTable(tblRulesReq);
             // This row leaves MasterFld empty, and the last upgrade in this test has to succeed
             // with it.
             insertRow("OldLog", "RulesReq", {{"TableName", "LOG"}, {"FieldName", "_OWNER"}, {"ID", 1}});
         },
         "The field names kept in the rules"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.breakIt(*this);
        {
            // The block ends the upgrade and its tables before the target folder and the settings
            // are inspected.
            kest::test::ScriptedBoxes boxes;
            boxes.setDefaultAnswer(kest::IdNo);
            auto upgrade = decided();
            EXPECT_FALSE(upgrade->Upgrade(*programState().SystemSettings));
            EXPECT_FALSE(upgrade->Upgraded);
            ASSERT_FALSE(boxes.shown().isEmpty());
            // The failure is looked for in the last box, because the mixed case question may have
            // been shown before it.
            EXPECT_EQ(boxes.shown().last().caption, "Update Failed");
            EXPECT_TRUE(boxes.shown().last().text.contains(c.message)) << boxes.shown().last().text.toStdString();
        }
        EXPECT_EQ(targetTables(), QStringList());
        EXPECT_EQ(levelSettings(), QStringList({"0", "Status=2,Project=1", ""}));
        // The repair must come before the next case, which would otherwise stop at the earlier
        // damage and show the wrong message.
        c.mend(*this);
    }
    // This run follows two failed ones in the same folders, so it also shows that what they did
    // does not stand in the way of a later success.
    kest::test::ScriptedBoxes boxes;
    boxes.setDefaultAnswer(kest::IdNo);
    auto upgrade = decided();
    EXPECT_TRUE(upgrade->Upgrade(*programState().SystemSettings));
    EXPECT_EQ(levelSettings()[0], "1");
}

// An upgrade let go of while a table cannot be closed (its server gone)
// says so once and ends; nothing leaves its destructor.
TEST_F(DatabaseUpgrade, ATableThatCannotBeClosedIsReportedWhenTheUpgradeGoes)
{
    kest::test::ScriptedBoxes boxes;
    boxes.setDefaultAnswer(kest::IdOk);
    {
        auto upgrade = decided();
        // Opened after the upgrade has taken hold of it, so that the upgrade's destructor finds an
        // active table to close.
        people_.Open();
        // The exception is raised while the destructor runs. If it got out, the program would end
        // through std::terminate, so it has to be caught there and shown as a message.
        people_.BeforeClose = [](TDataSet&) {
            throw EDBEngineError(kest::db::errc::EngineError, QStringLiteral("server closed the connection"));
        };
    }
    // Taken away so that the Close at the end, and the table's own destructor, do not throw again.
    people_.BeforeClose = nullptr;
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown().first().text.contains(QLatin1String("server closed the connection")))
        << boxes.shown().first().text.toStdString();
    EXPECT_TRUE(people_.Active()) << "the table that failed is left as it was";
    people_.Close();
}

// The next start at level 1 looks for the database in [Settings]
// DatabasePath ("Database" when missing): a target elsewhere is written there.
TEST_F(DatabaseUpgrade, TargetOutsideTheDefaultFolderIsRecorded)
{
    // The default folder comes first, while the settings still have no DatabasePath, and must
    // leave it empty. The second target is recorded relative to the server folder, with forward
    // slashes.
    const struct {
        const char* target;
        const char* path;
    } cases[] = {{"Database", ""}, {"Data/Database", "Data/Database"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // The round before left level 1 in the file. The old folders need no such reset, since an
        // upgrade does not change them.
        TIniMemo(folder_.file("KestSys.ini")).WriteInteger("Settings", "DatabaseLevel", 0);
        programState().DatabaseDir = folder_.file(c.target);
        kest::test::ScriptedBoxes boxes;
        boxes.setDefaultAnswer(kest::IdNo);
        auto upgrade = decided();
        ASSERT_TRUE(upgrade->Upgrade(*programState().SystemSettings));
        EXPECT_EQ(TIniMemo(folder_.file("KestSys.ini")).ReadString("Settings", "DatabasePath"), c.path);
    }
}

TEST_F(DatabaseUpgrade, OnlyAnAdminOrSystemUserMayUpgrade)
{
    auto upgrade = decided();
    // "admin " passes because case and trailing blanks in the name do not count. BOB and OLDADMIN
    // give their right passwords, so it is the User group and the inactive mark that refuse them.
    const struct {
        const char* user;
        const char* password;
        bool allowed;
    } cases[] = {
        {"ADMIN", "secret", true}, {"admin ", "secret", true}, {"ADMIN", "wrong", false},
        {"BOB", "bob", false},     {"OLDADMIN", "old", false},  {"NOBODY", "", false}, {"", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(upgrade->CheckAdminLogin(c.user, c.password), c.allowed) << c.user << "/" << c.password;
    }
    TTable people;
    people.SetDatabaseName("OldLookups");
    people.SetTableName(tblPeople);
    // This comes last because it removes the people the cases above depend on. With nobody in the
    // table no login could ever succeed, so any name is let in.
    people.EmptyTable();
    EXPECT_TRUE(upgrade->CheckAdminLogin("ANYONE", "")) << "a site without people";
}

// The check the People table's first opening runs, through the dialog.
TEST_F(DatabaseUpgrade, CheckShowsTheDialogOnlyAtLevelZero)
{
    people_.SetTableName(tblPeople);
    people_.SetDatabaseName(LogDatabaseName);
    sharedLookupCache() = nullptr;
    // Without the lookup cache every table would be looked for with the
    // work-request tables; the cache of a real start knows the lookups.
    auto cache = std::make_unique<TQuorLookupCache>();
    for (const QString& t : kest::levelZeroTables()) {
        if (kest::levelZeroFolder(t) == "Lookups") {
            // Registering just the lookup tables is enough: a table the cache does not know is
            // looked for with the work-request tables.
            cache->RegisterTable(t, t, QString(), nullptr, 0);
        }
    }
    sharedLookupCache() = std::move(cache);

    {
        // A People table of the current structure at level 1: nothing to do.
        QDir(folder_.path()).mkpath("Current");
        TDatabase current;
        current.SetDatabaseName("Current");
        current.SetDirectory(folder_.file("Current"));
        current.CreateDatabase(kest::db::JournalMode::WriteAhead);
        kest::createTable(current, kest::currentStructure(tblPeople));
        // The level alone decides here. No dialog is scripted in this block, and the table must
        // keep the database name it came with.
        programState().DatabaseLevel = 1;
        TTable people;
        people.SetDatabaseName("Current");
        people.SetTableName(tblPeople);
        EXPECT_EQ(CheckDatabaseUpgrade(nullptr, nullptr, people), kest::NoUpgradeNeeded) << "no dialog at level 1";
        EXPECT_EQ(people.DatabaseName(), "Current");
    }

    programState().DatabaseLevel = 0;
    {
        kest::test::ScriptedDialogs dialogs;
        // The function plays the user while the dialog is up, and what it returns stands for the
        // dialog's result. Rejected leads to NotUpgraded below.
        dialogs.then([](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Upgrade Database");
            // Backup starts the database utility on its backup page and
            // leaves the dialog open; a utility that cannot start is told.
            kest::test::ProgramStartRecorder starts;
            d.findChild<QPushButton*>("BackupBtn")->click();
            EXPECT_EQ(d.result(), 0);
            EXPECT_TRUE(d.findChild<QPushButton*>("UpdateButton")->isEnabled());
            EXPECT_EQ(starts.starts().size(), 1);
            // The guard is needed because EXPECT_EQ does not stop, and a fatal ASSERT cannot be
            // used in a lambda that returns int. Without it an empty list would be indexed.
            if (!starts.starts().isEmpty()) {
                EXPECT_EQ(starts.starts()[0].arguments.mid(4), QStringList({"/T", "1"}));
            }
            // This recorder makes the start fail, so the second click on Backup must lead to
            // exactly one message.
            kest::test::ProgramStartRecorder failing(false);
            kest::test::ScriptedBoxes boxes;
            d.findChild<QPushButton*>("BackupBtn")->click();
            EXPECT_EQ(boxes.shown().size(), 1);
            return int(QDialog::Rejected);
        });
        EXPECT_EQ(CheckDatabaseUpgrade(nullptr, nullptr, people_), kest::NotUpgraded);
        EXPECT_EQ(targetTables(), QStringList()) << "Cancel changes no table";
        EXPECT_EQ(programState().DatabaseLevel, 0);
    }
    {
        kest::test::ScriptedBoxes boxes;
        boxes.setDefaultAnswer(kest::IdNo);
        kest::test::ScriptedDialogs dialogs;
        // Both logins are tried in the same dialog: after the refusal of BOB it has to stay
        // usable, and the second click with ADMIN then sets the result that is returned.
        dialogs.then([](QDialog& d) {
            d.findChild<QLineEdit*>("UserEdit")->setText("BOB");
            d.findChild<QLineEdit*>("PasswordEdit")->setText("bob");
            d.findChild<QPushButton*>("UpdateButton")->click();
            EXPECT_FALSE(d.isHidden() && d.result() == QDialog::Accepted) << "a User may not upgrade";
            EXPECT_TRUE(d.findChild<QPushButton*>("UpdateButton")->isEnabled());
            d.findChild<QLineEdit*>("UserEdit")->setText("ADMIN");
            d.findChild<QLineEdit*>("PasswordEdit")->setText("secret");
            d.findChild<QPushButton*>("UpdateButton")->click();
            return d.result();
        });
        EXPECT_EQ(CheckDatabaseUpgrade(nullptr, nullptr, people_), kest::Upgraded);
        EXPECT_EQ(programState().DatabaseLevel, 1);
        // The first box is the refusal of BOB and the last the completion message. The count is a
        // minimum because the mixed case question may come between them.
        ASSERT_GE(boxes.shown().size(), 2);
        EXPECT_EQ(boxes.shown().first().caption, "Upgrade Database");
        EXPECT_EQ(boxes.shown().last().caption, "Update Complete");
    }
    EXPECT_EQ(levelSettings()[0], "1");
    // The cache is shared by the whole program and would otherwise still be there for the tests
    // that follow.
    sharedLookupCache().reset();
}

kest::test::ScriptedDialogs::Step clickUpgrade(const QString& user, const QString& password)
{
    // The name and password are captured by value, because the step runs later, when the strings
    // passed to clickUpgrade may be gone.
    return [user, password](QDialog& d) {
        d.findChild<QLineEdit*>("UserEdit")->setText(user);
        d.findChild<QLineEdit*>("PasswordEdit")->setText(password);
        d.findChild<QPushButton*>("UpdateButton")->click();
        return d.result();
    };
}

// The client started on an old server: a refused upgrade ends it and
// changes nothing, so the next start offers the upgrade again; an upgrade
// leaves the client working on the new database.
TEST(DatabaseUpgradeStart, OldServerIsUpgradedAtTheFirstPeopleOpen)
{
    kest::test::ClientFixture client;
    // The old server must be in place before start, which takes the level from its settings; the
    // assertion after it confirms level 0.
    kest::test::makeLevelZeroServer(client.serverDir());
    client.start();
    ASSERT_EQ(programState().DatabaseLevel, 0);
    {
        kest::test::ScriptedDialogs dialogs;
        dialogs.then([](QDialog&) { return int(QDialog::Rejected); });
        // Lets the end of the program arrive as a HaltRequested exception, so the test can go on
        // and check the exit code.
        kest::test::ExpectHalt expectHalt;
        try {
            (void)OpenPeopleTable();
            ADD_FAILURE() << "the program did not end";
        } catch (const kest::test::HaltRequested& h) {
            EXPECT_EQ(h.exitCode, 1);
        }
        EXPECT_EQ(dialogs.shownCount(), 1);
    }
    // The client is stopped before the files are checked, and the second start then has to find
    // the old server as it was.
    client.stop();
    EXPECT_FALSE(QFileInfo::exists(QDir(client.serverDir()).filePath("Database/kestdata.sqlite")));
    EXPECT_EQ(TIniMemo(client.settingsFile()).ReadString("Settings", "DatabaseLevel"), "0");

    client.start();
    ASSERT_EQ(programState().DatabaseLevel, 0);
    kest::test::ScriptedBoxes boxes;
    boxes.setDefaultAnswer(kest::IdNo);
    kest::test::ScriptedDialogs dialogs;
    dialogs.then(clickUpgrade("ADMIN", "secret"));
    ASSERT_TRUE(OpenPeopleTable());
    EXPECT_EQ(dialogs.shownCount(), 1);
    EXPECT_EQ(programState().DatabaseLevel, 1);
    ASSERT_NE(clientState().MainDatabase, nullptr);
    EXPECT_EQ(QFileInfo(clientState().MainDatabase->Directory()).canonicalFilePath(),
              QFileInfo(QDir(client.serverDir()).filePath("Database")).canonicalFilePath());
    TFilterTable& people = *programState().LoginInfo.PeopleTable;
    // People was a lookup table on the old server. After the upgrade it is read from the same
    // database as the work requests.
    EXPECT_EQ(people.DatabaseName(), LogDatabaseName);
    ASSERT_TRUE(people.Active());
    EXPECT_EQ(people.FieldByName(fld_Name)->AsString(), "ADMIN");
    // FindField gives null for a missing field where FieldByName would raise an error, so a
    // missing column shows up as a failed check.
    EXPECT_NE(people.FindField(fld_Password_Hash), nullptr);
    TIniMemo ini(client.settingsFile());
    EXPECT_EQ(ini.ReadString("Settings", "DatabaseLevel"), "1");
    EXPECT_EQ(ini.ReadString("TableInfo", "Status"), "2");
    // An index of -1 means that the section itself is gone and not merely empty.
    EXPECT_EQ(ini.FindSection("TableAccess"), -1);
}

} // namespace
