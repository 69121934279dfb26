/*
 * Checks one table and, where the damage allows it, repairs it, logging each outcome through the
 * run. CheckAndRepairTable points TUtility1 at the table and its BadTable folder, lets VerifyTable
 * judge the damage, and calls DoRebuild only for result 2. The final result is 0 for a sound
 * table, 2 for a repaired one and 3 for one that could not be repaired. Errors thrown by TUtility1
 * are not caught here and reach the caller.
 */
#include "TabFixForm.h"

#include "AdmRun.h"
#include "BtnBottomDlg.h"
#include "data/services/MsgBox.h"
#include "platform/ui/Dialogs.h"

#include <QDir>

namespace {
const QString kUnrecoverable = QStringLiteral("Unrecoverable Table Error");
const QString kContact = QStringLiteral("\n\r\n\rContact technical support if you need additional assistance.");
} // namespace

TTabFixForm::TTabFixForm(TAdmRun& run) : run_(run)
{
    // Setting the dialogs also switches progress reporting on in TUtility1.
    TUtility1.SetCBVerifyDialog(&VerifyDlg1);
    TUtility1.SetCBRebuildDialog(&RebuildDlg1);
    showErrors = [](const QList<TVerifyError>& errors) {
        TBtnBottomDlg dlg(errors);
        kest::execDialog(dlg);
    };
}

int TTabFixForm::CheckAndRepairTable(const QString& TableName, const QString& Directory)
{
    tableName_ = TableName;
    prefix_ = QStringLiteral("The ") + TableName + QStringLiteral(" Table ");
    // Throws when the table is not found, so no BadTable folder is made for a wrong name.
    TUtility1.SetTableName(QDir(Directory).filePath(TableName));
    const QString badTable = QDir(Directory).filePath(QStringLiteral("BadTable"));
    QDir().mkpath(badTable);
    TUtility1.SetBadTableDir(badTable);
    int result = VerifyTable();
    // Result 2 means "needs repair" before DoRebuild and "repaired" after it; a failed repair
    // turns it into 3.
    if (result == 2 && !DoRebuild()) {
        result = 3;
    }
    return result;
}

int TTabFixForm::VerifyTable()
{
    TUtility1.Verify();
    const int level = TUtility1.VerifyStatus();
    if (level == 0) {
        return 0;
    }
    if (level < 3) {
        const QString text = prefix_ + QStringLiteral("has errors and must be repaired.");
        run_.LogMessage(QStringLiteral("Table Error"), text, lkLogOnly, true);
        // The order of the tests matters: an unattended run stops at the first one, so no message
        // box is opened.
        if (!run_.unattended()
            && ShowMsgBox(QStringLiteral("Table Error"), text + QStringLiteral("\n\rDo you want to view the errors?"), mtError, 0,
                          mbYes | mbNo) == 6
            && showErrors) {
            showErrors(TUtility1.Errors());
        }
        return 2;
    }
    // Lost rows or pages: a rebuild from the table's own rows cannot bring
    // them back, so nothing is rebuilt and the table keeps its problems.
    if (level == 3) {
        // The table's structure still reads, so the problems can be listed.
        const QString text = prefix_ + QStringLiteral("cannot be repaired.\n\rDo you want to view the errors?");
        run_.LogMessage(kUnrecoverable, text, lkLogOnly, true);
        if (!run_.unattended() && ShowMsgBox(kUnrecoverable, text, mtError, 0, mbYes | mbNo) == 6 && showErrors) {
            showErrors(TUtility1.Errors());
        }
    }
    // Whatever was listed, the table stays as it is: where to turn next.
    run_.LogMessage(kUnrecoverable, prefix_ + QStringLiteral("cannot be repaired.") + kContact, lkError, true);
    return 3;
}

bool TTabFixForm::DoRebuild()
{
    // Repeats the limit VerifyTable applies, so a direct call cannot rebuild a table at level 3 or
    // 4 either.
    if (TUtility1.VerifyStatus() >= 3) {
        return false;
    }
    // The structure is read in full before Rebuild starts, since Rebuild drops the very indexes it
    // describes.
    TUtility1.Rebuild(TUtility1.GetStructure(tableName_));
    run_.LogMessage(QStringLiteral("Table Repaired"),
                    prefix_ + QStringLiteral("was kept before the repair in ") + TUtility1.tBkUpTableName(), lkLogOnly, true);
    if (TUtility1.KeyViolations() > 0) {
        run_.LogMessage(QStringLiteral("Table Repaired"),
                        prefix_ + QStringLiteral("had %1 records with duplicate keys; they were moved to _TUKeyV in ")
                                      .arg(TUtility1.KeyViolations())
                            + TUtility1.tBkUpTableName(),
                        lkLogOnly, true);
    }
    // Repaired means sound now, not merely rebuilt.
    TUtility1.Verify();
    // The status is now that of the second Verify. By this point the rebuild is committed, so on
    // failure the table keeps its new state and the earlier rows remain in the BadTable copy.
    if (TUtility1.VerifyStatus() != 0) {
        run_.LogMessage(kUnrecoverable, prefix_ + QStringLiteral("cannot be repaired.") + kContact, lkError, true);
        return false;
    }
    run_.LogMessage(QStringLiteral("Table Repaired"), prefix_ + QStringLiteral("has been successfully repaired."), lkInformation, true);
    return true;
}
