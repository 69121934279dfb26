/*
 * Replaces the names in the shared table and field name variables with those a site has set, and
 * applies the site's default column widths. The section with the field renames is named after the
 * current value of tblLog, so it matters whether MapTableNames has run before MapFieldNames.
 * MapFieldNames fills FieldRenameMap, which SiteFieldName and MapFormLayout then read without
 * loading it. Illegal names raise Exception, and variables changed before that keep their new
 * values.
 */
#include "TableMapper.h"

#include "data/settings/IniMemo.h"
#include "data/tables/KestDB.h"
#include "data/tables/TableStructures.h"
#include "platform/db/DisabledControls.h"
#include "platform/db/Driver.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/sys/Exceptions.h"

#include <QRegularExpression>

namespace {

// Names go into SQL unquoted, so a rename must be a plain identifier.
const QString identifierRule =
    QStringLiteral("\r\rA name may hold only letters, digits and underscores and may not begin with a digit.");

// The value of a "name=value" line list for Name (case and surrounding blanks ignored).
bool findValue(const QStringList& lines, const QString& name, QString& value)
{
    // A line is cut at its first "=", so the value may itself contain one. For "Title = Subject"
    // the name is "Title" and the value "Subject". The first line that matches wins, and value is
    // left untouched when none does.
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && line.left(eq).trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
            value = line.mid(eq + 1).trimmed();
            return true;
        }
    }
    return false;
}

} // namespace

TableMapper::TableMapper(TIniMemo& Settings) : settings_(Settings) {}

void TableMapper::MapTableName(QString& Name)
{
    const QString value = settings_.ReadString(QStringLiteral("TableRenames"), Name).trimmed();
    if (value.isEmpty()) {
        return;
    }
    if (!kest::db::isPlainIdentifier(value)) {
        throw Exception(QStringLiteral("Illegal table rename, table: ") + Name + QStringLiteral(" = ") + value +
                        identifierRule);
    }
    Name = value;
}

void TableMapper::MapTableNames()
{
    // Project comes twice; the second lookup is by the renamed name, which a
    // site does not list, so it changes nothing.
    for (QString* name : {&tblLog, &tblProject, &tblPriority, &tblLogCmt, &tblStatus, &tblExtStat, &tblCompany,
                          &tblProject, &tblTarget, &tblLogRel}) {
        MapTableName(*name);
    }
}

// Name is both the key and the result: with the line Title=Subject, a Name of "title" becomes
// "Subject", and NewName gets the same text. Both checks run before Name changes. Without a
// rename, NewName is just a copy of Name.
void TableMapper::MapFieldName(QString& Name, QString& NewName)
{
    QString value;
    if (findValue(FieldRenameMap, Name, value)) {
        const QString illegal = QStringLiteral("Illegal field rename, field: ") + Name + QStringLiteral(" = ") + value;
        if (value.size() > MaxFieldNameLength) {
            throw Exception(illegal);
        }
        if (!kest::db::isPlainIdentifier(value)) {
            throw Exception(illegal + identifierRule);
        }
        Name = value;
    }
    NewName = Name;
}

void TableMapper::loadFieldRenameMap()
{
    QStringList lines;
    settings_.ReadSectionValues(tblLog + QStringLiteral(":FieldRenames"), lines);
    // Emptied first so that loading again does not add the same lines twice. The lines are checked
    // one at a time, so after an exception the map holds those before the bad one.
    FieldRenameMap.clear();
    for (const QString& line : std::as_const(lines)) {
        if (line.startsWith(u';')) {
            continue;   // a comment
        }
        if (!line.contains(u'=')) {
            throw Exception(QStringLiteral("Illegal field rename, line: ") + line +
                            QStringLiteral("\r\rEach line reads old name=new name."));
        }
        FieldRenameMap.append(line);
    }
}

void TableMapper::MapFieldNames()
{
    loadFieldRenameMap();
    if (FieldRenameMap.isEmpty()) {
        return;
    }
    QString newName;
    for (QString* name :
         {&fld_First_Name, &fld_Last_Name, &fld_Net_Login, &fld_Default_Project, &fld_Project, &fld_Perm,
          &fld_DESCRIPTION, &fld_Discuss, &fld_Nxt_Action, &fld_ID, &fld_OTHER_ID, &fld_Title, &fld_COMMENT_ID,
          &fld_Comment_Date, &fldLogCmt_UPDATED_BY, &fld_UPDATED, &fld_UPDATED_BY, &fld_DISCUSS_BY,
          &fld_CLOSE_DATE, &fld_CLOSED_BY, &fld_OPEN_DATE, &fld_Password, &fld_OWNER, &fld_PRIORITY,
          &fld_CO_OWNER, &fld_Resolution, &fld_Res_Author, &fld_Res_Update, &fld_AUTHOR, &fld_Approved,
          &fld_STATUS, &fld_OTHER_ID, &fld_Net_Login}) {
        MapFieldName(*name, newName);
    }
    // A rename onto a column the table already has would make two fields of one name.
    for (const char* table : {"Log", "People", "LogCmt", "LogRel", "SysInfo", "Login"}) {
        // currentStructure builds its result from the name variables at the moment of the call, so
        // it already shows the renames. It is asked by fixed names such as "Log", which stay the
        // same when a site renames the table.
        const kest::TableSpec tableSpec = kest::currentStructure(QLatin1String(table));
        QStringList seen;
        for (const kest::FieldSpec& field : tableSpec.Fields) {
            if (seen.contains(field.Name, Qt::CaseInsensitive)) {
                throw Exception(QStringLiteral("Illegal field rename: ") + field.Name +
                                QStringLiteral(" would name two fields of table ") + tableSpec.Name + u'.');
            }
            seen.append(field.Name);
        }
    }
}

QString TableMapper::SiteFieldName(const QString& Name)
{
    // A name that is already the target of a rename is returned as it is. With the lines A=B and
    // B=C, "B" would otherwise turn into "C" when a list is mapped a second time.
    for (const QString& line : std::as_const(FieldRenameMap)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && line.mid(eq + 1).trimmed().compare(Name.trimmed(), Qt::CaseInsensitive) == 0) {
            return Name;
        }
    }
    QString name = Name;
    QString newName;
    MapFieldName(name, newName);
    return newName;
}

void TableMapper::MapFormLayout()
{
    if (FieldRenameMap.isEmpty()) {
        return;
    }
    const auto site = [this](const QString& name) { return SiteFieldName(name.trimmed()).toLower(); };
    const auto mapList = [&site](QStringList& names) {
        for (QString& name : names) {
            name = site(name);
        }
    };
    mapList(LayoutFields);
    mapList(LogFormFields);
    QStringList fixed = FixedLookupFields.split(u';', Qt::SkipEmptyParts);
    mapList(fixed);
    FixedLookupFields = fixed.join(u';');
    // A column lists its fields separated by ";", blanks or line breaks; the
    // layout writer joins them with ";".
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    for (QString& column : LogFormColumns) {
        // With Title=Subject, the column "ID; Title" splits into "ID" and "Title" and comes back
        // as "id;subject". Runs of separators leave no empty names.
        QStringList names = column.split(separators, Qt::SkipEmptyParts);
        mapList(names);
        column = names.join(u';');
    }
    for (QString& pair : LogFormPairs) {
        // Both sides are field names and both are mapped, here without the change to lower case.
        // An entry with no "=" or with nothing before it stays as it is.
        const qsizetype eq = pair.indexOf(u'=');
        if (eq > 0) {
            pair = SiteFieldName(pair.left(eq).trimmed()) + u'=' + SiteFieldName(pair.mid(eq + 1).trimmed());
        }
    }
}

void TableMapper::LoadDefaultWidths(const QString& TableName)
{
    settings_.ReadSectionValues(TableName + QStringLiteral(":DefaultWidths"), DefaultWidthList);
}

int TableMapper::DefaultWidth(const QString& FieldName) const
{
    QString value;
    if (!findValue(DefaultWidthList, FieldName, value)) {
        return 0;
    }
    // A value such as "80" gives 80, while "wide", "0" and "-5" all give 0, which
    // ApplyDefaultWidths takes as no default.
    bool ok = false;
    const int width = value.toInt(&ok);
    return ok && width > 0 ? width : 0;
}

void TableMapper::ApplyDefaultWidths(TTable& Table)
{
    LoadDefaultWidths(Table.TableName());
    const kest::db::DisabledControls quiet(Table);
    for (int i = 0; i < Table.FieldCount(); ++i) {
        TField* field = Table.Fields(i);
        const int width = DefaultWidth(field->FieldName());
        if (width > 0) {
            field->SetDisplayWidth(width);
        }
    }
}
