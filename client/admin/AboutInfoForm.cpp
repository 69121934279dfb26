/*
 * Builds a tabbed dialog in which a single grid and a single button panel serve all the tabs. The
 * tab sheets start as empty shells; a tab change moves the shared widgets into the sheet now shown
 * and then fills the grid. Filling runs one way: TAboutInfoPages appends caption/value pairs to
 * rows_, and these are then copied into the grid line by line. The tab index doubles as the page
 * number, so the enum, the pages table and the tabs have to keep the same order.
 */
#include "AboutInfoForm.h"

#include "client/app/ClientSeams.h"
#include "client/app/WaitCursor.h"
#include "client/dialogs/ReadmeForm.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/grid/InfoGrid.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "platform/sys/Seams.h"
#include "platform/ui/Dialogs.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The values are tab indexes: ActiveUsersPage is 2, the third entry of pages and so the third tab.
enum Page { GeneralPage, DatabasePage, ActiveUsersPage, MaintenancePage };

struct PageInfo {
    const char* Caption;
    int HelpContext;
};

// In the order of Page. A further entry would also need its own case in fillPage, whose default
// fills the maintenance page, and a higher upper bound in the Help button's clamp.
constexpr PageInfo pages[] = {
    {" General ", 43}, {" Database ", 42}, {" Active Users", 40}, {" Maintenance ", 418}};

} // namespace

TAboutInfoForm::TAboutInfoForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutInfoForm"));
    setWindowTitle(QStringLiteral("System Information"));
    // A window of its own on the task bar.
    setWindowFlag(Qt::Window);
    setMinimumSize(545, 415);
    resize(545, 415);

    Notebook = new QTabWidget(this);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    for (const PageInfo& page : pages) {
        auto* sheet = new QWidget;
        auto* sheetLayout = new QHBoxLayout(sheet);
        sheetLayout->setContentsMargins(2, 2, 2, 2);
        Notebook->addTab(sheet, QString::fromLatin1(page.Caption));
    }

    // Created without a parent; the NotebookChange call that ends the constructor puts it into the
    // first sheet's layout, which gives it one.
    DataPane = new QWidget;
    DataPane->setObjectName(QStringLiteral("DataPane"));
    auto* paneLayout = new QVBoxLayout(DataPane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    InfoGrid = new TInfoGrid(DataPane);
    InfoGrid->setObjectName(QStringLiteral("InfoGrid"));
    paneLayout->addWidget(InfoGrid);
    // Lets eventFilter see the grid's resize events without a subclass of the grid.
    InfoGrid->installEventFilter(this);

    ButtonPanel = new QWidget;
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    auto* buttons = new QVBoxLayout(ButtonPanel);
    buttons->setContentsMargins(4, 0, 0, 3);
    auto makeButton = [this, buttons](const QString& name, const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, ButtonPanel);
        b->setObjectName(name);
        // The part before the bar is the tool tip and the part after it the status tip: "Set Up
        // People|Set up user registrations" gives one text to each. A hint without a bar is used
        // whole for both.
        b->setToolTip(hint.section(u'|', 0, 0));
        b->setStatusTip(hint.section(u'|', -1));
        buttons->addWidget(b);
        return b;
    };
    RefreshButton = makeButton(QStringLiteral("RefreshButton"), QStringLiteral("Refresh"),
                               QStringLiteral("Updates the display with the latest information"));
    PeopleButton = makeButton(QStringLiteral("PeopleButton"), QStringLiteral("People"),
                              QStringLiteral("Set Up People|Set up user registrations"));
    DatabaseUtilBtn = makeButton(QStringLiteral("DatabaseUtilBtn"), QStringLiteral(" DB Utility"),
                                 QStringLiteral("Opens the Database Utility"));
    buttons->addStretch(1);

    ReadmeButton = new QPushButton(QStringLiteral(" Show Readme"), this);
    ReadmeButton->setObjectName(QStringLiteral("ReadmeButton"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    HelpBtn = new QPushButton(QStringLiteral("Help"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ReadmeButton);
    bottom->addStretch(1);
    bottom->addWidget(OKBtn);
    bottom->addWidget(HelpBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Notebook, 1);
    layout->addLayout(bottom);

    // Connected only now because adding the first tab already emits currentChanged, at a time when
    // the grid and the panel did not exist yet. The first page is therefore filled by the direct
    // call below.
    connect(Notebook, &QTabWidget::currentChanged, this, [this] { NotebookChange(); });
    connect(RefreshButton, &QPushButton::clicked, this, &TAboutInfoForm::Refresh);
    connect(PeopleButton, &QPushButton::clicked, this, [this] {
        // Closing comes first, so the dialog is hidden by the time the lookup editor opens.
        // accept() does not destroy the form, so the rest of the handler may still run.
        accept();
        if (const auto& open = kest::clientSeams().OpenLookupEditor) {
            open(tblPeople, QString());
        }
    });
    connect(DatabaseUtilBtn, &QPushButton::clicked, this, [] { RunDatabaseUtility(1, QString()); });
    connect(ReadmeButton, &QPushButton::clicked, this, [] { ShowReadme(false); });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    // currentIndex() is -1 when no tab is current; the clamp keeps the index within the four
    // entries of pages.
    connect(HelpBtn, &QPushButton::clicked, this,
            [this] { ShowWhatsThisHelp(pages[std::clamp(Notebook->currentIndex(), 0, 3)].HelpContext); });
    NotebookChange();
}

void TAboutInfoForm::NotebookChange()
{
    const TWaitCursor wait;
    const int page = Notebook->currentIndex();
    QWidget* sheet = Notebook->widget(page);
    // The cast holds because the constructor gives every sheet a QHBoxLayout.
    auto* sheetLayout = static_cast<QHBoxLayout*>(sheet->layout());
    DataPane->hide();
    // Adding the pane to this layout also takes it out of the sheet it was on. The pane goes in
    // before the button panel, which keeps the buttons to the right of the grid.
    sheetLayout->addWidget(DataPane, 1);
    const bool withButtons = page == ActiveUsersPage || page == MaintenancePage;
    if (withButtons) {
        sheetLayout->addWidget(ButtonPanel);
        // People needs the OpenLookupEditor hook; where none is set the button is not offered at
        // all. DB Utility, by contrast, stays visible on its page and is only greyed when the
        // permission level is 0 or less.
        PeopleButton->setVisible(page == ActiveUsersPage && kest::clientSeams().OpenLookupEditor != nullptr);
        DatabaseUtilBtn->setVisible(page == MaintenancePage);
        ButtonPanel->show();
    } else {
        ButtonPanel->hide();
    }
    DataPane->show();
    fillPage(page);
    DatabaseUtilBtn->setEnabled(TAboutInfoPages::CanRunDatabaseUtility());
}

bool TAboutInfoForm::eventFilter(QObject* watched, QEvent* event)
{
    // The value column takes the width the grid has once it is laid out.
    if (watched == InfoGrid && event->type() == QEvent::Resize) {
        InfoGrid->SizeColumns(false);
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutInfoForm::Refresh()
{
    fillPage(Notebook->currentIndex());
}

void TAboutInfoForm::fillPage(int Page)
{
    if (programState().SystemSettings) {
        programState().SystemSettings->UpdateFile();
    }
    // The fill methods only append, so without this the previous page's rows would stay on top.
    rows_.clear();
    switch (Page) {
    case GeneralPage:
        TAboutInfoPages::FillGeneralPage(rows_);
        break;
    case DatabasePage:
        TAboutInfoPages::FillDatabasePage(rows_);
        break;
    case ActiveUsersPage:
        TAboutInfoPages::FillActiveUsersPage(rows_);
        break;
    default:
        TAboutInfoPages::FillMaintenancePage(rows_, kest::now());
        break;
    }
    InfoGrid->ClearLines();
    for (const auto& [caption, value] : std::as_const(rows_)) {
        // Only a row with both texts empty is a blank line. A row with just the caption empty
        // continues the one above it, such as the age under a backup date, and goes through
        // AddLine.
        if (caption.isEmpty() && value.isEmpty()) {
            InfoGrid->AddBlankLine();
        } else {
            InfoGrid->AddLine(caption, value);
        }
    }
    // New lines alone bring no resize event, so the columns are sized here as well as in
    // eventFilter.
    InfoGrid->SizeColumns(false);
}

void ShowSystemInformation()
{
    TAboutInfoForm form;
    kest::execDialog(form);
}
