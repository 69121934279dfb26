/*
 * Checks the shared dictionary of table, column and index names and the log form layout built on
 * it. Conversion gives a name its SQL column form, for instance by moving a leading underscore to
 * the end, and ApplySQLFieldNames does this to the global names and builds the form lists from
 * them. Those names and lists are mutable globals, so cases overwrite them freely and rely on the
 * seam reset to restore them. The layout cases apply the conversion first, because the default
 * columns they compare with come from that call.
 */
#include "data/settings/IniMemo.h"
#include "data/tables/KestDB.h"
#include "data/tables/SQLNames.h"
#include "platform/sys/Seams.h"
#include "tests/support/TestSeams.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Every case starts and ends with the names as declared (the seam reset
// puts them back).
class DataDictionary : public ::testing::Test {};

// The function returns void because ASSERT_TRUE needs that, and a failed assertion leaves only
// this function, not the calling test. The file is closed when f goes out of scope, so the text is
// on disk before a caller reads it.
void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

TEST_F(DataDictionary, ApplyConvertsFieldsAndIndexesButNotTablesOrFixedNames)
{
    ApplySQLFieldNames();
    // Different constants may end on one column form, as the three ID names do, because they
    // belong to different tables. Table names, names that already end in an underscore and the
    // bases for numbered custom fields stay as they are.
    const struct { const QString& value; const char* expected; } cases[] = {
        {fld_First_Name, "First_Name_"}, {fld_Perm, "Perm_"}, {fldDefault, "Default_Value_"},
        {fld_ID, "ID_"}, {fldID, "ID_"}, {fldLogAtt_ID, "ID_"}, {fldLogCmt_UPDATED_BY, "UPDATED_BY_"},
        {fldConn_last, "Conn_last_"}, {fld_Tab_Settings, "Tab_Settings_"}, {idx_ALL_IDX, "ALL_IDX_"},
        {idx_CHANGE_IDX, "CHANGE_IDX_"},
        {tblLog, "Log"}, {tblRevTable, "RevTable"}, {tblLookups, "Lookups"},
        {fldName_, "Name_"}, {fldTable_, "Table_"}, {customText, "Text"}, {customMarker, "Marker"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value, c.expected);
    }
}

TEST_F(DataDictionary, TheSeamResetPutsTheProgramsStartingNamesBack)
{
    // Names, lists, the database name and the switch are all changed first, so that one reset has
    // to restore each kind of state.
    ApplySQLFieldNames();
    tblPeople = QStringLiteral("Staff");
    AllTables.clear();
    LogFormFields << fld_Title;
    LogDatabaseName = QStringLiteral("Work");
    UseSQLFieldNames = false;

    kest::resetSeams();

    for (const kest::DictionaryName& name : kest::dictionaryNames()) {
        EXPECT_EQ(*name.value, name.declared);
    }
    EXPECT_TRUE(UseSQLFieldNames);
    EXPECT_TRUE(AllTables.contains(tblPeople));
    EXPECT_TRUE(LogFormFields.isEmpty());
    EXPECT_TRUE(LogDatabaseName.isEmpty());
}

TEST_F(DataDictionary, EveryNameIsStableUnderASecondConversion)
{
    ApplySQLFieldNames();
    for (const kest::DictionaryName& name : kest::dictionaryNames()) {
        // Tables and custom bases keep their declared text when the names are applied, so the rule
        // that a converted name converts to itself does not concern them.
        if (name.kind == kest::DictionaryName::Table || name.kind == kest::DictionaryName::CustomBase) {
            continue;
        }
        EXPECT_EQ(SQLColumnName(*name.value), *name.value) << name.declared.toStdString();
    }
    // Applying once more changes nothing either.
    QStringList before;
    // The texts are copied, because name.value points at the live global and would show the new
    // text after the second call.
    for (const kest::DictionaryName& name : kest::dictionaryNames()) {
        before.append(*name.value);
    }
    ApplySQLFieldNames();
    QStringList after;
    for (const kest::DictionaryName& name : kest::dictionaryNames()) {
        after.append(*name.value);
    }
    EXPECT_EQ(after, before);
}

TEST_F(DataDictionary, ColumnFormsAreSharedOnlyByOneNameDeclaredTwice)
{
    // Across the whole dictionary two constants may end on one column form
    // only when they name the same column in different tables: the same
    // declared text, or the Rules group's plain name beside the underscored one.
    ApplySQLFieldNames();
    // Both members of a pair end on the same column: "ID" and "_ID" each give "ID_".
    const QList<QPair<QString, QString>> sharedOnPurpose{{"ID", "_ID"}, {"Relation", "_Relation"}, {"Type", "_Type"}};
    const auto& names = kest::dictionaryNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Starting at i + 1 visits each pair once and never compares a name with itself.
        for (qsizetype j = i + 1; j < names.size(); ++j) {
            // Case is ignored because column names differing only in case would still collide in
            // SQL.
            if (!names[i].converted() || !names[j].converted()
                || names[i].value->compare(*names[j].value, Qt::CaseInsensitive) != 0) {
                continue;
            }
            const QString a = names[i].declared, b = names[j].declared;
            const bool sameDeclared = a.compare(b, Qt::CaseInsensitive) == 0;
            // Which of the two names comes first depends on dictionary order, so the pair is
            // looked up both ways round.
            EXPECT_TRUE(sameDeclared || sharedOnPurpose.contains({a, b}) || sharedOnPurpose.contains({b, a}))
                << a.toStdString() << " and " << b.toStdString() << " both give " << names[i].value->toStdString();
        }
    }
}

TEST_F(DataDictionary, SwitchOffLeavesNamesAlone)
{
    UseSQLFieldNames = false;
    QString name = "_Title";
    ConvertFieldName(name);
    EXPECT_EQ(name, "_Title");
    QStringList pairs{"_Title=60"};
    ConvertFieldNameValues(pairs);
    EXPECT_EQ(pairs, QStringList{"_Title=60"});
    // With the switch off, even the call that converts the whole dictionary must leave the globals
    // alone.
    ApplySQLFieldNames();
    EXPECT_EQ(fld_Title, "_Title");
}

TEST_F(DataDictionary, ListConversions)
{
    // The plain name Perm becomes User_Perm_, which keeps it apart from the Perm_ column of
    // fld_Perm. Name_ already has the column form and stays.
    QStringList names{"_ID", "Perm", "Name_"};
    ConvertFieldNames(names);
    EXPECT_EQ(names, (QStringList{"ID_", "User_Perm_", "Name_"}));

    // With ":" as separator, "_Title=_Title" contains none and is converted as one name, giving
    // "Title=_Title_". "_A:b:c" is split at the first colon, so only _A changes.
    QStringList pairs{"_Title=_Title", "E-Mail", "_A:b:c", "=x"};
    ConvertFieldNamePairs(pairs, ":");
    EXPECT_EQ(pairs, (QStringList{"Title=_Title_", "Email_", "A_:b:c", "=x_"}));

    // Here the split is at "=" and only the left side is converted, so the value _Title keeps its
    // underscore. An empty name is left empty.
    QStringList values{"_Title=_Title", "Perm=1", "=x"};
    ConvertFieldNameValues(values);
    EXPECT_EQ(values, (QStringList{"Title_=_Title", "User_Perm_=1", "=x"}));
}

TEST_F(DataDictionary, MakeNumberedNames)
{
    const struct { int count; const char* expected; } cases[] = {{0, ""}, {-3, ""}, {1, "Text1_"}, {3, "Text1_,Text2_,Text3_"}};
    for (const auto& c : cases) {
        // The old text shows that the result is overwritten even when the count is zero or
        // negative.
        QString text = "old";
        MakeNumberedNames("Text", ",", "_", text, c.count);
        EXPECT_EQ(text, c.expected) << c.count;
    }
}

TEST_F(DataDictionary, TableListsAreStandardAndSorted)
{
    EXPECT_EQ(AllTables, (QStringList{"Log", "Rules", "RulesReq", "LogAtt", "People", "Project", "Priority", "LogCmt",
                                      "Status", "ExtStat", "Company", "Target", "Product", "LogRel", "ReqType",
                                      "LogChg", "SysInfo", "Login", "RevTable"}));
    EXPECT_EQ(UserTables.size(), 10);
    EXPECT_EQ(UserTables.first(), "Table1");
    EXPECT_EQ(UserTables.last(), "Table10");
    // The sort is by text and not by number, so Table10 comes between Table1 and Table2.
    EXPECT_EQ(LookupTables, (QStringList{"Company", "ExtStat", "People", "Priority", "Product", "Project", "ReqType",
                                         "Status", "Table1", "Table10", "Table2", "Table3", "Table4", "Table5",
                                         "Table6", "Table7", "Table8", "Table9", "Target"}));
    // The lists hold copies of the names taken earlier, so changing the global afterwards does not
    // alter them.
    tblPriority = "Prio";   // a site rename does not reach the standard lists
    EXPECT_TRUE(LookupTables.contains("Priority"));
    EXPECT_TRUE(AllTables.contains("Priority"));
}

TEST_F(DataDictionary, ApplyBuildsTheFormLists)
{
    ApplySQLFieldNames();
    EXPECT_EQ(LogFormColumns, (QStringList{"status_;ext_status_;ext_ref_id_;customer_",
                                           "product_;target_;project_;nxt_action_",
                                           "author_;co_owner_;owner_;closed_by_",
                                           "req_type_;int_ref_id_;est_effort_"}));
    // Four columns of 4, 4, 4 and 3 fields make 15. The layout list starts with these, so its
    // custom fields begin at position 15 and the other 30 entries run on to marker8_.
    EXPECT_EQ(LogFormFields.size(), 15);
    EXPECT_EQ(LayoutFields.size(), 45);
    EXPECT_EQ(LayoutFields.mid(15, 2), (QStringList{"text1_", "text2_"}));
    EXPECT_EQ(LayoutFields.last(), "marker8_");
    EXPECT_TRUE(LayoutFields.contains("number8_"));
    EXPECT_TRUE(LayoutFields.contains("date4_"));
    EXPECT_EQ(LogFormPairs, (QStringList{"Est_Effort_=Act_Effort_", "Act_Effort_=Est_Effort_"}));
    EXPECT_EQ(FixedLookupFields, "owner_;co_owner_;closed_by_;author_;customer_;status_;target_;priority_");
    // The lists are in lower case, so finding STATUS_ shows that the lookup ignores case.
    EXPECT_TRUE(IsOnLogForm("STATUS_"));
    EXPECT_FALSE(IsOnLogForm("Title_"));
    EXPECT_TRUE(IsLayoutField("Text10_"));
    EXPECT_FALSE(IsLayoutField("Text11_"));
}

TEST_F(DataDictionary, PrimaryIndexName)
{
    EXPECT_EQ(kest::primaryIndexName("LogCmt"), "LOGCMT_PRIMARY");
}

TEST_F(DataDictionary, LogFormLayoutReadsOnlyAWellFormedSection)
{
    ApplySQLFieldNames();
    const QStringList defaultColumns = LogFormColumns;
    const QStringList defaultFields = LogFormFields;
    // A section is taken only if it has exactly four lines, each with an "=". The keys are not
    // checked, and a value may be empty.
    const struct { const char* name; const char* section; bool taken; } cases[] = {
        {"no section", "", false},
        {"three lines", "[LogForm]\r\nCol0=status_\r\nCol1=owner_\r\nCol2=title_\r\n", false},
        {"five lines", "[LogForm]\r\nCol0=a_\r\nCol1=b_\r\nCol2=c_\r\nCol3=d_\r\nCol4=e_\r\n", false},
        {"line without =", "[LogForm]\r\nCol0=a_\r\nCol1=b_\r\nCol2 c_\r\nCol3=d_\r\n", false},
        {"four lines, any keys", "[LogForm]\r\nCol0=STATUS_; owner_\r\nx=title_ \r\nCol2=\r\nCol3=a_;b_\r\n", true},
    };
    for (const auto& c : cases) {
        kest::test::TempFolder dir;
        // The Settings section follows directly, so the three-line case would wrongly reach four
        // if reading ran past the end of LogForm.
        writeFile(dir.file("KestSys.ini"), QByteArray(c.section) + "[Settings]\r\nDatabaseLevel=1\r\n");
        TIniMemo settings(dir.file("KestSys.ini"));
        // The defaults are put back for each case, so a rejected section can be seen to leave both
        // lists untouched.
        LogFormColumns = defaultColumns;
        LogFormFields = defaultFields;
        LoadLogFormLayout(settings);
        if (c.taken) {
            // Columns keep their text exactly, spaces and case included. The field list is split
            // at semicolons, trimmed and lower-cased, and the empty third column adds nothing to
            // it.
            EXPECT_EQ(LogFormColumns, (QStringList{"STATUS_; owner_", "title_ ", "", "a_;b_"})) << c.name;
            EXPECT_EQ(LogFormFields, (QStringList{"status_", "owner_", "title_", "a_", "b_"})) << c.name;
        } else {
            EXPECT_EQ(LogFormColumns, defaultColumns) << c.name;
            EXPECT_EQ(LogFormFields, defaultFields) << c.name;
        }
    }
}

TEST_F(DataDictionary, LogFormLayoutSavesFourColumnsOnly)
{
    ApplySQLFieldNames();
    kest::test::TempFolder dir;
    const QString path = dir.file("KestSys.ini");
    {
        TIniMemo settings(path);
        // With only three columns left, saving must write nothing, so the file is not even
        // created.
        LogFormColumns.removeLast();
        SaveLogFormLayout(settings);
        EXPECT_FALSE(QFile::exists(path));
    }
    TIniMemo settings(path);
    LogFormColumns = QStringList{"a_;b_", "c_", "d_", "e_"};
    SaveLogFormLayout(settings);
    // Both lists are emptied so that the values compared below can only come from the load, which
    // also rebuilds the field list from the columns.
    LogFormColumns.clear();
    LogFormFields.clear();
    LoadLogFormLayout(settings);
    EXPECT_EQ(LogFormColumns, (QStringList{"a_;b_", "c_", "d_", "e_"}));
    EXPECT_EQ(LogFormFields, (QStringList{"a_", "b_", "c_", "d_", "e_"}));
    // The keys count from zero, so the fourth column is stored under Col3.
    EXPECT_EQ(settings.ReadString("LogForm", "Col3"), "e_");
}
