// Times the client's start on the demo server directory of 100,000 work
// requests, phase by phase, each phase on its own: the configuration (the
// shell reads its command line and runs InitSystemSettings), the
// work-request database opened, the automatic log-in with the data module,
// the main window made, and its first screen (the first tab opened and its
// grid filled and painted). The first screen runs beside a plain program
// in the same run: plain SQLite reading the same rows, their shown columns'
// texts put into a table widget of the main window's size, and the widget
// painted; the run ends with that ratio. Both sides are checked before
// their time counts: the plain rows are the first tab's rows.
//
// The main window comes through the program body's hook, set by the main
// window's own set-up routine. The window builds its first screen inside
// its creation; the split between the two phases is the first time the
// window lets events through, at the start of its first screen, after its
// tab profile is loaded (the run stops when the window lets them through
// anywhere else).

#include "DemoDatabase.h"
#include "RatioMain.h"

#include "client/app/ClientSeams.h"
#include "client/app/ControlledExit.h"
#include "client/app/Login.h"
#include "client/app/ProgramBody.h"
#include "client/app/ShellState.h"
#include "client/app/SplashForm.h"
#include "client/app/StartupConfig.h"
#include "client/app/ClientState.h"
#include "client/app/WorkData.h"
#include "program/ClientAssembly.h"
#include "client/main/PevForm.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/tables/KestDB.h"
#include "data/routines/DBIUtils.h"
#include "data/views/FilterNavigation.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QHeaderView>
#include <QSettings>
#include <QTableWidget>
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
        kest::program::assembleClient();
        kest::setDialogRunner(
            [](QDialog&) -> int { fail("the start asked for a dialog: the automatic log-in failed"); });
    }
};

Site& site()
{
    static Site s;
    return s;
}

// Notes the time of the first event the main window lets through while it
// is made: the start of its first screen.
class FirstScreenMark : public QObject {
public:
    explicit FirstScreenMark(const QElapsedTimer& Clock) : clock_(Clock)
    {
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }
    // Nanoseconds on the clock at the start of the first screen; -1 before.
    qint64 At() const { return at_; }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User) {
            return QObject::event(e);
        }
        const auto* form = qobject_cast<const TPevForm*>(clientState().PevForm.data());
        if (form == nullptr || form->State.FirstScreenDone || form->TabList.Count() == 0) {
            fail("the main window let events through before its first screen");
        }
        at_ = clock_.nsecsElapsed();
        return true;
    }

private:
    const QElapsedTimer& clock_;
    qint64 at_ = -1;
};

// One start of the client, up to a phase, and its end.
class Start {
public:
    // Runs the phases up to Last; the time of each is kept.
    explicit Start(Phase Last)
    {
        QElapsedTimer clock;
        clock.start();
        clientState().ProgramFile = QStringLiteral(KEST_CLIENT_PROGRAM);
        shell_ = std::make_unique<TSplashForm>(QStringList{clientState().ProgramFile, "/P", site().server});
        lap(Configuration, clock);
        if (Last == Configuration) {
            return;
        }
        if (!clientState().MainDatabase->Connected()) {
            clientState().MainDatabase->Open();
        }
        lap(DatabaseOpen, clock);
        if (Last == DatabaseOpen) {
            return;
        }
        clientState().WorkData = std::make_unique<TWorkData>();
        if (!RunLogin(false)) {
            fail("the automatic log-in did not log AHARRIS in");
        }
        lap(LogIn, clock);
        if (Last == LogIn) {
            return;
        }
        const kest::ClientSeams& seams = kest::clientSeams();
        if (!seams.CreateMainWindow || !seams.MainWindowFirstScreenDone) {
            fail("the main window's set-up left the client's main-window seams empty");
        }
        {
            const FirstScreenMark mark(clock);
            window_ = seams.CreateMainWindow();
            while (!seams.MainWindowFirstScreenDone(window_)) {
                QApplication::processEvents();
            }
            if (mark.At() < 0) {
                fail("the main window showed its first screen without letting events through");
            }
            const qint64 made = mark.At();
            seconds_[MainWindow] = double(made) / 1e9;
            seconds_[FirstScreen] = double(clock.nsecsElapsed() - made) / 1e9;
        }
        if (Last == FirstScreen) {
            readScreenIDs();
        }
    }
    ~Start()
    {
        delete window_;
        clientState().WorkData.reset();
        shell_.reset();
        kest::shell::ReleaseDatabases();
        Session().SetNetFileDir(QString());
    }
    Start(const Start&) = delete;
    Start& operator=(const Start&) = delete;

    double Seconds(Phase phase) const { return seconds_[phase]; }
    // The IDs of the first screen, the names of its shown fields and the
    // window's size (only when the start ran to it).
    const QList<int>& ScreenIDs() const { return ids_; }
    const QStringList& ShownFields() const { return shown_; }
    QSize WindowSize() const { return size_; }

private:
    void lap(Phase phase, QElapsedTimer& clock)
    {
        seconds_[phase] = double(clock.nsecsElapsed()) / 1e9;
        clock.restart();
    }

    // The IDs of the first screen of the window's current view, read after
    // the timing.
    void readScreenIDs()
    {
        TFilterTable* view = qobject_cast<TPevForm*>(window_.data())->CurrentView();
        for (int i = 0; i < view->FieldCount(); ++i) {
            if (view->Fields(i)->Visible()) {
                shown_ << view->Fields(i)->FieldName();
            }
        }
        size_ = window_->size();
        FirstRec(*view);
        for (int i = 0; i < ScreenRecords && !AtEof(*view); ++i) {
            ids_.append(view->FieldByName(fld_ID)->AsInteger());
            NextRec(*view);
        }
    }

    std::unique_ptr<TSplashForm> shell_;
    QPointer<QWidget> window_;
    std::array<double, PhaseCount> seconds_{};
    QList<int> ids_;
    QStringList shown_;
    QSize size_;
};

// The first tab of the demo's tab profile: the open requests (priority
// before "Z") in the order of the priority index.
const char* const plainFirstScreen =
    "SELECT %3 AS key_, * FROM %1 WHERE %2 < 'Z' ORDER BY %2 COLLATE NOCASE, %3 LIMIT %4";

// The IDs of the first tab's first screen as plain SQLite reads them.
QList<int> plainScreenIDs()
{
    const QByteArray sql = QString(plainFirstScreen).arg(tblLog, fld_PRIORITY, fld_ID).arg(ScreenRecords).toUtf8();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(site().plain, sql.constData(), -1, &s, nullptr);
    QList<int> ids;
    while (sqlite3_step(s) == SQLITE_ROW) {
        ids.append(sqlite3_column_int(s, 0));
    }
    sqlite3_finalize(s);
    return ids;
}

void measure(benchmark::State& state, Phase phase)
{
    site();
    for (auto _ : state) {
        const Start start(phase);
        state.SetIterationTime(start.Seconds(phase));
        if (phase == FirstScreen && start.ScreenIDs() != plainScreenIDs()) {
            state.SkipWithError("the first screen shows other rows than the first tab's");
            break;
        }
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

// Plain SQLite reading the same rows into the values a program uses, and
// a table widget of the window's size showing the shown columns' texts,
// painted; the statement is made for each screen, as the view's is. The
// key comes first once more, to check that the rows are the first tab's.
void Plain_FirstScreen(benchmark::State& state)
{
    QList<int> expected;
    QStringList shown;
    QSize size;
    {
        const Start start(FirstScreen);
        expected = start.ScreenIDs();
        shown = start.ShownFields();
        size = start.WindowSize();
    }
    if (expected.isEmpty() || shown.isEmpty()) {
        fail("the main window's first screen shows no work requests");
    }
    const QByteArray sql = QString(plainFirstScreen).arg(tblLog, fld_PRIORITY, fld_ID).arg(ScreenRecords).toUtf8();
    QList<int> ids;
    for (auto _ : state) {
        QTableWidget grid(0, int(shown.size()));
        grid.setHorizontalHeaderLabels(shown);
        grid.resize(size);
        QElapsedTimer clock;
        clock.start();
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(site().plain, sql.constData(), -1, &s, nullptr) != SQLITE_OK) {
            fail(sqlite3_errmsg(site().plain));
        }
        std::vector<int> columns;
        for (const QString& name : shown) {
            int column = -1;
            for (int c = 1; c < sqlite3_column_count(s); ++c) {
                if (name.compare(QString::fromUtf8(sqlite3_column_name(s, c)), Qt::CaseInsensitive) == 0) {
                    column = c;
                }
            }
            columns.push_back(column);
        }
        ids.clear();
        while (sqlite3_step(s) == SQLITE_ROW) {
            kest::bench::readPlainRow(s, 1);
            ids.append(sqlite3_column_int(s, 0));
            const int row = grid.rowCount();
            grid.insertRow(row);
            for (size_t c = 0; c < columns.size(); ++c) {
                if (columns[c] > 0) {
                    grid.setItem(row, int(c), new QTableWidgetItem(QString::fromUtf8(
                                                  reinterpret_cast<const char*>(sqlite3_column_text(s, columns[c])),
                                                  sqlite3_column_bytes(s, columns[c]))));
                }
            }
        }
        sqlite3_finalize(s);
        benchmark::DoNotOptimize(grid.grab());
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (ids != expected) {
            state.SkipWithError("plain SQLite read other rows than the first tab");
            break;
        }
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
