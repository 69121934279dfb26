#pragma once
// Small routines that the client's windows share: the save-changes
// question, work-request titles, the admin menus, grid options and the
// tests of a view and a lookup table that the windows' commands make.

#include <QString>

class QAction;
class QWidget;
class TDataSet;
class TFilterDBGrid;
class TQuorStatus;
class TFilterTable;

// Asks whether to save unsaved changes: 0 when Modified is false, else the
// answer 6 (Yes), 7 (No) or 2 (Cancel). With a FileName the question names
// the file (without its folder; in single quotes when Quote is set), else
// the document Name.
int ConfirmSaveChanges(bool Modified, const QString& Name, const QString& FileName, bool Quote);

// "New Work Request" while Table is inserting, else its ID, two blanks and
// its title.
QString GetWorkRequestTitle(TDataSet& Table);
// GetWorkRequestTitle of the stored request whose ID is ID (the window
// commands' current request, the selected row, on which no table stands);
// the ID alone when no request has it.
QString WorkRequestTitleOf(const QString& ID);
// "Work Request " and the number, or "New Work Request" for 0.
QString WorkRequestCaption(int Number);

// Whether View filters or sorts on one of the fields that depend on the due
// date (the due date, days overdue, days left, overdue).
bool ViewUsesDueDate(TFilterTable& View);

// Whether the user may edit the lookup table: the user's permission level
// reaches the table's access level. False for a table without a cache.
bool CanEditLookupTable(const QString& TableName);

// Whether the user may run the database utility and set the backup
// reminder: only the groups above User (permission level above 0). Their
// commands ask it again when they run, not only when they are enabled.
bool AdminToolsAllowed();
// Enables the window's "DBUtility1" and "BackupRem1" commands only when
// Enable is set and AdminToolsAllowed; the window's wish is kept for
// UpdateAdminMenus.
void EnableAdminMenus(QWidget* Form, bool Enable);
// Sets the two commands again from the window's last wish (on when it made
// none) and the logged-in user's group: every window's Admin menu runs it
// as it is built and as it opens, so no window offers them to a User.
void UpdateAdminMenus(QWidget& Form);

// Switches the option bit Option (a TFDBGridOption) of Grid over and sets Item's check mark to match.
void ToggleGridOption(QAction* Item, TFilterDBGrid& Grid, int Option);

// Sets up a window's status bar: the standard panels, 8-point text, the
// height of a "W" plus 4 (22 pixels when that is below 18), an info panel of
// 155 and a mode panel of 76 pixels.
void InitStatusBar(TQuorStatus& StatusBar);
