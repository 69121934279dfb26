#pragma once
// The detail window's main menu, its hints and the enabling of its
// commands, without widgets. The window builds its menu bar from
// ProbMenuItems, gives every menu, item and tool button its hint from
// ProbHint, and enables its commands by command from ProbEnabled.

#include "ProbModes.h"

#include "client/app/CommandTable.h"

#include <QKeySequence>
#include <QString>
#include <optional>
#include <set>
#include <vector>

namespace kest::detail {

// The window's own commands that it enables: its items, submenus and
// buttons that are none of the shared command table's (the shared ones
// are decided by their Cmd).
enum class TProbCmd {
    NewMenu, NewWorkRequest, NewPeer, NewChild, NewParent, DuplicateMenu, Duplicate, DuplicatePeer, DuplicateChild,
    DuplicateParent, PrinterSetup, SendMenu, ToApplication, ToClipboard, ToFile, ToMailRecipient, CutButton,
    CopyButton, PasteButton, FindNext, FindPrior, Replace, Goto, First, Prior, Next, Last, Discuss, DiscussButton,
    SetFlags, TreeButton, ChangeButton, Customize, Notes
};

// One entry of the menu bar. A menu of the bar has an empty Menu; a
// separator has an empty Name. A submenu (SubMenu) is named Name, and its
// items follow it with Menu = Name. An item of a shared command (Command)
// takes its caption and hint from the command table, and its name and
// shortcut too unless the window has its own. An item or submenu the
// window enables itself names its own command (Own).
struct TProbMenuItem {
    QString Menu;
    QString Name;
    QString Caption;
    QKeySequence Shortcut;
    bool SubMenu = false;
    bool Hidden = false;
    bool Checkable = false;
    std::optional<kest::commands::Cmd> Command{};
    std::optional<TProbCmd> Own{};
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

// The commands enabled in a state: shared ones (their items and buttons)
// and the window's own.
struct TProbEnabled {
    std::set<kest::commands::Cmd> Shared;
    std::set<TProbCmd> Own;
};
// The shared commands whose enabling the window decides; the others (the
// standard menus' own items) are decided elsewhere.
std::set<kest::commands::Cmd> ProbSharedCommands();
// The commands enabled in State.
TProbEnabled ProbEnabled(const TProbCommandState& State);

} // namespace kest::detail
