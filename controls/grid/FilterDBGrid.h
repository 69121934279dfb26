#pragma once
// The record list of the main, list and crosstab windows and the lookup
// editor: a view of a filtered table read on demand (only the rows shown,
// a page at a time, are read), sorted by clicking the column headers,
// painted with row markers (attention colour, discuss, overdue and flag
// images, struck-out inactive entries), with its options kept in the
// registry. Selecting a row can move the table onto that record.

#include "HeaderSort.h"

#include "data/views/RowDisplay.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QMenu;
class TIniMemo;
class TDataSource;
class TField;
class TFilterGridModel;
class TFilterTable;
class TFixedColumnModel;
class TGridHeader;
class TMyStringGrid;

enum TFDBGridOption {
    gridColLines = 1,
    gridRowLines = 2,
    gridFixedCol = 4,
    gridButtonsActive = 8,
    gridMoveTableOnSelect = 16,
    RowSelect = 32,
    GridUseMarker = 64,
};
using TFDBGridOptions = int;

class TFilterDBGrid : public QWidget {
public:
    using TNotifyEvent = std::function<void(TFilterDBGrid&)>;
    using THeaderMouseEvent = std::function<void(TFilterDBGrid& Sender, Qt::MouseButton Button,
                                                 Qt::KeyboardModifiers Shift, int X, int Y, TField* fld)>;
    using TMouseEvent = std::function<void(TFilterDBGrid&, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)>;

    explicit TFilterDBGrid(QWidget* parent = nullptr);
    ~TFilterDBGrid() override;

    // ---- binding ----
    TDataSource* Datasource() const { return datasource_; }
    // Binds the source's table (a TFilterTable); an open table is shown at
    // once when AutoRefresh is on and the window is visible.
    void SetDatasource(TDataSource* Value);
    TFilterTable* Table() const { return table_; }

    // ---- properties ----
    // The marker fields and the float format of the cells; read at every
    // read of rows, so a change shows from the next refresh.
    TRowDisplay Display;
    TFDBGridOptions Options() const { return options_; }
    void SetOptions(TFDBGridOptions Value);
    bool BlockRefresh = false;
    bool SqueezeColumns() const { return squeezeColumns_; }
    void SetSqueezeColumns(bool Value);
    // Drawn in the header of a column that has a condition.
    QPixmap FilterImage;
    int MinimumHeaderHeight() const { return minimumHeaderHeight_; }
    void SetMinimumHeaderHeight(int v);
    // A text the windows keep with the grid ("Sort by "); not used by the grid.
    QString SortByString;
    // Long part of every header hint (after the label and "|").
    QString HeaderButtonHint;
    bool GridVisible() const;
    void SetGridVisible(bool v);
    QColor AttentionColor = QColor(0xFF, 0xFF, 0xAA);
    bool AutoRefresh = true;
    QList<QPixmap> DiscussImageList, ClockImageList, FlagImageList, RecMarkImageList, CheckImageList;

    // ---- events ----
    TNotifyEvent OnRowChanged, OnDblClick, OnClick, BeforeDisplay, BeforeScan, AfterScan;
    TMouseEvent OnMouseDown, OnMouseUp, OnMouseMove;
    std::function<void(TFilterDBGrid&, QChar& Key)> OnKeyPress;
    // Called when a large view's whole count, which came after its first
    // screen, is taken in (the rows below the first screen are then shown).
    TNotifyEvent OnCountFinished;
    // Whether that count is still to come.
    bool CountPending() const;
    std::function<void(TFilterDBGrid&, int Col, int Row, bool& CanSelect)> OnSelectCell;
    THeaderMouseEvent OnHeaderMouseDown;

    // ---- loading and moving ----
    // Counts the view again and shows it where it stood; the row selected
    // before stays selected while it is on the page.
    void RefreshData();
    void ApplySortsAndFilters();
    void GotoFirst();
    void GotoLast();
    void PageUp();
    void PageDown();
    void LineUp();
    void LineDown();
    // Moves the page to start Pages x (rows per page - 1) + Rows rows after the last row shown.
    void MoveWindow(int Pages, int Rows);
    void ScrollOneRow(int Direction);
    // Shows and selects the table's current record.
    void GotoCurrentRecord();
    // Shows the current record half a page down and selects the row whose first cell is KeyText.
    void CenterOnRecord(const QString& KeyText);
    // Empties the list (the table stays bound) and hides the rows.
    void ClearRows();

    // ---- rows and cells (rows are numbers of the view, from 0) ----
    QString GetCell(int Col, int Row) const;
    // The field column Col shows; null past the last column.
    TField* ColumnField(int Col) const;
    // The text the selected row shows in the column of FieldName: what the
    // user picked, whatever record the table stands on (selecting a row
    // does not move it). Null when no row is selected or no column shows
    // the field.
    QString SelectedText(const QString& FieldName) const;
    int GetColCount() const;
    int GetCol() const;
    int GetRow() const;
    void SetRow(int Row);
    int TopRow() const;
    int RowsPerPage() const;
    QString CurrentKey() const { return currentKey_; }
    QDateTime LastLoadTime() const { return lastLoadTime_; }
    bool SortModeSeen() const { return sortModeSeen_; }
    // Rows read from the table so far.
    int RowsRead() const;

    // ---- header and columns ----
    // Adds a marker column in front of the key column for FieldName (from
    // BeforeDisplay). False when the grid is scrolled sideways without a
    // fixed column. EDatabaseError when the table lacks the field.
    bool AddImageColumn(const QPixmap& Image, const QString& FieldName);
    void UpdateHeader() { PlaceHeaderButtons(); }
    void ResetHeaderButtons();
    void ResetContentWidths();
    int GetContentWidth() const;
    int GetContentHeight() const;
    // The field whose header lies at x (marker columns included), or null.
    TField* HeaderFieldAt(int X) const;
    // Whether the header of a column shows pressed (its field is a sort field).
    bool HeaderDown(int Column) const;
    QString HeaderHint(int Column) const;
    int ImageColumnCount() const { return int(imageColumns_.size()); }
    int ImageColumnsWidth() const { return imageColumnsWidth_; }
    int ColumnTextWidth(int Column) const;
    // Header press and click as the mouse gives them (also for tests).
    void HeaderMouseDown(int X, Qt::MouseButton Button, Qt::KeyboardModifiers Shift);
    void HeaderClick(int X);

    void IniSave(TIniMemo* Registry, const QString& Section) const;
    void IniOpen(TIniMemo* Registry, const QString& Section);

    // The context menu of the rows (not owned); null shows none.
    QMenu* PopupMenu() const;
    void SetPopupMenu(QMenu* Menu);

    TMyStringGrid* InnerGrid() const { return grid_; }
    TGridHeader* Header() const { return header_; }
    // The view of the fixed first column (shown with gridFixedCol): its
    // model holds the first column of the rows on screen, from the top row.
    TMyStringGrid* FixedColumn() const { return fixed_; }
    bool HasFixedColumn() const;
    void SetFocus();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The inner grid shows while the view has rows, or is open with columns.
    bool showsGrid() const;
    void FontChanged();
    void makeFixedColumn();
    void placeFixedColumn();
    bool SizeColumns();
    void PlaceHeaderButtons();
    // The width a column's contents ask for (its measured or default
    // width), apart from the share of free room SpreadColumns gives it.
    int naturalWidth(int Column) const;
    void setNaturalWidth(int Column, int Width);
    // Columns narrower together than the list share its free width, each
    // in proportion to its natural width, so a wide (maximised) window
    // shows no empty band right of the last column.
    void SpreadColumns();
    void RowSelected();
    void SelectRowByKey(const QString& Key);
    void selectRow(int Row);
    void scrollTop(int Row);
    // Reads the rows of the screen from the top row in one read, before the
    // views ask for them one by one.
    void fetchScreen();
    // Shows the rows where the list stood, counting the view again first when Recount.
    void showRows(bool Recount);
    // Sizes the columns and places the header buttons for the rows loaded;
    // Reset: the model was reset for them.
    void afterLoad(bool Reset);
    void drawCell(QPainter& p, const QModelIndex& index, const QRect& rect, bool selected);
    void paintHeaderSection(QPainter& p, const QRect& rect, int section);
    void measureRow(const struct TGridRow& Row);
    // The width of Text in the list's font, measured once: a list read
    // again (after every save) holds mostly the texts it held before.
    int textWidth(const QFontMetrics& Metrics, const QString& Text);
    // Widths from the rows kept: rows read while not squeezing were not measured.
    void measureKeptRows();
    void BeginWait();
    void EndWait();

    struct ImageColumn {
        QPixmap image;
        TField* field = nullptr;
        int width = 0;
    };

    TDataSource* datasource_ = nullptr;
    TFilterTable* table_ = nullptr;
    TFilterGridModel* model_ = nullptr;
    // The rows of the whole view (takes in a count still pending).
    int allRows();
    TMyStringGrid* grid_ = nullptr;
    TGridHeader* header_ = nullptr;
    TMyStringGrid* fixed_ = nullptr;
    TFixedColumnModel* fixedModel_ = nullptr;
    TFDBGridOptions options_ = gridColLines | gridRowLines | gridFixedCol | RowSelect;
    bool squeezeColumns_ = false;
    int minimumHeaderHeight_ = 0;
    QString currentKey_;
    QDateTime lastLoadTime_;
    bool sortModeSeen_ = false;
    std::vector<int> columnTextWidths_;
    QHash<QString, int> textWidths_;
    QFont measuredFont_;
    std::vector<ImageColumn> imageColumns_;
    int imageColumnsWidth_ = 0;
    int firstColumnWidth_ = 0;
    std::vector<int> naturalWidths_;   // 0: not set, the column's present width
    bool spreading_ = false;
    int pressedSection_ = -1;
    int lastPaintedRow_ = -1;
    THeaderSort headerSort_;
    int waitCount_ = 0;
    QPointer<QMenu> popupMenu_;
};
