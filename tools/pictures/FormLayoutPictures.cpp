/*
 * Pictures the work-request layout dialog, the add-column dialog and a field panel over the
 * work-request table, which is opened read-only. The permission group is switched to "System" for
 * the whole run, and the earlier one is put back as the last step. Each window has a block of its
 * own, so it is gone before the table is closed.
 */
#include "FormLayoutPictures.h"

#include "PictureBook.h"

#include "client/admin/AddColForm.h"
#include "client/admin/CustWorkForm.h"
#include "controls/edits/QuorListBox.h"
#include "controls/forms/TableDetail.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"

void TakeFormLayoutPictures(PictureBook& book)
{
    const QString group = programState().Permissions.GroupName();
    programState().Permissions.SetGroup(QStringLiteral("System"));
    TTable log;
    log.SetDatabaseName(LogDatabaseName);
    log.SetTableName(tblLog);
    log.SetReadOnly(true);
    log.Open();
    {
        TCustWorkForm form(log, [](const QString&) { return false; });
        // The paired effort field shows the two-edit example.
        for (int row = 0; row < form.AvailListBox->count(); ++row) {
            // A slash in the row's text marks a paired field.
            if (form.AvailListBox->item(row)->text().contains(u'/')) {
                form.EnterAvailable(row);
            }
        }
        // When no row has a slash, the first one supplies the example.
        if (form.AvailListBox->selectedItems().isEmpty()) {
            form.EnterAvailable(0);
        }
        book.Take(QStringLiteral("customize-work-request"), form);
    }
    {
        TAddColForm choose(QStringLiteral("Product"), 1);
        book.Take(QStringLiteral("customize-add-column"), choose);
    }
    {
        // Declared before the panel, so the panel is destroyed first and its data source outlasts
        // it.
        TDataSource source(&log);
        TTableDetail panel;
        panel.resize(420, 360);
        panel.setWindowTitle(QStringLiteral("Field layout"));
        QStringList names;
        for (const QString* f : {&fld_ID, &fld_Title, &fld_STATUS, &fld_OWNER, &fld_Nxt_Action, &fld_DESCRIPTION, &fld_Discuss}) {
            // Only fields that the table really has are listed, in the order given above.
            if (log.FindField(*f) != nullptr) {
                names.append(*f);
            }
        }
        // The panel is kept inactive while its source and field list are set, and switched on once
        // both are complete.
        panel.SetActive(false);
        panel.SetDatasource(&source);
        for (const QString& name : names) {
            panel.DisplayFields().append({name, nullptr});
        }
        panel.show();
        panel.SetActive(true);
        book.Take(QStringLiteral("field-layout-panel"), panel);
    }
    log.Close();
    programState().Permissions.SetGroup(group);
}
