#pragma once
// The data dictionary: every table, field and index name of the database,
// spelled once. Field and index names start in their declared form (most
// with a leading underscore) and ApplySQLFieldNames turns them, once at
// start-up, into the column form the tables hold; table names are not
// converted. Site renames (TableMapper) may change table and field names
// after that, before any table is opened.
//
// Identifiers: a kind prefix glued to the declared text, so the name stays
// recognisable and legal C++ (a leading "_" + capital is reserved):
// tbl<Table>, fld<declared field>, idx<declared index>. "_ID" is fld_ID and
// "ID" is fldID. A declared text that two tables use as two constants gets
// its table after the prefix (fldLogCmt_UPDATED_BY, fldLogAtt_ID). Names
// that are never converted are const: the RevTable and Lookups columns
// (fldName_ ...) and the custom-field base names (customText ...).

#include <QList>
#include <QString>
#include <QStringList>

class TIniMemo;
class TDataSet;
class TField;
class TTable;

// The conversion switch; the conversion routines do nothing while it is false.
extern bool UseSQLFieldNames;

// The name of the work-request database, set by the shell at start-up.
extern QString LogDatabaseName;

// ---- tables (never converted) ----------------------------------------------
extern QString tblPeople;     // users
extern QString tblLog;        // work requests
extern QString tblRules;      // field rules
extern QString tblRulesReq;   // required-field conditions of the field rules
extern QString tblLogAtt;     // attachments
extern QString tblProject;    // lookup: projects
extern QString tblPriority;   // lookup: priorities
extern QString tblLogCmt;     // notes
extern QString tblStatus;     // lookup: states with their actions
extern QString tblExtStat;    // lookup: external states
extern QString tblCompany;    // lookup: customers
extern QString tblTarget;     // lookup: targets (releases with dates)
extern QString tblProduct;    // lookup: products
extern QString tblLogRel;     // relationships between work requests
extern QString tblReqType;    // lookup: request types
extern QString tblLogChg;     // change history, polled by other clients
extern QString tblSysInfo;    // per-user connection statistics
extern QString tblLogin;      // per network user connection statistics
extern QString tblRevTable;   // revision stamps of tables
extern QString tblLookups;    // small lookup tables side by side, told apart by Table_

// ---- Rules and RulesReq ----------------------------------------------------
extern QString fldTableName, fldFieldName, fldFlags, fldMasterFld, fldType, fldValue, fldRequired,
    fldCalendar, fldRelation, fldID, fldProtected, fldCharCase, fldLookupTab, fldDefault,
    fldCurrentLabel, fldLabel, fldHint, fldHelp;

// ---- People ----------------------------------------------------------------
extern QString fld_First_Name, fld_Last_Name, fld_Net_Login, fld_Default_Project, fld_Perm, fld_Access_ID,
    fld_Password, fld_Email, fld_Profile, fld_Profile_Info, fld_Profile_Type, fld_User_Type,
    fld_Tab_Settings /* calculated */, fld_Settings,
    fld_Password_Hash /* the salted slow hash that replaces the legacy integer hash */;

// ---- Log, and the work-request columns of the note, relation and change tables
extern QString fld_ID, fld_Title, fld_PRIORITY, fld_Resolution, fld_Res_Author, fld_Res_Update,
    fld_DESCRIPTION, fld_DESC_AUTHOR, fld_DESC_DATE, fld_Discuss, fld_Discuss_Cmt, fld_Nxt_Action,
    fld_Due_Date, fld_OTHER_ID, fld_Relation, fld_UPDATED, fld_UPDATED_BY, fld_DISCUSS_BY, fld_CLOSE_DATE,
    fld_CLOSED_BY, fld_OPEN_DATE, fld_CREATE_DATE, fld_Days_Open, fld_Days_Overdue, fld_Days_LEFT,
    fld_OVERDUE, fld_ROOT, fld_Children, fld_Tot_Est_Effort, fld_Tot_Act_Effort, fld_Tot_Rem_Effort,
    fld_Rem_Effort, fld_Action, fld_OWNER, fld_CO_OWNER, fld_AUTHOR, fld_Approved, fld_Approve_By,
    fld_STATUS, fld_Int_Ref_ID, fld_Ext_Ref_ID, fld_Ext_Status, fld_Est_Effort, fld_Act_Effort,
    fld_Target, fld_Target_Date, fld_Current_User, fld_Customer, fld_Product, fld_Req_Type,
    fld_Flag_Names, fld_Project;

// The columns a new server directory gives a work-request view, in order
// (under the dictionary's current names).
QStringList DefaultLogColumns();

// ---- LogCmt, Target, flags -------------------------------------------------
extern QString fld_Comment_Type, fld_Comment_Date, fld_Comments, fld_COMMENT_ID,
    fldLogCmt_UPDATED_BY /* the note's author */, fld_Recipients, fld_Note_ID, fld_Delivery_Date,
    fld_Flag, fld_Flag_Cmt, fld_Flagged_By, fld_Check_Cmt;

// ---- SysInfo, Login, LogChg ------------------------------------------------
extern QString fldConnected, fldConn_last, fldConn_Time, fldConnects, fld_Change_Info, fld_Change_Id;

// ---- LogAtt, LogRel's calculated fields, inactive flag ---------------------
extern QString fldLogAtt_ID, fld_Attach_ID, fld_Attach_Date, fld_Updated_By, fld_Name, fld_Type,
    fld_Object, fld_Type_Desc, fld_Rel_Title, fld_Inactive;

// ---- RevTable and Lookups columns (never converted) ------------------------
extern const QString fldName_, fldRevision_, fldInfo_;
extern const QString fldTable_, fldField_, fldDescription_, fldSort_, fldNotes_;

// ---- indexes ---------------------------------------------------------------
extern QString idx_ALL_IDX;     // lookup tables, People, Lookups: led by the inactive flag
extern QString idx_OWNER_IDX, idx_COWNER_IDX, idx_CLOSER_IDX, idx_PRI_IDX;   // Log
extern QString idx_CHANGE_IDX;  // LogChg

// ---- custom fields of Log: base name, number, "_" (never converted) -------
extern const QString customText, customNumber, customDate, customMarker;
constexpr int customTextCount = 10;
constexpr int customNumberCount = 8;
constexpr int customDateCount = 4;
constexpr int customMarkerCount = 8;

// ---- derived lists ---------------------------------------------------------
// Standard table names, unaffected by site renames.
extern QStringList AllTables;      // Log ... RevTable in dictionary order; not Lookups
extern QStringList LookupTables;   // the tables that can serve as lookup tables, sorted
extern QStringList UserTables;     // Table1 to Table10
// Filled by ApplySQLFieldNames; the form lists change again with LoadLogFormLayout.
extern QStringList LogFormFields;   // lower-case columns placed on the work-request form
extern QStringList LogFormColumns;  // the form's four columns, each ";"-separated
extern QStringList LayoutFields;    // lower-case: the fifteen standard form fields, then the custom fields
extern QStringList LogFormPairs;    // fields sharing one form row, "a=b" both ways
extern QString FixedLookupFields;   // ";"-separated lower-case fields with a fixed lookup table

// Converts every field and index constant in place and builds the form and
// layout lists; called once at start-up, before any table is opened.
void ApplySQLFieldNames();

// Name := its column form (SQLColumnName) while UseSQLFieldNames is true,
// then the site's name for that field (the data seam SiteFieldNameHook), so
// a stored name reaches the column a site renamed.
void ConvertFieldName(QString& Name);
// ConvertFieldName on every item.
void ConvertFieldNames(QStringList& List);
// On every item the part before the first Separator is converted and the
// rest kept; an item without Separator is converted whole.
void ConvertFieldNamePairs(QStringList& List, const QString& Separator);
// ConvertFieldNamePairs with "=".
void ConvertFieldNameValues(QStringList& List);

// Text := Prefix+"1"+Suffix, Separator, Prefix+"2"+Suffix ... up to Count;
// empty when Count is not above 0.
void MakeNumberedNames(const QString& Prefix, const QString& Separator, const QString& Suffix, QString& Text,
                       int Count);

// Reads the form layout from section "LogForm": exactly four lines, each
// "key=fields"; any other count, or a line without "=", keeps the layout.
void LoadLogFormLayout(TIniMemo& Settings);
// Writes LogFormColumns as "Col0".."Col3" of section "LogForm"; nothing
// unless there are exactly four columns.
void SaveLogFormLayout(TIniMemo& Settings);
// Whether the field (case ignored) is placed on the work-request form.
bool IsOnLogForm(const QString& FieldName);
// Whether the field (case ignored) is one the form layout manages.
bool IsLayoutField(const QString& FieldName);
// The People columns private to their person: the password and its hash,
// the per-user settings, and the tab profile (its text, its name and its
// type). Only the log-in, the People editor and the user options read them;
// no view, list, crosstab, lookup cache, template or export of people has
// them, whoever asks.
QStringList PrivatePeopleColumns();
// Whether the People column (case ignored) is one of PrivatePeopleColumns.
bool IsPrivatePeopleColumn(const QString& FieldName);

// ---- routines on data sets ---------------------------------------------------
// The data set's DatabaseName := LogDatabaseName (tables and queries; other
// data sets have no database name and are left alone).
void SetMainDatabaseName(TDataSet& DataSet);
// Use true: the table orders by its primary index. Where the database names
// it (SQL mode: upper-case table name + "_PRIMARY") IndexName takes that
// name; where the primary index is nameless (the engine's own tables)
// IndexName is cleared. Use false: IndexName cleared when set.
void SetPrimaryIndex(TTable& Table, bool Use);
// Every small-integer field of the current record that is null := 0; the
// data set must be in edit or insert state.
void ZeroNullSmallints(TDataSet& DataSet);

// One entry of a field picker: the field's display label and the field.
struct TFieldListEntry {
    QString Label;
    TField* Field = nullptr;
};
// Strings := the fields a picker offers, in field order: fields of the
// types string to date-time and auto-increment whose Size is at most
// MaxSize (every such field when MaxSize is negative), memo fields only
// when MaxSize is -2; never BLOBs, never fields tagged 0x8000 (never
// shown), and layout fields only when they are on the work-request form.
void FillFieldList(TDataSet& DataSet, QList<TFieldListEntry>& Strings, int MaxSize);
// The position of the field named Name (case ignored) in a picker's list, or -1.
int IndexOfFieldEntry(const QList<TFieldListEntry>& Entries, const QString& Name);

namespace kest {

// The name of a table's primary index in SQL mode: "LOGCMT_PRIMARY" for LogCmt.
QString primaryIndexName(const QString& tableName);

// One name of the dictionary, for code that walks all of them.
struct DictionaryName {
    enum Kind { Table, Field, Index, FixedColumn, CustomBase };
    const QString* value;   // the constant as it is now
    QString declared;       // its declared text
    Kind kind;
    bool converted() const { return kind == Field || kind == Index; }
};
// Every table, field, index, fixed column and custom base name, in dictionary order.
const QList<DictionaryName>& dictionaryNames();

// While it lives, the field and index constants hold their declared text
// (the names of a database of the old structure); the names they held
// before, column forms and site renames included, come back after.
class DeclaredNamesScope {
public:
    DeclaredNamesScope();
    ~DeclaredNamesScope();
    DeclaredNamesScope(const DeclaredNamesScope&) = delete;
    DeclaredNamesScope& operator=(const DeclaredNamesScope&) = delete;

private:
    QStringList saved_;
};

// Puts every constant and list back as it was when the program started
// (declared names, standard tables, empty form lists, switch on). The
// program's seam reset runs it.
void restoreDeclaredNames();

} // namespace kest
