/*
 * Shows the rows of a filter table in an inner grid, with a second view laid over it for a first
 * column that does not scroll sideways. A data source is bound first; loading then reads the rows
 * through the model, restores the scroll position and selection, sizes the columns and tells the
 * listeners. Moving goes in two steps: the scroll bar and current cell are set, then the selection
 * is passed on to the table, which may move its record. Header clicks change the table's sorts,
 * rescan it and reload from the top. Both views share one model, one selection and the same paint
 * and mouse callbacks, so what is set up for one must reach the other.
 */
#include "FilterDBGrid.h"

#include "FilterGridModel.h"
#include "MyStringGrid.h"

#include "data/FilterNavigation.h"
#include "data/FilterTable.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/sys/Seams.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSettings>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Added once per column and once per row when the wanted content size is worked out.
constexpr int kGridLineWidth = 1;
const QColor kMaroon(0x80, 0, 0);

bool isFilterListEmpty(const TFilterTable& t)
{
    return t.Filters.Count() == 0;
}

} // namespace

// The order matters: the header and model exist before the callbacks, and the callbacks are all
// set before makeFixedColumn copies them to the second view. Options and font come last so that
// they reach both views.
TFilterDBGrid::TFilterDBGrid(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    grid_ = new TMyStringGrid(this);
    grid_->setObjectName(QStringLiteral("InnerGrid"));
    header_ = new TGridHeader(grid_);
    grid_->setHorizontalHeader(header_);
    // Clicks are recognised in eventFilter instead, because a press in section 0 may fall on one
    // of several marker columns that the header itself does not know.
    header_->setSectionsClickable(false);
    header_->setHighlightSections(false);
    header_->setMinimumSectionSize(4);
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header_->viewport()->installEventFilter(this);
    header_->IsDown = [this](int s) { return HeaderDown(s); };
    header_->OnPaintSection = [this](QPainter& p, const QRect& r, int s) { paintHeaderSection(p, r, s); };
    model_ = new TFilterGridModel(this);
    model_->OnRowsRead = [this](int first, const std::vector<TGridRow>& rows) { measureRows(first, rows); };
    grid_->setModel(model_);
    layout->addWidget(grid_);
    // The grid stays hidden until a load finds rows; an empty table shows the bare widget.
    grid_->hide();

    grid_->OnDrawCell = [this](QPainter& p, const QModelIndex& i, const QRect& r, bool sel) { drawCell(p, i, r, sel); };
    grid_->OnUserSelect = [this] {
        RowSelected();
        if (OnClick) {
            OnClick(*this);
        }
    };
    grid_->OnSelectCell = [this](int col, int row) {
        bool can = true;
        if (OnSelectCell) {
            OnSelectCell(*this, col, row, can);
        }
        return can;
    };
    grid_->OnDblClick = [this] {
        if (OnDblClick) {
            OnDblClick(*this);
        }
    };
    grid_->OnKeyPress = [this](QKeyEvent* e) {
        if (OnKeyPress) {
            QChar key = e->text().at(0);
            OnKeyPress(*this, key);
        }
    };
    grid_->OnMouseDown = [this](QMouseEvent* e) {
        if (OnMouseDown) {
            OnMouseDown(*this, e->button(), e->modifiers(), e->position().toPoint().x(), e->position().toPoint().y());
        }
    };
    grid_->OnMouseUp = [this](QMouseEvent* e) {
        if (OnMouseUp) {
            OnMouseUp(*this, e->button(), e->modifiers(), e->position().toPoint().x(), e->position().toPoint().y());
        }
    };
    grid_->OnMouseMove = [this](QMouseEvent* e) {
        if (OnMouseMove) {
            OnMouseMove(*this, Qt::NoButton, e->modifiers(), e->position().toPoint().x(), e->position().toPoint().y());
        }
    };
    // AddImageColumn refuses marker columns while the grid is scrolled sideways without a fixed
    // column, so each horizontal scroll has to build them again.
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceHeaderButtons(); });
    auto popup = [this](TMyStringGrid* view) {
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& pos) {
            if (popupMenu_) {
                popupMenu_->popup(view->viewport()->mapToGlobal(pos));
            }
        });
    };
    popup(grid_);

    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSize(8);
    setFont(f);
    // Copies the grid's callbacks as they are now; a callback assigned to the grid after this
    // would not reach the fixed column.
    makeFixedColumn();
    SetOptions(options_);
    FontChanged();
}

void TFilterDBGrid::makeFixedColumn()
{
    // The fixed first column is a second view over the same rows, laid over
    // the first column and scrolled vertically with the main view.
    fixed_ = new TMyStringGrid(grid_);
    fixed_->setObjectName(QStringLiteral("FixedColumn"));
    auto* fixedHeader = new TGridHeader(fixed_);
    fixed_->setHorizontalHeader(fixedHeader);
    fixedHeader->setSectionsClickable(false);
    fixedHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fixedHeader->IsDown = header_->IsDown;
    fixedHeader->OnPaintSection = header_->OnPaintSection;
    fixedHeader->viewport()->installEventFilter(this);
    fixed_->setModel(model_);
    // With a shared selection model a click in either view moves the current row of both. It has
    // to follow setModel, which gives the view a fresh selection model of its own.
    fixed_->setSelectionModel(grid_->selectionModel());
    // The keyboard stays with the main grid, which is why OnKeyPress is not among the callbacks
    // copied below.
    fixed_->setFocusPolicy(Qt::NoFocus);
    fixed_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixed_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixed_->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    fixed_->OnDrawCell = grid_->OnDrawCell;
    fixed_->OnUserSelect = grid_->OnUserSelect;
    fixed_->OnSelectCell = grid_->OnSelectCell;
    fixed_->OnDblClick = grid_->OnDblClick;
    fixed_->OnMouseDown = grid_->OnMouseDown;
    fixed_->OnMouseUp = grid_->OnMouseUp;
    fixed_->hide();
    connect(fixed_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (popupMenu_) {
            popupMenu_->popup(fixed_->viewport()->mapToGlobal(pos));
        }
    });
    // The two bars drive each other. This settles after one round, since a bar emits valueChanged
    // only when its value really changes.
    connect(fixed_->verticalScrollBar(), &QScrollBar::valueChanged, grid_->verticalScrollBar(), &QScrollBar::setValue);
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, fixed_->verticalScrollBar(), &QScrollBar::setValue);
    // Resizing column 0 of the main grid carries over to the overlay, which must cover exactly
    // that column.
    connect(header_, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section == 0) {
            fixed_->setColumnWidth(0, size);
            placeFixedColumn();
        }
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { placeFixedColumn(); });
    // eventFilter waits for the viewport's resize to fit the overlay's height again.
    grid_->viewport()->installEventFilter(this);
}

// Brings the overlay in line with the main grid: visibility, columns, heights, fonts, place and
// scroll position. It can be called at any time once both views exist, and is called after
// whatever could make them differ.
void TFilterDBGrid::placeFixedColumn()
{
    // With a single column there would be nothing left to scroll beside the fixed one.
    const bool on = (options_ & gridFixedCol) != 0 && model_->columnCount() > 1;
    fixed_->setVisible(on && grid_->isVisible());
    if (!on) {
        return;
    }
    // Done again on each call, because another table can bring another number of columns.
    for (int c = 0; c < model_->columnCount(); ++c) {
        fixed_->setColumnHidden(c, c != 0);
    }
    fixed_->verticalHeader()->setDefaultSectionSize(grid_->verticalHeader()->defaultSectionSize());
    fixed_->verticalHeader()->hide();
    fixed_->horizontalHeader()->setFixedHeight(header_->height());
    fixed_->horizontalHeader()->setFont(header_->font());
    fixed_->setFont(grid_->font());
    fixed_->setColumnWidth(0, grid_->columnWidth(0));
    // The overlay is a child of the grid, so it starts inside the frame and ends above the
    // horizontal scroll bar. With a frame of 1, a column of 80, a header of 18 and a viewport of
    // 300 it lies at (1, 1) and is 80 wide and 318 high.
    fixed_->setGeometry(grid_->frameWidth(), grid_->frameWidth(), grid_->columnWidth(0),
                        grid_->viewport()->height() + header_->height());
    fixed_->verticalScrollBar()->setValue(grid_->verticalScrollBar()->value());
    fixed_->raise();
}

bool TFilterDBGrid::HasFixedColumn() const
{
    return fixed_ != nullptr && fixed_->isVisibleTo(grid_);
}

// The wait cursor belongs to the whole application, so a wait still open here would outlive the
// grid. Each EndWait lowers the count by one, which ends the loop.
TFilterDBGrid::~TFilterDBGrid()
{
    while (waitCount_ > 0) {
        EndWait();
    }
}

// ---- binding ----------------------------------------------------------------

void TFilterDBGrid::SetDatasource(TDataSource* Value)
{
    datasource_ = Value;
    TFilterTable* before = table_;
    // A data set of another kind leaves table_ null, and the grid then behaves as if nothing were
    // bound.
    table_ = Value == nullptr ? nullptr : dynamic_cast<TFilterTable*>(Value->DataSet());
    sortModeSeen_ = false;
    // The view is refreshed before the model takes the table. Only a newly bound table goes to its
    // first record; binding the same one again keeps its place.
    if (table_ != nullptr && table_->Active()) {
        table_->RefreshView();
        if (table_ != before) {
            FirstRec(*table_);
        }
    }
    model_->SetTable(table_);
    if (table_ != before) {
        // A key from the former table means nothing in the new one. Clearing makes the string
        // null, which SelectRowByKey takes as nothing to look for.
        currentKey_.clear();
        scrollTop(0);
    }
    // measureRows skips columns beyond this vector, so it needs one entry for each column of the
    // new table.
    columnTextWidths_.assign(size_t(model_->columnCount()), 0);
    // In a hidden window the load is left to showEvent, or to the caller when AutoRefresh is off.
    if (table_ != nullptr && table_->Active() && AutoRefresh && window()->isVisible()) {
        RefreshData();
    } else {
        grid_->setVisible(model_->rowCount() > 0);
    }
}

// lastLoadTime_ is invalid until RefreshData has loaded once, so hiding and showing the window
// again does not reload it.
void TFilterDBGrid::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The first showing of a window loads a table bound while it was hidden.
    if (AutoRefresh && !lastLoadTime_.isValid() && table_ != nullptr && table_->Active()) {
        RefreshData();
    }
}

// ---- loading ----------------------------------------------------------------

void TFilterDBGrid::RefreshData()
{
    if (table_ == nullptr || !table_->Active()) {
        return;
    }
    sortModeSeen_ = table_->SortOrFilter();
    // The place is kept as a top row and a distance below it, since the row numbers may not hold
    // after the reload. With top row 100 and current row 107 the distance is 7.
    const int top = TopRow();
    const int offset = std::max(0, GetRow() - top);
    // The reader gets these settings anew at each load, so a change to the grid's own members
    // takes effect with the next one.
    model_->Reader()->DiscussFieldName = DiscussFieldName;
    model_->Reader()->OverDueFieldName = OverDueFieldName;
    model_->Reader()->FlagFieldName = FlagFieldName;
    model_->Reader()->InactiveFieldName = InactiveFieldName;
    model_->Reader()->FloatDigits = FloatDigits;
    model_->Reader()->FloatPrecision = FloatPrecision;
    const int oldColumns = model_->columnCount();
    model_->Reload();
    lastLoadTime_ = kest::now();
    if (model_->columnCount() != oldColumns || int(columnTextWidths_.size()) != model_->columnCount()) {
        columnTextWidths_.assign(size_t(model_->columnCount()), 0);
    }
    const int rows = model_->rowCount();
    grid_->setVisible(rows > 0);
    placeFixedColumn();
    if (rows > 0) {
        // The old place is restored first, clamped to the new row count. If 50 rows remain and the
        // bar stops at 30, the old distance of 7 selects row 37. The remembered key then takes
        // over if its record is on the shown page.
        scrollTop(std::clamp(top, 0, rows - 1));
        selectRow(std::clamp(TopRow() + offset, 0, rows - 1));
        SelectRowByKey(currentKey_);
    }
    // Runs for an empty result too, so that the remembered key is dropped and listeners hear of
    // it.
    afterLoad();
}

// SizeColumns must come first: it only notes the width of column 0, and PlaceHeaderButtons then
// sets it with the marker columns added.
void TFilterDBGrid::afterLoad()
{
    SizeColumns();
    PlaceHeaderButtons();
    RowSelected();
    if (OnRowChanged) {
        OnRowChanged(*this);
    }
}

// While BlockRefresh is set, neither the table's mode nor the rows change; the call has to be made
// again once it is cleared.
void TFilterDBGrid::ApplySortsAndFilters()
{
    if (BlockRefresh || table_ == nullptr) {
        return;
    }
    // The table is in sort or filter mode just when it has at least one sort or one filter.
    table_->SetSortOrFilter(!table_->Sorts.isEmpty() || !isFilterListEmpty(*table_));
    RefreshData();
}

void TFilterDBGrid::ClearRows()
{
    model_->Clear();
    grid_->hide();
    PlaceHeaderButtons();
}

// ---- moving -----------------------------------------------------------------

int TFilterDBGrid::TopRow() const
{
    // The bar's value is taken as a row number, which holds as long as the view scrolls by whole
    // rows.
    return model_->rowCount() == 0 ? 0 : grid_->verticalScrollBar()->value();
}

int TFilterDBGrid::RowsPerPage() const
{
    const int h = grid_->verticalHeader()->defaultSectionSize();
    const int client = grid_->isVisible() ? grid_->viewport()->height() : height() - header_->height();
    // A viewport of 200 pixels with rows of 16 gives (200 - 2) / 16 = 12. The result is at least
    // 1, even for a widget with no height. While the grid is hidden its viewport is of no use, so
    // the widget's own height less the header stands in.
    return std::max(1, (client - 2) / std::max(1, h));
}

// The bar limits the value to its range, so callers that need the real top row read TopRow() again
// afterwards.
void TFilterDBGrid::scrollTop(int Row)
{
    grid_->verticalScrollBar()->setValue(Row);
}

// Sets the current cell in the same column, or in column 0 if there was none. A row outside the
// model, such as -1 for an empty one, is ignored. The callers go on to RowSelected to pass the
// move to the table.
void TFilterDBGrid::selectRow(int Row)
{
    if (Row < 0 || Row >= model_->rowCount()) {
        return;
    }
    const int col = std::max(0, grid_->currentIndex().column());
    grid_->setCurrentIndex(model_->index(Row, col));
}

// Moves the page, counting from its last row, and keeps the selected record if it is still shown.
void TFilterDBGrid::MoveWindow(int Pages, int Rows)
{
    const int rows = model_->rowCount();
    if (rows == 0) {
        return;
    }
    const int rpp = RowsPerPage();
    const int top = TopRow();
    const int offset = std::max(0, GetRow() - top);
    const int last = std::min(rows - 1, top + rpp - 1);
    // With 10 rows per page and top row 20 the last row is 29. PageDown (0, 0) makes 29 the new
    // top, and PageUp (-2, 0) gives 29 - 18 = 11, a page of 11 to 20. Either way one row of the
    // old page stays in sight.
    const int newTop = std::clamp(last + Pages * (rpp - 1) + Rows, 0, rows - 1);
    const int oldRow = GetRow();
    scrollTop(newTop);
    // Read back because the bar may have stopped short of newTop near the end.
    const int shownTop = TopRow();
    if (oldRow >= shownTop && oldRow < shownTop + rpp) {
        selectRow(oldRow);
    } else {
        // The old row has left the page, so the selection takes the same distance from the new
        // top.
        selectRow(std::clamp(shownTop + offset, 0, rows - 1));
    }
    RowSelected();
}

void TFilterDBGrid::PageDown()
{
    // Does nothing when the last row is already on the page.
    if (TopRow() + RowsPerPage() < model_->rowCount()) {
        MoveWindow(0, 0);
    }
}

void TFilterDBGrid::PageUp()
{
    MoveWindow(-2, 0);
}

// A positive Direction is the number of rows to move down; any other value moves one row up.
void TFilterDBGrid::ScrollOneRow(int Direction)
{
    const int rows = model_->rowCount();
    if (rows == 0) {
        return;
    }
    const int rpp = RowsPerPage();
    const int top = std::clamp(TopRow() + (Direction > 0 ? Direction : -1), 0, std::max(0, rows - 1));
    scrollTop(top);
    const int shownTop = TopRow();
    // The selection keeps its record while it is on the page, else stays at the page's edge.
    selectRow(std::clamp(GetRow(), shownTop, std::min(rows - 1, shownTop + rpp - 1)));
    RowSelected();
    // Listeners are told of steps down only.
    if (Direction > 0 && OnRowChanged) {
        OnRowChanged(*this);
    }
}

void TFilterDBGrid::LineDown()
{
    if (TopRow() + RowsPerPage() < model_->rowCount()) {
        ScrollOneRow(1);
    }
}

void TFilterDBGrid::LineUp()
{
    ScrollOneRow(-1);
}

void TFilterDBGrid::GotoFirst()
{
    if (table_ == nullptr || !table_->Active()) {
        return;
    }
    // The reload puts the old position back; the lines after it then override that.
    RefreshData();
    scrollTop(0);
    selectRow(0);
    RowSelected();
}

void TFilterDBGrid::GotoLast()
{
    if (table_ == nullptr || !table_->Active()) {
        return;
    }
    RefreshData();
    const int rows = model_->rowCount();
    // Aims one row further than a full last page; the bar limits it if that is past its range.
    scrollTop(std::max(0, rows - RowsPerPage() + 1));
    // On an empty table this is row -1, which selectRow ignores.
    selectRow(rows - 1);
    RowSelected();
}

void TFilterDBGrid::GotoCurrentRecord()
{
    if (table_ == nullptr || !table_->Active()) {
        return;
    }
    // FilterRecNo counts from 1 and the model from 0. A result of 0 becomes -1 and leaves the grid
    // as it is.
    const int row = FilterRecNo(*table_) - 1;
    if (row < 0 || row >= model_->rowCount()) {
        return;
    }
    const int top = TopRow();
    // A record already on the page is selected without scrolling; any other is brought to the
    // middle.
    if (row >= top && row < top + RowsPerPage()) {
        selectRow(row);
        RowSelected();
    } else {
        CenterOnRecord(model_->RowAt(row) != nullptr ? model_->RowAt(row)->Cells.value(0) : QString());
    }
}

// The place comes from the table's current record, not from KeyText, which only settles the row
// among those on the page afterwards.
void TFilterDBGrid::CenterOnRecord(const QString& KeyText)
{
    if (table_ == nullptr || !table_->Active()) {
        return;
    }
    const int row = FilterRecNo(*table_) - 1;
    if (row < 0 || row >= model_->rowCount()) {
        return;
    }
    // For row 50 and 12 rows per page the top becomes 44; near the start it stays at 0.
    scrollTop(std::max(0, row - RowsPerPage() / 2));
    selectRow(row);
    SelectRowByKey(KeyText);
    RowSelected();
}

// ---- selection --------------------------------------------------------------

void TFilterDBGrid::SelectRowByKey(const QString& Key)
{
    // Null means no key is known. An empty but non-null key is still searched for.
    if (Key.isNull()) {
        return;
    }
    // The search covers the shown page only. A record elsewhere leaves the selection and
    // currentKey_ unchanged, and of equal keys the first on the page wins.
    const int top = TopRow();
    const int end = std::min(model_->rowCount(), top + RowsPerPage());
    for (int r = top; r < end; ++r) {
        if (GetCell(0, r) == Key) {
            selectRow(r);
            currentKey_ = Key;
            return;
        }
    }
}

// Called after each move of the selection. It remembers the row's key for the next reload and,
// with gridMoveTableOnSelect, moves the table's record to the row.
void TFilterDBGrid::RowSelected()
{
    const int row = GetRow();
    currentKey_ = row >= 0 ? GetCell(0, row) : QString();
    if ((options_ & gridMoveTableOnSelect) == 0 || table_ == nullptr || !table_->Active() || row < 0) {
        return;
    }
    // Leaving a record that is being inserted posts it; the table is not moved to the selected row
    // in the same call.
    if (table_->State() == dsInsert) {
        table_->Post();
        return;
    }
    // A table already on the row is left alone, so no needless move is made.
    if (FilterRecNo(*table_) - 1 != row) {
        model_->Reader()->PositionOn(row);
    }
}

QString TFilterDBGrid::GetCell(int Col, int Row) const
{
    const TGridRow* r = model_->RowAt(Row);
    // A missing row gives a null string, which SelectRowByKey tells apart from an empty cell.
    return r == nullptr ? QString() : r->Cells.value(Col);
}

int TFilterDBGrid::GetColCount() const
{
    return model_->columnCount();
}

int TFilterDBGrid::GetCol() const
{
    return grid_->currentIndex().column();
}

int TFilterDBGrid::GetRow() const
{
    return grid_->currentIndex().row();
}

void TFilterDBGrid::SetRow(int Row)
{
    selectRow(Row);
    RowSelected();
}

int TFilterDBGrid::RowsRead() const
{
    return model_->RowsRead();
}

// ---- options ----------------------------------------------------------------

void TFilterDBGrid::SetOptions(TFDBGridOptions Value)
{
    // Noted before options_ changes, to see below whether the fixed column was switched.
    const bool fixedBefore = (options_ & gridFixedCol) != 0;
    options_ = Value;
    grid_->setSelectionBehavior((Value & RowSelect) != 0 ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    grid_->viewport()->update();
    // Whether marker columns are allowed while scrolled depends on gridFixedCol, so they are built
    // again, with the new options already in place.
    if (fixedBefore != ((Value & gridFixedCol) != 0)) {
        PlaceHeaderButtons();
    }
    if (fixed_ != nullptr) {
        fixed_->setSelectionBehavior(grid_->selectionBehavior());
        fixed_->viewport()->update();
        placeFixedColumn();
    }
    header_->viewport()->update();
}

void TFilterDBGrid::SetSqueezeColumns(bool Value)
{
    if (squeezeColumns_ == Value) {
        return;
    }
    squeezeColumns_ = Value;
    // Without fields there is nothing to size yet; the next load applies the setting.
    if (table_ != nullptr && table_->FieldCount() > 0) {
        SizeColumns();
        PlaceHeaderButtons();
    }
}

void TFilterDBGrid::SetMinimumHeaderHeight(int v)
{
    minimumHeaderHeight_ = v;
    FontChanged();
}

bool TFilterDBGrid::GridVisible() const
{
    // Asks for the grid's own state, so the answer does not depend on whether the window is
    // showing.
    return grid_->isVisibleTo(this);
}

void TFilterDBGrid::SetGridVisible(bool v)
{
    grid_->setVisible(v);
    update();
}

QMenu* TFilterDBGrid::PopupMenu() const
{
    return popupMenu_;
}

void TFilterDBGrid::SetPopupMenu(QMenu* Menu)
{
    popupMenu_ = Menu;
    // Both views need the policy, since Qt emits customContextMenuRequested only under
    // CustomContextMenu.
    for (QWidget* w : {static_cast<QWidget*>(grid_), static_cast<QWidget*>(fixed_)}) {
        w->setContextMenuPolicy(Menu != nullptr ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
    }
}

void TFilterDBGrid::SetFocus()
{
    if (grid_->isVisible() && grid_->isEnabled()) {
        // The grid is hidden when there are no rows, and the focus then goes to the outer widget.
        grid_->setFocus();
    } else {
        setFocus();
    }
}

void TFilterDBGrid::IniSave(QSettings* Registry, const QString& Section) const
{
    if (Registry == nullptr) {
        return;
    }
    Registry->beginGroup(Section);
    Registry->setValue(QStringLiteral("RowLines"), (options_ & gridRowLines) != 0 ? 1 : 0);
    Registry->setValue(QStringLiteral("ColLines"), (options_ & gridColLines) != 0 ? 1 : 0);
    Registry->setValue(QStringLiteral("FixedCol"), (options_ & gridFixedCol) != 0 ? 1 : 0);
    Registry->setValue(QStringLiteral("SizeColumns"), squeezeColumns_ ? 1 : 0);
    Registry->endGroup();
}

void TFilterDBGrid::IniOpen(QSettings* Registry, const QString& Section)
{
    if (Registry == nullptr) {
        return;
    }
    Registry->beginGroup(Section);
    // A key that is not in the section keeps the present setting.
    auto read = [Registry](const char* key, bool current) {
        return Registry->value(QLatin1String(key), current ? 1 : 0).toBool();
    };
    // These three bits are not stored and are carried over. The line and fixed column bits start
    // cleared and are set again from what is read.
    TFDBGridOptions o = options_ & (gridButtonsActive | gridMoveTableOnSelect | RowSelect);
    if (read("RowLines", options_ & gridRowLines)) {
        o |= gridRowLines;
    }
    if (read("ColLines", options_ & gridColLines)) {
        o |= gridColLines;
    }
    if (read("FixedCol", options_ & gridFixedCol)) {
        o |= gridFixedCol;
    }
    // Changes no widths by itself; the next SizeColumns works with it.
    squeezeColumns_ = read("SizeColumns", squeezeColumns_);
    Registry->endGroup();
    SetOptions(o);
}

// ---- font and sizes -----------------------------------------------------------

void TFilterDBGrid::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        FontChanged();
    }
}

void TFilterDBGrid::FontChanged()
{
    if (grid_ == nullptr) {
        return;
    }
    grid_->setFont(font());
    // Rows get 3 pixels more than the font height and the header 5 more: a height of 13 gives rows
    // of 16 and a header of 18, unless minimumHeaderHeight_ is larger.
    const int h = QFontMetrics(font()).height();
    grid_->verticalHeader()->setDefaultSectionSize(h + 3);
    grid_->verticalHeader()->setMinimumSectionSize(h + 3);
    header_->setFont(font());
    header_->setFixedHeight(std::max(h + 5, minimumHeaderHeight_));
    // The constructor sets the font before the fixed column exists, and that change already
    // arrives here.
    if (fixed_ != nullptr) {
        placeFixedColumn();
    }
}

// Widens each column's entry to the longest text seen. Entries never shrink here, so the result
// covers all blocks read since the last reset.
void TFilterDBGrid::measureRows(int, const std::vector<TGridRow>& Rows)
{
    const QFontMetrics fm(grid_->font());
    for (const TGridRow& r : Rows) {
        for (int c = 0; c < r.Cells.size() && c < int(columnTextWidths_.size()); ++c) {
            int w = fm.horizontalAdvance(r.Cells[c]) + 6;
            // The first column also holds the record mark: a text of 40 pixels and a mark of 10
            // need 40 + 6 + 12 = 58.
            if (c == 0 && !RecMarkImageList.isEmpty()) {
                w += RecMarkImageList.first().width() + 2;
            }
            columnTextWidths_[size_t(c)] = std::max(columnTextWidths_[size_t(c)], w);
        }
    }
}

int TFilterDBGrid::ColumnTextWidth(int Column) const
{
    return Column >= 0 && Column < int(columnTextWidths_.size()) ? columnTextWidths_[size_t(Column)] : 0;
}

void TFilterDBGrid::ResetContentWidths()
{
    std::fill(columnTextWidths_.begin(), columnTextWidths_.end(), 0);
}

// Gives each column the larger of its caption and its content, and returns whether a width
// changed. Column 0 is not set here.
bool TFilterDBGrid::SizeColumns()
{
    if (table_ == nullptr) {
        return false;
    }
    QFont bold = grid_->font();
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    const QFontMetrics fm(grid_->font());
    const int k = fm.horizontalAdvance(QLatin1Char('K'));
    bool changed = false;
    for (int i = 0; i < model_->columnCount(); ++i) {
        const TField* f = model_->ColumnField(i);
        int captionWidth = boldMetrics.horizontalAdvance(f->DisplayLabel()) + 6;
        // Room for the filter image is kept in each caption, so setting a filter does not cover
        // the label.
        if (!FilterImage.isNull()) {
            captionWidth += FilterImage.width();
        }
        int chars = f->DisplayWidth();
        if (f->DataType() == ftBoolean) {
            chars = 1;
        } else if (f->DataType() == ftDate) {
            chars = 8;
        } else if (f->DataType() == ftDateTime) {
            chars = 15;
        }
        // Unsqueezed, a field of 20 characters with a K of 7 pixels gets 20 * 7 + 5 = 145.
        // Squeezed, the measured text decides. A boolean counts as one character, 12 pixels here,
        // so its caption usually decides.
        int w = squeezeColumns_ ? ColumnTextWidth(i) : chars * k + 5;
        w = std::max(w, captionWidth);
        // Only remembered: the real width also depends on the marker columns, which
        // PlaceHeaderButtons adds.
        if (i == 0) {
            changed = changed || firstColumnWidth_ != w;
            firstColumnWidth_ = w;
        } else if (grid_->columnWidth(i) != w) {
            grid_->setColumnWidth(i, w);
            changed = true;
        }
    }
    return changed;
}

void TFilterDBGrid::PlaceHeaderButtons()
{
    if (table_ == nullptr || table_->FieldCount() == 0 || model_ == nullptr) {
        return;
    }
    // Emptied before BeforeDisplay runs, because AddImageColumn appends; otherwise the markers
    // would pile up with each call.
    imageColumns_.clear();
    imageColumnsWidth_ = 0;
    if (BeforeDisplay) {
        BeforeDisplay(*this);
    }
    if (model_->columnCount() > 0) {
        // A text width of 80 and two marker columns of 12 give 80 + 24 + 6 = 110.
        const int w = firstColumnWidth_ + imageColumnsWidth_ + 6;
        if (grid_->columnWidth(0) != w) {
            grid_->setColumnWidth(0, w);
        }
    }
    header_->viewport()->update();
    placeFixedColumn();
}

// Meant to be called from BeforeDisplay, since the list is emptied just before it. Returns false
// when the column was not added.
bool TFilterDBGrid::AddImageColumn(const QPixmap& Image, const QString& FieldName)
{
    // Once the grid is scrolled sideways, markers are taken only if the first column is fixed.
    if (grid_->horizontalScrollBar()->value() > 0 && (options_ & gridFixedCol) == 0) {
        return false;
    }
    TField* f = table_ != nullptr ? table_->FieldByName(FieldName) : nullptr;
    // Images narrower than 10 pixels share a width of 12; wider ones get 2 pixels more, so 16
    // becomes 18.
    const int width = Image.width() < 10 ? 12 : Image.width() + 2;
    imageColumns_.push_back({Image, f, width});
    imageColumnsWidth_ += width;
    return true;
}

void TFilterDBGrid::ResetHeaderButtons()
{
    pressedSection_ = -1;
    header_->viewport()->update();
}

int TFilterDBGrid::GetContentWidth() const
{
    int w = 0;
    for (int c = 0; c < model_->columnCount(); ++c) {
        w += grid_->columnWidth(c) + kGridLineWidth;
    }
    // Room for a vertical scroll bar is counted whether or not one is showing.
    return w + grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

int TFilterDBGrid::GetContentHeight() const
{
    // Counts the table's records rather than the rows read so far. With a header of 18 and rows of
    // 16, ten records need 18 + 10 * 17 = 188 pixels.
    const int count = table_ != nullptr && table_->Active() ? table_->RecNum() : 0;
    int h = header_->height() + count * (grid_->verticalHeader()->defaultSectionSize() + kGridLineWidth);
    if (GetContentWidth() > width()) {
        h += grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
    return h;
}

// ---- header -----------------------------------------------------------------

TField* TFilterDBGrid::HeaderFieldAt(int X) const
{
    // The overlay and the main header start at the same left edge, so one X serves for both.
    // Within the overlay the answer is section 0, however far the main header is scrolled.
    const bool inFixed = HasFixedColumn() && X < grid_->columnWidth(0);
    const int section = inFixed ? 0 : header_->logicalIndexAt(X);
    if (section < 0) {
        return nullptr;
    }
    if (section == 0) {
        int left = inFixed ? 0 : header_->sectionViewportPosition(0);
        // Marker columns of 12 and 18 starting at 0 take X 5 to the first and X 20 to the second,
        // while X 35 falls through to the key column. A marker without a field gives null, and a
        // click on it sorts nothing.
        for (const ImageColumn& c : imageColumns_) {
            if (X < left + c.width) {
                return c.field;
            }
            left += c.width;
        }
    }
    return model_->ColumnField(section);
}

bool TFilterDBGrid::HeaderDown(int Column) const
{
    const TField* f = model_->ColumnField(Column);
    return f != nullptr && table_ != nullptr && table_->SortOrFilter() && table_->HasSort(f->FieldName());
}

QString TFilterDBGrid::HeaderHint(int Column) const
{
    const TField* f = model_->ColumnField(Column);
    // The part before the bar is the tooltip, the part after it the longer hint.
    return (f != nullptr ? f->DisplayLabel() : QString()) + QLatin1Char('|') + HeaderButtonHint;
}

void TFilterDBGrid::HeaderMouseDown(int X, Qt::MouseButton Button, Qt::KeyboardModifiers Shift)
{
    TField* f = HeaderFieldAt(X);
    // Kept until the release, which counts as a click only over the same section.
    pressedSection_ = HasFixedColumn() && X < grid_->columnWidth(0) ? 0 : header_->logicalIndexAt(X);
    if (table_ != nullptr && f != nullptr) {
        // The button and the Shift key are known only at the press, so they are handed over here;
        // the release passes just the field. sortModeSeen_ is the mode at the last load or header
        // sort.
        headerSort_.MouseDown(*table_, f->FieldName(), Button == Qt::LeftButton, (Shift & Qt::ShiftModifier) != 0,
                              sortModeSeen_);
    }
    if (OnHeaderMouseDown) {
        OnHeaderMouseDown(*this, Button, Shift, X, 0, f);
    }
}

// Runs on the release of a header press: applies the sort, rescans the table and reloads from the
// first row. Without gridButtonsActive, or with no field under X, only the pressed look is reset.
void TFilterDBGrid::HeaderClick(int X)
{
    SetFocus();
    TField* f = HeaderFieldAt(X);
    if ((options_ & gridButtonsActive) == 0 || table_ == nullptr || f == nullptr) {
        ResetHeaderButtons();
        return;
    }
    if (BeforeScan) {
        BeforeScan(*this);
    }
    BeginWait();
    try {
        headerSort_.Click(*table_, f->FieldName());
        // Setting the mode rescans the view.
        table_->SetSortOrFilter(!table_->Sorts.isEmpty() || !isFilterListEmpty(*table_));
        table_->SortChanged = true;
        sortModeSeen_ = table_->SortOrFilter();
    } catch (...) {
        // The wait cursor is taken back and the grid reloaded before the error goes on, so the
        // rows match the state the table was left in. AfterScan is not called on this path.
        EndWait();
        GotoFirst();
        throw;
    }
    EndWait();
    GotoFirst();
    header_->viewport()->update();
    if (AfterScan) {
        AfterScan(*this);
    }
}

bool TFilterDBGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_->viewport() && event->type() == QEvent::Resize) {
        placeFixedColumn();
    }
    if (watched == header_->viewport() || (fixed_ != nullptr && watched == fixed_->horizontalHeader()->viewport())) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            const int x = e->position().toPoint().x();
            if (HeaderFieldAt(x) != nullptr || header_->logicalIndexAt(x) >= 0) {
                HeaderMouseDown(x, e->button(), e->modifiers());
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* e = static_cast<QMouseEvent*>(event);
            const int x = e->position().toPoint().x();
            const int section = HasFixedColumn() && x < grid_->columnWidth(0) ? 0 : header_->logicalIndexAt(x);
            // The split cursor means a column border is being dragged, and that must not sort.
            if (e->button() == Qt::LeftButton && section >= 0 && section == pressedSection_ &&
                header_->cursor().shape() != Qt::SplitHCursor) {
                HeaderClick(x);
            }
            pressedSection_ = -1;
        } else if (event->type() == QEvent::ToolTip) {
            // The short part of the hint; the long part is for the status bar.
            auto* e = static_cast<QHelpEvent*>(event);
            const int x = e->pos().x();
            const int section = HasFixedColumn() && x < grid_->columnWidth(0) ? 0 : header_->logicalIndexAt(x);
            if (section >= 0) {
                QToolTip::showText(e->globalPos(), HeaderHint(section).section(QLatin1Char('|'), 0, 0), header_);
            }
            return true;
        }
    }
    // Mouse events are passed on after being handled, so the header can still resize its sections.
    return QWidget::eventFilter(watched, event);
}

// Waits may be nested: only the first BeginWait sets the cursor and only the matching last EndWait
// restores it. An EndWait without a wait does nothing.
void TFilterDBGrid::BeginWait()
{
    if (waitCount_++ == 0) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
}

void TFilterDBGrid::EndWait()
{
    if (waitCount_ > 0 && --waitCount_ == 0) {
        QApplication::restoreOverrideCursor();
    }
}

// ---- painting ---------------------------------------------------------------

void TFilterDBGrid::paintHeaderSection(QPainter& p, const QRect& rect, int section)
{
    if (section == 0) {
        int left = rect.left();
        for (const ImageColumn& c : imageColumns_) {
            const QRect r(left, rect.top(), c.width, rect.height());
            p.fillRect(r.adjusted(1, 1, -1, -1), palette().button());
            p.drawPixmap(left + (c.width - c.image.width()) / 2, rect.top() + (rect.height() - c.image.height()) / 2,
                         c.image);
            p.setPen(palette().color(QPalette::Dark));
            p.drawLine(r.right(), r.top() + 1, r.right(), r.bottom() - 1);
            left += c.width;
        }
        if (!imageColumns_.empty()) {
            // The key column's label starts after the marker columns.
            const QRect label(left + 1, rect.top() + 1, rect.right() - left - 2, rect.height() - 2);
            p.fillRect(label, palette().button());
            // A sorted key column is tinted here, over its own label and not over the markers.
            if (HeaderDown(0)) {
                p.fillRect(label, QColor(0, 0, 0, 40));
            }
            p.setPen(palette().color(QPalette::ButtonText));
            p.setFont(header_->font());
            p.drawText(label.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       model_->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString());
        }
    }
    const TField* f = model_->ColumnField(section);
    if (f != nullptr && !FilterImage.isNull() && table_ != nullptr && table_->HasFilter(f->FieldName())) {
        p.drawPixmap(rect.right() - FilterImage.width() - 2, rect.top() + (rect.height() - FilterImage.height()) / 2,
                     FilterImage);
    }
}

void TFilterDBGrid::drawCell(QPainter& p, const QModelIndex& index, const QRect& rect, bool selected)
{
    const int row = index.row();
    const int col = index.column();
    const TGridRow* r = model_->RowAt(row);
    if (r == nullptr) {
        return;
    }
    const int current = GetRow();
    // Noticed while painting: the first cells of the old and the new current row are repainted in
    // both views. Storing the row at once keeps those repaints from asking for more.
    if (current != lastPaintedRow_) {
        // The record mark moves with the current row.
        grid_->update(model_->index(current, 0));
        grid_->update(model_->index(lastPaintedRow_, 0));
        fixed_->update(model_->index(current, 0));
        fixed_->update(model_->index(lastPaintedRow_, 0));
        lastPaintedRow_ = current;
    }
    // The low three bits are separate marks and bits 12 to 15 hold a number. A marker of 0x2005
    // means discuss and flag, not overdue, with inactive 2.
    const quint32 m = r->Marker;
    const bool discuss = (m & 1) != 0;
    const bool overdue = (m & 2) != 0;
    const bool flag = (m & 4) != 0;
    const int inactive = int((m >> 12) & 0xF);
    const bool attention = overdue || discuss || flag;
    const QVariant align = model_->data(index, Qt::TextAlignmentRole);

    QFont font = grid_->font();
    QColor brush = palette().color(QPalette::Base);
    QColor pen = palette().color(QPalette::Text);
    if (attention) {
        brush = AttentionColor;
        pen = kMaroon;
    }
    // Without GridUseMarker the highlight replaces even the attention colours. With it the row
    // keeps its colours and lines drawn further down show the current row.
    if ((options_ & GridUseMarker) == 0 && selected) {
        brush = palette().color(QPalette::Highlight);
        pen = palette().color(QPalette::HighlightedText);
    }
    p.fillRect(rect, brush);

    QRect textRect = rect;
    if (col == 0 && !CheckImageList.isEmpty()) {
        textRect.setLeft(rect.left() + CheckImageList.first().width() + 2);
    }
    // The text starts after the check image, the marker columns and the record mark. With widths
    // of 12, 24 and 8 that is 14 + 24 + 10 = 48 pixels in.
    if (col == 0) {
        textRect.setLeft(textRect.left() + imageColumnsWidth_ + (RecMarkImageList.isEmpty() ? 0 : RecMarkImageList.first().width() + 2));
    }
    const int a = align.toInt();
    if ((a & Qt::AlignRight) != 0) {
        textRect.setRight(textRect.right() - 3);
    } else if ((a & Qt::AlignHCenter) == 0) {
        textRect.setLeft(textRect.left() + 3);
    }
    if (inactive == 1) {
        font.setStrikeOut(true);
        if (!selected) {
            pen = kMaroon;
        }
    }
    p.setFont(font);
    p.setPen(pen);
    p.drawText(textRect, (a & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter)) | Qt::AlignVCenter, r->Cells.value(col));

    if (col == 0) {
        // Marker images at their fixed places in the first column.
        const int discussX = 3;
        // Places depend on the image sizes, not on which marks are set, so they line up from row
        // to row. With images 16 wide the clock is at 26 and the flag at 26 + 16 + 5 = 47.
        const int clockX = DiscussImageList.isEmpty() ? 1 : DiscussImageList.first().width() + 10;
        const int flagX = ClockImageList.isEmpty() ? 0 : clockX + ClockImageList.first().width() + 5;
        if (overdue && !ClockImageList.isEmpty()) {
            const QPixmap& img = ClockImageList.first();
            p.drawPixmap(rect.left() + clockX, rect.top() + (rect.height() - img.height() + 1) / 2, img);
        }
        if (discuss && !DiscussImageList.isEmpty()) {
            const QPixmap& img = DiscussImageList.first();
            const QRect ir(rect.left() + discussX, rect.top() + (rect.height() - img.height()) / 2, img.width(), img.height());
            p.fillRect(ir, AttentionColor);
            p.drawPixmap(ir.topLeft(), img);
        }
        if (flag && !FlagImageList.isEmpty()) {
            const QPixmap& img = FlagImageList.first();
            p.drawPixmap(rect.left() + flagX, rect.top() + (rect.height() - img.height()) / 2 + 1, img);
        }
        if (!FlagImageList.isEmpty() && (options_ & gridColLines) != 0) {
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(rect.left() + imageColumnsWidth_, rect.top(), rect.left() + imageColumnsWidth_, rect.bottom());
        }
        // Value 1 takes the first image. 0, or a value beyond the list, draws none.
        if (inactive > 0 && inactive <= CheckImageList.size()) {
            const QPixmap& img = CheckImageList.at(inactive - 1);
            p.drawPixmap(rect.left() + 2, rect.top() + (rect.height() - img.height() - 1) / 2, img);
        }
    }
    if (row == current) {
        if (col == 0 && !RecMarkImageList.isEmpty()) {
            const QPixmap& img = RecMarkImageList.first();
            p.drawPixmap(rect.left() + imageColumnsWidth_ + 2, rect.top() + (rect.height() - img.height() - 1) / 2, img);
        }
        if ((options_ & GridUseMarker) != 0) {
            if (attention) {
                // White combined by exclusive or inverts what is below it, so the line stands out
                // against the attention colour.
                p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                p.setPen(QPen(Qt::white, 1));
            } else {
                p.setPen(QPen(Qt::black, 1));
            }
            p.drawLine(rect.left(), rect.top(), rect.right() + 1, rect.top());
            p.drawLine(rect.right() + 1, rect.bottom(), rect.left(), rect.bottom());
            // The grid lines below need normal drawing again.
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
    }
    p.setPen(palette().color(QPalette::Mid));
    if ((options_ & gridColLines) != 0) {
        p.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    }
    // Left out on a marked current row, where it would paint over the marker's lower line.
    if ((options_ & gridRowLines) != 0 && !(row == current && (options_ & GridUseMarker) != 0)) {
        p.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    }
}
