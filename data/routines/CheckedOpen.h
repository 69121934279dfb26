#pragma once
// Checked table opening and column lists: the routine through which the
// client opens its tables (binding them to the work-request database,
// rebuilding their fields, and recovering from stale lock files and
// out-of-date indexes), and the routines that show, order and label the
// columns of a data set.

#include "data/settings/ProgramState.h"
#include <QString>
#include <QStringList>
#include <functional>

class TDatabase;
class TDataSet;
class TIniMemo;
class TTable;

namespace kest {
// Answers of the database structure check.
enum DatabaseUpgradeAnswer { NoUpgradeNeeded = 0, NotUpgraded = 1, Upgraded = 2 };
} // namespace kest

// Opens the table (a TFilterTable through its own Active) on the
// work-request database; true when it is open. Stale lock files of dead
// programs are removed once per run and the open retried; out-of-date
// indexes lead to the repair offer (the client then ends and this returns
// false). Any other database failure shows "Cannot open Table." and raises.
[[nodiscard]] bool OpenTableChecked(TTable& Table);
// Opens LoginInfo.PeopleTable (false when there is none) on the
// work-request database, restricted to active people. While DatabaseLevel
// is 0 the structure check runs first; an upgrade re-creates the database
// components and drops the settings sections "Log" and "Lookups", and a
// refused upgrade ends the program. True when the table is open (an open
// table is only restricted again); see OpenTableChecked for failures.
[[nodiscard]] bool OpenPeopleTable();
// SQL mode: true. Else true when no index of the table is out of date;
// otherwise (or when the check fails) offers the repair and returns false.
[[nodiscard]] bool RepairIndexes(TTable& Table);
// Offers the repair by the database utility, then ends the client whatever
// the answer.
void OfferIndexRepair(const QString& TableName, const QString& Text);

// Frees the data set's fields and makes one per field of its current structure.
void RecreateFields(TDataSet& DataSet);
// Every field's display label := the label made from its field name.
void SetFieldLabels(TDataSet& Table);
// Shows only the listed fields, in list order, FirstField first. An empty
// List is filled from DefaultColumnList, else from the data set's scalar
// fields; a list of fewer than 2 names ends as DefaultColumnList.
void ApplyColumnList(QStringList& List, TDataSet& DataSet, const QString& FirstField);
// Each listed field that exists moves to its position in List.
void OrderFieldsByList(const QStringList& List, TDataSet& DataSet);
// Marks the field (when it exists) never shown: tag 0x8000, invisible.
void HideField(TDataSet& DataSet, const QString& FieldName);
// Replaces the registry section by the display width of every visible field.
void SaveColumnWidths(TIniMemo& Registry, TDataSet& Table, const QString& Section);
