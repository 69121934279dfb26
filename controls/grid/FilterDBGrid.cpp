#include "FilterDBGrid.h"

#include "FilterGridModel.h"
#include "FixedColumnModel.h"
#include "GridHeader.h"
#include "MyStringGrid.h"

#include "data/settings/IniMemo.h"
#include "data/views/FilterNavigation.h"
#include "data/views/FilterTable.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/sys/Seams.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

TFilterDBGrid::TFilterDBGrid(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    grid_ = new TMyStringGrid(this);
    grid_->setObjectName(QStringLiteral("InnerGrid"));
    header_ = new TGridHeader(grid_);
    grid_->setHorizontalHeader(header_);
    header_->setSectionsClickable(false);
    header_->setHighlightSections(false);
    header_->setMinimumSectionSize(4);
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header_->viewport()->installEventFilter(this);
    header_->IsDown = [this](int s) { return HeaderDown(s); };
    header_->OnPaintSection = [this](QPainter& p, const QRect& r, int s) { paintHeaderSection(p, r, s); };
    model_ = new TFilterGridModel(Display, this);
    model_->Rows().OnRowsRead = [this](int, const std::vector<TGridRow>& rows) {
        // Measuring every cell costs more than reading it; the widths are
        // needed only for squeezed columns.
        if (squeezeColumns_) {
            for (const TGridRow& r : rows) {
                measureRow(r);
            }
        }
    };
    model_->OnCountFinished = [this] {
        if (OnCountFinished) {
            OnCountFinished(*this);
        }
    };
    grid_->setModel(model_);
    layout->addWidget(grid_);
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
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceHeaderButtons(); });
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fetchScreen(); });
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
    makeFixedColumn();
    SetOptions(options_);
    FontChanged();
}

void TFilterDBGrid::makeFixedColumn()
{
    // The fixed first column is a second view, over the first column of the
    // rows on screen, laid over the first column of the main view and moved
    // with its top row; the main view keeps the current row and selection.
    fixedModel_ = new TFixedColumnModel(*model_, this);
    fixed_ = new TMyStringGrid(grid_);
    fixed_->setObjectName(QStringLiteral("FixedColumn"));
    auto* fixedHeader = new TGridHeader(fixed_);
    fixed_->setHorizontalHeader(fixedHeader);
    fixedHeader->setSectionsClickable(false);
    fixedHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fixedHeader->IsDown = header_->IsDown;
    fixedHeader->OnPaintSection = header_->OnPaintSection;
    fixedHeader->viewport()->installEventFilter(this);
    fixed_->setModel(fixedModel_);
    fixed_->setSelectionMode(QAbstractItemView::NoSelection);
    fixed_->setAutoScroll(false);
    fixed_->setFocusPolicy(Qt::NoFocus);
    fixed_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixed_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixed_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    fixed_->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    fixed_->OnDrawCell = [this](QPainter& p, const QModelIndex& i, const QRect& r, bool) {
        const QModelIndex at = fixedModel_->ToSource(i);
        drawCell(p, at, r, grid_->selectionModel()->isSelected(at));
    };
    fixed_->OnSelectCell = [this](int col, int row) { return grid_->OnSelectCell(col, fixedModel_->Top() + row); };
    fixed_->OnUserSelect = [this] {
        const QModelIndex at = fixedModel_->ToSource(fixed_->currentIndex());
        if (at.isValid()) {
            grid_->setCurrentIndex(at);
        }
        grid_->OnUserSelect();
    };
    fixed_->OnDblClick = grid_->OnDblClick;
    fixed_->OnMouseDown = grid_->OnMouseDown;
    fixed_->OnMouseUp = grid_->OnMouseUp;
    fixed_->hide();
    connect(fixed_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (popupMenu_) {
            popupMenu_->popup(fixed_->viewport()->mapToGlobal(pos));
        }
    });
    grid_->OnRowsPlaced = [this] { placeFixedColumn(); };
    // The fixed column paints the main view's selection and current row.
    auto repaintFixed = [this] { fixed_->viewport()->update(); };
    connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, fixed_, repaintFixed);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, fixed_, repaintFixed);
    connect(header_, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // A column the user sized by hand keeps that width as its own.
        if (!spreading_) {
            setNaturalWidth(section, size);
        }
        if (section == 0) {
            fixed_->setColumnWidth(0, size);
            placeFixedColumn();
        }
    });
    // New sections start at the header's default width: the widths known
    // belong to the columns before.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { naturalWidths_.clear(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { placeFixedColumn(); });
    grid_->viewport()->installEventFilter(this);
}

void TFilterDBGrid::placeFixedColumn()
{
    const bool on = (options_ & gridFixedCol) != 0 && model_->columnCount() > 1;
    fixed_->setVisible(on && grid_->isVisible());
    // The fixed column draws the rows the main view draws, where it draws
    // them: from its first row on screen, which at the end of the list is
    // partly hidden above the row its scroll bar names, moved up by as much.
    const int first = grid_->rowAt(0);
    const int top = first >= 0 ? first : TopRow();
    const int hidden = first >= 0 ? std::max(0, -grid_->rowViewportPosition(first)) : 0;
    const int rowHeight = grid_->verticalHeader()->defaultSectionSize();
    const int rows = on ? (grid_->viewport()->height() + hidden) / std::max(1, rowHeight) + 2 : 0;
    // Without the column its model holds no rows.
    fixedModel_->SetWindow(top, rows);
    if (!on) {
        return;
    }
    // Both views draw every row at the list's height. The fixed view's own
    // header would keep its rows at least as high as its font and style ask
    // (a few pixels more), and the frozen column would slide down against
    // the rows beside it; the font goes first, as it resets that floor.
    fixed_->setFont(grid_->font());
    QHeaderView* header = fixed_->verticalHeader();
    if (header->minimumSectionSize() != grid_->verticalHeader()->minimumSectionSize()) {
        header->setMinimumSectionSize(grid_->verticalHeader()->minimumSectionSize());
    }
    if (header->defaultSectionSize() != rowHeight) {
        header->setDefaultSectionSize(rowHeight);
    }
    header->hide();
    fixed_->horizontalHeader()->setFixedHeight(header_->height());
    fixed_->horizontalHeader()->setFont(header_->font());
    fixed_->setColumnWidth(0, grid_->columnWidth(0));
    fixed_->setGeometry(grid_->frameWidth(), grid_->frameWidth(), grid_->columnWidth(0),
                        grid_->viewport()->height() + header_->height());
    // The fixed view scrolls by pixels: laid out now, its range takes in
    // the rows and height just set, and the hidden part of its first row
    // goes above its top edge as in the main view.
    fixed_->doItemsLayout();
    fixed_->verticalScrollBar()->setValue(hidden);
    fixed_->raise();
}

bool TFilterDBGrid::HasFixedColumn() const
{
    return fixed_ != nullptr && fixed_->isVisibleTo(grid_);
}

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
    table_ = Value == nullptr ? nullptr : dynamic_cast<TFilterTable*>(Value->DataSet());
    sortModeSeen_ = false;
    if (table_ != nullptr && table_->Active()) {
        table_->RefreshView();
        if (table_ != before) {
            FirstRec(*table_);
        }
    }
    model_->SetTable(table_);
    if (table_ != before) {
        currentKey_.clear();
        scrollTop(0);
    }
    columnTextWidths_.assign(size_t(model_->columnCount()), 0);
    if (table_ != nullptr && table_->Active() && AutoRefresh && window()->isVisible()) {
        // The model counted the view just now: every reset rebuilds the row
        // sections of both views, so it is not reset a second time.
        showRows(false);
    } else {
        grid_->setVisible(showsGrid());
    }
}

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
    showRows(true);
}

void TFilterDBGrid::showRows(bool Recount)
{
    if (table_ == nullptr || !table_->Active()) {
        return;
    }
    sortModeSeen_ = table_->SortOrFilter();
    const int top = TopRow();
    const int offset = std::max(0, GetRow() - top);
    const int oldColumns = model_->columnCount();
    if (Recount) {
        // The rows up to the screen shown are counted at once, the rest
        // when the event loop runs.
        model_->Reload(top + std::max(offset, RowsPerPage()) + 2);
    }
    lastLoadTime_ = kest::now();
    if (model_->columnCount() != oldColumns || int(columnTextWidths_.size()) != model_->columnCount()) {
        columnTextWidths_.assign(size_t(model_->columnCount()), 0);
    }
    const int rows = model_->rowCount();
    grid_->setVisible(showsGrid());
    if (rows > 0 && layout() != nullptr) {
        // The rows a screen holds follow from the grid's size, which a grid
        // just shown gets from the layout.
        layout()->activate();
    }
    placeFixedColumn();
    if (rows > 0) {
        scrollTop(std::clamp(top, 0, rows - 1));
        fetchScreen();
        selectRow(std::clamp(TopRow() + offset, 0, rows - 1));
        SelectRowByKey(currentKey_);
    }
    afterLoad(Recount);
}

void TFilterDBGrid::afterLoad(bool Reset)
{
    if (Reset) {
        // A reset model is laid out by its views when the event loop next
        // runs, after they have drawn the rows once, and a column sized now
        // has the view draw them again after that. The columns are sized
        // unannounced and both views laid out at once (which takes in the
        // widths): the list is drawn once.
        {
            const QSignalBlocker quiet(header_);
            SizeColumns();
            PlaceHeaderButtons();
        }
        grid_->doItemsLayout();
        fixed_->doItemsLayout();
    } else {
        SizeColumns();
        PlaceHeaderButtons();
    }
    RowSelected();
    if (OnRowChanged) {
        OnRowChanged(*this);
    }
}

void TFilterDBGrid::ApplySortsAndFilters()
{
    if (BlockRefresh || table_ == nullptr) {
        return;
    }
    table_->SetSortOrFilter(!table_->Sorts.isEmpty() || table_->Filters.Count() != 0);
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
    return model_->rowCount() == 0 ? 0 : grid_->verticalScrollBar()->value();
}

int TFilterDBGrid::RowsPerPage() const
{
    const int h = grid_->verticalHeader()->defaultSectionSize();
    const int client = grid_->isVisible() ? grid_->viewport()->height() : height() - header_->height();
    return std::max(1, (client - 2) / std::max(1, h));
}

bool TFilterDBGrid::CountPending() const
{
    return model_->CountPending();
}

int TFilterDBGrid::allRows()
{
    // Moving to the end, by pages or to a record's row needs the view's
    // whole count, which a large view takes in after its first screen.
    if (model_->CountPending()) {
        model_->FinishCount();
    }
    return model_->rowCount();
}

void TFilterDBGrid::scrollTop(int Row)
{
    grid_->verticalScrollBar()->setValue(Row);
}

void TFilterDBGrid::fetchScreen()
{
    // A partly shown row at the bottom is painted too, and at the end of
    // the list one above the top row.
    const int first = grid_->rowAt(0);
    const int top = TopRow();
    const int from = first >= 0 ? std::min(first, top) : top;
    model_->Rows().Fetch(from, top - from + RowsPerPage() + 1);
}

void TFilterDBGrid::selectRow(int Row)
{
    if (Row < 0 || Row >= model_->rowCount()) {
        return;
    }
    const int col = std::max(0, grid_->currentIndex().column());
    grid_->setCurrentIndex(model_->index(Row, col));
}

void TFilterDBGrid::MoveWindow(int Pages, int Rows)
{
    const int rows = allRows();
    if (rows == 0) {
        return;
    }
    const int rpp = RowsPerPage();
    const int top = TopRow();
    const int offset = std::max(0, GetRow() - top);
    const int last = std::min(rows - 1, top + rpp - 1);
    const int newTop = std::clamp(last + Pages * (rpp - 1) + Rows, 0, rows - 1);
    const int oldRow = GetRow();
    scrollTop(newTop);
    const int shownTop = TopRow();
    if (oldRow >= shownTop && oldRow < shownTop + rpp) {
        selectRow(oldRow);
    } else {
        selectRow(std::clamp(shownTop + offset, 0, rows - 1));
    }
    RowSelected();
}

void TFilterDBGrid::PageDown()
{
    if (TopRow() + RowsPerPage() < allRows()) {
        MoveWindow(0, 0);
    }
}

void TFilterDBGrid::PageUp()
{
    MoveWindow(-2, 0);
}

void TFilterDBGrid::ScrollOneRow(int Direction)
{
    const int rows = allRows();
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
    if (Direction > 0 && OnRowChanged) {
        OnRowChanged(*this);
    }
}

void TFilterDBGrid::LineDown()
{
    if (TopRow() + RowsPerPage() < allRows()) {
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
    const int rows = allRows();
    scrollTop(std::max(0, rows - RowsPerPage() + 1));
    selectRow(rows - 1);
    RowSelected();
}

void TFilterDBGrid::GotoCurrentRecord()
{
    if (table_ == nullptr || !table_->Active()) {
        return;
    }
    const int row = FilterRecNo(*table_) - 1;
    if (row < 0 || row >= allRows()) {
        return;
    }
    const int top = TopRow();
    if (row >= top && row < top + RowsPerPage()) {
        selectRow(row);
        RowSelected();
    } else {
        CenterOnRecord(model_->Rows().RowAt(row) != nullptr ? model_->Rows().RowAt(row)->Cells.value(0) : QString());
    }
}

void TFilterDBGrid::CenterOnRecord(const QString& KeyText)
{
    if (table_ == nullptr || !table_->Active()) {
        return;
    }
    const int row = FilterRecNo(*table_) - 1;
    if (row < 0 || row >= allRows()) {
        return;
    }
    scrollTop(std::max(0, row - RowsPerPage() / 2));
    selectRow(row);
    SelectRowByKey(KeyText);
    RowSelected();
}

// ---- selection --------------------------------------------------------------

void TFilterDBGrid::SelectRowByKey(const QString& Key)
{
    if (Key.isNull()) {
        return;
    }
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

void TFilterDBGrid::RowSelected()
{
    const int row = GetRow();
    currentKey_ = row >= 0 ? GetCell(0, row) : QString();
    if ((options_ & gridMoveTableOnSelect) == 0 || table_ == nullptr || !table_->Active() || row < 0) {
        return;
    }
    if (table_->State() == dsInsert) {
        table_->Post();
        return;
    }
    if (FilterRecNo(*table_) - 1 != row) {
        GotoViewRow(*table_, row);
    }
}

QString TFilterDBGrid::GetCell(int Col, int Row) const
{
    const TGridRow* r = model_->Rows().RowAt(Row);
    return r == nullptr ? QString() : r->Cells.value(Col);
}

TField* TFilterDBGrid::ColumnField(int Col) const
{
    return model_->Rows().ColumnField(Col);
}

QString TFilterDBGrid::SelectedText(const QString& FieldName) const
{
    const int row = GetRow();
    for (int c = 0; row >= 0 && c < GetColCount(); ++c) {
        const TField* shown = ColumnField(c);
        if (shown != nullptr && shown->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0) {
            return GetCell(c, row);
        }
    }
    return {};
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
    return model_->Rows().RowsRead();
}

// ---- options ----------------------------------------------------------------

void TFilterDBGrid::SetOptions(TFDBGridOptions Value)
{
    const bool fixedBefore = (options_ & gridFixedCol) != 0;
    options_ = Value;
    grid_->setSelectionBehavior((Value & RowSelect) != 0 ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    grid_->viewport()->update();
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
    if (Value) {
        measureKeptRows();
    }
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

bool TFilterDBGrid::showsGrid() const
{
    // An open view without rows still shows its column headers.
    return model_->rowCount() > 0 || (table_ != nullptr && table_->Active() && model_->columnCount() > 0);
}

bool TFilterDBGrid::GridVisible() const
{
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
    for (QWidget* w : {static_cast<QWidget*>(grid_), static_cast<QWidget*>(fixed_)}) {
        w->setContextMenuPolicy(Menu != nullptr ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
    }
}

void TFilterDBGrid::SetFocus()
{
    if (grid_->isVisible() && grid_->isEnabled()) {
        grid_->setFocus();
    } else {
        setFocus();
    }
}

void TFilterDBGrid::IniSave(TIniMemo* Registry, const QString& Section) const
{
    if (Registry == nullptr) {
        return;
    }
    Registry->WriteAll([&] {
        Registry->WriteInteger(Section, QStringLiteral("RowLines"), (options_ & gridRowLines) != 0 ? 1 : 0);
        Registry->WriteInteger(Section, QStringLiteral("ColLines"), (options_ & gridColLines) != 0 ? 1 : 0);
        Registry->WriteInteger(Section, QStringLiteral("FixedCol"), (options_ & gridFixedCol) != 0 ? 1 : 0);
        Registry->WriteInteger(Section, QStringLiteral("SizeColumns"), squeezeColumns_ ? 1 : 0);
    });
}

void TFilterDBGrid::IniOpen(TIniMemo* Registry, const QString& Section)
{
    if (Registry == nullptr) {
        return;
    }
    auto read = [&](const char* key, bool current) {
        return Registry->ReadBool(Section, QLatin1String(key), current);
    };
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
    const bool squeeze = read("SizeColumns", squeezeColumns_);
    if (squeeze && !squeezeColumns_) {
        measureKeptRows();
    }
    squeezeColumns_ = squeeze;
    SetOptions(o);
}

