#pragma once
// The user panel of a base window's status bar and the menu items that show
// or hide the window's tool bar ("ToolBar1" -> "ToolPanel") and status bar
// ("StatusBar1" -> "StatusPanel").

#include <QString>

class QAction;
class TQuorForm;

// The info panel of the window's status bar shows the logged-in user's full
// name; written only when it differs. Nothing for a window without one.
void UpdateUserPanel(TQuorForm& Form);

// The click handler of a bar item: the window's component ComponentName is
// shown exactly while Item is checked (a checkable item has flipped its
// check as it was triggered; Item->trigger() toggles from code), then the
// user panel is brought up to date. Nothing when the window lacks the
// component.
void ToggleBar(QAction& Item, const QString& ComponentName);

// Binds "ToolBar1" and "StatusBar1" of the window, when present, to
// ToggleBar: each becomes checkable, checked while its bar is not hidden.
void BindBarToggles(TQuorForm& Form);
