#pragma once
// The data layer's seams: routines of the client that the data layer calls
// at fixed points (the structure check, view name conversions, calculated
// fields). The client sets them once at start-up through the setters
// below; each is skipped while empty. resetDataSeams() empties them all
// (the test main does so before every case).

#include <QString>
#include <QStringList>
#include <functional>

class QObject;
class TDataSet;
class TDatabase;
class TFilterTable;
class TQuery;
class TTable;

namespace kest {

struct DataSeams {
    // The structure check on the work-request, attachment and People tables (the
    // first two may be null) at a checked open; answers a DatabaseUpgradeAnswer
    // and raises DatabaseLevel when it upgraded. Empty: NoUpgradeNeeded.
    std::function<int(TTable* Log, TTable* LogAtt, TTable& People)> DatabaseUpgradeCheckHook;
    // Re-creates the client's database components after an upgrade; returns the
    // new main database (not owned).
    std::function<TDatabase*()> CreateDatabasesHook;
    // Prepares a data set of the client before it opens (the People table's BeforeOpen).
    std::function<void(TDataSet&)> PrepareDataSetHook;
    // The lookup table a field rule of the work-request table names for a field
    // (empty: none); installed by the field rules. Empty: no rule tables.
    std::function<QString(const QString& FieldName)> LogRuleLookupTableHook;
    // Gives a stored field name (in its column form) the name the site calls
    // that field by (installed while a site renames fields). Empty: the name stays.
    std::function<void(QString& fieldName)> SiteFieldNameHook;
    // Converts a field name read from a view.
    std::function<void(QString& fieldName)> FilterFieldNameHook;
    // Called with a table after a view set its table and database names.
    std::function<void(TFilterTable& table)> FilterTableDatabaseHook;
    // Converts an index name read from a view.
    std::function<void(QString& indexName)> FilterTableIndexNameHook;
    // Converts every name of a list (the sort fields of a view).
    std::function<void(QStringList& names)> FilterTableNamesHook;
    // Converts the field name before the "=" of every line (field and range lines).
    std::function<void(QStringList& lines)> FilterTableLinesHook;
    // Adds to the names the data fields that the table's calculated fields
    // among them need; for rows that are shown (RowsShown), also those that
    // the calculations a shown row's markers and colour come from need,
    // whether their fields are shown or not.
    std::function<void(TFilterTable& table, QStringList& names, bool rowsShown)> FilterTableCalcFieldHook;
    // Sets up the calculated fields of a scan query of the table (the query's
    // calculations need the table: its helper, and whether it is scanning).
    std::function<void(TFilterTable& table, TQuery& query)> FilterTablePrepareHook;
    // Marks Owner's window (may be null: no window) busy while a view is
    // scanned or a crosstab built, and returns the routine that restores it.
    std::function<std::function<void()>(QObject* Owner)> BusyWindowHook;
};

// The seams in force.
const DataSeams& dataSeams();
// Empties every seam of the data layer.
void resetDataSeams();

void setDatabaseUpgradeCheckHook(std::function<int(TTable* Log, TTable* LogAtt, TTable& People)> hook);
void setCreateDatabasesHook(std::function<TDatabase*()> hook);
void setPrepareDataSetHook(std::function<void(TDataSet&)> hook);
void setLogRuleLookupTableHook(std::function<QString(const QString& FieldName)> hook);
void setSiteFieldNameHook(std::function<void(QString& fieldName)> hook);
void setFilterFieldNameHook(std::function<void(QString& fieldName)> hook);
void setFilterTableDatabaseHook(std::function<void(TFilterTable& table)> hook);
void setFilterTableIndexNameHook(std::function<void(QString& indexName)> hook);
void setFilterTableNamesHook(std::function<void(QStringList& names)> hook);
void setFilterTableLinesHook(std::function<void(QStringList& lines)> hook);
void setFilterTableCalcFieldHook(std::function<void(TFilterTable& table, QStringList& names, bool rowsShown)> hook);
void setFilterTablePrepareHook(std::function<void(TFilterTable& table, TQuery& query)> hook);
void setBusyWindowHook(std::function<std::function<void()>(QObject* Owner)> hook);

} // namespace kest
