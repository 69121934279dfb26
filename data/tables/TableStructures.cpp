/*
 * Describes in code the fields and indexes that tables should have, as TableSpec values.
 * currentStructure picks a table by its fixed name and fills in the structure from the shared name
 * variables, so a call after a site's renames returns the renamed tables and columns. A call
 * builds a new value, and nothing is kept between calls. The larger and the repeated structures
 * come from helpers, while the others are written out in place. The order of the fields is the
 * order of the columns, and the primary index stands first.
 */
#include "TableStructures.h"

#include "data/tables/KestDB.h"
#include "platform/sys/Exceptions.h"

#include <QStringList>

namespace kest {

namespace {

// Sizes shared by many tables.
// A People ID. Old databases kept user IDs in 12 to 19 characters, which the
// structure upgrade widens to 20; a new database has the same width, so the
// two never differ.
constexpr int UserIdSize = 20;
constexpr int LookupValueSize = 20; // a value of a lookup table
constexpr int NetLoginSize = 30;    // a login name of the operating system
constexpr int TableNameSize = 30;   // as RevTable's name column
// TableMapper::MaxFieldNameLength is the same 40; raising only that one would let a site choose a
// name too long for the field name columns of Rules and RulesReq.
constexpr int FieldNameSize = 40;   // the longest field name a site may give
constexpr int TitleSize = 60;

FieldSpec f(const QString& name, FieldType type, int size = 0, bool required = false)
{
    return FieldSpec{name, type, size, required};
}

// A column that holds a People user ID.
FieldSpec userId(const QString& name, bool required = false)
{
    return FieldSpec{name, FieldType::String, UserIdSize, required, true};
}

QString joined(std::initializer_list<QString> names)
{
    return QStringList(names).join(u';');
}

// A lookup table: its key, the columns of Lookups, and what the table adds.
TableSpec lookupTable(const QString& table, const QString& key, QList<FieldSpec> extra = {})
{
    TableSpec tableSpec{table, {f(key, FieldType::String, LookupValueSize, true),
                           f(fldDescription_, FieldType::String, TitleSize)}, {}};
    // The extra columns go between the description and the sort column: the Status table reads
    // key, description, fld_Action, sort, notes, inactive. A column moved here changes the order
    // in every table that uses this helper.
    tableSpec.Fields += extra;
    tableSpec.Fields += QList<FieldSpec>{f(fldSort_, FieldType::Float), f(fldNotes_, FieldType::Memo, 10),
                                    f(fld_Inactive, FieldType::Smallint)};
    // The second index sorts by the inactive flag and then by key. It can be unique because it
    // contains the primary key, which is unique alone.
    tableSpec.Indexes = {{QString(), key, idxPrimary | idxUnique | idxCaseInsensitive},
                    {idx_ALL_IDX, joined({fld_Inactive, key}), idxUnique | idxCaseInsensitive}};
    return tableSpec;
}

TableSpec logTable()
{
    TableSpec tableSpec{tblLog, {}, {}};
    // Columns such as fld_PRIORITY, fld_STATUS and fld_Project have the size of the lookup table's
    // key, so a value chosen there fits here. Only the ID is marked as required; a record can be
    // stored with the other columns empty.
    tableSpec.Fields = {
        f(fld_ID, FieldType::Integer, 0, true),
        f(fld_Title, FieldType::String, TitleSize),
        f(fld_PRIORITY, FieldType::String, LookupValueSize),
        f(fld_STATUS, FieldType::String, LookupValueSize),
        f(fld_Ext_Status, FieldType::String, LookupValueSize),
        userId(fld_OWNER),
        userId(fld_CO_OWNER),
        userId(fld_AUTHOR),
        f(fld_Customer, FieldType::String, LookupValueSize),
        f(fld_Product, FieldType::String, LookupValueSize),
        f(fld_Project, FieldType::String, LookupValueSize),
        f(fld_Req_Type, FieldType::String, LookupValueSize),
        f(fld_Target, FieldType::String, LookupValueSize),
        f(fld_Target_Date, FieldType::Date),
        f(fld_Int_Ref_ID, FieldType::String, LookupValueSize),
        f(fld_Ext_Ref_ID, FieldType::String, LookupValueSize),
        f(fld_CREATE_DATE, FieldType::DateTime),
        f(fld_OPEN_DATE, FieldType::DateTime),
        f(fld_Nxt_Action, FieldType::Date),
        f(fld_CLOSE_DATE, FieldType::DateTime),
        userId(fld_CLOSED_BY),
        f(fld_Est_Effort, FieldType::Float),
        f(fld_Act_Effort, FieldType::Float),
        f(fld_DESCRIPTION, FieldType::Memo, 240),
        userId(fld_DESC_AUTHOR),
        f(fld_DESC_DATE, FieldType::DateTime),
        f(fld_Resolution, FieldType::Memo, 240),
        userId(fld_Res_Author),
        f(fld_Res_Update, FieldType::DateTime),
        f(fld_Approved, FieldType::Smallint),
        userId(fld_Approve_By),
        f(fld_UPDATED, FieldType::DateTime),
        userId(fld_UPDATED_BY),
        f(fld_Discuss_Cmt, FieldType::Integer),
        f(fld_Flag_Cmt, FieldType::Integer),
        f(fld_Check_Cmt, FieldType::Integer),
    };
    // The custom fields follow the check field, as the upgrade inserts them.
    const struct { const QString& base; int count; FieldType type; int size; } customs[] = {
        {customText, customTextCount, FieldType::String, 20}, {customDate, customDateCount, FieldType::DateTime, 0},
        {customNumber, customNumberCount, FieldType::Float, 0}, {customMarker, customMarkerCount, FieldType::Smallint, 0}};
    for (const auto& c : customs) {
        // The numbers start at 1 and are followed by an underscore: a base "Text" with a count of
        // 3 would give Text1_, Text2_ and Text3_. The kinds follow one another in the order of the
        // array, all text fields before the first date field.
        for (int i = 1; i <= c.count; ++i) {
            tableSpec.Fields.append(f(c.base + QString::number(i) + u'_', c.type, c.size));
        }
    }
    // Each record set ranges over one person column and the priority (open
    // requests sort between "" and "Z"); the ID makes the order stable.
    tableSpec.Indexes = {
        {QString(), fld_ID, idxPrimary | idxUnique},
        {idx_OWNER_IDX, joined({fld_OWNER, fld_PRIORITY, fld_ID}), idxCaseInsensitive},
        {idx_COWNER_IDX, joined({fld_CO_OWNER, fld_PRIORITY, fld_ID}), idxCaseInsensitive},
        {idx_CLOSER_IDX, joined({fld_CLOSED_BY, fld_PRIORITY, fld_ID}), idxCaseInsensitive},
        {idx_PRI_IDX, joined({fld_PRIORITY, fld_ID}), idxCaseInsensitive},
    };
    return tableSpec;
}

TableSpec peopleTable()
{
    TableSpec tableSpec{tblPeople, {
        userId(fld_Name, true),   // the user ID
        f(fld_First_Name, FieldType::String, 20),
        f(fld_Last_Name, FieldType::String, 30),
        f(fld_Net_Login, FieldType::String, NetLoginSize),
        f(fld_Default_Project, FieldType::String, LookupValueSize),
        f(fld_Perm, FieldType::String, LookupValueSize),
        f(fld_Access_ID, FieldType::Integer),
        f(fld_Password, FieldType::Integer),
        // libsodium's encoded hash text (algorithm, limits, salt and hash)
        // is at most 128 characters.
        f(fld_Password_Hash, FieldType::String, 128),
        f(fld_Email, FieldType::String, 80),
        f(fld_Profile, FieldType::String, 255),
        f(fld_Profile_Info, FieldType::Memo, 1),
        f(fld_Settings, FieldType::Memo, 1),
        f(fld_Profile_Type, FieldType::Smallint),
        f(fld_Inactive, FieldType::Smallint),
    }, {}};
    // The primary key ignores case, so two user IDs that differ only in case cannot both be
    // stored.
    tableSpec.Indexes = {{QString(), fld_Name, idxPrimary | idxUnique | idxCaseInsensitive},
                    {idx_ALL_IDX, joined({fld_Inactive, fld_Name}), idxUnique | idxCaseInsensitive}};
    return tableSpec;
}

} // namespace

// The result points into Fields, so it is valid only while this TableSpec exists and its list is
// unchanged; calling field on the temporary returned by currentStructure leaves a dangling pointer
// once the statement ends. Null when no name matches, with case ignored.
const FieldSpec* TableSpec::field(const QString& name) const
{
    for (const FieldSpec& tableSpec : Fields) {
        if (tableSpec.Name.compare(name, Qt::CaseInsensitive) == 0) {
            return &tableSpec;
        }
    }
    return nullptr;
}

QStringList structuredTables()
{
    // Each name listed here needs its branch in currentStructure, which throws for a name it does
    // not know.
    return AllTables + QStringList{QStringLiteral("Lookups")};
}

TableSpec currentStructure(const QString& tableName)
{
    // Compares with the fixed name and not with variables such as tblLog. If a site calls the
    // table "Requests", the caller still asks for "Log" and gets a structure whose Name is
    // "Requests"; asking for "Requests" ends in the exception below.
    const auto is = [&](const char* name) { return tableName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    using T = FieldType;
    if (is("Log")) {
        return logTable();
    }
    if (is("People")) {
        return peopleTable();
    }
    if (is("Rules")) {
        return {tblRules,
                {f(fldTableName, T::String, TableNameSize, true), f(fldFieldName, T::String, FieldNameSize, true),
                 f(fldFlags, T::Integer), f(fldRequired, T::Smallint), f(fldCalendar, T::Smallint),
                 f(fldProtected, T::Smallint), f(fldCharCase, T::Smallint), f(fldLookupTab, T::String, TableNameSize),
                 f(fldDefault, T::String, TitleSize), f(fldLabel, T::String, FieldNameSize),
                 f(fldHint, T::String, 255), f(fldHelp, T::Memo, 1)},
                {{QString(), joined({fldTableName, fldFieldName}), idxPrimary | idxUnique | idxCaseInsensitive}}};
    }
    // The ID as third part of the key lets one field of a table have several rows, where Rules has
    // one.
    if (is("RulesReq")) {
        return {tblRulesReq,
                {f(fldTableName, T::String, TableNameSize, true), f(fldFieldName, T::String, FieldNameSize, true),
                 f(fldID, T::Integer, 0, true), f(fldMasterFld, T::String, FieldNameSize), f(fldType, T::Smallint),
                 f(fldRelation, T::Smallint), f(fldValue, T::String, TitleSize)},
                {{QString(), joined({fldTableName, fldFieldName, fldID}), idxPrimary | idxUnique | idxCaseInsensitive}}};
    }
    if (is("LogAtt")) {
        return {tblLogAtt,
                {f(fldLogAtt_ID, T::Integer, 0, true), f(fld_Attach_ID, T::Integer, 0, true),
                 f(fld_Attach_Date, T::DateTime), f(fld_Updated_By, T::String, UserIdSize),
                 f(fld_Name, T::String, 255), f(fld_Type, T::Smallint), f(fld_Object, T::Blob, 1)},
                {{QString(), joined({fldLogAtt_ID, fld_Attach_ID}), idxPrimary | idxUnique}}};
    }
    // The key is the pair, so the same comment number may occur under different IDs.
    if (is("LogCmt")) {
        return {tblLogCmt,
                {f(fld_ID, T::Integer, 0, true), f(fld_COMMENT_ID, T::Integer, 0, true), f(fld_Comment_Type, T::Smallint),
                 f(fld_Comment_Date, T::DateTime), f(fldLogCmt_UPDATED_BY, T::String, UserIdSize),
                 f(fld_Comments, T::Memo, 240), f(fld_Recipients, T::Memo, 1)},
                {{QString(), joined({fld_ID, fld_COMMENT_ID}), idxPrimary | idxUnique}}};
    }
    // All three columns form the key: two IDs can be linked by several relations, but by each of
    // them only once.
    if (is("LogRel")) {
        return {tblLogRel,
                {f(fld_ID, T::Integer, 0, true), f(fld_Relation, T::Smallint, 0, true), f(fld_OTHER_ID, T::Integer, 0, true)},
                {{QString(), joined({fld_ID, fld_Relation, fld_OTHER_ID}), idxPrimary | idxUnique}}};
    }
    // The second index makes a change number unique in the whole table, although the primary key
    // alone would let it repeat under another ID.
    if (is("LogChg")) {
        return {tblLogChg,
                {f(fld_ID, T::Integer, 0, true), f(fld_Change_Id, T::Integer, 0, true), f(fld_UPDATED, T::DateTime),
                 f(fld_UPDATED_BY, T::String, UserIdSize), f(fld_Change_Info, T::Memo, 1)},
                {{QString(), joined({fld_ID, fld_Change_Id}), idxPrimary | idxUnique},
                 {idx_CHANGE_IDX, fld_Change_Id, idxUnique}}};
    }
    if (is("SysInfo")) {
        return {tblSysInfo,
                {f(fld_Name, T::String, UserIdSize, true), f(fld_Net_Login, T::String, NetLoginSize),
                 f(fldConnected, T::Integer), f(fldConn_Time, T::DateTime), f(fldConn_last, T::DateTime),
                 f(fldConnects, T::Integer)},
                {{QString(), fld_Name, idxPrimary | idxUnique | idxCaseInsensitive}}};
    }
    // With both names in the key, one login name can go with several user IDs and one user ID with
    // several login names.
    if (is("Login")) {
        return {tblLogin,
                {f(fld_Net_Login, T::String, NetLoginSize, true), f(fld_Name, T::String, UserIdSize, true),
                 f(fldConn_Time, T::DateTime), f(fldConnected, T::Integer)},
                {{QString(), joined({fld_Net_Login, fld_Name}), idxPrimary | idxUnique | idxCaseInsensitive}}};
    }
    if (is("RevTable")) {
        return {tblRevTable,
                {f(fldName_, T::String, TableNameSize, true), f(fldRevision_, T::Float), f(fldInfo_, T::Memo, 1)},
                {{QString(), fldName_, idxPrimary | idxUnique | idxCaseInsensitive}}};
    }
    // The key is the pair of fldTable_ and fldField_, so the same value can stand under several
    // tables. The columns after it are those lookupTable gives when there are no extras.
    if (is("Lookups")) {
        return {tblLookups,
                {f(fldTable_, T::String, 20, true), f(fldField_, T::String, 20, true),
                 f(fldDescription_, T::String, TitleSize), f(fldSort_, T::Float), f(fldNotes_, T::Memo, 10),
                 f(fld_Inactive, T::Smallint)},
                {{QString(), joined({fldTable_, fldField_}), idxPrimary | idxUnique | idxCaseInsensitive},
                 {idx_ALL_IDX, joined({fld_Inactive, fldTable_, fldField_}), idxUnique | idxCaseInsensitive}}};
    }
    // The key uses the same name variable as the column in Log, so renaming that field for a site
    // renames it in both tables.
    if (is("Project")) {
        return lookupTable(tblProject, fld_Project);
    }
    if (is("Priority")) {
        return lookupTable(tblPriority, fld_PRIORITY);
    }
    if (is("Status")) {
        return lookupTable(tblStatus, fld_STATUS, {f(fld_Action, T::Smallint)});
    }
    if (is("ExtStat")) {
        return lookupTable(tblExtStat, fld_Ext_Status);
    }
    if (is("Company")) {
        return lookupTable(tblCompany, fld_Customer);
    }
    if (is("Target")) {
        return lookupTable(tblTarget, fld_Target, {f(fld_Delivery_Date, T::Date)});
    }
    if (is("Product")) {
        return lookupTable(tblProduct, fld_Product);
    }
    if (is("ReqType")) {
        return lookupTable(tblReqType, fld_Req_Type);
    }
    // A wrong name fails at once here; an empty structure would instead look like a table without
    // columns.
    throw ELogicError(QStringLiteral("No structure for table ") + tableName);
}

} // namespace kest
