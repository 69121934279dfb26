/*
 * Opens the database utility's form on a server directory and steps it through its pages, saving a
 * picture at each stop. One form serves all the page pictures, so a setting changed for one
 * picture stays in place for the next. The verify, rebuild and error windows are made on their own
 * and filled with invented progress and messages.
 */
#include "AdmPictures.h"

#include "PictureBook.h"
#include "dbutil/BackupForm.h"
#include "dbutil/BtnBottomDlg.h"
#include "dbutil/RepairDialogs.h"
#include "dbutil/ShutdownPage.h"
#include "dbutil/ShutdownState.h"

#include <QListWidget>

namespace {
// Picks the page in the task list, as a click on it does.
void choose(TBackupForm& form, TAdmPage page)
{
    auto* choices = form.findChild<QListWidget*>(QStringLiteral("Choices"));
    for (int row = 0; row < choices->count(); ++row) {
        // Rows are matched by the page number stored in them, not by position, so the list may be
        // reordered freely. Without a match the selection stays as it was.
        if (choices->item(row)->data(Qt::UserRole).toInt() == page) {
            choices->setCurrentRow(row);
        }
    }
}
} // namespace

void TakeAdmPictures(PictureBook& book, const QString& ServerDir)
{
    TAdmCommandLine line;
    line.serverDir = ServerDir;
    TBackupForm form(line, ServerDir);
    book.Take(QStringLiteral("adm-backup"), form);
    choose(form, CompRepPage);
    book.Take(QStringLiteral("adm-compact-repair"), form);
    // The Shutdown page with a nightly window being set up, not yet applied.
    choose(form, ShutPage);
    TShutdownPage& page = *form.shutdownPage();
    // The values go straight into the page's state, past its controls, so the two Show calls below
    // must run before the picture.
    page.state().edited.ShutdownActive = true;
    page.state().SetTime(10, 0, true, 0, 0, false);
    page.ShowEdited();
    page.ShowShutdownState();
    book.Take(QStringLiteral("adm-shutdown"), form);
    choose(form, BackPage);

    // The verify and rebuild windows half-way through their work.
    TVerifyDlg verify;
    verify.Show();
    verify.SetStatusText(QStringLiteral("Verifying Log"));
    for (int phase = TVerifyDlg::Header; phase <= TVerifyDlg::Data; ++phase) {
        verify.SetGauge(phase, 100);
    }
    // Set after the loop, so that 60 is the value this gauge keeps.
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

    form.ShowPage(SQLPage);
    book.Take(QStringLiteral("adm-sql-setup"), form);
}
