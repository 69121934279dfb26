// Times the client's start on the demo server directory of 100,000 work
// requests, phase by phase, each phase on its own: the configuration (the
// shell reads its command line and runs InitSystemSettings), the
// work-request database opened, the automatic log-in with the data module,
// the main window made, and the first screen read (40 records of the first
// tab). The first screen runs beside plain SQLite reading the same rows in
// the same run, and the run ends with that ratio.
//
// The main window comes through the program's main-window hook, which the
// program sets in prepareProgram(): while it is empty, its phase reports
// an error and the first screen is read as the main window would read it,
// from the first tab of the user's tab profile.

#include "DemoDatabase.h"
#include "RatioMain.h"

#include "client/app/ControlledExit.h"
#include "client/app/Login.h"
#include "client/app/MainWindowHook.h"
#include "client/app/ProgramBody.h"
#include "client/app/ShellState.h"
#include "client/app/SplashForm.h"
#include "client/app/StartupConfig.h"
#include "client/app/WorkData.h"
#include "client/main/TabProfile.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/tables/KestDB.h"
#include "data/views/DBIUtils.h"
#include "data/views/FilterNavigation.h"
#include "data/views/QuorTabList.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The records of one screen of the main window's list.
constexpr int ScreenRecords = 40;

// The phases in their order; a start runs them up to the one measured.
enum Phase { Configuration, DatabaseOpen, LogIn, MainWindow, FirstScreen, PhaseCount };

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "kest_startup_bench: %s\n", what);
    std::abort();
}

// The demo server directory, with one user who logs in automatically from
// this machine, and the per-user settings in a folder of the run.
struct Site : kest::bench::DemoDatabase {
    QTemporaryDir userFolder;

    Site()
    {
        TTable people;
        people.SetDatabaseName("Bench");
        people.SetTableName(tblPeople);
        people.Open();
        if (!people.Locate(fld_Name, "AHARRIS", {})) {
            fail("the demo data has no AHARRIS");
        }
        people.Edit();
        people.FieldByName(fld_Net_Login)->SetAsString(GetNetUserName());
        people.Post();
        people.Close();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userFolder.filePath("config"));
        QDir().mkpath(userFolder.filePath("config/Quorvin"));
        TIniMemo registry(userFolder.filePath("config/Quorvin/Kest.ini"));
        registry.WriteString("Login", "LoginID", "AHARRIS");
        registry.WriteString("Login", "AutomaticLogin", "1");
        // The tool converted the dictionary's names; the client converts them itself.
        kest::restoreDeclaredNames();
        kest::shell::prepareProgram();
        kest::setDialogRunner(
            [](QDialog&) -> int { fail("the start asked for a dialog: the automatic log-in failed"); });
    }
};

Site& site()
{
    static Site s;
    return s;
}

// One start of the client, up to a phase, and its end.
class Start {
public:
    // Runs the phases up to Last; the time of each is kept.
    explicit Start(Phase Last)
    {
        QElapsedTimer clock;
        clock.start();
        ProgramFile = QStringLiteral(KEST_CLIENT_PROGRAM);
        shell_ = std::make_unique<TSplashForm>(QStringList{ProgramFile, "/P", site().server});
        lap(Configuration, clock);
        if (Last == Configuration) {
            return;
        }
        if (!MainDatabase->Connected()) {
            MainDatabase->Open();
        }
        lap(DatabaseOpen, clock);
        if (Last == DatabaseOpen) {
            return;
        }
        WorkData = std::make_unique<TWorkData>();
        if (!RunLogin(false)) {
            fail("the automatic log-in did not log AHARRIS in");
        }
        lap(LogIn, clock);
        if (Last == LogIn) {
            return;
        }
        const kest::shell::MainWindowHook& hook = kest::shell::mainWindowHook();
        if (hook.Create) {
            window_ = hook.Create();
        }
        lap(MainWindow, clock);
        if (Last == MainWindow) {
            return;
        }
        if (window_ != nullptr && hook.FirstScreenDone) {
            while (!hook.FirstScreenDone(window_)) {
                QApplication::processEvents();
            }
        } else {
            readFirstTab();
        }
        lap(FirstScreen, clock);
    }
    ~Start()
    {
        delete window_;
        tabs_.reset();
        WorkData.reset();
        shell_.reset();
        kest::shell::ReleaseDatabases();
        Session().SetNetFileDir(QString());
    }
    Start(const Start&) = delete;
    Start& operator=(const Start&) = delete;

    double Seconds(Phase phase) const { return seconds_[phase]; }
    // The IDs of the first screen, when it was read from the first tab.
    const QList<int>& ScreenIDs() const { return ids_; }

private:
    void lap(Phase phase, QElapsedTimer& clock)
    {
        seconds_[phase] = double(clock.nsecsElapsed()) / 1e9;
        clock.restart();
    }

    // What the main window will do for its first screen: the user's tab
    // profile, the first tab's view opened, one screen of its records read.
    void readFirstTab()
    {
        tabs_ = std::make_unique<TQuorTabList>();
        TTabProfile(*tabs_, LoginInfo.PeopleTable).LoadTabSettings();
        TFilterTable* view = tabs_->GetTable(0);
        if (view == nullptr) {
            fail("the tab profile gave no tab");
        }
        view->Open();
        FirstRec(*view);
        for (int i = 0; i < ScreenRecords && !AtEof(*view); ++i) {
            for (int f = 0; f < view->FieldCount(); ++f) {
                benchmark::DoNotOptimize(view->Fields(f)->Value());
            }
            ids_.append(view->FieldByName(fld_ID)->AsInteger());
            NextRec(*view);
        }
    }

    std::unique_ptr<TSplashForm> shell_;
    std::unique_ptr<TQuorTabList> tabs_;
    QPointer<QWidget> window_;
    std::array<double, PhaseCount> seconds_{};
    QList<int> ids_;
};

void measure(benchmark::State& state, Phase phase)
{
    site();
    if (phase == MainWindow && !kest::shell::mainWindowHook().Create) {
        state.SkipWithError("the program sets no main window yet");
        return;
    }
    for (auto _ : state) {
        const Start start(phase);
        state.SetIterationTime(start.Seconds(phase));
    }
}

void Start_Configuration(benchmark::State& state)
{
    measure(state, Configuration);
}
void Start_DatabaseOpen(benchmark::State& state)
{
    measure(state, DatabaseOpen);
}
void Start_LogIn(benchmark::State& state)
{
    measure(state, LogIn);
}
void Start_MainWindow(benchmark::State& state)
{
    measure(state, MainWindow);
}
void Start_FirstScreen(benchmark::State& state)
{
    measure(state, FirstScreen);
}

// The first tab of the demo's tab profile: the open requests (priority
// before "Z") in the order of the priority index.
const char* const plainFirstScreen =
    "SELECT %3 AS key_, * FROM %1 WHERE %2 < 'Z' ORDER BY %2 COLLATE NOCASE, %3 LIMIT %4";

// Plain SQLite reading the same rows into the values a program uses; the
// statement is made for each screen, as the view's is. The key comes first
// once more, to check that the rows are the first tab's.
void Plain_FirstScreen(benchmark::State& state)
{
    QList<int> expected;
    {
        const Start start(FirstScreen);
        expected = start.ScreenIDs();
    }
    const QByteArray sql = QString(plainFirstScreen).arg(tblLog, fld_PRIORITY, fld_ID).arg(ScreenRecords).toUtf8();
    QList<int> ids;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(site().plain, sql.constData(), -1, &s, nullptr) != SQLITE_OK) {
            fail(sqlite3_errmsg(site().plain));
        }
        ids.clear();
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 1; c < sqlite3_column_count(s); ++c) {
                switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER:
                    benchmark::DoNotOptimize(QVariant(sqlite3_column_int64(s, c)));
                    break;
                case SQLITE_FLOAT:
                    benchmark::DoNotOptimize(QVariant(sqlite3_column_double(s, c)));
                    break;
                case SQLITE_TEXT:
                    benchmark::DoNotOptimize(QVariant(QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c))));
                    break;
                default:
                    break;
                }
            }
            ids.append(sqlite3_column_int(s, 0));
        }
        sqlite3_finalize(s);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    if (!expected.isEmpty() && ids != expected) {
        state.SkipWithError("plain SQLite read other rows than the first tab");
    }
}

} // namespace

BENCHMARK(Start_Configuration)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Start_DatabaseOpen)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Start_LogIn)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Start_MainWindow)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Start_FirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_FirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    return kest::bench::runWithRatios<QApplication>(
        argc, argv, "client", {{"first screen", "Start_FirstScreen/manual_time", "Plain_FirstScreen/manual_time"}});
}
