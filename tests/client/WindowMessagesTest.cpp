// Who gets the private window message: the broadcast to the views, the
// notice to the windows of a table, the notice to every base window, and
// windows that close while a message is on its way.

#include "client/app/ClientState.h"
#include "client/app/WindowMessages.h"
#include "controls/forms/FormKind.h"
#include "controls/forms/FormList.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <memory>

namespace {

using kest::forms::TFormKind;

struct Received {
    QString window;
    int code;
    qint64 param;
    bool operator==(const Received&) const = default;
};

void PrintTo(const Received& r, std::ostream* os)
{
    *os << r.window.toStdString() << ":" << r.code << "/" << r.param;
}

// A window that writes down every message it gets and may act on it.
class RecordingWindow : public QWidget {
public:
    RecordingWindow(const QString& name, TFormKind kind, QList<Received>& log) : name_(name), log_(log)
    {
        setObjectName(name);
        kest::forms::setFormKind(this, kind);
        kest::forms::registerForm(this);
    }
    std::function<void(int code)> onMessage;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == TAppNotifyEvent::type()) {
            const auto* m = static_cast<TAppNotifyEvent*>(e);
            log_.append({name_, m->Code(), m->Param()});
            if (onMessage) {
                onMessage(m->Code());
            }
            return true;
        }
        return QWidget::event(e);
    }

private:
    QString name_;
    QList<Received>& log_;
};

// Every kind of window once (two list windows), in this creation order,
// plus a dialog without a kind; the main and detail windows are the
// shell's well-known windows.
class WindowSet {
public:
    WindowSet()
    {
        for (const auto& [name, kind] : std::initializer_list<std::pair<const char*, TFormKind>>{
                 {"main", TFormKind::Main}, {"detail", TFormKind::Detail}, {"list1", TFormKind::List},
                 {"list2", TFormKind::List}, {"crosstab", TFormKind::Crosstab}, {"chart", TFormKind::Chart},
                 {"report", TFormKind::Report}, {"lookup", TFormKind::LookupEditor},
                 {"rules", TFormKind::RulesEditor}, {"history", TFormKind::ChangeHistory},
                 {"about", TFormKind::Other}, {"dialog", TFormKind::None}}) {
            windows_[name] = new RecordingWindow(name, kind, log_);
        }
        clientState().PevForm = windows_["main"];
        clientState().ProbForm = windows_["detail"];
    }
    ~WindowSet()
    {
        for (auto& [name, w] : windows_) {
            delete w.data();
        }
    }

    RecordingWindow* window(const QString& name) { return windows_.count(name) ? windows_[name].data() : nullptr; }
    void close(const QString& name) { delete windows_[name].data(); }

    // The receivers of the log, in order.
    QStringList receivers() const
    {
        QStringList out;
        for (const Received& r : log_) {
            out << r.window;
        }
        return out;
    }

    QList<Received> log_;
    std::map<QString, QPointer<RecordingWindow>> windows_;
};

class WindowMessages : public ::testing::Test, public WindowSet {};

enum class Route { Views, Table };

struct RouteCase {
    const char* name;
    Route route;
    const char* sender;   // the sending window (views) or the owner of the table's view (table)
    QString table;        // the table of the view (table route)
    int code;
    const char* closedBefore;  // a window already closed when the message goes
    QStringList expected;
};

TEST(WindowMessageRouting, EveryReachRule)
{
    const QString logLower = tblLog.toLower();
    const RouteCase cases[] = {
        {"shell's change poll reaches main and list windows", Route::Views, "", {}, anRecordsChanged, "",
         {"main", "list1", "list2"}},
        {"a broadcast from the main window skips the main window", Route::Views, "main", {}, anTableChanged, "",
         {"list1", "list2"}},
        {"a broadcast from a list window skips that list window", Route::Views, "list1", {}, anFilter, "",
         {"main", "list2"}},
        {"the lookup editor's Target notice", Route::Views, "lookup", {}, anTargets, "", {"main", "list1", "list2"}},
        {"reopen the change table also reaches change-history windows", Route::Views, "", {}, anReopenChangeTable, "",
         {"main", "list1", "list2", "history"}},
        {"without a main window only list windows", Route::Views, "", {}, anRecordsChanged, "main", {"list1", "list2"}},
        {"work-request table from a list window", Route::Table, "list1", tblLog, anRules, "",
         {"detail", "main", "list2", "chart", "report"}},
        {"work-request table named in another case", Route::Table, "", logLower, anRules, "",
         {"detail", "main", "list1", "list2", "chart", "report"}},
        {"log-in of the main window leaves the main window out", Route::Table, "main", tblLog, anLogin, "",
         {"detail", "list1", "list2", "chart", "report"}},
        {"log-in of the detail window still reaches the detail window", Route::Table, "detail", tblLog, anLogin, "",
         {"detail", "main", "list1", "list2", "chart", "report"}},
        {"work-request table without a detail window", Route::Table, "", tblLog, anRules, "detail",
         {"main", "list1", "list2", "chart", "report"}},
        {"a lookup table reaches the lookup editor and reports", Route::Table, "", "Status", anRules, "",
         {"report", "lookup"}},
        {"a lookup table from the lookup editor", Route::Table, "lookup", "Status", anRules, "", {"report"}},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        WindowSet fixture;
        if (*c.closedBefore != 0) {
            fixture.close(c.closedBefore);
        }
        if (c.route == Route::Views) {
            BroadcastToViews(fixture.window(c.sender), c.code);
        } else {
            TFilterTable view;
            view.SetTableName(c.table);
            view.SetOwner(fixture.window(c.sender));
            NotifyTableWindows(&view, c.code);
        }
        EXPECT_EQ(fixture.receivers(), c.expected);
        for (const Received& r : fixture.log_) {
            EXPECT_EQ(r.code, c.code) << r.window.toStdString();
        }
    }
}

TEST_F(WindowMessages, TheParameterTravelsWithTheCode)
{
    BroadcastToViews(nullptr, anGotoNote, -3);
    EXPECT_EQ(log_.first(), (Received{"main", anGotoNote, -3}));
    log_.clear();
    NotifyQuorForms(anHints, 5);
    EXPECT_EQ(log_.last(), (Received{"about", anHints, 5}));
}

TEST_F(WindowMessages, EveryBaseWindowGetsTheHintNoticeInCreationOrder)
{
    NotifyQuorForms(anHints);
    EXPECT_EQ(receivers(), (QStringList{"main", "detail", "list1", "list2", "crosstab", "chart", "report", "lookup",
                                        "rules", "history", "about"}));
}

TEST_F(WindowMessages, AWindowClosedWhileAMessageIsOnItsWayIsSkipped)
{
    // The main window gets the broadcast first and closes a list window
    // that the broadcast has not reached yet.
    window("main")->onMessage = [this](int) { close("list1"); };
    BroadcastToViews(nullptr, anRecordsChanged);
    EXPECT_EQ(receivers(), (QStringList{"main", "list2"}));

    // The detail window closes the report and the chart; the table notice
    // goes on to the windows still open.
    log_.clear();
    window("detail")->onMessage = [this](int) {
        close("report");
        close("chart");
    };
    TFilterTable view;
    view.SetTableName(tblLog);
    NotifyTableWindows(&view, anRules);
    EXPECT_EQ(receivers(), (QStringList{"detail", "main", "list2"}));

    // A window that closes the next one in line during the hint notice.
    log_.clear();
    window("lookup")->onMessage = [this](int) { close("rules"); };
    NotifyQuorForms(anHints);
    EXPECT_EQ(receivers(), (QStringList{"main", "detail", "list2", "crosstab", "lookup", "history", "about"}));
}

TEST_F(WindowMessages, WorkRequestTableIsKnownByItsName)
{
    TFilterTable log;
    log.SetTableName(tblLog.toUpper());
    TFilterTable status;
    status.SetTableName("Status");
    EXPECT_TRUE(IsLogTable(&log));
    EXPECT_FALSE(IsLogTable(&status));
    EXPECT_FALSE(IsLogTable(nullptr));
    NotifyTableWindows(nullptr, anRules);
    EXPECT_TRUE(log_.isEmpty());
}

} // namespace
