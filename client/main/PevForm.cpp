/*
 * Runs the main window from start to close: it builds the widgets, restores the saved settings,
 * opens the work-request table and shows one tab's view at a time in a single grid. TabList holds
 * the views, and SelectTab makes one of them currentView_, which the grid, the status bar and the
 * commands then use. Notices from other windows arrive through WMAppNotify and mostly end in
 * RefreshView or PollChanges. The flags in State keep these paths from running into each other, so
 * they must be cleared on every way out, exceptions included.
 */
#include "PevForm.h"

#include "MainCommands.h"
#include "MainWindowPictures.h"
#include "TabCommands.h"
#include "TabProfile.h"
#include "TabSaveCheck.h"

#include "client/app/ChangeReader.h"
#include "client/app/AppRoutines.h"
#include "client/app/BarToggles.h"
#include "client/app/EditUtil.h"
#include "client/app/FormBusy.h"
#include "client/app/FormFonts.h"
#include "client/app/FormPlacement.h"
#include "client/app/MenuUtil.h"
#include "client/app/QuorFormSetup.h"
#include "client/app/ReLogin.h"
#include "client/app/RecordSets.h"
#include "client/app/ReleaseOnClose.h"
#include "client/app/ShellState.h"
#include "client/app/ClientState.h"
#include "client/app/Shell.h"
#include "client/app/StartupConfig.h"
#include "client/app/WindowMessages.h"
#include "client/dialogs/BackupReminder.h"
#include "client/app/PlacementGeometry.h"
#include "client/app/SettingsOnClose.h"
#include "client/app/ClientSeams.h"
#include "client/dialogs/IntroForm.h"
#include "client/dialogs/NewTabForm.h"
#include "client/dialogs/ReadmeForm.h"

#include "controls/bars/ButtonPanel.h"
#include "controls/bars/KestStatusPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/bars/TitleFrame.h"
#include "controls/bars/ToolRow.h"
#include "controls/forms/FormKind.h"
#include "controls/forms/FormList.h"
#include "controls/forms/ModeColors.h"
#include "controls/forms/QuorHints.h"
#include "controls/grid/FilterDBGrid.h"
#include "controls/tabs/QuorTabControl.h"
#include "client/admin/RulesCommands.h"
#include "data/gui/Rules.h"
#include "data/services/KestCallBack.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/ProgramState.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "data/tables/QuorRevisions.h"
#include "data/tables/TableMapper.h"
#include "data/routines/AppUtils.h"
#include "data/routines/CheckedOpen.h"
#include "client/detail/ChangeInfoForm.h"
#include "client/detail/DetailTreeForm.h"
#include "client/detail/ProbForm.h"
#include "client/lookups/LookupForm.h"
#include "platform/db/Field.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/Seams.h"

#include <QApplication>
#include <QPointer>
#include <QCloseEvent>
#include <QFrame>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>
#include <QVBoxLayout>
#include <qdrawutil.h>

namespace {

// The settings section that font, grid layout, placement and FitPage are read from at the start
// and written back to by the destructor. A different name would leave saved settings behind.
const QString ViewSection = QStringLiteral("KestView");
const QString ProductName = QStringLiteral("Quorvin Kest");

// The shell's work-request table; the main window cannot exist without the shell.
TFilterTable& shellLogTable()
{
    kest::TShell* shell = kest::currentShell();
    if (!shell) {
        // The call sits in the constructor's initializer list, so without a shell construction
        // stops before any widget is built.
        throw ELogicError(QStringLiteral("The main window needs the program's shell"));
    }
    return shell->LogTable();
}

} // namespace

// FormCreate comes last because it ticks menu items and fills the grid and the panels, which the
// two build steps must have made.
TPevForm::TPevForm(QWidget* parent) : TQuorForm(parent), LogTable(shellLogTable())
{
    setObjectName(QStringLiteral("PevForm"));
    kest::forms::setFormKind(this, kest::forms::TFormKind::Main);
    clientState().PevForm = this;
    buildWidgets();
    buildMenus();
    FormCreate();
}

// Stacks the tool row, the tab frame and the status panel, and puts the grid under its title
// inside the tab control's display widget. No data is attached here; SelectTab does that.
void TPevForm::buildWidgets()
{
    setWindowTitle(QStringLiteral("KestView"));
    resize(761, 448);
    QWidget* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolPanel = NewToolPanel(client);
    ToolPanel->setFixedHeight(28);
    // The row is as wide as the desktop's fonts make its captions: the
    // window widens for it up to the screen's width; beyond that (and in a
    // window the user narrowed) the row scrolls.
    ToolPanel->SetOptions(ToolPanel->Options() | ShiftButtons);
    layout->addWidget(ToolPanel);

    FrameTab = new QFrame(client);
    FrameTab->setObjectName(QStringLiteral("FrameTab"));
    auto* tabLayout = new QVBoxLayout(FrameTab);
    tabLayout->setContentsMargins(4, 2, 2, 2);
    NoteBook = new TQuorTabControl(FrameTab);
    NoteBook->setObjectName(QStringLiteral("NoteBook"));
    // The strip works from this list but does not follow it by itself: after tabs are added or
    // removed, SyncTabs has to be called.
    NoteBook->SetTabList(&TabList);
    tabLayout->addWidget(NoteBook);
    layout->addWidget(FrameTab, 1);

    FrameGrid = new QFrame(NoteBook->DisplayWidget());
    FrameGrid->setObjectName(QStringLiteral("FrameGrid"));
    FrameGrid->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* displayLayout = new QVBoxLayout(NoteBook->DisplayWidget());
    displayLayout->setContentsMargins(0, 0, 0, 0);
    displayLayout->addWidget(FrameGrid);
    auto* gridLayout = new QVBoxLayout(FrameGrid);
    gridLayout->setContentsMargins(1, 1, 1, 1);
    gridLayout->setSpacing(0);
    TitlePanel = new TTitleFrame(FrameGrid);
    TitlePanel->setObjectName(QStringLiteral("TitlePanel"));
    gridLayout->addWidget(TitlePanel);
    Grid = new TFilterDBGrid(FrameGrid);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->SetOptions(gridColLines | gridRowLines | gridFixedCol | gridButtonsActive | RowSelect);
    Grid->SetSqueezeColumns(true);
    Grid->Display.FloatPrecision = 2;
    Grid->SetMinimumHeaderHeight(22);
    gridLayout->addWidget(Grid, 1);
    TitlePanel->NextControl = Grid;
    Grid->OnDblClick = [this](TFilterDBGrid&) { ShowItem(); };
    Grid->OnClick = [this](TFilterDBGrid&) { UpdateDetail(); };
    Grid->OnKeyPress = [this](TFilterDBGrid&, QChar& Key) {
        // While the focus is inside the title panel, Enter belongs to the title being edited.
        // Otherwise the key is cleared, so that the grid does not act on it as well, and the
        // request opens.
        if (Key == QChar(u'\r') && !TitlePanel->isAncestorOf(QApplication::focusWidget())) {
            Key = QChar();
            ShowItem();
        }
    };
    TitlePanel->OnChange = [this](TTitleFrame&) { TitlePanelChange(); };

    StatusPanel = new TKestStatusPanel(client);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    InitViewStatusPanel(*StatusPanel);
    // A large tab shows its first screen before its record count, which
    // the status bar then shows.
    StatusPanel->CountPending = [grid = QPointer<TFilterDBGrid>(Grid)] { return grid && grid->CountPending(); };
    Grid->OnCountFinished = [this](TFilterDBGrid&) { UpdateStatusPanel(); };
    layout->addWidget(StatusPanel);
    SetStatusBar(StatusPanel);
    setCentralWidget(client);

    // Set before any tabs are read, so the tables made for the first set of tabs are prepared too.
    TabList.OnCreateTable = [this](TFilterTable& Table) { prepareTabView(Table); };
}

// Runs once, from the constructor, and the order of its steps is a chain of needs: settings before
// the window shows, the open table before columns, rules and tabs, and the tabs before the first
// screen. The program may be halted at several points on the way.
void TPevForm::FormCreate()
{
    TabRelate.SetDatabaseName(LogDatabaseName);
    TabList.Databasename = LogDatabaseName;
    // In SQL mode tableChanged_ stays null, so later users of it, ShowFirstScreen and the
    // destructor, test it first.
    if (!programState().SQLMode) {
        tableChanged_ = std::make_unique<TKestCallBack>();
        tableChanged_->SetCallBackType(CallTableChanged);
        tableChanged_->SetTable(&LogTable);
        tableChanged_->OnCallBack = [this](TKestCallBack&) { TableChangedCallBack(); };
    }
    // The lookup cache reloads a table whose revision stamp moved.
    revisionStamps() = std::make_unique<TQuorRevisions>();
    revisionStamps()->SetDatabaseName(LogDatabaseName);
    revisionStamps()->SetTableName(QStringLiteral("RevTable"));
    // The cache gets a plain pointer to the stamps. The destructor takes it back, provided the
    // cache still holds this one.
    if (sharedLookupCache()) {
        sharedLookupCache()->SetRevisions(revisionStamps().get());
    }
    InitColorScheme();
    // The rule control has the application as its parent, not this window, so it outlives the
    // window and an existing one is used again.
    if (!guiState().RuleControl) {
        guiState().RuleControl = new TRuleControl(qApp, LogDatabaseName, [](TTable& t) { return OpenTableChecked(t); });
    }
    FormInfo.Table = &LogTable;
    // The Admin menu's People and lookup-table items open the editor.
    InstallLookupEditor();
    if (!InitQuorForm(*this, nullptr)) {
        HaltUnlessTerminated();
    }
    RestoreFormPlacement(*this, Registry, ViewSection, true);
    QString savedWidth;
    // A missing saved width is taken as the sign of a first start; with a saved one, the placement
    // just restored stands.
    if (Registry == nullptr || !Registry->ReadValue(ViewSection, QStringLiteral("Width"), QString(), savedWidth)) {
        // The first size shows every tool button, centred as the first
        // place was; a window restored maximized returns to it.
        const Qt::WindowStates state = windowState();
        setWindowState(state & ~Qt::WindowMaximized);
        ResizeFormOnScreen(*this, QSize(std::max(width(), toolRowWidth()), height()));
        CentreFormOnScreen(*this);
        setWindowState(state);
    }
    // The function reads currentView_ when the command runs, so the rules command follows the
    // selected tab.
    BindRulesCommand(*this, [this]() -> TDataSet* { return currentView_; }, QStringLiteral("Work Request"));
    if (Registry) {
        NoteBook->LoadStyle(*Registry);
    }
    readColumnList();

    setWindowTitle(programState().AppInfo.Title);
    UpdateUserState();
    InitStatusBar(*StatusPanel);
    StatusPanel->SizePanels();
    if (programState().RecordSetCaptions) {
        StatusPanel->RecordSetCaptions = *programState().RecordSetCaptions;
    }
    // Lives until FormCreate returns, so the window stays marked busy through the opening of the
    // table, the loading of tabs and the first screen. SelectTab relies on this and makes no mark
    // of its own during the start.
    FormBusy busy(*this);
    show();
    repaint();

    // Code that runs before the first tab is selected already finds a view here. Later assignments
    // give either a tab's view or LogTable, so the pointer does not go back to null.
    currentView_ = &LogTable;
    // The mode colour holds red in its lowest byte, then green, then blue: 0x0080FF gives red 255,
    // green 128, blue 0.
    Grid->AttentionColor =
        QColor(int(controlChoices().ModeColors[mcEdit] & 0xFF), int((controlChoices().ModeColors[mcEdit] >> 8) & 0xFF),
               int((controlChoices().ModeColors[mcEdit] >> 16) & 0xFF));
    Grid->SortByString = QStringLiteral("Sort by ");
    Grid->HeaderButtonHint = QStringLiteral("Click or shift-click to sort. Right-click for a menu");

    TabRelate.SetTableName(tblLogRel);
    TabRelate.SetReadOnly(true);
    // Must exist before openLogTable, whose BeforeOpen handler calls it.
    AppUtils = new TMyAppUtils(this, &LogTable, &TabRelate);
    TMyAppUtils::RegisterForm(this, AppUtils, TMyAppUtils::MainForm);
    openLogTable();
    if (clientState().HaltStage == 3) {
        kest::halt(0);
    }

    ApplyColumnList(ColumnList, LogTable, fld_ID);
    LoadControlFont(Registry, ViewSection, Grid);
    Grid->IniOpen(Registry, ViewSection);
    // Added after the saved layout has been read, so the fixed column and the marker are on
    // whatever the settings held.
    Grid->SetOptions(Grid->Options() | gridFixedCol | GridUseMarker);
    // The ticks are read back from the grid, so the menu shows what is in force after the saved
    // layout was applied.
    RowLines1->setChecked((Grid->Options() & gridRowLines) != 0);
    ColumnLines1->setChecked((Grid->Options() & gridColLines) != 0);
    AutosizeColumns1->setChecked(Grid->SqueezeColumns());
    SizeButton->SetDown(AutosizeColumns1->isChecked());
    Grid->Display.OverDueFieldName = fld_OVERDUE;
    Grid->Display.DiscussFieldName = fld_Discuss;
    Grid->Display.FlagFieldName = fld_Flag;
    setUpPictures();
    // Fitting is on when no settings exist. The two menu items carry the same state;
    // FitWindowToGrid and the destructor read the first.
    const bool fit = !Registry || Registry->ReadBool(ViewSection, QStringLiteral("FitPage"), true);
    FitWidth1->setChecked(fit);
    FitWidth2->setChecked(fit);
    if (nameMapper()) {
        nameMapper()->ApplyDefaultWidths(LogTable);
    }
    Rules = &guiState().RuleControl->GetRules(LogTable);
    guiState().LogRules = Rules;
    Rules->LoadRules(LogTable, this);
    FormInfo.Rules = Rules;

    // Stays set until ShowFirstScreen clears it as its last step.
    Grid->BlockRefresh = true;
    BuildRecordSetLists(LogTable, &StatusPanel->RecordSetCaptions);
    SetTitleFont();
    // Both helpers are needed by LoadTabSettings: the profile fills TabList, and the commands
    // supply the tab hints.
    profile_ = std::make_unique<TTabProfile>(TabList, programState().LoginInfo.PeopleTable);
    commands_ = std::make_unique<TTabCommands>(TabList, LogTable,
                                               [](TFilterTable& View, int Index) { ApplyRecordSet(View, Index); });
    LoadTabSettings();
    if (clientState().HaltStage == 4) {
        kest::halt(0);
    }
    ShowFirstScreen();
    // The commands show what this user may do from the start (a Guest's
    // New is off), not only once a menu opens or the tab changes.
    UpdateCommands();
    ShowReadme(true);
    ReadIntroSetting();
    if (clientState().IntroAtStartup) {
        if (const auto& show = kest::clientSeams().ShowWelcome) {
            show(this);
        }
    }
    clientState().StartupComplete = true;
}

// Starts from the program's default columns and replaces them with the user's own list, if the
// settings have that section and it is not empty. SyncTabLayouts later saves widths under the same
// key.
void TPevForm::readColumnList()
{
    DefaultColumnsKey = tblLog + QStringLiteral(":DefaultColumns");
    ColumnList = programState().DefaultColumnList;
    if (Registry && Registry->FindSection(DefaultColumnsKey) >= 0) {
        QStringList names;
        Registry->ReadSection(DefaultColumnsKey, names);
        if (!names.isEmpty()) {
            ColumnList = names;
        }
    }
}

// Opens the table that the tabs take their field layout from. The handler and the owner are set
// before the open, because BeforeOpen has to run for this first opening too.
void TPevForm::openLogTable()
{
    LogTable.SetDatabaseName(LogDatabaseName);
    LogTable.SetTableName(tblLog);
    LogTable.BeforeOpen = [this](TDataSet& DataSet) { AppUtils->PrepareDataSet(DataSet); };
    LogTable.SetOwner(this);
    bool opened = false;
    try {
        opened = OpenTableChecked(LogTable);
    } catch (const kest::HaltException&) {
        // A halt must pass through. The handler below would otherwise turn it into a mere failed
        // open.
        throw;
    } catch (...) {
        opened = false;
    }
    if (!opened) {
        HaltUnlessTerminated();
    }
    TMyAppUtils::ApplyLogFieldVisibility(LogTable);
}

// Takes the window apart in the order of use: the callback stops, the settings are saved while
// grid and tabs still exist, the grid lets go of its data, and then the views and the table close.
TPevForm::~TPevForm()
{
    // From here on TableChangedCallBack and FormResize return at once, as either may still be
    // reached while the parts go away.
    destroying_ = true;
    ReleaseOnClose({[this] {
        if (tableChanged_ && tableChanged_->Registered()) {
            (void)tableChanged_->RemoveCallback();
        }
    }});
    if (Registry) {
        WriteSettingsOnClose([this] {
            SaveControlFont(Registry, ViewSection, Grid);
            Grid->IniSave(Registry, ViewSection);
            Registry->WriteBool(ViewSection, QStringLiteral("FitPage"), FitWidth1->isChecked());
            NoteBook->SaveStyle(*Registry);
            SaveFormPlacement(*this, Registry, ViewSection, true);
        });
    }
    // The views are gone with the window: the shell may forget the IDs.
    kest::currentChanges().ViewsTookChanges();
    // The grid and the data source must drop their view before TabList.Clear() below destroys it.
    Grid->SetDatasource(nullptr);
    MainDataSource.SetDataSet(nullptr);
    FormInfo.Table = nullptr;
    ReleaseOnClose({[this] { TabList.Clear(); }, [this] { LogTable.Close(); }});
    // The table belongs to the shell and outlives this window, so the handler that captured this
    // and the owner pointer must both go.
    LogTable.BeforeOpen = {};
    LogTable.SetOwner(nullptr);
    // If the cache was given other stamps in the meantime, they are left alone.
    if (sharedLookupCache() && sharedLookupCache()->Revisions() == revisionStamps().get()) {
        sharedLookupCache()->SetRevisions(nullptr);
    }
}

// ---- first screen and appearance ----

void TPevForm::ShowFirstScreen()
{
    // The window and its frames are shown before any view is opened, so a slow first tab leaves an
    // empty window on the screen rather than nothing.
    show();
    FrameTab->show();
    FrameGrid->show();
    if (TabList.Count() > 0) {
        TitlePanel->setCaption(TabList.GetTable(0)->GetTitle());
    }
    // Lets the window paint, title included, before the first view is opened. Pending events of
    // every kind run here, a close among them, which is why State.Closing is tested before the
    // focus is set.
    QCoreApplication::processEvents();
    Grid->AutoRefresh = true;
    NoteBook->SyncTabs();
    UpdateTabHints();
    SelectTab(0);
    NoteBook->SetTabIndex(0);
    Grid->RefreshData();
    Grid->show();
    FitWindowToGrid();
    // Attached only now: with the handlers in place, SetTabIndex(0) above could have selected the
    // first tab a second time.
    attachTabEvents();
    if (!State.Closing) {
        try {
            Grid->SetFocus();
        } catch (...) {
            // The focus is a courtesy on the first screen.
        }
    }
    // Change notices are asked for only after the first view is up, so none arrives over half-made
    // tabs.
    if (tableChanged_) {
        (void)tableChanged_->RegisterCallback();
    }
    // Opens the way for RefreshView, the polling of changes and FormResize, which do nothing until
    // this is set.
    State.FirstScreenDone = true;
    Grid->BlockRefresh = false;
}

// Brings the window into line with the logged-in user and keeps a copy in prevLogin_, against
// which the next call compares. An empty user ID brings the previous log-in back.
void TPevForm::UpdateUserState()
{
    if (programState().LoginInfo.UserID.isEmpty()) {
        // A log-in that failed half-way: the last session still holds.
        if (prevLogin_.UserID.isEmpty()) {
            HaltUnlessTerminated();
        }
        programState().LoginInfo = prevLogin_;
    }
    UpdateUserPanel(*this);
    // Only a real change of user goes back to the first tab. At the start FirstScreenDone is still
    // false, and the tab is left to ShowFirstScreen.
    if (State.FirstScreenDone && programState().LoginInfo.UserID != prevLogin_.UserID && TabList.Count() > 0) {
        SelectTab(0);
        NoteBook->SetTabIndex(0);
    }
    prevLogin_ = programState().LoginInfo;
}

void TPevForm::SetWindowCaption(const QString& TabLabel)
{
    const QString caption = TPevState::WindowCaption(TabLabel, ProductName);
    if (windowTitle() != caption) {
        setWindowTitle(caption);
    }
}

// FormCreate makes commands_ late; without it the hints are an empty list.
void TPevForm::UpdateTabHints()
{
    TabList.Hints = commands_ ? commands_->TabHints(controlChoices().LongHints) : QStringList();
    NoteBook->SetTabHints(TabList.Hints);
}

// Sizes the window to the width of the grid's columns if the user has fitting switched on.
// RefreshView ends with it, so changed column widths take effect without further calls.
void TPevForm::FitWindowToGrid()
{
    if (!FitWidth1->isChecked()) {
        return;
    }
    const int frames = 2 * FrameGrid->frameWidth() + 6 + FrameTab->contentsMargins().left() +
                       FrameTab->contentsMargins().right();
    // Never so narrow that a tool button drops off the bar.
    const int width = std::max(Grid->GetContentWidth() + frames + NoteBook->StripWidth(), toolRowWidth());
    // Skips a width that makes no sense or is already right, and leaves a maximized or full-screen
    // window alone.
    if (width <= 0 || width == centralWidget()->width() || isMaximized() || isFullScreen()) {
        return;
    }
    // Never wider than the screen, and pulled left rather than past its
    // right edge; the window manager's frame counts too.
    QRect bounds = geometry();
    // The wanted width is that of the central widget, so the difference to the whole window is
    // added back: with a window of 810 around a client of 800, a wanted 700 makes 710.
    bounds.setWidth(width + (this->width() - centralWidget()->width()));
    if (const QScreen* shown = screen()) {
        const QRect inside = geometry();
        const QRect outside = frameGeometry();
        // The screen area shrinks by the frame on both sides: with borders of 4 pixels the left
        // edge moves in by 4 and the right edge by 4.
        const QRect area = shown->availableGeometry().adjusted(inside.left() - outside.left(), 0,
                                                               inside.right() - outside.right(), 0);
        bounds = kest::placement::FittedWidthBounds(area, geometry(), bounds.width());
    }
    setGeometry(bounds);
    Grid->UpdateHeader();
}

int TPevForm::toolRowWidth() const
{
    // isVisibleTo is true before the window itself is shown, where isVisible would be false.
    // FormCreate needs the width at that stage for the first size.
    return ToolPanel->isVisibleTo(this) ? ToolPanel->RowWidth() : 0;
}

// Makes the title two points larger than the grid's text, and bold where it would still be small.
// A grid font of 9 gives 11: plain at 120 dots per inch, bold at 96, where the limit is 14.
void TPevForm::SetTitleFont()
{
    QFont font = Grid->font();
    // A font set in pixels reports a point size of -1; the title then takes 10.
    const qreal size = font.pointSizeF() > 0 ? font.pointSizeF() + 2 : 10;
    font.setPointSizeF(size);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const bool fine = !screen || screen->logicalDotsPerInch() >= 100;
    if ((fine && size < 11) || (!fine && size < 14)) {
        font.setBold(true);
    }
    TitlePanel->setFont(font);
    TitlePanel->AdjustHeight();
}

// Asks whether changed tabs should be saved, and saves them on Yes. The result is 0 if no question
// was needed, so callers compare it with IdCancel alone and go on in every other case.
int TPevForm::ConfirmSaveTabs()
{
    TTabSaveInput in;
    in.TabsChanged = profile_ && profile_->TabsNeedSaving();
    in.ProfileFile = programState().LoginInfo.ProfileFile;
    in.DefaultTabFile = clientState().DefaultTabFile;
    in.ProfileType = programState().LoginInfo.ProfileType;
    in.HasPrivateField = programState().LoginInfo.PeopleTable
        && programState().LoginInfo.PeopleTable->FindField(fld_Profile_Info) != nullptr;
    const TTabSaveQuestion question = TTabSaveCheck::Decide(in);
    // Taken over even when nothing is asked, because the decision may change the profile type.
    programState().LoginInfo.ProfileType = question.ProfileType;
    if (!question.Ask) {
        return 0;
    }
    const int answer =
        ShowMsgBox(TTabSaveCheck::Caption, question.Text, mtConfirmation, 0, mbYes | mbNo | mbCancel);
    if (answer == kest::IdYes) {
        profile_->WriteTabSettings(QString(), true);
    }
    return answer;
}

// ---- user ----

void TPevForm::Login1Click()
{
    // Asked before the log-in, since its follow-up loads the tabs again and unsaved changes to
    // them would be gone.
    if (ConfirmSaveTabs() == kest::IdCancel) {
        return;
    }
    // The follow-up makes the tabs again, so the current view is gone when
    // the other windows hear of the log-in: they hear of it through the
    // work-request table, which the window keeps.
    RunLoginCommand(*this, &LogTable, [this] {
        UpdateUserState();
        RefreshForNewUser();
        NoteBook->UpdateTabCaption(NoteBook->TabIndex());
        Grid->SetFocus();
    });
}

// ---- closing ----

bool TPevForm::closeOtherWindows()
{
    // The windows that edit records (the request window, the editors) are
    // asked first, and the views (lists, crosstabs, charts, reports, the
    // change history) after them: a Cancel to "Save Work Request" keeps
    // the program open with the views the user had open still there. A
    // view asks only when its own settings changed.
    using kest::forms::TFormKind;
    const auto isView = [](const QWidget* window) {
        switch (kest::forms::formKind(window)) {
        case TFormKind::List:
        case TFormKind::Crosstab:
        case TFormKind::Chart:
        case TFormKind::Report:
        case TFormKind::ChangeHistory:
            return true;
        default:
            return false;
        }
    };
    // Two passes over the same list: false takes the editing windows, true the views.
    for (const bool views : {false, true}) {
        for (const QPointer<QWidget>& form : kest::forms::forms()) {
            QWidget* window = form.data();
            // A window can disappear while an earlier one closes; its QPointer is then null and it
            // is passed over.
            if (!window || window == this || !window->isVisible() || !kest::forms::isBaseWindow(window)
                || isView(window) != views) {
                continue;
            }
            // The first refusal ends the round. Windows closed before it stay closed.
            if (!window->close()) {
                return false;
            }
        }
    }
    return true;
}

// Everything that can refuse the close comes first: the question about tabs, the other windows,
// then the backup reminder. State.Closing is set only after all have agreed, so a refusal leaves
// the window usable.
void TPevForm::closeEvent(QCloseEvent* event)
{
    if (ConfirmSaveTabs() == kest::IdCancel || !closeOtherWindows()) {
        event->ignore();
        return;
    }
    // A backup asked for on the way out that could not start keeps the
    // program open: the user meant to back up before leaving.
    if ((programState().Permissions.Rights() & TQuorPermission::EditTables)
        && CheckBackupReminder() == TReminderResult::UtilityNotStarted) {
        event->ignore();
        return;
    }
    State.Closing = true;
    // The views take no more IDs: the shell must not keep them for ever.
    kest::currentChanges().ViewsTookChanges();
    event->accept();
    // The windows that are no base window (the detail view, the welcome
    // window, a tool dialog) asked nothing above: they go with the main
    // window, or the program would stay running behind them.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible() && window->isWindow()) {
            window->close();
        }
    }
    // The shell is closed last, after every visible window of the program has been told to close.
    if (kest::TShell* shell = kest::currentShell()) {
        shell->CloseWindow();
    }
}

// ---- tabs ----

void TPevForm::LoadTabSettings()
{
    // The grid and the status bar show a view of the old tabs, which go:
    // once the window is up, the new first tab takes their place.
    if (State.FirstScreenDone) {
        reloadTabs();
    } else {
        readTabs();
    }
}

// Fills TabList from the profile, then brings the strip and the hints into line. If views are
// already on display, detachViews has to run first, as reloadTabs does.
void TPevForm::readTabs()
{
    profile_->LoadTabSettings();
    NoteBook->SyncTabs();
    UpdateTabHints();
}

// Shows the labels of the tab before its data is there. The grid is cut off from its data source
// here, and SelectTab connects it again once the new view is open. A missing tab gives an empty
// title.
void TPevForm::ShowTabCaption(int Index)
{
    State.TabsLocked = true;
    NoteBook->UpdateTabCaption(Index);
    Grid->SetDatasource(nullptr);
    const TFilterTable* view = TabList.GetTable(Index);
    const QString title = view ? view->GetTitle() : QString();
    if (TitlePanel->caption() != title) {
        TitlePanel->setCaption(title);
    }
    SetWindowCaption(TabList.GetTabLabel(Index));
    State.TabsLocked = false;
}

// Makes a tab's view the current one: captions first, then the view is opened or refreshed, and
// last the grid is connected. An index without a view changes nothing. It does not move the strip,
// so callers outside the strip's own handler also set the tab index.
void TPevForm::SelectTab(int Index)
{
    TFilterTable* view = TabList.GetTable(Index);
    if (!view) {
        return;
    }
    // While this is set, ShowTabDataProperties does nothing and UpdateStatusAndPermissions leaves
    // the status panel alone.
    State.InTabChange = true;
    StatusPanel->ClearPanels();
    std::unique_ptr<FormBusy> busy;
    if (State.FirstScreenDone) {
        busy = std::make_unique<FormBusy>(*this);
    }
    try {
        ShowTabCaption(Index);
        Grid->ResetHeaderButtons();
        // In SQL mode the view being left is closed. Otherwise it stays open, and returning to it
        // needs only a refresh. LogTable is spared, since the window keeps using it.
        if (programState().SQLMode && currentView_ && currentView_ != &LogTable && currentView_ != view
            && currentView_->Active()) {
            currentView_->Close();
        }
        currentView_ = view;
        FormInfo.Table = view;
        StatusPanel->SetTable(view);
        StatusPanel->SetCaptionIndex(GetRecordSetIndex(*view));
        bool shown = true;
        // Three cases: an open view is refreshed and counted again, a dormant one is woken, and a
        // closed one is opened, which may fail.
        if (view->Active()) {
            view->RefreshAndRecount();
            UpdateStatusPanel();
        } else if (view->Dormant()) {
            view->SetDormant(false);
        } else {
            shown = OpenTableChecked(*view);
        }
        // If the open failed, the grid stays without data, although the view is already the
        // current one.
        if (shown) {
            // The first table takes over the layout of the second. LogTable holds the shared
            // layout that SyncTabLayouts keeps up to date, so a view opened late still matches the
            // others.
            TFilterTable::CopyFieldLayout(*view, LogTable, true);
            NoteBook->UpdateTabCaption(Index);
            MainDataSource.SetDataSet(view);
            Grid->SetDatasource(&MainDataSource);
            // A view opened or woken here has scanned while the tab was
            // changing, when its events could not reach the status bar.
            UpdateStatusPanel();
        }
    } catch (...) {
        // Without this reset a failed open would leave the flags set, and later updates of the
        // panel and the properties dialog would be skipped.
        State.InTabChange = false;
        State.TabsLocked = false;
        throw;
    }
    // Cleared before the two calls below, as both hold back while it is set.
    State.InTabChange = false;
    if (StatusPanel->CaptionPanel() == nullptr || StatusPanel->CaptionPanel()->Text().isEmpty()) {
        UpdateStatusAndPermissions();
    }
    // A Data Properties dialog left open follows the tab.
    ShowTabDataProperties(-1);
    State.TabsLocked = false;
}

// Called at the end of the first screen and again whenever reloadTabs has finished, also after an
// exception.
void TPevForm::attachTabEvents()
{
    NoteBook->OnChanging = [this](bool& AllowChange) { NoteBookChanging(AllowChange); };
    NoteBook->OnChange = [this] { TabChanged(); };
}

void TPevForm::TabChanged()
{
    SelectTab(NoteBook->TabIndex());
}

// Decides whether the strip may leave the current tab, with a beep if not. When it may, this is
// the last moment at which the view being left is still the current one.
void TPevForm::NoteBookChanging(bool& AllowChange)
{
    AllowChange = State.CanChangeTab(isEnabled());
    if (!AllowChange) {
        QApplication::beep();
        return;
    }
    // A title the user has edited is stored in the view before the switch, because ShowTabCaption
    // then overwrites the panel. LogTable is no tab, so it takes no title.
    if (currentView_ && currentView_ != &LogTable && TitlePanel->Changed) {
        currentView_->SetTitle(TitlePanel->caption());
        TitlePanel->Changed = false;
    }
}

// Called after TabList has changed. A negative index updates the strip and the hints but selects
// nothing.
void TPevForm::onTabsChanged(int Select)
{
    NoteBook->SyncTabs();
    UpdateTabHints();
    if (Select >= 0) {
        SelectTab(Select);
        NoteBook->SetTabIndex(Select);
    }
}

TTabMenuState TPevForm::tabMenuState() const
{
    return TTabCommands::MenuState(programState().Permissions.Rights() != 0, TabList.Count(),
                                   profile_ && profile_->TabsNeedSaving());
}

void TPevForm::NewTabClick()
{
    // A shortcut or a stale menu reaches the command too: it asks again.
    if (!tabMenuState().NewTab) {
        return;
    }
    // Marks the time the dialog is open. Its event loop keeps delivering notices to this window
    // meanwhile.
    State.TabEditing = true;
    TNewTabForm form(this);
    form.setWindowTitle(QStringLiteral("New Tab Properties"));
    // The index -1 stands for a tab that does not exist yet, here and in EditTab below.
    const int accepted =
        form.ExecuteEdit(programState().RecordSetCaptions ? *programState().RecordSetCaptions : QStringList(),
                         commands_->OtherLabels(-1), 3, -1, 0);
    State.TabEditing = false;
    if (accepted == QDialog::Accepted) {
        showEditedTab(commands_->EditTab(-1, form.Result(), currentView_));
    }
}

void TPevForm::ModifyTabClick()
{
    if (!tabMenuState().ModifyTab) {
        return;
    }
    // The index is read once, before the dialog, so label, view and result all refer to the same
    // tab.
    const int index = NoteBook->TabIndex();
    TFilterTable* view = TabList.GetTable(index);
    if (!view) {
        return;
    }
    State.TabEditing = true;
    TNewTabForm form(this);
    form.setWindowTitle(QStringLiteral("Modify Tab Properties - ") + TabList.GetTabLabel(index));
    form.SetTabLabel(TabList.GetTabLabel(index));
    form.SetDescription(view->GetTitle());
    const int accepted =
        form.ExecuteEdit(programState().RecordSetCaptions ? *programState().RecordSetCaptions : QStringList(),
                         commands_->OtherLabels(index), GetRecordSetIndex(*view), index, 0);
    State.TabEditing = false;
    if (accepted == QDialog::Accepted) {
        showEditedTab(commands_->EditTab(index, form.Result(), currentView_));
    }
}

void TPevForm::DeleteTabClick()
{
    if (!tabMenuState().DeleteTab) {
        return;
    }
    const int index = NoteBook->TabIndex();
    TFilterTable* view = TabList.GetTable(index);
    if (!view) {
        return;
    }
    TNewTabForm form(this);
    if (form.ExecuteDelete(TabList.GetTabLabel(index), view->GetTitle()) != QDialog::Accepted) {
        return;
    }
    // DeleteTab removes the view, so the grid, the data source and the status panel have to let go
    // of it first. currentView_ rests on LogTable until onTabsChanged selects another tab.
    if (view == currentView_) {
        Grid->SetDatasource(nullptr);
        MainDataSource.SetDataSet(nullptr);
        currentView_ = &LogTable;
        StatusPanel->SetTable(nullptr);
    }
    onTabsChanged(commands_->DeleteTab(index));
}

void TPevForm::ReloadTabsClick()
{
    if (!tabMenuState().ReloadTabs) {
        return;
    }
    // Saving on Yes happens before the reload. Cancel leaves the tabs as they are, while No gives
    // up the changes.
    if (ConfirmSaveTabs() == kest::IdCancel) {
        return;
    }
    reloadTabs();
}

void TPevForm::reloadTabs()
{
    // The strip's handlers would refuse the switch while the window is busy
    // (as it is after a log-in) and select the tab a second time otherwise:
    // they are off while the tabs are made again.
    NoteBook->OnChanging = {};
    NoteBook->OnChange = {};
    // The destructor puts the handlers back even if reading the tabs throws; the strip would
    // otherwise stay dead to clicks.
    struct Reattach {
        TPevForm& form;
        ~Reattach() { form.attachTabEvents(); }
    } reattach{*this};
    // Needed before readTabs, which replaces the views that the grid and the status panel still
    // point to.
    detachViews();
    readTabs();
    onTabsChanged(0);
}

// Leaves the window in the same state as before its first tab: no data in the grid, and LogTable
// as the current view.
void TPevForm::detachViews()
{
    Grid->SetDatasource(nullptr);
    MainDataSource.SetDataSet(nullptr);
    StatusPanel->SetTable(nullptr);
    currentView_ = &LogTable;
    FormInfo.Table = &LogTable;
}

void TPevForm::SaveTabSettingsClick()
{
    profile_->WriteTabSettings(QString(), true);
}

bool TPevForm::WriteTabSettings(const QString& FileName)
{
    return profile_->WriteTabSettings(FileName, false);
}

// ---- refresh and other users' changes ----

void TPevForm::RefreshView(int Mode)
{
    // Refreshing keeps a refresh from starting inside another one, which the scans and window
    // messages it sets off could otherwise cause.
    if (!State.FirstScreenDone || State.Refreshing) {
        return;
    }
    RefreshButton->SetDown(true);
    State.Refreshing = true;
    Grid->BlockRefresh = true;
    // Undoes the marks on every way out. The window is fitted while Refreshing is still set, so a
    // refresh caused by the new size is turned away.
    struct Release {
        TPevForm& form;
        ~Release()
        {
            form.FitWindowToGrid();
            form.State.Refreshing = false;
            form.Grid->BlockRefresh = false;
            form.RefreshButton->SetDown(false);
        }
    };
    {
        // Declared before the release, so it is destroyed after it: the window stays busy until
        // the fitting is done.
        FormBusy busy(*this);
        Release release{*this};
        // Mode 1 applies the sorts and filters again. Mode 2 also drops the cached targets,
        // rebuilds the view and goes to its first row. Any other mode, such as the 3 used for
        // rules, only reloads the grid.
        switch (Mode) {
        case 1:
            Grid->ApplySortsAndFilters();
            NoteBook->UpdateTabCaption(NoteBook->TabIndex());
            break;
        case 2:
            AppUtils->ClearTargetCache();
            currentView_->Reapply();
            Grid->RefreshData();
            Grid->GotoFirst();
            NoteBook->UpdateTabCaption(NoteBook->TabIndex());
            break;
        default:
            Grid->RefreshData();
            break;
        }
    }
    SetSortFilterButtons();
}

// Copies the current view's layout to every other open view and to LogTable. Closed views need
// nothing here, because SelectTab gives them LogTable's layout when they open. The widths are then
// saved for the next start.
void TPevForm::SyncTabLayouts()
{
    for (int i = 0; i < TabList.Count(); ++i) {
        TFilterTable* view = TabList.GetTable(i);
        if (view != currentView_ && view->Active()) {
            TFilterTable::CopyFieldLayout(*view, *currentView_, true);
        }
    }
    if (currentView_ != &LogTable) {
        TFilterTable::CopyFieldLayout(LogTable, *currentView_, true);
    }
    if (Registry) {
        SaveColumnWidths(*Registry, LogTable, DefaultColumnsKey);
    }
}

void TPevForm::UpdateStatusPanel()
{
    StatusPanel->SetTable(currentView_);
    if (currentView_) {
        StatusPanel->SetCaptionIndex(GetRecordSetIndex(*currentView_));
    }
    StatusPanel->UpdateRecordInfo();
}

void TPevForm::UpdateStatusAndPermissions()
{
    // During a tab change the panel is left to SelectTab, which fills it once the new view is
    // open. The commands below are updated in either case.
    if (currentView_ && !State.InTabChange) {
        UpdateStatusPanel();
    }
    // A user without any right cannot enter requests.
    UpdateCommands();
    EnableAdminMenus(this, true);
}

void TPevForm::NewItemClick()
{
    // Asked here too: a shortcut or a window message reaches the command
    // whatever its item shows.
    if (!TMainCommands::MayEnter(programState().Permissions.Rights(), programState().Permissions.Level())) {
        return;
    }
    FormBusy busy(*this);
    ShowWorkRequest(NewButton, kest::TRequestRef::newRequest(), true);
}

// Opens the selected request, for a double click as well as for Enter. With no row selected
// nothing happens.
void TPevForm::ShowItem()
{
    const QString id = CurrentID();
    if (id.isEmpty()) {
        return;
    }
    FormBusy busy(*this);
    ShowWorkRequest(nullptr, kest::TRequestRef::fromIDText(id), true);
}

void TPevForm::ShowChangeHistory(bool Show)
{
    const QString id = CurrentID();
    if (!id.isEmpty()) {
        ShowChangeHistoryWindow(id, Show);
    }
}

// Lets the other windows follow a click on a row. The commands are updated even when the row has
// no usable number, and the rest is then skipped.
void TPevForm::UpdateDetail()
{
    UpdateCommands();
    const std::optional<int> number = TMainCommands::RequestNumber(CurrentID());
    if (!number) {
        return;
    }
    ShowProjectTree(*number, false);
    // Only a click in this window moves the history; another window's own
    // record is not taken from under it.
    if (ChangeInfoForm() != nullptr && ChangeInfoForm()->isVisible() && isActiveWindow()) {
        ShowChangeHistory(false);
    }
}

void TPevForm::SetSortFilterButtons()
{
    UpdateStatusAndPermissions();
}

// A notice is used up here and goes no further. An activation is handled and then still passed to
// the base class, which may need it too.
bool TPevForm::event(QEvent* event)
{
    if (event->type() == TAppNotifyEvent::type()) {
        WMAppNotify(static_cast<TAppNotifyEvent*>(event)->Code());
        return true;
    }
    if (event->type() == QEvent::WindowActivate) {
        FormActivate();
    }
    return TQuorForm::event(event);
}

// Handles a notice sent by another window. InTabChange is set for its duration, and the branches
// that must update the status panel or the properties clear it early.
void TPevForm::WMAppNotify(int Code)
{
    State.InTabChange = true;
    // Clears the flag on every way out, also when a refresh throws.
    struct Leave {
        TPevState& state;
        ~Leave() { state.InTabChange = false; }
    } leave{State};
    switch (Code) {
    case anColumns:
    case anSort:
    case anCrosstab:
    case anFilter:
        State.InTabChange = false;
        Grid->ResetContentWidths();
        // Comes before the refresh, so that changed columns have reached the other views by the
        // time the grid is loaded again.
        SyncTabLayouts();
        RefreshView(TPevState::RefreshModeFor(Code, false));
        break;
    case anRules:
        State.InTabChange = false;
        // The new rules may change which fields are visible, so visibility and layouts are settled
        // before the measured widths are dropped and the rows reloaded.
        Rules->LoadRules(*currentView_, this);
        TMyAppUtils::ApplyLogFieldVisibility(*currentView_);
        SyncTabLayouts();
        Grid->ResetContentWidths();
        RefreshView(3);
        break;
    case anLogin:
        RefreshForNewUser();
        break;
    case anRecordsChanged:
        if (State.FirstScreenDone) {
            State.InTabChange = false;
            PollChanges();
        }
        break;
    case anTargets:
        AppUtils->ClearTargetCache();
        // New targets matter to the rows only if the view uses the due date, so that answer goes
        // into the choice of the refresh mode.
        RefreshView(TPevState::RefreshModeFor(Code, ViewUsesDueDate(*currentView_)));
        break;
    case anHints:
        UpdateTabHints();
        break;
    case anReopenChangeTable:
        // Just noted here; PollChanges closes the change table at the start of its next run that
        // is not blocked.
        State.ReopenChangeTable = true;
        break;
    default:
        break;
    }
}

// Takes in what other users have changed: the current view is refreshed, each open or dormant view
// rereads the changed records, and the grid is loaded again if its rows may be out of date. It
// does nothing while the window is disabled, a modal dialog is up or State blocks it for another
// reason.
void TPevForm::PollChanges()
{
    const bool modal = QApplication::activeModalWidget() != nullptr;
    if (State.PollBlocked(isEnabled(), modal) != TPevState::PollBlock::None) {
        return;
    }
    if (State.ReopenChangeTable) {
        if (LogTable.ChangeTable) {
            LogTable.ChangeTable->Close();
        }
        State.ReopenChangeTable = false;
    }
    State.Polling = true;
    // Remembers whether the grid was disabled, so that both the normal and the failing way out
    // undo exactly what was done.
    bool refreshing = false;
    bool changed = false;
    try {
        // A view that runs on a query is not refreshed as a whole here; it gets its changes by ID
        // below.
        if (currentView_->Active() && !currentView_->UseQuery()) {
            currentView_->RefreshAndRecount();
        }
        const QList<int>& changedIDs = kest::currentChanges().ChangedIDs();
        if (!changedIDs.isEmpty()) {
            LogTable.LastChangeTime = QDateTime::currentDateTime();
            SetFormRefreshing(*this, true);
            refreshing = true;
            State.TabsLocked = true;
            Grid->setEnabled(false);
            for (int i = 0; i < TabList.Count(); ++i) {
                TFilterTable* view = TabList.GetTable(i);
                if (view->Active() || view->Dormant()) {
                    // The call stands to the left of || on purpose. With changed in front, the
                    // first view that changed would keep the remaining ones from being refreshed.
                    changed = view->RefreshRecords(changedIDs) || changed;
                }
            }
        }
    } catch (...) {
        // The IDs are not reported as taken on this path, so the failed changes are still there
        // for the next poll.
        if (refreshing) {
            Grid->setEnabled(true);
            SetFormRefreshing(*this, false);
        }
        State.Polling = false;
        State.TabsLocked = false;
        throw;
    }
    // Reported after all the views have had the IDs, because the shell may forget them from here
    // on.
    kest::currentChanges().ViewsTookChanges();
    if (TPevState::RereadAfterPoll(changed, currentView_->SortOrFilter(), currentView_->LastChangeTime,
                                   Grid->LastLoadTime())) {
        // The cached count is dropped before the reload, or the status bar could go on showing the
        // number from before the changes.
        currentView_->ClearCountCache();
        AppUtils->RefreshTables();
        Grid->RefreshData();
        // While refreshing, the panel and the commands are brought up to
        // date below, once the list is enabled again.
        if (!refreshing) {
            UpdateStatusAndPermissions();
        }
    }
    if (refreshing) {
        Grid->setEnabled(true);
        SetFormRefreshing(*this, false);
        // UpdateStatusAndPermissions skips the status panel while this is set.
        State.InTabChange = false;
        UpdateStatusAndPermissions();
    }
    State.Polling = false;
    State.TabsLocked = false;
}

// Only stamps the time of the change on every view and tells them about it; no rows are read here.
// PollChanges later compares the stamp with the grid's last load to decide on a reload.
void TPevForm::TableChangedCallBack()
{
    if (destroying_) {
        return;
    }
    TraceLine(QStringLiteral("Table Changed"), QStringLiteral("From callback"));
    const QDateTime now = QDateTime::currentDateTime();
    LogTable.LastChangeTime = now;
    for (int i = 0; i < TabList.Count(); ++i) {
        TabList.GetTable(i)->LastChangeTime = now;
    }
    BroadcastToViews(this, anTableChanged);
}

// ---- another user, the user panel ----

void TPevForm::RefreshForNewUser()
{
    {
        // The inner block ends the busy mark before the tabs are made again.
        FormBusy busy(*this);
        if (AutosizeColumns1->isChecked()) {
            // Measured again from the rows the new user sees.
            Grid->ResetContentWidths();
        }
        Grid->RefreshData();
        FitWindowToGrid();
    }
    // The old views go with the old tabs: the new user's tabs are shown.
    reloadTabs();
    DoRefreshSqueeze();
    UpdateUserState();
}

// Applies sorts and filters again through RefreshView(1), which also fits the window. The focus
// leaves the title editor first, so the refresh does not run under an open edit.
void TPevForm::DoRefreshSqueeze()
{
    RefreshButton->SetDown(false);
    if (TitlePanel->Editor() && TitlePanel->Editor()->hasFocus()) {
        Grid->SetFocus();
    }
    RefreshView(1);
}

// Notices a log-in made from another window: if the name on the status panel is not that of the
// current user, the user's state is brought up to date on activation.
void TPevForm::FormActivate()
{
    const TSmartStatusPanel* info = StatusPanel->GetInfoPanel();
    if (State.FirstScreenDone && info && info->Text() != programState().LoginInfo.FullName) {
        UpdateUserState();
    }
}

void TPevForm::FormResize()
{
    // Resize events also come while FormCreate shows the window and while it is being destroyed,
    // when the panels are not ready for an update.
    if (State.FirstScreenDone && !destroying_) {
        UpdateUserPanel(*this);
        StatusPanel->UpdatePanels();
    }
}

void TPevForm::resizeEvent(QResizeEvent* event)
{
    TQuorForm::resizeEvent(event);
    FormResize();
}

// ---- pictures ----

void TPevForm::setUpPictures()
{
    FilterImage = DrawFilterPicture(QSize(8, 8));
    // The three pictures ending in BtnImage go into the header, through SetMarkerColumnImages; the
    // lists further down hold the markers drawn in the rows.
    DiscussBtnImage = DrawDiscussPicture(QSize(8, 16));
    ClockBtnImage = DrawClockPicture(QSize(18, 16));
    FlagBtnImage = DrawFlagPicture(QSize(13, 15));
    // The row markers fit the header columns above them.
    DiscussImageList = {DrawDiscussPicture(QSize(8, 11))};
    ClockImageList = {DrawClockPicture(QSize(11, 11))};
    FlagImageList = {DrawFlagPicture(QSize(10, 11))};
    Grid->FilterImage = FilterImage;
    Grid->DiscussImageList = DiscussImageList;
    Grid->ClockImageList = ClockImageList;
    Grid->FlagImageList = FlagImageList;
    Grid->BeforeDisplay = [this](TFilterDBGrid& Target) { SetMarkerColumnImages(Target); };
    // A sort from a header button is a scan of the grid, as a tab's own scans are.
    Grid->BeforeScan = [this](TFilterDBGrid&) { DisableProperties(); };
    Grid->AfterScan = [this](TFilterDBGrid&) { EnableProperties(); };
    NoteBook->OnDrawTab = [this](QWidget*, QPainter& Canvas, int Index, bool Active, const QRect& RectFg,
                                 const QRect&, TOwnerDrawState DrawState) {
        NoteBookDrawTab(Canvas, Index, Active, RectFg, DrawState);
    };
}

void TPevForm::SetMarkerColumnImages(TFilterDBGrid& Target)
{
    // Called while the header is placed: a view without the calculated
    // marker fields gets no marker columns rather than a failing paint.
    const TFilterTable* view = Target.Table();
    // Pairs each header picture with the field that feeds its column. The columns are added in
    // this order.
    const std::pair<const QPixmap*, const QString*> markers[] = {
        {&DiscussBtnImage, &fld_Discuss}, {&ClockBtnImage, &fld_OVERDUE}, {&FlagBtnImage, &fld_Flag}};
    for (const auto& [image, field] : markers) {
        if (view && view->FindField(*field)) {
            Target.AddImageColumn(*image, *field);
        }
    }
}

// Keeps the dither between paints and draws it again only if the palette's light colour has
// changed, as after a switch of theme. The reference stays good until the next redraw.
const QPixmap& TPevForm::MakeTabDitherBitmap()
{
    const QColor highlight = NoteBook->palette().color(QPalette::Light);
    if (TabDitherBitmap.isNull() || highlight != ditherHighlight_) {
        TabDitherBitmap = DrawTabDither(highlight);
        ditherHighlight_ = highlight;
    }
    return TabDitherBitmap;
}

// Paints one tab: for the active one the dither and a sunken edge first, then the label on top,
// which is why DrawTab comes last. Rect is a copy, so moving its top does not affect the caller.
void TPevForm::NoteBookDrawTab(QPainter& Canvas, int Index, bool Active, QRect Rect, TOwnerDrawState DrawState)
{
    if (NoteBook->TabPosition() == tabPosTop || NoteBook->TabPosition() == tabPosBottom) {
        Rect.setTop(Rect.top() + 1);
    }
    if (Active) {
        const QRect inner = Rect.adjusted(2, 2, -2, -2);
        Canvas.save();
        // Starts the pattern at the tab's own corner, so it looks the same wherever the tab stands
        // on the strip.
        Canvas.setBrushOrigin(inner.topLeft());
        Canvas.fillRect(inner, QBrush(MakeTabDitherBitmap()));
        qDrawShadePanel(&Canvas, inner, NoteBook->palette(), true, 1);
        Canvas.restore();
    }
    NoteBook->DrawTab(Canvas, Index, Rect, DrawState);
}
