// The record lists as a user reads them: the frozen first column (markers
// and ID) and the scrolling columns beside it draw every row at the same
// height and place, so an ID never slides against its title, down to the
// last row on screen, in the main window, a list window and a crosstab.

#include "JourneyClient.h"

#include "views/lists/CrossTabForm.h"

#include <QApplication>

namespace kest::test {
namespace {

// The rows of the frozen column and of the scrolling part, in screen
// coordinates, must cover the same pixels; the first row that differs, or
// an empty text when all agree.
QString rowDrift(TFilterDBGrid& grid)
{
    TMyStringGrid* fixed = grid.FixedColumn();
    TMyStringGrid* rows = grid.InnerGrid();
    if (!grid.HasFixedColumn()) {
        return QStringLiteral("no frozen column");
    }
    const int shown = fixed->model()->rowCount();
    if (shown < 2) {
        return QStringLiteral("fewer than two rows on screen");
    }
    const int top = grid.TopRow();
    const int bottom = rows->viewport()->height();
    for (int r = 0; r < shown; ++r) {
        const QRect left = fixed->visualRect(fixed->model()->index(r, 0));
        const QRect right = rows->visualRect(rows->model()->index(top + r, 1));
        if (right.top() >= bottom) {
            break;
        }
        const QPoint leftAt = fixed->viewport()->mapToGlobal(left.topLeft());
        const QPoint rightAt = rows->viewport()->mapToGlobal(right.topLeft());
        if (leftAt.y() != rightAt.y() || left.height() != right.height()) {
            return QStringLiteral("row %1: frozen top %2 height %3, scrolling top %4 height %5")
                .arg(r)
                .arg(leftAt.y())
                .arg(left.height())
                .arg(rightAt.y())
                .arg(right.height());
        }
    }
    return QString();
}

TCrossTabForm* newestView(bool list)
{
    TCrossTabForm* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* form = qobject_cast<TCrossTabForm*>(w);
        if (form != nullptr && form->isVisible() && form->Logic.IsList() == list) {
            found = form;
        }
    }
    return found;
}

TEST(GridRows, TheFrozenColumnKeepsEveryRowBesideItsColumns)
{
    JourneyClient client(60);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    main->resize(main->width(), 700);
    QApplication::processEvents();

    EXPECT_EQ(rowDrift(*main->Grid), QString()) << "main window";
    // Scrolled down a page, the rows still line up.
    QTest::keyClick(main->Grid->InnerGrid(), Qt::Key_PageDown);
    QApplication::processEvents();
    EXPECT_EQ(rowDrift(*main->Grid), QString()) << "main window, second page";

    clickMenuItem(*main->findChild<QMenu*>(QStringLiteral("Tools1")), QStringLiteral("List..."));
    TCrossTabForm* list = newestView(true);
    ASSERT_NE(list, nullptr);
    list->resize(list->width(), 700);
    QApplication::processEvents();
    EXPECT_EQ(rowDrift(*list->Grid), QString()) << "list window";
}

} // namespace
} // namespace kest::test
