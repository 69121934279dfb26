// The main window's menus and tool buttons as a user finds them: the menu
// bar's layout, the Format menu acting on the grid, the People, Tables and
// Rules buttons opening their editors, the six record buttons moving
// through the grid, and the hidden item that opens one more detail window.

#include "JourneyClient.h"

#include "client/admin/RulesForm.h"
#include "client/detail/ProbForm.h"
#include "client/lookups/LookupForm.h"
#include "controls/bars/SpeedBtn.h"
#include "data/tables/QuorTableCache.h"

#include <QMenuBar>

namespace kest::test {
namespace {

// Each test builds its own JourneyClient, checks that it is available and only then starts the
// main window, so no test takes over a window another one left. Menus and buttons are mostly found
// by object name, then clicked or triggered, and the result is read back from the grid, the
// actions or the open windows. The template below supplies that last view: the tests for editors
// and detail windows compare its list with the count they expect. Pointers are asserted non-null
// before the lines that dereference them.
template <class Window>
QList<Window*> shownWindows()
{
    QList<Window*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // The application also lists windows that are hidden but still alive, so type alone is not
        // enough: an editor that a test has hidden must not count as open.
        if (auto* window = qobject_cast<Window*>(w); window != nullptr && window->isVisible()) {
            windows << window;
        }
    }
    return windows;
}

// The captions a menu shows, in order; "-" for a separator.
QStringList shownCaptions(const QMenu& menu)
{
    QStringList captions;
    for (const QAction* item : menu.actions()) {
        // A hidden item is left out altogether, so the expected lists name only what a user can
        // see.
        if (item->isVisible()) {
            captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
        }
    }
    return captions;
}

TSpeedBtn* toolButton(TPevForm& main, const char* name)
{
    // A missing button is recorded here but null is still returned, since a fatal assertion needs
    // a function returning void. Callers must therefore check the pointer before clicking.
    auto* button = main.findChild<TSpeedBtn*>(QLatin1String(name));
    EXPECT_NE(button, nullptr) << name;
    return button;
}

TEST(MainWindowCommands, TheMenuBarIsLaidOutAsTheUserExpects)
{
    JourneyClient client(3);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);

    QStringList bar;
    for (const QAction* menu : main->menuBar()->actions()) {
        bar << menu->text();
    }
    // Captions are compared with their "&" marks, so moving a mnemonic, as in "F&ormat", fails
    // just as a changed order does.
    EXPECT_EQ(bar, QStringList({"&File", "&View", "F&ormat", "&Tools", "&Data", "&Admin", "&Window", "&Help"}));

    // Each row pairs a menu's object name with its whole list of captions, so an added, dropped or
    // moved item or separator fails the row.
    const std::pair<const char*, QStringList> menus[] = {
        {"File1",
         {"&New Work Request...", "Open &Work Request...", "-", "&View Detail...", "View All Deta&il...", "-",
          "&Open...", "&Save As...", "-", "Printer Set&up...", "P&rint Work Request", "&Print Default Report", "-",
          "Sen&d...", "-", "&Log In...", "E&xit"}},
        {"View1", {"&Toolbar", "Status &Bar", "&Large Buttons", "-", "&Refresh", "Reloa&d"}},
        {"Format1",
         {"&Font...", "&Bold Font", "-", "&Row Lines", "&Column Lines", "-", "&Autosize Columns", "Fit &Width", "-",
          "Ta&bs"}},
        {"Tools1",
         {"&List...", "&Crosstab...", "&Report...", "Char&t...", "-", "&Find...", "&Project Tree...",
          "Change &History...", "-", "&Options..."}},
        {"Data1", {"&Sort...", "&Filter...", "&Columns...", "&Records..."}},
    };
    for (const auto& [name, captions] : menus) {
        auto* menu = main->findChild<QMenu*>(QLatin1String(name));
        ASSERT_NE(menu, nullptr) << name;
        EXPECT_EQ(shownCaptions(*menu), captions) << name;
    }
    const std::pair<const char*, QKeySequence> shortcuts[] = {
        {"NewRequest1", QKeySequence(Qt::CTRL | Qt::Key_N)},  {"OpenRequest1", QKeySequence(Qt::CTRL | Qt::Key_W)},
        {"ViewDetail1", QKeySequence(Qt::CTRL | Qt::Key_D)},  {"OpenView1", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"SaveAs1", QKeySequence(Qt::CTRL | Qt::Key_S)},      {"PrintReport1", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"Login1", QKeySequence(Qt::CTRL | Qt::Key_L)},       {"Exit1", QKeySequence(Qt::ALT | Qt::Key_F4)},
        {"Refresh1", QKeySequence(Qt::Key_F5)},
    };
    for (const auto& [name, keys] : shortcuts) {
        auto* item = main->findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ(item->shortcut(), keys) << name;
    }
}

TEST(MainWindowCommands, TheFormatMenuActsOnTheGrid)
{
    JourneyClient client(3);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    auto* format = main->findChild<QMenu*>(QStringLiteral("Format1"));
    ASSERT_NE(format, nullptr);

    // The starting state is read first and its opposite expected afterwards, so the check holds
    // whether the lines start on or off.
    const bool columnLines = (main->Grid->Options() & gridColLines) != 0;
    clickMenuItem(*format, QStringLiteral("Column Lines"));
    EXPECT_EQ((main->Grid->Options() & gridColLines) != 0, !columnLines);
    EXPECT_EQ(main->ColumnLines1->isChecked(), !columnLines);

    const bool squeezed = main->Grid->SqueezeColumns();
    clickMenuItem(*format, QStringLiteral("Autosize Columns"));
    EXPECT_EQ(main->Grid->SqueezeColumns(), !squeezed);
    EXPECT_EQ(main->SizeButton->Down(), !squeezed) << "the Size button follows the menu";

    // Unlike the two toggles above, the checks below expect a fixed "off", which one click gives
    // only if the item starts checked.
    ASSERT_TRUE(main->FitWidth1->isChecked());
    clickMenuItem(*format, QStringLiteral("Fit Width"));
    EXPECT_FALSE(main->FitWidth1->isChecked());
    EXPECT_FALSE(main->FitWidth2->isChecked()) << "the grid menu's copy follows";
}

TEST(MainWindowCommands, PeopleTablesAndRulesButtonsOpenTheirEditors)
{
    JourneyClient client(3);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);

    TSpeedBtn* people = toolButton(*main, "PeopleButton");
    ASSERT_NE(people, nullptr);
    QTest::mouseClick(people, Qt::LeftButton);
    QList<TLookupForm*> editors = shownWindows<TLookupForm>();
    ASSERT_EQ(editors.size(), 1) << "the lookup editor opened";
    ASSERT_NE(editors[0]->Cache(), nullptr);
    EXPECT_EQ(editors[0]->Cache()->Name().compare(tblPeople, Qt::CaseInsensitive), 0);
    // Hidden, not deleted: the count of one after the Tables pick then covers only the editor that
    // the pick shows.
    editors[0]->hide();

    // The Tables button drops the list of lookup tables; a pick opens the editor on it.
    TSpeedBtn* tables = toolButton(*main, "FieldSetupButton");
    ASSERT_NE(tables, nullptr);
    // Only the press is sent, with no release: the menu must drop down on the press itself.
    QTest::mousePress(tables, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(main->PopupFields->isVisible()) << "the lookup-table menu dropped down";
    ASSERT_FALSE(main->PopupFields->actions().isEmpty());
    QAction* first = main->PopupFields->actions().constFirst();
    // The action carries its table cache as an untyped pointer, so this cast relies on the menu
    // storing exactly that type. It is read before the trigger, to compare with what the editor
    // then holds.
    const auto* picked = static_cast<TQuorTableCache*>(first->data().value<void*>());
    ASSERT_NE(picked, nullptr);
    first->trigger();
    // Triggering the action directly does not close the popup as a real pick would, so it is
    // hidden by hand.
    main->PopupFields->hide();
    QApplication::processEvents();
    editors = shownWindows<TLookupForm>();
    ASSERT_EQ(editors.size(), 1);
    // Compares addresses: the editor must hold the very cache object of the picked item, not just
    // one of the same name.
    EXPECT_EQ(editors[0]->Cache(), picked) << first->text().toStdString();
    // The list still holds this pointer afterwards, so it must not be read again.
    delete editors[0];

    TSpeedBtn* rules = toolButton(*main, "RulesButton");
    ASSERT_NE(rules, nullptr);
    QTest::mouseClick(rules, Qt::LeftButton);
    TRulesForm* editor = RulesEditor();
    ASSERT_NE(editor, nullptr) << "the rules editor opened";
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->TableName().compare(main->LogTable.TableName(), Qt::CaseInsensitive), 0);
    EXPECT_FALSE(rules->Down()) << "the button is released";
    delete editor;
}

TEST(MainWindowCommands, TheRecordButtonsMoveThroughTheGrid)
{
    JourneyClient client(60);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    TFilterDBGrid& grid = *main->Grid;
    const int rows = main->CurrentView()->RecNum();
    ASSERT_GT(rows, 2);
    // The assertion inside leaves only this lambda, so after a missing button the test records the
    // failure and carries on with the next click.
    auto click = [&](const char* name) {
        TSpeedBtn* button = toolButton(*main, name);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    };

    // First and Last go to the ends; the others shift the rows shown.
    click("btnFirst");
    // Rows count from 0. These are assertions because the top rows expected below, 1 after Next
    // and 0 again after Prior, are counted from this position.
    ASSERT_EQ(grid.GetRow(), 0);
    ASSERT_EQ(grid.TopRow(), 0);
    ASSERT_LT(grid.RowsPerPage(), rows) << "the rows fill more than a page";
    click("BtnNext");
    EXPECT_EQ(grid.TopRow(), 1);
    click("BtnPrior");
    EXPECT_EQ(grid.TopRow(), 0);
    click("BtnNextPage");
    // The page step is measured, not assumed, since it depends on how many rows fit. Going back a
    // page need only land above it, not exactly on 0.
    const int page = grid.TopRow();
    EXPECT_GT(page, 1) << "a page is more than one row";
    click("BtnPriorPage");
    EXPECT_LT(grid.TopRow(), page);
    click("BtnLast");
    EXPECT_EQ(grid.GetRow(), rows - 1);
    click("btnFirst");
    EXPECT_EQ(grid.GetRow(), 0);
    EXPECT_EQ(grid.TopRow(), 0);
}

TEST(MainWindowCommands, TheHiddenItemOpensOneMoreDetailWindow)
{
    JourneyClient client(3);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    auto* item = main->findChild<QAction*>(QStringLiteral("NewWorkRequestWindow1"));
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isVisible());
    EXPECT_EQ(item->text(), QStringLiteral("New &Work Request Window..."));

    doubleClickRow(*main->Grid, 0);
    const QList<TProbForm*> before = shownWindows<TProbForm>();
    ASSERT_EQ(before.size(), 1) << "the grid opened the detail window";
    // No menu shows this item, so the action is triggered directly instead of being clicked.
    item->trigger();
    QApplication::processEvents();
    const QList<TProbForm*> after = shownWindows<TProbForm>();
    ASSERT_EQ(after.size(), 2);
    EXPECT_TRUE(before[0]->isVisible()) << "the first detail window stays";
    for (TProbForm* window : after) {
        // The order of the windows in the list is not relied on: the new one is whichever is not
        // the window seen before the trigger, and only that one is deleted.
        if (window != before[0]) {
            delete window;
        }
    }
}

} // namespace
} // namespace kest::test
