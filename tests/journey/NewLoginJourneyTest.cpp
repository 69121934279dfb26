// A user who logs in with File > Log In... over another user's session
// meets every window as he meets it when he starts the program himself:
// each window of the main window's File and Tools menus opens with the
// same title, tab captions, counts and enabled buttons, on both servers,
// for a User and for a Guest.

#include "DetailJourney.h"

#include "client/dialogs/LoginForm.h"
#include "tests/support/TestSeams.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QPointer>
#include <QTabBar>

namespace kest::test {
namespace {

class NewLogin : public ::testing::TestWithParam<ServerKind> {};

QMenu* barMenu(TPevForm& main, const char* name)
{
    return main.findChild<QMenu*>(QLatin1String(name));
}

// What Window shows of its data and session, one line per thing: its
// title, the captions of each tab strip, each list's number of rows, and
// each named button that is on, on a hidden page too.
QStringList shownState(QWidget& window)
{
    QStringList lines{QStringLiteral("title: ") + window.windowTitle()};
    for (QTabBar* bar : window.findChildren<QTabBar*>()) {
        QStringList captions;
        for (int i = 0; i < bar->count(); ++i) {
            captions << bar->tabText(i).trimmed();
        }
        lines << QStringLiteral("tabs: ") + captions.join(QStringLiteral(" | "));
    }
    for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
        if (view->isVisibleTo(&window) && view->model() != nullptr) {
            lines << QStringLiteral("rows of %1: %2").arg(view->objectName()).arg(view->model()->rowCount());
        }
    }
    for (QWidget* button : window.findChildren<QWidget*>()) {
        const bool named = !button->objectName().isEmpty() && !button->objectName().startsWith(QLatin1String("qt_"));
        if (named && button->isEnabled()
            && (qobject_cast<QAbstractButton*>(button) != nullptr || qobject_cast<TSpeedBtn*>(button) != nullptr)) {
            lines << QStringLiteral("on: ") + button->objectName();
        }
    }
    return lines;
}

// Every window-opening item of the main window's File and Tools menus.
struct MenuItem {
    const char* menu;
    const char* caption;
};
constexpr MenuItem WindowItems[] = {
    {"File1", "New Work Request..."},  {"File1", "Open Work Request..."},        {"File1", "View Detail..."},
    {"File1", "View All Detail..."},   {"Tools1", "List..."},                    {"Tools1", "Crosstab..."},
    {"Tools1", "Report..."},           {"Tools1", "Chart..."},                   {"Tools1", "New Work Request Window..."},
    {"Tools1", "Find..."},             {"Tools1", "Project Tree..."},            {"Tools1", "Change History..."},
};

// Opens each window of WindowItems in turn from the main window, as the
// user does with no row clicked, and gives what each showed, its boxes
// included; each is closed before the next opens, its changes not saved.
QStringList sweepWindows(TPevForm& main)
{
    QStringList shown;
    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(kest::IdNo);
    boxes.onShow = [&shown](const MessageBoxRequest& box) { shown << QStringLiteral("box: ") + box.caption; };
    for (const MenuItem& item : WindowItems) {
        QMenu* menu = barMenu(main, item.menu);
        if (menu == nullptr) {
            ADD_FAILURE() << "no menu " << item.menu;
            continue;
        }
        emit menu->aboutToShow();
        QAction* action = nullptr;
        for (QAction* a : menu->actions()) {
            if (a->text().remove(u'&') == QLatin1String(item.caption)) {
                action = a;
            }
        }
        const QString head = QStringLiteral("[%1] ").arg(QLatin1String(item.caption));
        if (action == nullptr || !action->isEnabled()) {
            shown << head + (action == nullptr ? QStringLiteral("missing") : QStringLiteral("off"));
            continue;
        }
        const QWidgetList before = QApplication::topLevelWidgets();
        QPointer<QWidget> window;
        ScriptedDialogs dialogs;
        dialogs.then([&](QDialog& d) {
            for (const QString& line : shownState(d)) {
                shown << head + line;
            }
            return int(QDialog::Rejected);
        });
        action->trigger();
        settleMainWindow(main);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!before.contains(w) && w->isVisible() && qobject_cast<QMenu*>(w) == nullptr) {
                window = w;
            }
        }
        if (window == nullptr && dialogs.shownCount() == 0) {
            // A window that stays open is brought up again.
            window = QApplication::activeWindow() != &main ? QApplication::activeWindow() : nullptr;
        }
        if (window != nullptr) {
            for (const QString& line : shownState(*window)) {
                shown << head + line;
            }
            window->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            settleMainWindow(main);
        } else if (dialogs.shownCount() == 0) {
            shown << head + QStringLiteral("nothing opened");
        }
    }
    return shown;
}

TEST_P(NewLogin, EveryWindowShowsWhatAFirstLogInShows)
{
    // PEER is a Guest, whose tables are read-only: the request window kept
    // from the session before the log-in opens its tables again.
    struct Case {
        const char* name;
        QString person;
        QString before; // who was logged in before the new log-in
    };
    const Case cases[] = {
        {"a User after a Guest", QStringLiteral("TESTER"), QStringLiteral("PEER")},
        {"a Guest after a User", QStringLiteral("PEER"), QStringLiteral("TESTER")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The request the main window starts on is the request table's
        // first: a window that reopens its tables lands on it anyway.
        JourneyClient client(3, GetParam());
        SKIP_WITHOUT_SERVER(client);
        // Notes on more than one request, so that a window showing every
        // note of the site differs from one showing its request's.
        client.exec([] {
            return QStringLiteral("insert into %1 (%2, %3, %4, %5, %6, %7) select %2, 900 + %2, 0, :at, 'PEER', "
                                  "'A later note' from %8 where %2 > 1")
                .arg(tblLogCmt, fld_ID, fld_COMMENT_ID, fld_Comment_Type, fld_Comment_Date, fldLogCmt_UPDATED_BY,
                     fld_Comments, tblLog);
        },
                    {{QStringLiteral("at"), QDateTime(QDate(2026, 3, 2), QTime(9, 0))}});
        client.setGroup(QStringLiteral("PEER"), QStringLiteral("Guest"));

        TPevForm* main = client.start(c.person);
        ASSERT_NE(main, nullptr);
        settleMainWindow(*main);
        const QStringList first = sweepWindows(*main);
        client.stop();

        // The one before has used every window (the detail window stays,
        // hidden) when the new user logs in over his session.
        main = client.start(c.before);
        ASSERT_NE(main, nullptr);
        settleMainWindow(*main);
        (void)sweepWindows(*main);
        logInAs(*main, c.person);
        const QStringList again = sweepWindows(*main);
        EXPECT_EQ(again, first);
        // Request 1, which has no notes of its own, under its fields' labels.
        EXPECT_TRUE(first.contains(QStringLiteral("[Open Work Request...] tabs: Description | Notes - 0 | Resolution - none | "
                                                  "Related - 0 | Attachments - 0")))
            << first.join(u'\n').toStdString();
        client.stop();
    }
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, NewLogin, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
