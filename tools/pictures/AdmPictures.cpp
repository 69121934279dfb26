#include "AdmPictures.h"

#include "PictureBook.h"
#include "dbutil/BackupForm.h"

void TakeAdmPictures(PictureBook& book, const QString& ServerDir)
{
    TAdmCommandLine line;
    line.serverDir = ServerDir;
    TBackupForm form(line, ServerDir);
    book.Take(QStringLiteral("adm-backup"), form);
    form.ShowPage(CompRepPage);
    book.Take(QStringLiteral("adm-compact-repair"), form);
    form.ShowPage(SQLPage);
    book.Take(QStringLiteral("adm-sql-setup"), form);
}
