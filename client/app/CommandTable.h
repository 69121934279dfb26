#pragma once
// The commands several windows share, each written once: its menu item
// (name, caption with accelerator, shortcut), its tool button (name,
// caption for large buttons, theme icon) and its hint ("short|long"). The
// main, list, crosstab, report, lookup and rules windows build their menus
// and tool bars from it, so one command reads and acts alike wherever it
// appears. Every item and button made carries its command, so a window
// enables them by command (EnableCommands).
//
//     TCommandBuilder build(*this, ToolPanel);
//     build.Item(*file, Cmd::PrintReport, [this] { PrintButtonClick(); });
//     build.Button(Cmd::PrintReport);   // the same handler on the button

#include <QKeyCombination>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>

class QAction;
class QMenu;
class QObject;
class TButtonPanel;
class TFilterDBGrid;
class TSpeedBtn;

namespace kest::commands {

enum class Cmd {
    // Work requests and documents.
    NewRequest, OpenRequest, ViewDetail, ViewAllDetail, OpenView, Save, SaveAs, SaveViewAs, PrinterSetup, PrintDetail,
    PrintReport, Print, Send, Login, Exit, Close,
    // Display.
    ToolBar, StatusBar, LargeButtons, Refresh, Reload, Font, BoldFont, RowLines, ColumnLines, AutosizeColumns,
    FitWidth,
    // Other windows on the current view or request.
    List, CellList, Crosstab, Report, Chart, NewRequestWindow, Find, ProjectTree, ChangeHistory,
    // The view's Data Properties pages.
    Sort, Filter, Columns, Records, Table,
    // Administration.
    People, Tables, Rules,
    // Moving through the grid's records.
    First, PriorPage, Prior, Next, NextPage, Last,
    // Editing one record of a table.
    NewRecord, EditRecord, SaveRecord, CancelRecord, DeleteRecord,
    // The Edit menu's clipboard commands, run on the focused control.
    Undo, Cut, Copy, Paste, SelectAll,
    // The grid popups' short forms.
    Details2, ViewDetail2, ViewAllDetail2, PrintDetail2, Font2, BoldFont2, FitWidth2, DataProperties,
    Count_
};

struct TCommand {
    Cmd Id;
    const char* Item = nullptr;          // the menu item's object name; null: a button only
    const char* Caption = nullptr;       // the menu caption, with its accelerator
    QKeyCombination Key = QKeyCombination(Qt::Key_unknown);
    const char* Button = nullptr;        // the tool button's object name; null: an item only
    const char* ButtonCaption = nullptr; // the button's caption in large-button mode
    const char* Icon = nullptr;          // the button's theme icon
    const char* Hint = nullptr;          // "short|long"; one text serves both
    bool Checkable = false;
    bool Hidden = false;                 // an item that is never shown
};

// The entry of Id.
const TCommand& Command(Cmd Id);
// Every entry, in the order of Cmd.
std::span<const TCommand> AllCommands();

// Makes a window's items and buttons from the table; an item and a button
// of one command run one handler, whichever of them was made first.
class TCommandBuilder {
public:
    // Items and handlers belong to Window; buttons go on Panel (may be null
    // for a window without a tool bar) left to right, after Skip pixels.
    explicit TCommandBuilder(QObject& Window, TButtonPanel* Panel = nullptr, int Skip = 0);
    ~TCommandBuilder();
    TCommandBuilder(const TCommandBuilder&) = delete;
    TCommandBuilder& operator=(const TCommandBuilder&) = delete;

    // Id's menu item on Menu, at the end or before Before. Triggering it
    // runs Run (a checkable item has flipped its check by then), or without
    // Run the command's handler. The first handler given to an item or a
    // button of Id is the command's.
    QAction* Item(QMenu& Menu, Cmd Id, std::function<void()> Run = {}, QAction* Before = nullptr);
    // Id's tool button, next on the row; a click runs Run, or without Run
    // the command's handler (also one given to an item made later).
    TSpeedBtn* Button(Cmd Id, std::function<void()> Run = {});
    // A button of the window's own, not in the table, next on the row.
    TSpeedBtn* Own(const QString& Name, const QString& Caption, const QString& Icon, const QString& Hint,
                   std::function<void()> Run);
    // This window's hint for Id: the items and buttons of Id made from now
    // on carry Hint ("short|long") instead of the table's.
    void Hint(Cmd Id, const QString& Hint);
    // Leaves Pixels more room before the next button.
    void Skip(int Pixels);
    // The six record buttons (first, prior set, prior, next, next set,
    // last), next on the row, acting on the grid Grid gives when clicked.
    void RecordButtons(std::function<TFilterDBGrid*()> Grid);

private:
    using Handler = std::shared_ptr<std::function<void()>>;
    TSpeedBtn* place(const QString& Name, const QString& Caption, const QString& Icon, const QString& Hint,
                     Handler Run);

    // What an item or button of Id runs: Run, or else the command's handler.
    Handler given(Cmd Id, std::function<void()> Run);

    QString hintOf(Cmd Id) const;

    QObject& window_;
    TButtonPanel* panel_;
    int x_;
    std::map<Cmd, QString> hints_;
    // One slot per command, shared by its item and its button.
    std::map<Cmd, Handler> handlers_;
};

// The command an item or button was made for by a TCommandBuilder, or none.
std::optional<Cmd> CommandOf(const QObject& Made);
// Window's first item, or button, made for Id (not one of a window it
// owns); null when it has none.
QAction* ItemOf(const QObject& Window, Cmd Id);
TSpeedBtn* ButtonOf(const QObject& Window, Cmd Id);
// Every item and button of Window made for one of Decided is enabled
// exactly when On holds its command; the others, and those of windows that
// Window owns, are left as they are. For the commands of ItemsOnly only the
// menu items are decided.
void EnableCommands(QObject& Window, const std::set<Cmd>& Decided, const std::set<Cmd>& On,
                    const std::set<Cmd>& ItemsOnly = {});

} // namespace kest::commands
