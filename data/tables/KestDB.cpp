/*
 * Defines the program's table, field and index names as global strings and derives the log form's
 * lists from them. ApplySQLFieldNames converts the field and index names and fills the lists with
 * the standard layout; LoadLogFormLayout comes after it, since it would otherwise be overwritten.
 * Code elsewhere reads the globals directly, so a change of name reaches it at the next read, but
 * the lists hold copies. DeclaredNamesScope brings back the declared field and index names for a
 * while, and restoreDeclaredNames resets names and lists altogether.
 */
#include "KestDB.h"

#include "data/services/DataSeams.h"
#include "data/services/GeneralUtils.h"
#include "data/settings/IniMemo.h"
#include "data/settings/ProgramState.h"
#include "data/tables/LogFormDefault.h"
#include "data/tables/SQLNames.h"
#include "platform/sys/Seams.h"

#include <algorithm>

// Each list gives the constant and its declared text; the definitions and
// the walkable registry below are made from the same lists, so a name cannot
// be defined without being converted and restored with the rest.
#define KEST_TABLES(X)                                                                                        \
    X(tblPeople, "People") X(tblLog, "Log") X(tblRules, "Rules") X(tblRulesReq, "RulesReq")                   \
    X(tblLogAtt, "LogAtt") X(tblProject, "Project") X(tblPriority, "Priority") X(tblLogCmt, "LogCmt")         \
    X(tblStatus, "Status") X(tblExtStat, "ExtStat") X(tblCompany, "Company") X(tblTarget, "Target")           \
    X(tblProduct, "Product") X(tblLogRel, "LogRel") X(tblReqType, "ReqType") X(tblLogChg, "LogChg")           \
    X(tblSysInfo, "SysInfo") X(tblLogin, "Login") X(tblRevTable, "RevTable") X(tblLookups, "Lookups")

// Some texts occur under two identifiers, such as "_ID" for fld_ID and fldLogAtt_ID. They are
// separate strings, so one can be renamed without the other.
#define KEST_FIELDS(X)                                                                                        \
    X(fldTableName, "TableName") X(fldFieldName, "FieldName") X(fldFlags, "Flags")                            \
    X(fldMasterFld, "MasterFld") X(fldType, "Type") X(fldValue, "Value") X(fldRequired, "Required")           \
    X(fldCalendar, "Calendar") X(fldRelation, "Relation") X(fldID, "ID") X(fldProtected, "Protected")         \
    X(fldCharCase, "CharCase") X(fldLookupTab, "LookupTab") X(fldDefault, "Default")                          \
    X(fldCurrentLabel, "CurrentLabel") X(fldLabel, "Label") X(fldHint, "Hint") X(fldHelp, "Help")             \
    X(fld_First_Name, "_First_Name") X(fld_Last_Name, "_Last_Name") X(fld_Net_Login, "_Net_Login")            \
    X(fld_Default_Project, "_Default_Project") X(fld_Perm, "_Perm") X(fld_Access_ID, "_Access_ID")            \
    X(fld_Password, "_Password") X(fld_Email, "_Email") X(fld_Profile, "_Profile")                            \
    X(fld_Profile_Info, "_Profile_Info") X(fld_Profile_Type, "_Profile_Type") X(fld_User_Type, "_User_Type")  \
    X(fld_Tab_Settings, "_Tab_Settings") X(fld_Settings, "_Settings") X(fld_Password_Hash, "_Password_Hash")  \
    X(fld_ID, "_ID") X(fld_Title, "_Title") X(fld_PRIORITY, "_PRIORITY") X(fld_Resolution, "_Resolution")     \
    X(fld_Res_Author, "_Res_Author") X(fld_Res_Update, "_Res_Update") X(fld_DESCRIPTION, "_DESCRIPTION")      \
    X(fld_DESC_AUTHOR, "_DESC_AUTHOR") X(fld_DESC_DATE, "_DESC_DATE") X(fld_Discuss, "_Discuss")              \
    X(fld_Discuss_Cmt, "_Discuss_Cmt") X(fld_Nxt_Action, "_Nxt_Action") X(fld_Due_Date, "_Due_Date")          \
    X(fld_OTHER_ID, "_OTHER_ID") X(fld_Relation, "_Relation") X(fld_UPDATED, "_UPDATED")                      \
    X(fld_UPDATED_BY, "_UPDATED_BY") X(fld_DISCUSS_BY, "_DISCUSS_BY") X(fld_CLOSE_DATE, "_CLOSE_DATE")        \
    X(fld_CLOSED_BY, "_CLOSED_BY") X(fld_OPEN_DATE, "_OPEN_DATE") X(fld_CREATE_DATE, "_CREATE_DATE")          \
    X(fld_Days_Open, "_Days_Open") X(fld_Days_Overdue, "_Days_Overdue") X(fld_Days_LEFT, "_Days_LEFT")        \
    X(fld_OVERDUE, "_OVERDUE") X(fld_ROOT, "_ROOT") X(fld_Children, "_Children")                              \
    X(fld_Tot_Est_Effort, "_Tot_Est_Effort") X(fld_Tot_Act_Effort, "_Tot_Act_Effort")                         \
    X(fld_Tot_Rem_Effort, "_Tot_Rem_Effort") X(fld_Rem_Effort, "_Rem_Effort") X(fld_Action, "_Action")        \
    X(fld_OWNER, "_OWNER") X(fld_CO_OWNER, "_CO_OWNER") X(fld_AUTHOR, "_AUTHOR") X(fld_Approved, "_Approved") \
    X(fld_Approve_By, "_Approve_By") X(fld_STATUS, "_STATUS") X(fld_Int_Ref_ID, "_Int_Ref_ID")                \
    X(fld_Ext_Ref_ID, "_Ext_Ref_ID") X(fld_Ext_Status, "_Ext_Status") X(fld_Est_Effort, "_Est_Effort")        \
    X(fld_Act_Effort, "_Act_Effort") X(fld_Target, "_Target") X(fld_Target_Date, "_Target_Date")              \
    X(fld_Current_User, "_Current_User") X(fld_Customer, "_Customer") X(fld_Product, "_Product")              \
    X(fld_Req_Type, "_Req_Type") X(fld_Flag_Names, "_Flag_Names") X(fld_Project, "_Project")                  \
    X(fld_Comment_Type, "_Comment_Type") X(fld_Comment_Date, "_Comment_Date") X(fld_Comments, "_Comments")    \
    X(fld_COMMENT_ID, "_COMMENT_ID") X(fldLogCmt_UPDATED_BY, "_UPDATED_BY")                                   \
    X(fld_Recipients, "_Recipients") X(fld_Note_ID, "_Note_ID") X(fld_Delivery_Date, "_Delivery_Date")        \
    X(fld_Flag, "_Flag") X(fld_Flag_Cmt, "_Flag_Cmt") X(fld_Flagged_By, "_Flagged_By")                        \
    X(fld_Check_Cmt, "_Check_Cmt") X(fldConnected, "Connected") X(fldConn_last, "Conn_last")                  \
    X(fldConn_Time, "Conn_Time") X(fldConnects, "Connects") X(fld_Change_Info, "_Change_Info")                \
    X(fld_Change_Id, "_Change_Id") X(fldLogAtt_ID, "_ID") X(fld_Attach_ID, "_Attach_ID")                      \
    X(fld_Attach_Date, "_Attach_Date") X(fld_Updated_By, "_Updated_By") X(fld_Name, "_Name")                  \
    X(fld_Type, "_Type") X(fld_Object, "_Object") X(fld_Type_Desc, "_Type_Desc")                              \
    X(fld_Rel_Title, "_Rel_Title") X(fld_Inactive, "_Inactive")

#define KEST_INDEXES(X)                                                                                       \
    X(idx_ALL_IDX, "_ALL_IDX") X(idx_OWNER_IDX, "_OWNER_IDX") X(idx_COWNER_IDX, "_COWNER_IDX")                \
    X(idx_CLOSER_IDX, "_CLOSER_IDX") X(idx_PRI_IDX, "_PRI_IDX") X(idx_CHANGE_IDX, "_CHANGE_IDX")

// Defined as constants and left out of mutableNames, so neither conversion nor restoring touches
// them; they appear only in dictionaryNames.
#define KEST_FIXED_COLUMNS(X)                                                                                 \
    X(fldName_, "Name_") X(fldRevision_, "Revision_") X(fldInfo_, "Info_") X(fldTable_, "Table_")             \
    X(fldField_, "Field_") X(fldDescription_, "Description_") X(fldSort_, "Sort_") X(fldNotes_, "Notes_")

// Stems, not whole column names: ApplySQLFieldNames adds a number and an underscore, which turns
// "Text" into "Text1_".
#define KEST_CUSTOM_BASES(X)                                                                                  \
    X(customText, "Text") X(customNumber, "Number") X(customDate, "Date") X(customMarker, "Marker")

// Not const, because start-up and DeclaredNamesScope write to these strings through the pointers
// in mutableNames.
#define KEST_DEFINE(id, text) QString id = QStringLiteral(text);
#define KEST_DEFINE_CONST(id, text) const QString id = QStringLiteral(text);
KEST_TABLES(KEST_DEFINE)
KEST_FIELDS(KEST_DEFINE)
KEST_INDEXES(KEST_DEFINE)
KEST_FIXED_COLUMNS(KEST_DEFINE_CONST)
KEST_CUSTOM_BASES(KEST_DEFINE_CONST)
#undef KEST_DEFINE
#undef KEST_DEFINE_CONST

namespace {

// The standard table names, from the declared texts so that site renames
// never reach these lists.
QStringList standardAllTables()
{
    // Kept by hand: a table added to KEST_TABLES does not get into this list by itself.
    return {"Log",     "Rules",  "RulesReq", "LogAtt",  "People", "Project", "Priority",
            "LogCmt",  "Status", "ExtStat",  "Company", "Target", "Product", "LogRel",
            "ReqType", "LogChg", "SysInfo",  "Login",   "RevTable"};
}

QStringList standardUserTables()
{
    QStringList tables;
    for (int i = 1; i <= 10; ++i) {
        tables.append(QStringLiteral("Table%1").arg(i));
    }
    return tables;
}

QStringList standardLookupTables()
{
    QStringList tables = QStringList{"Priority", "People", "Project", "Status", "ExtStat",
                                     "Company",  "Target", "Product", "ReqType"} + standardUserTables();
    // Sorted as text without regard to case, so "Table10" stands between "Table1" and "Table2".
    std::sort(tables.begin(), tables.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return tables;
}

} // namespace

// Has to have its final value before ApplySQLFieldNames runs; changing it later does not convert
// names back.
bool UseSQLFieldNames = true;
QString LogDatabaseName;

QStringList AllTables = standardAllTables();
QStringList LookupTables = standardLookupTables();
QStringList UserTables = standardUserTables();
// The names of all four columns in one flat lower-case list, kept in step with LogFormColumns.
QStringList LogFormFields;
// Four strings, one per column of the form, each holding its field names separated by semicolons.
// Empty until ApplySQLFieldNames has run.
QStringList LogFormColumns;
QStringList LayoutFields;
QStringList LogFormPairs;
QString FixedLookupFields;

namespace {

struct MutableName {
    // Points at the global itself, so reading through it gives the current name and writing
    // changes it for the whole program.
    QString* value;
    QString declared;
    bool converted;   // fields and indexes; table names keep their text
};

// Tables, fields and indexes: the names that start-up may change.
const QList<MutableName>& mutableNames()
{
#define KEST_TABLE(id, text) MutableName{&id, QStringLiteral(text), false},
#define KEST_NAME(id, text) MutableName{&id, QStringLiteral(text), true},
    // Built on the first call and never changed, so its order is fixed; DeclaredNamesScope relies
    // on that to match saved texts to names by position.
    static const QList<MutableName> names{KEST_TABLES(KEST_TABLE) KEST_FIELDS(KEST_NAME) KEST_INDEXES(KEST_NAME)};
#undef KEST_TABLE
#undef KEST_NAME
    return names;
}

QStringList lowerCased(const QStringList& list)
{
    QStringList result;
    result.reserve(list.size());
    for (const QString& s : list) {
        result.append(s.toLower());
    }
    return result;
}

} // namespace

// The site's hook comes second and so sees the name already in its SQL form. It runs even when
// UseSQLFieldNames is off.
void ConvertFieldName(QString& Name)
{
    if (UseSQLFieldNames) {
        Name = SQLColumnName(Name);
    }
    if (const auto& site = kest::dataSeams().SiteFieldNameHook) {
        site(Name);
    }
}

void ConvertFieldNames(QStringList& List)
{
    for (QString& name : List) {
        ConvertFieldName(name);
    }
}

void ConvertFieldNamePairs(QStringList& List, const QString& Separator)
{
    if (!UseSQLFieldNames) {
        return;
    }
    for (QString& item : List) {
        // Only the part before the first separator is a field name: in "_Title=A=B" just "_Title"
        // is converted and "=A=B" is put back unchanged.
        const qsizetype at = item.indexOf(Separator);
        if (at < 0) {
            ConvertFieldName(item);
        } else {
            QString name = item.left(at);
            ConvertFieldName(name);
            item = name + item.mid(at);
        }
    }
}

void ConvertFieldNameValues(QStringList& List)
{
    ConvertFieldNamePairs(List, QStringLiteral("="));
}

// Prefix "Text", separator ";", suffix "_" and Count 3 give "Text1_;Text2_;Text3_"; a Count of 0
// gives an empty text. Text is cleared first, so it must not be the same string as one of the
// other arguments.
void MakeNumberedNames(const QString& Prefix, const QString& Separator, const QString& Suffix, QString& Text,
                       int Count)
{
    Text.clear();
    for (int i = 1; i <= Count; ++i) {
        if (i > 1) {
            Text += Separator;
        }
        Text += Prefix + QString::number(i) + Suffix;
    }
}

namespace {

// Built at each call because the names may have changed since the last one. The order matters:
// DefaultLogFormColumns cuts the list into columns by position.
QStringList standardFormFields()
{
    return {fld_STATUS,  fld_Ext_Status, fld_Ext_Ref_ID, fld_Customer, fld_Product,
            fld_Target,  fld_Project,    fld_Nxt_Action, fld_AUTHOR,   fld_CO_OWNER,
            fld_OWNER,   fld_CLOSED_BY,  fld_Req_Type,   fld_Int_Ref_ID, fld_Est_Effort};
}

} // namespace

QStringList DefaultLogFormColumns()
{
    const QStringList standard = standardFormFields();
    QStringList columns;
    for (int column = 0; column < 4; ++column) {
        // The 15 fields fall into columns of 4, 4, 4 and 3; the last starts at index 12 with
        // fld_Req_Type. There is room for one more field, and a seventeenth would be left out of
        // the columns.
        columns.append(standard.mid(column * 4, 4).join(u';').toLower());
    }
    return columns;
}

// Converts the current values, not the declared texts, so a second run would convert names that
// are converted already unless restoreDeclaredNames came between. The lists built below are
// copies: a name changed afterwards does not change in them.
void ApplySQLFieldNames()
{
    // The dictionary's own names; the site's renames of them follow later, field by field.
    for (const MutableName& name : mutableNames()) {
        if (name.converted && UseSQLFieldNames) {
            *name.value = SQLColumnName(*name.value);
        }
    }

    const QStringList standard = standardFormFields();
    QStringList custom;
    const struct { const QString& base; int count; } customs[] = {
        {customText, customTextCount}, {customNumber, customNumberCount},
        {customDate, customDateCount}, {customMarker, customMarkerCount}};
    for (const auto& c : customs) {
        QString text;
        // The line feed only carries the names to the split below. These custom names do not pass
        // through SQLColumnName; they are just put in lower case, as in "text1_".
        MakeNumberedNames(c.base, QStringLiteral("\n"), QStringLiteral("_"), text, c.count);
        custom += text.split(u'\n');
    }
    LayoutFields = lowerCased(standard + custom);
    LogFormColumns = DefaultLogFormColumns();
    // Entered in both directions, so either effort field can be looked up on the left to find its
    // partner.
    LogFormPairs = QStringList{fld_Est_Effort + u'=' + fld_Act_Effort, fld_Act_Effort + u'=' + fld_Est_Effort};
    FixedLookupFields = QStringList{fld_OWNER,    fld_CO_OWNER, fld_CLOSED_BY, fld_AUTHOR,
                                    fld_Customer, fld_STATUS,   fld_Target,    fld_PRIORITY}
                            .join(u';')
                            .toLower();
    LogFormFields = lowerCased(standard);
}

// Takes the stored layout whole or not at all: the new lists are built aside, and a section
// without exactly four lines, or with a line lacking "=", leaves the present layout in force. The
// keys are not looked at, so the order of the lines decides which column is which.
void LoadLogFormLayout(TIniMemo& Settings)
{
    QStringList lines;
    Settings.ReadSectionValues(QStringLiteral("LogForm"), lines);
    if (lines.size() != 4) {
        return;
    }
    QStringList columns;
    for (const QString& line : std::as_const(lines)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) {
            return;
        }
        // Cuts at the first "=", so "Col0=a;b" gives the column "a;b". A line with nothing after
        // the sign stays as an empty column and still counts towards the four.
        columns.append(line.mid(eq + 1));
    }
    QStringList fields;
    for (const QString& column : std::as_const(columns)) {
        QStringList names;
        SplitAddresses(names, column);
        for (const QString& name : std::as_const(names)) {
            // A field name holds no blanks; one typed after a name is not part of it.
            const QString field = name.trimmed().toLower();
            if (!field.isEmpty()) {
                fields.append(field);
            }
        }
    }
    // The columns keep the text as it was stored, while the flat list holds trimmed lower-case
    // names. Both are replaced together, so IsOnLogForm agrees with the columns.
    LogFormColumns = columns;
    LogFormFields = fields;
}

void SaveLogFormLayout(TIniMemo& Settings)
{
    // Tested before the section is erased: with no complete layout in memory, as before
    // ApplySQLFieldNames, the stored one is left alone.
    if (LogFormColumns.size() != 4) {
        return;
    }
    // A section of any other length is ignored by the reader: stray keys go first.
    Settings.EraseSection(QStringLiteral("LogForm"));
    // Written from Col0 to Col3 because LoadLogFormLayout goes by the order of the lines and not
    // by these keys.
    for (int i = 0; i < 4; ++i) {
        Settings.WriteString(QStringLiteral("LogForm"), QStringLiteral("Col%1").arg(i), LogFormColumns.at(i));
    }
}

// Answers for the layout in force, which LoadLogFormLayout may have changed; IsLayoutField instead
// goes by the standard and custom fields, which a stored layout does not alter.
bool IsOnLogForm(const QString& FieldName)
{
    return LogFormFields.contains(FieldName.toLower(), Qt::CaseInsensitive);
}

bool IsLayoutField(const QString& FieldName)
{
    return LayoutFields.contains(FieldName.toLower(), Qt::CaseInsensitive);
}

QStringList PrivatePeopleColumns()
{
    // Made at each call: the names are the dictionary's converted ones.
    return {fld_Password, fld_Password_Hash, fld_Settings, fld_Profile_Info, fld_Profile, fld_Profile_Type};
}

// Compares whole names without regard to case, so the caller passes the bare column name in the
// form the dictionary holds at that moment.
bool IsPrivatePeopleColumn(const QString& FieldName)
{
    return PrivatePeopleColumns().contains(FieldName, Qt::CaseInsensitive);
}

namespace kest {

// "Log" gives "LOG_PRIMARY". The result follows the table name passed in, so a renamed table gets
// a different index name.
QString primaryIndexName(const QString& tableName)
{
    return (tableName + QStringLiteral("_PRIMARY")).toUpper();
}

// Wider than mutableNames, as it also lists the fixed columns and custom bases. Each entry pairs
// the address of the global, and with it the current name, with the declared text, so the two can
// be compared after a conversion or rename.
const QList<DictionaryName>& dictionaryNames()
{
#define KEST_TABLE(id, text) DictionaryName{&id, QStringLiteral(text), DictionaryName::Table},
#define KEST_FIELD(id, text) DictionaryName{&id, QStringLiteral(text), DictionaryName::Field},
#define KEST_INDEX(id, text) DictionaryName{&id, QStringLiteral(text), DictionaryName::Index},
#define KEST_FIXED(id, text) DictionaryName{&id, QStringLiteral(text), DictionaryName::FixedColumn},
#define KEST_BASE(id, text) DictionaryName{&id, QStringLiteral(text), DictionaryName::CustomBase},
    static const QList<DictionaryName> names{KEST_TABLES(KEST_TABLE) KEST_FIELDS(KEST_FIELD) KEST_INDEXES(KEST_INDEX)
                                                 KEST_FIXED_COLUMNS(KEST_FIXED) KEST_CUSTOM_BASES(KEST_BASE)};
#undef KEST_TABLE
#undef KEST_FIELD
#undef KEST_INDEX
#undef KEST_FIXED
#undef KEST_BASE
    return names;
}

namespace {
// The program's seam reset puts the names back too, so that no test case
// leaves its site's names to the next: after the program state's reset
// (registered first here), as the work data it frees still writes by the
// site's names while it closes.
const bool declaredNamesReset = (programState(), addSeamReset(&restoreDeclaredNames), true);
} // namespace

// Resets table names as well, whether or not they are subject to conversion. The form's lists are
// left empty, not refilled, so ApplySQLFieldNames has to run again before the layout is used.
void restoreDeclaredNames()
{
    for (const MutableName& name : mutableNames()) {
        *name.value = name.declared;
    }
    UseSQLFieldNames = true;
    LogDatabaseName.clear();
    AllTables = standardAllTables();
    LookupTables = standardLookupTables();
    UserTables = standardUserTables();
    LogFormFields.clear();
    LogFormColumns.clear();
    LayoutFields.clear();
    LogFormPairs.clear();
    FixedLookupFields.clear();
}

DeclaredNamesScope::DeclaredNamesScope()
{
    for (const MutableName& name : mutableNames()) {
        // Table names are saved too although they are not reset here; this keeps saved_ at one
        // entry per name, in the order of mutableNames.
        saved_.append(*name.value);
        if (name.converted) {
            *name.value = name.declared;
        }
    }
}

// Writes back what each name was when the scope began, so a name changed inside the scope, a
// table's included, loses that change. Nested scopes work as long as the inner one ends first.
DeclaredNamesScope::~DeclaredNamesScope()
{
    qsizetype i = 0;
    for (const MutableName& name : mutableNames()) {
        *name.value = saved_.at(i++);
    }
}

} // namespace kest

// Made at each call so that it gives the names in their current form; a result kept across a
// conversion or a DeclaredNamesScope would hold outdated ones.
QStringList DefaultLogColumns()
{
    return {fld_ID, fld_Title, fld_STATUS, fld_PRIORITY, fld_OWNER, fld_Project, fld_Req_Type, fld_OPEN_DATE};
}
