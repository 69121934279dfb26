#include "RulesPictures.h"

#include "PictureBook.h"

#include "client/admin/NotesForm.h"
#include "client/admin/RulesForm.h"
#include "client/admin/TablePropForm.h"
#include "data/tables/KestDB.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

void TakeRulesPictures(PictureBook& book)
{
    TTable log;
    log.SetDatabaseName(LogDatabaseName);
    log.SetTableName(tblLog);
    log.SetReadOnly(true);
    log.Open();
    if (OpenRulesEditor(log, QStringLiteral("Work Request"), fld_Title)) {
        book.Take(QStringLiteral("rules-admin"), *RulesEditor());
        delete RulesEditor();
    }
    ShowFieldNotes(log, *log.FieldByName(fld_Title));
    if (NotesWindow() != nullptr) {
        book.Take(QStringLiteral("usage-notes"), *NotesWindow());
        delete NotesWindow();
    }
    book.TakeDialogs(QStringLiteral("table-properties"), [] { ShowTableProperties(QStringLiteral("Product")); });
    log.Close();
}
