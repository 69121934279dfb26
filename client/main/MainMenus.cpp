// The main window's menu bar, tool buttons and grid popup, built from the
// shared command table: File, View, Format (with the tab menu), Tools and
// Data, then the standard Admin, Window and Help menus.

#include "PevForm.h"
#include "TabCommands.h"
#include "TabProfile.h"

#include "client/admin/RulesForm.h"
#include "client/app/AppRoutines.h"
#include "client/app/CommandTable.h"
#include "client/app/MenuUtil.h"
#include "client/detail/ProbForm.h"
#include "client/lookups/LookupForm.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/grid/FilterDBGrid.h"
#include "controls/tabs/QuorTabControl.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "platform/db/Field.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>

using kest::commands::ButtonOf;
using kest::commands::Cmd;
using kest::commands::ItemOf;
using kest::commands::TCommandBuilder;

namespace {

// The item belongs to Menu. The caller connects its handler and keeps the pointer, since these
// items do not go through the command builder.
QAction* addTabItem(QMenu* Menu, const char* Name, const char* Caption, const char* Hint)
{
    QAction* item = Menu->addAction(QLatin1String(Caption));
    item->setObjectName(QLatin1String(Name));
    item->setStatusTip(QLatin1String(Hint));
    return item;
}

} // namespace

// Menus are appended, so the order of calls is their order on the bar. The hint goes on the menu's
// action, because that is what the bar shows and what the pointer rests on.
QMenu* TPevForm::addBarMenu(const char* Name, const char* Caption, const char* Hint)
{
    QMenu* menu = menuBar()->addMenu(QLatin1String(Caption));
    menu->setObjectName(QLatin1String(Name));
    menu->menuAction()->setStatusTip(QLatin1String(Hint));
    return menu;
}

// The order matters: the menus come first because the popup, built last, reuses actions that
// buildTabMenu creates. The builder lives only for this call, so the handlers capture this window
// and not the builder.
void TPevForm::buildMenus()
{
    TCommandBuilder build(*this, ToolPanel);
    buildFileMenu(build);
    buildViewMenus(build);
    buildToolsMenus(build);
    // Added at this point to take its place on the bar between Data and the menus that follow.
    addBarMenu("Admin1", "&Admin", "Set up field values, field rules, and register users.");
    // The standard menu set-up fills the Admin menu.
    AddWindowAndHelpMenus(*this);
    buildToolButtons(build);
    buildPopupCommands(build);
}

void TPevForm::buildFileMenu(TCommandBuilder& Build)
{
    QMenu* file = addBarMenu("File1", "&File", "Create, open, save, print, log in, or exit Kest");
    NewRequest1 = Build.Item(*file, Cmd::NewRequest, [this] { NewItemClick(); });
    Build.Item(*file, Cmd::OpenRequest, [this] { ShowItem(); });
    file->addSeparator();
    Build.Item(*file, Cmd::ViewDetail, [this] { ViewDetailClick(); });
    Build.Item(*file, Cmd::ViewAllDetail, [this] { ViewAllDetail1Click(); });
    file->addSeparator();
    Build.Item(*file, Cmd::OpenView, [this] { OpenListView(); });
    Build.Item(*file, Cmd::SaveAs, [this] { SaveAsClick(); });
    file->addSeparator();
    Build.Item(*file, Cmd::PrinterSetup, [this] { PrinterSetup1Click(); });
    Build.Item(*file, Cmd::PrintDetail, [this] { PrintDetail1Click(); });
    Build.Item(*file, Cmd::PrintReport, [this] { PrintButtonClick(); });
    file->addSeparator();
    Build.Item(*file, Cmd::Send, [this] { Send1Click(); });
    file->addSeparator();
    Login1 = Build.Item(*file, Cmd::Login, [this] { Login1Click(); });
    // Exit goes through close(), so the window gets a close event, as from its title bar, and can
    // still refuse.
    Build.Item(*file, Cmd::Exit, [this] { close(); });
    // Qt emits aboutToShow just before the menu appears, so UpdateCommands runs at each opening,
    // on the state of that moment.
    connect(file, &QMenu::aboutToShow, this, &TPevForm::UpdateCommands);
}

void TPevForm::buildViewMenus(TCommandBuilder& Build)
{
    // The bar items are bound to their bars by the common window set-up.
    QMenu* view = addBarMenu("View1", "&View", "Change display options");
    Build.Item(*view, Cmd::ToolBar);
    Build.Item(*view, Cmd::StatusBar);
    LargeButtons1 = Build.Item(*view, Cmd::LargeButtons);
    // The item gets no handler here; it is handed to the tool panel, which therefore must exist
    // before the menus are built.
    ToolPanel->SetBigButtonMenuItem(LargeButtons1);
    view->addSeparator();
    Refresh1 = Build.Item(*view, Cmd::Refresh, [this] { DoRefreshSqueeze(); });
    Reload1 = Build.Item(*view, Cmd::Reload, [this] { RefreshView(2); });

    QMenu* format = addBarMenu("Format1", "F&ormat", "Format data display settings");
    Build.Item(*format, Cmd::Font, [this] { Font1Click(); });
    BoldFont1 = Build.Item(*format, Cmd::BoldFont, [this] { BoldFontClick(); });
    format->addSeparator();
    // The lambda captures this and reads RowLines1 when the item is clicked. Capturing the pointer
    // itself would copy it before the assignment on this line has been made. The other items that
    // name themselves in their handler depend on the same thing.
    RowLines1 = Build.Item(*format, Cmd::RowLines, [this] { ToggleGridOption(RowLines1, *Grid, gridRowLines); });
    ColumnLines1 =
        Build.Item(*format, Cmd::ColumnLines, [this] { ToggleGridOption(ColumnLines1, *Grid, gridColLines); });
    format->addSeparator();
    AutosizeColumns1 =
        Build.Item(*format, Cmd::AutosizeColumns, [this] { SizeButtonClick(AutosizeColumns1->isChecked()); });
    // Checkable items have flipped their check by the time their handler runs.
    FitWidth1 = Build.Item(*format, Cmd::FitWidth, [this] { SetFitWidth(FitWidth1->isChecked()); });
    format->addSeparator();
    buildTabMenu(format);
}

// Fills the Tabs submenu of Format. Four of its actions (New Tab, Modify Tab, Delete Tab and Set
// Title) are later added to the grid popup as well, so this must run before buildPopupCommands.
void TPevForm::buildTabMenu(QMenu* Format)
{
    QMenu* tabs = Format->addMenu(QStringLiteral("Ta&bs"));
    tabs->setObjectName(QStringLiteral("Tabs1"));
    tabs->menuAction()->setStatusTip(
        QStringLiteral("Added and remove tabs, refresh tabs, and change the tab display style"));
    NewTab1 = addTabItem(tabs, "NewTab1", "&New Tab...", "Adds a new tab to the window");
    connect(NewTab1, &QAction::triggered, this, &TPevForm::NewTabClick);
    ModifyTab1 = addTabItem(tabs, "ModifyTab1", "&Modify Tab...", "Changes the tab name or description");
    connect(ModifyTab1, &QAction::triggered, this, &TPevForm::ModifyTabClick);
    DeleteTab1 = addTabItem(tabs, "DeleteTab1", "&Delete Tab...", "Deletes the tab");
    connect(DeleteTab1, &QAction::triggered, this, &TPevForm::DeleteTabClick);
    ReloadTabs1 = addTabItem(tabs, "ReloadTabs1", "&Reload Tabs", "Resets the tabs settings");
    connect(ReloadTabs1, &QAction::triggered, this, &TPevForm::ReloadTabsClick);
    SaveTabSettings1 = addTabItem(tabs, "SaveTabSettings1", "&Save Tab Settings", "Saves the current tabs settings");
    connect(SaveTabSettings1, &QAction::triggered, this, &TPevForm::SaveTabSettingsClick);
    SetTitle1 = addTabItem(tabs, "SetTitle1", "Set &Title", "Changes the title text of the view");
    connect(SetTitle1, &QAction::triggered, this, &TPevForm::SetTitle1Click);
    TabStyle1 = addTabItem(tabs, "TabStyle1", "Tab &Display...", "Changes the position and style of the tabs");
    connect(TabStyle1, &QAction::triggered, this, [this] { NoteBook->ShowTabProperties(); });
    // Five items get their enabled state from tabMenuState at each opening; Set Title and Tab
    // Display are left alone. An action shared with the grid popup has one state, so disabling it
    // here also disables it there.
    connect(tabs, &QMenu::aboutToShow, this, [this] {
        const TTabMenuState menu = tabMenuState();
        NewTab1->setEnabled(menu.NewTab);
        ModifyTab1->setEnabled(menu.ModifyTab);
        DeleteTab1->setEnabled(menu.DeleteTab);
        ReloadTabs1->setEnabled(menu.ReloadTabs);
        SaveTabSettings1->setEnabled(menu.SaveTabSettings);
    });
}

void TPevForm::buildToolsMenus(TCommandBuilder& Build)
{
    QMenu* tools = addBarMenu("Tools1", "&Tools", "Open List, Crosstab, or Report from the current list");
    Build.Item(*tools, Cmd::List, [this] { List1Click(); });
    Build.Item(*tools, Cmd::Crosstab, [this] { Crosstabs1Click(); });
    Build.Item(*tools, Cmd::Report, [this] { ReportDesigner1Click(); });
    Build.Item(*tools, Cmd::Chart, [this] { ChartButtonClick(); });
    Build.Item(*tools, Cmd::NewRequestWindow, [this] { NewWorkRequestWindow1Click(); });
    tools->addSeparator();
    Build.Item(*tools, Cmd::Find, [this] { FindBtnClick(); });
    Build.Item(*tools, Cmd::ProjectTree, [this] { TreeButtonClick(); });
    // Only the menu item shows the window; elsewhere it follows when up.
    Build.Item(*tools, Cmd::ChangeHistory, [this] { ShowChangeHistory(true); });

    QMenu* data = addBarMenu("Data1", "&Data", "Change included items, order, or appearence of the data");
    // The position in this array is the page number given to ShowTabDataProperties: Sort is 0,
    // Filter 1, Columns 2 and Records 3. Reordering the array changes which page an item opens,
    // and the loop's bound of 4 must follow its length.
    const Cmd pages[] = {Cmd::Sort, Cmd::Filter, Cmd::Columns, Cmd::Records};
    for (int page = 0; page < 4; ++page) {
        // page is captured by value because the loop variable is gone by the time an item is
        // clicked; choosing Columns calls ShowTabDataProperties(2).
        Build.Item(*data, pages[page], [this, page] { ShowTabDataProperties(page); });
    }
    for (QMenu* menu : {tools, data}) {
        connect(menu, &QMenu::aboutToShow, this, &TPevForm::UpdateCommands);
    }
}

void TPevForm::buildToolButtons(TCommandBuilder& Build)
{
    NewButton = Build.Button(Cmd::NewRequest);
    RefreshButton = Build.Button(Cmd::Refresh);
    // Asks for the opposite of the button's present state: when it is up, SizeButtonClick gets
    // true and then puts the button down itself, along with the menu item's check.
    SizeButton = Build.Button(Cmd::AutosizeColumns, [this] { SizeButtonClick(!SizeButton->Down()); });
    // The button is the only one given this group here, so all-up must be allowed for the toggle
    // to have an off state.
    SizeButton->SetGroupIndex(1);
    SizeButton->SetAllowAllUp(true);
    // Each of these commands already has a menu item with a handler, so none is passed here.
    // People and Rules below have no item in these menus and bring their own handler, while Tables
    // brings a popup menu.
    for (Cmd command : {Cmd::OpenRequest, Cmd::ViewDetail, Cmd::OpenView, Cmd::SaveAs, Cmd::PrintReport, Cmd::List,
                        Cmd::Crosstab, Cmd::Report, Cmd::Chart, Cmd::Find, Cmd::ProjectTree, Cmd::Sort, Cmd::Filter,
                        Cmd::Columns, Cmd::Records}) {
        Build.Button(command);
    }
    Build.Button(Cmd::People, [this] { People1Click(); });
    // The lookup tables are listed afresh each time the button drops its menu.
    PopupFields = new QMenu(this);
    PopupFields->setObjectName(QStringLiteral("PopupFields"));
    connect(PopupFields, &QMenu::aboutToShow, this, [this] { FillLookupItems(*PopupFields); });
    Build.Button(Cmd::Tables)->SetButtonPopupMenu(PopupFields);
    Build.Button(Cmd::Rules, [this] { RulesClick(); });
    // Passes a function and not the grid itself, so Grid is read when the record buttons ask for
    // it.
    Build.RecordButtons([this] { return Grid; });
}

// Builds the grid's popup and the header's quick menu. It needs the tab actions from buildTabMenu,
// and Grid must exist, since the popup and the header callback are attached to it.
void TPevForm::buildPopupCommands(TCommandBuilder& Build)
{
    PopupOpen = new QMenu(this);
    PopupOpen->setObjectName(QStringLiteral("PopupOpen"));
    Build.Item(*PopupOpen, Cmd::Details2, [this] { ShowItem(); });
    Build.Item(*PopupOpen, Cmd::ViewDetail2, [this] { ViewDetailClick(); });
    Build.Item(*PopupOpen, Cmd::ViewAllDetail2, [this] { ViewAllDetail1Click(); });
    Build.Item(*PopupOpen, Cmd::PrintDetail2, [this] { PrintDetail1Click(); });
    PopupOpen->addSeparator();
    Build.Item(*PopupOpen, Cmd::Font2, [this] { Font1Click(); })->setText(QStringLiteral("Font..."));
    BoldFont2 = Build.Item(*PopupOpen, Cmd::BoldFont2, [this] { BoldFontClick(); });
    FitWidth2 = Build.Item(*PopupOpen, Cmd::FitWidth, [this] { SetFitWidth(FitWidth2->isChecked()); });
    // Cmd::FitWidth also made the item in the Format menu, so this second one gets its own object
    // name, which keeps a search by name from confusing the two.
    FitWidth2->setObjectName(QStringLiteral("FitWidth2"));
    FitWidth2->setText(QStringLiteral("Fit Width"));
    PopupOpen->addSeparator();
    // These are the same action objects as in the Tabs menu, so their captions, states and
    // handlers are shared. They are already connected; connecting them again would run each
    // handler twice per click.
    PopupOpen->addAction(NewTab1);
    PopupOpen->addAction(ModifyTab1);
    PopupOpen->addAction(DeleteTab1);
    PopupOpen->addAction(SetTitle1);
    PopupOpen->addSeparator();
    // Page 0 is the Sort page in the numbering buildToolsMenus uses.
    Build.Item(*PopupOpen, Cmd::DataProperties, [this] { ShowTabDataProperties(0); });
    connect(PopupOpen, &QMenu::aboutToShow, this, &TPevForm::PopupOpenPopup);
    Grid->SetPopupMenu(PopupOpen);

    QuickSortFilt = new QMenu(this);
    QuickSortFilt->setObjectName(QStringLiteral("QuickSortFilt"));
    // This caption and the sort one below are starting texts; TMainCommands supplies both
    // wordings, for a field with and without a filter or sort.
    QuickFilter = QuickSortFilt->addAction(QStringLiteral("Add Filter"));
    QuickFilter->setObjectName(QStringLiteral("QuickFilter"));
    connect(QuickFilter, &QAction::triggered, this, &TPevForm::QuickFilterClick);
    QuickSort = QuickSortFilt->addAction(QStringLiteral("Add Sort"));
    QuickSort->setObjectName(QStringLiteral("QuickSort"));
    connect(QuickSort, &QAction::triggered, this, &TPevForm::QuickSortClick);
    Grid->OnHeaderMouseDown = [this](TFilterDBGrid&, Qt::MouseButton Button, Qt::KeyboardModifiers, int, int,
                                     TField* Field) {
        // A press on a header without a field, or while no view is current, does nothing. The
        // position comes from QCursor::pos because a popup menu is placed in screen coordinates;
        // the two coordinates passed in are ignored.
        if (Field && currentView_) {
            ShowQuickSortFilter(*currentView_, Field->FieldName(), this, QCursor::pos(), Button);
        }
    };
}

// ---- the commands these menus add ----

void TPevForm::SizeButtonClick(bool On)
{
    // Both the menu item and the button lead here, so each is set to On whichever was used.
    // setChecked emits toggled but not triggered, so it does not count as another click on the
    // item.
    AutosizeColumns1->setChecked(On);
    SizeButton->SetDown(On);
    Grid->SetSqueezeColumns(On);
    // Comes last so that the refresh runs with the grid's new squeeze setting.
    RefreshView(1);
}

void TPevForm::SetFitWidth(bool On)
{
    // The Format menu and the popup each have a Fit Width item; setting both keeps the one that
    // was not clicked in step.
    FitWidth1->setChecked(On);
    FitWidth2->setChecked(On);
    // Runs for off as well as on and is not told which, so the checks are set before it.
    FitWindowToGrid();
}

void TPevForm::People1Click()
{
    ShowLookupEditor(tblPeople, ButtonOf(*this, Cmd::People), QString());
}

void TPevForm::RulesClick()
{
    // The rules editor is opened on the current view; without one the click does nothing.
    if (currentView_) {
        OpenRulesEditor(*currentView_, QStringLiteral("Work Request"), QString(),
                        ButtonOf(*this, Cmd::Rules));
    }
}

void TPevForm::NewWorkRequestWindow1Click()
{
    // Override cursors form a stack, so this one needs the matching restore below. A return added
    // in between would leave the wait cursor showing over the whole program.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The pointer is not kept, so the window outlives this call, and each click opens a further
    // one.
    auto* window = new TProbForm(kest::TRequestRef::current());
    window->show();
    QGuiApplication::restoreOverrideCursor();
}
