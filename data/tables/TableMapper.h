#pragma once
// Site renames: a site may call some tables and work-request fields
// differently. The renames are read from the shared settings and applied
// once at start-up to the names of the data dictionary, before any table is
// opened; default column widths are read per table on each use.

#include "data/settings/ProgramState.h"
#include <QString>
#include <QStringList>
#include <memory>

class TIniMemo;
class TTable;

class TableMapper {
public:
    // Settings: the shared settings document (not owned; outlives the mapper).
    explicit TableMapper(TIniMemo& Settings);

    // Lines old column name "=" new name, from section <Log table>:FieldRenames.
    QStringList FieldRenameMap;
    // Lines field name "=" width, from section <table>:DefaultWidths.
    QStringList DefaultWidthList;

    // Name := its value in section "TableRenames" when that is not empty.
    // A value that is not a plain identifier raises Exception.
    void MapTableName(QString& Name);
    // MapTableName on the tables a site may rename: Log, Project, Priority,
    // LogCmt, Status, ExtStat, Company, Target and LogRel.
    void MapTableNames();
    // When FieldRenameMap has a value for Name (case ignored), Name := that
    // value; NewName := Name. A value longer than 40 characters, or not a
    // plain identifier, raises Exception "Illegal field rename, field: ...".
    void MapFieldName(QString& Name, QString& NewName);
    // Loads FieldRenameMap and, when it is not empty, renames the fields a
    // site may rename. A line without "=", or renames that give a table two
    // fields of one name, raise Exception.
    void MapFieldNames();
    // The site's name of a work-request field: Name's new name when
    // FieldRenameMap renames it; Name itself when it has no rename or is
    // already the new name of one (so a name is never renamed twice). An
    // illegal rename raises Exception, as MapFieldName does.
    QString SiteFieldName(const QString& Name);
    // The work-request form's lists in the site's names (SiteFieldName, in
    // lower case): LayoutFields, LogFormFields, FixedLookupFields and the
    // names in LogFormColumns and LogFormPairs. Nothing while FieldRenameMap
    // is empty. Run after MapFieldNames and after every LoadLogFormLayout.
    void MapFormLayout();

    // Loads DefaultWidthList for the table.
    void LoadDefaultWidths(const QString& TableName);
    // The width DefaultWidthList gives the field (case ignored); 0 when it
    // gives none, or a value that is not a number above 0.
    int DefaultWidth(const QString& FieldName) const;

    // Loads the table's default widths and gives every field that has one
    // that DisplayWidth, with the table's controls disabled meanwhile.
    void ApplyDefaultWidths(TTable& Table);

    // The longest new field name.
    static constexpr int MaxFieldNameLength = 40;

private:
    void loadFieldRenameMap();

    TIniMemo& settings_;
};

// The program's one mapper, made by the shell at start-up.
inline std::unique_ptr<TableMapper>& nameMapper()
{
    return programOwned<TableMapper>();
}
