/*
 * Pictures the rules editor, the usage notes and the table properties under the System group, then
 * puts the earlier group back. The editor and the notes both work from one log table, which stays
 * open until the last picture is taken.
 */
#include "RulesPictures.h"

#include "PictureBook.h"

#include "client/admin/NotesForm.h"
#include "client/admin/RulesForm.h"
#include "client/admin/TablePropForm.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

void TakeRulesPictures(PictureBook& book)
{
    // Drawn as an administrator with the edit-rules right sees them.
    const QString group = programState().Permissions.GroupName();
    programState().Permissions.SetGroup(QStringLiteral("System"));
    TTable log;
    log.SetDatabaseName(LogDatabaseName);
    log.SetTableName(tblLog);
    // The table only supplies fields to the windows, so it is opened without the right to write.
    log.SetReadOnly(true);
    log.Open();
    if (OpenRulesEditor(log, QStringLiteral("Work Request"), fld_Title)) {
        // A new rule being written, never posted: the demo data stays as it is.
        TRulesForm& rules = *RulesEditor();
        // Starts the new rule first, because the values below are written into that record.
        rules.NewEditClick();
        rules.RuleTab().FieldByName(fldLabel)->SetAsString(QStringLiteral("Subject"));
        rules.RuleTab().FieldByName(fldHint)->SetAsString(QStringLiteral("A short summary of the request"));
        rules.RuleTab().FieldByName(fldHelp)->SetAsString(QStringLiteral("Say what is wanted in a few words."));
        rules.RuleTab().FieldByName(fldRequired)->SetAsInteger(1);
        rules.FillConditionList(false);
        book.Take(QStringLiteral("rules-admin"), rules);
        // Drops the unposted rule before its window is deleted.
        rules.RuleTab().Cancel();
        delete RulesEditor();
    }
    ShowFieldNotes(log, *log.FieldByName(fld_Title));
    if (NotesWindow() != nullptr) {
        book.Take(QStringLiteral("usage-notes"), *NotesWindow());
        delete NotesWindow();
    }
    book.TakeDialogs(QStringLiteral("table-properties"), [] { ShowTableProperties(QStringLiteral("Product")); });
    log.Close();
    // Goes last, since the windows above are drawn with the System group's rights.
    programState().Permissions.SetGroup(group);
}
