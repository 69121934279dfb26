#pragma once
// The detail window's main menu, its hints and the enabling of its
// commands, without widgets. The window builds its menu bar from
// ProbMenuItems, gives every menu, item and tool button its hint from
// ProbHint, and enables every command from ProbItemEnabled; a handler
// reached by a shortcut or a window message asks ProbItemEnabled too.

#include "ProbModes.h"

#include "client/app/CommandTable.h"

#include <QKeySequence>
#include <QString>
#include <optional>
#include <vector>

namespace kest::detail {

// One entry of the menu bar. A menu of the bar has an empty Menu; a
// separator has an empty Name. A submenu (SubMenu) is named Name, and its
// items follow it with Menu = Name. An item of a shared command (Command)
// takes its caption and hint from the command table, and its name and
// shortcut too unless the window has its own.
struct TProbMenuItem {
    QString Menu;
    QString Name;
    QString Caption;
    QKeySequence Shortcut;
    bool SubMenu = false;
    bool Hidden = false;
    bool Checkable = false;
    std::optional<kest::commands::Cmd> Command;
};

// The whole menu bar in order. The standard menus (shared by every base
// window) add their items to "Edit1", "View1", "Tools1", "Admin1", "Window"
// and "Help1" afterwards; the entries here come first.
const std::vector<TProbMenuItem>& ProbMenuItems();
// The entry named Name; null when there is none.
const TProbMenuItem* FindProbMenuItem(const QString& Name);

// The hint ("tool tip|status bar text", or one text for both) of a menu,
// item or tool button of the window; empty for a name without one.
QString ProbHint(const QString& Name);
// Every name that has a hint, in table order.
std::vector<QString> ProbHintNames();

// What the enabling of the window's commands depends on.
struct TProbCommandState {
    TProbMode Mode = TProbMode::View;
    unsigned Rights = 0;          // the permission bits
    bool RecordCommands = true;   // what the window asks for (false while a new request is unsaved)
    bool MailEnabled = false;
    bool DiscussProtected = false; // the discuss field is protected for the user
};

// Whether the item or tool button Name is enabled in State. None for a
// name whose enabling is decided elsewhere (the standard menus' own items,
// the table-properties items, the page buttons) or that the table does
// not know.
std::optional<bool> ProbItemEnabled(const QString& Name, const TProbCommandState& State);
// Every name ProbItemEnabled decides, in a fixed order.
std::vector<QString> ProbEnabledNames();

} // namespace kest::detail
