#include "AdmPictures.h"

#include "PictureBook.h"
#include "dbutil/BackupForm.h"
#include "dbutil/BtnBottomDlg.h"
#include "dbutil/RepairDialogs.h"

void TakeAdmPictures(PictureBook& book, const QString& ServerDir)
{
    TAdmCommandLine line;
    line.serverDir = ServerDir;
    TBackupForm form(line, ServerDir);
    book.Take(QStringLiteral("adm-backup"), form);
    form.ShowPage(CompRepPage);
    book.Take(QStringLiteral("adm-compact-repair"), form);

    // The verify and rebuild windows half-way through their work.
    TVerifyDlg verify;
    verify.Show();
    verify.SetStatusText(QStringLiteral("Verifying Log"));
    for (int phase = TVerifyDlg::Header; phase <= TVerifyDlg::Data; ++phase) {
        verify.SetGauge(phase, 100);
    }
    verify.SetGauge(TVerifyDlg::SecHeader, 60);
    verify.SetIndexNumbers(2, 5);
    book.Take(QStringLiteral("adm-verify-table"), *verify.window());
    verify.Hide();
    TRebuildDlg rebuild;
    rebuild.Show();
    rebuild.SetGauge(45);
    rebuild.SetPacked(QStringLiteral("1 records moved for key violations"));
    book.Take(QStringLiteral("adm-table-rebuild"), *rebuild.window());
    rebuild.Hide();

    TBtnBottomDlg errors({{1, 1, QStringLiteral("row 201 missing from index kest_log_1")},
                          {2, 2, QStringLiteral("non-unique entry in index kest_log_0")}});
    book.Take(QStringLiteral("adm-table-errors"), errors);
}
