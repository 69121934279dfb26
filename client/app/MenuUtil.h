#pragma once
// The standard menus every base window gets at its creation: the Edit
// items run the shared clipboard commands, Tools gains "&Options...",
// Admin lists People, the lookup tables, Rules, Backup Reminder and
// Database Utility, Window lists every open window, and Help offers help,
// the welcome window, the read-me, System Information, the maker's web page
// and the About box. A window without one of the named menus ("Edit1",
// "Tools1", "Admin1", "Window", "Help1") does not get that menu.

#include <QString>

class QAction;
class QMenu;
class QWidget;
class TQuorForm;

// Completes the standard menus of Form (InitQuorForm calls it).
void SetupStandardMenus(TQuorForm& Form);
// Adds the "&Window" ("Window") and "&Help" ("Help1") menus to the end of
// Form's menu bar when it has none yet: the windows that list the others
// and offer help call it while they build their menus.
void AddWindowAndHelpMenus(TQuorForm& Form);

void BindEditMenu(TQuorForm& Form);
void BuildHelpMenu(TQuorForm& Form);
void BuildToolsMenu(TQuorForm& Form);
// Empties the "Admin1" menu and builds it again (BuildAdminMenu).
void RebuildAdminMenu(TQuorForm& Form);
void BuildAdminMenu(QMenu& Admin);
// Puts the editable lookup tables, in label order, after the Admin menu's
// second item, dropping the ones listed before.
void FillLookupItems(QMenu& Menu);
// Opens the lookup editor on the item's table: on the focused lookup
// combo's value when it shows that table, else on nothing.
void OpenLookupTableItem(QAction& Item);

// Refreshes the active window's Window menu: captions, visibility and the
// check of the active window; items of closed windows go.
void ActiveFormChange();
// The live window an item of a Window menu stands for, or null.
QWidget* FindFormByHandle(const QAction& Item);
// Brings the item's window to the front, restored when minimized.
void WindowItemClick(QAction& Item);

// "&Options..." is enabled for users who are not Guests.
void UpdateOptionsItem(TQuorForm& Form);
// The user options dialog (ClientSeams::ShowUserOptions, installed by the
// options module). Until then the user is told it is not available.
void ShowUserOptions();

// Opens the maker's web page ([Settings] "WebPage" of the shared
// settings). Only an http or https address is opened; any other, or a
// failure of the browser, is reported in "Cannot Access Internet".
void HelpWebPage(QWidget* Form);
