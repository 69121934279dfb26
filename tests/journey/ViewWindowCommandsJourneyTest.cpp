// The list, crosstab and report windows' menus, tool bar and status bar as
// a user finds them: opened from the main window's "Open Requests" tab, each
// names the record set its rows come from and the logged-in user, lays out
// its menus and buttons with their shortcuts and hints, and opens each Data
// Properties page from its button.

#include "JourneyClient.h"

#include "controls/bars/ButtonPanel.h"
#include "controls/bars/KestStatusPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "data/settings/Globals.h"
#include "tests/support/ScriptedDialogs.h"
#include "views/lists/CrossTabForm.h"
#include "views/reports/PrtImage.h"

#include <QMenuBar>

#include <span>

namespace kest::test {
namespace {

// Clicks the Data Properties button Name of Window; the page the dialog
// opened on (-1 when it did not open for Window). The dialog is cancelled.
int clickDataButton(QWidget& window, const char* name)
{
    // The lookup goes by object name, not by caption, and through nested children, so the button
    // may sit on any bar inside the window. A disabled button counts as a failure too, because a
    // click on it would do nothing and the -1 would then hide the reason.
    auto* button = window.findChild<TSpeedBtn*>(QLatin1String(name));
    if (button == nullptr || !button->isEnabled()) {
        ADD_FAILURE() << name << " is missing or disabled";
        return -1;
    }
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    // The dialog is reached through a global accessor rather than from the window, so its presence
    // alone proves little. It must also be visible and have this window as OwnerForm; otherwise a
    // dialog opened for another window would be taken for the answer.
    TDataPropForm* dialog = ::DataPropForm();
    if (dialog == nullptr || !dialog->isVisible() || dialog->OwnerForm != &window) {
        return -1;
    }
    // The page is read while the dialog is still open. The cancel below then leaves the next call
    // to start without it, which matters to the tests that click several data buttons in a row.
    const int page = dialog->NoteBook->currentIndex();
    QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
    QApplication::processEvents();
    return page;
}

// The menu bar's captions, in order.
QStringList barCaptions(QMainWindow& window)
{
    QStringList captions;
    // The texts keep their accelerator marks, so the expected lists must be written as "&File" or
    // "F&ormat", and a moved accelerator shows up as a difference.
    for (const QAction* menu : window.menuBar()->actions()) {
        captions << menu->text();
    }
    return captions;
}

// The menu of the bar captioned Caption (accelerator included), or null.
QMenu* barMenu(QMainWindow& window, const QString& caption)
{
    for (QAction* menu : window.menuBar()->actions()) {
        // The comparison is exact: "&Data" finds the menu and "Data" does not. The result is also
        // null when the entry exists but has no menu attached.
        if (menu->text() == caption) {
            return menu->menu();
        }
    }
    return nullptr;
}

// The captions a menu shows, in order; "-" for a separator.
QStringList shownCaptions(QMenu& menu)
{
    // The menu brings its items up to date as it opens.
    emit menu.aboutToShow();
    // Hidden items leave no trace, and a hidden separator gives no "-". A menu of New, a hidden
    // item, a visible separator and Close therefore reads as New, "-", Close.
    QStringList captions;
    for (const QAction* item : menu.actions()) {
        if (item->isVisible()) {
            captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
        }
    }
    return captions;
}

using MenuItems = std::pair<const char*, QStringList>;

// Each menu of the bar, by caption, shows the items given (as shownCaptions
// gives them).
void expectMenus(QMainWindow& window, std::span<const MenuItems> menus)
{
    // A menu missing from the bar ends this helper at once, but not the test that called it; that
    // is why the callers wrap the call in ASSERT_NO_FATAL_FAILURE. A menu with wrong items is
    // reported and the loop goes on to the next one.
    for (const auto& [caption, items] : menus) {
        QMenu* menu = barMenu(window, QLatin1String(caption));
        ASSERT_NE(menu, nullptr) << caption;
        EXPECT_EQ(shownCaptions(*menu), items) << caption;
    }
}

// The item of Window's menus captioned Caption, or null.
QAction* menuItem(QMainWindow& window, const QString& caption)
{
    for (QAction* menu : window.menuBar()->actions()) {
        // Only the items directly inside a bar menu are searched; those of a submenu are not. The
        // first match in bar order wins, hidden items included. No aboutToShow is sent, so the
        // enabled and checked states are those of the last update. A bar entry without a menu
        // yields an empty list and is passed over.
        for (QAction* item : menu->menu() ? menu->menu()->actions() : QList<QAction*>()) {
            if (item->text() == caption) {
                return item;
            }
        }
    }
    return nullptr;
}

// The tool bar's buttons, left to right, by name.
QStringList toolButtons(QWidget& window)
{
    QStringList names;
    auto* panel = window.findChild<TButtonPanel*>(QStringLiteral("ToolPanel"));
    if (panel == nullptr) {
        return names;
    }
    // A bar narrower than its row shows the rest as its right shift button scrolls it.
    TSpeedBtn* shift = panel->RightShiftButton();
    // Each pass collects first and scrolls afterwards, so the buttons in view at the start are
    // read before anything moves. The bound ends the loop even if the shift button stays enabled:
    // a panel with 20 buttons gets at most 21 passes.
    for (int clicks = 0; clicks <= panel->Buttons().size(); ++clicks) {
        for (QWidget* button : panel->Buttons()) {
            // Buttons that stay in view between two scroll steps come up again, and the contains
            // check keeps each name at its first place. Names newly brought in from the right are
            // appended, which keeps the left to right order.
            if (!button->isHidden() && !names.contains(button->objectName())) {
                names << button->objectName();
            }
        }
        // Without a usable shift button there is nothing further to scroll to. A bar wide enough
        // for its whole row leaves here after the first pass.
        if (shift == nullptr || shift->isHidden() || !shift->isEnabled()) {
            break;
        }
        QTest::mouseClick(shift, Qt::LeftButton);
    }
    panel->ResetButtons();
    return names;
}

// One expected pair of hints, with the key to find its owner. The entries are filled by position
// and both hints are strings, so swapping tip and status here would still compile while every
// table below was read the wrong way round.
struct Hint {
    const char* caption;   // a menu item's caption, or a button's name
    QString tip;
    QString status;
};

// Each key is tried as a menu caption first and as a button's object name second. Menu captions
// must carry their "&" and dots, as in "&Save...", which keeps them apart from names such as
// "saveButton". An unknown key is reported and the remaining hints are still checked, unlike in
// expectShortcuts.
void expectHints(QMainWindow& window, const QList<Hint>& hints)
{
    for (const Hint& h : hints) {
        const QString name = QLatin1String(h.caption);
        if (QAction* item = menuItem(window, name)) {
            EXPECT_EQ(item->toolTip(), h.tip) << h.caption;
            EXPECT_EQ(item->statusTip(), h.status) << h.caption;
        } else if (auto* button = window.findChild<TSpeedBtn*>(name)) {
            EXPECT_EQ(button->toolTip(), h.tip) << h.caption;
            EXPECT_EQ(button->statusTip(), h.status) << h.caption;
        } else {
            ADD_FAILURE() << "no item or button " << h.caption;
        }
    }
}

// The shortcut of each item, by caption.
void expectShortcuts(QMainWindow& window, const QList<std::pair<const char*, QKeySequence>>& shortcuts)
{
    for (const auto& [caption, keys] : shortcuts) {
        QAction* item = menuItem(window, QLatin1String(caption));
        // A missing item ends the helper, so the shortcuts listed after it go unchecked. The test
        // is marked as failed but continues after the call.
        ASSERT_NE(item, nullptr) << caption;
        EXPECT_EQ(item->shortcut(), keys) << caption;
    }
}

// The stretch of buttons that the list and the crosstab have in common. It is spliced into their
// expected rows, which are compared whole, so order and letter case both count. The report has no
// page buttons and spells out its own four names instead.
const QStringList RecordButtons = {"btnFirst", "BtnPriorPage", "BtnPrior", "BtnNext", "BtnNextPage", "BtnLast"};

// The common start of the tests below: a client and the main window it opens. main stays null when
// the client is not available or its start gives no window, so a test checks available() first and
// main next. The struct never deletes main.
struct OpenRequests {
    OpenRequests() : client(12)
    {
        if (client.available()) {
            // The user's names are written before start(), so that they are already in the table
            // when the program logs in. The tests then expect "Terry Tester" as the full name, in
            // the program state and on the status bars.
            client.exec([] { return QStringLiteral("update %1 set %2 = 'Terry', %3 = 'Tester' where %4 = 'TESTER'")
                                 .arg(tblPeople, fld_First_Name, fld_Last_Name, fld_Name); });
            main = client.start();
        }
    }
    JourneyClient client;
    TPevForm* main = nullptr;
};

// The list and the crosstab are both TCrossTabForm windows, so one loop runs the same checks on
// each, opened from its own button on the main window.
TEST(ViewWindowCommands, ListAndCrosstabNameTheirRecordSetAndTheUser)
{
    OpenRequests open;
    ASSERT_TRUE(open.client.available());
    ASSERT_NE(open.main, nullptr);
    // The loop compares the info panel with this same field. Pinning it to a literal first keeps
    // two empty or equally wrong names from passing as a match.
    ASSERT_EQ(programState().LoginInfo.FullName, QStringLiteral("Terry Tester"));
    for (const char* button : {"ListButton", "CrosstabButton"}) {
        TCrossTabForm* window = openByButton(*open.main, QLatin1String(button));
        ASSERT_NE(window, nullptr) << button;
        EXPECT_EQ(window->StatusPanel->CaptionPanel()->Text(), QStringLiteral("All Open")) << button;
        EXPECT_EQ(window->StatusPanel->GetInfoPanel()->Text(), programState().LoginInfo.FullName) << button;
        // The view is marked unchanged before its window is deleted. The other tests close their
        // windows in the same order.
        window->View().SetViewChanged(false);
        delete window;
    }
}

// Menus are checked first, then shortcuts, the tool bar toggle, the button row, the hints and last
// the state of Save. The order matters because several helpers read items without bringing them up
// to date.
TEST(ViewWindowCommands, TheListsMenusAndButtonsAreLaidOutAsTheUserExpects)
{
    OpenRequests open;
    ASSERT_TRUE(open.client.available());
    ASSERT_NE(open.main, nullptr);
    TCrossTabForm* list = openByButton(*open.main, QStringLiteral("ListButton"));
    ASSERT_NE(list, nullptr);

    EXPECT_EQ(barCaptions(*list), QStringList({"&File", "&View", "F&ormat", "&Tools", "&Data", "&Window", "&Help"}));
    // Window and Help are in the bar's captions above but have no entry here, so their items are
    // not compared.
    const MenuItems menus[] = {
        {"&File",
         {"&New Work Request...", "Open &WorkRequest...", "-", "&View Detail...", "View All Deta&il...", "-",
          "&Open...", "&Save...", "Save &As...", "-", "Printer Set&up...", "P&rint Work Request",
          "&Print Default Report", "-", "Sen&d...", "-", "&Close"}},
        {"&View", {"&Toolbar", "Status &Bar", "-", "&Large Buttons", "-", "&Refresh", "Reloa&d"}},
        {"F&ormat",
         {"&Font...", "&Bold Font", "-", "&Set Title", "-", "&Row Lines", "&Column Lines", "-", "&Autosize Columns",
          "Fit &Width"}},
        {"&Tools",
         {"&Crosstab...", "&Report...", "Char&t...", "-", "&Find...", "-", "&Project Tree...", "Change &History...",
          "-", "&Options..."}},
        {"&Data", {"&Sort...", "&Filter...", "&Columns...", "&Records..."}},
    };
    // Besides comparing, this sends aboutToShow to each listed menu. The shortcut and hint checks
    // further down look items up without sending it.
    ASSERT_NO_FATAL_FAILURE(expectMenus(*list, menus));
    expectShortcuts(*list, {{"&New Work Request...", QKeySequence(Qt::CTRL | Qt::Key_N)},
                            {"Open &WorkRequest...", QKeySequence(Qt::CTRL | Qt::Key_W)},
                            {"&View Detail...", QKeySequence(Qt::CTRL | Qt::Key_D)},
                            {"&Open...", QKeySequence(Qt::CTRL | Qt::Key_O)},
                            {"&Save...", QKeySequence(Qt::CTRL | Qt::Key_S)},
                            {"&Print Default Report", QKeySequence(Qt::CTRL | Qt::Key_P)},
                            {"&Close", QKeySequence(Qt::ALT | Qt::Key_F4)},
                            {"&Refresh", QKeySequence(Qt::Key_F5)}});
    // The View menu's bar items show and hide their bars.
    QAction* toolBar = menuItem(*list, QStringLiteral("&Toolbar"));
    ASSERT_NE(toolBar, nullptr);
    // The toggle below relies on this start: the bar is shown and its item checked, so the first
    // click hides the bar and the second brings it back.
    EXPECT_TRUE(toolBar->isChecked());
    // clickMenuItem is given the caption without its accelerator, "Toolbar", while menuItem and
    // barMenu need it as "&Toolbar" and "&View".
    clickMenuItem(*barMenu(*list, QStringLiteral("&View")), QStringLiteral("Toolbar"));
    EXPECT_TRUE(list->ToolPanel->isHidden());
    clickMenuItem(*barMenu(*list, QStringLiteral("&View")), QStringLiteral("Toolbar"));
    EXPECT_FALSE(list->ToolPanel->isHidden());

    // The row is compared as a whole: 15 names, the 6 record buttons and 2 more make 23, so an
    // added, missing or moved button fails. The bar has been shown again by this point.
    EXPECT_EQ(toolButtons(*list),
              QStringList({"NewButton", "DetailsButton", "DetailButton", "FindBtn", "TreeButton", "OpenButton",
                           "saveButton", "PrintButton", "ReportButton", "SortButton", "FilterButton", "ColsButton",
                           "RecsButton", "RefreshButton", "SizeButton"}) +
                  RecordButtons + QStringList({"CrosstabButton", "ChartButton"}));
    expectHints(*list, {{"&Save...", "Save List", "Saves the List to a file"},
                        {"saveButton", "Save List", "Saves the List to a file"},
                        {"Save &As...", "Save List As", "Save to a List, CSV (Comma delimited), or HTML file"},
                        {"OpenButton", "Open File", "Opens a List, Crosstab, Chart, or Report file"},
                        {"&Sort...", "Sort", "Modifies the order of the items by sorting"},
                        {"RecsButton", "Records", "Selects the initial set of items before filters are applied"},
                        {"&Close", "Close", "Closes this window"}});
    // Save in the menu waits for a change; the button saves a new list any time.
    emit barMenu(*list, QStringLiteral("&File"))->aboutToShow();
    // The signal above has to come first, since menuItem would otherwise return the item with
    // whatever state it had before.
    EXPECT_FALSE(menuItem(*list, QStringLiteral("&Save..."))->isEnabled());
    EXPECT_TRUE(list->findChild<TSpeedBtn*>(QStringLiteral("saveButton"))->isEnabled());
    list->View().SetViewChanged(false);
    delete list;
}

// Follows the list's test, with the crosstab's own differences: no commands for new requests, a
// "&List..." tool, and "&Table..." at the end of the Data menu. Format appears in the bar's
// captions, but its items are not compared here.
TEST(ViewWindowCommands, TheCrosstabsMenusAndButtonsAreLaidOutAsTheUserExpects)
{
    OpenRequests open;
    ASSERT_TRUE(open.client.available());
    ASSERT_NE(open.main, nullptr);
    TCrossTabForm* crosstab = openByButton(*open.main, QStringLiteral("CrosstabButton"));
    ASSERT_NE(crosstab, nullptr);

    EXPECT_EQ(barCaptions(*crosstab),
              QStringList({"&File", "&View", "F&ormat", "&Tools", "&Data", "&Window", "&Help"}));
    const MenuItems menus[] = {
        {"&File",
         {"&View Detail...", "View All Deta&il...", "-", "&Open...", "&Save...", "Save &As...", "-",
          "Printer Set&up...", "&Print Default Report", "-", "Sen&d...", "-", "&Close"}},
        {"&View", {"&Toolbar", "Status &Bar", "-", "&Large Buttons", "-", "&Refresh"}},
        {"&Tools", {"&List...", "&Report...", "Char&t...", "-", "&Options..."}},
        {"&Data", {"&Sort...", "&Filter...", "&Columns...", "&Records...", "&Table..."}},
    };
    ASSERT_NO_FATAL_FAILURE(expectMenus(*crosstab, menus));
    // Here 13 names, the 6 record buttons and the chart button make 20. PropertiesButton stands
    // after RecsButton, just as "&Table..." follows "&Records..." in the Data menu.
    EXPECT_EQ(toolButtons(*crosstab),
              QStringList({"OpenViewButton", "DetailButton", "OpenButton", "saveButton", "PrintButton", "ReportButton",
                           "SortButton", "FilterButton", "ColsButton", "RecsButton", "PropertiesButton",
                           "RefreshButton", "SizeButton"}) +
                  RecordButtons + QStringList({"ChartButton"}));
    // The object name and the words on the button differ: code finds it as OpenViewButton, the
    // user reads "Cell List". The hints below must agree with those of the "&List..." item.
    auto* cellList = crosstab->findChild<TSpeedBtn*>(QStringLiteral("OpenViewButton"));
    ASSERT_NE(cellList, nullptr);
    EXPECT_EQ(cellList->ButtonCaption(), QStringLiteral("Cell List"));
    expectHints(*crosstab,
                {{"&Save...", "Save Crosstab", "Saves the Crosstab to a file"},
                 {"saveButton", "Save Crosstab", "Saves the Crosstab to a file"},
                 {"Save &As...", "Save Crosstab As", "Save to a Crosstab or CSV (Comma delimited) file"},
                 {"OpenViewButton", "Open Cell List", "Opens the list for the current cell"},
                 {"&List...", "Open Cell List", "Opens the list for the current cell"},
                 {"&View Detail...", "Open Cell Detail", "Shows the Work Request detail for the current cell"},
                 {"&Table...", "Table Properties", "Defines the Data Table row, column and calculation"}});
    // Details1 is reached through its member because its text has no accelerator, so it is a
    // different caption from the "&List..." looked up above. Both must give the same status text.
    EXPECT_EQ(crosstab->Details1->text(), QStringLiteral("List..."));
    EXPECT_EQ(crosstab->Details1->statusTip(), QStringLiteral("Opens the list for the current cell"));
    crosstab->View().SetViewChanged(false);
    delete crosstab;
}

TEST(ViewWindowCommands, TheDataButtonsOpenTheirDataPropertiesPages)
{
    OpenRequests open;
    ASSERT_TRUE(open.client.available());
    ASSERT_NE(open.main, nullptr);
    // The numbers are compared with the current tab index of the dialog's notebook, so the page
    // constants have to follow the order of its tabs.
    const std::pair<const char*, int> pages[] = {{"SortButton", TDataPropLogic::SortPage},
                                                 {"FilterButton", TDataPropLogic::FilterPage},
                                                 {"ColsButton", TDataPropLogic::ColsPage},
                                                 {"RecsButton", TDataPropLogic::RecPage},
                                                 {"PropertiesButton", TDataPropLogic::TabDefPage}};
    for (const char* opener : {"ListButton", "CrosstabButton"}) {
        TCrossTabForm* window = openByButton(*open.main, QLatin1String(opener));
        ASSERT_NE(window, nullptr) << opener;
        // The window's type cannot tell the two apart, so the logic is asked whether this one is a
        // list.
        const bool list = window->Logic.IsList();
        for (const auto& [name, page] : pages) {
            // On a list the button must not exist at all. The case is handled here because
            // clickDataButton reports a missing button as a failure.
            if (list && page == TDataPropLogic::TabDefPage) {
                EXPECT_EQ(window->findChild<TSpeedBtn*>(QLatin1String(name)), nullptr) << "a list has no Table button";
                continue;
            }
            EXPECT_EQ(clickDataButton(*window, name), page) << opener << " " << name;
        }
        window->View().SetViewChanged(false);
        delete window;
    }
}

// The report is a TPrtImage, not a TCrossTabForm, so openByButton is told the type. Its bar has an
// extra Page menu between Data and Window.
TEST(ViewWindowCommands, TheReportsMenusButtonsAndStatusBarAreLaidOutAsTheUserExpects)
{
    OpenRequests open;
    ASSERT_TRUE(open.client.available());
    ASSERT_NE(open.main, nullptr);
    // The boxes are scripted before the report opens, so that a message box raised on the way gets
    // its answer instead of waiting for a user. The object lives to the end of the test and so
    // covers the closing too.
    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(1);
    auto* report = openByButton<TPrtImage>(*open.main, QStringLiteral("ReportDesignButton"));
    ASSERT_NE(report, nullptr);

    EXPECT_EQ(report->StatusPanel->CaptionPanel()->Text(), QStringLiteral("All Open"));
    EXPECT_EQ(report->StatusPanel->GetInfoPanel()->Text(), QStringLiteral("Terry Tester"));
    EXPECT_EQ(barCaptions(*report),
              QStringList({"&File", "&View", "F&ormat", "&Tools", "&Data", "&Page", "&Window", "&Help"}));
    const MenuItems menus[] = {
        {"&File",
         {"&Open...", "&Save...", "Save &As...", "-", "Printer Set&up...", "&Print", "Sen&d...", "-", "&Close"}},
        {"&View", {"&Page Status Bar", "&Zoom", "-", "&Refresh"}},
        {"F&ormat", {"&Default Format", "-", "&Orientation", "&Justification", "-", "&Report Properties..."}},
        {"&Tools", {"Char&t...", "-", "&Options..."}},
        {"&Data", {"&Sort...", "&Filter...", "&Columns...", "&Records..."}},
        {"&Page", {"&First", "&Prior", "&Next", "&Last"}},
    };
    ASSERT_NO_FATAL_FAILURE(expectMenus(*report, menus));
    // These menus hang one level below the bar, where barMenu and menuItem do not look, so they
    // are found by object name.
    const std::pair<const char*, QStringList> subMenus[] = {{"Zoom1", {"&100%", "&Fit Page"}},
                                                            {"Orientation1", {"&Portrait", "&Landscape"}},
                                                            {"Justification1", {"L&eft", "&Center"}}};
    for (const auto& [name, items] : subMenus) {
        auto* menu = report->findChild<QMenu*>(QLatin1String(name));
        ASSERT_NE(menu, nullptr) << name;
        EXPECT_EQ(shownCaptions(*menu), items) << name;
    }
    expectShortcuts(*report, {{"&Open...", QKeySequence(Qt::CTRL | Qt::Key_O)},
                              {"&Save...", QKeySequence(Qt::CTRL | Qt::Key_S)},
                              {"&Print", QKeySequence(Qt::CTRL | Qt::Key_P)},
                              {"&Close", QKeySequence(Qt::ALT | Qt::Key_F4)},
                              {"&Refresh", QKeySequence(Qt::Key_F5)}});
    expectHints(*report, {{"&Save...", "Save Report", "Saves the report to a file"},
                          {"Save &As...", "Save Report", "Saves the report to a file with a new name"},
                          {"&Refresh", "Refresh Report", "Refreshes the report image"},
                          {"RefreshButton", "Refresh Report", "Refreshes the report image"},
                          {"FitButton", "Zoom to Fit", "Sets the zoom to fit in window"},
                          {"CenterButton", "Justify Page Center", "Moves the report to the page center"},
                          {"Char&t...", "Open Chart", "Charts summary data for trend analysis"}});
    EXPECT_EQ(toolButtons(*report),
              QStringList({"OpenButton", "SaveButton", "PrintButton", "RefreshButton", "Zoom100Button", "FitButton",
                           "btnFirst", "BtnPrior", "BtnNext", "BtnLast", "PortraitButton", "LandscapeButton",
                           "LeftButton", "CenterButton", "PropsButton", "SortButton", "FilterButton", "ColsButton",
                           "RecsButton", "ChartButton"}));
    // The Fit button zooms as its item does, and shows its zoom pressed.
    auto* fit = report->findChild<TSpeedBtn*>(QStringLiteral("FitButton"));
    ASSERT_NE(fit, nullptr);
    QTest::mouseClick(fit, Qt::LeftButton);
    // The mode and both buttons are checked together: Fit must be pressed and 100% released, since
    // the two stand for alternative zooms.
    EXPECT_TRUE(report->FitMode());
    EXPECT_TRUE(fit->Down());
    EXPECT_FALSE(report->findChild<TSpeedBtn*>(QStringLiteral("Zoom100Button"))->Down());
    EXPECT_EQ(clickDataButton(*report, "SortButton"), TDataPropLogic::SortPage);
    EXPECT_EQ(clickDataButton(*report, "RecsButton"), TDataPropLogic::RecPage);
    report->View().SetViewChanged(false);
    delete report;
}

// A report opened from a crosstab, rather than from the main window, also offers the table
// definition: "&Table..." ends its Data menu, which the plain report's menu lacks.
TEST(ViewWindowCommands, ACrosstabsReportNamesItsRecordSetAndEditsItsTable)
{
    OpenRequests open;
    ASSERT_TRUE(open.client.available());
    ASSERT_NE(open.main, nullptr);
    TCrossTabForm* crosstab = openByButton(*open.main, QStringLiteral("CrosstabButton"));
    ASSERT_NE(crosstab, nullptr);
    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(1);
    auto* report = openByButton<TPrtImage>(*crosstab, QStringLiteral("ReportButton"));
    ASSERT_NE(report, nullptr);
    // The table checks below make sense only for a crosstab's report, so the test stops here if
    // the report does not see itself as one.
    ASSERT_TRUE(report->IsCrosstab());
    EXPECT_EQ(report->StatusPanel->CaptionPanel()->Text(), QStringLiteral("All Open"));
    EXPECT_EQ(report->StatusPanel->GetInfoPanel()->Text(), QStringLiteral("Terry Tester"));
    QMenu* data = barMenu(*report, QStringLiteral("&Data"));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(shownCaptions(*data), QStringList({"&Sort...", "&Filter...", "&Columns...", "&Records...", "&Table..."}));
    // The button is called TableButton here and PropertiesButton on the crosstab window, yet both
    // must open the same page.
    EXPECT_EQ(clickDataButton(*report, "TableButton"), TDataPropLogic::TabDefPage);
    report->View().SetViewChanged(false);
    // The report goes first, while the crosstab it was opened from still exists.
    delete report;
    crosstab->View().SetViewChanged(false);
    delete crosstab;
}

} // namespace
} // namespace kest::test
