#include "OldStructure.h"

#include "data/tables/KestDB.h"
#include "platform/sys/Exceptions.h"

namespace kest {

namespace {

// Text columns the upgrade widens to 20 characters were 15 at level 0; the
// user IDs were 16 already (the upgrade widens them to 20 as well).
constexpr int OldShortText = 15;
constexpr int OldUserIdSize = 16;
constexpr int OldTitleSize = 40;

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void removeField(TableSpec& tableSpec, const QString& name)
{
    for (qsizetype i = 0; i < tableSpec.Fields.size(); ++i) {
        if (sameName(tableSpec.Fields[i].Name, name)) {
            tableSpec.Fields.removeAt(i);
            return;
        }
    }
}

bool isCustomField(const QString& name)
{
    for (const QString* base : {&customText, &customNumber, &customDate, &customMarker}) {
        if (name.startsWith(*base, Qt::CaseInsensitive) && name.endsWith(u'_')) {
            bool ok = false;
            name.mid(base->size(), name.size() - base->size() - 1).toInt(&ok);
            if (ok) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

QStringList levelZeroTables()
{
    QStringList tables = AllTables;
    tables.removeIf([](const QString& t) { return sameName(t, tblRevTable); });
    return tables;
}

QString levelZeroFolder(const QString& tableName)
{
    const bool lookups = sameName(tableName, tblPeople) || sameName(tableName, tblProject) ||
                         sameName(tableName, tblPriority) || sameName(tableName, tblStatus) ||
                         sameName(tableName, tblExtStat) || sameName(tableName, tblCompany) ||
                         sameName(tableName, tblTarget) || sameName(tableName, tblProduct) ||
                         sameName(tableName, tblReqType);
    return lookups ? QStringLiteral("Lookups") : QStringLiteral("Log");
}

TableSpec levelZeroStructure(const QString& tableName)
{
    if (!levelZeroTables().contains(tableName, Qt::CaseInsensitive)) {
        throw ELogicError(QStringLiteral("No level-0 structure for table ") + tableName);
    }
    // The current structure under the declared names, taken back step by
    // step through what the upgrade changes.
    DeclaredNamesScope declared;
    TableSpec tableSpec = currentStructure(tableName);
    for (FieldSpec& field : tableSpec.Fields) {
        if (field.Type == FieldType::String && field.Size == 20) {
            field.Size = field.UserId ? OldUserIdSize : OldShortText;
        }
    }
    for (const QString* flag : {&fld_Approved, &fld_Inactive}) {
        if (FieldSpec* field = const_cast<FieldSpec*>(tableSpec.field(*flag))) {
            field->Type = FieldType::Boolean;
        }
    }
    if (sameName(tableName, tblLog)) {
        const_cast<FieldSpec*>(tableSpec.field(fld_Title))->Size = OldTitleSize;
        removeField(tableSpec, fld_Target_Date);
        tableSpec.Fields.removeIf([](const FieldSpec& f) { return isCustomField(f.Name); });
    } else if (sameName(tableName, tblPeople)) {
        removeField(tableSpec, fld_Settings);
        removeField(tableSpec, fld_Password_Hash);
    } else if (sameName(tableName, tblLogAtt)) {
        // Attachments were numbered by the engine and keyed by that number
        // alone, with a single-field index (named after its field) on the
        // request's ID; the upgrade keys them by the request's ID and number.
        const_cast<FieldSpec*>(tableSpec.field(fld_Attach_ID))->Type = FieldType::AutoInc;
        tableSpec.Indexes = {{QString(), fld_Attach_ID, idxPrimary | idxUnique},
                        {fldLogAtt_ID, fldLogAtt_ID, 0}};
    }
    return tableSpec;
}

} // namespace kest
