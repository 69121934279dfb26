/*
 * Holds one constexpr table of commands and turns its entries into menu items and tool buttons.
 * The builder looks an entry up by using the Cmd value as an array index, so the table's order
 * must match the enum, which a static_assert checks at compile time. Each widget made from an
 * entry is stamped with its command as a dynamic property, and the lookup and enabling functions
 * find widgets again through that stamp, not through object names. Handlers sit in shared slots
 * that the click connections hold too, so they keep working after the builder is destroyed, and a
 * handler given late still reaches a widget made earlier.
 */
#include "CommandTable.h"

#include "ThemeGlyph.h"

#include "controls/bars/ButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/grid/FilterDBGrid.h"

#include <QAction>
#include <QMenu>

namespace kest::commands {

namespace {

// Constexpr because the table that calls it is constexpr; the result is one key combination, such
// as Ctrl+N for Qt::Key_N.
constexpr QKeyCombination ctrl(Qt::Key Key)
{
    return Qt::CTRL | Key;
}

// In the order of Cmd; checked below.
constexpr TCommand Commands[] = {
    {.Id = Cmd::NewRequest, .Item = "NewRequest1", .Caption = "&New Work Request...", .Key = ctrl(Qt::Key_N),
     .Button = "NewButton", .ButtonCaption = "New", .Icon = "document-new",
     .Hint = "New Work Request|Creates a new Work Request"},
    {.Id = Cmd::OpenRequest, .Item = "OpenRequest1", .Caption = "Open &Work Request...", .Key = ctrl(Qt::Key_W),
     .Button = "DetailsButton", .ButtonCaption = "View", .Icon = "document-open",
     .Hint = "Open Work Request|Opens the current Work Request"},
    {.Id = Cmd::ViewDetail, .Item = "ViewDetail1", .Caption = "&View Detail...", .Key = ctrl(Qt::Key_D),
     .Button = "DetailButton", .ButtonCaption = "Detail", .Icon = "document-preview",
     .Hint = "Open Detail|Shows the Work Request detail information"},
    {.Id = Cmd::ViewAllDetail, .Item = "ViewAllDetail1", .Caption = "View All Deta&il...",
     .Hint = "Shows the detail for all the Work Requests"},
    {.Id = Cmd::OpenView, .Item = "OpenView1", .Caption = "&Open...", .Key = ctrl(Qt::Key_O), .Button = "OpenButton",
     .ButtonCaption = "Open", .Icon = "folder-open", .Hint = "Open File|Opens a List, Crosstab, Chart, or Report file"},
    {.Id = Cmd::Save, .Item = "Save1", .Caption = "&Save...", .Key = ctrl(Qt::Key_S), .Button = "saveButton",
     .ButtonCaption = "Save", .Icon = "document-save", .Hint = "Save List|Saves the List to a file"},
    {.Id = Cmd::SaveAs, .Item = "SaveAs1", .Caption = "&Save As...", .Key = ctrl(Qt::Key_S), .Button = "SaveButton",
     .ButtonCaption = "Save", .Icon = "document-save-as",
     .Hint = "Save List As|Save to a List, CSV (Comma delimited), or HTML file"},
    // A document window's Save As, beside its Save.
    {.Id = Cmd::SaveViewAs, .Item = "SaveAs1", .Caption = "Save &As...",
     .Hint = "Save List As|Save to a List, CSV (Comma delimited), or HTML file"},
    {.Id = Cmd::PrinterSetup, .Item = "PrinterSetup1", .Caption = "Printer Set&up...",
     .Hint = "Setup Printer|Selects printer and printer options"},
    {.Id = Cmd::PrintDetail, .Item = "PrintDetail1", .Caption = "P&rint Work Request",
     .Hint = "Print|Prints the Work Request"},
    {.Id = Cmd::PrintReport, .Item = "PrintReport1", .Caption = "&Print Default Report", .Key = ctrl(Qt::Key_P),
     .Button = "PrintButton", .ButtonCaption = "Print", .Icon = "document-print",
     .Hint = "Print|Prints a Report of the current view"},
    // The report window prints itself.
    {.Id = Cmd::Print, .Item = "Print1", .Caption = "&Print", .Key = ctrl(Qt::Key_P), .Button = "PrintButton",
     .ButtonCaption = "Print", .Icon = "document-print", .Hint = "Print|Prints a Report of the current view"},
    {.Id = Cmd::Send, .Item = "Send1", .Caption = "Sen&d...",
     .Hint = "Mail Document|Sends this information to mail recipient(s)"},
    {.Id = Cmd::Login, .Item = "Login1", .Caption = "&Log In...", .Key = ctrl(Qt::Key_L),
     .Hint = "Log in as another user"},
    {.Id = Cmd::Exit, .Item = "Exit1", .Caption = "E&xit", .Key = Qt::ALT | Qt::Key_F4,
     .Hint = "Exits this application"},
    {.Id = Cmd::Close, .Item = "Close1", .Caption = "&Close", .Key = Qt::ALT | Qt::Key_F4,
     .Hint = "Close|Closes this window"},

    {.Id = Cmd::ToolBar, .Item = "ToolBar1", .Caption = "&Toolbar", .Hint = "Shows or hides the toolbar",
     .Checkable = true},
    {.Id = Cmd::StatusBar, .Item = "StatusBar1", .Caption = "Status &Bar", .Hint = "Shows or hides the status bar",
     .Checkable = true},
    {.Id = Cmd::LargeButtons, .Item = "LargeButtons1", .Caption = "&Large Buttons", .Checkable = true},
    {.Id = Cmd::Refresh, .Item = "Refresh1", .Caption = "&Refresh", .Key = Qt::Key_F5, .Button = "RefreshButton",
     .ButtonCaption = "Refresh", .Icon = "view-refresh", .Hint = "Refresh|Refreshes the current view"},
    {.Id = Cmd::Reload, .Item = "Reload1", .Caption = "Reloa&d",
     .Hint = "Reload|Rereads all data and refreshes the current view"},
    {.Id = Cmd::Font, .Item = "Font1", .Caption = "&Font...", .Hint = "Changes appearence of the characters"},
    {.Id = Cmd::BoldFont, .Item = "BoldFont1", .Caption = "&Bold Font", .Hint = "Sets bold or regular characters",
     .Checkable = true},
    {.Id = Cmd::RowLines, .Item = "RowLines1", .Caption = "&Row Lines", .Hint = "Shows or hides the horizontal lines",
     .Checkable = true},
    {.Id = Cmd::ColumnLines, .Item = "ColumnLines1", .Caption = "&Column Lines",
     .Hint = "Shows or hides the vertical lines", .Checkable = true},
    {.Id = Cmd::AutosizeColumns, .Item = "AutosizeColumns1", .Caption = "&Autosize Columns", .Button = "SizeButton",
     .ButtonCaption = "Size", .Icon = "zoom-fit-width",
     .Hint = "Autosize Columns|Sets autosize or standard column widths", .Checkable = true},
    {.Id = Cmd::FitWidth, .Item = "FitWidth1", .Caption = "Fit &Width",
     .Hint = "Enables or disables automatic window sizing", .Checkable = true},

    {.Id = Cmd::List, .Item = "List1", .Caption = "&List...", .Button = "ListButton", .ButtonCaption = "List",
     .Icon = "view-list-details", .Hint = "Open List|Opens a List using the current tab"},
    // A crosstab's list of the records behind its current cell.
    {.Id = Cmd::CellList, .Item = "List1", .Caption = "&List...", .Button = "OpenViewButton",
     .ButtonCaption = "Cell List", .Icon = "view-list-details", .Hint = "Open Cell List|Opens the list for the current cell"},
    {.Id = Cmd::Crosstab, .Item = "Crosstab1", .Caption = "&Crosstab...", .Button = "CrosstabButton",
     .ButtonCaption = "Crosstab", .Icon = "table", .Hint = "Open Crosstab|Calculates summary data for trend analysis"},
    {.Id = Cmd::Report, .Item = "Report1", .Caption = "&Report...", .Button = "ReportDesignButton",
     .ButtonCaption = "Report", .Icon = "document-edit", .Hint = "Open Report|Open a Report from the current view"},
    {.Id = Cmd::Chart, .Item = "Chart1", .Caption = "Char&t...", .Button = "ChartButton", .ButtonCaption = "Chart",
     .Icon = "office-chart-bar", .Hint = "Open Chart|Charts summary data for trend analysis"},
    {.Id = Cmd::NewRequestWindow, .Item = "NewWorkRequestWindow1", .Caption = "New &Work Request Window...",
     .Hidden = true},
    {.Id = Cmd::Find, .Item = "Find1", .Caption = "&Find...", .Button = "FindBtn", .ButtonCaption = "Find",
     .Icon = "edit-find", .Hint = "Find|Shows all matching records"},
    {.Id = Cmd::ProjectTree, .Item = "ProjectTree1", .Caption = "&Project Tree...", .Button = "TreeButton",
     .ButtonCaption = "Project", .Icon = "view-list-tree",
     .Hint = "Open Project Tree|Opens tree view of related work requests"},
    {.Id = Cmd::ChangeHistory, .Item = "ChangeHistory1", .Caption = "Change &History...",
     .Hint = "Open History|Shows the history of edits made to the work request"},

    {.Id = Cmd::Sort, .Item = "Sort1", .Caption = "&Sort...", .Button = "SortButton", .ButtonCaption = "Sort",
     .Icon = "view-sort-ascending", .Hint = "Sort|Modifies the order of the items by sorting"},
    {.Id = Cmd::Filter, .Item = "Filter1", .Caption = "&Filter...", .Button = "FilterButton", .ButtonCaption = "Filter",
     .Icon = "view-filter", .Hint = "Filter|Modifies the number of items by filtering"},
    {.Id = Cmd::Columns, .Item = "Columns1", .Caption = "&Columns...", .Button = "ColsButton", .ButtonCaption = "Cols",
     .Icon = "view-split-left-right", .Hint = "Columns|Modifies the set of columns and their positions"},
    {.Id = Cmd::Records, .Item = "Records1", .Caption = "&Records...", .Button = "RecsButton", .ButtonCaption = "Recs",
     .Icon = "view-list-text", .Hint = "Records|Selects the initial set of items before filters are applied"},
    {.Id = Cmd::Table, .Item = "Table1", .Caption = "&Table...", .Button = "PropertiesButton", .ButtonCaption = "Table",
     .Icon = "document-properties", .Hint = "Table Properties|Defines the Data Table row, column and calculation"},

    {.Id = Cmd::People, .Item = "People1", .Caption = "&People...", .Button = "PeopleButton",
     .ButtonCaption = "People", .Icon = "system-users", .Hint = "Set Up People|Set up user registrations"},
    {.Id = Cmd::Tables, .Button = "FieldSetupButton", .ButtonCaption = "Tables", .Icon = "view-form-table",
     .Hint = "Set Up Table|Set the values in a Lookup Table"},
    {.Id = Cmd::Rules, .Item = "Rules1", .Caption = "R&ules...", .Button = "RulesButton", .ButtonCaption = "Rules",
     .Icon = "configure", .Hint = "Set Up Field Rules|Modifies the database field attributes and permissions"},

    {.Id = Cmd::First, .Button = "btnFirst", .Icon = "go-first", .Hint = "First Record Set|Displays first set of records"},
    {.Id = Cmd::PriorPage, .Button = "BtnPriorPage", .Icon = "go-previous",
     .Hint = "Prior Record Set|Displays prior set of records"},
    {.Id = Cmd::Prior, .Button = "BtnPrior", .Icon = "go-up", .Hint = "Prior Record|Shifts the display back one record"},
    {.Id = Cmd::Next, .Button = "BtnNext", .Icon = "go-down",
     .Hint = "Next Record|Shifts the display forward one record"},
    {.Id = Cmd::NextPage, .Button = "BtnNextPage", .Icon = "go-next",
     .Hint = "Next Record Set|Displays the next set of records"},
    {.Id = Cmd::Last, .Button = "BtnLast", .Icon = "go-last", .Hint = "Last Record Set|Displays last set of records"},

    {.Id = Cmd::NewRecord, .Item = "New1", .Caption = "&New", .Key = Qt::Key_Insert, .Button = "Newbutton",
     .ButtonCaption = "New", .Icon = "document-new", .Hint = "New|Creates a new record"},
    {.Id = Cmd::EditRecord, .Item = "Edit2", .Caption = "&Edit", .Key = Qt::Key_F9, .Button = "EditButton",
     .ButtonCaption = "Edit", .Icon = "document-edit", .Hint = "Edit|Edits this record"},
    {.Id = Cmd::SaveRecord, .Item = "Save1", .Caption = "&Save", .Key = Qt::Key_F2, .Button = "SaveButton",
     .ButtonCaption = "Save", .Icon = "document-save", .Hint = "Save|Saves changes to this record"},
    {.Id = Cmd::CancelRecord, .Item = "Cancel1", .Caption = "C&ancel", .Button = "cancelButton",
     .ButtonCaption = "Cancel", .Icon = "dialog-cancel", .Hint = "Cancel changes|Cancels changes to this record"},
    {.Id = Cmd::DeleteRecord, .Item = "Delete1", .Caption = "Dele&te", .Button = "DeleteButton",
     .ButtonCaption = "Delete", .Icon = "edit-delete", .Hint = "Delete Record|Deletes this record"},

    {.Id = Cmd::Undo, .Item = "Undo1", .Caption = "&Undo", .Key = ctrl(Qt::Key_Z), .Hint = "Undo|Undo last edit"},
    {.Id = Cmd::Cut, .Item = "Cut1", .Caption = "Cu&t", .Key = ctrl(Qt::Key_X),
     .Hint = "Cut|Cuts the selection and puts it on the Clipboard"},
    {.Id = Cmd::Copy, .Item = "Copy1", .Caption = "&Copy", .Key = ctrl(Qt::Key_C),
     .Hint = "Copy|Copies the selection and puts it on the Clipboard"},
    {.Id = Cmd::Paste, .Item = "Paste1", .Caption = "&Paste", .Key = ctrl(Qt::Key_V),
     .Hint = "Paste|Inserts the contents of the Clipboard"},
    {.Id = Cmd::SelectAll, .Item = "SelectAll1", .Caption = "Select A&ll", .Key = ctrl(Qt::Key_A),
     .Hint = "Selects all text"},

    {.Id = Cmd::Details2, .Item = "Details2", .Caption = "Details", .Hint = "Opens the current Work Request"},
    {.Id = Cmd::ViewDetail2, .Item = "ViewDetail2", .Caption = "View Detail",
     .Hint = "Shows the Work Request detail information"},
    {.Id = Cmd::ViewAllDetail2, .Item = "ViewAllDetail2", .Caption = "View All Detail...",
     .Hint = "Shows the detail for all the Work Requests"},
    {.Id = Cmd::PrintDetail2, .Item = "PrintDetail2", .Caption = "Print", .Hint = "Prints the Work Request"},
    {.Id = Cmd::Font2, .Item = "Font2", .Caption = "Font", .Hint = "Changes appearence of the characters"},
    {.Id = Cmd::BoldFont2, .Item = "BoldFont2", .Caption = "Bold Font", .Hint = "Sets bold or regular characters",
     .Checkable = true},
    {.Id = Cmd::FitWidth2, .Item = "FitWidth2", .Caption = "Fit Width",
     .Hint = "Enables or disables automatic window sizing", .Checkable = true},
    {.Id = Cmd::DataProperties, .Item = "DataProperties1", .Caption = "Data Properties..."},
};

// Compares each entry's Id with its position, counting from 0. A swapped, repeated or skipped
// entry fails inside the loop: if NewRequest stood twice at the start, the second would have Id 0
// at position 1.
constexpr bool inCmdOrder()
{
    int i = 0;
    for (const TCommand& c : Commands) {
        if (static_cast<int>(c.Id) != i++) {
            return false;
        }
    }
    // Catches entries missing at the end, which the loop can't see. Without the DataProperties
    // entry every position would still match, but i would stop one short of Count_.
    return i == static_cast<int>(Cmd::Count_);
}
// Command() indexes the table without searching, so a misplaced entry would give a command another
// one's caption, shortcut and hint. A new Cmd value therefore needs its table entry at the same
// place, or the build stops here.
static_assert(inCmdOrder(), "one entry per command, in the order of Cmd");

// Turns a table string into a QString, with null becoming an empty string, since entries leave out
// the fields they don't use: the First button, for example, has no caption. The bytes are read as
// Latin-1, so a table text with characters beyond ASCII saved as UTF-8 would show wrongly.
QString text(const char* Value)
{
    return Value != nullptr ? QString::fromLatin1(Value) : QString();
}

// The dynamic property naming the command an item or button was made for.
constexpr const char* CommandProperty = "kestCommand";

// Stores the command as a plain int, which a QVariant holds without the enum being registered as a
// meta type. CommandOf reads it back the same way, so both must change together.
void markCommand(QObject& Made, Cmd Id)
{
    Made.setProperty(CommandProperty, static_cast<int>(Id));
}

} // namespace

// Id must be a real command, below Count_: it is used directly as the index and no range check is
// made. The reference points into the static table and stays valid for the whole run.
const TCommand& Command(Cmd Id)
{
    return Commands[static_cast<int>(Id)];
}

// The span views the static table itself, so it copies nothing and callers may keep it.
std::span<const TCommand> AllCommands()
{
    return Commands;
}

std::optional<Cmd> CommandOf(const QObject& Made)
{
    const QVariant id = Made.property(CommandProperty);
    // An object that was never marked gives an invalid QVariant. Without this test its toInt()
    // would be 0, which is NewRequest, and every ordinary action or button would pass for that
    // command.
    if (!id.isValid()) {
        return std::nullopt;
    }
    return static_cast<Cmd>(id.toInt());
}

namespace {

// Whether Made belongs to Window itself rather than to a window of its own
// that Window owns (a memo viewer, a dialog): the nearest window above it,
// menus aside, is Window.
bool ownedBy(const QObject& Made, const QObject& Window)
{
    // Walks up the parents, starting above Made itself. An action on a menu of Window passes the
    // menu and arrives at Window, giving true; a button in a dialog that Window owns stops at the
    // dialog, giving false.
    for (const QObject* above = Made.parent(); above != nullptr; above = above->parent()) {
        // Must come before the window test below: Window is usually a top-level widget itself and
        // would otherwise end the walk with false.
        if (above == &Window) {
            return true;
        }
        const auto* widget = qobject_cast<const QWidget*>(above);
        // A QMenu counts as a window in Qt because it is a popup, yet its actions belong to the
        // window that owns the menu. Without the exception no item on a menu would be found.
        if (widget != nullptr && widget->isWindow() && qobject_cast<const QMenu*>(widget) == nullptr) {
            return false;
        }
    }
    // The chain of parents ended without meeting Window, so Made isn't below it at all.
    return false;
}

// The common search behind ItemOf and ButtonOf. findChildren goes through all levels of
// descendants, including those in dialogs and other windows that Window owns, which is why ownedBy
// must confirm each match.
template <class Made>
Made* madeFor(const QObject& Window, Cmd Id)
{
    for (Made* made : Window.findChildren<Made*>()) {
        // An unmarked object yields an empty optional, which never equals a command, so it drops
        // out here before the walk up its parents.
        if (CommandOf(*made) == Id && ownedBy(*made, Window)) {
            return made;
        }
    }
    return nullptr;
}

} // namespace

QAction* ItemOf(const QObject& Window, Cmd Id)
{
    return madeFor<QAction>(Window, Id);
}

TSpeedBtn* ButtonOf(const QObject& Window, Cmd Id)
{
    return madeFor<TSpeedBtn>(Window, Id);
}

// Goes over the widgets rather than the commands, so a command with several items or buttons has
// them all set, and one without a widget needs no special case. With Decided {Save, Print} and On
// {Save}, Save is enabled and Print disabled. A command that is in On but not in Decided has no
// effect.
void EnableCommands(QObject& Window, const std::set<Cmd>& Decided, const std::set<Cmd>& On,
                    const std::set<Cmd>& ItemsOnly)
{
    for (QAction* item : Window.findChildren<QAction*>()) {
        if (const std::optional<Cmd> id = CommandOf(*item); id && Decided.contains(*id) && ownedBy(*item, Window)) {
            item->setEnabled(On.contains(*id));
        }
    }
    for (TSpeedBtn* button : Window.findChildren<TSpeedBtn*>()) {
        // The extra ItemsOnly test is the one difference from the loop over the items: buttons of
        // those commands keep whatever state they had. Listing a command in ItemsOnly without also
        // listing it in Decided changes nothing.
        if (const std::optional<Cmd> id = CommandOf(*button);
            id && Decided.contains(*id) && !ItemsOnly.contains(*id) && ownedBy(*button, Window)) {
            button->setEnabled(On.contains(*id));
        }
    }
}

// The first button stands at 4 pixels plus Skip. The window is kept by reference, so it must
// outlive the builder.
TCommandBuilder::TCommandBuilder(QObject& Window, TButtonPanel* Panel, int Skip)
    : window_(Window), panel_(Panel), x_(4 + Skip)
{
}

// Destroying the builder drops only its own references to the handler slots. The items and buttons
// hold theirs, so a builder can be a local variable in a window's constructor.
TCommandBuilder::~TCommandBuilder() = default;

// Returns a pointer to the function instead of the function itself, so that it can be filled in
// afterwards. If Button(PrintReport) comes first without a handler, it gets the empty slot; a
// later Item(PrintReport, f) writes f into that same slot, and the button then runs f too.
TCommandBuilder::Handler TCommandBuilder::given(Cmd Id, std::function<void()> Run)
{
    Handler& slot = handlers_[Id];
    // The map's operator[] has just created a null pointer for a command seen for the first time;
    // it gets an empty function here, so callers can always dereference what they receive.
    if (!slot) {
        slot = std::make_shared<std::function<void()>>();
    }
    // No handler of its own: the widget shares the command's slot, which may still be empty at
    // this point.
    if (!Run) {
        return slot;
    }
    // The first handler given is the command's; a later one belongs to its own item or button.
    if (!*slot) {
        *slot = std::move(Run);
        return slot;
    }
    // The slot is already taken, so this handler gets a separate pointer. Widgets that share the
    // slot go on running the first one.
    return std::make_shared<std::function<void()>>(std::move(Run));
}

// The menu is the action's parent and so deletes it. The handler may still be empty when this
// returns, as long as a later call for the same Id supplies one.
QAction* TCommandBuilder::Item(QMenu& Menu, Cmd Id, std::function<void()> Run, QAction* Before)
{
    const TCommand& c = Command(Id);
    auto* item = new QAction(text(c.Caption), &Menu);
    item->setObjectName(text(c.Item));
    // Qt::Key_unknown is the table's default and means the command has no shortcut.
    if (c.Key.key() != Qt::Key_unknown) {
        item->setShortcut(QKeySequence(c.Key));
    }
    const QString hint = hintOf(Id);
    // The part before the bar becomes the tool tip and the last part the status tip. A hint
    // without a bar, such as "Exits this application", has a single section, so both tips show the
    // whole text.
    item->setToolTip(hint.section(u'|', 0, 0));
    item->setStatusTip(hint.section(u'|', -1));
    markCommand(*item, Id);
    item->setCheckable(c.Checkable);
    // A hidden command still gets its action, marked and connected, so ItemOf finds it as usual.
    item->setVisible(!c.Hidden);
    // With Before null, insertAction appends the action at the end of the menu.
    Menu.insertAction(Before, item);
    const Handler run = given(Id, std::move(Run));
    // The window is the connection's context object, so the connection ends when the window is
    // destroyed. The lambda copies the shared pointer, not the function, and so sees a handler
    // that was put into the slot after this line.
    QObject::connect(item, &QAction::triggered, &window_, [run] {
        // Tested at each trigger, because the slot may never have been given a handler; calling an
        // empty std::function would throw.
        if (*run) {
            (*run)();
        }
    });
    return item;
}

// Takes its place on the row at once, so the order of the calls is the order of the buttons. The
// mark is what lets EnableCommands and ButtonOf find it later.
TSpeedBtn* TCommandBuilder::Button(Cmd Id, std::function<void()> Run)
{
    const TCommand& c = Command(Id);
    TSpeedBtn* button = place(text(c.Button), text(c.ButtonCaption), text(c.Icon), hintOf(Id), given(Id, std::move(Run)));
    markCommand(*button, Id);
    return button;
}

// The handler gets a pointer of its own outside handlers_, and the button isn't marked with a
// command. CommandOf therefore returns none for it and EnableCommands leaves it alone; the window
// must enable it itself.
TSpeedBtn* TCommandBuilder::Own(const QString& Name, const QString& Caption, const QString& Icon, const QString& Hint,
                                std::function<void()> Run)
{
    return place(Name, Caption, Icon, Hint, std::make_shared<std::function<void()>>(std::move(Run)));
}

// Shared by Button and Own: it makes the button, puts it at the current position and advances that
// position. Run must not be a null pointer, though the function it points to may be empty.
TSpeedBtn* TCommandBuilder::place(const QString& Name, const QString& Caption, const QString& Icon,
                                  const QString& Hint, Handler Run)
{
    auto* button = new TSpeedBtn(panel_);
    button->setObjectName(Name);
    button->SetButtonCaption(Caption);
    button->SetGlyph(ThemeGlyph(Icon));
    // A button's tip is the short hint; the status bar shows the long one.
    button->setToolTip(Hint.section(u'|', 0, 0));
    button->setStatusTip(Hint.section(u'|', 1));
    button->move(x_, 3);
    // Buttons stand 26 pixels apart: with no skip they start at 4, 30 and 56.
    x_ += 26;
    button->OnClick = [Run = std::move(Run)](TWin97Button&) {
        if (*Run) {
            (*Run)();
        }
    };
    return button;
}

// Affects only widgets made afterwards, since the tips are copied when an item or button is
// created. Call it before Item or Button; a second call for the same Id replaces the first text.
void TCommandBuilder::Hint(Cmd Id, const QString& Hint)
{
    hints_[Id] = Hint;
}

// The window's own text wins over the table's, even when it is empty, because the test is whether
// an entry exists and not what it holds.
QString TCommandBuilder::hintOf(Cmd Id) const
{
    const auto own = hints_.find(Id);
    return own != hints_.end() ? own->second : text(Command(Id).Hint);
}

// Adds to the step already taken after the last button: Skip(8) after one button moves the next
// from 30 to 38.
void TCommandBuilder::Skip(int Pixels)
{
    x_ += Pixels;
}

// The order of this array is the order of the buttons on the row. Each button goes through
// Button(), so it carries its command and can be enabled by it like the others.
void TCommandBuilder::RecordButtons(std::function<TFilterDBGrid*()> Grid)
{
    const std::pair<Cmd, void (TFilterDBGrid::*)()> moves[] = {
        {Cmd::First, &TFilterDBGrid::GotoFirst}, {Cmd::PriorPage, &TFilterDBGrid::PageUp},
        {Cmd::Prior, &TFilterDBGrid::LineUp},    {Cmd::Next, &TFilterDBGrid::LineDown},
        {Cmd::NextPage, &TFilterDBGrid::PageDown}, {Cmd::Last, &TFilterDBGrid::GotoLast}};
    for (const auto& [command, move] : moves) {
        // The lambda keeps its own copies of Grid and of the member pointer, because the array is
        // local and gone by the time of a click.
        Button(command, [Grid, move = move] {
            // Asked anew at each click, so the window may create or replace its grid after the
            // buttons are made; while there is none, a click does nothing.
            if (TFilterDBGrid* grid = Grid()) {
                (grid->*move)();
            }
        });
    }
}

} // namespace kest::commands
