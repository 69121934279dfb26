#pragma once
// The commands through which the data-entry windows reach the rules
// windows: the Admin menu's "Rules1" item, and the rules and usage-notes
// items of a window's text menu.

#include <QString>
#include <functional>

class MyPopUpTextMenu;
class TDataSet;
class TQuorForm;

// Form's "Rules1" item (also after its Admin menu is rebuilt) opens the
// rules editor on the table Table gives (nothing while it gives none),
// titled Title, on the field of the focused control.
void BindRulesCommand(TQuorForm& Form, std::function<TDataSet*()> Table, const QString& Title);
// Menu's "Rules Setup..." opens the rules editor on Table, titled Title,
// on the field of the control the menu was opened for; "Usage Notes..."
// shows that field's usage notes.
void BindTextMenuRules(MyPopUpTextMenu& Menu, TDataSet& Table, const QString& Title);
