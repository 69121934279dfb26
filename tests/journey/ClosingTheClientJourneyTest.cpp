// The user ends the client by closing its main window (its title bar's
// close, or File > Exit) while the other windows a user opens from it are
// open: a chart, a crosstab, a list, a report and the detail view. The program ends, and
// every one of those windows has written what it keeps (its size) on the
// way. In SQL mode the same holds when the server has dropped the client's
// connection before the user closes: closing tables and cursors that can
// no longer reach the server ends nothing but them.

#include "ChildClient.h"

#include "client/app/ControlledExit.h"
#include "client/app/ProgramBody.h"
#include "controls/forms/QuorForm.h"
#include "data/settings/IniMemo.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "tests/support/ChildProcess.h"
#include "views/charts/ChartForm.h"
#include "views/reports/PrtImage.h"
#include "views/templates/PrintViewForm.h"

#include <QDir>
#include <QMenuBar>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

// The windows the case opens, by the section each keeps its size in, and
// the size the user gives each (a different one for every window).
struct OpenedWindow {
    const char* section;
    const char* button;
    QSize size;
};
const OpenedWindow openedWindows[] = {
    {"Chart", "ChartButton", {611, 401}},
    {"Crosstab", "CrosstabButton", {612, 402}},
    {"List", "ListButton", {613, 403}},
    {"ReportView", "ReportDesignButton", {614, 404}},
};

// In SQL mode: the server ends every other connection to the client's
// database, the client's own among them, as an administrator's
// pg_terminate_backend or a restarted server would. The number it ended.
int dropClientConnections()
{
    auto database = std::make_unique<TDatabase>();
    database->SetDatabaseName(QStringLiteral("ConnectionKiller"));
    database->SetDriverName(clientState().MainDatabase->DriverName());
    database->Params() = clientState().MainDatabase->Params();
    database->Open();
    TQuery query;
    query.SetDatabaseName(database->DatabaseName());
    query.SetSQL(QStringLiteral("select count(*) filter (where pg_terminate_backend(pid, 120000)) from pg_stat_activity "
                                "where datname = current_database() and pid <> pg_backend_pid()"));
    query.Open();
    const int ended = query.Fields(0)->AsInteger();
    query.Close();
    database->Close();
    return ended;
}

// A client logged in as args[1] on the server directory args[0] opens the
// chart, crosstab, list and report windows from its main window, gives
// each its size, and (with args[3] "drop") loses its server connection.
// Then its user closes the main window the way args[2] names ("titlebar"
// or "exit"). Prints the settings file; the program's own exit ends the
// process.
KEST_TEST_CHILD(clientClosedWithWindowsOpen)
{
    kest::test::ChildClient client(args.at(0), args.at(1));
    TPevForm* main = client.main();
    if (client.shell() == nullptr || main == nullptr) {
        return 2;
    }
    QApplication::processEvents();
    for (const OpenedWindow& opened : openedWindows) {
        const QWidgetList before = QApplication::topLevelWidgets();
        auto* button = main->findChild<TSpeedBtn*>(QLatin1String(opened.button));
        if (button == nullptr) {
            return 3;
        }
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        QWidget* window = kest::test::newWindow<TQuorForm>(before);
        if (window == nullptr || !window->isVisible()) {
            std::printf("not opened: %s\n", opened.section);
            return 4;
        }
        window->resize(opened.size);
        QApplication::processEvents();
    }
    // The request the user last looked at, in the detail window.
    kest::test::doubleClickRow(*main->Grid, 0);
    if (clientState().ProbForm == nullptr || !clientState().ProbForm->isVisible()) {
        std::printf("not opened: detail\n");
        return 4;
    }
    // The request's detail view, which is no base window: it goes too.
    {
        const QWidgetList before = QApplication::topLevelWidgets();
        main->findChild<QAction*>(QStringLiteral("ViewAllDetail1"))->trigger();
        QApplication::processEvents();
        QWidget* view = kest::test::newWindow<TPrintViewForm>(before);
        if (view == nullptr || !view->isVisible()) {
            std::printf("not opened: detail view\n");
            return 4;
        }
    }
    if (args.value(3) == QLatin1String("drop")) {
        std::printf("connections ended: %d\n", dropClientConnections());
    }
    std::printf("settings %s\n", qPrintable(kest::test::ClientFixture::userSettingsFile()));
    std::fflush(stdout);
    kest::shell::installControlledExit();
    const QString way = args.at(2);
    QTimer::singleShot(0, main, [main, way] {
        if (way == QLatin1String("exit")) {
            QMenu* file = nullptr;
            for (QAction* menu : main->menuBar()->actions()) {
                if (menu->text().remove(u'&') == QLatin1String("File")) {
                    file = menu->menu();
                }
            }
            if (file == nullptr) {
                std::printf("no File menu\n");
                kest::halt(5);
            }
            kest::test::clickMenuItem(*file, QStringLiteral("Exit"));
        } else {
            main->close();
        }
    });
    return kest::shell::RunStartedProgram(client.shell());
}

} // namespace

namespace kest::test {
namespace {

struct ClosingCase {
    ServerKind server;
    const char* way;
    bool dropConnection;
};

std::string closingCaseName(const ::testing::TestParamInfo<ClosingCase>& info)
{
    const ClosingCase& c = info.param;
    return std::string(c.server == ServerKind::Sql ? "Sql" : "Shared") + (c.way[0] == 'e' ? "FileExit" : "TitleBar")
        + (c.dropConnection ? "AfterTheConnectionDropped" : "");
}

class ClosingTheClient : public ::testing::TestWithParam<ClosingCase> {};

TEST_P(ClosingTheClient, TheProgramEndsAndEveryWindowKeepsItsSize)
{
    const ClosingCase& c = GetParam();
    JourneyClient client(5, c.server);
    SKIP_WITHOUT_SERVER(client);
    QStringList arguments{client.fixture().serverDir(), QStringLiteral("TESTER"), QLatin1String(c.way)};
    if (c.dropConnection) {
        arguments << QStringLiteral("drop");
    }
    const ChildResult run = runChild(QStringLiteral("clientClosedWithWindowsOpen"), arguments);
    const std::string said = (run.output + run.errors).toStdString();
    ASSERT_EQ(run.exitCode, 0) << said;
    if (c.dropConnection) {
        EXPECT_FALSE(run.output.contains(QLatin1String("connections ended: 0"))) << said;
    }
    QString settings;
    for (const QString& line : run.output.split(u'\n')) {
        if (line.startsWith(QLatin1String("settings "))) {
            settings = line.mid(9);
        }
    }
    ASSERT_FALSE(settings.isEmpty()) << said;
    TIniMemo ini(settings);
    for (const OpenedWindow& opened : openedWindows) {
        const QString section = QLatin1String(opened.section);
        EXPECT_EQ(QSize(ini.ReadInteger(section, QStringLiteral("Width"), 0),
                        ini.ReadInteger(section, QStringLiteral("Height"), 0)),
                  opened.size)
            << opened.section << "\n"
            << said;
    }
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, ClosingTheClient,
                         ::testing::Values(ClosingCase{ServerKind::Shared, "titlebar", false},
                                           ClosingCase{ServerKind::Shared, "exit", false},
                                           ClosingCase{ServerKind::Sql, "titlebar", false},
                                           ClosingCase{ServerKind::Sql, "exit", true},
                                           ClosingCase{ServerKind::Sql, "titlebar", true}),
                         closingCaseName);

} // namespace
} // namespace kest::test
