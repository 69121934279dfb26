#pragma once
// Checks one table for the compact/repair run: verifies it, reports what
// it found through the run (log, and boxes when somebody is at the
// screen), offers the list of problems, and rebuilds the table when a
// rebuild can help. A table counts as repaired only when a new verify
// after the rebuild finds it sound.
//
//     TTabFixForm fix(run);
//     int result = fix.CheckAndRepairTable("Log", dataDir);   // 0, 2 or 3

#include "RepairDialogs.h"
#include "TUtility.h"

#include <QList>
#include <QString>
#include <functional>

class TAdmRun;

class TTabFixForm {
public:
    explicit TTabFixForm(TAdmRun& run);

    // 0 no errors; 2 errors found and the table repaired; 3 the table
    // cannot be repaired (or a rebuild did not make it sound). Errors of
    // the table utility (ETUtilityError, engine errors) reach the caller.
    int CheckAndRepairTable(const QString& TableName, const QString& Directory);
    // Verifies the current table and reports: 0, 2 or 3 as above (2 for
    // levels 1 and 2).
    int VerifyTable();
    // Rebuilds the current table when its level allows; true when a new
    // verify then finds it sound.
    bool DoRebuild();

    // "The <table> Table ": the start of every report on the table.
    QString prefix() const { return prefix_; }

    // Shows the problems of a verify (the "Table Errors" dialog by default).
    std::function<void(const QList<TVerifyError>& errors)> showErrors;

    TTUtility TUtility1;
    TVerifyDlg VerifyDlg1;
    TRebuildDlg RebuildDlg1;

private:
    TAdmRun& run_;
    QString tableName_;
    QString prefix_;
};
