/*
 * Gives the client's windows shared answers and settings: prompt and caption texts, permission
 * tests, menu states, grid options and status bar layout. Permission tests read the level in
 * programState() at each call, so they follow the current user. The only state kept here is each
 * window's wish for its admin items, stored as a property on the window itself.
 */
#include "AppRoutines.h"

#include "controls/bars/QuorStatus.h"
#include "controls/grid/FilterDBGrid.h"
#include "data/services/MsgBox.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "data/tables/QuorTableCache.h"
#include "data/views/FilterTable.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QAction>
#include <QFileInfo>
#include <QFontMetrics>
#include <QWidget>

int ConfirmSaveChanges(bool Modified, const QString& Name, const QString& FileName, bool Quote)
{
    if (!Modified) {
        return 0;
    }
    QString text;
    if (!FileName.isEmpty()) {
        // Only the last part of the path is shown: "C:/data/Open.txt" with Quote set gives
        // 'Open.txt' in the question.
        const QString file = QFileInfo(FileName).fileName();
        text = QStringLiteral("Do you want to save the changes you made to ") +
               (Quote ? QStringLiteral("'") + file + QStringLiteral("'") : file) + QStringLiteral("?");
    } else {
        text = QStringLiteral("Do you want to save the changes to the ") + Name + QStringLiteral("?");
    }
    return ShowMsgBox(QStringLiteral("Save ") + Name, text, mtConfirmation, 0, mbYes | mbNo | mbCancel);
}

QString GetWorkRequestTitle(TDataSet& Table)
{
    if (Table.State() == dsInsert) {
        return QStringLiteral("New Work Request");
    }
    return Table.FieldByName(fld_ID)->Text() + QStringLiteral("  ") + Table.FieldByName(fld_Title)->Text();
}

QString WorkRequestTitleOf(const QString& ID)
{
    bool number = false;
    const int id = ID.trimmed().toInt(&number);
    // Text that is not a whole number cannot match a request, so it comes back unchanged and no
    // query is run.
    if (!number) {
        return ID;
    }
    TQuery request;
    request.SetDatabaseName(LogDatabaseName);
    // Only the field and table names are put into the text, %1 serving twice; the ID itself is
    // bound as a parameter.
    request.SetSQL(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 = :ID").arg(fld_ID, fld_Title, tblLog));
    request.ParamByName(QStringLiteral("ID")).SetValue(id);
    request.Open();
    return request.Eof() ? ID : GetWorkRequestTitle(request);
}

QString WorkRequestCaption(int Number)
{
    return Number == 0 ? QStringLiteral("New Work Request") : QStringLiteral("Work Request %1").arg(Number);
}

bool ViewUsesDueDate(TFilterTable& View)
{
    for (const QString& field : {fld_Due_Date, fld_Days_Overdue, fld_Days_LEFT, fld_OVERDUE}) {
        // FindField needs somewhere to put the position; only its yes or no matters here.
        int index = -1;
        if (View.Filters.FindField(field, index) || View.HasSort(field)) {
            return true;
        }
    }
    return false;
}

bool CanEditLookupTable(const QString& TableName)
{
    // Without a shared cache the table counts as not editable, the same as when the table is not
    // found in it.
    const TQuorTableCache* cache = sharedLookupCache() ? sharedLookupCache()->FindTableCache(TableName) : nullptr;
    return cache != nullptr && programState().Permissions.Level() >= cache->AccessLevel();
}

bool AdminToolsAllowed()
{
    return programState().Permissions.Level() > 0;
}

namespace {

// What the window last asked for its administration items (none: on).
const char* const AdminToolsWanted = "kestAdminToolsWanted";

} // namespace

void EnableAdminMenus(QWidget* Form, bool Enable)
{
    if (Form == nullptr) {
        return;
    }
    // The wish is stored before the update, which reads it back, and is kept even if the user's
    // level overrules it now.
    Form->setProperty(AdminToolsWanted, Enable);
    UpdateAdminMenus(*Form);
}

void UpdateAdminMenus(QWidget& Form)
{
    const QVariant wanted = Form.property(AdminToolsWanted);
    // A window that never stated a wish has an invalid property, whose toBool() would be false;
    // testing validity first makes it count as on.
    const bool enabled = (!wanted.isValid() || wanted.toBool()) && AdminToolsAllowed();
    for (const char* name : {"DBUtility1", "BackupRem1"}) {
        if (auto* item = Form.findChild<QAction*>(QLatin1String(name))) {
            item->setEnabled(enabled);
        }
    }
}

void ToggleGridOption(QAction* Item, TFilterDBGrid& Grid, int Option)
{
    // The new state is the opposite of the present one: with options 5, toggling 4 gives 1 and
    // off, while toggling 2 gives 7 and on.
    const bool on = (Grid.Options() & Option) == 0;
    Grid.SetOptions(on ? (Grid.Options() | Option) : (Grid.Options() & ~Option));
    if (Item != nullptr) {
        // An action shows a check mark only when checkable. Setting it from code does not emit
        // triggered, so a handler on that signal is not run again.
        Item->setCheckable(true);
        Item->setChecked(on);
    }
}

void InitStatusBar(TQuorStatus& StatusBar)
{
    QFont font = StatusBar.font();
    font.setPointSize(8);
    StatusBar.setFont(font);
    // A "W" 14 pixels high gives 18, which is kept; one of 13 gives 17, which is replaced by 22.
    const int height = QFontMetrics(font).boundingRect(QLatin1Char('W')).height() + 4;
    StatusBar.setFixedHeight(height >= 18 ? height : 22);
    StatusBar.GetInfoPanel()->SetWidth(155);
    StatusBar.GetModePanel()->SetWidth(76);
}
