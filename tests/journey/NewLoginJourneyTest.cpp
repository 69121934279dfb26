// A user who logs in with File > Log In... over another user's session
// meets every window as he meets it when he starts the program himself:
// each window of the main window's File and Tools menus opens with the
// same title, tab captions, counts and enabled buttons, on both servers,
// for a User and for a Guest; and the request window, kept open through
// the log-ins, is drawn as a first log-in draws it: each box's text and face
// colours, no focus marker or hint icon left by the user before.

#include "DetailJourney.h"

#include "client/dialogs/LoginForm.h"
#include "data/gui/ControlUtils.h"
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

// How the request window draws its boxes: each box's text and face as
// painted in its state (a disabled box in the disabled colours), whether
// it takes typing, and the boxes that the focus marker and the hint icon
// stand at ("none" when they are hidden).
QStringList drawnBoxes(TProbForm& detail)
{
    QStringList lines;
    QList<QWidget*> boxes;
    for (QWidget* box : detail.findChildren<QWidget*>()) {
        if (GetControlField(box) != nullptr && box->isVisibleTo(&detail) && !box->objectName().isEmpty()) {
            boxes << box;
        }
    }
    for (QWidget* box : boxes) {
        const QPalette::ColorGroup group = box->isEnabled() ? QPalette::Active : QPalette::Disabled;
        lines << QStringLiteral("%1: text %2 on %3%4")
                     .arg(box->objectName(), box->palette().color(group, QPalette::Text).name(),
                          box->palette().color(group, QPalette::Base).name(),
                          IsControlReadOnly(box) ? QStringLiteral(", read-only") : QString());
    }
    // The box beside a marker: the marker stands left of its box's middle,
    // the hint icon above its box's right end.
    const auto standsAt = [&](const char* name, const std::function<bool(const QRect&, const QRect&)>& beside) {
        QWidget* mark = detail.findChild<QWidget*>(QLatin1String(name));
        if (mark == nullptr || !mark->isVisibleTo(&detail)) {
            return QStringLiteral("none");
        }
        QStringList at;
        for (QWidget* box : boxes) {
            if (box->parentWidget() == mark->parentWidget() && beside(mark->geometry(), box->geometry())) {
                at << box->objectName();
            }
        }
        return at.isEmpty() ? QStringLiteral("elsewhere") : at.join(u',');
    };
    lines << QStringLiteral("focus marker: ") + standsAt("CursorImage", [](const QRect& m, const QRect& b) {
                 return m.right() < b.left() && b.left() - m.right() <= 4 && b.top() <= m.center().y()
                        && m.center().y() <= b.bottom();
             });
    lines << QStringLiteral("hint icon: ") + standsAt("InfoBtn", [](const QRect& m, const QRect& b) {
                 return m.bottom() < b.top() && b.top() - m.bottom() <= 2 && m.left() <= b.right() + 1
                        && b.right() <= m.right() + m.width();
             });
    return lines;
}

TEST_P(NewLogin, TheRequestWindowIsDrawnAsAtAFirstLogIn)
{
    // The request window stays open, its Co Owner box clicked by the first
    // user, through each log-in with File > Log In... of the main window
    // (the user then comes back to the request window) or of the request
    // window itself. PEER's group is set before each of his log-ins.
    struct Step {
        QString person;
        QString group; // PEER's
    };
    struct Case {
        const char* name;
        QList<Step> steps; // the first starts the program; the last is compared
        bool fromRequestWindow = false;
    };
    const QString guest = QStringLiteral("Guest");
    const QString system = QStringLiteral("System");
    const QString peer = QStringLiteral("PEER");
    const QString user = QStringLiteral("TESTER");
    const Case cases[] = {
        {"a User after a Guest", {{peer, guest}, {user, guest}}},
        {"a Guest after a User", {{user, guest}, {peer, guest}}},
        {"a System user after a User", {{user, system}, {peer, system}}},
        {"a Guest after a System user and a User", {{peer, system}, {user, system}, {peer, guest}}},
        {"a Guest after a User, in the request window", {{user, guest}, {peer, guest}}, true},
        {"a User after a Guest, in the request window", {{peer, guest}, {user, guest}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JourneyClient client(3, GetParam());
        SKIP_WITHOUT_SERVER(client);
        // A Co Owner who is a person of the site: the box's hint icon shows
        // while it has the focus.
        client.exec([] { return QStringLiteral("update %1 set %2 = 'TESTER'").arg(tblLog, fld_CO_OWNER); });
        const Step& last = c.steps.last();
        client.setGroup(peer, last.group);
        TPevForm* main = client.start(last.person);
        ASSERT_NE(main, nullptr);
        settleMainWindow(*main);
        TProbForm* detail = openActiveRequest(*main, QStringLiteral("1"));
        ASSERT_NE(detail, nullptr);
        const QStringList first = drawnBoxes(*detail);
        client.stop();

        client.setGroup(peer, c.steps.first().group);
        main = client.start(c.steps.first().person);
        ASSERT_NE(main, nullptr);
        settleMainWindow(*main);
        detail = openActiveRequest(*main, QStringLiteral("1"));
        ASSERT_NE(detail, nullptr);
        QLineEdit* coOwner = editorOf(*detail, fld_CO_OWNER);
        ASSERT_NE(coOwner, nullptr);
        QTest::mouseClick(coOwner, Qt::LeftButton, {}, QPoint(5, coOwner->height() / 2));
        ASSERT_TRUE(drawnBoxes(*detail).contains(QStringLiteral("hint icon: ") + coOwner->objectName()));
        for (qsizetype i = 1; i < c.steps.size(); ++i) {
            client.setGroup(peer, c.steps.at(i).group);
            QWidget* window = c.fromRequestWindow ? static_cast<QWidget*>(detail) : main;
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window, kPatientMs));
            logInAs(*window, c.steps.at(i).person);
        }
        detail->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(detail, kPatientMs));
        EXPECT_EQ(drawnBoxes(*detail), first);
        client.stop();
    }
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, NewLogin, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
