/*
 * Shows a table view or a crosstab as a paged report in a preview window, and prints, saves and
 * exports it. SetUpReport copies the view of another window and LoadReportFile reads one from a
 * file; either fills list_ or crosstabView_, and View() hands out the one that crosstab_ selects.
 * Both then make painter_, and redraws go through ShowPage, where prepareRun counts records and
 * lines before a page is painted. Printing uses the same preparation with the real printer. busy_
 * is held through loading, painting and printing, so that a page command arriving meanwhile is
 * turned away.
 */
#include "PrtImage.h"

#include "RepProperties.h"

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
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/Seams.h"
#include "platform/ui/Beep.h"
#include "views/lists/CrossTabForm.h"
#include "views/lists/DataPropForm.h"
#include "views/lists/ViewFileKind.h"
#include "views/lists/ViewSeams.h"
#include "views/templates/PrintViewForm.h"

#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The preview's page: 8.5 by 11 inches.
constexpr double paperShort = 8.5;
// Portrait is 8.5 wide and 11 high, landscape the reverse. At 96 pixels per inch and 100 percent
// the portrait preview is 816 by 1056 pixels. The printout takes the printer's own sheet instead.
constexpr double paperLong = 11.0;

// Clears a busy flag however the run ends.
struct BusyGuard {
    // The flag is held by reference and must outlive the guard. The destructor sets it to false
    // rather than to its former value, so a guard nested on the same flag would clear it while the
    // outer run is still going.
    bool& flag;
    explicit BusyGuard(bool& f) : flag(f) { flag = true; }
    ~BusyGuard() { flag = false; }
};

} // namespace

TPrtImage::TPrtImage(QWidget* parent) : TQuorForm(parent)
{
    setObjectName(QStringLiteral("PrtImage"));
    // An accepted close destroys the window, so a pointer to it must not be used afterwards.
    // closeEvent refuses while a run is busy for the same reason.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Report Designer - Kest"));
    kest::forms::setFormKind(this, kest::forms::TFormKind::Report);
    tabLog_ = std::make_unique<TTable>();
    tabLog_->SetDatabaseName(LogDatabaseName);
    tabLog_->SetTableName(tblLog);
    tabRelate_ = std::make_unique<TTable>();
    tabRelate_->SetDatabaseName(LogDatabaseName);
    tabRelate_->SetTableName(tblLogRel);
    // utils_ receives plain pointers to the two log tables, so they are made first.
    utils_ = std::make_unique<TMyAppUtils>(nullptr, tabLog_.get(), tabRelate_.get());
    TMyAppUtils::RegisterForm(this, utils_.get());
    crosstabView_.TotalsColumn = QStringLiteral("Totals");
    crosstabView_.BlankString = QStringLiteral("Blank");
    crosstabView_.FindTableCache = [](TTable& Source, const QString& FieldName) {
        return TMyAppUtils::GetFieldCache(Source, FieldName);
    };
    crosstabView_.onOptionsChange = [](TDataSet&) {};
    // The order matters: setupView sets query mode from the program's SQL mode, and the
    // SetUseQuery call below then overrides it for this list.
    setupView(list_);
    // A report reads its records in turn, so its list walks the table
    // itself: SQL mode's browse pages are for windows showing a screen at a
    // time, and walked line by line they left every line on the first record.
    list_.SetUseQuery(false);
    // It is the crosstab's source that is set up here, and it keeps the program's SQL mode, unlike
    // list_.
    setupView(crosstabView_.SourceDataSet());
    // The widgets come before the menus, because buildMenus hands ToolPanel to the command
    // builder.
    buildWidgets();
    // A crosstab hands its events on to its source while it rebuilds, so
    // the bar also follows that read, over the source's records.
    for (TFilterTable* view : {&list_, static_cast<TFilterTable*>(&crosstabView_)}) {
        showProgressOf(*view);
    }
    buildMenus();
    resize(720, 560);
    // The path is asked for each time a token is expanded, so the header follows a later Save As.
    // DefaultFormat has to set this callback again when it replaces Settings as a whole.
    Settings.HeadFoot.OnGetFileName = [this] { return Logic.CurrentFile; };
    ReportProperties = new TRepProperties(this);
    ReportProperties->setWindowFlag(Qt::Window);
    if (programState().SystemSettings) {
        ReadReportSettings(*programState().SystemSettings, Settings);
    }
    InitQuorForm(*this, ScrollBox);
    findChild<QMenu*>(QStringLiteral("Window"))->menuAction()->setStatusTip(QStringLiteral("Open the selected window"));
    RestoreFormPlacement(*this, FormInfo.Registry, QStringLiteral("ReportView"), true);
    if (FormInfo.Registry) {
        PagePanel->setVisible(FormInfo.Registry->ReadBool(QStringLiteral("ReportView"), QStringLiteral("PageInfoBar"), true));
    }
    // This touches the page buttons, the menu items and the page labels, so it can run only after
    // both builders.
    updatePageButtons();
    UpdateReportCaption();
}

TPrtImage::~TPrtImage()
{
    releaseDataProperties();
    WriteSettingsOnClose([this] {
        if (FormInfo.Registry) {
            FormInfo.Registry->WriteBool(QStringLiteral("ReportView"), QStringLiteral("PageInfoBar"),
                                         PagePanel->isVisible());
        }
        SaveFormPlacement(*this, FormInfo.Registry, QStringLiteral("ReportView"), true);
    });
    // The status panel and the painter were both given the view, so they let go of it before the
    // crosstab's result table is deleted and the list is closed.
    StatusPanel->SetTable(nullptr);
    painter_.reset();
    ReleaseOnClose({[this] { crosstabView_.DeleteResultTable(); }, [this] { list_.Close(); }});
}

// The answer changes with crosstab_, so set that flag before calling this, and do not keep the
// reference across SetUpReport or LoadReportFile. painter_ is made over one particular view and is
// replaced after either of them.
TFilterTable& TPrtImage::View()
{
    if (crosstab_) {
        return crosstabView_;
    }
    return list_;
}

void TPrtImage::setupView(TFilterTable& View)
{
    View.SetUseQuery(programState().SQLMode);
    View.SetOwner(this);
    // The handler looks up utils_ at each open, so utils_ must exist before a view is opened.
    View.BeforeOpen = [this](TDataSet& ds) { utils_->PrepareDataSet(ds); };
}

void TPrtImage::showProgressOf(TFilterTable& View)
{
    View.OnPercentStart = [this](TFilterTable& Read) {
        // A view sorting or filtering itself reads every record of its
        // table; its own count is the key list still being built.
        progress_.Start(Read.ScanDepth > 0 ? Read.RecordCount() : Read.RecNum());
        StatusPanel->BeginProgress(TChartProgress::Caption(), progress_.Maximum());
    };
    View.OnPercentChange = [this](TFilterTable& Read) {
        // Change decides whether this count moves the bar; a count it turns down costs the status
        // panel no update. Stop decides in the same way whether the bar is taken down.
        if (progress_.Change(Read.ProgressCount)) {
            StatusPanel->SetProgress(progress_.Position());
        }
    };
    View.OnPercentStop = [this](TFilterTable&) {
        if (progress_.Stop()) {
            StatusPanel->EndProgress();
        }
    };
}

// Stacks the tool panel, the page, the page information row and the status panel in one central
// widget. The scroll area alone has a stretch factor, so it takes the height that a larger window
// gains.
void TPrtImage::buildWidgets()
{
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolPanel = NewToolPanel(client);
    ToolPanel->setMinimumHeight(28);
    layout->addWidget(ToolPanel);

    ScrollBox = new QScrollArea(client);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setBackgroundRole(QPalette::Dark);
    ScrollBox->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Made without a parent, since setWidget below passes ownership to the scroll area.
    PrintImage = new QLabel;
    PrintImage->setObjectName(QStringLiteral("PrintImage"));
    PrintImage->setCursor(Qt::CrossCursor);
    // Wrapping serves the notices that showNotice puts into this same label in place of a page.
    PrintImage->setWordWrap(true);
    // These 2 pixels on each side are the 4 that ShowPage adds to the image size when it resizes
    // the label.
    PrintImage->setMargin(2);
    PrintImage->installEventFilter(this);
    ScrollBox->setWidget(PrintImage);
    // Kept off so that the label stays at the size ShowPage or showNotice gives it, and a page
    // larger than the viewport gets scroll bars.
    ScrollBox->setWidgetResizable(false);
    layout->addWidget(ScrollBox, 1);

    auto* pagePanel = PagePanel = new QWidget(client);
    pagePanel->setObjectName(QStringLiteral("PagePanel"));
    auto* pageLayout = new QHBoxLayout(pagePanel);
    pageLayout->setContentsMargins(4, 1, 4, 1);
    auto label = [pagePanel, pageLayout](const QString& name, const QString& hint) {
        auto* l = new QLabel(pagePanel);
        l->setObjectName(name);
        l->setToolTip(hint);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        pageLayout->addWidget(l, 1);
        return l;
    };
    PageInfo = label(QStringLiteral("PageInfo"), QStringLiteral("Page Information"));
    PageStat = label(QStringLiteral("PageStat"), QStringLiteral("Report Line Information"));
    PrinterInfo = label(QStringLiteral("PrinterInfo"), QStringLiteral("Printer Selected"));
    layout->addWidget(pagePanel);

    StatusPanel = new TKestStatusPanel(client);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    InitViewStatusPanel(*StatusPanel);
    layout->addWidget(StatusPanel);
    setCentralWidget(client);
    SetStatusBar(StatusPanel);
}

namespace {

// An item of the report window's own, with its "short|long" hint.
QAction* ownItem(QMenu& Menu, const char* Name, const QString& Caption, const QString& Hint)
{
    QAction* item = Menu.addAction(Caption);
    item->setObjectName(QLatin1String(Name));
    // "Zoom to Fit|Sets the zoom" gives the tip "Zoom to Fit" and the status text "Sets the zoom".
    // Without a bar both are the whole text, which is how buildToolButtons tells the two cases
    // apart.
    item->setToolTip(Hint.section(u'|', 0, 0));
    item->setStatusTip(Hint.section(u'|', -1));
    return item;
}

QMenu* barMenu(QMenuBar& Bar, const char* Name, const QString& Caption, const QString& Hint)
{
    QMenu* menu = Bar.addMenu(Caption);
    menu->setObjectName(QLatin1String(Name));
    menu->menuAction()->setStatusTip(Hint);
    return menu;
}

QMenu* subMenu(QMenu& Menu, const char* Name, const QString& Caption, const QString& Hint)
{
    QMenu* sub = Menu.addMenu(Caption);
    sub->setObjectName(QLatin1String(Name));
    sub->menuAction()->setStatusTip(Hint);
    return sub;
}

} // namespace

using kest::commands::Cmd;
using kest::commands::TCommandBuilder;

void TPrtImage::buildMenus()
{
    // One builder serves the menus, the tool buttons and the popup, so the report's own hints are
    // given to it before any of them is built.
    TCommandBuilder build(*this, ToolPanel);
    // The report's own words for the shared document commands.
    build.Hint(Cmd::Save, QStringLiteral("Save Report|Saves the report to a file"));
    build.Hint(Cmd::SaveViewAs, QStringLiteral("Save Report|Saves the report to a file with a new name"));
    build.Hint(Cmd::Refresh, QStringLiteral("Refresh Report|Refreshes the report image"));
    buildFileMenu(build);
    buildViewMenu(build);
    buildFormatMenu();
    buildDataCommands(build);
    buildPageMenu();
    AddWindowAndHelpMenus(*this);
    // The buttons trigger items of the View, Format and Page menus and copy their hints, so those
    // menus must have been built by now.
    buildToolButtons(build);
    buildPopup(build);
}

void TPrtImage::buildFileMenu(TCommandBuilder& Build)
{
    QMenu* file = barMenu(*menuBar(), "File1", QStringLiteral("&File"), QStringLiteral("Open, save, print or close Report"));
    // OpenButton does not exist yet when this item is made. The lambda captures the window and
    // reads the button when the command runs.
    Build.Item(*file, Cmd::OpenView, [this] { OpenViewFile(OpenButton, &View(), 3); });
    Save1 = Build.Item(*file, Cmd::Save, [this] { SaveClick(false); });
    SaveAs1 = Build.Item(*file, Cmd::SaveViewAs, [this] { SaveClick(true); });
    file->addSeparator();
    Build.Item(*file, Cmd::PrinterSetup, [this] { PrinterSetup1Click(); });
    Print1 = Build.Item(*file, Cmd::Print, [this] { PrintClick(); });
    Send1 = Build.Item(*file, Cmd::Send, [this] { SendViewClick(); });
    file->addSeparator();
    Close1 = Build.Item(*file, Cmd::Close, [this] { close(); });
    connect(file, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });
}

void TPrtImage::buildViewMenu(TCommandBuilder& Build)
{
    QMenu* view = barMenu(*menuBar(), "View1", QStringLiteral("&View"), QStringLiteral("Change display options"));
    PageStatusBar1 = ownItem(*view, "PageStatusBar1", QStringLiteral("&Page Status Bar"),
                             QStringLiteral("Shows or hides the page information bar"));
    PageStatusBar1->setCheckable(true);
    // triggered is used rather than toggled because setChecked does not raise it. The handler
    // below can thus bring the tick into line with the bar each time the menu opens, without
    // showing or hiding anything.
    connect(PageStatusBar1, &QAction::triggered, this, [this] { PagePanel->setVisible(PageStatusBar1->isChecked()); });
    connect(view, &QMenu::aboutToShow, this, [this] { PageStatusBar1->setChecked(PagePanel->isVisible()); });
    QMenu* zoom = subMenu(*view, "Zoom1", QStringLiteral("&Zoom"), QStringLiteral("Changes the image size"));
    Zoom100 = ownItem(*zoom, "N1001", QStringLiteral("&100%"), QStringLiteral("Sets page zoom to 100%"));
    FitPage1 = ownItem(*zoom, "FitPage1", QStringLiteral("&Fit Page"), QStringLiteral("Zoom to Fit|Sets the zoom to fit in window"));
    connect(Zoom100, &QAction::triggered, this, [this] { SetFitMode(false); });
    connect(FitPage1, &QAction::triggered, this, [this] { SetFitMode(true); });
    // A click on the item already chosen would take its tick away. After the redraw
    // updatePageButtons sets both ticks from fitMode_ again, so exactly one stays ticked.
    for (QAction* a : {Zoom100, FitPage1}) {
        a->setCheckable(true);
    }
    Zoom100->setChecked(true);
    view->addSeparator();
    Refresh1 = Build.Item(*view, Cmd::Refresh, [this] { RefreshClick(); });
}

void TPrtImage::PrinterSetup1Click()
{
    // The dialog works on a copy, so a cancelled or failed setup leaves the report's orientation
    // alone.
    bool portrait = Settings.Portrait;
    try {
        if (ExecutePrinterSetup(portrait)) {
            Settings.Portrait = portrait;
        }
    } catch (const Exception& e) {
        ShowMsgBox(QStringLiteral("Printer Setup"), e.Message, mtError, 0, mbOK);
    }
    // Runs after a cancel or an error too. The preview is then redrawn because the lines on a page
    // are counted with the printer's metrics, and a different printer or paper can move every page
    // break.
    SetPrinterInfo();
    if (isVisible()) {
        Refresh();
    }
}

void TPrtImage::buildFormatMenu()
{
    QMenu* format = barMenu(*menuBar(), "Format1", QStringLiteral("F&ormat"),
                            QStringLiteral("Set report orientation, justification, and other display properties"));
    DefaultFormat1 = ownItem(*format, "DefaultFormat1", QStringLiteral("&Default Format"),
                             QStringLiteral("Resets the page format options to the default"));
    connect(DefaultFormat1, &QAction::triggered, this, [this] { DefaultFormat(); });
    format->addSeparator();
    QMenu* orientation = subMenu(*format, "Orientation1", QStringLiteral("&Orientation"),
                                 QStringLiteral("Sets the Page orientation, portrait or landscape"));
    Portrait1 = ownItem(*orientation, "Portrait1", QStringLiteral("&Portrait"), QStringLiteral("Portrait|Sets the page format to portrait"));
    Landscape1 = ownItem(*orientation, "Landscape1", QStringLiteral("&Landscape"),
                         QStringLiteral("Landscape|Sets the page format to landscape"));
    QMenu* justification = subMenu(*format, "Justification1", QStringLiteral("&Justification"),
                                   QStringLiteral("Sets the Page justification, left or center"));
    Left1 = ownItem(*justification, "Left1", QStringLiteral("L&eft"), QStringLiteral("Justify Page Left|Moves the report to the left margin"));
    Center1 = ownItem(*justification, "Center1", QStringLiteral("&Center"),
                      QStringLiteral("Justify Page Center|Moves the report to the page center"));
    connect(Portrait1, &QAction::triggered, this, [this] { SetPortrait(true); });
    connect(Landscape1, &QAction::triggered, this, [this] { SetPortrait(false); });
    connect(Left1, &QAction::triggered, this, [this] { SetCenter(false); });
    connect(Center1, &QAction::triggered, this, [this] { SetCenter(true); });
    // As with the zoom items, the ticks are set again from Settings in updatePageButtons, so a
    // second click on the same choice does not leave a pair without a tick.
    for (QAction* a : {Portrait1, Landscape1, Left1, Center1}) {
        a->setCheckable(true);
    }
    format->addSeparator();
    ReportProperties1 = ownItem(*format, "ReportProperties1", QStringLiteral("&Report Properties..."),
                                QStringLiteral("Report Properties|Sets page format options"));
    connect(ReportProperties1, &QAction::triggered, this, [this] { ShowReportProperties(); });
}

void TPrtImage::buildPageMenu()
{
    QMenu* page = barMenu(*menuBar(), "Page1", QStringLiteral("&Page"), QStringLiteral("Move to report page"));
    First1 = ownItem(*page, "First1", QStringLiteral("&First"), QStringLiteral("First Page|Displays the first page"));
    Prior1 = ownItem(*page, "Prior1", QStringLiteral("&Prior"), QStringLiteral("Prior Page|Displays the prior page"));
    Next1 = ownItem(*page, "Next1", QStringLiteral("&Next"), QStringLiteral("Next Page|Displays the next page"));
    Last1 = ownItem(*page, "Last1", QStringLiteral("&Last"), QStringLiteral("Last Page|Displays the last page"));
    connect(First1, &QAction::triggered, this, [this] { FirstPage(); });
    connect(Prior1, &QAction::triggered, this, [this] { PriorPage(); });
    connect(Next1, &QAction::triggered, this, [this] { NextPage(); });
    connect(Last1, &QAction::triggered, this, [this] { LastPage(); });
}

void TPrtImage::buildToolButtons(TCommandBuilder& Build)
{
    // Each button runs its menu item's command and carries its hint.
    const auto own = [&Build](QAction* Item, const char* Name, const QString& Caption, const char* Icon) {
        // Joins again the two halves that ownItem split. When they are equal the hint had no bar,
        // and it is passed on as it was rather than doubled.
        const QString hint = Item->toolTip() == Item->statusTip() ? Item->statusTip()
                                                                  : Item->toolTip() + u'|' + Item->statusTip();
        return Build.Own(QLatin1String(Name), Caption, QLatin1String(Icon), hint, [Item] { Item->trigger(); });
    };
    OpenButton = Build.Button(Cmd::OpenView);
    SaveButton = Build.Button(Cmd::Save);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    PrintButton = Build.Button(Cmd::Print);
    RefreshButton = Build.Button(Cmd::Refresh);
    Build.Skip(8);
    Zoom100Button = own(Zoom100, "Zoom100Button", QStringLiteral("100%"), "zoom-original");
    FitButton = own(FitPage1, "FitButton", QStringLiteral("Fit"), "zoom-fit-best");
    Build.Skip(8);
    btnFirst = own(First1, "btnFirst", QStringLiteral("First"), "go-first");
    BtnPrior = own(Prior1, "BtnPrior", QStringLiteral("Prior"), "go-previous");
    BtnNext = own(Next1, "BtnNext", QStringLiteral("Next"), "go-next");
    BtnLast = own(Last1, "BtnLast", QStringLiteral("Last"), "go-last");
    Build.Skip(8);
    PortraitButton = own(Portrait1, "PortraitButton", QStringLiteral("Portrait"), "view-pages-single");
    LandscapeButton = own(Landscape1, "LandscapeButton", QStringLiteral("Landscape"), "object-rotate-right");
    LeftButton = own(Left1, "LeftButton", QStringLiteral("Left"), "format-justify-left");
    CenterButton = own(Center1, "CenterButton", QStringLiteral("Center"), "format-justify-center");
    Build.Skip(8);
    PropsButton = own(ReportProperties1, "PropsButton", QStringLiteral("Props"), "document-properties");
    Build.Skip(8);
    SortButton = Build.Button(Cmd::Sort);
    FilterButton = Build.Button(Cmd::Filter);
    ColsButton = Build.Button(Cmd::Columns);
    RecsButton = Build.Button(Cmd::Records);
    TableButton = Build.Button(Cmd::Table);
    TableButton->setObjectName(QStringLiteral("TableButton"));
    Build.Skip(8);
    ChartButton = Build.Button(Cmd::Chart);
    // Each pair shows its choice pressed.
    const std::pair<TSpeedBtn*, TSpeedBtn*> pairs[] = {
        {Zoom100Button, FitButton}, {PortraitButton, LandscapeButton}, {LeftButton, CenterButton}};
    // Both buttons of a pair share a group number, and the pairs take the numbers 1 to 3, so that
    // pressing Landscape does not affect the zoom or justification pair.
    for (int group = 0; group < 3; ++group) {
        pairs[group].first->SetGroupIndex(group + 1);
        pairs[group].second->SetGroupIndex(group + 1);
    }
}

void TPrtImage::UpdateReportCaption()
{
    const QStringList lines = View().TitleLines;
    // value(0) gives an empty text for a view without title lines. With the lines "Sales" and "By
    // region" the caption shows "Sales...".
    QString title = lines.value(0);
    if (lines.size() > 1) {
        title += QStringLiteral("...");
    }
    SetDocumentCaption(QStringLiteral("Report"), Logic.CurrentFile, title);
}

void TPrtImage::updatePageButtons()
{
    // All page moves are off during a run, wherever the report stands. ShowPage therefore calls
    // this after its busy guard has ended; called within it, the buttons would stay disabled.
    const bool idle = !busy_;
    btnFirst->setEnabled(idle && Logic.CanGoFirst());
    BtnPrior->setEnabled(idle && Logic.CanGoPrior());
    BtnNext->setEnabled(idle && Logic.CanGoNext());
    BtnLast->setEnabled(idle && Logic.CanGoLast());
    First1->setEnabled(btnFirst->isEnabled());
    Prior1->setEnabled(BtnPrior->isEnabled());
    Next1->setEnabled(BtnNext->isEnabled());
    Last1->setEnabled(BtnLast->isEnabled());
    // The pressed and ticked states are taken from Settings and fitMode_, not from the click, so
    // they are also right after a file was loaded or after SetUpReport turned the page.
    PortraitButton->SetDown(Settings.Portrait);
    LandscapeButton->SetDown(!Settings.Portrait);
    LeftButton->SetDown(!Settings.CenterReport);
    CenterButton->SetDown(Settings.CenterReport);
    Zoom100Button->SetDown(!fitMode_);
    FitButton->SetDown(fitMode_);
    Portrait1->setChecked(Settings.Portrait);
    Landscape1->setChecked(!Settings.Portrait);
    Left1->setChecked(!Settings.CenterReport);
    Center1->setChecked(Settings.CenterReport);
    Zoom100->setChecked(!fitMode_);
    FitPage1->setChecked(fitMode_);
    UpdateCommands();
    PageInfo->setText(Logic.PageInfoText());
    PageStat->setText(Logic.PageStatText());
}

QString TPrtImage::PreviewNotice() const
{
    return notice_;
}

void TPrtImage::showNotice(const QString& Text)
{
    notice_ = Text;
    // An empty page_ marks that a notice is showing. eventFilter and resizeEvent test it, so a
    // click on the notice does not switch the zoom and a resize does not redraw.
    page_ = QImage();
    PrintImage->setPixmap(QPixmap());
    PrintImage->setText(Text);
    // The width follows the viewport less 4 pixels, but is at least 200, so that the text still
    // wraps readably in a narrow window.
    PrintImage->resize(std::max(200, ScrollBox->viewport()->width() - 4), 120);
}

void TPrtImage::printerMetrics(QPrinter& Printer, TPageMetrics& Metrics)
{
    // The printer is the program's: the preview reads its page in the
    // report's orientation without turning it.
    QPageLayout layout = Printer.pageLayout();
    layout.setOrientation(Settings.Portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    Metrics.PixelsPerInch = Printer.resolution();
    Metrics.Zoom = 100;
    Metrics.NumColors = Printer.colorMode() == QPrinter::Color ? 256 : 2;
    // Margins are measured from the paper's edge, so the whole sheet is the page.
    const QRect paper = layout.fullRectPixels(Printer.resolution());
    Metrics.PageWidth = paper.width();
    Metrics.PageHeight = paper.height();
    // Comes last, since it is given Metrics with the resolution, zoom and sheet size already
    // filled in.
    CalcPageMetrics(Settings, Metrics, &Printer);
}

// Fills Metrics and tells Logic how many records and lines the run has; false means there is
// nothing to draw and the user has been told where that is due. painter_ must exist, which
// ShowPage and PrintReport check before they call this.
bool TPrtImage::prepareRun(bool Printing, QPrinter& Printer, TPageMetrics& Metrics)
{
    // Name and time are taken once for each run, so all pages of one printout carry the same time
    // in their headers and footers.
    Settings.HeadFoot.UserName = programState().LoginInfo.FullName;
    Settings.HeadFoot.PrintTime = kest::now();
    // A view that is not open counts as empty and is not asked for its record count.
    const int records = View().Active() ? View().RecNum() : 0;
    if (records == 0) {
        Logic.StartRun(0, 0);
        if (!Printing && Logic.CrosstabFailed()) {
            // The failure's box has said why there is nothing to show.
            showNotice(Logic.CrosstabFailureText());
            return false;
        }
        const QString text = TReportLogic::EmptyReportText(Printing, !(View().Filters.Count() == 0));
        // The box appears when TakeEmptyNotice allows it, and a changed sort or filter arms it
        // again in WMAppNotify. The text in the preview is set every time, box or no box.
        if (Logic.TakeEmptyNotice(Printing)) {
            ShowMsgBox(QStringLiteral("Empty Report"), text, mtInformation, 0, mbOK);
        }
        if (!Printing) {
            showNotice(text);
        }
        return false;
    }
    printerMetrics(Printer, Metrics);
    // Must come before the lines are counted: it may widen and lengthen the page in Metrics, and a
    // longer page holds more lines. The scale is kept for printPages, which applies it to its
    // painter.
    fitScale_ = fitColumnsAcross(Metrics, &Printer);
    const int lines = painter_->ComputeLinesPerPage(Metrics, &Printer);
    Logic.StartRun(records, lines);
    if (lines <= 0) {
        // Nothing to draw: an empty page would only puzzle; say why instead.
        if (Printing) {
            ShowMsgBox(TReportLogic::NoRoomCaption(), TReportLogic::NoRoomText(), mtInformation, 0, mbOK);
        } else {
            showNotice(TReportLogic::NoRoomText());
        }
        return false;
    }
    return true;
}

void TPrtImage::ShowPage(int Page)
{
    // Message boxes can open while a page is being prepared or drawn, and events such as a resize
    // can arrive meanwhile. Refusing them here keeps a second paint from starting inside the
    // first.
    if (!painter_ || busy_) {
        return;
    }
    {
        BusyGuard busy(busy_);
        TPageMetrics printerPage;
        // The run is measured with the printer, not with the preview image, so the preview breaks
        // its pages where the printout will.
        if (prepareRun(false, Printer(), printerPage)) {
            // Follows prepareRun, because the number of pages is known only once the run has
            // started. The page drawn below is the one Logic then reports, not the argument.
            Logic.GoTo(Page);
            TPageMetrics preview;
            preview.PixelsPerInch = std::max(1, logicalDpiX());
            const double wide = Settings.Portrait ? paperShort : paperLong;
            const double high = Settings.Portrait ? paperLong : paperShort;
            if (fitMode_) {
                const QSize room = ScrollBox->viewport()->size() - QSize(8, 8);
                // The smaller ratio makes both sides fit. A portrait page at 96 pixels per inch is
                // 816 by 1056; in a room of 800 by 528 the ratios are 0.98 and 0.5, so the zoom is
                // 50. It does not go below 10.
                const double scale = std::min(room.height() / (high * preview.PixelsPerInch),
                                              room.width() / (wide * preview.PixelsPerInch));
                zoom_ = std::max(10, int(scale * 100));
            } else {
                zoom_ = 100;
            }
            preview.Zoom = zoom_;
            preview.NumColors = 16;
            preview.PageWidth = InchesToPixels(preview.PixelsPerInch, zoom_, wide);
            preview.PageHeight = InchesToPixels(preview.PixelsPerInch, zoom_, high);
            QImage image(preview.PageWidth, preview.PageHeight, QImage::Format_RGB32);
            // An inch is 0.0254 metres, so 96 pixels per inch become 3780 dots per metre. The
            // image has to carry this resolution for fonts sized in points to come out at the size
            // the page metrics expect.
            const int dpm = int(std::lround(preview.PixelsPerInch / 0.0254));
            image.setDotsPerMeterX(dpm);
            image.setDotsPerMeterY(dpm);
            image.fill(Qt::white);
            CalcPageMetrics(Settings, preview, &image);
            // The image already has the paper's size. This may enlarge the page in preview beyond
            // it, and the painter's scale below brings the drawing back onto the image.
            const double scale = fitColumnsAcross(preview, &image);
            const int leftOut = painter_->LayoutColumns(preview, &image);
            {
                // The painter lives in its own block so that it has finished with the image before
                // the image is copied and turned into a pixmap.
                QPainter p(&image);
                p.scale(scale, scale);
                (void)painter_->DrawPage(p, preview, Logic.PageNumber(), Logic.PageCount(), false);
            }
            page_ = image;
            notice_.clear();
            PrintImage->setText(QString());
            PrintImage->setPixmap(QPixmap::fromImage(image));
            PrintImage->resize(image.size() + QSize(4, 4));
            tellTooWide(leftOut);
        }
    }
    // Both calls stand outside the busy block, so the page buttons are enabled by the state after
    // the run. They also run when prepareRun found nothing to draw.
    updateStatus();
    updatePageButtons();
}

double TPrtImage::fitColumnsAcross(TPageMetrics& Metrics, QPaintDevice* Device)
{
    painter_->MeasureColumns(Metrics, Device);
    const int needed = painter_->WidthNeeded(Metrics, Device);
    // A page without width is left alone too: its scale would be 0, and the height is divided by
    // the scale below.
    if (needed <= Metrics.PageWidth || Metrics.PageWidth <= 0) {
        return 1.0;
    }
    // The page is widened, and lengthened alike, to what the columns need;
    // drawn at this scale it is the paper again.
    const double scale = double(Metrics.PageWidth) / needed;
    // A page of 800 by 1000 whose columns need 1000 gets the scale 0.8 and becomes 1000 by 1250;
    // drawn at 0.8 it covers 800 by 1000 again.
    Metrics.PageWidth = needed;
    Metrics.PageHeight = int(Metrics.PageHeight / scale);
    return scale;
}

void TPrtImage::tellTooWide(int LeftOut)
{
    // The preview, each zoom and the printout lay the columns out anew: the
    // user hears once of each layout that leaves columns out.
    if (LeftOut > 0 && LeftOut != tooWideShown_) {
        // Noted before the box opens, so a redraw while it is showing does not report the same
        // count again. If 3 columns are left out twice running, one box appears; a change to 2
        // brings another, and a layout that fits resets the memory.
        tooWideShown_ = LeftOut;
        ShowMsgBox(QStringLiteral("Report Too Wide"), QStringLiteral("Truncating printout. All Columns do not fit on page."),
                   mtInformation, 0, mbOK);
    } else if (LeftOut == 0) {
        tooWideShown_ = 0;
    }
}

bool TPrtImage::columnsFitAcross(bool Portrait)
{
    // With nothing to measure the answer is yes, so SetUpReport does not turn the page of an empty
    // report.
    if (!painter_ || !View().Active() || View().RecNum() == 0) {
        return true;
    }
    const bool portrait = Settings.Portrait;
    // printerMetrics reads the orientation from Settings, so the asked one is put there for the
    // measurement and the report's own is put back below.
    Settings.Portrait = Portrait;
    TPageMetrics metrics;
    printerMetrics(Printer(), metrics);
    painter_->MeasureColumns(metrics, &Printer());
    // fitColumnsAcross is deliberately not part of this: it would widen the page to suit the
    // columns, and the question here is whether they fit the plain sheet.
    const bool fits = painter_->LayoutColumns(metrics, &Printer()) == 0;
    Settings.Portrait = portrait;
    return fits;
}

void TPrtImage::RedrawCurrentPage()
{
    // A run without pages can leave the number at 0, which counts as the first page here.
    ShowPage(std::max(1, Logic.PageNumber()));
}

void TPrtImage::Refresh()
{
    // Refresh is for changed records or formats, so the column widths are measured anew and the
    // report returns to page 1. RedrawCurrentPage is the lighter way, for changes that keep the
    // page breaks.
    if (painter_) {
        painter_->ForgetWidths();
    }
    UpdateReportCaption();
    ShowPage(1);
}

void TPrtImage::RefreshClick()
{
    if (busy_) {
        kest::beep();
        return;
    }
    if (crosstab_ && isVisible()) {
        // The source's records may have changed since the crosstab was built.
        rebuildCrosstab();
        RefillDataPropertiesFor(this);
    }
    Refresh();
}

void TPrtImage::rebuildCrosstab()
{
    TCrosstabFailure failure;
    const bool built = TryBuildCrosstab(crosstabView_, &failure);
    // Logic hears of success and failure alike. After a failure prepareRun shows this text in the
    // preview instead of the words for an empty report; after a success the earlier failure no
    // longer stands.
    Logic.CrosstabBuilt(built, failure.Caption, failure.Text);
    if (!built) {
        ShowErrorBox(failure);
        // A failed build may still leave the crosstab open, in which case it is put back on its
        // first record.
        if (crosstabView_.Active()) {
            crosstabView_.First();
        }
    }
}

void TPrtImage::FirstPage()
{
    // The move methods ask Logic themselves, so a call that does not come through an enabled
    // button or menu item also stays within the report's pages.
    if (Logic.CanGoFirst()) {
        ShowPage(1);
    }
}

void TPrtImage::PriorPage()
{
    if (Logic.CanGoPrior()) {
        ShowPage(Logic.PageNumber() - 1);
    }
}

void TPrtImage::NextPage()
{
    if (Logic.CanGoNext()) {
        ShowPage(Logic.PageNumber() + 1);
    }
}

void TPrtImage::LastPage()
{
    if (Logic.CanGoLast()) {
        ShowPage(Logic.PageCount());
    }
}

void TPrtImage::SetPortrait(bool Portrait)
{
    Settings.Portrait = Portrait;
    // Turning the sheet changes how many lines fit on it, so the old page number would point at
    // other records. SetCenter and SetFitMode do not move the page breaks and keep the page.
    ShowPage(1);
}

void TPrtImage::SetCenter(bool Center)
{
    Settings.CenterReport = Center;
    RedrawCurrentPage();
}

void TPrtImage::SetFitMode(bool Fit)
{
    fitMode_ = Fit;
    RedrawCurrentPage();
}

void TPrtImage::DefaultFormat()
{
    // The centre block of the header holds the report's title, which is content rather than
    // format. It is set aside here and put back after the defaults have replaced everything else.
    const QStringList title = Settings.HeadFoot.Header.Blocks[1].Lines;
    if (programState().SystemSettings) {
        ReadReportSettings(*programState().SystemSettings, Settings);
    } else {
        Settings = TReportSettings();
        // Fresh settings have no callback, and without it the two file tokens would print as
        // blanks.
        Settings.HeadFoot.OnGetFileName = [this] { return Logic.CurrentFile; };
    }
    Settings.HeadFoot.Header.Blocks[1].Lines = title;
    Refresh();
    if (ReportProperties->isVisible()) {
        // An open properties dialog was filled from the former settings, so it is loaded again.
        ShowReportProperties();
    }
}

void TPrtImage::ShowReportProperties()
{
    TPageMetrics metrics;
    printerMetrics(Printer(), metrics);
    // The dialog receives the address of Settings rather than a copy, so it works on this window's
    // own report.
    ReportProperties->LoadRepProperties(this, &Settings, metrics, true);
}

bool TPrtImage::SetUpReport(TFilterTable& Source, const QString& Title, bool Portrait, bool Design)
{
    if (busy_) {
        kest::beep();
        return false;
    }
    Settings.Portrait = Portrait;
    // The report comes from a window's view, so it has no file yet, and saving must not reuse the
    // name of an earlier one.
    Logic.CurrentFile.clear();
    bool opened = false;
    {
        BusyGuard busy(busy_);
        TWaitCursor wait;
        // A crosstab is itself a TFilterTable, so the more specific type has to be asked for
        // first. crosstab_ is set before anything uses View().
        if (auto* crosstab = dynamic_cast<TCrosstab*>(&Source)) {
            crosstab_ = true;
            opened = crosstabView_.CopyFrom(*crosstab) && crosstabView_.Active();
        } else {
            crosstab_ = false;
            list_.Close();
            list_.AssignTable(Source);
            list_.SetReadOnly(true);
            if (OpenTableChecked(list_)) {
                // The source's layout is copied after the list is open, and the log labels are
                // applied after that, so they have the last word.
                TFilterTable::CopyFieldLayout(list_, Source, true);
                takeLogLabels(list_);
                opened = true;
            }
        }
    }
    if (!opened) {
        return false;
    }
    painter_ = std::make_unique<TReportPainter>(View(), Settings);
    fitCommandsToKind();
    View().OnSortorFilter = [this](TFilterTable&) { updateStatus(); };
    updateStatus();
    HeaderFooterBlock& centre = Settings.HeadFoot.Header.Blocks[1];
    // The title goes into the centre block of the header. printPages takes the print job's name
    // from there, DefaultFormat preserves it, and a column change copies it to the view's title
    // lines.
    centre.Lines = QStringList{Title};
    centre.Font.Font = Settings.TitleFont.Font;
    centre.Font.Font.setPointSize(12);
    // A report made from a window's view is for reading its columns: one
    // whose columns leave the portrait page is turned, so that they fit
    // across the landscape one, or are drawn less small to fit it.
    if (Settings.Portrait && !columnsFitAcross(true)) {
        Settings.Portrait = false;
    }
    UpdateReportCaption();
    // Without Design the report is printed and never shown. The result is true even if the user
    // cancels the printing, because it tells only that the report could be set up.
    if (!Design) {
        PrintClick();
        return true;
    }
    ShowFormCascaded(*this);
    Refresh();
    raise();
    return true;
}

bool TPrtImage::LoadReportFile(const QString& FileName)
{
    if (FileName.isEmpty()) {
        return false;
    }
    bool loaded = false;
    {
        BusyGuard busy(busy_);
        TWaitCursor wait;
        QFile file(FileName);
        TIniMemo memo;
        // A file that cannot be opened leaves loaded false and ends in the same message as one
        // whose contents cannot be used.
        if (file.open(QIODevice::ReadOnly)) {
            memo.SetText(QString::fromUtf8(file.readAll()));
            try {
                if (IsCrosstabFile(memo)) {
                    crosstab_ = true;
                    crosstabView_.Close();
                    loaded = crosstabView_.LoadFromIni(memo) && crosstabView_.Active();
                } else {
                    crosstab_ = false;
                    list_.Close();
                    tabLog_->Close();
                    loaded = list_.LoadFromIni(memo, QString(), nullptr, 1) && OpenTableChecked(list_);
                    if (loaded) {
                        list_.ApplyFieldList(false);
                        takeLogLabels(list_);
                    }
                }
                if (loaded) {
                    // Read only after the records have loaded, so a file that fails earlier leaves
                    // the page format as it was.
                    ReadReportSettings(memo, Settings);
                }
            } catch (const Exception&) {
                loaded = false;
            }
        }
    }
    if (!loaded) {
        QString text = QStringLiteral("Corrupt Report File. ");
        if (crosstab_ && !crosstabView_.BuildError.isEmpty()) {
            text += crosstabView_.BuildError;
        }
        ShowMsgBox(QStringLiteral("Cannot Open File"), text + QStringLiteral("\r\r") + FileName, mtError, 0, mbOK);
        return false;
    }
    Logic.CurrentFile = FileName;
    // A report just read equals its file, so closing it at once should not ask whether to save.
    View().SetViewChanged(false);
    painter_ = std::make_unique<TReportPainter>(View(), Settings);
    fitCommandsToKind();
    View().OnSortorFilter = [this](TFilterTable&) { updateStatus(); };
    updateStatus();
    // A window that is already on screen keeps its place; a newly made one is still hidden and is
    // shown here.
    if (isHidden()) {
        ShowFormCascaded(*this);
    }
    Refresh();
    if (ReportProperties->isVisible()) {
        ShowReportProperties();
    }
    return true;
}

bool TPrtImage::WriteReportFile(const QString& FileName)
{
    // The name is tested before any text is built, and a refusal shows the same message as a
    // failed write.
    if (!kest::views::ViewFileNameFits(FileName)) {
        ShowMsgBox(QStringLiteral("Cannot Save Report"), QStringLiteral("Unable to write report file: ") + FileName,
                   mtError, 0, mbOK);
        return false;
    }
    // Written whole in memory and put in place by a rename: a failure
    // leaves the old file as it was.
    TIniMemo memo;
    memo.SetText(QString());
    try {
        if (crosstab_) {
            crosstabView_.SaveToIni(memo);
        } else {
            list_.SetIniOptions(0);
            if (!list_.SaveToIni(&memo, QString())) {
                return false;
            }
        }
        WriteReportSettings(memo, Settings);
        // Written as UTF-8, which is how LoadReportFile decodes it.
        kest::writeFileAtomically(FileName, (memo.Text() + QStringLiteral("\r\n")).toUtf8());
    } catch (const Exception&) {
        ShowMsgBox(QStringLiteral("Cannot Save Report"), QStringLiteral("Unable to write report file: ") + FileName,
                   mtError, 0, mbOK);
        return false;
    }
    // Reached only when the file is in place, so a failed save leaves the current file name and
    // the changed mark as they were.
    Logic.Saved(TReportLogic::stReport, FileName);
    View().SetViewChanged(false);
    UpdateReportCaption();
    updatePageButtons();
    return true;
}

bool TPrtImage::SaveClick(bool SaveAs)
{
    // The result tells whether the report was really saved. closeEvent depends on it to keep the
    // window open when the user answers yes and then cancels the dialog.
    if (Logic.SaveNeedsDialog(SaveAs)) {
        return saveAs();
    }
    return WriteReportFile(Logic.CurrentFile);
}

bool TPrtImage::saveAs()
{
    // Made at the first use and kept as a child of the window for later saves.
    if (!SaveDialog) {
        SaveDialog = new TQuorSavedlg(this);
        SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
    }
    TQuorSavedlg& dialog = *SaveDialog;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowTitle(QStringLiteral("Save Report"));
    dialog.setNameFilters({QStringLiteral("Reports (*.qkr)"), QStringLiteral("CSV (Comma Separated Values) Files (*.csv)"),
                           QStringLiteral("HTML Files (*.htm *.html)")});
    // The extensions stand in the order of the name filters above, and SaveTargetFor turns the
    // chosen filter's index into the kind of file. A new format has to be added to all three
    // alike.
    dialog.SetFileExtensions({QStringLiteral(".qkr"), QStringLiteral(".csv"), QStringLiteral(".htm")});
    dialog.SetFilterIndex(1);
    // The next Save As starts from the report's own file, as its caption
    // names it.
    if (!Logic.CurrentFile.isEmpty()) {
        dialog.selectFile(Logic.CurrentFile);
    }
    if (!dialog.Execute()) {
        return false;
    }
    const TReportLogic::TSaveTarget target = TReportLogic::SaveTargetFor(dialog.FilterIndex());
    if (target == TReportLogic::stReport) {
        return WriteReportFile(dialog.FileName());
    }
    return exportTo(target, dialog.FileName());
}

bool TPrtImage::exportTo(TReportLogic::TSaveTarget Target, const QString& FileName)
{
    TWaitCursor wait;
    try {
        if (Target == TReportLogic::stCsv) {
            (void)ExportCSVFile(View(), FileName);
        } else {
            // The print layout renders by the file's extension: HTML here,
            // as the file is named.
            ShowDetailView(View(), QString(), FileName, paSave, 1, {}, View().GetTitle());
        }
    } catch (const Exception& e) {
        ShowMsgBox(QStringLiteral("Cannot Save"), QStringLiteral("File: ") + FileName + u'\r' + e.Message, mtError, 0,
                   mbOK);
        return false;
    }
    // Unlike WriteReportFile, this does not clear the view's changed mark: an export is no
    // substitute for the report file.
    Logic.Saved(Target, FileName);
    return true;
}

bool TPrtImage::PrintReport(QPrinter& Printer)
{
    if (!painter_ || busy_) {
        kest::beep();
        return false;
    }
    // The report names itself on the printer. It is printed only once the
    // printer has taken it whole: a file that could not be written is told
    // as every other window's print is, never as printed.
    if (RunPrintJob(Printer, this, QString(), [this](QPrinter& printer) { return printPages(printer); })
        != TPrintOutcome::Printed) {
        return false;
    }
    ShowMsgBox(QStringLiteral("Report Printed"), QStringLiteral("Report Printed"), mtInformation, 0, mbOK);
    // The printout has used the same Logic and painter as the preview, so a visible window is
    // drawn again, from page 1.
    if (isVisible()) {
        Refresh();
    }
    return true;
}

// Returns Cancelled when there is nothing to print or the user declines, Printed when the painter
// finished properly, and Failed otherwise. Both early returns come before the printer is changed,
// so they have nothing to put back.
TPrintOutcome TPrtImage::printPages(QPrinter& Printer)
{
    TPageMetrics metrics;
    bool printed = false;
    int leftOut = 0;
    {
        BusyGuard busy(busy_);
        if (!prepareRun(true, Printer, metrics)) {
            return TPrintOutcome::Cancelled;
        }
        const int pages = Logic.PageCount();
        if (TReportLogic::PrintNeedsConfirm(pages) &&
            ShowMsgBox(QStringLiteral("Confirm Print"), TReportLogic::ConfirmPrintText(pages), mtConfirmation, 0,
                       mbYes | mbNo) != kest::IdYes) {
            return TPrintOutcome::Cancelled;
        }
        const QString title = Settings.HeadFoot.Header.Blocks[1].Lines.value(0);
        Printer.setDocName(title.isEmpty() ? QStringLiteral("Kest Report") : QStringLiteral("Kest Report: ") + title);
        // The program's windows share one printer, so its full-page mode and layout are saved here
        // and restored after the job.
        const bool fullPage = Printer.fullPage();
        const QPageLayout layout = Printer.pageLayout();
        Printer.setPageOrientation(Settings.Portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
        // The metrics count from the paper's edge, so the painter's origin must lie there too and
        // not at the printable area. This and the orientation are set before the painter begins.
        Printer.setFullPage(true);
        QPainter painter;
        if (painter.begin(&Printer)) {
            TWaitCursor wait;
            painter_->MeasureColumns(metrics, &Printer);
            leftOut = painter_->LayoutColumns(metrics, &Printer);
            // A page widened for the columns is drawn smaller to fit the paper.
            painter.scale(fitScale_, fitScale_);
            // The pages go down the view a record after another: lookups
            // for the lines may be made for the records ahead in one go.
            View().SetWalksAhead(true);
            const auto walked = qScopeGuard([this] { View().SetWalksAhead(false); });
            for (int page = 1; page <= pages; ++page) {
                // The painter begins on the first sheet, so a new one is asked for only from page
                // 2 on; asking for page 1 as well would put out a blank sheet first.
                if (page > 1) {
                    Printer.newPage();
                }
                // Each page goes on from where the page before left the view.
                (void)painter_->DrawPage(painter, metrics, page, pages, true, page > 1);
            }
            // end() tells whether the painter closed properly. If begin failed, printed is still
            // false and the job counts as failed.
            printed = painter.end();
        }
        Printer.setFullPage(fullPage);
        Printer.setPageLayout(layout);
        // The preview measured at its own zoom; it measures again.
        painter_->ForgetWidths();
    }
    // Told after the printer has been restored and the busy flag released, so the box does not
    // hold up either.
    tellTooWide(leftOut);
    return printed ? TPrintOutcome::Printed : TPrintOutcome::Failed;
}

void TPrtImage::PrintClick()
{
    (void)PrintReport(Printer());
}

void TPrtImage::WMAppNotify(int Code)
{
    // Each code redoes what its change touches and ends in Refresh, except anRules, which only
    // renews labels and drops widths and leaves the page on screen until the next drawing.
    switch (Code) {
    case anColumns:
        if (crosstab_) {
            crosstabView_.SaveVisibleColumns();
        }
        // UpdateReportCaption reads the view's title lines, so they are brought into step with the
        // header's centre block before Refresh.
        View().TitleLines = Settings.HeadFoot.Header.Blocks[1].Lines;
        Refresh();
        break;
    case anSort:
        // True while at least one sort or filter is set, so removing the last of them switches the
        // ordered or filtered reading off again.
        View().SetSortOrFilter(!View().Sorts.isEmpty() || !(View().Filters.Count() == 0));
        Logic.ArmEmptyNotice();
        Refresh();
        break;
    case anCrosstab:
    case anFilter:
        Logic.ArmEmptyNotice();
        if (crosstab_) {
            // The earlier choice of columns belongs to the crosstab before the change, whose
            // columns need not exist in the new one, so it is dropped before the rebuild.
            crosstabView_.ClearVisibleColumns();
            rebuildCrosstab();
            // The rebuilt crosstab has new fields: an open dialog reads them again.
            RefillDataPropertiesFor(this);
        } else {
            View().SetSortOrFilter(!View().Sorts.isEmpty() || !(View().Filters.Count() == 0));
        }
        Refresh();
        break;
    case anRules:
        if (painter_) {
            // A crosstab takes its labels from the source it is built on, so the source is
            // relabelled rather than the result.
            takeLogLabels(crosstab_ ? crosstabView_.SourceDataSet() : list_);
            painter_->ForgetWidths();
        }
        break;
    default:
        Refresh();
        break;
    }
}

bool TPrtImage::eventFilter(QObject* Watched, QEvent* Event)
{
    // A click on the page switches between 100% and the whole page.
    if (Watched == PrintImage && Event->type() == QEvent::MouseButtonRelease && !page_.isNull()) {
        SetFitMode(!fitMode_);
        return true;
    }
    return TQuorForm::eventFilter(Watched, Event);
}

void TPrtImage::updateStatus()
{
    // Until a report has been set up there is no view to show, and only the general parts of the
    // status bar are updated.
    if (painter_ && View().Active()) {
        StatusPanel->SetTable(&View());
        // The record set the report's records come from, and who is logged in.
        if (programState().RecordSetCaptions && StatusPanel->RecordSetCaptions.isEmpty()) {
            StatusPanel->RecordSetCaptions = *programState().RecordSetCaptions;
        }
        // A crosstab's records come from its source, so the record set is looked up there.
        StatusPanel->SetCaptionIndex(GetRecordSetIndex(crosstab_ ? crosstabView_.SourceDataSet() : list_));
    }
    StatusPanel->UpdateRecordInfo();
    UpdateUserPanel(*this);
    UpdateCommands();
}

void TPrtImage::resizeEvent(QResizeEvent* Event)
{
    TQuorForm::resizeEvent(Event);
    UpdateUserPanel(*this);
    // Only the fitted page depends on the window's size; at 100 percent the scroll bars do the
    // work. A notice, a hidden window and a minimized one need no redraw.
    if (fitMode_ && isVisible() && !page_.isNull() && !isMinimized()) {
        RedrawCurrentPage();
    }
}

void TPrtImage::SetPrinterInfo()
{
    QPrinter& printer = Printer();
    // Qt falls back to PDF output when it has no usable printer, so that format is shown as no
    // printer.
    PrinterInfo->setText(printer.outputFormat() == QPrinter::PdfFormat ? NoPrinterCaption : printer.printerName());
}

bool TPrtImage::event(QEvent* event)
{
    // The shared printer may have been changed from another window, so its name is read again
    // whenever this one is shown or activated.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) {
        SetPrinterInfo();
    }
    // The event's type is compared first, which is what makes the static_cast below valid.
    if (event->type() == TAppNotifyEvent::type()) {
        WMAppNotify(static_cast<TAppNotifyEvent*>(event)->Code());
        return true;
    }
    return TQuorForm::event(event);
}

void TPrtImage::closeEvent(QCloseEvent* event)
{
    // The close would delete the window while a load, a paint or a print is still using it, so it
    // is refused until the run has ended.
    if (busy_) {
        kest::beep();
        event->ignore();
        return;
    }
    const int answer = ConfirmSaveChanges(View().GetViewChanged(), QStringLiteral("Report"), Logic.CurrentFile, true);
    // SaveClick runs only after a yes. MayClose then weighs the answer together with the outcome
    // of the save.
    const bool saved = answer == kest::IdYes && SaveClick(false);
    if (!TReportLogic::MayClose(answer, saved)) {
        event->ignore();
        return;
    }
    // The dialogs that belong to this report are closed only once the window is certain to go; a
    // refused close leaves them open.
    ReportProperties->close();
    CloseDataPropertiesFor(this);
    event->accept();
}

namespace kest::views {

TPrtImage* ShowReportDesigner(TFilterTable& Source, const QString& Title, TSpeedBtn* Button, bool Portrait, bool Design)
{
    // Keeps the caller's button pressed while the report is made and releases it on every way out.
    // The QPointer becomes null if the button is destroyed meanwhile, and a null Button is
    // allowed.
    struct Down {
        QPointer<TSpeedBtn> button;
        explicit Down(TSpeedBtn* b) : button(b)
        {
            if (button) {
                button->SetDown(true);
            }
        }
        ~Down()
        {
            if (button) {
                button->SetDown(false);
            }
        }
    } down(Button);
    auto* window = new TPrtImage();
    // Without Design the window served only for printing and is deleted even after success, so a
    // null result does not by itself mean failure.
    if (!window->SetUpReport(Source, Title, Portrait, Design) || !Design) {
        window->View().SetViewChanged(false);
        delete window;
        return nullptr;
    }
    return window;
}

QWidget* OpenReportFileWindow(const QString& FileName)
{
    // Made without a parent. On success the window deletes itself when it is closed; on failure it
    // was never shown and is deleted here.
    auto* window = new TPrtImage();
    if (!window->LoadReportFile(FileName)) {
        delete window;
        return nullptr;
    }
    return window;
}

void installReportWindows()
{
    // Other views reach the report windows through these two functions, so this has to run before
    // one of them asks for a report.
    auto& seams = kest::changeViewSeams();
    seams.OpenReportFile = [](const QString& FileName) { return OpenReportFileWindow(FileName); };
    seams.ShowReportDesigner = [](TFilterTable& View, const QString& Title, TSpeedBtn* Button, bool& Portrait,
                                  bool Design) -> QWidget* {
        return ShowReportDesigner(View, Title, Button, Portrait, Design);
    };
}

} // namespace kest::views
