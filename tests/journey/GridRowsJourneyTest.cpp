// The record lists as a user reads them: the frozen first column (markers
// and ID) and the scrolling columns beside it draw every row at the same
// height and place, so an ID never slides against its title, down to the
// last row on screen, in the main window, a list window and a crosstab.

#include "JourneyClient.h"
#include "LookupJourney.h"

#include "controls/bars/KestStatusPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "views/lists/CrossTabForm.h"

#include <QApplication>
#include <QMap>
#include <QSet>
#include <QScrollBar>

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

// What the user reads in the list at one position: down every pixel row
// of the rows' area, the fixed column shows the ID of the row drawn beside
// it, and that row shows its own request's title.
struct Screen {
    // The rows fully on screen (view row -> ID).
    QMap<int, QString> ids;
    // The first place where the list shows a mismatch; empty when none.
    QString fault;
};

Screen readScreen(TFilterDBGrid& grid, int idColumn, int titleColumn = -1, const QHash<QString, QString>& titles = {})
{
    Screen seen;
    if (!grid.HasFixedColumn()) {
        seen.fault = QStringLiteral("no fixed column");
        return seen;
    }
    TMyStringGrid& rows = *grid.InnerGrid();
    TMyStringGrid& fixed = *grid.FixedColumn();
    const QAbstractItemModel& model = *rows.model();
    const int height = rows.viewport()->height();
    for (int y = 0; y < height && seen.fault.isEmpty(); ++y) {
        const int row = rows.rowAt(y);
        const QString id = row >= 0 ? model.index(row, idColumn).data().toString() : QString();
        const QModelIndex left =
            fixed.indexAt(fixed.viewport()->mapFromGlobal(rows.viewport()->mapToGlobal(QPoint(2, y))));
        const QString fixedId = left.isValid() ? left.data().toString() : QString();
        if (fixedId != id) {
            seen.fault =
                QStringLiteral("pixel row %1: the fixed column shows %2 beside the row of %3").arg(y).arg(fixedId, id);
        } else if (titleColumn >= 0 && row >= 0
                   && model.index(row, titleColumn).data().toString() != titles.value(id)) {
            seen.fault = QStringLiteral("pixel row %1: request %2 shows the title \"%3\"")
                             .arg(y)
                             .arg(id, model.index(row, titleColumn).data().toString());
        }
    }
    for (int row = std::max(0, rows.rowAt(0)); row < model.rowCount(); ++row) {
        const int top = rows.rowViewportPosition(row);
        if (top + rows.rowHeight(row) > height) {
            break;
        }
        if (top >= 0) {
            seen.ids.insert(row, model.index(row, idColumn).data().toString());
        }
    }
    return seen;
}

class GridPositions : public ::testing::TestWithParam<ServerKind> {};

// Open Requests in a maximised main window, moved as a user moves it: the
// tool bar's Last, the paging keys, the scroll bar, resizes of every few
// pixels. At each position the fixed column stands beside its own rows,
// and the rows seen on the way from the first to the last are the tab's
// requests, each once, as many as the status bar counts.
TEST_P(GridPositions, TheFixedColumnAndTheRowsAgreeAtEveryPositionAndEachRowShowsOnce)
{
    JourneyClient client(500, GetParam());
    SKIP_WITHOUT_SERVER(client);
    const QStringList open = client.openRequestIds();
    QHash<QString, QString> titles;
    for (const QString& line : client.column(
             [] { return QStringLiteral("select %1 || '|' || %2 from %3").arg(fld_ID, fld_Title, tblLog); })) {
        titles.insert(line.section(u'|', 0, 0), line.section(u'|', 1));
    }
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    main->showMaximized();
    QApplication::processEvents();
    TFilterDBGrid& grid = *main->Grid;
    TMyStringGrid& rows = *grid.InnerGrid();
    const int idColumn = columnOf(grid, fld_ID);
    const int titleColumn = columnOf(grid, fld_Title);
    ASSERT_EQ(idColumn, 0);
    ASSERT_GT(titleColumn, 0);
    ASSERT_EQ(main->StatusPanel->CountPanel()->Text(), QString::number(open.size()) + QStringLiteral(" Records"));
    ASSERT_GT(open.size(), 3 * grid.RowsPerPage()) << "the tab must fill several pages";

    const auto check = [&](const QString& where) {
        QApplication::processEvents();
        const Screen seen = readScreen(grid, idColumn, titleColumn, titles);
        EXPECT_EQ(seen.fault, QString()) << where.toStdString();
        return seen;
    };
    const auto click = [&](const char* name) {
        auto* button = main->findChild<TSpeedBtn*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    };

    click("BtnLast");
    Screen last = check(QStringLiteral("Last"));
    ASSERT_FALSE(last.ids.isEmpty());
    EXPECT_EQ(last.ids.last(), open.last()) << "the last request is the bottom row";
    EXPECT_EQ(last.ids.lastKey(), open.size() - 1);
    rows.setFocus();
    for (int i = 1; i <= 3; ++i) {
        QTest::keyClick(&rows, Qt::Key_PageUp);
        check(QStringLiteral("PgUp %1 from the last").arg(i));
    }
    for (int i = 1; i <= 4; ++i) {
        QTest::keyClick(&rows, Qt::Key_PageDown);
        check(QStringLiteral("PgDn %1 back to the last").arg(i));
    }
    QScrollBar& bar = *rows.verticalScrollBar();
    for (const int value : {bar.maximum() / 2, bar.maximum() - 1, bar.maximum()}) {
        bar.setValue(value);
        check(QStringLiteral("scroll bar at %1 of %2").arg(value).arg(bar.maximum()));
    }
    // Every height a row may be cut at, at the end and at the start.
    main->showNormal();
    const int rowHeight = rows.verticalHeader()->defaultSectionSize();
    const int tall = main->height();
    for (int less = 0; less <= rowHeight; ++less) {
        main->resize(main->width(), tall - less);
        check(QStringLiteral("%1 pixels lower at the last").arg(less));
    }
    click("btnFirst");
    check(QStringLiteral("First"));
    main->showMaximized();
    check(QStringLiteral("maximised again"));

    // From the first row to the last, a page at a time.
    click("btnFirst");
    QMap<int, QString> walked;
    for (int page = 0; page <= open.size(); ++page) {
        const Screen seen = check(QStringLiteral("page %1").arg(page));
        for (auto at = seen.ids.cbegin(); at != seen.ids.cend(); ++at) {
            EXPECT_EQ(walked.value(at.key(), at.value()), at.value()) << "row " << at.key() << " changed its request";
            walked.insert(at.key(), at.value());
        }
        if (seen.ids.isEmpty() || seen.ids.lastKey() >= open.size() - 1) {
            break;
        }
        click("BtnNextPage");
    }
    EXPECT_EQ(walked.values(), open);
    EXPECT_EQ(main->StatusPanel->CountPanel()->Text(), QString::number(walked.size()) + QStringLiteral(" Records"));
}

// Every other record list with a fixed column, at its end in every height
// a row may be cut at: the list window, the crosstab and the lookup editor
// (People, grown to several pages). Each that has a fixed column shows it
// beside its own rows, and each shows every row once.
TEST_P(GridPositions, EveryListKeepsItsFixedColumnBesideItsRowsAtTheEnd)
{
    JourneyClient client(200, GetParam());
    SKIP_WITHOUT_SERVER(client);
    QList<QPair<QString, QString>> people;
    for (int i = 1; i <= 80; ++i) {
        people.append({QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("User")});
    }
    client.fixture().addPeople(people, QStringLiteral("PEER"));
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);

    const auto atTheEnd = [](QWidget& window, TFilterDBGrid& grid, const char* name) {
        SCOPED_TRACE(name);
        window.resize(window.width(), 500);
        QApplication::processEvents();
        TMyStringGrid& rows = *grid.InnerGrid();
        const int rowHeight = rows.verticalHeader()->defaultSectionSize();
        for (int less = 0; less <= rowHeight; ++less) {
            window.resize(window.width(), 500 - less);
            QApplication::processEvents();
            QTest::keyClick(&rows, Qt::Key_End, Qt::ControlModifier);
            QApplication::processEvents();
            if (grid.HasFixedColumn()) {
                EXPECT_EQ(readScreen(grid, 0).fault, QString()) << less << " pixels lower";
            }
            const int last = rows.model()->rowCount() - 1;
            EXPECT_EQ(grid.GetRow(), last);
            EXPECT_LT(rows.rowViewportPosition(last), rows.viewport()->height()) << "the last row is on screen";
        }
        QStringList keys;
        for (int r = 0; r < rows.model()->rowCount(); ++r) {
            keys << grid.GetCell(0, r);
        }
        EXPECT_EQ(QSet<QString>(keys.cbegin(), keys.cend()).size(), keys.size()) << "a row shows twice";
    };

    clickMenuItem(*main->findChild<QMenu*>(QStringLiteral("Tools1")), QStringLiteral("List..."));
    TCrossTabForm* list = newestView(true);
    ASSERT_NE(list, nullptr);
    atTheEnd(*list, *list->Grid, "list window");
    ASSERT_GT(list->Grid->InnerGrid()->model()->rowCount(), list->Grid->RowsPerPage());

    auto* crosstab = openByButton<TCrossTabForm>(*main, QStringLiteral("CrosstabButton"));
    ASSERT_NE(crosstab, nullptr);
    atTheEnd(*crosstab, *crosstab->Grid, "crosstab");

    QPointer<TLookupForm> editor = peopleEditorOn(QStringLiteral("PEER"));
    ASSERT_NE(editor, nullptr);
    atTheEnd(*editor, *editor->GDlookup, "People editor");
    ASSERT_GT(editor->GDlookup->InnerGrid()->model()->rowCount(), editor->GDlookup->RowsPerPage());
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, GridPositions, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
