// The list and crosstab windows' commands: the menus, buttons and popup
// items beyond saving and refreshing, the grid's clicks and keys, and the
// header's quick sort and filter. Their enabling is TListCommands'.

#include "CrossTabForm.h"
#include "DrillDownList.h"
#include "ListCommands.h"
#include "QuickSearchForm.h"
#include "ViewSeams.h"

#include "client/app/FormBusy.h"
#include "client/app/FormFonts.h"
#include "client/app/AppRoutines.h"
#include "client/app/EditUtil.h"
#include "client/app/ClientState.h"
#include "client/app/CommandTable.h"
#include "client/app/MenuUtil.h"
#include "client/app/WindowMessages.h"
#include "client/detail/ChangeInfoForm.h"
#include "client/detail/DetailTreeForm.h"
#include "client/detail/ProbForm.h"
#include "client/main/MainCommands.h"
#include "client/main/PevForm.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/bars/TitleFrame.h"
#include "controls/grid/FilterDBGrid.h"
#include "data/gui/PrinterSetup.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "data/routines/AppUtils.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"
#include "views/templates/PrintViewForm.h"

#include <QApplication>
#include <QCursor>
#include <QFontDialog>
#include <QMenu>
#include <QMenuBar>

namespace {

// A filtered view's table may have rows none of which pass: the view's
// own count says whether it shows any.
bool hasRows(TFilterTable& View)
{
    // Active() is tested first, so the row count is asked only of an open view. One passing row
    // settles the answer, hence the limit of 1.
    return View.Active() && View.RecNumAtMost(1) > 0;
}

} // namespace

using kest::commands::ButtonOf;
using kest::commands::Cmd;
using kest::commands::ItemOf;
using kest::commands::TCommandBuilder;

// Builds the window's whole command set. The order matters: the Format and Tools menus must exist
// before the buttons and the popup, because buildListButtons ticks AutosizeColumns1 and the
// popup's crosstab item relies on the handler that the Tools menu gives CellList. The loop at the
// end finds only menus that are already on the bar, so a menu added after it would open without
// its items being enabled afresh.
void TCrossTabForm::buildListCommands()
{
    TCommandBuilder build(*this, ToolPanel);
    if (!Logic.IsList()) {
        // A crosstab's commands act on its cells and write crosstab files.
        const QString cellDetail = QStringLiteral("Open Cell Detail|Shows the Work Request detail for the current cell");
        build.Hint(Cmd::ViewDetail, cellDetail);
        build.Hint(Cmd::ViewDetail2, cellDetail);
        build.Hint(Cmd::Save, QStringLiteral("Save Crosstab|Saves the Crosstab to a file"));
        build.Hint(Cmd::SaveViewAs, QStringLiteral("Save Crosstab As|Save to a Crosstab or CSV (Comma delimited) file"));
    }
    buildListFileCommands(build);
    buildListViewCommands(build);
    buildListFormatCommands(build);
    buildListToolCommands(build);
    buildListDataCommands(build);
    AddWindowAndHelpMenus(*this);
    buildListButtons(build);
    buildListPopup(build);
    buildListGridEvents();
    // Only the bar's own menus are wanted, not submenus. The popup is a child of the window
    // instead of the bar, so buildListPopup connects its aboutToShow separately.
    for (QMenu* menu : menuBar()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        connect(menu, &QMenu::aboutToShow, this, [this] { setButtons(); });
    }
}

// The menu bar owns the returned menu, so callers may keep the pointer but must not delete it. The
// hint goes on the menu's action because that is what the bar highlights and takes the status text
// from.
QMenu* TCrossTabForm::addBarMenu(const QString& Name, const QString& Caption, const QString& Hint)
{
    QMenu* menu = menuBar()->addMenu(Caption);
    menu->setObjectName(Name);
    menu->menuAction()->setStatusTip(Hint);
    return menu;
}

void TCrossTabForm::buildListFileCommands(TCommandBuilder& Build)
{
    const bool list = Logic.IsList();
    QMenu* file = addBarMenu(QStringLiteral("File1"), QStringLiteral("&File"),
                             list ? QStringLiteral("Create, open, save, print, or close List")
                                  : QStringLiteral("Open, save, print, or close Crosstab"));
    if (list) {
        Build.Item(*file, Cmd::NewRequest, [this] { NewButtonClick(); });
        Build.Item(*file, Cmd::OpenRequest, [this] { ShowDetails(); })->setText(QStringLiteral("Open &WorkRequest..."));
        file->addSeparator();
    }
    Build.Item(*file, Cmd::ViewDetail, [this] { ViewDetail1Click(); });
    // The number is the action that showDetailView passes on: 0 views, 1 prints (PrintDetailClick)
    // and 2 sends (the Send item below).
    Build.Item(*file, Cmd::ViewAllDetail, [this] { SendViewAllDetail(0); });
    file->addSeparator();
    Open1 = Build.Item(*file, Cmd::OpenView, [this] { OpenClick(); });
    Save1 = Build.Item(*file, Cmd::Save, [this] { SaveClick(false); });
    SaveAs1 = Build.Item(*file, Cmd::SaveViewAs, [this] { SaveClick(true); });
    file->addSeparator();
    Build.Item(*file, Cmd::PrinterSetup, [this] { PrinterSetup1Click(); });
    if (list) {
        Build.Item(*file, Cmd::PrintDetail, [this] { PrintDetailClick(); });
    }
    Build.Item(*file, Cmd::PrintReport, [this] { PrintReport(false); });
    file->addSeparator();
    Build.Item(*file, Cmd::Send, [this] { SendViewAllDetail(2); });
    file->addSeparator();
    Close1 = Build.Item(*file, Cmd::Close, [this] { close(); });
}

void TCrossTabForm::buildListViewCommands(TCommandBuilder& Build)
{
    // The bar items are bound to their bars by the common window set-up.
    QMenu* view = addBarMenu(QStringLiteral("View1"), QStringLiteral("&View"), QStringLiteral("Change display options"));
    Build.Item(*view, Cmd::ToolBar);
    Build.Item(*view, Cmd::StatusBar);
    view->addSeparator();
    ToolPanel->SetBigButtonMenuItem(Build.Item(*view, Cmd::LargeButtons));
    view->addSeparator();
    // Refresh calls the window's own notification handler directly with anFilter, so the menu item
    // and that notification share one path.
    Refresh1 = Build.Item(*view, Cmd::Refresh, [this] { WMAppNotify(anFilter); });
    if (Logic.IsList()) {
        Build.Item(*view, Cmd::Reload, [this] { Reload1Click(); });
    }
}

void TCrossTabForm::buildListFormatCommands(TCommandBuilder& Build)
{
    QMenu* format =
        addBarMenu(QStringLiteral("Format1"), QStringLiteral("F&ormat"), QStringLiteral("Format data display settings"));
    Build.Item(*format, Cmd::Font, [this] { Font1Click(); });
    Build.Item(*format, Cmd::BoldFont, [this] { BoldFont1Click(); });
    format->addSeparator();
    QAction* title = format->addAction(QStringLiteral("&Set Title"), this, [this] { SetTitle(); });
    title->setObjectName(QStringLiteral("SetTitle1"));
    title->setStatusTip(QStringLiteral("Changes the title text of the view"));
    format->addSeparator();
    // The option is copied into each lambda as opt, since a structured binding cannot be captured
    // by name before C++20. The command is needed only while the item is being built.
    for (const auto& [command, option] : {std::pair{Cmd::RowLines, gridRowLines}, std::pair{Cmd::ColumnLines, gridColLines}}) {
        QAction* lines = Build.Item(*format, command);
        connect(lines, &QAction::triggered, this, [this, lines, opt = option] { ToggleGridOption(lines, *Grid, opt); });
        // The tick is read from the grid whenever the menu opens, so it is right even if the
        // option was changed by other means. With lines as the context object, the connection ends
        // together with the action.
        connect(format, &QMenu::aboutToShow, lines,
                [this, lines, opt = option] { lines->setChecked((Grid->Options() & opt) != 0); });
    }
    format->addSeparator();
    // The lambda reads the member when the item fires, not when it is built, so it sees the action
    // that this very statement stores.
    AutosizeColumns1 = Build.Item(*format, Cmd::AutosizeColumns, [this] { AutoSizeClick(AutosizeColumns1->isChecked()); });
    connect(format, &QMenu::aboutToShow, AutosizeColumns1,
            [this] { AutosizeColumns1->setChecked(Grid->SqueezeColumns()); });
    FitWidth1 = Build.Item(*format, Cmd::FitWidth, [this] { FitWidthClick(FitWidth1->isChecked()); });
}

void TCrossTabForm::buildListToolCommands(TCommandBuilder& Build)
{
    const bool list = Logic.IsList();
    QMenu* tools = addBarMenu(QStringLiteral("Tools1"), QStringLiteral("&Tools"),
                              list ? QStringLiteral("Open Crosstab, Report, or set title")
                                   : QStringLiteral("Open List, Report, set properties or title"));
    if (list) {
        Build.Item(*tools, Cmd::Crosstab, [this] { Crosstab1Click(); });
    } else {
        Build.Item(*tools, Cmd::CellList, [this] { ShowCellList(*this); });
    }
    Build.Item(*tools, Cmd::Report, [this] { PrintReport(true); });
    Build.Item(*tools, Cmd::Chart, [this] { ChartButtonClick(); });
    if (list) {
        tools->addSeparator();
        Find1 = Build.Item(*tools, Cmd::Find, [this] { FindBtnClick(); });
        tools->addSeparator();
        Build.Item(*tools, Cmd::ProjectTree, [this] { TreeButtonClick(); });
        Build.Item(*tools, Cmd::ChangeHistory, [this] { ShowChangeHistory(true); });
    }
}

// The position in pages is also the page number given to ShowProperties: Sort is 0, Filter 1,
// Columns 2, Records 3 and Table 4. Reordering the array would therefore open the wrong pages. A
// list stops after page 3, so Table1 is assigned only in a crosstab window.
void TCrossTabForm::buildListDataCommands(TCommandBuilder& Build)
{
    QMenu* data = addBarMenu(QStringLiteral("Data1"), QStringLiteral("&Data"),
                             QStringLiteral("Change included items, order, or appearence of the data"));
    const Cmd pages[] = {Cmd::Sort, Cmd::Filter, Cmd::Columns, Cmd::Records, Cmd::Table};
    // A list has no crosstab definition: no Table page.
    const int count = Logic.IsList() ? 4 : 5;
    for (int page = 0; page < count; ++page) {
        QAction* item = Build.Item(*data, pages[page], [this, page] { ShowProperties(page); });
        if (page == 0) {
            Sort1 = item;
        } else if (page == 4) {
            Table1 = item;
        }
    }
}

// Must run after buildListFormatCommands, because the autosize item is ticked here along with its
// button. The buttons are made in groups, with differences between list and crosstab inside the
// sequence, so the bevels depend on which button comes first in each group.
void TCrossTabForm::buildListButtons(TCommandBuilder& Build)
{
    const bool list = Logic.IsList();
    // Each button runs the command of its menu item; a bevel parts the groups.
    const auto bevelled = [](TSpeedBtn* Button, SpeedBevelOptions Bevels = bvoLeftBevel) {
        Button->SetBevelOptions(Bevels);
        return Button;
    };
    if (list) {
        Build.Button(Cmd::NewRequest);
        Build.Button(Cmd::OpenRequest);
    } else {
        OpenViewButton = bevelled(Build.Button(Cmd::CellList));
    }
    Build.Button(Cmd::ViewDetail);
    if (list) {
        Build.Button(Cmd::Find);
        bevelled(Build.Button(Cmd::ProjectTree));
    }
    bevelled(Build.Button(Cmd::OpenView));
    saveButton = Build.Button(Cmd::Save);
    bevelled(Build.Button(Cmd::PrintReport));
    Build.Button(Cmd::Report)->setObjectName(QStringLiteral("ReportButton"));
    bevelled(Build.Button(Cmd::Sort));
    for (Cmd page : {Cmd::Filter, Cmd::Columns, Cmd::Records}) {
        Build.Button(page);
    }
    if (!list) {
        Build.Button(Cmd::Table);
    }
    RefreshButton = bevelled(Build.Button(Cmd::Refresh));
    // This button has a handler of its own. It takes the wanted state from the grid and not from
    // the button: with columns squeezed it asks for off, otherwise for on, and AutoSizeClick then
    // sets the button and the menu item to match.
    SizeButton = Build.Button(Cmd::AutosizeColumns, [this] { AutoSizeClick(!Grid->SqueezeColumns()); });
    // A group of its own with all-up allowed lets this one button stay down or be released,
    // showing a state instead of a momentary press.
    SizeButton->SetGroupIndex(1);
    SizeButton->SetAllowAllUp(true);
    SizeButton->SetDown(Grid->SqueezeColumns());
    AutosizeColumns1->setChecked(Grid->SqueezeColumns());
    // The grid is handed over as a function, so the record buttons ask for it when they need it.
    Build.RecordButtons([this] { return Grid; });
    // The inner four repeat while held.
    for (Cmd command : {Cmd::PriorPage, Cmd::Prior, Cmd::Next, Cmd::NextPage}) {
        ButtonOf(*this, command)->SetRepeatInterval(100);
    }
    // RecordButtons has made this button, so it is looked up by its command to get the bevel that
    // parts the record group from the sizing buttons.
    bevelled(ButtonOf(*this, Cmd::First));
    if (list) {
        bevelled(Build.Button(Cmd::Crosstab));
        Build.Button(Cmd::Chart)->SetBevelOptions(bvoRightBevel);
    } else {
        Build.Button(Cmd::Chart)->SetBevelOptions(bvoLeftBevel | bvoRightBevel);
    }
}

// Builds the grid's context menu. Details1 is the one item whose meaning differs by window kind,
// and other code goes through the member: PopupOpenPopup changes its text in a list, ShowDetails
// triggers it in a crosstab.
void TCrossTabForm::buildListPopup(TCommandBuilder& Build)
{
    const bool list = Logic.IsList();
    PopupOpen = new QMenu(this);
    PopupOpen->setObjectName(QStringLiteral("PopupOpen"));
    // The first item opens the current request (list) or the cell's list.
    if (list) {
        Build.Hint(Cmd::Details2, QStringLiteral("Open Work Request|Opens the current Work Request"));
        Details1 = Build.Item(*PopupOpen, Cmd::Details2, [this] { ShowDetails(); });
    } else {
        // The Tools menu has already given CellList its handler, so none is passed here.
        Details1 = Build.Item(*PopupOpen, Cmd::CellList);
        Details1->setText(QStringLiteral("List..."));
    }
    Details1->setObjectName(QStringLiteral("Details1"));
    Build.Item(*PopupOpen, Cmd::ViewDetail2, [this] { ViewDetail1Click(); });
    Build.Item(*PopupOpen, Cmd::ViewAllDetail2, [this] { SendViewAllDetail(0); });
    if (list) {
        Build.Item(*PopupOpen, Cmd::PrintDetail2, [this] { PrintDetailClick(); });
        // A list's popup needs new captions as well as enabling, because they depend on the
        // selected row. A crosstab's captions are fixed, so setButtons is enough there.
        connect(PopupOpen, &QMenu::aboutToShow, this, [this] { PopupOpenPopup(); });
    } else {
        connect(PopupOpen, &QMenu::aboutToShow, this, [this] { setButtons(); });
    }
    PopupOpen->addSeparator();
    Build.Item(*PopupOpen, Cmd::Font2, [this] { Font1Click(); });
    Build.Item(*PopupOpen, Cmd::BoldFont2, [this] { BoldFont1Click(); });
    FitWidth2 = Build.Item(*PopupOpen, Cmd::FitWidth2, [this] { FitWidthClick(FitWidth2->isChecked()); });
    PopupOpen->addSeparator();
    QAction* title = PopupOpen->addAction(QStringLiteral("Set Title"), this, [this] { SetTitle(); });
    title->setObjectName(QStringLiteral("SetTitle2"));
    title->setStatusTip(QStringLiteral("Changes the title text of the view"));
    // Page numbers as in buildListDataCommands: a list opens on Sort (0), a crosstab on its Table
    // page (4), which a list does not have.
    Build.Item(*PopupOpen, Cmd::DataProperties, [this, list] { ShowProperties(list ? 0 : 4); });
    Grid->SetPopupMenu(PopupOpen);
}

void TCrossTabForm::buildListGridEvents()
{
    // The grid: double click and Enter open, a click moves the followers,
    // the header's right button offers the quick sort and filter.
    Grid->OnDblClick = [this](TFilterDBGrid&) { ShowDetails(); };
    Grid->OnClick = [this](TFilterDBGrid&) { UpdateDetails(); };
    Grid->OnKeyPress = [this](TFilterDBGrid&, QChar& Key) {
        // Enter is left alone while the title is being edited, where it belongs to the editor.
        // Otherwise Key is cleared through the reference, so the grid does not go on to handle the
        // same key after the details have opened.
        if (Key == QChar(u'\r') && !TitlePanel->Editing()) {
            Key = QChar();
            ShowDetails();
        }
    };
    Grid->OnHeaderMouseDown = [this](TFilterDBGrid&, Qt::MouseButton Button, Qt::KeyboardModifiers, int, int,
                                     TField* Field) {
        // The quick sort and filter menu belongs to the main window. The cast gives null when
        // there is no such window, and a header spot without a field has nothing to sort by; in
        // both cases the click is ignored.
        auto* main = qobject_cast<TPevForm*>(clientState().PevForm.data());
        if (!Field || !main) {
            return;
        }
        // A list is sorted and filtered on its own view. A crosstab's columns are computed, so the
        // change must go to the data set it is computed from, under the source's field name.
        if (Logic.IsList()) {
            main->ShowQuickSortFilter(View(), Field->FieldName(), this, QCursor::pos(), Button);
            return;
        }
        // A crosstab's row header stands for the source's row field, any
        // other header for its column field.
        const bool rowHeader = Grid->Table() && Grid->Table()->FieldCount() > 0 &&
                               Grid->Table()->Fields(0) == Field;
        main->ShowQuickSortFilter(Crosstab.SourceDataSet(),
                                  rowHeader ? Crosstab.RowFieldName : Crosstab.ColumnFieldName, this,
                                  QCursor::pos(), Button);
    };
}

// Gives the ID that the single-record commands work on, and an empty string when there is none: in
// a crosstab, in a closed view, or when no row passes the filter. Callers test for empty before
// they act. The const_cast is needed only because View() is not const.
QString TCrossTabForm::CurrentID() const
{
    auto& self = const_cast<TCrossTabForm&>(*this);
    TFilterTable& view = self.View();
    if (!Logic.IsList() || !hasRows(view)) {
        return {};
    }
    // The request of the row the user selected: the grid does not move the
    // view's record, so the ID comes from the row's own ID cell.
    if (const QString shown = Grid->SelectedText(fld_ID); !shown.isNull()) {
        return shown;
    }
    const TField* id = view.FindField(fld_ID);
    return id ? id->AsString() : QString();
}

// Collects the window's state in one plain structure and leaves the decisions to TListCommands, so
// a new enabling rule needs its input filled in here. It runs again on each grid click and each
// time the list's popup opens.
void TCrossTabForm::UpdateListCommands()
{
    TListCommandInput in;
    in.IsList = Logic.IsList();
    in.WindowEnabled = isEnabled();
    in.PermissionLevel = programState().Permissions.Level();
    in.ViewOpen = View().Active();
    in.HasRecords = hasRows(View());
    in.CurrentID = CurrentID();
    // An ID names a work request only when the rows come from tblLog, so request commands need to
    // know the table as well as the ID. Table names are compared without regard to case.
    in.WorkRequests = TabSource().TableName().compare(tblLog, Qt::CaseInsensitive) == 0;
    // A retitled view counts as changed even if its conditions and layout are untouched.
    in.ViewChanged = View().GetViewChanged() || TitlePanel->Changed;
    in.DetailView = true;
    // These are hooks that may not be installed. Testing them here ties the commands' enabling to
    // the same condition that PrintReport and ChartButtonClick check before they call.
    in.ReportWindows = bool(kest::viewSeams().ShowReportDesigner);
    in.ChartWindows = bool(kest::viewSeams().ShowChartWindow);
    kest::commands::EnableCommands(*this, TListCommands::Commands(), TListCommands::Enabled(in),
                                   TListCommands::ItemsOnly());
}

// Enabling comes first, then the captions. Only HasRecords and CurrentID are filled in for the
// captions; the other inputs keep their defaults. Of the result, entry 0 is for Details1, 1 for
// the detail item and 2 for the print item.
void TCrossTabForm::PopupOpenPopup()
{
    UpdateListCommands();
    TListCommandInput in;
    in.HasRecords = hasRows(View());
    in.CurrentID = CurrentID();
    const QStringList captions = TListCommands::PopupCaptions(in);
    Details1->setText(captions[0]);
    for (const auto& [command, caption] : {std::pair{Cmd::ViewDetail2, 1}, std::pair{Cmd::PrintDetail2, 2}}) {
        if (QAction* a = ItemOf(*this, command)) {
            a->setText(captions[caption]);
        }
    }
}

// Common end of the Open item, the popup's first item, double click and Enter. It checks the ID
// and the table itself, because the grid's events arrive whether or not the menu command is
// enabled.
void TCrossTabForm::ShowDetails()
{
    if (!Logic.IsList()) {
        // The cell list is the Details command's own.
        Details1->trigger();
        return;
    }
    const QString id = CurrentID();
    if (id.isEmpty() || TabSource().TableName().compare(tblLog, Qt::CaseInsensitive) != 0) {
        return;
    }
    // The guard lives until the method returns, so the busy state covers the whole opening and
    // ends even if that throws. It is created after the early returns, which therefore cause no
    // busy state.
    FormBusy busy(*this);
    // The last argument is true here, for an explicit request to open. UpdateDetails passes false
    // when an already visible window merely follows the selection.
    ShowWorkRequest(ButtonOf(*this, Cmd::OpenRequest), kest::TRequestRef::fromIDText(id), true);
}

void TCrossTabForm::NewButtonClick()
{
    // A negative permission level opens no new request, whichever way the command was started.
    if (programState().Permissions.Level() < 0) {
        return;
    }
    FormBusy busy(*this);
    ShowWorkRequest(ButtonOf(*this, Cmd::NewRequest), kest::TRequestRef::newRequest(), true);
}

// Opens, prints or sends the detail of the source table, for all its records or for the selected
// one. With AllRecords the ID stays empty and the table's title is the caption. Otherwise a
// missing ID ends the call, so an empty ID cannot turn a one-record command into one for all
// records.
void TCrossTabForm::showDetailView(bool AllRecords, int Action)
{
    TFilterTable& source = TabSource();
    if (!source.Active()) {
        return;
    }
    if (AllRecords) {
        ShowDetailView(source, QString(), QString(), Action, 1, {}, source.GetTitle());
        return;
    }
    const QString id = CurrentID();
    if (id.isEmpty()) {
        return;
    }
    // The edit callback is set only for viewing (0). When one record is printed (1), edit stays an
    // empty function and the detail view gets no way to open the request.
    std::function<void(TDataSet&, TQuorTableCache*)> edit;
    if (Action == 0) {
        edit = OpenRequestFromView;
    }
    // A request's caption is its own ID and title, of the selected row, not
    // of the record the view stands on.
    const bool requests = source.TableName().compare(tblLog, Qt::CaseInsensitive) == 0;
    ShowDetailView(source, id, QString(), Action, 1, edit, requests ? WorkRequestTitleOf(id) : id);
}

void TCrossTabForm::ViewDetail1Click()
{
    if (!Logic.IsList()) {
        (void)ShowCellDetail(*this);
        return;
    }
    showDetailView(false, 0);
}

void TCrossTabForm::PrintDetailClick()
{
    showDetailView(false, 1);
}

// A list passes the action through unchanged. In a crosstab only 2 is told apart and sends the
// crosstab; any other value shows the detail behind all its cells.
void TCrossTabForm::SendViewAllDetail(int Action)
{
    if (Logic.IsList()) {
        showDetailView(true, Action);
    } else if (Action == 2) {
        SendCrosstab(*this);
    } else {
        (void)ShowAllDetail(*this);
    }
}

void TCrossTabForm::FindBtnClick()
{
    (void)ShowQuickFind();
}

void TCrossTabForm::TreeButtonClick()
{
    // RequestNumber yields nothing when the current ID gives no request number, for example when
    // no row is selected; then no tree is opened.
    if (const std::optional<int> number = TMainCommands::RequestNumber(CurrentID())) {
        ShowProjectTree(*number, true);
    }
}

// Show is true from the Tools menu and false when UpdateDetails lets the open history window
// follow the selected row.
void TCrossTabForm::ShowChangeHistory(bool Show)
{
    const QString id = CurrentID();
    if (!id.isEmpty()) {
        ShowChangeHistoryWindow(id, Show);
    }
}

// The crosstab is made from this list's view, including its current conditions. The new window is
// neither kept nor deleted here.
void TCrossTabForm::Crosstab1Click()
{
    TCrossTabForm* form = CreateCrosstabWindow();
    form->ShowCrosstab(View(), ButtonOf(*this, Cmd::Crosstab));
}

void TCrossTabForm::OpenClick()
{
    // The last argument is the kind of view file: 0 for a list, 1 for a crosstab.
    OpenViewFile(ButtonOf(*this, Cmd::OpenView), &View(), Logic.IsList() ? 0 : 1);
}

// Reached from the Format menu and from the popup. Both items are set, so the one that was not
// clicked agrees with FitWidth too. The flag is stored before Redisplay so that the redraw can use
// the new value.
void TCrossTabForm::FitWidthClick(bool On)
{
    FitWidth = On;
    FitWidth1->setChecked(On);
    FitWidth2->setChecked(On);
    Redisplay();
}

void TCrossTabForm::Reload1Click()
{
    // The cache must be emptied before Reapply; the other way round, the view could be read again
    // with the old cached values.
    utils_->ClearTargetCache();
    View().Reapply();
    Redisplay();
}

// Design chooses between the Report and the Print Report button and is passed on to the window.
// Portrait is the same member that PrinterSetup1Click uses, so printer set-up and reports share
// one orientation. Without an installed hook nothing happens.
void TCrossTabForm::PrintReport(bool Design)
{
    if (const auto& show = kest::viewSeams().ShowReportDesigner) {
        show(View(), TitlePanel->caption(), ButtonOf(*this, Design ? Cmd::Report : Cmd::PrintReport), Portrait, Design);
    }
}

void TCrossTabForm::ChartButtonClick()
{
    if (const auto& show = kest::viewSeams().ShowChartWindow) {
        // A null crosstab tells the chart window that it is charting a plain list.
        show(View(), Logic.IsList() ? nullptr : &Crosstab, ButtonOf(*this, Cmd::Chart));
    }
}

void TCrossTabForm::PrinterSetup1Click()
{
    (void)ExecutePrinterSetup(Portrait);
}

void TCrossTabForm::Font1Click()
{
    QFontDialog dialog(Grid->font(), this);
    if (kest::execDialog(dialog) != QDialog::Accepted) {
        return;
    }
    Grid->setFont(dialog.selectedFont());
    // The chosen font may itself be bold or not, so both Bold items are set from the grid after
    // the font has changed.
    CheckBoldMenuItems(Grid, {ItemOf(*this, Cmd::BoldFont), ItemOf(*this, Cmd::BoldFont2)});
    Redisplay();
}

void TCrossTabForm::BoldFont1Click()
{
    QAction* first = ItemOf(*this, Cmd::BoldFont);
    if (auto* sender = qobject_cast<QAction*>(QObject::sender())) {
        // Qt flips a checkable action before it reports the click, so an item that was off already
        // reads as on here. The Format item is put back to the state before the click, off in this
        // example, whichever of the two items was used, and ToggleFormBold then makes the change.
        first->setChecked(!sender->isChecked());
    }
    ToggleFormBold(*this, {first, ItemOf(*this, Cmd::BoldFont2)});
    Redisplay();
}

void TCrossTabForm::SetTitle()
{
    TitlePanel->EditCaption();
}

// Runs on each grid click. Enabling is brought up to date first, for crosstabs too; only then do
// lists move the windows that follow the selection. The redisplaying_ test keeps a redraw from
// dragging those windows along.
void TCrossTabForm::UpdateDetails()
{
    UpdateListCommands();
    const QString id = CurrentID();
    if (!Logic.IsList() || redisplaying_ || id.isEmpty()) {
        return;
    }
    if (clientState().ProbForm && clientState().ProbForm->isVisible()
        && TabSource().TableName().compare(tblLog, Qt::CaseInsensitive) == 0) {
        ShowWorkRequest(ButtonOf(*this, Cmd::OpenRequest), kest::TRequestRef::fromIDText(id),
                        false);
    }
    if (const std::optional<int> number = TMainCommands::RequestNumber(id)) {
        ShowProjectTree(*number, false);
    }
    // The history window follows only the active list, so a list updated in the background cannot
    // take it over.
    if (ChangeInfoForm() != nullptr && ChangeInfoForm()->isVisible() && isActiveWindow()) {
        ShowChangeHistory(false);
    }
}

// The menu item, the button and the grid each hold this state, and both the item and the button
// call here. Setting all three keeps them equal before the redraw.
void TCrossTabForm::AutoSizeClick(bool On)
{
    AutosizeColumns1->setChecked(On);
    SizeButton->SetDown(On);
    Grid->SetSqueezeColumns(On);
    Redisplay();
}
