// Window placement against a table of screens and saved rectangles, the
// placement keys and column lists in the per-user settings, bars, and fonts.

#include "client/app/FormFonts.h"
#include "client/app/FormPlacement.h"
#include "client/app/PlacementGeometry.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/routines/CheckedOpen.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/TestSeams.h"

#include <QAction>
#include <QDialog>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <gtest/gtest.h>

namespace {

using namespace kest::placement;

const QRect Laptop(0, 0, 1366, 740);           // a panel takes the bottom 28 pixels
const QRect Wide(0, 24, 1920, 1056);           // a panel at the top
// Starts at x 1920, directly after the last column of Wide, so a saved left edge such as 2200
// belongs to this area alone.
const QRect Right(1920, 0, 1280, 1024);        // a second screen right of the first

// The size is checked separately because QRect::contains also accepts a rectangle with a negative
// width or height, taking its edges in swapped order.
bool inside(const QRect& area, const QRect& r)
{
    return area.contains(r) && r.width() > 0 && r.height() > 0;
}

// One row serves two tests: the bare geometry calls and the way through the settings file. Both
// must give the same rectangle.
struct RestoreCase {
    const char* what;
    QList<QRect> screens;
    // The order is top, left, width, height, unlike QRect, which begins with x. So {200, 300, 800,
    // 600} is expected back as QRect(300, 200, 800, 600). Each value may be missing.
    SavedPlacement saved;
    QSize current;
    QRect expectedArea;
    QRect expected;   // null: only "inside the area" is asked
};

// The centred row follows QRect::center(), which rounds down: the centre of Laptop is (682, 369),
// and taking off half of 400x300 gives (482, 219). A position left of or above the screen becomes
// (2, 2) with the size kept, while a negative size is replaced by the window's current one.
const RestoreCase restoreCases[] = {
    {"a saved rectangle that fits stays", {Wide}, {200, 300, 800, 600}, {400, 300}, Wide, {300, 200, 800, 600}},
    {"an empty section centres", {Laptop}, {}, {400, 300}, Laptop, {482, 219, 400, 300}},
    {"off the right edge", {Laptop}, {100, 5000, 600, 400}, {400, 300}, Laptop, {}},
    {"below the bottom", {Laptop}, {3000, 100, 600, 400}, {400, 300}, Laptop, {}},
    {"negative position", {Laptop}, {-50, -300, 600, 400}, {400, 300}, Laptop, {2, 2, 600, 400}},
    {"larger than the screen", {Laptop}, {0, 0, 4000, 3000}, {400, 300}, Laptop, {}},
    {"larger and off-screen", {Wide}, {-900, 9000, 5000, 5000}, {400, 300}, Wide, {}},
    {"negative size takes the current one", {Laptop}, {10, 10, -20, -30}, {400, 300}, Laptop, {10, 10, 400, 300}},
    {"saved on the second screen stays there", {Wide, Right}, {100, 2200, 800, 600}, {400, 300}, Right,
     {2200, 100, 800, 600}},
    {"second screen gone: back on the first", {Laptop}, {100, 2200, 800, 600}, {400, 300}, Laptop, {}},
    {"under a top panel", {Wide}, {0, 100, 800, 600}, {400, 300}, Wide, {}},
};

TEST(RestoredBounds, StaysInsideTheScreensAvailableArea)
{
    for (const RestoreCase& c : restoreCases) {
        SCOPED_TRACE(c.what);
        // The last argument is the area to fall back on. When the second screen is gone, a left
        // edge of 2200 lies on no screen, and the first one is used.
        const QRect area = AreaFor(c.screens, c.saved, c.screens.first());
        EXPECT_EQ(area, c.expectedArea);
        const QRect r = RestoredBounds(area, c.current, c.saved, true);
        EXPECT_TRUE(inside(area, r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        // A row that ends in {} holds a null rectangle. It only asks that the window lies inside
        // the area, leaving the exact place open.
        if (!c.expected.isNull()) {
            EXPECT_EQ(r, c.expected);
        }
    }
}

TEST(RestoredBounds, WithoutSizeKeepsTheWindowsOwnSize)
{
    // The place is taken from the saved values, top 10 and left 20, but the saved 900x700 is
    // ignored in favour of the window's 500x400.
    const QRect r = RestoredBounds(Laptop, {500, 400}, {10, 20, 900, 700}, false);
    EXPECT_EQ(r, QRect(20, 10, 500, 400));
    // Keeping the window's own size has a limit: 3000x2000 must still be cut to fit the screen.
    const QRect big = RestoredBounds(Laptop, {3000, 2000}, {}, false);
    EXPECT_TRUE(inside(Laptop, big));
}

TEST(OnScreenBounds, BringsAWindowFullyOntoTheScreen)
{
    // On the right a window may touch the edge: 1366 - 400 = 966. At the bottom ten pixels stay
    // free: 740 - 10 - 300 = 430. An oversized window is cut to eight pixels less than the area
    // each way, 1358x732. Its left edge then lands at 1366 - 1358 = 8, while its top would be 740
    // - 10 - 732 = -2 and is raised to 0.
    const struct {
        const char* what;
        QRect window;
        QRect expected;
    } cases[] = {
        {"already on screen", {100, 100, 400, 300}, {100, 100, 400, 300}},
        {"past the right edge", {1200, 100, 400, 300}, {966, 100, 400, 300}},
        {"past the bottom", {100, 600, 400, 300}, {100, 430, 400, 300}},
        {"above and left", {-100, -50, 400, 300}, {0, 0, 400, 300}},
        {"wider and higher than the screen", {50, 50, 3000, 2000}, {8, 0, 1358, 732}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OnScreenBounds(Laptop, c.window), c.expected);
    }
    // The window lies wholly on the first screen, so it has to be moved over to the area asked
    // for, not just trimmed.
    EXPECT_TRUE(inside(Right, OnScreenBounds(Right, {0, 0, 400, 300})));
}

TEST(OverOwnerBounds, CentresOverTheOwnerAndStaysOnTheScreen)
{
    // Centring adds half the difference in size: 200 + (800 - 400) / 2 = 400 across and 100 + (500
    // - 300) / 2 = 200 down. The corner row would land at (1300, 700) and is pulled back to (966,
    // 430), the same limits as in the OnScreenBounds cases. A result left of or above the screen
    // becomes 0.
    const struct {
        const char* what;
        QRect area;
        QRect owner;
        QRect expected;
    } cases[] = {
        {"centred over its owner", Laptop, {200, 100, 800, 500}, {400, 200, 400, 300}},
        {"owner in the bottom right corner", Laptop, {1100, 600, 800, 500}, {966, 430, 400, 300}},
        {"owner above and left of the screen", Laptop, {-700, -600, 800, 500}, {0, 0, 400, 300}},
        {"owner on the second screen", Right, {2400, 300, 600, 400}, {2500, 350, 400, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OverOwnerBounds(c.area, {400, 300}, c.owner), c.expected);
    }
}

TEST(CascadedBounds, StepsBelowAndRightOfTheOthers)
{
    const int step = 26;
    // The first window of its class keeps its place.
    EXPECT_EQ(CascadedBounds(Wide, {300, 200, 400, 300}, {{300, 200}}, step), QRect(300, 200, 400, 300));
    // The second goes one step below and right of the lowest and rightmost.
    EXPECT_EQ(CascadedBounds(Wide, {10, 40, 400, 300}, {{10, 40}, {300, 224}, {100, 400}}, step),
              QRect(326, 400 + step, 400, 300));
    // Near the edge it wraps within the screen.
    const QRect wrapped = CascadedBounds(Laptop, {0, 0, 400, 300}, {{0, 0}, {1200, 600}}, step);
    // One step further would be (1226, 626), and a 400x300 window there would run past both the
    // right and the bottom edge.
    EXPECT_TRUE(inside(Laptop, wrapped));
    // A window as large as the screen is cut to fit.
    const QRect huge = CascadedBounds(Laptop, {0, 0, 2000, 1500}, {{0, 0}, {40, 40}}, step);
    EXPECT_TRUE(inside(Laptop, huge));
    // Stepping on from (40, 40) would push a window of full size off the screen, so it goes to the
    // corner of the area instead.
    EXPECT_EQ(huge.topLeft(), QPoint(0, 0));
    // On the second screen it stays on the second screen.
    EXPECT_TRUE(inside(Right, CascadedBounds(Right, {2000, 10, 400, 300}, {{2000, 10}, {2100, 50}}, step)));
}

TEST(FittedWidthBounds, NeverWiderThanTheScreen)
{
    // Only the left edge and the width may change; top and height stay. At x 900 a width of 800
    // would end at 1700, so the window moves to 1366 - 800 = 566. A width of 5000 is cut to the
    // full 1366, which leaves 0 for the left edge.
    const struct {
        const char* what;
        QRect window;
        int desired;
        QRect expected;
    } cases[] = {
        {"fits where it is", {100, 50, 600, 400}, 800, {100, 50, 800, 400}},
        {"moved left to fit", {900, 50, 600, 400}, 800, {566, 50, 800, 400}},
        {"wider than the screen", {100, 50, 600, 400}, 5000, {0, 50, 1366, 400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FittedWidthBounds(Laptop, c.window, c.desired), c.expected);
    }
}

// The per-user settings in a temporary folder, as the program's registry.
class PerUserSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The placement code reaches its settings through this global, so each test puts a file of
        // its own there.
        programState().AppInfo.Registry = std::make_unique<TIniMemo>(folder_.file(QStringLiteral("Kest.ini")));
    }
    // The global outlives the fixture. It is cleared here, before folder_ is destroyed, so that no
    // settings object is left behind for a folder that has gone.
    void TearDown() override { programState().AppInfo.Registry.reset(); }

    kest::test::TempFolder folder_;
};

TEST_F(PerUserSettings, RestoreReadsTheSectionAndClampsToTheGivenScreens)
{
    for (const RestoreCase& c : restoreCases) {
        SCOPED_TRACE(c.what);
        TIniMemo& reg = *programState().AppInfo.Registry;
        // All rows write to the same section. Without the erase, the empty row would read the keys
        // of the row before it and never centre.
        reg.EraseSection(QStringLiteral("TestView"));
        const std::pair<const char*, std::optional<int>> keys[] = {
            {"Top", c.saved.Top}, {"Left", c.saved.Left}, {"Width", c.saved.Width}, {"Height", c.saved.Height}};
        for (const auto& [key, value] : keys) {
            // A missing value is left out of the file, not written as 0, so the restore really
            // meets an absent key.
            if (value.has_value()) {
                reg.WriteInteger(QStringLiteral("TestView"), QLatin1String(key), *value);
            }
        }
        QWidget window;
        window.resize(c.current);
        TIniMemo* registry = nullptr;
        // The screens are handed in, which keeps the result independent of the machine's real
        // ones. The null pointer is filled in by the call with the program's registry, as the next
        // check shows.
        RestoreFormPlacementOn(window, registry, QStringLiteral("TestView"), true, c.screens);
        EXPECT_EQ(registry, programState().AppInfo.Registry.get());
        EXPECT_TRUE(inside(c.expectedArea, window.geometry()));
        if (!c.expected.isNull()) {
            EXPECT_EQ(window.geometry(), c.expected);
        }
    }
}

TEST_F(PerUserSettings, SaveThenRestoreGivesThePlaceBackAndKeepsKeyOrder)
{
    QMainWindow window;
    auto* bar = new QStatusBar(&window);
    bar->setObjectName(QStringLiteral("StatusPanel"));
    window.setStatusBar(bar);
    auto* item = new QAction(QStringLiteral("Status Bar"), &window);
    // The menu item and the bar are separate objects with different names, StatusBar1 and
    // StatusPanel. The stored key carries the bar's name.
    item->setObjectName(QStringLiteral("StatusBar1"));
    item->setCheckable(true);
    item->setChecked(false);
    window.setGeometry(120, 80, 640, 480);
    SaveFormPlacement(window, programState().AppInfo.Registry.get(), QStringLiteral("NotesView"), true);

    // A second reader on the same file shows that the values were stored, not just held by the
    // object that wrote them.
    TIniMemo again(folder_.file(QStringLiteral("Kest.ini")));
    QStringList keys;
    again.ReadSection(QStringLiteral("NotesView"), keys);
    EXPECT_EQ(keys, QStringList({"Top", "Left", "Width", "Height", "Maximized", "StatusPanel"}));

    QMainWindow restored;
    auto* bar2 = new QStatusBar(&restored);
    bar2->setObjectName(QStringLiteral("StatusPanel"));
    restored.setStatusBar(bar2);
    auto* item2 = new QAction(&restored);
    item2->setObjectName(QStringLiteral("StatusBar1"));
    TIniMemo* registry = nullptr;
    // The rectangle fits within Wide, below its top edge at 24, so it must come back unchanged.
    RestoreFormPlacementOn(restored, registry, QStringLiteral("NotesView"), true, {Wide});
    EXPECT_EQ(restored.geometry(), QRect(120, 80, 640, 480));
    EXPECT_FALSE(item2->isChecked());
    EXPECT_TRUE(bar2->isHidden());
}

TEST_F(PerUserSettings, HiddenBarShrinksAFixedSizeDialog)
{
    QDialog dialog;
    auto* bar = new QStatusBar(&dialog);
    bar->setObjectName(QStringLiteral("StatusPanel"));
    // The bar is in no layout, so its height has to be set by hand. These 20 pixels are what the
    // dialog loses: 300 - 20 = 280.
    bar->setGeometry(0, 280, 400, 20);
    auto* item = new QAction(&dialog);
    item->setObjectName(QStringLiteral("StatusBar1"));
    dialog.setFixedSize(400, 300);
    dialog.show();
    programState().AppInfo.Registry->WriteBool(QStringLiteral("Dlg"), QStringLiteral("StatusPanel"), false);
    ApplyBarToggle(dialog, programState().AppInfo.Registry.get(), QStringLiteral("Dlg"), QStringLiteral("StatusPanel"),
                   QStringLiteral("StatusBar1"));
    EXPECT_EQ(dialog.size(), QSize(400, 280));
    EXPECT_FALSE(item->isChecked());
    // Without the menu item nothing changes.
    QDialog other;
    // No expectation follows: the row is passed when the call copes with a dialog that has neither
    // the bar nor the menu item.
    ApplyBarToggle(other, programState().AppInfo.Registry.get(), QStringLiteral("Dlg"), QStringLiteral("StatusPanel"),
                   QStringLiteral("StatusBar1"));
}

TEST_F(PerUserSettings, FontKeysReadBackWithTheirLimits)
{
    TIniMemo& reg = *programState().AppInfo.Registry;
    TFontSetting written{QFont(QStringLiteral("Liberation Serif"), 12), QColor(0x12, 0x34, 0x56)};
    written.Font.setBold(true);
    WriteRegistryFont(&reg, QStringLiteral("MemoView"), written, QStringLiteral("Memo"));
    // Starts with another family, size and colour than the written font, so a match can only come
    // from the stored keys.
    TFontSetting read{QFont(QStringLiteral("Liberation Sans"), 9), Qt::black};
    ReadRegistryFont(&reg, QStringLiteral("MemoView"), read, QStringLiteral("Memo"));
    EXPECT_EQ(read.Font.family(), written.Font.family());
    EXPECT_EQ(read.Font.pointSize(), 12);
    EXPECT_TRUE(read.Font.bold());
    EXPECT_FALSE(read.Font.italic());
    EXPECT_EQ(read.Color, written.Color);

    // A size outside the limits is not clamped to the nearest one: 72 gives 8, not 64. The same
    // variable is reused from row to row, so "0" giving 8 right after 64 also shows that the
    // fallback is a fixed size and not the previous one.
    const struct {
        const char* stored;
        int size;
    } sizes[] = {{"72", 8}, {"64", 64}, {"0", 8}, {"-3", 8}, {"x", 8}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.stored);
        // Written as text, because a row such as "x" could not be stored through an integer call.
        reg.WriteString(QStringLiteral("MemoView"), QStringLiteral("Memo.FontSize"), QLatin1String(s.stored));
        ReadRegistryFont(&reg, QStringLiteral("MemoView"), read, QStringLiteral("Memo"));
        EXPECT_EQ(read.Font.pointSize(), s.size);
    }
    // Missing keys clear bold and italic.
    read.Font.setBold(true);
    read.Font.setItalic(true);
    ReadRegistryFont(&reg, QStringLiteral("Empty"), read, QStringLiteral("Memo"));
    EXPECT_FALSE(read.Font.bold());
    EXPECT_FALSE(read.Font.italic());
}

TEST_F(PerUserSettings, ControlFontAndBoldToggle)
{
    QWidget form;
    auto* memo = new QPlainTextEdit(&form);
    memo->setObjectName(QStringLiteral("Memo"));
    QFont f = memo->font();
    f.setPointSize(14);
    f.setItalic(true);
    memo->setFont(f);
    SaveControlFont(programState().AppInfo.Registry.get(), QStringLiteral("MemoView"), memo);
    // Puts the default font back, so the size and the italics checked below must have come from
    // the settings.
    memo->setFont(QFont());
    LoadControlFont(programState().AppInfo.Registry.get(), QStringLiteral("MemoView"), memo);
    EXPECT_EQ(memo->font().pointSize(), 14);
    EXPECT_TRUE(memo->font().italic());

    QAction first, second;
    // The memo has a font of its own, yet toggling the form must reach it too. Both menu items are
    // set to the resulting state, so they cannot drift apart when they show the same setting in
    // two menus.
    ToggleFormBold(form, {&first, &second});
    EXPECT_TRUE(memo->font().bold());
    EXPECT_TRUE(first.isChecked());
    EXPECT_TRUE(second.isChecked());
    ToggleFormBold(form, {&first, &second});
    EXPECT_FALSE(memo->font().bold());
    // Here the state goes the other way: the item is set from the memo's font, which is no longer
    // bold, and the font is left alone.
    CheckBoldMenuItems(memo, {&first});
    EXPECT_FALSE(first.isChecked());
}

class ColumnLists : public kest::test::ScratchDatabase {
};

TEST_F(ColumnLists, ReadBackInTheOrderTheyWereWritten)
{
    // The names are deliberately not in alphabetical order. A settings file that sorted its keys
    // would give Alpha, Mid, Zeta and fail.
    createTable(QStringLiteral("Cols"), {{QStringLiteral("Zeta"), ftInteger}, {QStringLiteral("Alpha"), ftString, 10},
                                         {QStringLiteral("Mid"), ftString, 10}});
    TTable t;
    t.SetDatabaseName(QStringLiteral("Work"));
    t.SetTableName(QStringLiteral("Cols"));
    t.Open();
    TIniMemo registry(folder_.file(QStringLiteral("Kest.ini")));
    SaveColumnWidths(registry, t, QStringLiteral("List:DefaultColumns"));
    TIniMemo reader(folder_.file(QStringLiteral("Kest.ini")));
    QStringList keys;
    reader.ReadSection(QStringLiteral("List:DefaultColumns"), keys);
    EXPECT_EQ(keys, QStringList({"Zeta", "Alpha", "Mid"}));

    // A column moved to the front is written, and read, first.
    t.FieldByName(QStringLiteral("Mid"))->SetIndex(0);
    // The section already holds these three keys in the old order. Overwriting the values in place
    // would leave Zeta first, so the save has to lay the section out anew.
    SaveColumnWidths(registry, t, QStringLiteral("List:DefaultColumns"));
    TIniMemo reader2(folder_.file(QStringLiteral("Kest.ini")));
    // The list still holds the names of the first read. ReadSection must replace them, as
    // appending would give six entries.
    reader2.ReadSection(QStringLiteral("List:DefaultColumns"), keys);
    EXPECT_EQ(keys, QStringList({"Mid", "Zeta", "Alpha"}));
}

} // namespace
