/*
 * Steps one lookup editor through the Priority table, the People table and the table chooser, with
 * a picture at each stop. Settings changed for one picture carry over unless they are changed
 * back. The permission group is switched for the run and restored at the end.
 */
#include "LookupPictures.h"

#include "PictureBook.h"

#include "client/lookups/LookupForm.h"

#include <QAction>
#include <QCheckBox>
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"

void TakeLookupPictures(PictureBook& book)
{
    // As an administrator sees it: the edit commands enabled.
    const QString group = programState().Permissions.GroupName();
    programState().Permissions.SetGroup(QStringLiteral("System"));
    auto* editor = new TLookupForm();
    // Wide enough for the field column of the panel.
    editor->resize(780, 440);
    editor->OpenTable(tblPriority, QString());
    book.Take(QStringLiteral("lookup-priority"), *editor);
    if (auto* large = editor->findChild<QAction*>(QStringLiteral("LargeButtons1"))) {
        large->trigger();
        book.Take(QStringLiteral("lookup-priority-large-buttons"), *editor);
        // Triggered again so that the later pictures have the normal buttons.
        large->trigger();
    }
    editor->ShowInactiveCheckBox->click();
    editor->IndexBarClick();
    book.Take(QStringLiteral("lookup-priority-inactive-letters"), *editor);
    editor->IndexBarClick();
    editor->OpenTable(tblPeople, QStringLiteral("Admin"));
    book.Take(QStringLiteral("lookup-people"), *editor);
    // The empty table name brings up the chooser.
    editor->OpenTable(QString(), QString());
    book.Take(QStringLiteral("lookup-table-chooser"), *editor);
    // Deleted before the group changes back, so the editor never runs under the restored one.
    delete editor;
    programState().Permissions.SetGroup(group);
}
