// Window sizes as a user meets them on a real screen: a window keeps the
// size the user gave it from one run to the next and through the
// program's own refreshes, no window opens larger than the screen, and the
// lookup editor's boxes stay inside its window.

#include "LookupJourney.h"

#include "ChildClient.h"
#include "client/app/LookupTables.h"
#include "client/app/ProgramBody.h"
#include "client/app/SplashForm.h"
#include "client/detail/ChangeInfoForm.h"
#include "client/detail/ProbForm.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/edits/QuorRichEdit.h"
#include "controls/forms/TableDetail.h"
#include "data/settings/IniMemo.h"
#include "data/views/Crosstab.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"
#include "views/lists/CrossTabForm.h"
#include "views/lists/DataPropForm.h"
#include "views/lists/DataPropLogic.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>

namespace kest::test {
namespace {

QRect availableArea(const QWidget& w)
{
    return w.screen()->availableGeometry();
}

// The visible list (or crosstab) windows.
QList<TCrossTabForm*> viewWindows(bool list)
{
    QList<TCrossTabForm*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* form = qobject_cast<TCrossTabForm*>(w);
        if (form != nullptr && form->isVisible() && form->Logic.IsList() == list) {
            found << form;
        }
    }
    return found;
}

// The one visible list (or crosstab) window that is not among Before.
TCrossTabForm* newViewWindow(bool list, const QList<TCrossTabForm*>& before = {})
{
    for (TCrossTabForm* form : viewWindows(list)) {
        if (!before.contains(form)) {
            return form;
        }
    }
    return nullptr;
}

TEST(WindowSizes, TheMainWindowKeepsTheSizeTheUserGaveItToTheNextRun)
{
    JourneyClient client(5);
    ASSERT_TRUE(client.available());
    client.logInAutomatically();
    ExpectHalt halt;
    TSplashForm* shell = client.fixture().startProgram();
    ASSERT_NE(clientState().PevForm.data(), nullptr);
    // The program ends when its last window closes: windows earlier cases
    // left open would keep it running.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w != clientState().PevForm.data() && w != static_cast<QWidget*>(shell)) {
            w->hide();
        }
    }
    QTimer overdue;
    overdue.setSingleShot(true);
    QObject::connect(&overdue, &QTimer::timeout, [] {
        ADD_FAILURE() << "the program did not end when its main window closed";
        QApplication::quit();
    });
    overdue.start(120000);
    const QRect area = availableArea(*clientState().PevForm);
    const QSize given(area.width() - 60, area.height() - 80);
    // The user sizes the window by hand (Fit Width off, so the width is
    // his) and closes it; the program ends as it does for him.
    QTimer::singleShot(0, [given] {
        auto* main = qobject_cast<TPevForm*>(clientState().PevForm.data());
        clickMenuItem(*main->PopupOpen, QStringLiteral("Fit Width"));
        main->resize(given);
        QApplication::processEvents();
        main->close();
    });
    EXPECT_THROW(kest::shell::RunStartedProgram(shell), HaltRequested);
    {
        TIniMemo settings(ClientFixture::userSettingsFile());
        EXPECT_EQ(settings.ReadInteger(QStringLiteral("KestView"), QStringLiteral("Width"), 0), given.width());
        EXPECT_EQ(settings.ReadInteger(QStringLiteral("KestView"), QStringLiteral("Height"), 0), given.height());
    }

    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(main->FitWidth1->isChecked());
    EXPECT_EQ(main->size(), given);
}

// The client's first start on the server directory args[0], on a screen
// of 1280 x 1024 (the test's screen is narrower than the main window's
// first width): prints the screen's available area and the main window's
// frame, each as "x y width height".
KEST_TEST_CHILD(firstStartPlacement)
{
    const QString screen = QDir(args.at(1)).filePath(QStringLiteral("screen.json"));
    QFile config(screen);
    if (!config.open(QIODevice::WriteOnly) ||
        config.write(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1280, "height": 1024}]})") < 0) {
        return 4;
    }
    config.close();
    ChildClient client(
        args.at(0), QStringLiteral("TESTER"),
        {QByteArrayLiteral("-platform"), QStringLiteral("offscreen:configfile=%1").arg(screen).toLocal8Bit()});
    const QWidget* main = client.main();
    if (main == nullptr) {
        return 2;
    }
    const auto line = [](const QRect& r) {
        return QStringLiteral("%1 %2 %3 %4\n").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    QTextStream(stdout) << line(main->screen()->availableGeometry()) << line(main->frameGeometry());
    client.fixture().stop();
    return 0;
}

TEST(WindowSizes, TheMainWindowOpensCentredOnItsFirstStart)
{
    JourneyClient client(5);
    ASSERT_TRUE(client.available());
    client.logInAutomatically();
    const ChildResult run =
        runChild(QStringLiteral("firstStartPlacement"), {client.fixture().serverDir(), client.fixture().folder()});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString() << run.errors.toStdString();
    QList<QRect> rects;
    for (const QString& text : run.output.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList n = text.split(u' ');
        if (n.size() == 4) {
            rects << QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt());
        }
    }
    ASSERT_EQ(rects.size(), 2) << run.output.toStdString();
    const QRect area = rects[0];
    const QRect frame = rects[1];
    // Widened past its first size for its tool buttons, yet narrower than the screen.
    ASSERT_GT(frame.width(), 761);
    ASSERT_LT(frame.width(), area.width() - 10);
    EXPECT_TRUE(area.contains(frame));
    const int left = frame.left() - area.left();
    const int right = area.right() - frame.right();
    EXPECT_LE(std::abs(left - right), 2) << "left " << left << ", right " << right;
}

TEST(WindowSizes, AMaximisedMainWindowStaysMaximisedAndItsColumnsFillIt)
{
    JourneyClient client(5);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    main->showMaximized();
    QApplication::processEvents();
    const QSize maximised = main->size();
    ASSERT_TRUE(main->isMaximized());

    // Data Properties with a change the window redisplays (the sort page's OK
    // rescans, the columns page re-fits).
    clickMenuItem(*main->PopupOpen, QStringLiteral("Data Properties..."));
    TDataPropForm* dialog = ::DataPropForm();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(main->isMaximized());
    EXPECT_EQ(main->size(), maximised);

    // The default columns are narrower than the screen: they share its width.
    TMyStringGrid* rows = main->Grid->InnerGrid();
    int columns = 0;
    for (int c = 0; c < rows->model()->columnCount(); ++c) {
        columns += rows->columnWidth(c);
    }
    EXPECT_GE(columns, rows->viewport()->width() - rows->model()->columnCount());
}

TEST(WindowSizes, AListOfMoreColumnsThanTheScreenHoldsOpensOnTheScreen)
{
    JourneyClient client(5);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    showAllColumns(*main);
    const QRect area = availableArea(*main);
    ASSERT_GT(main->Grid->GetContentWidth(), area.width()) << "the columns are wider than the screen";

    clickMenuItem(*main->findChild<QMenu*>(QStringLiteral("Tools1")), QStringLiteral("List..."));
    TCrossTabForm* list = newViewWindow(true);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(area.contains(list->frameGeometry())) << "list at " << list->frameGeometry().x() << ","
                                                      << list->frameGeometry().y() << " size "
                                                      << list->frameGeometry().width() << "x"
                                                      << list->frameGeometry().height();

    // The list of a crosstab cell's requests opens on the screen too.
    clickMenuItem(*main->findChild<QMenu*>(QStringLiteral("Tools1")), QStringLiteral("Crosstab..."));
    TCrossTabForm* crosstab = newViewWindow(false);
    ASSERT_NE(crosstab, nullptr);
    ASSERT_TRUE(crosstab->Crosstab.Active());
    ASSERT_GT(crosstab->Crosstab.RecNum(), 0);
    EXPECT_TRUE(area.contains(crosstab->frameGeometry()));
    // The user opens the first cell's requests from the grid's menu.
    crosstab->Details1->trigger();
    QApplication::processEvents();
    TCrossTabForm* drill = newViewWindow(true, {list});
    ASSERT_NE(drill, nullptr) << "no drill-down list opened";
    EXPECT_TRUE(area.contains(drill->frameGeometry())) << "drill-down at " << drill->frameGeometry().x() << ","
                                                       << drill->frameGeometry().y() << " size "
                                                       << drill->frameGeometry().width() << "x"
                                                       << drill->frameGeometry().height();
}

TEST(WindowSizes, TheChangeHistoryShowsWholeLines)
{
    JourneyClient client(3);
    ASSERT_TRUE(client.available());
    // A change whose line is longer than a small window is wide.
    const QString title = QStringLiteral("A title long enough to run well past the right edge of a small "
                                         "window when the history shows it with its old value beside it");
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    doubleClickRow(*main->Grid, 0);
    auto* detail = qobject_cast<TProbForm*>(clientState().ProbForm.data());
    ASSERT_NE(detail, nullptr);
    QTest::mouseClick(detail->EditButton, Qt::LeftButton);
    detail->Log_TITLE->selectAll();
    QTest::keyClicks(detail->Log_TITLE, title);
    QTest::mouseClick(detail->SaveButton, Qt::LeftButton);
    QApplication::processEvents();

    QTest::mouseClick(detail->ChangeButton, Qt::LeftButton);
    TChangeInfoForm* history = ::ChangeInfoForm();
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !history->RichEdit->toPlainText().isEmpty(); }));
    ASSERT_TRUE(history->RichEdit->toPlainText().contains(title.left(20)));
    EXPECT_TRUE(availableArea(*history).contains(history->frameGeometry()));
    // Nothing runs past the right edge: no line needs a sideways scroll.
    EXPECT_EQ(history->RichEdit->horizontalScrollBar()->maximum(), 0);
}

// Each box of the lookup editor's field panel, on every table it sets up:
// wholly within the panel's visible width, over no label.
TEST(WindowSizes, TheLookupEditorsBoxesStayInsideItsWindow)
{
    JourneyClient client(3);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);
    TLabelledCaches tables;
    FillLookupTableList(tables);
    QStringList names{tblPeople};
    for (const auto& [label, cache] : tables) {
        names << cache->Name();
    }
    QPointer<TLookupForm> editor = peopleEditorOn(QStringLiteral("TESTER"));
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->width(), 600);
    // As it opens, and in a window made wider: every box wholly in sight,
    // right of the labels, and nothing to scroll sideways to.
    for (const int width : {600, 900}) {
        editor->resize(width, editor->height());
        for (const QString& name : names) {
            SCOPED_TRACE((name + QStringLiteral(" at %1").arg(width)).toStdString());
            ShowLookupEditor(name, nullptr, QString());
            QApplication::processEvents();
            ASSERT_EQ(TLookupForm::Instance(), editor.data());
            TTableDetail* panel = editor->TableDetail;
            ASSERT_TRUE(panel->isVisible());
            ASSERT_GT(panel->CountRows(), 0);
            const int visible = panel->viewport()->width();
            EXPECT_LE(panel->mapTo(editor, QPoint(visible, 0)).x(), editor->width());
            EXPECT_EQ(panel->horizontalScrollBar()->maximum(), 0) << "a box runs past the panel's right edge";
            for (QWidget* box : panel->Content()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (box->isHidden() || DataControlField(box) == nullptr) {
                    continue;
                }
                const std::string field = DataControlField(box)->FieldName().toStdString();
                EXPECT_GE(box->geometry().left(), 0) << field;
                EXPECT_LE(box->geometry().right(), visible) << field;
                EXPECT_GT(box->width(), 0) << field;
                for (const QLabel* label : panel->Content()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
                    EXPECT_FALSE(label->isVisible() && label->geometry().intersects(box->geometry()))
                        << field << " lies over the label " << label->text().toStdString();
                }
            }
        }
    }
}

TEST(WindowSizes, TheFormCustomisationDialogOpensOverTheDetailWindow)
{
    JourneyClient client(3);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);
    doubleClickRow(*main->Grid, 0);
    auto* detail = qobject_cast<TProbForm*>(clientState().ProbForm.data());
    ASSERT_NE(detail, nullptr);
    detail->move(availableArea(*detail).center() - QPoint(detail->width() / 2, detail->height() / 2));
    QApplication::processEvents();

    QRect shownAt;
    ScriptedDialogs dialogs;
    dialogs.then([&](QDialog& d) {
        d.show();
        QApplication::processEvents();
        shownAt = d.frameGeometry();
        d.hide();
        return int(QDialog::Rejected);
    });
    QAction* customize = detail->findChild<QAction*>(QStringLiteral("Customize1"));
    ASSERT_NE(customize, nullptr);
    customize->trigger();
    QApplication::processEvents();
    ASSERT_FALSE(shownAt.isNull()) << "the dialog did not open";
    EXPECT_TRUE(detail->frameGeometry().contains(shownAt.center()))
        << "dialog at " << shownAt.x() << "," << shownAt.y();
}

} // namespace
} // namespace kest::test
