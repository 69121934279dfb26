/*
 * Keeps the menu bar, the hints and the enabling rules as tables and answers questions about them
 * without touching a widget. The menu is a flat list, built once by small helpers that make or
 * adjust one entry and can be nested; an entry is tied to its parent menu by name. Enabling takes
 * a separate path: two tables pair commands with a Rule, decide turns the Rule and the window's
 * state into yes or no, and ProbEnabled collects the commands that pass. The conditions on mode
 * and rights come from the ProbModes functions. An own command without a row in OwnRules is never
 * reported as enabled.
 */
#include "ProbMenus.h"

namespace kest::detail {

using kest::commands::Cmd;

namespace {

// The empty Menu is what puts the entry on the bar itself. The empty braces leave it without a
// shortcut, and the final true sets SubMenu, because items hang below it.
TProbMenuItem bar(const char* Name, const char* Caption)
{
    return {QString(), QLatin1String(Name), QLatin1String(Caption), {}, true};
}

// Name is the string that the items below must pass as their Menu, so renaming a submenu means
// renaming it in each of its items too. The helper ties the entry to no command; a submenu with an
// enabling rule is wrapped in own.
TProbMenuItem sub(const char* Menu, const char* Name, const char* Caption)
{
    return {QLatin1String(Menu), QLatin1String(Name), QLatin1String(Caption), {}, true};
}

// The fields after Shortcut keep their defaults: a visible plain item with neither a shared nor an
// own command. Whatever else it needs is added by wrapping the call in own, hidden or checkable.
TProbMenuItem item(const char* Menu, const char* Name, const char* Caption, QKeySequence Shortcut = {})
{
    return {QLatin1String(Menu), QLatin1String(Name), QLatin1String(Caption), Shortcut};
}

// The item of the shared command Id on Menu, as the command table has it.
TProbMenuItem shared(const char* Menu, kest::commands::Cmd Id)
{
    const kest::commands::TCommand& c = kest::commands::Command(Id);
    // Qt::Key_unknown stands for a command without a key. It has to become an empty sequence here,
    // since a QKeySequence made from it would not be empty and would count as a shortcut.
    const QKeySequence key = c.Key.key() == Qt::Key_unknown ? QKeySequence() : QKeySequence(c.Key);
    // The values go in by position, in the order of TProbMenuItem's fields. SubMenu, Hidden and
    // Checkable are all bool, so reordering those fields would mix them up here without a compile
    // error.
    return {QLatin1String(Menu), QLatin1String(c.Item), QLatin1String(c.Caption), key, false, c.Hidden, c.Checkable, Id};
}

// Item under this window's own name, or with its own shortcut.
TProbMenuItem named(TProbMenuItem Item, const char* Name)
{
    Item.Name = QLatin1String(Name);
    return Item;
}

// An empty Shortcut takes the command table's key away, as is done for Login. Item is passed by
// value, so the change is made to a copy and the call can be nested in others.
TProbMenuItem keyed(TProbMenuItem Item, QKeySequence Shortcut)
{
    Item.Shortcut = Shortcut;
    return Item;
}

// Item, a command of the window's own that it enables.
TProbMenuItem own(TProbCmd Id, TProbMenuItem Item)
{
    // This value links the entry to its row in OwnRules; the entry's Name plays no part in the
    // enabling.
    Item.Own = Id;
    return Item;
}

// Affects only whether the entry shows. Its command is still decided like the others: FindNext and
// FindPrior are hidden and yet have rows in OwnRules. It can only switch hiding on, so a shared
// item hidden by the command table stays hidden.
TProbMenuItem hidden(TProbMenuItem Item)
{
    Item.Hidden = true;
    return Item;
}

// Says only that the entry can carry a check mark. Which of the zoom items is checked at the
// moment is not part of this table.
TProbMenuItem checkable(TProbMenuItem Item)
{
    Item.Checkable = true;
    return Item;
}

// The empty Name marks the separator, and since separators share it, they cannot be looked up by
// name. Menu is still needed, to say which menu the line belongs to.
TProbMenuItem separator(const char* Menu)
{
    return {QLatin1String(Menu), QString(), QString(), {}};
}

// The order of the list is the order within the menus, and a parent stands before its items: New1
// comes before NewWorkRequest1, Zoom1 before Z100. Code that goes through the list once therefore
// meets each Menu name after the entry that defines it. Keep this when adding or moving entries.
std::vector<TProbMenuItem> makeMenuItems()
{
    // Nested calls read from the inside out. For FindNext, item makes an entry on Edit1 with the
    // F3 key, own ties it to TProbCmd::FindNext, and hidden then takes it out of view. For
    // EditRecord, shared fetches the table's caption and key, and named replaces just the name.
    return {
        bar("File1", "&File"),
        own(TProbCmd::NewMenu, sub("File1", "New1", "&New")),
        own(TProbCmd::NewWorkRequest, item("New1", "NewWorkRequest1", "New Work &Request", QKeySequence(Qt::Key_Insert))),
        own(TProbCmd::NewPeer, item("New1", "NewPeer1", "New P&eer ", QKeySequence(Qt::SHIFT | Qt::Key_Insert))),
        own(TProbCmd::NewChild, item("New1", "NewChild1", "New &Child", QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Insert))),
        hidden(own(TProbCmd::NewParent, item("New1", "NewParent1", "New &Parent "))),
        own(TProbCmd::DuplicateMenu, sub("File1", "DuplicateMenu1", "Dupl&icate")),
        own(TProbCmd::Duplicate, item("DuplicateMenu1", "Duplicate1", "&Duplicate Work Request")),
        own(TProbCmd::DuplicatePeer, item("DuplicateMenu1", "DuplicatePeer1", "Duplicate as &Peer", QKeySequence(Qt::CTRL | Qt::Key_Insert))),
        own(TProbCmd::DuplicateChild, item("DuplicateMenu1", "DuplicateChild1", "Duplicate as &Child", QKeySequence(Qt::ALT | Qt::Key_Insert))),
        hidden(own(TProbCmd::DuplicateParent, item("DuplicateMenu1", "DuplicateParent1", "Duplicate as &Parent"))),
        shared("File1", Cmd::ViewDetail),
        separator("File1"),
        named(shared("File1", Cmd::EditRecord), "editRecord1"),
        shared("File1", Cmd::SaveRecord),
        keyed(shared("File1", Cmd::CancelRecord), QKeySequence(Qt::Key_Escape)),
        shared("File1", Cmd::DeleteRecord),
        separator("File1"),
        own(TProbCmd::PrinterSetup, item("File1", "PrinterSetup1", "Printer Se&t&up...")),
        shared("File1", Cmd::Print),
        own(TProbCmd::SendMenu, sub("File1", "Send1", "Sen&d To")),
        own(TProbCmd::ToApplication, item("Send1", "ToApplication1", "&Application")),
        own(TProbCmd::ToClipboard, item("Send1", "ToClipboard1", "&Clipboard")),
        own(TProbCmd::ToFile, item("Send1", "ToFile1", "&File")),
        own(TProbCmd::ToMailRecipient, item("Send1", "ToMailRecipient1", "&Mail Recipient")),
        separator("File1"),
        keyed(shared("File1", Cmd::Login), {}),
        shared("File1", Cmd::Close),

        bar("Edit1", "&Edit"),
        shared("Edit1", Cmd::Undo),
        separator("Edit1"),
        shared("Edit1", Cmd::Cut),
        shared("Edit1", Cmd::Copy),
        shared("Edit1", Cmd::Paste),
        shared("Edit1", Cmd::SelectAll),
        separator("Edit1"),
        keyed(shared("Edit1", Cmd::Find), QKeySequence(Qt::CTRL | Qt::Key_F)),
        hidden(own(TProbCmd::FindNext, item("Edit1", "FindNext1", "Find &Next", QKeySequence(Qt::Key_F3)))),
        hidden(own(TProbCmd::FindPrior, item("Edit1", "FindPrior1", "Find &Prior", QKeySequence(Qt::Key_F4)))),
        own(TProbCmd::Replace, item("Edit1", "Replace1", "&Replace...", QKeySequence(Qt::CTRL | Qt::Key_H))),

        bar("View1", "&View"),
        shared("View1", Cmd::ToolBar),
        shared("View1", Cmd::StatusBar),
        hidden(shared("View1", Cmd::LargeButtons)),
        separator("View1"),
        sub("View1", "Zoom1", "&Zoom"),
        checkable(item("Zoom1", "Z100", "&100%")),
        checkable(item("Zoom1", "Z125", "1&25%")),
        checkable(item("Zoom1", "Z150", "1&50%")),
        checkable(item("Zoom1", "Z175", "1&75%")),
        separator("View1"),
        shared("View1", Cmd::Refresh),

        bar("Format1", "F&ormat"),
        shared("Format1", Cmd::BoldFont),

        bar("Record1", "Re&cord"),
        own(TProbCmd::Goto, item("Record1", "Goto1", "&Goto", QKeySequence(Qt::CTRL | Qt::Key_G))),
        separator("Record1"),
        own(TProbCmd::First, item("Record1", "First1", "&First")),
        own(TProbCmd::Prior, item("Record1", "Previous1", "&Prior", QKeySequence(Qt::Key_PageUp))),
        own(TProbCmd::Next, item("Record1", "Next1", "&Next", QKeySequence(Qt::Key_PageDown))),
        own(TProbCmd::Last, item("Record1", "Last1", "&Last")),

        bar("Tools1", "&Tools"),
        own(TProbCmd::Discuss, item("Tools1", "Discuss1", "&Discuss...")),
        own(TProbCmd::SetFlags, item("Tools1", "SetFlags1", "&Flags...")),
        separator("Tools1"),
        shared("Tools1", Cmd::ProjectTree),
        shared("Tools1", Cmd::ChangeHistory),

        bar("Admin1", "&Admin"),
        bar("Window", "&Window"),
        bar("Help1", "&Help"),
        own(TProbCmd::Notes, item("Help1", "Notes1", "Usage &Notes...")),
        separator("Help1"),
    };
}

// Both members point to string literals, which lets the table be constexpr. They are read as
// Latin-1, so a character outside that set would come out wrong.
struct Hint {
    const char* Name;
    const char* Text;
};

// Names are unique here, and must stay so, because ProbHint stops at the first match. A menu item
// and its tool button have separate rows even where the text is the same, as with Find1 and
// FindButton, so a change of wording has to be made in both.
constexpr Hint Hints[] = {
    {"File1", "Create, edit, save, send, log in, or close Work Request"},
    {"Edit1", "Cut, copy, or paste selection"},
    {"View1", "Change display options"},
    {"Format1", "Format data display settings"},
    {"Record1", "Advance to selected request"},
    {"Tools1", "Open Project Tree or Set Flags"},
    {"Admin1", "Set up field values, field rules, and register users."},
    {"Window", "Open the selected window"},
    {"Help1", "Displays Usage Notes or information about Kest"},
    {"New1", "New Work Request|Creates a new Work Request"},
    {"NewWorkRequest1", "New Work Request|Creates a new Work Request"},
    {"NewPeer1", "Creates a new child Work Request that is a peer of the current request"},
    {"NewChild1", "Creates a new child Work Request that is a child of the current request"},
    {"NewParent1", "Creates a new child Work Request that is a parent of the current request"},
    {"DuplicateMenu1", "Creates a new copy of the Work Request with or without relationships"},
    {"Duplicate1", "Creates a new copy of the Work Request"},
    {"DuplicatePeer1", "Creates a new copy of the Work Request that is a peer"},
    {"DuplicateChild1", "Creates a new copy of the Work Request that is a child"},
    {"DuplicateParent1", "Creates a new copy of the Work Request that is a parent"},
    {"Delete1", "Delete Work Request|Permanently deletes the Work Request (Restricted to System Users)"},
    {"PrinterSetup1", "Setup Printer|Selects printer and printer options"},
    {"Print1", "Print|Prints the Work Request"},
    {"PrintButton", "Print|Prints the Work Request"},
    {"CutButton", "Cut|Cuts the selection and puts it on the Clipboard"},
    {"CopyButton", "Copy|Copies the selection and puts it on the Clipboard"},
    {"pasteButton", "Paste|Inserts the contents of the Clipboard"},
    {"Find1", "Find|Search for a record with the specified text"},
    {"FindButton", "Find|Search for a record with the specified text"},
    {"FindNext1", "Find Next|Search forward for the next matching record"},
    {"FindNextButton", "Find Next|Search forward for the next matching record"},
    {"FindPrior1", "Find Prior|Searches backward for the next matching record"},
    {"FindPriorButton", "Find Prior|Searches backward for the next matching record"},
    {"GotoID", "Enter ID|Type Work Request ID and press enter"},
    {"Send1", "Sends text to a file, Notepad, or to mail recipient(s)"},
    {"ToFile1", "Sends text to a file"},
    {"MailButton", "Mail Work Request|Sends Work Request details to mail recipient(s)"},
    {"ToMailRecipient1", "Mail Work Request|Sends Work Request details to mail recipient(s)"},
    {"ToApplication1", "Opens the default report using the associated application"},
    {"ToClipboard1", "Sends text to the Clipboard"},
    {"Notes1", "Shows Usage Notes"},
    {"SetFlags1", "Flag Note|Add or edit a note for specific \"Flagged\" people"},
    {"FlagButton", "Flag Note|Add or edit a note for specific \"Flagged\" people"},
    {"Discuss1", "Discuss Note|Add or clear a note for group discussion"},
    {"DiscussBtn", "Discuss Note|Add or clear a note for group discussion"},
    {"TreeButton", "Open Project Tree|Opens tree view of related work requests"},
    {"ChangeButton", "Open History|Shows the history of edits made to the work request"},
    {"DateDetailsBtn", "Opens work request date details"},
    {"btnFirst", "First Record|Move to the first record"},
    {"BtnPrior", "Prior Record|Move to the prior record"},
    {"BtnNext", "Next Record|Move to the next record"},
    {"BtnLast", "Last Record|Move to the last record"},
};

// How a command's enabling is decided.
enum class Rule {
    Always,       // nothing disables it
    AnyRight,     // the edit commands: any right
    Related,      // new related and duplicate: any right, not while a new request is entered
    Record,       // the record commands: asked for, saved request, Edit Records right
    Discuss,      // a record command whose field must not be protected
    Mail,         // a record command that needs mail enabled
    Find,         // not while a new request is entered
    Replace,      // Find, and any right
    EditRules,    // the Edit Rules right
    SavedRequest, // a request that exists (tree and history)
};

// The shared commands the window decides and how.
constexpr std::pair<Cmd, Rule> SharedRules[] = {
    {Cmd::NewRecord, Rule::AnyRight},    {Cmd::ViewDetail, Rule::Record},       {Cmd::EditRecord, Rule::AnyRight},
    {Cmd::SaveRecord, Rule::AnyRight},   {Cmd::CancelRecord, Rule::AnyRight},   {Cmd::DeleteRecord, Rule::EditRules},
    {Cmd::Print, Rule::Record},          {Cmd::Login, Rule::Always},            {Cmd::Close, Rule::Always},
    {Cmd::Undo, Rule::AnyRight},         {Cmd::Cut, Rule::AnyRight},            {Cmd::Copy, Rule::Always},
    {Cmd::Paste, Rule::AnyRight},        {Cmd::SelectAll, Rule::Always},        {Cmd::Find, Rule::Find},
    {Cmd::Refresh, Rule::Record},        {Cmd::BoldFont, Rule::Always},         {Cmd::ProjectTree, Rule::SavedRequest},
    {Cmd::ChangeHistory, Rule::SavedRequest},
};

// The window's own commands and how each is decided.
constexpr std::pair<TProbCmd, Rule> OwnRules[] = {
    {TProbCmd::NewMenu, Rule::AnyRight},        {TProbCmd::NewWorkRequest, Rule::AnyRight},
    {TProbCmd::NewPeer, Rule::Related},         {TProbCmd::NewChild, Rule::Related},
    {TProbCmd::NewParent, Rule::Related},       {TProbCmd::DuplicateMenu, Rule::Related},
    {TProbCmd::Duplicate, Rule::Related},       {TProbCmd::DuplicatePeer, Rule::Related},
    {TProbCmd::DuplicateChild, Rule::Related},  {TProbCmd::DuplicateParent, Rule::Related},
    {TProbCmd::PrinterSetup, Rule::Always},     {TProbCmd::SendMenu, Rule::Record},
    {TProbCmd::ToApplication, Rule::Record},    {TProbCmd::ToClipboard, Rule::Record},
    {TProbCmd::ToFile, Rule::Record},           {TProbCmd::ToMailRecipient, Rule::Mail},
    {TProbCmd::CutButton, Rule::AnyRight},      {TProbCmd::CopyButton, Rule::Always},
    {TProbCmd::PasteButton, Rule::AnyRight},    {TProbCmd::FindNext, Rule::Find},
    {TProbCmd::FindPrior, Rule::Find},          {TProbCmd::Replace, Rule::Replace},
    {TProbCmd::Goto, Rule::Always},             {TProbCmd::First, Rule::Always},
    {TProbCmd::Prior, Rule::Always},            {TProbCmd::Next, Rule::Always},
    {TProbCmd::Last, Rule::Always},             {TProbCmd::Discuss, Rule::Record},
    {TProbCmd::DiscussButton, Rule::Discuss},   {TProbCmd::SetFlags, Rule::Record},
    {TProbCmd::TreeButton, Rule::SavedRequest}, {TProbCmd::ChangeButton, Rule::SavedRequest},
    {TProbCmd::Customize, Rule::EditRules},     {TProbCmd::Notes, Rule::Always},
};

// Answers one Rule for one state and changes nothing. The rights and the record commands are
// worked out before the switch, whichever Rule is asked for, so that a case only has to pick or
// combine finished answers.
bool decide(Rule How, const TProbCommandState& s)
{
    // The level feeds only AdminItems, which no Rule reads, so 0 serves here whatever the user's
    // level is.
    const TProbRights rights = RightsFor(s.Rights, 0);
    // A new request waits for its save before the record commands work.
    const TRecordCommands record =
        RecordCommands(s.RecordCommands && RecordCommandsWanted(s.Mode), s.Rights, s.DiscussProtected, s.MailEnabled);
    // Example: in View mode with the Edit Records right, RecordCommands true and mail off, Record
    // gives true and Mail false. In New mode both give false even if the state's RecordCommands is
    // still true, because the mode is tested along with it.
    switch (How) {
    case Rule::Always:
        return true;
    case Rule::AnyRight:
        return rights.EditCommands;
    // Differs from AnyRight in New mode alone: there New Work Request stays enabled while New
    // Peer, New Child and the duplicate commands go off.
    case Rule::Related:
        return rights.EditCommands && s.Mode != TProbMode::New;
    case Rule::Record:
        return record.Enabled;
    case Rule::Discuss:
        return record.Discuss;
    // Of the Send To commands, ToMailRecipient alone uses this; the submenu and its other items
    // follow Record, so they stay usable when mail is off.
    case Rule::Mail:
        return record.Mail;
    // Rights are not looked at, so a user without any right can still search.
    case Rule::Find:
        return FindEnabled(s.Mode);
    // Replacing changes text where finding does not, so the test for a right is added to that of
    // Find.
    case Rule::Replace:
        return FindEnabled(s.Mode) && rights.EditCommands;
    // The Delete flag is taken from the Edit Rules bit. DeleteRecord and Customize therefore stay
    // off for a user who has the Edit Records right alone.
    case Rule::EditRules:
        return rights.Delete;
    // The mode alone decides: the project tree and the history open without any right, but not for
    // a request still being entered.
    case Rule::SavedRequest:
        return s.Mode != TProbMode::New;
    }
    // Each listed Rule returns above. A Rule added without a case would end up here and keep its
    // commands disabled; with no default label, the compiler can warn about it.
    return false;
}

} // namespace

const std::vector<TProbMenuItem>& ProbMenuItems()
{
    // Built on the first call and kept until the program ends. The list is const and never
    // rebuilt, so references to it and pointers into it stay valid.
    static const std::vector<TProbMenuItem> items = makeMenuItems();
    return items;
}

// The pointer leads into the shared list of ProbMenuItems, so the caller must not delete it. The
// search runs from the front, compares with case and returns the first match.
const TProbMenuItem* FindProbMenuItem(const QString& Name)
{
    for (const TProbMenuItem& i : ProbMenuItems()) {
        // Without the test for an empty name, a search for one would return the first separator
        // instead of null.
        if (!Name.isEmpty() && i.Name == Name) {
            return &i;
        }
    }
    return nullptr;
}

QString ProbHint(const QString& Name)
{
    for (const Hint& h : Hints) {
        // The comparison is case-sensitive, so a name must be spelt as in the table: "pasteButton"
        // finds its hint, "PasteButton" does not.
        if (Name == QLatin1String(h.Name)) {
            return QString::fromLatin1(h.Text);
        }
    }
    return {};
}

// Makes a new list on each call, with one name for each row of Hints.
std::vector<QString> ProbHintNames()
{
    std::vector<QString> names;
    for (const Hint& h : Hints) {
        names.push_back(QLatin1String(h.Name));
    }
    return names;
}

// Reads the same table as ProbEnabled, so the two cannot drift apart. A command in this set but
// absent from TProbEnabled::Shared is disabled; a command absent from this set has not been
// decided here at all.
std::set<Cmd> ProbSharedCommands()
{
    std::set<Cmd> decided;
    for (const auto& [command, how] : SharedRules) {
        decided.insert(command);
    }
    return decided;
}

// Works out both sets anew from State, starting empty, so a command is disabled by being left out.
// Example: in View mode with no rights, Copy, Find and ProjectTree are in Shared, while Cut, Paste
// and Print are not.
TProbEnabled ProbEnabled(const TProbCommandState& State)
{
    TProbEnabled on;
    for (const auto& [command, how] : SharedRules) {
        if (decide(how, State)) {
            on.Shared.insert(command);
        }
    }
    for (const auto& [command, how] : OwnRules) {
        if (decide(how, State)) {
            on.Own.insert(command);
        }
    }
    return on;
}

} // namespace kest::detail
