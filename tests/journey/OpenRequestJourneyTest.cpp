// Opening a request from the main window's grid: a double click, or Enter
// on a selected row, opens the request of that row, whichever it is and
// whichever column the user moved where.

#include "JourneyClient.h"

#include "client/detail/ProbForm.h"

namespace kest::test {
namespace {

int shownRequest()
{
    auto* detail = qobject_cast<TProbForm*>(clientState().ProbForm.data());
    return detail != nullptr && detail->isVisible() ? detail->TabLog.FieldByName(fld_ID)->AsInteger() : 0;
}

TEST(OpenRequest, TheRowClickedIsTheRequestOpened)
{
    JourneyClient client(5);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    const QStringList ids = shownColumn(*main->Grid, fld_ID);
    ASSERT_GE(ids.size(), 4);

    for (int row : {2, 0, 3}) {
        SCOPED_TRACE(row);
        doubleClickRow(*main->Grid, row);
        EXPECT_EQ(shownRequest(), ids.at(row).toInt());
    }
    // A click selects the row, Enter opens it.
    TMyStringGrid& rows = *main->Grid->InnerGrid();
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, {},
                      QPoint(rows.columnViewportPosition(1) + 5, rows.rowViewportPosition(1) + 3));
    main->activateWindow();
    QTest::keyClick(main->Grid->InnerGrid(), Qt::Key_Return);
    EXPECT_EQ(shownRequest(), ids.at(1).toInt());
}

} // namespace
} // namespace kest::test
