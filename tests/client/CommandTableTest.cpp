// Enabling a window's commands by command: every item and button made for
// a decided command follows it, wherever in the window it sits (a popup
// included), the items of a window it owns keep their own state, and a
// command decided for its items only leaves its button alone.

#include "client/app/CommandTable.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/bars/SpeedBtn.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace {

using kest::commands::Cmd;
using kest::commands::EnableCommands;
using kest::commands::TCommandBuilder;

TEST(CommandTable, EnablingReachesTheWindowsOwnItemsAndButtonsOnly)
{
    QMainWindow window;
    auto* panel = new TButtonPanel(&window);
    TCommandBuilder build(window, panel);
    QAction* item = build.Item(*window.menuBar()->addMenu(QStringLiteral("&File")), Cmd::Print);
    auto* popup = new QMenu(&window);
    QAction* popupItem = build.Item(*popup, Cmd::Print);
    TSpeedBtn* button = build.Button(Cmd::Print);
    QAction* other = build.Item(*popup, Cmd::Send);
    // A window of its own that the window owns, such as a memo viewer.
    auto* owned = new QMainWindow(&window);
    TCommandBuilder ownedBuild(*owned);
    QAction* ownedItem = ownedBuild.Item(*owned->menuBar()->addMenu(QStringLiteral("&File")), Cmd::Print);

    struct Case {
        const char* name;
        std::set<Cmd> on;
        std::set<Cmd> itemsOnly;
        bool items, button;
    } cases[] = {
        {"off", {}, {}, false, false},
        {"on", {Cmd::Print}, {}, true, true},
        {"off for the items only", {}, {Cmd::Print}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnableCommands(window, {Cmd::Print}, c.on, c.itemsOnly);
        EXPECT_EQ(item->isEnabled(), c.items);
        EXPECT_EQ(popupItem->isEnabled(), c.items);
        EXPECT_EQ(button->isEnabled(), c.button);
        EXPECT_TRUE(other->isEnabled()) << "a command not decided";
        EXPECT_TRUE(ownedItem->isEnabled()) << "the owned window's item";
    }
}

} // namespace
