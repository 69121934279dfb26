#pragma once
// The client as its users meet it: the program's own start (shell, data
// module, log-in, main window) on a server directory made by the project's
// tool, where TESTER (a User) and PEER (a System user) may log in, and
// small helpers that act on the real widgets with real events.
//
//     JourneyClient client(10);
//     TPevForm* main = client.start();        // TESTER logs in by himself

#include "client/app/ClientState.h"
#include "client/dialogs/LoginForm.h"
#include "client/main/PevForm.h"
#include "controls/combos/QuorIncCombo.h"
#include "controls/dialogs/QuorSavedlg.h"
#include "controls/edits/QuorListBox.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/grid/FilterDBGrid.h"
#include "controls/grid/GridHeader.h"
#include "controls/grid/MyStringGrid.h"
#include "controls/tabs/QuorTabControl.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "data/routines/DBIUtils.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/Patience.h"
#include "tests/support/ScriptedDialogs.h"
#include "tools/NewServer.h"
#include "views/lists/CrossTabForm.h"
#include "views/lists/DataPropForm.h"
#include "views/lists/DataPropLogic.h"

#include <QAbstractEventDispatcher>
#include <QAbstractItemModel>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVariant>
#include <functional>
#include <limits>
#include <memory>
#include <gtest/gtest.h>

namespace kest::test {

class JourneyClient {
public:
    explicit JourneyClient(int requests = 0, ServerKind kind = ServerKind::Shared) : fixture_(requests, kind)
    {
        if (fixture_.available()) {
            fixture_.addPeople({{QStringLiteral("PEER"), QStringLiteral("System")},
                                {QStringLiteral("TESTER"), QStringLiteral("User")}},
                               QStringLiteral("TESTER"));
            kest::restoreDeclaredNames();
            addOddValues(requests);
        }
    }

    // The requests of the journeys' site that hold what users' sites come
    // to hold (none on a site of fewer than four requests): the last open
    // request without a parent has blank (NULL) lookup fields, dates and
    // efforts, the open one before it a stored NaN effort and a non-ASCII
    // title that fills the field, wider than its column shows, and request
    // 2 is flagged by PEER to TESTER.
    struct OddRequests {
        int blankFields = 0;
        int nanAndLongTitle = 0;
        int flaggedByPeer = 0;
    };
    const OddRequests& odd() const { return odd_; }
    // The title of odd().nanAndLongTitle: the field's sixty characters.
    static QString longTitle()
    {
        return QStringLiteral("Überprüfung der Lieferantenrechnungen für das Zweigbüro in Malmö").left(60);
    }

    bool available() const { return fixture_.available(); }
    ClientFixture& fixture() { return fixture_; }

    // Starts the program with User logged in by himself (he gets this
    // machine's network login); the main window, or none when it did not
    // open. Welcome: the welcome window opens too.
    TPevForm* start(const QString& user = QStringLiteral("TESTER"), bool welcome = false)
    {
        logInAutomatically(user, welcome);
        fixture_.startProgram();
        QApplication::processEvents();
        return qobject_cast<TPevForm*>(clientState().PevForm.data());
    }
    // The next start logs User in by himself (he gets this machine's
    // network login).
    void logInAutomatically(const QString& user = QStringLiteral("TESTER"), bool welcome = false)
    {
        exec(
            [] {
                return QStringLiteral("update %1 set %2 = case when %3 = :user then :login else '' end")
                    .arg(tblPeople, fld_Net_Login, fld_Name);
            },
            {{QStringLiteral("user"), user}, {QStringLiteral("login"), GetNetUserName()}});
        ClientFixture::logInAutomatically(user, welcome);
    }
    // Puts Person in Group ("Guest", "User", "Admin", "System"), as an
    // administrator does before the person logs in.
    void setGroup(const QString& person, const QString& group)
    {
        exec(
            [] {
                return QStringLiteral("update %1 set %2 = :grp where %3 = :person").arg(tblPeople, fld_Perm, fld_Name);
            },
            {{QStringLiteral("grp"), group}, {QStringLiteral("person"), person}});
    }
    // Ends the program's windows and shell, as closing it does.
    void stop() { fixture_.stop(); }

    // The statements below are made by Sql while the dictionary's names are
    // the tables' column names (the client converts them only while it runs).
    using SqlText = std::function<QString()>;

    // Runs a statement on the server's tables, as an administrator's tool
    // would; the client need not run.
    void exec(const SqlText& sql, const QList<QPair<QString, QVariant>>& params = {})
    {
        withColumnNames([&](const QString& alias) { prepared(alias, sql, params)->ExecSQL(); });
    }
    // The first column of every row a query gives, as text.
    QStringList column(const SqlText& sql, const QList<QPair<QString, QVariant>>& params = {})
    {
        QStringList values;
        withColumnNames([&](const QString& alias) {
            const std::unique_ptr<TQuery> q = prepared(alias, sql, params);
            q->Open();
            for (q->First(); !q->Eof(); q->Next()) {
                values << q->Fields(0)->AsString();
            }
        });
        return values;
    }

    // The IDs of Open Requests (the first tab) in its order: a blank
    // priority is inside the tab's range, before every other.
    QStringList openRequestIds()
    {
        return column([] {
            return QStringLiteral("select %1 from %2 where coalesce(%3, '') < 'Z' order by %3 is not null, %3, %1")
                .arg(fld_ID, tblLog, fld_PRIORITY);
        });
    }

    // Runs Work while the dictionary's names are the tables' column names.
    static void inColumnNames(const std::function<void()>& work)
    {
        const bool running = clientState().PevForm != nullptr;
        if (!running) {
            kest::tools::useColumnNames();
        }
        work();
        if (!running) {
            kest::restoreDeclaredNames();
        }
    }

private:
    void addOddValues(int requests)
    {
        if (requests < 4) {
            return;
        }
        const QStringList open = column([] {
            // Without a parent, which could be closed and keep them from reopening.
            return QStringLiteral("select %1 from %2 where %3 is null and %1 not in (select %1 from %4 where %5 = 1) "
                                  "order by %1 desc")
                .arg(fld_ID, tblLog, fld_CLOSE_DATE, tblLogRel, fld_Relation);
        });
        if (open.size() < 2) {
            return;
        }
        odd_ = {open[0].toInt(), open[1].toInt(), 2};
        const OddRequests& odd = odd_;
        const auto id = [](int value) { return QPair<QString, QVariant>(QStringLiteral("id"), value); };
        exec(
            [] {
                return QStringLiteral("update %1 set %2 = null, %3 = null, %4 = null, %5 = null, %6 = null, %7 = null, "
                                      "%8 = null, %9 = null where %10 = :id")
                    .arg(tblLog, fld_PRIORITY, fld_Project, fld_Req_Type, fld_Ext_Status, fld_CO_OWNER, fld_Nxt_Action,
                         fld_Est_Effort, fld_Act_Effort, fld_ID);
            },
            {id(odd.blankFields)});
        exec(
            [] {
                return QStringLiteral("update %1 set %2 = :nan, %3 = :title where %4 = :id")
                    .arg(tblLog, fld_Est_Effort, fld_Title, fld_ID);
            },
            {{QStringLiteral("nan"), std::numeric_limits<double>::quiet_NaN()},
             {QStringLiteral("title"), longTitle()},
             id(odd.nanAndLongTitle)});
        // PEER's flag note to TESTER, numbered below the request's own notes,
        // and the request's flag marker naming it.
        exec(
            [] {
                return QStringLiteral(
                           "insert into %1 (%2, %3, %4, %5, %6, %7, %8) select :id, coalesce(min(%3), 0) - 1, "
                           "100, :at, 'PEER', 'Would you take this one over?', 'TESTER' from %1 where %2 = :of")
                    .arg(tblLogCmt, fld_ID, fld_COMMENT_ID, fld_Comment_Type, fld_Comment_Date, fldLogCmt_UPDATED_BY,
                         fld_Comments, fld_Recipients);
            },
            {id(odd.flaggedByPeer),
             {QStringLiteral("of"), odd.flaggedByPeer},
             {QStringLiteral("at"), QDateTime(QDate::currentDate(), QTime(9, 0))}});
        exec(
            [] {
                return QStringLiteral("update %1 set %2 = (select min(%3) from %4 where %4.%5 = :of) where %6 = :id")
                    .arg(tblLog, fld_Flag_Cmt, fld_COMMENT_ID, tblLogCmt, fld_ID, fld_ID);
            },
            {id(odd.flaggedByPeer), {QStringLiteral("of"), odd.flaggedByPeer}});
    }

    static std::unique_ptr<TQuery> prepared(const QString& alias, const SqlText& sql,
                                            const QList<QPair<QString, QVariant>>& params)
    {
        auto q = std::make_unique<TQuery>();
        q->SetDatabaseName(alias);
        q->SetSQL(sql());
        for (const auto& [name, value] : params) {
            q->ParamByName(name).SetValue(value);
        }
        return q;
    }

    void withColumnNames(const std::function<void(const QString& alias)>& work)
    {
        inColumnNames([&] {
            const std::unique_ptr<TDatabase> database = fixture_.openServerDatabase(QStringLiteral("Journey"));
            work(database->DatabaseName());
            database->Close();
        });
    }

    ClientFixture fixture_;
    OddRequests odd_;
};

// Runs the event loop until the main window has nothing left to do: its
// tab's count whole, and no posted event or due timer left. A fixed number
// of rounds is not enough: how many a chain of deferred steps (count, item
// layout, update request) takes depends on which sources the event loop
// finds ready together, which depends on the machine's load. A test that
// counts what one action draws must start with nothing left to draw.
inline void settleMainWindow(TPevForm& main)
{
    QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
    for (int round = 0; round < 10000; ++round) {
        QCoreApplication::sendPostedEvents();
        if (!loop->processEvents(QEventLoop::AllEvents) && !main.Grid->CountPending()) {
            break;
        }
    }
    QCoreApplication::sendPostedEvents();
}

// The header section of the grid's column that shows Field.
inline int columnOf(TFilterDBGrid& grid, const QString& field)
{
    const QAbstractItemModel* model = grid.InnerGrid()->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        // Right of the images that the first column may carry.
        const int x = grid.Header()->sectionViewportPosition(c) + grid.Header()->sectionSize(c) - 3;
        if (TField* f = grid.HeaderFieldAt(x);
            f != nullptr && f->FieldName().compare(field, Qt::CaseInsensitive) == 0) {
            return c;
        }
    }
    return -1;
}

// A left click on the header button of Field's column.
inline void clickHeader(TFilterDBGrid& grid, const QString& field)
{
    const int c = columnOf(grid, field);
    ASSERT_GE(c, 0) << "no column shows " << field.toStdString();
    const QPoint at(grid.Header()->sectionViewportPosition(c) + grid.Header()->sectionSize(c) - 3,
                    grid.Header()->height() / 2);
    QTest::mouseClick(grid.Header()->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

// The texts the grid shows in Field's column, top to bottom.
inline QStringList shownColumn(TFilterDBGrid& grid, const QString& field)
{
    QStringList texts;
    const int c = columnOf(grid, field);
    for (int r = 0; c >= 0 && !grid.GetCell(c, r).isNull(); ++r) {
        texts << grid.GetCell(c, r);
    }
    return texts;
}

// A double click on row Row of the grid, in its second column.
inline void doubleClickRow(TFilterDBGrid& grid, int row)
{
    TMyStringGrid& rows = *grid.InnerGrid();
    QTest::mouseDClick(rows.viewport(), Qt::LeftButton, {},
                       QPoint(rows.columnViewportPosition(1) + 5, rows.rowViewportPosition(row) + 3));
    QApplication::processEvents();
}

// A left click on tab Index of a tab strip.
inline void clickTab(QWidget& strip, const QRect& tabRect)
{
    ASSERT_FALSE(tabRect.isEmpty()) << "no such tab";
    const QPoint at = tabRect.center();
    QWidget* target = strip.childAt(at);
    if (target == nullptr) {
        target = &strip;
    }
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&strip, at));
    QApplication::processEvents();
}

// The item of Menu captioned Caption (accelerators ignored), triggered as a
// click on it does.
inline void clickMenuItem(QMenu& menu, const QString& caption)
{
    for (QAction* action : menu.actions()) {
        if (action->text().remove(u'&') == caption) {
            ASSERT_TRUE(action->isEnabled()) << caption.toStdString() << " is disabled";
            // A click on an item closes the menu before the command runs.
            if (menu.isVisible()) {
                menu.hide();
            }
            action->trigger();
            QApplication::processEvents();
            return;
        }
    }
    FAIL() << "no menu item " << caption.toStdString();
}

// A modal dialog as the user meets it, for a scripted dialog step: it is
// shown and becomes the active window (the window under it loses the
// focus, as it does for real), then Act does what the user does in it.
// Its result once it closed, as its exec would give it; Rejected when Act
// left it open (it is closed then).
inline int runShown(QDialog& dialog, const std::function<void(QDialog&)>& act)
{
    dialog.show();
    dialog.activateWindow();
    (void)QTest::qWaitForWindowActive(&dialog, 5000);
    act(dialog);
    QApplication::processEvents();
    if (dialog.isVisible()) {
        dialog.reject();
        return QDialog::Rejected;
    }
    return dialog.result();
}

// The top-level window of type Form that is not among Before: the one a
// command just opened (null when none did).
template <typename Form> Form* newWindow(const QWidgetList& before)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<Form*>(window); form != nullptr && !before.contains(window)) {
            return form;
        }
    }
    return nullptr;
}

// Clicks the tool button Name of Window and gives the window of type Form
// it opened (null when none did; a missing button fails the test).
template <typename Form = TCrossTabForm> Form* openByButton(QWidget& window, const QString& name)
{
    const QWidgetList before = QApplication::topLevelWidgets();
    auto* button = window.findChild<TSpeedBtn*>(name);
    if (button == nullptr) {
        ADD_FAILURE() << "no button " << name.toStdString();
        return nullptr;
    }
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    return newWindow<Form>(before);
}

// Opens the crosstab of All Requests (the main window's second tab) by its
// tool button; null, with the failure said, when none opened or it did not
// build.
inline TCrossTabForm* openAllRequestsCrosstab(TPevForm& main)
{
    clickTab(*main.NoteBook, main.NoteBook->GetTabRect(1));
    auto* crosstab = openByButton<TCrossTabForm>(main, QStringLiteral("CrosstabButton"));
    if (crosstab == nullptr) {
        ADD_FAILURE() << "no crosstab opened";
    } else if (!crosstab->Crosstab.Active()) {
        ADD_FAILURE() << "the crosstab did not build: " << crosstab->Crosstab.BuildError.toStdString();
        return nullptr;
    }
    return crosstab;
}

// The IDs a CSV file holds, from the column headed by the ID's label.
inline QStringList csvIds(const QString& path, const QString& idLabel)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {QStringLiteral("(no file)")};
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const int column = int(lines.value(0).split(u',').indexOf(u'"' + idLabel + u'"'));
    QStringList ids;
    for (const QString& line : lines.mid(1)) {
        ids << line.split(u',').value(column);
    }
    return ids;
}

// Triggers the action Name of Window and gives the window of type Form it
// opened (null when none did; a missing action fails the test).
template <typename Form> Form* openByAction(QWidget& window, const QString& name)
{
    auto* action = window.findChild<QAction*>(name);
    if (action == nullptr) {
        ADD_FAILURE() << "no action " << name.toStdString();
        return nullptr;
    }
    const QWidgetList before = QApplication::topLevelWidgets();
    action->trigger();
    return newWindow<Form>(before);
}

// File > Save As... of Window, saved as the file type at Kind (its place in
// the dialog's list of types, from 1) at Path.
inline void saveAs(QMainWindow& window, int kind, const QString& path)
{
    ScriptedDialogs dialogs;
    dialogs.then([&](QDialog& d) {
        auto& save = dynamic_cast<TQuorSavedlg&>(d);
        save.SetFilterIndex(kind);
        save.selectFile(path);
        return int(QDialog::Accepted);
    });
    QMenu* file = nullptr;
    for (QAction* menu : window.menuBar()->actions()) {
        if (menu->text().remove(u'&') == QStringLiteral("File")) {
            file = menu->menu();
        }
    }
    ASSERT_NE(file, nullptr);
    clickMenuItem(*file, QStringLiteral("Save As..."));
    EXPECT_EQ(dialogs.shownCount(), 1);
}

// Lets the program's timers and events run until Done holds or Seconds
// pass; whether it held. What a journey waits for will happen: the bound
// only stops a run that a fault would hang, so busy cores never fail it.
inline bool waitUntil(const std::function<bool()>& done, int seconds = kPatientSeconds)
{
    const QDeadlineTimer deadline(seconds * 1000);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(20);
    }
    return true;
}

// Clicks the main window's Open button and picks File in the dialog; the
// list or crosstab window that opened (null when none did).
inline TCrossTabForm* openViewFile(TPevForm& main, const QString& file)
{
    ScriptedDialogs dialogs;
    dialogs.then([&](QDialog& d) {
        dynamic_cast<QFileDialog&>(d).selectFile(file);
        return int(QDialog::Accepted);
    });
    const QWidgetList before = QApplication::topLevelWidgets();
    auto* open = main.findChild<TSpeedBtn*>(QStringLiteral("OpenButton"));
    if (open == nullptr) {
        ADD_FAILURE() << "no Open button";
        return nullptr;
    }
    QTest::mouseClick(open, Qt::LeftButton);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return newWindow<TCrossTabForm>(before);
}

// Chooses Entry in a list combo as a user does: the Down key opens its
// list, a click takes the entry.
inline void chooseInCombo(TQuorIncCombo* combo, const QString& entry)
{
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    auto* list = qobject_cast<QListWidget*>(combo->GetDropDownControl());
    ASSERT_TRUE(list != nullptr && list->isVisible());
    const QList<QListWidgetItem*> found = list->findItems(entry, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << entry.toStdString();
    list->scrollToItem(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    QApplication::processEvents();
    ASSERT_EQ(combo->Items().value(combo->ItemIndex()), entry);
}

// Writes Text into the file at Path.
inline void writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// Every column of the current tab, chosen in Data Properties as a user does.
inline void showAllColumns(TPevForm& main)
{
    clickMenuItem(*main.PopupOpen, QStringLiteral("Data Properties..."));
    TDataPropForm* dialog = ::DataPropForm();
    ASSERT_NE(dialog, nullptr);
    QTabBar* pages = dialog->NoteBook->tabBar();
    QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(TDataPropLogic::ColsPage).center());
    QTest::mouseClick(dialog->AllColsButton, Qt::LeftButton);
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    QApplication::processEvents();
}

// Picks record set Set in the tab's Data Properties, as a user does.
inline void chooseRecordSet(TPevForm& main, int set)
{
    clickMenuItem(*main.PopupOpen, QStringLiteral("Data Properties..."));
    TDataPropForm* dialog = ::DataPropForm();
    ASSERT_NE(dialog, nullptr);
    QTabBar* pages = dialog->NoteBook->tabBar();
    QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(TDataPropLogic::RecPage).center());
    QListWidget* sets = dialog->IndexBox;
    ASSERT_LT(set, sets->count());
    QTest::mouseClick(sets->viewport(), Qt::LeftButton, {}, sets->visualItemRect(sets->item(set)).center());
    ASSERT_EQ(sets->currentRow(), set);
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    QApplication::processEvents();
}

// Logs Person in over the running session with File > Log In... of Window
// (the main window or the request window), typing the login; Stored: the
// person's key as stored, when it is not the login typed.
inline void logInAs(QWidget& window, const QString& person, const QString& stored = QString())
{
    ScriptedDialogs dialogs;
    dialogs.then([&](QDialog& d) {
        auto& login = dynamic_cast<TLoginForm&>(d);
        login.LoginID->setText(person);
        login.okButtonClick();
        return login.result();
    });
    clickMenuItem(*window.findChild<QMenu*>(QStringLiteral("File1")), QStringLiteral("Log In..."));
    ASSERT_EQ(dialogs.shownCount(), 1);
    ASSERT_EQ(programState().LoginInfo.UserID, stored.isEmpty() ? person : stored);
}

} // namespace kest::test
