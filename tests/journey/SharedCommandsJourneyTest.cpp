// Every window that shows a command of the shared command table shows it as
// the table has it: an item carries the table's caption and shortcut, a
// button its caption, both the table's hint, except where the window words
// the command its own way (listed below for each window). A window that
// types a shared command itself, or puts undeclared words of its own on
// one, shows here. The list, crosstab and chart windows show and hide their
// bars from their View menus.

#include "DetailJourney.h"

#include "client/admin/RulesForm.h"
#include "client/app/CommandTable.h"
#include "client/lookups/LookupForm.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "tests/support/ScriptedDialogs.h"
#include "views/charts/ChartForm.h"
#include "views/lists/CrossTabForm.h"
#include "views/reports/PrtImage.h"
#include "views/templates/PrintViewForm.h"

namespace kest::test {
namespace {

using kest::commands::Cmd;
using kest::commands::Command;
using kest::commands::CommandOf;
using kest::commands::TCommand;

// The window of type Form that Open (a click or a trigger) brings up.
template <typename Form>
Form* opened(const std::function<void()>& open)
{
    const QWidgetList before = QApplication::topLevelWidgets();
    open();
    QApplication::processEvents();
    return newWindow<Form>(before);
}

template <typename Form>
std::function<QWidget*()> byButton(TPevForm& main, const char* name)
{
    return [&main, name]() -> QWidget* {
        auto* button = main.findChild<TSpeedBtn*>(QLatin1String(name));
        return button == nullptr ? nullptr : opened<Form>([button] { QTest::mouseClick(button, Qt::LeftButton); });
    };
}

template <typename Form>
std::function<QWidget*()> byItem(TPevForm& main, const char* name)
{
    return [&main, name]() -> QWidget* {
        auto* item = main.findChild<QAction*>(QLatin1String(name));
        return item == nullptr ? nullptr : opened<Form>([item] { item->trigger(); });
    };
}

QString text(const char* value)
{
    return QString::fromLatin1(value);
}

// How a window words some shared commands its own way.
struct TOwnWords {
    std::set<Cmd> looks; // caption or shortcut of the item, caption of the button
    std::set<Cmd> hints;
};

// Failures of one item or button against the table.
void checkItem(const QAction& item, const TOwnWords& own)
{
    const std::optional<Cmd> id = CommandOf(item);
    const QString name = item.objectName();
    if (!id) {
        for (const TCommand& c : kest::commands::AllCommands()) {
            EXPECT_FALSE(c.Item != nullptr && name == text(c.Item) && item.text() == text(c.Caption))
                << name.toStdString() << " types the shared command \"" << c.Caption << "\" itself";
        }
        return;
    }
    const TCommand& c = Command(*id);
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(item.isCheckable(), c.Checkable);
    if (!own.looks.contains(*id)) {
        EXPECT_EQ(item.text(), text(c.Caption));
        EXPECT_EQ(item.shortcut(), c.Key.key() == Qt::Key_unknown ? QKeySequence() : QKeySequence(c.Key));
    }
    if (!own.hints.contains(*id) && c.Hint != nullptr) {
        EXPECT_EQ(item.statusTip(), text(c.Hint).section(u'|', -1));
    }
}

void checkButton(const TSpeedBtn& button, const TOwnWords& own)
{
    const std::optional<Cmd> id = CommandOf(button);
    const QString name = button.objectName();
    if (!id) {
        for (const TCommand& c : kest::commands::AllCommands()) {
            EXPECT_FALSE(c.Button != nullptr && name == text(c.Button) && button.ButtonCaption() == text(c.ButtonCaption))
                << name.toStdString() << " types the shared button \"" << c.ButtonCaption << "\" itself";
        }
        return;
    }
    const TCommand& c = Command(*id);
    SCOPED_TRACE(name.toStdString());
    if (!own.looks.contains(*id)) {
        EXPECT_EQ(button.ButtonCaption(), text(c.ButtonCaption));
    }
    if (!own.hints.contains(*id) && c.Hint != nullptr) {
        EXPECT_EQ(button.toolTip(), text(c.Hint).section(u'|', 0, 0));
        EXPECT_EQ(button.statusTip(), text(c.Hint).section(u'|', 1));
    }
}

TEST(SharedCommands, EveryWindowShowsTheTablesCaptionsShortcutsAndHints)
{
    JourneyClient client(12);
    ASSERT_TRUE(client.available());
    // A System user: every window and administration command is there.
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);
    ScriptedBoxes boxes;

    const struct {
        const char* window;
        std::function<QWidget*()> open;
        TOwnWords own;
    } windows[] = {
        {"main", [main]() -> QWidget* { return main; }, {{Cmd::Font2, Cmd::FitWidth}, {}}},
        {"list", byButton<TCrossTabForm>(*main, "ListButton"), {{Cmd::OpenRequest}, {}}},
        {"crosstab", byButton<TCrossTabForm>(*main, "CrosstabButton"),
         {{Cmd::CellList}, {Cmd::ViewDetail, Cmd::ViewDetail2, Cmd::Save, Cmd::SaveViewAs}}},
        {"report", byButton<TPrtImage>(*main, "ReportDesignButton"), {{}, {Cmd::Save, Cmd::SaveViewAs, Cmd::Refresh}}},
        {"chart", byButton<TChartForm>(*main, "ChartButton"),
         {{}, {Cmd::Save, Cmd::SaveViewAs, Cmd::Print, Cmd::Refresh}}},
        {"detail view", byItem<TPrintViewForm>(*main, "ViewAllDetail1"), {}},
        {"people",
         []() -> QWidget* {
             ShowLookupEditor(tblPeople, nullptr, QStringLiteral("PEER"));
             return TLookupForm::Instance();
         },
         {{Cmd::CancelRecord, Cmd::DeleteRecord}, {Cmd::ViewDetail, Cmd::Print}}},
        {"rules", byItem<TRulesForm>(*main, "Rules1"),
         {{Cmd::CancelRecord, Cmd::DeleteRecord, Cmd::SelectAll, Cmd::StatusBar}, {Cmd::Refresh}}},
        {"detail", [main]() -> QWidget* { return openRow(*main, 0); },
         {{Cmd::CancelRecord, Cmd::Login, Cmd::Find}, {Cmd::DeleteRecord, Cmd::Print, Cmd::Find, Cmd::BoldFont}}},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window);
        QWidget* window = w.open();
        ASSERT_NE(window, nullptr);
        for (const QAction* item : window->findChildren<QAction*>()) {
            if (item->menu() == nullptr && !item->isSeparator()) {
                checkItem(*item, w.own);
            }
        }
        for (const TSpeedBtn* button : window->findChildren<TSpeedBtn*>()) {
            checkButton(*button, w.own);
        }
    }
}

// The list, crosstab and chart windows show and hide their tool bar and
// status bar, and make their buttons large, from their View menus.
TEST(SharedCommands, TheViewWindowsShowAndHideTheirBarsFromTheViewMenu)
{
    JourneyClient client(12);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);
    ScriptedBoxes boxes;

    const struct {
        const char* window;
        std::function<QWidget*()> open;
    } windows[] = {
        {"list", byButton<TCrossTabForm>(*main, "ListButton")},
        {"crosstab", byButton<TCrossTabForm>(*main, "CrosstabButton")},
        {"chart", byButton<TChartForm>(*main, "ChartButton")},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window);
        QWidget* window = w.open();
        ASSERT_NE(window, nullptr);
        auto* view = window->findChild<QMenu*>(QStringLiteral("View1"));
        ASSERT_NE(view, nullptr);
        auto item = [view](Cmd id) -> QAction* {
            for (QAction* action : view->actions()) {
                if (CommandOf(*action) == id) {
                    return action;
                }
            }
            return nullptr;
        };
        auto* toolPanel = window->findChild<TButtonPanel*>(QStringLiteral("ToolPanel"));
        auto* statusPanel = window->findChild<QWidget*>(QStringLiteral("StatusPanel"));
        ASSERT_TRUE(toolPanel != nullptr && statusPanel != nullptr);
        for (const auto& [id, bar] : {std::pair<Cmd, QWidget*>{Cmd::ToolBar, toolPanel}, {Cmd::StatusBar, statusPanel}}) {
            QAction* toggle = item(id);
            ASSERT_NE(toggle, nullptr) << Command(id).Caption;
            EXPECT_TRUE(toggle->isChecked());
            toggle->trigger();
            QApplication::processEvents();
            EXPECT_FALSE(bar->isVisible()) << Command(id).Caption;
            EXPECT_FALSE(toggle->isChecked());
            toggle->trigger();
            QApplication::processEvents();
            EXPECT_TRUE(bar->isVisible()) << Command(id).Caption;
        }
        QAction* large = item(Cmd::LargeButtons);
        ASSERT_NE(large, nullptr);
        ASSERT_FALSE(toolPanel->Buttons().isEmpty());
        // The windows open with the buttons the user last chose.
        const bool big = toolPanel->BigButtons();
        const int height = toolPanel->Buttons().first()->height();
        EXPECT_EQ(large->isChecked(), big);
        large->trigger();
        QApplication::processEvents();
        EXPECT_EQ(toolPanel->BigButtons(), !big);
        EXPECT_EQ(toolPanel->Buttons().first()->height() > height, !big);
        large->trigger();
        QApplication::processEvents();
        EXPECT_EQ(toolPanel->BigButtons(), big);
        EXPECT_EQ(toolPanel->Buttons().first()->height(), height);
        window->close();
        QApplication::processEvents();
    }
}

} // namespace
} // namespace kest::test
