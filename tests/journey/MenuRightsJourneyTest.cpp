// What each permission group finds on in every window of the assembled
// client: a Guest (no rights), a User (Edit Records), an Admin and a System
// user log in, open the main, detail, memo, list, crosstab, report, chart,
// rules, People and lookup windows, open each menu as a click would, and
// find the commands their group may not use disabled, on both servers. A
// disabled command run anyway, as a shortcut, a stale menu or a window
// message runs it, changes nothing in the database, opens nothing and
// raises no error. A tool button is on exactly when the menu item of its
// command is.

#include "DetailJourney.h"
#include "LookupJourney.h"

#include "client/admin/RulesForm.h"
#include "client/dialogs/ViewMemoForm.h"
#include "client/app/CommandTable.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/edits/KestDBMemo.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"
#include "views/charts/ChartForm.h"
#include "views/lists/CrossTabForm.h"
#include "views/reports/PrtImage.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPointer>

namespace kest::test {
namespace {

// The groups, as bits of a row's "enabled for" mask.
enum Group : unsigned { Guest = 1, User = 2, Admin = 4, System = 8 };
constexpr unsigned AboveUser = Admin | System;
constexpr unsigned WithRights = User | Admin | System;
constexpr unsigned Everyone = Guest | WithRights;

struct GroupCase {
    const char* name;
    Group bit;
};
constexpr GroupCase Groups[] = {{"Guest", Guest}, {"User", User}, {"Admin", Admin}, {"System", System}};

// One command of one window: its menu item or button (by object name) and
// the groups that find it on in the state the journey opens the window in.
struct CommandRow {
    const char* window;
    const char* name;
    unsigned enabledFor;
    bool sharedDirectoryOnly = false; // the item exists outside SQL mode only
};

// The window's own object Name (an item or a button), not one of a window
// it owns; null when it has none.
QObject* commandOf(QWidget& window, const QString& name)
{
    const auto own = [&window](QObject* o) {
        for (QObject* p = o->parent(); p != nullptr; p = p->parent()) {
            if (p == &window) {
                return true;
            }
            if (auto* w = qobject_cast<QWidget*>(p); w != nullptr && w->isWindow() && !qobject_cast<QMenu*>(w)) {
                return false;
            }
        }
        return false;
    };
    for (QAction* a : window.findChildren<QAction*>(name)) {
        if (own(a)) {
            return a;
        }
    }
    for (QWidget* b : window.findChildren<QWidget*>(name)) {
        if ((qobject_cast<TWin97Button*>(b) != nullptr || qobject_cast<QAbstractButton*>(b) != nullptr) && own(b)) {
            return b;
        }
    }
    return nullptr;
}

bool isOn(QObject& command)
{
    if (auto* a = qobject_cast<QAction*>(&command)) {
        return a->isEnabled();
    }
    return qobject_cast<QWidget*>(&command)->isEnabled();
}

void runPastEnabling(QObject& command)
{
    if (auto* a = qobject_cast<QAction*>(&command)) {
        emit a->triggered(false);
    } else if (auto* speed = qobject_cast<TWin97Button*>(&command)) {
        speed->Click();
    } else if (auto* b = qobject_cast<QAbstractButton*>(&command)) {
        emit b->clicked(false);
    }
    QApplication::processEvents();
}

// Runs Command as a shortcut or a stale menu would: past its enabling. A
// failure it raises would reach the user as an error box.
void runAnyway(QObject& command)
{
    try {
        runPastEnabling(command);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "raised: " << e.what();
    }
}

// Every menu of Window opens, as a click on it would (its enabling runs).
void openEveryMenu(QWidget& window)
{
    for (QMenu* menu : window.findChildren<QMenu*>()) {
        emit menu->aboutToShow();
    }
    QApplication::processEvents();
}

// Every row of every table the client can change, as text: what a command
// run without the right must leave as it was.
QStringList databaseText(JourneyClient& client)
{
    QStringList text;
    JourneyClient::inColumnNames([&] {
        const std::unique_ptr<TDatabase> database = client.fixture().openServerDatabase(QStringLiteral("Snapshot"));
        for (const QString* table : {&tblLog, &tblLogCmt, &tblLogRel, &tblLogAtt, &tblLogChg, &tblPeople, &tblLookups,
                                     &tblPriority, &tblStatus, &tblRules, &tblRulesReq}) {
            TQuery q;
            q.SetDatabaseName(database->DatabaseName());
            q.SetSQL(QStringLiteral("select * from ") + *table);
            q.Open();
            QStringList rows;
            for (q.First(); !q.Eof(); q.Next()) {
                QStringList cells;
                for (int i = 0; i < q.FieldCount(); ++i) {
                    cells << q.Fields(i)->AsString();
                }
                rows << cells.join(u'\t');
            }
            rows.sort();
            text << *table + u':' << rows;
            q.Close();
        }
        database->Close();
    });
    return text;
}

class MenuRights : public ::testing::TestWithParam<ServerKind> {};

// The commands that depend on the group, window by window, as the
// journey opens each window (the detail window on a saved request in view
// mode; the People editor on TESTER), and a few that every group keeps.
// The edit commands need any right; deleting a request, customizing its
// form and a table's properties the Edit Rules right (System); the
// database utility and backup reminder a level above User; lookup tables
// and People their access level (Admin by default); Options any group but
// Guest (in the People editor it follows the person's Options button).
// The lookup editor's Props button and its three table-properties items
// follow the Admin menu's item.
const CommandRow Rows[] = {
    {"main", "NewRequest1", WithRights},
    {"main", "NewButton", WithRights},
    {"main", "NewTab1", WithRights},
    {"main", "ModifyTab1", WithRights},
    {"main", "DeleteTab1", WithRights},
    {"main", "ReloadTabs1", WithRights},
    {"main", "OptionsMenu1", WithRights},
    {"main", "BackupRem1", AboveUser, true},
    {"main", "DBUtility1", AboveUser},
    {"main", "OpenRequest1", Everyone},
    {"main", "PeopleButton", Everyone},

    {"detail", "NewWorkRequest1", WithRights},
    {"detail", "NewPeer1", WithRights},
    {"detail", "NewChild1", WithRights},
    {"detail", "Duplicate1", WithRights},
    {"detail", "DuplicatePeer1", WithRights},
    {"detail", "DuplicateChild1", WithRights},
    {"detail", "Newbutton", WithRights},
    {"detail", "editRecord1", WithRights},
    {"detail", "EditButton", WithRights},
    {"detail", "Save1", WithRights},
    {"detail", "SaveButton", WithRights},
    {"detail", "Cancel1", WithRights},
    {"detail", "CancelButton", WithRights},
    {"detail", "Undo1", WithRights},
    {"detail", "Cut1", WithRights},
    {"detail", "CutButton", WithRights},
    {"detail", "Paste1", WithRights},
    {"detail", "pasteButton", WithRights},
    {"detail", "Replace1", WithRights},
    {"detail", "Discuss1", WithRights},
    {"detail", "DiscussBtn", WithRights},
    {"detail", "SetFlags1", WithRights},
    {"detail", "FlagButton", WithRights},
    {"detail", "ClearMarkButton", WithRights},
    {"detail", "AddCommentButton", WithRights},
    {"detail", "DeleteMemoButton", WithRights},
    {"detail", "AddRelButton", WithRights},
    {"detail", "OleAdd", WithRights},
    {"detail", "ViewDetail1", WithRights},
    {"detail", "Print1", WithRights},
    {"detail", "PrintButton", WithRights},
    {"detail", "ToApplication1", WithRights},
    {"detail", "ToClipboard1", WithRights},
    {"detail", "ToFile1", WithRights},
    {"detail", "ToMailRecipient1", WithRights},
    {"detail", "MailButton", WithRights},
    {"detail", "Refresh1", WithRights},
    {"detail", "Delete1", System},
    {"detail", "Customize1", System},
    {"detail", "OptionsMenu1", WithRights},
    {"detail", "BackupRem1", AboveUser, true},
    {"detail", "DBUtility1", AboveUser},
    {"detail", "Copy1", Everyone},
    {"detail", "Find1", Everyone},
    {"detail", "PrinterSetup1", Everyone},

    {"memo", "Save1", WithRights},
    {"memo", "SaveButton", WithRights},
    {"memo", "CutButton", WithRights},
    {"memo", "PasteButton", WithRights},
    {"memo", "PrintButton", Everyone},

    {"list", "NewRequest1", WithRights},
    {"list", "NewButton", WithRights},
    {"list", "OptionsMenu1", WithRights},
    {"list", "DetailsButton", Everyone},
    {"crosstab", "OptionsMenu1", WithRights},
    {"report", "OptionsMenu1", WithRights},
    {"chart", "OptionsMenu1", WithRights},

    {"rules", "New1", System},
    {"rules", "Newbutton", System},
    {"rules", "OptionsMenu1", WithRights},

    {"people", "New1", AboveUser},
    {"people", "Edit2", AboveUser},
    {"people", "Save1", AboveUser},
    {"people", "Cancel1", AboveUser},
    {"people", "Delete1", AboveUser},
    {"people", "PopNew1", AboveUser},
    {"people", "PopEdit1", AboveUser},
    {"people", "PopSave1", AboveUser},
    {"people", "PopCancel1", AboveUser},
    {"people", "PopDelete1", AboveUser},
    {"people", "Newbutton", AboveUser},
    {"people", "EditButton", AboveUser},
    {"people", "SaveButton", AboveUser},
    {"people", "cancelButton", AboveUser},
    {"people", "DeleteButton", AboveUser},
    {"people", "OptionsButton", AboveUser},
    {"people", "OptionsMenu1", AboveUser},
    {"people", "AdminPropsItem", System},
    {"people", "TableProp1", System},
    {"people", "PopupPropsItem", System},
    {"people", "TextPropsItem", System},
    {"people", "BackupRem1", AboveUser, true},
    {"people", "DBUtility1", AboveUser},
    {"people", "DetailButton", Everyone},

    {"priority", "New1", AboveUser},
    {"priority", "Edit2", AboveUser},
    {"priority", "Delete1", AboveUser},
    {"priority", "PopNew1", AboveUser},
    {"priority", "PopDelete1", AboveUser},
    {"priority", "Newbutton", AboveUser},
    {"priority", "EditButton", AboveUser},
    {"priority", "DeleteButton", AboveUser},
    {"priority", "OptionsMenu1", WithRights},
    {"priority", "AdminPropsItem", System},
    {"priority", "TableProp1", System},
    {"priority", "PopupPropsItem", System},
    {"priority", "TextPropsItem", System},
};

// The windows, in the order the journey opens them, each from the one a
// user opens it from.
struct WindowCase {
    const char* name;
    std::function<QWidget*(TPevForm&)> open;
};

TProbForm* detailOf(TPevForm& main)
{
    if (auto* detail = qobject_cast<TProbForm*>(clientState().ProbForm.data())) {
        return detail;
    }
    return openRow(main, 0);
}

const WindowCase Windows[] = {
    {"main", [](TPevForm& main) -> QWidget* { return &main; }},
    {"detail", [](TPevForm& main) -> QWidget* { return detailOf(main); }},
    {"memo",
     [](TPevForm& main) -> QWidget* {
         TProbForm* detail = detailOf(main);
         if (detail == nullptr) {
             return nullptr;
         }
         QTest::mouseDClick(detail->Log_DESCRIPT->viewport(), Qt::LeftButton);
         QApplication::processEvents();
         return detail->MemoViewers[0].data();
     }},
    {"list",
     [](TPevForm& main) -> QWidget* { return openByButton<TCrossTabForm>(main, QStringLiteral("ListButton")); }},
    {"crosstab",
     [](TPevForm& main) -> QWidget* { return openByButton<TCrossTabForm>(main, QStringLiteral("CrosstabButton")); }},
    {"report",
     [](TPevForm& main) -> QWidget* { return openByButton<TPrtImage>(main, QStringLiteral("ReportDesignButton")); }},
    {"chart", [](TPevForm& main) -> QWidget* { return openByButton<TChartForm>(main, QStringLiteral("ChartButton")); }},
    {"rules", [](TPevForm& main) -> QWidget* { return openByButton<TRulesForm>(main, QStringLiteral("RulesButton")); }},
    {"people", [](TPevForm&) -> QWidget* { return peopleEditorOn(QStringLiteral("TESTER")); }},
    {"priority",
     [](TPevForm&) -> QWidget* {
         ShowLookupEditor(QStringLiteral("Priority"), nullptr, QString());
         return TLookupForm::Instance();
     }},
};

// The tool buttons of Window that are on while the menu item of the same
// command is off (or off while it is on), as "button: on, item: off"
// lines, once every menu has opened. A button the user cannot see is left
// out, and so are the commands of Apart: those whose item alone decides.
QStringList buttonsDisagreeingWithTheirItems(QWidget& window, const std::set<commands::Cmd>& apart)
{
    QStringList out;
    for (TSpeedBtn* button : window.findChildren<TSpeedBtn*>()) {
        const std::optional<commands::Cmd> id = commands::CommandOf(*button);
        if (!id || apart.contains(*id) || commandOf(window, button->objectName()) != button
            || !button->isVisibleTo(&window)) {
            continue;
        }
        const QAction* item = commands::ItemOf(window, *id);
        if (item != nullptr && item->isEnabled() != button->isEnabled()) {
            const auto state = [](bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); };
            out << button->objectName() + QStringLiteral(": ") + state(button->isEnabled()) + QStringLiteral(", ")
                    + item->objectName() + QStringLiteral(": ") + state(item->isEnabled());
        }
    }
    return out;
}

// What a command run without its right may have done besides the
// database: a window opened, or the detail window left view mode.
QString sideEffect(const QWidgetList& before)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!before.contains(w) && w->isVisible() && qobject_cast<QMainWindow*>(w) != nullptr) {
            return QStringLiteral("opened ") + w->windowTitle();
        }
    }
    if (auto* detail = qobject_cast<TProbForm*>(clientState().ProbForm.data());
        detail != nullptr && detail->Mode() != TProbMode::View) {
        return QStringLiteral("the detail window left view mode");
    }
    return QString();
}

TEST_P(MenuRights, EachGroupFindsWhatItMayNotUseOffAndRunningItAnywayChangesNothing)
{
    for (const GroupCase& group : Groups) {
        SCOPED_TRACE(group.name);
        JourneyClient client(5, GetParam());
        ASSERT_TRUE(client.available());
        client.setGroup(QStringLiteral("TESTER"), QString::fromLatin1(group.name));
        TPevForm* main = client.start();
        ASSERT_NE(main, nullptr);
        ASSERT_EQ(programState().Permissions.GroupName(), QString::fromLatin1(group.name));
        const QStringList stored = databaseText(client);

        for (const WindowCase& w : Windows) {
            SCOPED_TRACE(w.name);
            ScriptedBoxes boxes;
            boxes.setDefaultAnswer(IdNo);
            QPointer<QWidget> window = w.open(*main);
            ASSERT_NE(window, nullptr);
            window->activateWindow();
            QApplication::setActiveWindow(window);
            openEveryMenu(*window);
            // A view window's Save button saves at any time; its File menu's
            // item is on only while the view has changed since it was saved.
            const bool viewWindow = QByteArrayList{"list", "crosstab", "report", "chart"}.contains(w.name);
            EXPECT_EQ(buttonsDisagreeingWithTheirItems(*window,
                                                       viewWindow ? std::set<commands::Cmd>{commands::Cmd::Save}
                                                                  : std::set<commands::Cmd>{}),
                      QStringList());
            for (const CommandRow& row : Rows) {
                if (qstrcmp(row.window, w.name) != 0) {
                    continue;
                }
                if (row.sharedDirectoryOnly && GetParam() == ServerKind::Sql) {
                    continue;
                }
                SCOPED_TRACE(row.name);
                openEveryMenu(*window);
                QObject* command = commandOf(*window, QLatin1String(row.name));
                ASSERT_NE(command, nullptr);
                const bool allowed = (row.enabledFor & group.bit) != 0;
                EXPECT_EQ(isOn(*command), allowed);
                if (allowed) {
                    continue;
                }
                const QWidgetList before = QApplication::topLevelWidgets();
                runAnyway(*command);
                ASSERT_FALSE(window.isNull()) << "the window closed";
                EXPECT_EQ(sideEffect(before), QString());
                EXPECT_EQ(databaseText(client), stored);
            }
        }
        client.stop();
    }
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, MenuRights, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
