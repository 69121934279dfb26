/*
 * Runs the chart window: it gets a crosstab, either built from a table's records or copied from
 * another crosstab, and turns it into a drawing. BuildCrosstab fills Crosstab from TabSource,
 * drawChart reads Crosstab into plan_, and showScene puts plan_, the titles and Logic.Settings
 * into ChartView->Scene. Screen, printer, clipboard and picture files all take the chart from that
 * scene, so a change shows nowhere until showScene has run. Logic.SettingsChanged and the
 * crosstab's own changed flag together decide whether closing asks to save. Long steps mark the
 * window busy, and setButtons brings menus, buttons and status bar in line once it is enabled
 * again.
 */
#include "ChartForm.h"

#include "ChartCanvas.h"
#include "ChartPicture.h"
#include "GraphProps.h"

#include "client/app/AppRoutines.h"
#include "client/app/BarToggles.h"
#include "client/app/CommandTable.h"
#include "client/app/EditUtil.h"
#include "client/app/FormPlacement.h"
#include "client/app/MenuUtil.h"
#include "client/app/QuorFormSetup.h"
#include "client/app/RecordSets.h"
#include "client/app/ReleaseOnClose.h"
#include "client/app/SettingsOnClose.h"
#include "client/app/ThemeGlyph.h"
#include "client/app/WaitCursor.h"
#include "client/app/WindowMessages.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/bars/KestStatusPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/bars/ToolRow.h"
#include "controls/dialogs/ErrorForm.h"
#include "controls/dialogs/PrintJob.h"
#include "controls/dialogs/QuorSavedlg.h"
#include "controls/forms/FormKind.h"
#include "controls/forms/FormList.h"
#include "controls/forms/ModeColors.h"
#include "data/gui/PrinterSetup.h"
#include "data/gui/Rules.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/routines/AppUtils.h"
#include "data/routines/CheckedOpen.h"
#include "data/routines/FieldRoutines.h"
#include "platform/db/Field.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Exceptions.h"
#include "platform/ui/Beep.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WinColors.h"
#include "views/lists/CrossTabForm.h"
#include "views/lists/CrossTabLogic.h"
#include "views/lists/DataPropForm.h"
#include "views/lists/ViewFileKind.h"
#include "views/lists/WindowCrosstab.h"
#include "views/lists/ViewSeams.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QSvgGenerator>
#include <QVBoxLayout>

namespace {

// One word serves as the window caption, the default chart title, the word in the save question
// and the name passed to both placement calls. Saving and restoring the placement must use the
// same one.
const QString kKind = QStringLiteral("Chart");

} // namespace

// The order of the steps matters: the menus put buttons on ToolPanel and hook the popup to
// ChartView, so the widgets come first, and setButtons comes last because it touches nearly all of
// them.
TChartForm::TChartForm(QWidget* parent) : TQuorForm(parent)
{
    setObjectName(QStringLiteral("ChartForm"));
    // The program's walks over its windows find it by its kind: the main
    // window's close closes it, a change of user too, and table changes reach it.
    kest::forms::setFormKind(this, kest::forms::TFormKind::Chart);
    // Closing the window also deletes it. Code that keeps a pointer across a call that may close
    // the window needs a QPointer, as installChartWindows does.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kKind);
    buildWidgets();
    buildMenus();
    resize(600, 400);

    utils_ = NewWindowUtils(this, tabLog_, tabRelate_);
    SetNewWindowCrosstab(Crosstab);
    // The chart's own crosstab and the source it is built from get the same query mode and owner.
    // The cast gives both list elements one type, which the braced list needs.
    for (TFilterTable* view : {static_cast<TFilterTable*>(&Crosstab), &TabSource()}) {
        view->SetUseQuery(programState().SQLMode);
        view->SetOwner(this);
    }
    // Only the requests are prepared: the preparation of any other table
    // would take the crosstab's own row totals from its Totals column, which
    // the chart sorts by and its CSV writes.
    TabSource().BeforeOpen = [this](TDataSet& ds) { utils_->PrepareDataSet(ds); };
    TabSource().SetReadOnly(true);
    Crosstab.OnSortorFilter = [this](TFilterTable&) { setButtons(); };
    // The crosstab hands these to its source view while it reads it.
    Crosstab.OnPercentStart = [this](TFilterTable&) {
        progress_.Start(TabSource().RecNum());
        StatusPanel->BeginProgress(TChartProgress::Caption(), progress_.Maximum());
    };
    // Change decides whether the bar has to move, and the status panel is touched only when it
    // returns true.
    Crosstab.OnPercentChange = [this](TFilterTable&) {
        if (progress_.Change(TabSource().ProgressCount)) {
            StatusPanel->SetProgress(progress_.Position());
        }
    };
    // BuildCrosstab also calls Stop after a read, so the result of Stop guards EndProgress:
    // whichever caller comes second finds nothing left to end.
    Crosstab.OnPercentStop = [this](TFilterTable&) {
        if (progress_.Stop()) {
            StatusPanel->EndProgress();
        }
    };
    StatusPanel->SetTable(&Crosstab);
    InitQuorForm(*this, ChartView);
    UpdateChartCaption();
    // No plan has been made yet, so this scene shows only the message, in place of the title,
    // until a chart is drawn.
    showScene(QStringLiteral("Creating Chart..."), QString());
    setButtons();
}

// The status panel is a child widget and lives until the base class destructor runs, after this
// class's own members are gone. It must therefore let go of Crosstab here, and does so before the
// result table is deleted.
TChartForm::~TChartForm()
{
    if (props_) {
        props_->close();
    }
    // placed_ is set by the first showEvent. A window that was never shown has only its default
    // size, which must not replace the stored placement.
    if (placed_) {
        WriteSettingsOnClose([this] { SaveFormPlacement(*this, FormInfo.Registry, kKind, true); });
    }
    StatusPanel->SetTable(nullptr);
    ReleaseOnClose({[this] { Crosstab.DeleteResultTable(); }});
}

void TChartForm::buildWidgets()
{
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolPanel = NewToolPanel(client);
    ToolPanel->setMinimumHeight(28);
    layout->addWidget(ToolPanel);
    ChartView = new TChartCanvas(client);
    ChartView->setObjectName(QStringLiteral("ChartView"));
    // The stretch of 1 gives the canvas all the spare height; the tool panel and the status panel
    // keep their own.
    layout->addWidget(ChartView, 1);

    StatusPanel = new TKestStatusPanel(client);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    InitViewStatusPanel(*StatusPanel);
    layout->addWidget(StatusPanel);
    setCentralWidget(client);
    SetStatusBar(StatusPanel);
}

using kest::commands::Cmd;
using kest::commands::TCommandBuilder;

namespace {

// An item of the chart's own that runs Run.
template <class Run>
QAction* ownItem(QMenu& Menu, const char* Name, const QString& Caption, const QString& Hint, QObject& Window, Run&& Do)
{
    // The window is the context object of the connection, so Do, which here captures the form, is
    // no longer called once the form is destroyed.
    QAction* item = Menu.addAction(Caption, &Window, std::forward<Run>(Do));
    item->setObjectName(QLatin1String(Name));
    item->setStatusTip(Hint);
    return item;
}

QMenu* barMenu(QMenuBar& Bar, const char* Name, const QString& Caption, const QString& Hint)
{
    QMenu* menu = Bar.addMenu(Caption);
    menu->setObjectName(QLatin1String(Name));
    menu->setStatusTip(Hint);
    return menu;
}

} // namespace

// The menus are built before the tool buttons and the popup, because those read the status tips of
// finished items and some buttons trigger them: LabelsButton needs ValueLabels1, and the popup
// needs Table1.
void TChartForm::buildMenus()
{
    TCommandBuilder build(*this, ToolPanel);
    // The chart's own words for the shared document commands.
    build.Hint(Cmd::Save, QStringLiteral("Save Chart|Saves the Chart to a file"));
    build.Hint(Cmd::SaveViewAs,
               QStringLiteral("Save Chart|Save to a Chart, CSV (Comma delimited), Bitmap, GIF, SVG or PDF file"));
    build.Hint(Cmd::Print, QStringLiteral("Print|Prints the Chart"));
    build.Hint(Cmd::Refresh, QStringLiteral("Refresh Chart|Refresh the Chart image"));
    buildFileMenu(build);
    buildEditMenu();
    QMenu* view = barMenu(*menuBar(), "View1", QStringLiteral("&View"), QStringLiteral("Change display options"));
    // The bar items are bound to their bars by the common window set-up.
    build.Item(*view, Cmd::ToolBar);
    build.Item(*view, Cmd::StatusBar);
    view->addSeparator();
    ToolPanel->SetBigButtonMenuItem(build.Item(*view, Cmd::LargeButtons));
    view->addSeparator();
    Refresh1 = build.Item(*view, Cmd::Refresh, [this] { RefreshCrosstab(); });
    buildFormatMenu();
    QMenu* tools = barMenu(*menuBar(), "Tools1", QStringLiteral("&Tools"), QString());
    tools->menuAction()->setStatusTip(QStringLiteral("Change hint settings"));
    QMenu* data = barMenu(*menuBar(), "Data1", QStringLiteral("&Data"),
                          QStringLiteral("Change included items or calculations of the data"));
    // These three items open the same properties dialog and differ only in the page it starts on.
    Filter1 = build.Item(*data, Cmd::Filter, [this] { ShowProperties(TDataPropLogic::FilterPage); });
    Records1 = build.Item(*data, Cmd::Records, [this] { ShowProperties(TDataPropLogic::RecPage); });
    Table1 = build.Item(*data, Cmd::Table, [this] { ShowProperties(TDataPropLogic::TabDefPage); });

    AddWindowAndHelpMenus(*this);
    // AddWindowAndHelpMenus makes these two menus and they are found by object name. That call has
    // to come first, and the names here must match the ones it sets, since the result is used
    // without a test.
    findChild<QMenu*>(QStringLiteral("Window"))->menuAction()->setStatusTip(QStringLiteral("Open the selected window"));
    findChild<QMenu*>(QStringLiteral("Help1"))->menuAction()->setStatusTip(QStringLiteral("Displays information about Kest"));
    // F1 asks for the window's help topic.
    ChartHelp1 = new QAction(this);
    ChartHelp1->setObjectName(QStringLiteral("ChartHelp1"));
    ChartHelp1->setShortcut(QKeySequence::HelpContents);
    ChartHelp1->setShortcutContext(Qt::WindowShortcut);
    addAction(ChartHelp1);
    connect(ChartHelp1, &QAction::triggered, this, [] { ShowWhatsThisHelp(TChartLogic::HelpContext); });
    buildToolButtons(build);
    buildPopup();
}

void TChartForm::buildFileMenu(TCommandBuilder& Build)
{
    QMenu* file = barMenu(*menuBar(), "File1", QStringLiteral("&File"), QStringLiteral("Open, save, print, or close Chart"));
    // The menu item has no button to pass, so it sends null; OpenButton sends itself.
    Open1 = Build.Item(*file, Cmd::OpenView, [this] { openViewFile(nullptr); });
    Save1 = Build.Item(*file, Cmd::Save, [this] { SaveClick(false); });
    SaveAs1 = Build.Item(*file, Cmd::SaveViewAs, [this] { SaveClick(true); });
    file->addSeparator();
    PrintSetup1 = ownItem(*file, "PrintSetup1", QStringLiteral("Print Set&up..."),
                          QStringLiteral("Selects printer and printer options"), *this, [this] {
                              // Qt does not support exceptions that leave a slot, so a printer
                              // failure is caught here and becomes a message box.
                              try {
                                  (void)ExecutePrinterSetup(Logic.Settings.Portrait);
                              } catch (const Exception& e) {
                                  ShowMsgBox(QStringLiteral("Print Setup"), e.Message, mtError, 0, mbOK);
                              }
                          });
    Print1 = Build.Item(*file, Cmd::Print, [this] { PrintClick(); });
    file->addSeparator();
    Close1 = Build.Item(*file, Cmd::Close, [this] { close(); });
}

void TChartForm::buildEditMenu()
{
    QMenu* edit = barMenu(*menuBar(), "Edit1", QStringLiteral("&Edit"), QStringLiteral("Copy the Chart image to the clipboard"));
    CopyBitmap1 = ownItem(*edit, "CopyBitmap1", QStringLiteral("Copy &Bitmap"),
                          QStringLiteral("Copies the Chart image as a bitmap"), *this,
                          [this] { QApplication::clipboard()->setImage(ChartImage()); });
    // The metafile copies become one copy as an SVG drawing.
    CopyDrawing1 = ownItem(*edit, "CopyDrawing1", QStringLiteral("Copy &Drawing (SVG)"),
                           QStringLiteral("Copies the Chart image as an SVG drawing"), *this, [this] {
                               QByteArray bytes;
                               QBuffer buffer(&bytes);
                               buffer.open(QIODevice::WriteOnly);
                               QSvgGenerator svg;
                               svg.setOutputDevice(&buffer);
                               svg.setSize(ChartView->size());
                               {
                                   // The SVG generator completes its document only when painting
                                   // ends. The inner block ends the painter before bytes is read;
                                   // without it the clipboard would get an incomplete drawing.
                                   QPainter painter(&svg);
                                   PaintChart(painter, QRectF(QPointF(0, 0), ChartView->size()));
                               }
                               // The clipboard takes ownership of the mime object, so it is not
                               // deleted here.
                               auto* mime = new QMimeData;
                               mime->setData(QStringLiteral("image/svg+xml"), bytes);
                               QApplication::clipboard()->setMimeData(mime);
                           });
}

void TChartForm::buildFormatMenu()
{
    QMenu* format = barMenu(*menuBar(), "Format1", QStringLiteral("F&ormat"),
                            QStringLiteral("Set the Chart type and display properties"));
    ByRows1 = ownItem(*format, "ByRows1", QStringLiteral("By &Rows"),
                      QStringLiteral("Place table data rows on the Chart axis"), *this, [this] { ByRows(); });
    ByColumns1 = ownItem(*format, "ByColumns1", QStringLiteral("By &Columns"),
                         QStringLiteral("Place table data columns on the Chart axis"), *this, [this] { ByCols(); });
    ValueLabels1 = ownItem(*format, "ValueLabels1", QStringLiteral("&Value Labels"),
                           QStringLiteral("Shows or hides value labels"), *this, [this] {
                               TWaitCursor wait;
                               // This goes through RebuildChart, which with rows on the axis also
                               // calls BuildCrosstab(false). The legend item below uses
                               // ChangeSettings, which only draws again.
                               SetMarkers(!Logic.Settings.Markers);
                           });
    ChartLegend1 = ownItem(*format, "ChartLegend1", QStringLiteral("Chart &Legend"),
                           QStringLiteral("Shows or hides the Chart legend"), *this, [this] {
                               TWaitCursor wait;
                               ChangeSettings([](TChartSettings& s) { s.Legend = !s.Legend; });
                           });
    // Qt flips the check mark by itself on a click. The setButtons call that follows drawing sets
    // it again from Logic.Settings, so the settings decide what is shown.
    for (QAction* check : {ByRows1, ByColumns1, ValueLabels1, ChartLegend1}) {
        check->setCheckable(true);
    }
    format->addSeparator();
    ChartProperties1 = ownItem(*format, "ChartProperties1", QStringLiteral("Chart &Properties..."),
                               QStringLiteral("Sets the Chart type and format options"), *this,
                               [this] { PropertiesButtonClick(); });
}

void TChartForm::buildToolButtons(TCommandBuilder& Build)
{
    // The chart's own buttons run their menu items and carry their hints.
    const auto own = [&Build](QAction* Item, const char* Name, const QString& Caption, const char* Icon,
                              const char* Tip) {
        // The short tip and the item's longer status tip are joined with a bar, as in "Value
        // Labels|Shows or hides value labels". Item is captured by value because the handler
        // outlives this call.
        return Build.Own(QLatin1String(Name), Caption, QLatin1String(Icon),
                         QLatin1String(Tip) + u'|' + Item->statusTip(), [Item] { Item->trigger(); });
    };
    // Open and Table keep the chart's own pictures, Save and Table its names.
    OpenButton = Build.Button(Cmd::OpenView, [this] { openViewFile(OpenButton); });
    OpenButton->SetGlyph(ThemeGlyph(QStringLiteral("document-open")));
    SaveButton = Build.Button(Cmd::Save);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    PrintButton = Build.Button(Cmd::Print);
    RefreshButton = Build.Button(Cmd::Refresh);
    ByRowsButton = Build.Own(QStringLiteral("ByRowsButton"), QStringLiteral("By Rows"),
                             QStringLiteral("view-split-top-bottom"),
                             QStringLiteral("Rows on Axis|Place table data rows on the Chart axis"), [this] { ByRows(); });
    ByColsButton = Build.Own(QStringLiteral("ByColsButton"), QStringLiteral("By Cols"),
                             QStringLiteral("view-split-left-right"),
                             QStringLiteral("Columns on Axis|Place table data columns on the Chart axis"),
                             [this] { ByCols(); });
    LabelsButton = own(ValueLabels1, "LabelsButton", QStringLiteral("Labels"), "tag", "Value Labels");
    LegendButton = own(ChartLegend1, "LegendButton", QStringLiteral("Legend"), "view-list-details", "Chart Legend");
    PropsButton = own(ChartProperties1, "PropsButton", QStringLiteral("Props"), "document-properties", "Chart Properties");
    FilterButton = Build.Button(Cmd::Filter);
    RecsButton = Build.Button(Cmd::Records);
    TableButton = Build.Button(Cmd::Table);
    TableButton->setObjectName(QStringLiteral("TableButton"));
    TableButton->SetGlyph(ThemeGlyph(QStringLiteral("insert-table")));
    // Rows and columns share group 1 because they are the two values of one setting, ByRows.
    // Labels and legend are independent of it and of each other, so each has its own group. Which
    // buttons are down comes from setButtons.
    for (const auto& [button, group] :
         {std::pair{ByRowsButton, 1}, {ByColsButton, 1}, {LabelsButton, 2}, {LegendButton, 3}}) {
        button->SetGroupIndex(group);
        button->SetAllowAllUp(true);
    }
}

void TChartForm::buildPopup()
{
    // The chart's popup: its properties and its data's.
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu1"));
    PopupChartProperties1 = ownItem(*PopupMenu, "PopupChartProperties1", QStringLiteral("Chart &Properties..."),
                                    QStringLiteral("Sets the Chart type and format options"), *this,
                                    [this] { PropertiesButtonClick(); });
    PopupDataProperties1 = ownItem(*PopupMenu, "PopupDataProperties1", QStringLiteral("&Data Properties..."),
                                   Table1->statusTip(), *this, [this] { ShowProperties(TDataPropLogic::TabDefPage); });
    // With this policy Qt emits a signal instead of handling the request itself. The point arrives
    // in canvas coordinates, while popup expects screen coordinates, hence the mapping.
    ChartView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ChartView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& At) { PopupMenu->popup(ChartView->mapToGlobal(At)); });
}

void TChartForm::openViewFile(TSpeedBtn* Button)
{
    OpenViewFile(Button, &Crosstab, 2);
    Logic.SettingsChanged = false;
    setButtons();
}

// Opens the data properties at the given page, and does nothing while the window is disabled or
// the crosstab is closed.
void TChartForm::ShowProperties(int Page)
{
    // Shortcuts reach a busy window too: the crosstab may be half built.
    if (isEnabled() && Crosstab.Active()) {
        ShowDataProperties(this, QStringLiteral("Chart"), Crosstab, 7, Page, programState().DefaultColumnList,
                           &Crosstab);
    }
}

// The stored placement is applied on the first show only, so hiding and showing the window again
// leaves it where the user put it. The flag also allows the destructor to save.
void TChartForm::showEvent(QShowEvent* event)
{
    TQuorForm::showEvent(event);
    if (!placed_) {
        placed_ = true;
        RestoreFormPlacement(*this, FormInfo.Registry, kKind, true);
    }
}

// Handles two events itself: program notifications, which go to WMAppNotify, and activation. While
// the chart properties are visible, activation is passed on to that dialog and the base class does
// not see the event; otherwise the user panel is brought up to date first.
bool TChartForm::event(QEvent* event)
{
    if (event->type() == TAppNotifyEvent::type()) {
        WMAppNotify(static_cast<TAppNotifyEvent*>(event)->Code());
        return true;
    }
    if (event->type() == QEvent::WindowActivate) {
        if (props_ && props_->isVisible()) {
            props_->raise();
            props_->activateWindow();
            return true;
        }
        UpdateUserPanel(*this);
    }
    return TQuorForm::event(event);
}

// Asks about unsaved changes and may refuse to close. A closed crosstab skips the question
// altogether, which LoadChartFile uses to get rid of a window whose file could not be loaded.
void TChartForm::closeEvent(QCloseEvent* event)
{
    if (Crosstab.Active()) {
        const bool changed = Crosstab.GetViewChanged() || Logic.SettingsChanged;
        const int answer = ConfirmSaveChanges(changed, kKind, Logic.ChartFileName, true);
        // Saving runs only after a Yes, and may open the save dialog. If the user cancels that
        // dialog or the write fails, saved is false and MayClose gets Yes together with false, so
        // it can tell this from a completed save.
        const bool saved = answer == kest::IdYes && SaveClick(false);
        if (!TCrossTabLogic::MayClose(answer, saved)) {
            event->ignore();
            return;
        }
    }
    // The dialogs are closed only after the question is settled, so a refused close leaves them
    // open.
    CloseDataPropertiesFor(this);
    if (props_) {
        props_->close();
    }
    event->accept();
}

// Sets every visible state from the settings and the crosstab rather than from the click that
// changed them. It does nothing while the window is disabled, so a method that disables the window
// has to enable it again before its final call here, as PropertiesButtonClick does.
void TChartForm::setButtons()
{
    if (!isEnabled()) {
        return;
    }
    // The record set the chart's records come from, and who is logged in.
    if (programState().RecordSetCaptions && StatusPanel->RecordSetCaptions.isEmpty()) {
        StatusPanel->RecordSetCaptions = *programState().RecordSetCaptions;
    }
    StatusPanel->SetCaptionIndex(GetRecordSetIndex(TabSource()));
    StatusPanel->UpdateRecordInfo();
    UpdateUserPanel(*this);
    const TChartSettings& s = Logic.Settings;
    ChartLegend1->setChecked(s.Legend);
    LegendButton->SetDown(s.Legend);
    ValueLabels1->setChecked(s.Markers);
    LabelsButton->SetDown(s.Markers);
    ByRows1->setChecked(s.ByRows);
    ByColumns1->setChecked(!s.ByRows);
    ByRowsButton->SetDown(s.ByRows);
    ByColsButton->SetDown(!s.ByRows);
    // This is the same test as in closeEvent, so the commands and the question on closing agree on
    // what counts as changed.
    const bool changed = Logic.SettingsChanged || Crosstab.GetViewChanged();
    kest::commands::EnableCommands(*this, TChartLogic::Commands(), TChartLogic::EnabledCommands(changed, Crosstab.Active()));
    // The popup item copies the state of Table1, so this line has to follow EnableCommands.
    PopupDataProperties1->setEnabled(Table1->isEnabled());
}

// Claims the window for one ShowChart call. A second call that arrives while the first is still
// running gets a beep and false. After true, the caller must both end the busy state and clear
// busy_, or no later chart can be shown in this window.
bool TChartForm::beginShow(TSpeedBtn* Button)
{
    if (busy_) {
        kest::beep();
        return false;
    }
    (void)Button;
    busy_ = true;
    ShowFormOnScreen(*this);
    SetFormBusy(*this, true);
    return true;
}

// Charts the records of a table: the chart's own source takes over the caller's definition, is
// opened, and a new crosstab is built from it. The result is false if the window was busy, the
// source did not open or no active crosstab came out.
bool TChartForm::ShowChart(TFilterTable& Source, TSpeedBtn* Button)
{
    TButtonHeldDown down(Button);
    if (!beginShow(Button)) {
        return false;
    }
    bool shown = false;
    // The two names differ only in case: Source is the caller's table, source is the chart's own,
    // which is the one closed and changed here.
    TFilterTable& source = TabSource();
    source.Close();
    source.AssignTable(Source);
    source.Sorts.clear();
    source.SetSortOrFilter(false);
    // BuildCrosstab chooses its largest-first order only when Sorts is empty, so a sort left from
    // an earlier chart has to go before the build.
    Crosstab.Sorts.clear();
    Crosstab.SetSortOrFilter(false);
    Crosstab.ClearVisibleColumns();
    if (OpenTableChecked(source)) {
        BuildCrosstab(true);
        shown = Crosstab.Active();
        if (shown) {
            // A new chart starts with rows on the axis. Calling ByRows directly, not RebuildChart,
            // keeps a chart that was only just shown from being marked as changed.
            ByRows();
        }
    }
    SetFormBusy(*this, false);
    busy_ = false;
    setButtons();
    return shown;
}

// Charts a crosstab that already exists by copying it, without building one from source records.
// An exception from the copy is shown and counts as not shown.
bool TChartForm::ShowChart(TCrosstab& Source, TSpeedBtn* Button)
{
    TButtonHeldDown down(Button);
    if (!beginShow(Button)) {
        return false;
    }
    bool shown = false;
    try {
        shown = Crosstab.CopyFrom(Source) && Crosstab.Active();
    } catch (const Exception& e) {
        ShowErrorBox(QStringLiteral("Cannot Create Chart"), e.Message, 0);
    }
    if (shown) {
        // BuildCrosstab(true) normally sets the title, but it does not run on this path.
        setDefaultChartTitle();
        ByRows();
    }
    SetFormBusy(*this, false);
    busy_ = false;
    setButtons();
    return shown;
}

// With Rebuild true the crosstab is made anew from its source. With false its contents stay, and
// only the default sort is supplied if there is none. Either way the window ends up enabled and
// its buttons are set again.
void TChartForm::BuildCrosstab(bool Rebuild)
{
    TButtonHeldDown down(RefreshButton);
    SetFormBusy(*this, true);
    if (Rebuild) {
        TWaitCursor wait;
        Crosstab.ClearVisibleColumns();
        TCrosstabFailure failure;
        bool built = false;
        try {
            // Failure can arrive as a false result with failure filled in, or as an exception,
            // which is put into the same structure. One message box below then serves both.
            built = TryBuildCrosstab(Crosstab, &failure);
        } catch (const Exception& e) {
            failure.Caption = QStringLiteral("Cannot Create Chart");
            failure.Text = e.Message;
        }
        // A read that failed half way never said it stopped: the bar goes
        // (and the hourglass with it) before the failure is shown.
        if (progress_.Stop()) {
            StatusPanel->EndProgress();
        }
        if (!built) {
            ShowErrorBox(failure);
        }
        takeLogLabels(TabSource());
        setDefaultChartTitle();
        // The crosstab's fields are new: a Data Properties dialog shown for
        // this window lists them.
        RefillDataPropertiesFor(this);
    }
    // An existing sort is kept. Without one, the totals column is used if it is named and really
    // exists, otherwise the column at MaxColumn. With no totals, 5 fields and MaxColumn 3, the
    // sort is the name of field 3; with MaxColumn 0 or 5 the test fails and the order stays as it
    // is.
    if (Crosstab.Active() && Crosstab.Sorts.isEmpty()) {
        // The biggest rows first: by the totals, or by the column that held
        // the largest cell.
        if (!Crosstab.TotalsColumn.isEmpty() && Crosstab.FindField(Crosstab.TotalsColumn)) {
            Crosstab.Sorts = {Crosstab.TotalsColumn};
        } else if (Crosstab.MaxColumn > 0 && Crosstab.MaxColumn < Crosstab.FieldCount()) {
            Crosstab.Sorts = {Crosstab.Fields(Crosstab.MaxColumn)->FieldName()};
        }
        if (!Crosstab.Sorts.isEmpty()) {
            Crosstab.SetSortOrFilter(true);
            Crosstab.Reapply();
        }
    }
    SetFormBusy(*this, false);
    setButtons();
}

void TChartForm::setDefaultChartTitle()
{
    Crosstab.SetDefaultTitle(kKind);
    UpdateChartCaption();
}

// The caption is put together from the file name and the title lines, so call this after changing
// either one.
void TChartForm::UpdateChartCaption()
{
    SetDocumentCaption(kKind, Logic.ChartFileName, TChartLogic::CaptionTitle(Crosstab.TitleLines));
}

// Draws again in the current direction and marks the layout as changed.
void TChartForm::RebuildChart()
{
    if (Logic.Settings.ByRows) {
        ByRows();
    } else {
        ByCols();
    }
    // Drawing has already called setButtons, but before this flag was set. The second call is what
    // lets the commands see the change.
    Logic.SettingsChanged = true;
    setButtons();
}

// Before drawing, BuildCrosstab(false) gives an active crosstab its default order if it has none.
// ByCols draws the crosstab in the order it has.
void TChartForm::ByRows()
{
    Logic.Settings.ByRows = true;
    if (Crosstab.Active()) {
        BuildCrosstab(false);
    }
    drawChart();
}

void TChartForm::ByCols()
{
    Logic.Settings.ByRows = false;
    drawChart();
}

// Makes a fresh plan from the crosstab's present contents and hands it to the canvas. It neither
// rebuilds the crosstab nor sets SettingsChanged; that is left to the callers.
void TChartForm::drawChart()
{
    TWaitCursor wait;
    const TChartSettings& s = Logic.Settings;
    // The direction and whether the chart is a pie are fixed in the plan itself, so changing
    // ByRows or ChartType needs a new plan, not just a repaint.
    plan_ = PlanChart(ReadChartTable(Crosstab), s.ByRows, s.ChartType == ckPie);
    showScene(Crosstab.TitleLines.join(u'\n'),
              TChartLogic::ValueAxisTitle(Crosstab.SummaryType == xtCount, Crosstab.GetSummaryText(), s.Stacked));
    setButtons();
}

// Fills the scene that the screen and PaintChart both use. The update call only schedules a
// repaint, so the canvas is painted after control returns to the event loop, or when a nested one
// runs.
void TChartForm::showScene(const QString& Title, const QString& ValueTitle)
{
    TChartScene& scene = ChartView->Scene;
    scene.Plan = plan_;
    scene.Settings = Logic.Settings;
    scene.Title = Title;
    scene.ValueTitle = ValueTitle;
    scene.LabelColor = kest::winColor(controlChoices().ModeColors[mcEdit]);
    ChartView->update();
}

// BuildCrosstab renews the data, and RebuildChart then draws it in the direction already chosen.
void TChartForm::RefreshCrosstab()
{
    BuildCrosstab(true);
    RebuildChart();
}

// One body serves the setters below: the pointer to member picks the field. For example,
// SetStacked(1) stores 1 in Logic.Settings.Stacked and rebuilds. The old value is not compared, so
// setting the same value again still redraws and marks a change.
template <class T> void TChartForm::setSetting(T TChartSettings::*Member, T Value)
{
    Logic.Settings.*Member = Value;
    RebuildChart();
}

void TChartForm::SetChartType(int Value) { setSetting(&TChartSettings::ChartType, Value); }
void TChartForm::SetStacked(int Value) { setSetting(&TChartSettings::Stacked, Value); }
void TChartForm::SetBarStyle(TBarStyle Value) { setSetting(&TChartSettings::BarStyle, Value); }
void TChartForm::SetPieCircle(bool Value) { setSetting(&TChartSettings::PieCircle, Value); }
void TChartForm::SetLineStairs(bool Value) { setSetting(&TChartSettings::LineStairs, Value); }
void TChartForm::SetLinePoints(bool Value) { setSetting(&TChartSettings::LinePoints, Value); }
void TChartForm::SetPoints3D(bool Value) { setSetting(&TChartSettings::Points3D, Value); }
void TChartForm::SetMarkers(bool Value) { setSetting(&TChartSettings::Markers, Value); }
void TChartForm::SetLabelBorder(bool Value) { setSetting(&TChartSettings::LabelBorder, Value); }
void TChartForm::SetLabelTrans(bool Value) { setSetting(&TChartSettings::LabelTrans, Value); }
void TChartForm::SetLabelArrow(bool Value) { setSetting(&TChartSettings::LabelArrow, Value); }
void TChartForm::SetLabelPosition(int Value) { setSetting(&TChartSettings::LabelPosition, Value); }
void TChartForm::SetLabelFont(const TFontSetting& Value) { setSetting(&TChartSettings::LabelFont, Value); }
void TChartForm::SetAxisVisible(bool Value) { setSetting(&TChartSettings::AxisVisible, Value); }
void TChartForm::SetHorzLines(bool Value) { setSetting(&TChartSettings::HorzLines, Value); }
void TChartForm::SetVertLines(bool Value) { setSetting(&TChartSettings::VertLines, Value); }
void TChartForm::SetShowFrame(bool Value) { setSetting(&TChartSettings::ShowFrame, Value); }

// The title belongs to the crosstab, not to the chart settings. RebuildChart does not renew the
// caption, so that is done here first.
void TChartForm::SetChartTitle(const QStringList& Lines)
{
    Crosstab.TitleLines = Lines;
    Crosstab.TitleChanged = true;
    UpdateChartCaption();
    RebuildChart();
}

// Lets a caller change several settings in one function and pay for a single redraw, where each
// setter above would rebuild once. As in RebuildChart, the flag is set after drawing and so needs
// its own setButtons.
void TChartForm::ChangeSettings(const std::function<void(TChartSettings&)>& Change)
{
    Change(Logic.Settings);
    drawChart();
    Logic.SettingsChanged = true;
    setButtons();
}

QImage TChartForm::ChartImage()
{
    QImage image(ChartView->size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the background has to be filled before the chart is
    // painted over it.
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintChart(painter, QRectF(image.rect()));
    return image;
}

// Common path for printer, bitmap, GIF, SVG and PDF. It passes the canvas size along with the
// target rectangle, because the two can differ, as they do on a printed page.
void TChartForm::PaintChart(QPainter& Painter, const QRectF& Target)
{
    DrawChart(Painter, Target, QSizeF(ChartView->size()), ChartView->Scene);
}

void TChartForm::PrintClick()
{
    TButtonHeldDown down(PrintButton);
    (void)RunPrintJob(this, windowTitle(), [this](QPrinter& printer) {
        return PrintChart(printer) ? TPrintOutcome::Printed : TPrintOutcome::Failed;
    });
}

// Prints the scene on one page in the orientation from the settings. False means that painting
// could not begin or could not be finished.
bool TChartForm::PrintChart(QPrinter& Printer)
{
    TWaitCursor wait;
    // The orientation has to be set before the painter begins, since it determines the page that
    // viewport reports below.
    Printer.setPageOrientation(Logic.Settings.Portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(&Printer)) {
        return false;
    }
    const QRectF page = painter.viewport();
    // The chart keeps its proportions on the page.
    QSizeF size = QSizeF(ChartView->size()).scaled(page.size(), Qt::KeepAspectRatio);
    // The chart sits at the top left of the page. A canvas of 600 by 300 on a page of 2000 by 3000
    // is scaled to 2000 by 1000, and the rest stays blank.
    PaintChart(painter, QRectF(page.topLeft(), size));
    return painter.end();
}

// Shows the window with the file's name in its caption before loading starts. The result of the
// load is not returned; after a failure the file name is empty, which is how installChartWindows
// tells.
void TChartForm::OpenChartFile(const QString& FileName)
{
    if (!isEnabled()) {
        kest::beep();
        return;
    }
    Logic.ChartFileName = FileName;
    UpdateChartCaption();
    ShowFormOnScreen(*this);
    (void)LoadChartFile(FileName);
}

// Replaces the crosstab and the settings with those in the file. An unsuitable name, a file that
// does not open, contents that give no active crosstab and an exception all end in the same
// failure path. An empty name returns false and touches nothing.
bool TChartForm::LoadChartFile(const QString& FileName)
{
    if (FileName.isEmpty()) {
        return false;
    }
    Logic.ChartFileName = FileName;
    UpdateChartCaption();
    SetFormBusy(*this, true);
    bool loaded = false;
    try {
        QFile file(FileName);
        if (kest::views::ViewFileNameFits(FileName) && file.open(QIODevice::ReadOnly)) {
            TIniMemo memo;
            memo.SetText(QString::fromUtf8(file.readAll()));
            // The old crosstab is closed first, so that the Active test after loading speaks for
            // the new one.
            Crosstab.Close();
            Crosstab.SetTableName(QString());
            loaded = Crosstab.LoadFromIni(memo) && Crosstab.Active();
            if (loaded) {
                // The settings are read only once the crosstab has loaded, and before RebuildChart
                // uses them.
                ReadChartSettings(memo);
            }
        }
    } catch (const Exception&) {
        loaded = false;
    }
    if (loaded) {
        takeLogLabels(TabSource());
        RebuildChart();
        UpdateChartCaption();
    }
    // RebuildChart has just set this flag, so it is cleared after the drawing: a chart fresh from
    // its file has nothing to save.
    Logic.SettingsChanged = false;
    SetFormBusy(*this, false);
    if (!loaded) {
        Logic.ChartFileName.clear();
        ShowMsgBox(QStringLiteral("Cannot Open File"), QStringLiteral("Corrupt Chart File. \r\r") + FileName, mtError, 0,
                   mbOK);
        // With the crosstab closed, closeEvent does not ask about saving. close also sets off the
        // deletion of the window, so the method returns at once.
        Crosstab.Close();
        close();
        return false;
    }
    Crosstab.SetViewChanged(false);
    setButtons();
    return true;
}

void TChartForm::ReadChartSettings(TIniMemo& Memo)
{
    ReadChartSection(Memo, Logic.Settings);
}

// Writes the crosstab and the chart settings as one ini text. The result tells closeEvent, by way
// of SaveClick, whether the window may go.
bool TChartForm::WriteChartFile(const QString& FileName)
{
    TButtonHeldDown down(SaveButton);
    TWaitCursor wait;
    bool written = false;
    try {
        if (!kest::views::ViewFileNameFits(FileName)) {
            throw Exception(QStringLiteral("The file name is too long."));
        }
        TIniMemo memo;
        memo.SetText(QString());
        Crosstab.SaveToIni(memo);
        WriteChartSection(memo, Logic.Settings);
        // The text is written as UTF-8 because LoadChartFile decodes it as UTF-8; the two must
        // stay alike.
        kest::writeFileAtomically(FileName, (memo.Text() + QStringLiteral("\r\n")).toUtf8());
        written = true;
    } catch (const Exception&) {
        ShowMsgBox(QStringLiteral("Cannot Save Chart"), QStringLiteral("Unable to write Chart file: ") + FileName, mtError,
                   0, mbOK);
    }
    // The name and the changed flags move only after a successful write. A failed save under a new
    // name therefore keeps the old file name and still counts as unsaved.
    if (written) {
        Logic.ChartFileName = FileName;
        UpdateChartCaption();
        Crosstab.SetViewChanged(false);
        Logic.SettingsChanged = false;
    }
    setButtons();
    return written;
}

// Writes straight to the current file when no dialog is needed; otherwise the dialog chooses name
// and format. False means that the user cancelled or that writing failed.
bool TChartForm::SaveClick(bool SaveAs)
{
    if (!Logic.SaveNeedsDialog(SaveAs)) {
        return WriteChartFile(Logic.ChartFileName);
    }
    TButtonHeldDown down(SaveButton);
    // The dialog is made once and used again for later saves, so its filters, selection and title
    // are set on each call.
    if (!SaveDialog) {
        SaveDialog = new TQuorSavedlg(this);
        SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
    }
    TQuorSavedlg& dialog = *SaveDialog;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowTitle(QStringLiteral("Save Chart"));
    dialog.setNameFilters(TChartLogic::SaveFilters());
    dialog.SetFileExtensions(TChartLogic::FileExtensions());
    dialog.SetFilterIndex(1);
    if (!Logic.ChartFileName.isEmpty()) {
        dialog.selectFile(Logic.ChartFileName);
    }
    if (!dialog.Execute()) {
        return false;
    }
    const QString file = dialog.FileName();
    // The chosen filter decides the format, not the extension typed by the user.
    const TChartLogic::TSaveTarget target = TChartLogic::SaveTargetFor(dialog.FilterIndex());
    if (target == TChartLogic::stChartFile) {
        return WriteChartFile(file);
    }
    return exportTo(target, file);
}

bool TChartForm::exportTo(TChartLogic::TSaveTarget Target, const QString& FileName)
{
    TWaitCursor wait;
    // value(0) gives an empty string when there are no title lines, where indexing would be out of
    // range.
    const QString title = Crosstab.TitleLines.value(0);
    try {
        switch (Target) {
        case TChartLogic::stCsv:
            if (!ExportCSVFile(Crosstab, FileName)) {
                // The CSV export reports failure by its result. Throwing here sends it to the same
                // message box as the errors of the other formats.
                throw Exception(QStringLiteral("The crosstab could not be written."));
            }
            break;
        case TChartLogic::stBitmap:
            SaveChartBitmap(ChartImage(), FileName);
            break;
        case TChartLogic::stGif:
            // Rendered straight into the picture: the clipboard is the user's.
            SaveChartGif(ChartImage(), title, FileName);
            break;
        case TChartLogic::stSvg:
            // SVG and PDF get a function that paints rather than a finished image, so PaintChart
            // draws directly on their painter instead of passing through pixels.
            SaveChartSvg([this](QPainter& p, const QRectF& r) { PaintChart(p, r); }, ChartView->size(), title,
                         FileName);
            break;
        case TChartLogic::stPdf:
            SaveChartPdf([this](QPainter& p, const QRectF& r) { PaintChart(p, r); }, ChartView->size(), title,
                         FileName);
            break;
        // SaveClick sends chart files to WriteChartFile, so this case has nothing to do and is
        // here to complete the switch.
        case TChartLogic::stChartFile:
            break;
        }
    } catch (const Exception& e) {
        ShowMsgBox(QStringLiteral("Cannot Save Chart"), QStringLiteral("File: ") + FileName + u'\r' + e.Message, mtError,
                   0, mbOK);
        return false;
    }
    // An export is a copy: the chart's own file and its unsaved changes stay.
    return true;
}

// Brings the chart up to date after a change elsewhere in the program. A hidden window or one
// without an active crosstab ignores the notice, and so does any code not listed.
void TChartForm::WMAppNotify(int Code)
{
    if (!isVisible() || !Crosstab.Active()) {
        return;
    }
    switch (Code) {
    case anColumns:
    case anRules:
        RefreshCrosstab();
        break;
    case anSort:
    case anCrosstab:
    case anFilter:
        // The flag follows what is really set: no sorts but two filters turns it on, neither turns
        // it off. It has to be right before the refresh builds the crosstab again.
        Crosstab.SetSortOrFilter(!Crosstab.Sorts.isEmpty() || Crosstab.Filters.Count() > 0);
        RefreshCrosstab();
        break;
    default:
        break;
    }
}

// The window is disabled while the dialog runs, so setButtons calls made in that state have no
// effect. The inner block destroys the dialog before the window is enabled, and the last call then
// catches up with the settings changed meanwhile.
void TChartForm::PropertiesButtonClick()
{
    setEnabled(false);
    {
        TGraphProps dialog(*this);
        props_ = &dialog;
        kest::execDialog(dialog);
    }
    setEnabled(true);
    setButtons();
}

// Opens a new chart window for a table and returns it whether or not a chart could be shown. It
// has no parent and deletes itself on closing, so the caller does not own it.
TChartForm* ShowChartWindow(TSpeedBtn* Button, TFilterTable& Source)
{
    TChartForm* form = nullptr;
    {
        TWaitCursor wait;
        // The hourglass covers only the making of the window, as the inner block ends before
        // ShowChart runs.
        form = new TChartForm();
    }
    form->ShowChart(Source, Button);
    return form;
}

TChartForm* ShowChartWindow(TSpeedBtn* Button, TCrosstab& Source)
{
    TChartForm* form = nullptr;
    {
        TWaitCursor wait;
        form = new TChartForm();
    }
    form->ShowChart(Source, Button);
    return form;
}

namespace kest::views {

// Puts two functions into the shared view hooks, through which other code can open chart windows
// without knowing TChartForm. It must run before those hooks are used for charts.
void installChartWindows()
{
    auto& seams = kest::changeViewSeams();
    seams.ShowChartWindow = [](TFilterTable& View, TCrosstab* Crosstab, TSpeedBtn* Button) -> QWidget* {
        // A crosstab, if one is given, is charted as it is; with null the chart builds its own
        // from View.
        return Crosstab ? ShowChartWindow(Button, *Crosstab) : ShowChartWindow(Button, View);
    };
    seams.OpenChartFile = [](const QString& FileName) -> QWidget* {
        // A failed load closes the window, which deletes it, so a plain pointer could dangle after
        // the call. The QPointer turns null in that case, and the test for an empty file name
        // covers a window whose deletion is still pending.
        QPointer<TChartForm> form = new TChartForm();
        form->OpenChartFile(FileName);
        if (form && !form->Logic.ChartFileName.isEmpty()) {
            return form.data();
        }
        return nullptr;
    };
}

} // namespace kest::views
