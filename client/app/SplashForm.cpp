/*
 * Builds the start-up window, configures the client from its command line and settings, then
 * drives the shutdown check and the change poll from one timer. FormCreate depends on its written
 * order: the parsed command line feeds InitSystemSettings, which makes the settings and databases
 * that the tables, the lookup cache and the first shutdown check use. Afterwards each timer tick
 * passes the shutdown check first and reaches the change poll only while no shutdown is in force.
 * FormDestroy closes the tables and clears the published pointers that still point at this
 * window's members.
 */
#include "SplashForm.h"

#include "AppException.h"
#include "ClientSeams.h"
#include "KestApplication.h"
#include "QuorFormSetup.h"
#include "ReleaseOnClose.h"
#include "ShellState.h"
#include "client/app/ClientState.h"
#include "StartupConfig.h"
#include "WindowMessages.h"

#include "controls/forms/FormList.h"
#include "controls/forms/QuorHints.h"
#include "data/services/FileUtils.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "data/tables/TableMapper.h"
#include "data/routines/AppUtils.h"
#include "data/routines/DBIUtils.h"
#include "platform/db/Session.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/Seams.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel* addLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The product's picture: a work-request card, its lines and a tick.
QPixmap productPicture()
{
    const int side = 96;
    QPixmap picture(side, side);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor caption = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    p.setPen(QPen(caption.darker(140), 2));
    p.setBrush(QColor(0xF4, 0xF6, 0xFA));
    p.drawRoundedRect(QRectF(14, 8, 62, 80), 6, 6);
    p.setBrush(caption);
    p.drawRoundedRect(QRectF(32, 3, 26, 11), 3, 3);
    p.setPen(QPen(QColor(0x80, 0x88, 0x98), 3, Qt::SolidLine, Qt::RoundCap));
    // Draws lines at y = 28, 40, 52 and 64; the last one ends at x = 46 instead of 64, which
    // leaves room for the tick starting at (52, 68).
    for (int y = 28; y <= 64; y += 12) {
        p.drawLine(QPointF(24, y), QPointF(y == 64 ? 46 : 64, y));
    }
    p.setPen(QPen(QColor(0x2E, 0x9D, 0x48), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(52, 68), QPointF(62, 80), QPointF(88, 48)}));
    return picture;
}

} // namespace

// The widgets come first because FormCreate writes into the labels, and the shell is registered
// before FormCreate so that code called during start-up already finds it through currentShell.
TSplashForm::TSplashForm(const QStringList& Arguments, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SplashForm"));
    buildWidgets();
    programState().mainForm = this;
    kest::setCurrentShell(this);
    FormCreate(Arguments);
}

// FormDestroy runs in the destructor body, while the tables and notification members it works on
// still exist. The registration is cleared only if it is still this window, so another shell
// registered meanwhile keeps its place.
TSplashForm::~TSplashForm()
{
    FormDestroy();
    if (kest::currentShell() == this) {
        kest::setCurrentShell(nullptr);
    }
}

void TSplashForm::buildWidgets()
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(499, 256);
    setFont(QFont(QStringLiteral("Liberation Sans")));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameStyle(QFrame::Box);
    Frame1->setLineWidth(2);
    outer->addWidget(Frame1);
    auto* frameLayout = new QVBoxLayout(Frame1);
    InfoPanel = new QWidget(Frame1);
    InfoPanel->setObjectName(QStringLiteral("InfoPanel"));
    InfoPanel->setAutoFillBackground(true);
    QPalette white = InfoPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    InfoPanel->setPalette(white);
    frameLayout->addWidget(InfoPanel);
    auto* info = new QVBoxLayout(InfoPanel);
    ProductName = addLabel(InfoPanel, "ProductName", QStringLiteral("Kest"));
    ProductName->setFont(QFont(QStringLiteral("Liberation Serif"), 28, QFont::Bold));
    YearText = addLabel(InfoPanel, "YearText", QStringLiteral("98"));
    tmText = addLabel(InfoPanel, "tmText", QStringLiteral("TM"));
    tmText2 = addLabel(InfoPanel, "tmText2", QStringLiteral("TM"));
    Desc1 = addLabel(InfoPanel, "Desc1", QString());
    Bevel1 = new QFrame(InfoPanel);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    VerLabel = addLabel(InfoPanel, "VerLabel", QStringLiteral("Version"));
    CopyLabel = addLabel(InfoPanel, "CopyLabel", QString());
    CompanyText = addLabel(InfoPanel, "CompanyText", QStringLiteral("Quorvin"));
    GIF = addLabel(InfoPanel, "GIF", QString());
    auto* title = new QHBoxLayout;
    title->addWidget(ProductName);
    title->addWidget(tmText);
    title->addWidget(YearText);
    title->addWidget(tmText2);
    title->addStretch();
    title->addWidget(GIF);
    info->addLayout(title);
    for (QWidget* w : {static_cast<QWidget*>(Desc1), static_cast<QWidget*>(Bevel1), static_cast<QWidget*>(VerLabel),
                       static_cast<QWidget*>(CopyLabel), static_cast<QWidget*>(CompanyText)}) {
        info->addWidget(w);
    }
    // Centres by subtracting the window's own centre: on a 1920 x 1080 screen at the origin, (959,
    // 539) minus (249, 127) puts the corner at (710, 412). With no screen the window stays where
    // the platform places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - rect().center());
    }
}

void TSplashForm::FormCreate(const QStringList& arguments)
{
    TabPeople.SetDatabaseName(LogDatabaseName);
    TabLog.SetDatabaseName(LogDatabaseName);
    GIF->setPixmap(productPicture());
    // Under any other application class the cast gives null, and neither the exception handler nor
    // the activation handler is installed.
    if (auto* app = dynamic_cast<TKestApplication*>(QCoreApplication::instance())) {
        app->OnException = [this](std::exception_ptr error) { AppException(error); };
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) {
                AppActivate();
            }
        });
    }
    // Checks five times a second whether the main window has taken over; AppIdle stops the timer
    // once it has.
    idleTimer_ = new QTimer(this);
    idleTimer_->setInterval(200);
    connect(idleTimer_, &QTimer::timeout, this, &TSplashForm::AppIdle);
    idleTimer_->start();
    // Other code reaches these members through plain pointers, so FormDestroy has to take them
    // back before the members are destroyed.
    notifyState().Notifications = &CommonNotifications;
    QuorNotifyList.CommonNotify = &CommonNotifications;
    notifyState().NotifyList = &QuorNotifyList;

    Desc1->setText(QStringLiteral("The Kest Management System"));
    CopyLabel->setText(QStringLiteral("Copyright Quorvin. All rights reserved."));
    // A version that cannot be read is only traced; the label below then shows whatever
    // VersionText already held.
    try {
        kest::FixedFileInfo version;
        QString flags;
        ReadFileVersion(clientState().ProgramFile, version, flags);
        programState().AppInfo.VersionText = VersionText(version);
    } catch (const Exception& e) {
        TraceLine(QStringLiteral("Version"), e.Message);
    }
    VerLabel->setText(QStringLiteral("Version ") + programState().AppInfo.VersionText);

    // What the command line sets, from its defaults.
    clientState().TraceEnabled = false;
    clientState().HaltStage = 0;
    clientState().ForceSQL = false;
    clientState().ServerPathGiven = false;
    clientState().StartupComplete = false;
    programState().SettingsFileName.clear();
    givenServerPath_.clear();
    // The order matters: ParamMatch switches on the position in this list, so an item inserted or
    // moved here needs its case changed there.
    Param.SetItems({QStringLiteral("/File"), QStringLiteral("/F"), QStringLiteral("/Trace"), QStringLiteral("/T"),
                    QStringLiteral("/P"), QStringLiteral("/Path"), QStringLiteral("/Sql"), QStringLiteral("/Halt")});
    Param.SethaltOnBadParameter(false);
    Param.SetArguments(arguments);
    // Drops the program name: "Kest /T" leaves just "/T".
    ClientArguments() = arguments.mid(1);
    Param.onMatch = [this](TKestParam& sender, bool& cont) { ParamMatch(sender, cont); };
    if (!Param.Parse()) {
        kest::halt(1);
    }

    clientState().ProgramDir = RemoveTrailingBackslash(QFileInfo(clientState().ProgramFile).absolutePath());
    // Without a path from the command line the two folders are equal, and that equality is what
    // lets readLocalServerPath look for a Kest.ini beside the program.
    programState().ServerDir = clientState().ServerPathGiven ? givenServerPath_ : clientState().ProgramDir;
    if (!InitGlobals()) {
        HaltUnlessTerminated();
    }
    SetHintPauses(programState().appHints.HintPause, programState().appHints.HintHidePause);
    // The result can be ignored: InitSystemSettings returns true or ends the program through halt.
    // Everything below relies on the settings, databases and name mapper it makes.
    InitSystemSettings();

    programState().LoginInfo.PeopleTable = &TabPeople;
    TabPeople.SetTableName(tblPeople);
    TabPeople.PrivateColumns = true;
    programState().PersonFields =
        QStringList{fld_UPDATED_BY, fld_DISCUSS_BY, fld_CLOSED_BY,  fld_DESC_AUTHOR,  fld_Res_Author,
                    fld_Flag_Names, fld_DISCUSS_BY, fld_Flagged_By, fld_Current_User, fld_Res_Author};
    TabLog.SetTableName(tblLog);
    TabLog.SetReadOnly(true);
    TabLogChg.SetTableName(tblLogChg);
    TabLogChg.SetDatabaseName(LogDatabaseName);
    // The change table and the AfterOpen handler are attached while TabLog is still being set up,
    // so its first opening already starts the change poll.
    TabLog.ChangeTable = &TabLogChg;
    TabLog.ChangeFieldName = fld_Change_Id;
    TabLog.AfterOpen = [this](TDataSet&) { TabLogAfterOpen(); };
    // Set a second time because CreateDatabases, called within InitSystemSettings, assigns
    // LogDatabaseName; the name given at the top of this method may be out of date.
    TabPeople.SetDatabaseName(LogDatabaseName);
    TabLog.SetDatabaseName(LogDatabaseName);

    sharedLookupCache() = std::make_unique<TQuorLookupCache>();
    // The cache gets a bare pointer; the database stays owned by the client state.
    sharedLookupCache()->SetDatabase(clientState().MainDatabase.get());
    sharedLookupCache()->SetSection(QStringLiteral("ObjectCache"));
    sharedLookupCache()->RegisterTable(tblPeople, QStringLiteral("User ID"), QString(), nullptr, 0);
    const QList<QPair<QString, QString>> lookups{
        {tblStatus, fld_STATUS},   {tblExtStat, fld_Ext_Status}, {tblPriority, fld_PRIORITY},
        {tblCompany, fld_Customer}, {tblProject, fld_Project},   {tblTarget, fld_Target},
        {tblProduct, fld_Product}, {tblReqType, fld_Req_Type}};
    // These tables are tied to a field of TabLog, unlike the people table above and the user
    // tables below, which are registered with no field and no table.
    for (const auto& [table, field] : lookups) {
        sharedLookupCache()->RegisterTable(table, table, field, &TabLog, 1);
    }
    for (const QString& table : UserTables) {
        sharedLookupCache()->RegisterTable(table, table, QString(), nullptr, 0);
    }
    // ReloadSettings comes after the registrations and after the cache has been given its
    // settings.
    sharedLookupCache()->SetSettings(programState().SystemSettings.get());
    sharedLookupCache()->ReloadSettings();
    LoadLogFormLayout(*programState().SystemSettings);
    // A layout stored before the site renamed a field names it as it was.
    if (nameMapper()) {
        nameMapper()->MapFormLayout();
    }
    // Last, because it makes the first shutdown check at once, and that check reads SystemSettings
    // and may end the client.
    StartShellTimer();
}

// MatchIndex is the position in the list given to SetItems: 0 and 1 are /File and /F, 2 and 3
// /Trace and /T, 4 and 5 /P and /Path, 6 /Sql, 7 /Halt.
void TSplashForm::ParamMatch(TKestParam& Sender, bool&)
{
    const QString missing = QStringLiteral("Required argument missing");
    QString value;
    switch (Sender.MatchIndex()) {
    case 0:
    case 1:
        Sender.NextParam(value, QString(), true, missing);
        programState().SettingsFileName = value;
        break;
    case 2:
    case 3:
        clientState().TraceEnabled = true;
        break;
    case 4:
    case 5:
        Sender.NextParam(value, QString(), true, missing);
        // An empty value leaves ServerPathGiven false, so FormCreate falls back to the program's
        // folder.
        if (!value.isEmpty()) {
            givenServerPath_ = RemoveTrailingBackslash(value);
            clientState().ServerPathGiven = true;
        }
        break;
    case 6:
        clientState().ForceSQL = true;
        break;
    case 7:
        Sender.NextParam(value, QString(), true, missing);
        // Text that is not a number converts to 0, the same value FormCreate sets as the default.
        clientState().HaltStage = value.toInt();
        break;
    // An argument outside the list is taken as the settings file, as if /File stood before it;
    // when several name a file, the last one wins.
    default:
        programState().SettingsFileName = Sender.CurrentParam();
        break;
    }
}

// Supplies the window-specific steps as hooks and leaves the handling itself to
// HandleAppException. The detail window is looked up when the hook runs, so one closed in the
// meantime is simply skipped.
void TSplashForm::AppException(std::exception_ptr Error)
{
    kest::shell::ExceptionHooks hooks;
    // Lowered so the error shows above it; a splash still shown stays shown.
    hooks.LowerShell = [this] { SetTopMost(*this, false); };
    hooks.RefreshDetail = [] {
        if (QWidget* detail = clientState().ProbForm) {
            SendAppNotify(detail, anRecordsChanged);
        }
    };
    kest::shell::HandleAppException(Error, hooks);
}

// Waits for a main window whose first screen is done; if no seam is installed to answer that, the
// window's existence is enough. The timer stops after the first success, so the hiding happens
// once.
void TSplashForm::AppIdle()
{
    QWidget* main = clientState().PevForm;
    const auto& firstScreen = kest::clientSeams().MainWindowFirstScreenDone;
    if (main && (!firstScreen || firstScreen(main))) {
        HideShell();
        idleTimer_->stop();
    }
}

void TSplashForm::HideShell()
{
    if (!isVisible()) {
        return;
    }
    hide();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Parks the hidden window below the screen: with a screen 1080 high and a window 256 high, y
    // becomes 1080 + 256 + 10 = 1346.
    move(x(), (screen ? screen->geometry().height() : 0) + height() + 10);
}

void TSplashForm::AppActivate()
{
    try {
        QWidget* main = clientState().PevForm;
        QWidget* active = QApplication::activeWindow();
        const auto& firstScreen = kest::clientSeams().MainWindowFirstScreenDone;
        // Leaves the focus alone while the client is still starting, that is until there is an
        // active window and the main window has drawn its first screen.
        if (!active || !main || (firstScreen && !firstScreen(main))) {
            return;
        }
        if (!active->isVisible()) {
            main->show();
        }
        if (active->isVisible()) {
            active->setFocus();
        }
    } catch (...) {
        // Activation is a courtesy; nothing to report.
    }
}

void TSplashForm::StartShellTimer()
{
    ShellTimer = new QTimer(this);
    ShellTimer->setInterval(TShutdownCheck::TickMs);
    // Queued, so a tick runs from the event queue and not inside the
    // timer's own delivery: a timer is not delivered again while that is
    // still running, and a tick that shows the shutdown message would hold
    // back every later tick, and with them the check that ends the client,
    // until somebody closed the message.
    connect(ShellTimer, &QTimer::timeout, this, &TSplashForm::TimerTick, Qt::QueuedConnection);
    ShellTimer->start();
    // No tick has been counted yet, and zero counts as a minute mark, so a client started during a
    // shutdown learns of it now and not a minute later.
    CheckShutdown();
}

// Settings are read again on every fourth tick, 4 x 15 = 60 seconds apart. The three ticks between
// go by the last verdict, so polling stays off until a later check finds the shutdown over.
void TSplashForm::TimerTick()
{
    Shutdown.Tick();
    CheckShutdown();
    if (!Shutdown.ShutdownInForce()) {
        PollChangedRequests();
    }
}

void TSplashForm::ReadShutdownSettings()
{
    ReadShutdownInfo(ShutdownInfo, *programState().SystemSettings);
}

// Between minute marks, or before the settings exist, nothing is read or decided.
void TSplashForm::CheckShutdown()
{
    if (Shutdown.IsCheckDue() && programState().SystemSettings) {
        ReadShutdownSettings();
        const TShutdownCheck::Outcome outcome = Shutdown.Check(ShutdownInfo, programState().LoginInfo.LoggedIn);
        // Halt without a message means the warning was given earlier. A logged-in user warned at
        // tick 4 reaches this at tick 8, 60 seconds later, if the shutdown still holds.
        if (outcome.Halt && outcome.Message.isEmpty()) {
            kest::halt(0);
        }
        if (!outcome.Message.isEmpty()) {
            ShowMsgBox(outcome.Caption, outcome.Message, mtInformation, 0, mbOK);
            // Message and Halt come together only when nobody is logged in; the client then ends
            // as soon as the box is closed.
            if (outcome.Halt) {
                kest::halt(0);
            }
        }
    }
    if (ShellTimer && !ShellTimer->isActive()) {
        ShellTimer->start();
    }
}

// Each listener looks its window up when it is called, not when the set is made, so windows may
// open or close between polls.
TChangePoll::Listeners TSplashForm::changeListeners()
{
    TChangePoll::Listeners tell;
    tell.NotifyDetail = [](bool ownSave) {
        if (QWidget* detail = clientState().ProbForm) {
            SendAppNotify(detail, anRecordsChanged, ownSave ? anOwnSave : 0);
        }
    };
    tell.NotifyViews = [this] {
        // False tells the poll that there was no main window and so nothing was broadcast.
        if (!clientState().PevForm) {
            return false;
        }
        BroadcastToViews(this, anRecordsChanged);
        return true;
    };
    // Broadcasts without asking for a main window and gives no answer back.
    tell.NotifyEveryView = [this] { BroadcastToViews(this, anRecordsChanged); };
    return tell;
}

bool TSplashForm::changePollHeld() const
{
    // ShutDown is also set in memory by TShutdownCheck during a scheduled window, so this holds
    // the poll for both kinds of shutdown.
    return kest::isTerminating() || ShutdownInfo.ShutDown;
}

void TSplashForm::PollChangedRequests()
{
    // A closed table is passed as null; the main window opens TabLog only later, and ticks start
    // before that.
    ChangePoll.Poll(TabLog.Active() ? &TabLog : nullptr, changePollHeld(), changeListeners());
}

void TSplashForm::OwnRequestChanged(bool RelationsChanged)
{
    // Runs straight from the detail window's save, outside the timer, so the hold is worked out
    // here again and not taken from TimerTick.
    ChangePoll.OwnChange(TabLog.Active() ? &TabLog : nullptr, changePollHeld(), RelationsChanged, changeListeners());
}

void TSplashForm::TabLogAfterOpen()
{
    // Runs on each opening of TabLog, so a reopened table starts the poll afresh.
    ChangePoll.Start(TabLog);
}

// Stops the idle timer and closes the tables before FreeGlobals runs. The shared pointers are
// cleared only while they still point here, so a replacement set by other code survives.
void TSplashForm::FormDestroy()
{
    programState().LoginInfo.StatusControl = nullptr;
    if (idleTimer_) {
        idleTimer_->stop();
    }
    ReleaseOnClose({[this] { TabLog.Close(); }, [this] { TabLogChg.Close(); }, [this] { TabPeople.Close(); }});
    if (programState().LoginInfo.PeopleTable == &TabPeople) {
        programState().LoginInfo.PeopleTable = nullptr;
    }
    if (notifyState().Notifications == &CommonNotifications) {
        notifyState().Notifications = nullptr;
    }
    if (notifyState().NotifyList == &QuorNotifyList) {
        notifyState().NotifyList = nullptr;
    }
    FreeGlobals(this);
}
