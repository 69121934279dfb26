// Ctrl+End and the tool bar's Last put the user on the last row of the
// open requests, in the tab's own order and after a sort: the bottom row
// is the current request, the one Detail, View and the pop-up menu's items
// act on, and the status bar still counts the whole tab.

#include "DetailJourney.h"

#include "controls/bars/KestStatusPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "views/templates/PrintViewForm.h"

#include <QMenu>
#include <QTimer>
#include <QTest>

namespace kest::test {
namespace {

class LastRow : public ::testing::TestWithParam<ServerKind> {};

TEST_P(LastRow, CtrlEndAndLastMakeTheBottomRowTheCurrentRequest)
{
    JourneyClient client(500, GetParam());
    SKIP_WITHOUT_SERVER(client);
    // Titles that sort against the IDs, one each.
    client.exec(
        [] { return QStringLiteral("update %1 set %2 = 'Request ' || (100000 - %3)").arg(tblLog, fld_Title, fld_ID); });
    const QStringList open = client.openRequestIds();
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    main->showMaximized();
    QApplication::processEvents();
    TFilterDBGrid& grid = *main->Grid;
    TMyStringGrid& rows = *grid.InnerGrid();
    const QString counted = QString::number(open.size()) + QStringLiteral(" Records");
    ASSERT_GT(open.size(), 3 * grid.RowsPerPage()) << "the tab must fill several pages";

    const struct {
        const char* how;
        std::function<void()> act;
    } jumps[] = {
        {"Ctrl+End",
         [&] {
             rows.setFocus();
             QTest::keyClick(&rows, Qt::Key_End, Qt::ControlModifier);
         }},
        {"the Last button",
         [&] { QTest::mouseClick(main->findChild<TSpeedBtn*>(QStringLiteral("BtnLast")), Qt::LeftButton); }},
    };
    const auto expectOnTheLast = [&](const QString& last) {
        for (const auto& jump : jumps) {
            SCOPED_TRACE(jump.how);
            rows.setFocus();
            QTest::keyClick(&rows, Qt::Key_Home, Qt::ControlModifier);
            QApplication::processEvents();
            ASSERT_EQ(grid.GetRow(), 0);
            jump.act();
            QApplication::processEvents();

            EXPECT_EQ(grid.GetRow(), open.size() - 1);
            EXPECT_EQ(grid.GetCell(columnOf(grid, fld_ID), grid.GetRow()), last) << "the bottom row";
            EXPECT_EQ(main->CurrentID(), last);
            EXPECT_EQ(main->StatusPanel->CountPanel()->Text(), counted);
            emit main->PopupOpen->aboutToShow();
            EXPECT_EQ(main->findChild<QAction*>(QStringLiteral("Details2"))->text(),
                      QStringLiteral("Open %1...").arg(last));

            // Detail shows the request in its detail view ...
            const QWidgetList before = QApplication::topLevelWidgets();
            QTest::mouseClick(main->findChild<TSpeedBtn*>(QStringLiteral("DetailButton")), Qt::LeftButton);
            QApplication::processEvents();
            auto* view = newWindow<TPrintViewForm>(before);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->Logic.RecordKey, last) << "Detail";
            EXPECT_TRUE(waitUntil([view] { return !view->Timer->isActive(); }));
            delete view;
            // ... and View in the detail window.
            QTest::mouseClick(main->findChild<TSpeedBtn*>(QStringLiteral("DetailsButton")), Qt::LeftButton);
            QApplication::processEvents();
            auto* detail = qobject_cast<TProbForm*>(clientState().ProbForm.data());
            ASSERT_NE(detail, nullptr);
            EXPECT_EQ(detail->TabLog.FieldByName(fld_ID)->AsString(), last) << "View";
            detail->close();
            QApplication::processEvents();
            main->activateWindow();
        }
    };
    {
        SCOPED_TRACE("in the tab's order");
        expectOnTheLast(open.last());
    }
    {
        SCOPED_TRACE("sorted by title");
        clickHeader(grid, fld_Title);
        QStringList byTitle = open;
        std::sort(byTitle.begin(), byTitle.end(),
                  [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
        ASSERT_EQ(grid.GetCell(columnOf(grid, fld_ID), 0), byTitle.first()) << "the list is sorted by title";
        expectOnTheLast(byTitle.last());
    }
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, LastRow, ::testing::Values(ServerKind::Shared, ServerKind::Sql), serverKindName);

} // namespace
} // namespace kest::test
