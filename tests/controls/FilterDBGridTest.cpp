// The record list over a filtered table: rows read on demand, paging and
// selection, the table following the selected row, sorting from the header,
// options kept in the registry, and the painting of attention rows.

#include "tests/support/GridTableFixture.h"

#include "controls/grid/FilterDBGrid.h"
#include "controls/grid/GridHeader.h"
#include "controls/grid/MyStringGrid.h"
#include "data/settings/IniMemo.h"
#include "data/views/FilterNavigation.h"
#include "platform/db/Query.h"

#include <QScrollBar>
#include <QTest>

namespace kest::test {
namespace {

// Drives a record list against a real table on every driver. Rows are made in the Requests table,
// opened as a view and reached by the grid through a data source; the tests then act on the grid
// and check both what it shows and where the table stands. Much of the grid's work, such as
// counting a long view, is finished in the event loop, so the tests run it before checking
// results, or hold it back to look at the state in between.
class FilterDBGridTest : public DriverGridTableFixture {
protected:
    // The window is shown before the data source is set, so the grid has its real height when it
    // first decides which rows to read. The records are numbered from 1, so in an unsorted list
    // row r holds ID r + 1.
    void show(int rows, int height = 200)
    {
        makeRequests(numbered(rows));
        openView(table);
        source.SetDataSet(&table);
        window.resize(400, height);
        grid = new TFilterDBGrid(&window);
        grid->resize(400, height);
        // The sorting tests need active header buttons, and currentId() follows the selected row
        // only while gridMoveTableOnSelect is set.
        grid->SetOptions(grid->Options() | gridButtonsActive | gridMoveTableOnSelect);
        window.show();
        grid->SetDatasource(&source);
        // Finishes the layout and any count still pending, so tests that use show() start from a
        // settled list.
        QApplication::processEvents();
    }

    // Asks the table and not the grid, which proves that the table really moved with the
    // selection.
    int currentId() { return table.FieldByName(QStringLiteral("ID"))->AsInteger(); }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // window takes the grid down while the data source and table it uses still exist.
    TFilterTable table;
    TDataSource source;
    QWidget window;
    // Null until the list is shown. The window is its parent and deletes it, so no test may do so.
    TFilterDBGrid* grid = nullptr;
};

KEST_ON_EVERY_DRIVER(FilterDBGridTest);

TEST_P(FilterDBGridTest, LargeViewIsReadOnlyWhereItIsShown)
{
    show(3000);
    EXPECT_EQ(grid->InnerGrid()->model()->rowCount(), 3000);
    EXPECT_TRUE(grid->GridVisible());
    EXPECT_EQ(grid->GetCell(1, 0), QStringLiteral("R0001"));
    // Of 3000 rows only a small part may be read. The limits rise to 256 after the jump to the end
    // and to 320 after a look at row 1500, so a jump reads rows near its target and not all those
    // in between.
    EXPECT_LE(grid->RowsRead(), 128);
    // The first screen reads the rows it shows (a partly shown one included).
    EXPECT_LE(grid->RowsRead(), grid->RowsPerPage() + 1);
    grid->GotoLast();
    QApplication::processEvents();
    EXPECT_EQ(grid->GetRow(), 2999);
    // Row 2999 is the last one counted from 0, and its record has ID 3000.
    EXPECT_EQ(currentId(), 3000);
    EXPECT_LE(grid->RowsRead(), 256);
    EXPECT_EQ(grid->GetCell(1, 1500), QStringLiteral("R1501"));
    EXPECT_LE(grid->RowsRead(), 320);
}

TEST_P(FilterDBGridTest, ALargeViewShowsItsFirstRowsBeforeItsWholeCount)
{
    // The setup is written out here because show() runs the event loop, which would finish the
    // count before the pending state could be seen.
    makeRequests(numbered(2500));
    openView(table);
    source.SetDataSet(&table);
    window.resize(400, 200);
    grid = new TFilterDBGrid(&window);
    grid->resize(400, 200);
    grid->SetOptions(grid->Options() | gridMoveTableOnSelect);
    int finished = 0;
    // Counts how often a pending count is completed, for the checks after each refresh.
    grid->OnCountFinished = [&finished](TFilterDBGrid&) { ++finished; };
    window.show();
    grid->SetDatasource(&source);

    // Before the event loop runs: the first thousand rows, the rest to come.
    EXPECT_TRUE(grid->CountPending());
    EXPECT_EQ(grid->InnerGrid()->model()->rowCount(), 1000);
    EXPECT_EQ(grid->GetCell(1, 0), QStringLiteral("R0001"));
    // The rest of the count is done here, from the event loop, and takes the list from 1000 rows
    // to 2500.
    QApplication::processEvents();
    EXPECT_FALSE(grid->CountPending());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(grid->InnerGrid()->model()->rowCount(), 2500);

    // Read again with nothing written since, the count it holds is whole
    // at once.
    grid->RefreshData();
    EXPECT_FALSE(grid->CountPending());
    EXPECT_EQ(grid->InnerGrid()->model()->rowCount(), 2500);

    // A write the view cannot follow row by row leaves it to count again.
    const auto writeAround = [] {
        TQuery other;
        other.SetDatabaseName(QStringLiteral("Work"));
        // Writes through a separate query and sets a column to its own value. No record changes,
        // yet it is still a write, so the count held until now can no longer be relied on.
        other.SetSQL(QStringLiteral("UPDATE Requests SET ID = ID WHERE ID = 1"));
        other.ExecSQL();
    };
    // Moving to the end while the count is pending takes it in first.
    writeAround();
    grid->RefreshData();
    EXPECT_TRUE(grid->CountPending());
    grid->GotoLast();
    // No event loop has run since the refresh, so the last row, 2499, is right only if GotoLast
    // completed the count itself.
    EXPECT_EQ(grid->GetRow(), 2499);
    EXPECT_EQ(currentId(), 2500);

    // A refresh far down the list counts past the rows it shows and stays there.
    grid->MoveWindow(0, -100);
    const int top = grid->TopRow();
    // The position has to lie past the first thousand rows, as otherwise the refresh could keep it
    // without counting any further.
    ASSERT_GT(top, 1000);
    writeAround();
    grid->RefreshData();
    EXPECT_EQ(grid->TopRow(), top);

    // Records deleted while the count is pending: the whole count is what is left.
    writeAround();
    grid->RefreshData();
    // The delete below has to fall between the refresh and the end of the count. If nothing were
    // pending here, the test would prove nothing.
    ASSERT_TRUE(grid->CountPending());
    {
        TQuery other;
        other.SetDatabaseName(QStringLiteral("Work"));
        // Leaves IDs 1 to 1200, so the finished count has to give 1200 and not the 2500 known
        // earlier.
        other.SetSQL(QStringLiteral("DELETE FROM Requests WHERE ID > 1200"));
        other.ExecSQL();
    }
    QApplication::processEvents();
    EXPECT_EQ(grid->InnerGrid()->model()->rowCount(), 1200);
    // The list was filled once and refreshed four times, but the handler ran only three times. The
    // refresh with nothing written in between, for one, had its count at once.
    EXPECT_EQ(finished, 3);
}

TEST_P(FilterDBGridTest, EmptyViewShowsItsHeaderWithoutRows)
{
    show(0);
    EXPECT_TRUE(grid->GridVisible());
    EXPECT_TRUE(grid->Header()->isVisible());
    // The columns come from the table's fields, so all seven are there without a single record.
    EXPECT_EQ(grid->Header()->count(), 7);
    EXPECT_EQ(grid->GetColCount(), 7);
    // With no rows there is nothing to select, which is told by -1. Paging and jumping to the end
    // must leave it so and not select row 0.
    EXPECT_EQ(grid->GetRow(), -1);
    grid->PageDown();
    grid->LineUp();
    grid->GotoLast();
    EXPECT_EQ(grid->GetRow(), -1);
    EXPECT_EQ(grid->InnerGrid()->model()->rowCount(), 0);
    EXPECT_TRUE(grid->Header()->isVisible());
}

TEST_P(FilterDBGridTest, PagesKeepOneRowInCommonAndTheSelectionMovesTheTable)
{
    show(100);
    const int rpp = grid->RowsPerPage();
    // Row 3 is clicked further down without scrolling to it, so it has to fit in the first screen.
    ASSERT_GT(rpp, 3);
    EXPECT_EQ(grid->GetRow(), 0);
    grid->PageDown();
    // A page moves by one row less than fits: with 8 rows to a page the top goes from 0 to 7, and
    // the row that was last is now first. It is also the selected one, and its ID is 7 + 1 = 8.
    EXPECT_EQ(grid->TopRow(), rpp - 1);
    EXPECT_EQ(grid->GetRow(), rpp - 1);
    EXPECT_EQ(currentId(), rpp);
    grid->PageUp();
    EXPECT_EQ(grid->TopRow(), 0);
    grid->LineDown();
    // LineDown scrolls the window by one row, unlike the Down key sent below, which moves the
    // selection.
    EXPECT_EQ(grid->TopRow(), 1);
    grid->LineUp();
    EXPECT_EQ(grid->TopRow(), 0);

    QTest::keyClick(grid->InnerGrid(), Qt::Key_Down);
    EXPECT_EQ(grid->CurrentKey(), QString::number(grid->GetRow() + 1));
    EXPECT_EQ(currentId(), grid->GetRow() + 1);

    int clicks = 0;
    grid->OnClick = [&](TFilterDBGrid&) { ++clicks; };
    // The rectangle is in the viewport's coordinates, so the click has to go to the viewport and
    // not to the view.
    const QRect cell = grid->InnerGrid()->visualRect(grid->InnerGrid()->model()->index(3, 1));
    QTest::mouseClick(grid->InnerGrid()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(grid->GetRow(), 3);
    EXPECT_EQ(currentId(), 4);

    // The table moved elsewhere is shown and selected again.
    MoveRecBy(table, 60);
    grid->GotoCurrentRecord();
    // The table stood on ID 4, and 60 records further on is ID 64 in row 63. The two checks after
    // this make sure that row 63 lies between the top row and the end of the page.
    EXPECT_EQ(grid->CurrentKey(), QStringLiteral("64"));
    EXPECT_LE(grid->TopRow(), 63);
    EXPECT_GT(grid->TopRow() + rpp, 63);
}

TEST_P(FilterDBGridTest, SelectCellCanRefuseAMove)
{
    show(20);
    // Refuses row 1 only. Down from row 0 would land just there, so the selection has to stay
    // where it is.
    grid->OnSelectCell = [](TFilterDBGrid&, int, int Row, bool& CanSelect) { CanSelect = Row != 1; };
    QTest::keyClick(grid->InnerGrid(), Qt::Key_Down);
    EXPECT_EQ(grid->GetRow(), 0);
}

TEST_P(FilterDBGridTest, SelectingARowWhileInsertingPostsTheNewRecord)
{
    show(5);
    table.Append();
    table.FieldByName(QStringLiteral("ID"))->SetValue(99);
    table.FieldByName(QStringLiteral("Title"))->SetValue(QStringLiteral("new"));
    grid->SetRow(2);
    EXPECT_EQ(table.State(), dsBrowse);
    // Choosing row 2 posts the half-entered record, and the table stays on it: the current ID is
    // 99 and not the 3 of the row chosen. The five records have become six.
    EXPECT_EQ(currentId(), 99);
    EXPECT_EQ(table.RecordCount(), 6);
}

TEST_P(FilterDBGridTest, NothingIsReadWhileTheTableIsEditedOrScanned)
{
    show(500);
    // Reading another row means moving the table away from the record being typed in, so the grid
    // may not read while the table is in this state.
    table.Edit();
    table.FieldByName(QStringLiteral("Title"))->SetValue(QStringLiteral("typing"));
    grid->InnerGrid()->verticalScrollBar()->setValue(400);
    // Forces a paint of the rows just scrolled into view. Painting is what asks for their
    // contents, so this is where an unwanted read would happen.
    grid->InnerGrid()->viewport()->grab();
    EXPECT_EQ(table.State(), dsEdit);
    // A row not read so far is shown empty for the time being. It raises no error and does not end
    // the edit.
    EXPECT_EQ(grid->GetCell(1, 400), QString());
    table.Post();
    table.SetScanning(true);
    EXPECT_EQ(grid->GetCell(1, 400), QString());
    table.SetScanning(false);
    // The same cell is read as soon as nothing stands in the way, so the empty answer was not
    // kept. The table is back on record 1 afterwards.
    EXPECT_EQ(grid->GetCell(1, 400), QStringLiteral("R0401"));
    EXPECT_EQ(currentId(), 1);
}

TEST_P(FilterDBGridTest, RefreshKeepsTheSelectedRecordAfterOthersAreDeleted)
{
    show(30);
    grid->SetRow(5);
    ASSERT_EQ(grid->CurrentKey(), QStringLiteral("6"));
    {
        TTable other;
        other.SetDatabaseName(QStringLiteral("Work"));
        other.SetTableName(QStringLiteral("Requests"));
        other.Open();
        // The two deletes remove IDs 1 and 2, as the table moves on to the next record after the
        // first. They go through another table object, so the grid's own table knows nothing of
        // them yet.
        other.First();
        other.Delete();
        other.Delete();
    }
    // The table comes first, because the grid takes its rows from it.
    table.Refresh();
    grid->RefreshData();
    EXPECT_EQ(grid->InnerGrid()->model()->rowCount(), 28);
    EXPECT_EQ(grid->CurrentKey(), QStringLiteral("6"));
    // ID 6 was in row 5 and has moved up by the two deleted rows. The selection follows the key,
    // not the row number.
    EXPECT_EQ(grid->GetRow(), 3);
    EXPECT_TRUE(grid->LastLoadTime().isValid());
}

TEST_P(FilterDBGridTest, RecordsDeletedUnderASortedViewDropOutAtTheNextRead)
{
    show(200);
    // Sorting makes the view work from a list of keys, which still holds a record after another
    // table has deleted it.
    table.Sorts << QStringLiteral("Title");
    grid->ApplySortsAndFilters();
    ASSERT_EQ(grid->InnerGrid()->model()->rowCount(), 200);
    {
        TTable other;
        other.SetDatabaseName(QStringLiteral("Work"));
        other.SetTableName(QStringLiteral("Requests"));
        other.Open();
        // Record numbers count from 1 and rows from 0, so this deletes R0150 in row 149, and R0151
        // takes its place there.
        other.SetRecNo(150);
        other.Delete();
    }
    // Rows not yet read include the deleted record; reading them drops it
    // from the key list, and the list recounts once the event loop runs.
    EXPECT_EQ(grid->GetCell(1, 149), QStringLiteral("R0151"));
    QApplication::processEvents();
    EXPECT_EQ(grid->InnerGrid()->model()->rowCount(), 199);
    // 199 rows are left, so row 198 is the last one and still ends at R0200.
    EXPECT_EQ(grid->GetCell(1, 198), QStringLiteral("R0200"));
}

TEST_P(FilterDBGridTest, HeaderClicksSortAndShiftClicksBuildASortOfSeveralColumns)
{
    show(10);
    int before = 0;
    int after = 0;
    grid->BeforeScan = [&](TFilterDBGrid&) { ++before; };
    grid->AfterScan = [&](TFilterDBGrid&) { ++after; };
    // The header calls take a position in pixels, not a column. This gives a point 5 pixels inside
    // the column's section.
    auto x = [&](int column) { return grid->Header()->sectionViewportPosition(column) + 5; };
    const int title = 1;
    const int price = 2;

    grid->HeaderClick(x(price));
    EXPECT_EQ(table.Sorts, QStringList{QStringLiteral("Price")});
    EXPECT_TRUE(table.SortOrFilter());
    EXPECT_TRUE(table.SortChanged);
    EXPECT_TRUE(grid->HeaderDown(price));
    // ID 10, the last record made, is now first, so the rows themselves are in a new order and not
    // just the list of sort fields.
    EXPECT_EQ(grid->GetCell(0, 0), QStringLiteral("10"));
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);

    // Shift-press appends, and the click that follows changes nothing more.
    grid->HeaderMouseDown(x(title), Qt::LeftButton, Qt::ShiftModifier);
    grid->HeaderClick(x(title));
    EXPECT_EQ(table.Sorts, (QStringList{QStringLiteral("Price"), QStringLiteral("Title")}));
    grid->HeaderMouseDown(x(price), Qt::LeftButton, Qt::ShiftModifier);
    grid->HeaderClick(x(price));
    // A shift-press on a column already in the sort takes it out again and leaves the others in
    // their order.
    EXPECT_EQ(table.Sorts, QStringList{QStringLiteral("Title")});

    // A plain click on the only sort column removes all sorting.
    grid->HeaderMouseDown(x(title), Qt::LeftButton, {});
    grid->HeaderClick(x(title));
    EXPECT_TRUE(table.Sorts.isEmpty());
    EXPECT_FALSE(table.SortOrFilter());
    EXPECT_FALSE(grid->HeaderDown(title));

    // Without active buttons a click sorts nothing and fires no scan events.
    grid->SetOptions(grid->Options() & ~gridButtonsActive);
    grid->HeaderClick(x(price));
    EXPECT_TRUE(table.Sorts.isEmpty());
    // Four scans: the click on the price, the two shift-presses and the plain click that cleared
    // the sort. The clicks following the shift-presses and the one without active buttons add
    // none.
    EXPECT_EQ(before, 4);
    EXPECT_EQ(after, 4);
}

TEST_P(FilterDBGridTest, HeaderPressesReachTheWindowWithTheirField)
{
    show(3);
    TField* pressed = nullptr;
    grid->OnHeaderMouseDown = [&](TFilterDBGrid&, Qt::MouseButton b, Qt::KeyboardModifiers, int, int, TField* f) {
        EXPECT_EQ(b, Qt::RightButton);
        pressed = f;
    };
    const QPoint p(grid->Header()->sectionViewportPosition(1) + 5, 5);
    QTest::mouseClick(grid->Header()->viewport(), Qt::RightButton, {}, p);
    // Stops here if the handler never ran, as the next line would otherwise follow a null pointer.
    ASSERT_NE(pressed, nullptr);
    EXPECT_EQ(pressed->FieldName(), QStringLiteral("Title"));
    // A right click is reported to the handler but must not sort, even with active header buttons.
    EXPECT_TRUE(table.Sorts.isEmpty());
}

TEST_P(FilterDBGridTest, MarkerColumnsComeBeforeTheKeyColumnInTheHeader)
{
    show(3);
    QPixmap clock(16, 16);
    clock.fill(Qt::red);
    // Marker columns are added from within BeforeDisplay, which UpdateHeader calls. One column
    // after a further update shows that they are not piled up from one update to the next.
    grid->BeforeDisplay = [&](TFilterDBGrid& g) { g.AddImageColumn(clock, QStringLiteral("Overdue")); };
    grid->UpdateHeader();
    EXPECT_EQ(grid->ImageColumnCount(), 1);
    // The 16 pixels of the picture and 2 more. Position 2 therefore falls on the marker and
    // position 25, past the 18, on the key column.
    EXPECT_EQ(grid->ImageColumnsWidth(), 18);
    EXPECT_EQ(grid->HeaderFieldAt(2)->FieldName(), QStringLiteral("Overdue"));
    EXPECT_EQ(grid->HeaderFieldAt(25)->FieldName(), QStringLiteral("ID"));

    grid->BeforeDisplay = [&](TFilterDBGrid& g) { g.AddImageColumn(clock, QStringLiteral("NoSuchField")); };
    // A field name the table does not know is an error that reaches the caller of UpdateHeader.
    EXPECT_THROW(grid->UpdateHeader(), std::exception);
}

TEST_P(FilterDBGridTest, SqueezedColumnsFitTheWidestTextReadSoFar)
{
    show(5);
    const int title = 1;
    const int wide = grid->InnerGrid()->columnWidth(title);
    const QFontMetrics fm(grid->InnerGrid()->font());
    // Without squeezing, the width allows for at least 20 wide letters, although the texts read
    // are only five characters long.
    EXPECT_GE(wide, 20 * fm.horizontalAdvance(QLatin1Char('K')));
    grid->SetSqueezeColumns(true);
    const int squeezed = grid->InnerGrid()->columnWidth(title);
    EXPECT_LT(squeezed, wide);
    EXPECT_GT(squeezed, fm.horizontalAdvance(QStringLiteral("R0005")));
    // The caption is never cut.
    QFont bold = grid->InnerGrid()->font();
    bold.setBold(true);
    EXPECT_GT(squeezed, QFontMetrics(bold).horizontalAdvance(QStringLiteral("Title")));
    grid->SetSqueezeColumns(false);
    // Turning the squeezing off brings back exactly the earlier width, so that width does not
    // depend on the texts read.
    EXPECT_EQ(grid->InnerGrid()->columnWidth(title), wide);
}

// The list read again (as after a save) with a longer text, then in a larger
// font: the squeezed column widens to the text as now drawn, and the fixed
// first column keeps the first column's width.
TEST_P(FilterDBGridTest, SqueezedColumnsFollowTheTextsOfEachReadAndTheFont)
{
    show(5);
    grid->SetOptions(grid->Options() | gridFixedCol);
    grid->SetSqueezeColumns(true);
    QApplication::processEvents();
    const int title = 1;
    QTableView* view = grid->InnerGrid();
    // Measured with the short texts and the first font, as the mark that both passes below have to
    // exceed.
    const int before = view->columnWidth(title);
    const QString longer = QStringLiteral("WWWWWWWWWWWWWWWWWWWW");
    {
        TTable other;
        other.SetDatabaseName(QStringLiteral("Work"));
        other.SetTableName(QStringLiteral("Requests"));
        other.Open();
        // The record must be found before it is edited, or the long text would end up in some
        // other row than the one read below.
        ASSERT_TRUE(other.Locate(QStringLiteral("ID"), 2, {}));
        other.Edit();
        other.FieldByName(QStringLiteral("Title"))->SetAsString(longer);
        other.Post();
    }
    // The first pass tests the longer text alone, in the font's normal size. The second doubles
    // the size with the same text.
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        QFont font = grid->font();
        // Worked out from the default font each time and not from the grid's present one, so the
        // scales do not multiply from pass to pass.
        font.setPointSize(QFont().pointSize() * scale);
        grid->setFont(font);
        table.Refresh();
        grid->RefreshData();
        QApplication::processEvents();
        EXPECT_EQ(grid->GetCell(title, 1), longer);
        EXPECT_GT(view->columnWidth(title), before);
        // Measured with the view's own font, so a width left over from the smaller font would fail
        // in the second pass.
        EXPECT_GE(view->columnWidth(title), QFontMetrics(view->font()).horizontalAdvance(longer));
        ASSERT_TRUE(grid->HasFixedColumn());
        // The fixed column is a view of its own, so its width has to be brought along whenever the
        // first column's changes.
        EXPECT_EQ(grid->FixedColumn()->columnWidth(0), view->columnWidth(0));
    }
}

TEST_P(FilterDBGridTest, OptionsSurviveTheRegistryAndOnlyTheirBitsAreKept)
{
    show(3);
    kest::test::TempFolder dir;
    TIniMemo registry(dir.file("Kest.ini"));
    // RowSelect, GridUseMarker and gridButtonsActive are set on purpose. They are not among the
    // values restored below, so they must not come back.
    grid->SetOptions(gridRowLines | gridButtonsActive | RowSelect | GridUseMarker);
    grid->SetSqueezeColumns(true);
    grid->IniSave(&registry, QStringLiteral("ListView"));
    // The default of -1 tells a value that was never written from one stored as 0.
    EXPECT_EQ(registry.ReadInteger("ListView", "RowLines", -1), 1);
    EXPECT_EQ(registry.ReadInteger("ListView", "ColLines", -1), 0);
    EXPECT_EQ(registry.ReadInteger("ListView", "FixedCol", -1), 0);
    EXPECT_EQ(registry.ReadInteger("ListView", "SizeColumns", -1), 1);

    grid->SetOptions(gridColLines | gridFixedCol | gridMoveTableOnSelect);
    grid->SetSqueezeColumns(false);
    grid->IniOpen(&registry, QStringLiteral("ListView"));
    // The stored values switch row lines on and column lines and the fixed column off.
    // gridMoveTableOnSelect is not among them and keeps its present state, which is on.
    EXPECT_EQ(grid->Options(), gridRowLines | gridMoveTableOnSelect);
    EXPECT_TRUE(grid->SqueezeColumns());
    grid->IniSave(&registry, QStringLiteral("ListView"));
    EXPECT_EQ(registry.ReadInteger("ListView", "RowLines", -1), 1);
    EXPECT_EQ(registry.ReadInteger("ListView", "SizeColumns", -1), 1);

    // Missing values keep the current options.
    grid->IniOpen(&registry, QStringLiteral("NoSuchView"));
    EXPECT_EQ(grid->Options(), gridRowLines | gridMoveTableOnSelect);
}

TEST_P(FilterDBGridTest, FixedFirstColumnStaysWhenTheGridScrollsSideways)
{
    show(40);
    // Narrow enough that the columns do not fit, as the grid could not scroll sideways otherwise.
    grid->resize(120, 200);
    grid->SetOptions(grid->Options() | gridFixedCol);
    QApplication::processEvents();
    ASSERT_TRUE(grid->HasFixedColumn());
    grid->InnerGrid()->horizontalScrollBar()->setValue(grid->InnerGrid()->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    // The fixed column begins right inside the frame, even with the grid scrolled to its far end.
    EXPECT_EQ(grid->FixedColumn()->x(), grid->InnerGrid()->frameWidth());
    // The key column's header still sorts by the key.
    grid->HeaderClick(3);
    // Position 3 lies over the fixed column. Going by the scrolled columns alone, it would have
    // hit a different field.
    EXPECT_EQ(table.Sorts, QStringList{QStringLiteral("ID")});
    // A click in the fixed column selects its row and moves the table there.
    const QRect cell = grid->FixedColumn()->visualRect(grid->FixedColumn()->model()->index(4, 0));
    QTest::mouseClick(grid->FixedColumn()->viewport(), Qt::LeftButton, {}, cell.center());
    // The click goes to a separate view, so the selection has to be passed on to the inner grid
    // and from there to the table, which then stands on ID 5.
    EXPECT_EQ(grid->GetRow(), 4);
    EXPECT_EQ(currentId(), 5);

    grid->SetOptions(grid->Options() & ~gridFixedCol);
    EXPECT_FALSE(grid->HasFixedColumn());
}

// Adds nothing to the fixture. The name of its own sets the painting tests apart as a group with
// its own run on every driver.
class FilterDBGridPaintTest : public FilterDBGridTest {};

KEST_ON_EVERY_DRIVER(FilterDBGridPaintTest);

TEST_P(FilterDBGridPaintTest, SortedColumnsAndMarkerColumnsShowInTheHeader)
{
    show(5);
    QPixmap clock(12, 12);
    clock.fill(Qt::blue);
    grid->BeforeDisplay = [&](TFilterDBGrid& g) { g.AddImageColumn(clock, QStringLiteral("Overdue")); };
    grid->HeaderClick(grid->Header()->sectionViewportPosition(2) + 5);
    QApplication::processEvents();
    const QImage img = grid->Header()->viewport()->grab().toImage();
    const int y = grid->Header()->height() / 2;
    // Takes the colour 4 pixels before the section's right edge at half height, so that it
    // compares backgrounds and not captions.
    auto at = [&](int section) { return img.pixelColor(grid->Header()->sectionViewportPosition(section) + grid->Header()->sectionSize(section) - 4, y); };
    // Column 2 is the sorted one and has to stand out from column 3. Column 1, also unsorted, has
    // to match it.
    EXPECT_NE(at(2), at(3));
    EXPECT_EQ(at(1), at(3));
    // 8 pixels into the first section lies within the 12 pixels of the marker picture.
    EXPECT_EQ(img.pixelColor(grid->Header()->sectionViewportPosition(0) + 8, y), QColor(Qt::blue));
}

TEST_P(FilterDBGridPaintTest, AttentionRowsUseTheAttentionColourEvenWhenSelected)
{
    // Only the second record is marked as overdue, so the rows above and below it serve as plain
    // ones for comparison.
    makeRequests({{1, "plain"}, {2, "late", 0, 1}, {3, "plain too"}});
    openView(table);
    source.SetDataSet(&table);
    window.resize(400, 200);
    grid = new TFilterDBGrid(&window);
    grid->resize(400, 200);
    // Names the field that marks a row for attention. It is set before the data source, so the
    // first display already takes it into account.
    grid->Display.OverDueFieldName = QStringLiteral("Overdue");
    window.show();
    grid->SetDatasource(&source);
    QApplication::processEvents();

    // Paints the grid anew and takes one pixel near the right edge of the cell, where the short
    // titles do not reach and only the background shows.
    auto colourAt = [&](int row) {
        const QRect r = grid->InnerGrid()->visualRect(grid->InnerGrid()->model()->index(row, 1));
        const QImage img = grid->InnerGrid()->viewport()->grab().toImage();
        return img.pixelColor(r.right() - 2, r.center().y());
    };
    const QColor highlight = grid->palette().color(QPalette::Highlight);
    grid->SetRow(0);
    EXPECT_EQ(colourAt(0), highlight);
    // Row 1 is not selected here and shows the attention colour. Row 2, neither selected nor
    // overdue, keeps the normal background.
    EXPECT_EQ(colourAt(1), grid->AttentionColor);
    EXPECT_EQ(colourAt(2), grid->palette().color(QPalette::Base));

    // With GridUseMarker the selected row is no longer shown by the highlight colour: an overdue
    // row keeps the attention colour when selected, and a plain one keeps the normal background.
    grid->SetOptions(grid->Options() | GridUseMarker);
    grid->SetRow(1);
    EXPECT_EQ(colourAt(1), grid->AttentionColor);
    grid->SetRow(2);
    EXPECT_EQ(colourAt(2), grid->palette().color(QPalette::Base));
}

} // namespace
} // namespace kest::test
