#pragma once
// The detail window's record modes and what its commands do and show in
// each: the mode table of the Edit, Save, Cancel and New commands, the
// pressed tool buttons, the find commands, and the record commands (notes,
// relationships, attachments, flags, discuss, print, mail) that wait until
// a new request is saved. Rights come in as the permission bits; every
// answer already takes them into account, so a handler reached by a
// shortcut or a window message asks here too and not the button.

#include "platform/db/DBTypes.h"

#include <QString>

enum class TProbMode { View, Edit, New };

// The four mode commands of the tool bar and the Record menu.
enum class TProbCommand { Edit, Save, Cancel, New };

// What a mode command does when it runs.
enum class TProbAction {
    Nothing,        // the command has no effect in this mode (or no right)
    StartEdit,      // put the request into edit state
    Post,           // save (the save rules run)
    Beep,           // beep, then the display refresh that follows a cancel
    ConfirmCancel,  // ask, then cancel the edit or the insert
    Insert,         // start a new request
    InsertAfterEdit // a changed edit is posted first, an unchanged one cancelled, then insert
};

// How one mode command shows.
struct TProbButtonState {
    QString Caption;   // the menu caption, with its accelerator
    bool Enabled = false;
    bool Down = false; // the tool button shown pressed
};

namespace kest::detail {

// The mode of a data set state: insert is New, edit is Edit, anything else View.
TProbMode ProbModeOf(TDataSetState State);
// "View", "Edit" or "New": the status bar's mode text.
QString ModeText(TProbMode Mode);
// The status bar's record mode number (0 View, 1 Edit, 2 New).
int StatusModeOf(TProbMode Mode);

// What Command does in Mode for a user with Rights (permission bits). A
// user without any right gets Nothing from every command.
TProbAction ActionFor(TProbCommand Command, TProbMode Mode, unsigned Rights);
// The caption, enabling (any right) and pressed state of Command's button.
TProbButtonState ButtonState(TProbCommand Command, TProbMode Mode, unsigned Rights);

// Find, Find Next, Find Prior and Replace: off while a new request is entered.
bool FindEnabled(TProbMode Mode);

// What the record commands may do (EnableRecordCommands).
struct TRecordCommands {
    bool Enabled = false;       // notes, relationships, attachments, flags, print, detail view, send, refresh
    bool NoteReadOnly = true;   // the note memo and the note viewer's memo
    bool Discuss = false;       // the discuss button and menu item
    bool Mail = false;          // the mail button
};
// Enabled is what the window asks for (false for a new request until it is
// saved); the Edit Records right is needed as well. Discuss also needs the
// discuss field not protected for the user, Mail the mail setting.
TRecordCommands RecordCommands(bool Enabled, unsigned Rights, bool DiscussProtected, bool MailEnabled);
// The record commands of a mode: everything but New asks for them.
inline bool RecordCommandsWanted(TProbMode Mode) { return Mode != TProbMode::New; }

// What the rights allow in the window (ApplyRights).
struct TProbRights {
    bool EditCommands = false;  // New, Duplicate, Edit, Save, Cancel, Undo, Cut, Paste, Replace, markers, notes, relations
    bool Delete = false;        // Delete and "Customize Work Request": the Edit Rules right
    bool AdminItems = false;    // database utility and backup reminder: a level above 0
    bool TablesReadOnly = true; // the request and note tables are opened read-only
};
TProbRights RightsFor(unsigned Rights, int Level);

} // namespace kest::detail
