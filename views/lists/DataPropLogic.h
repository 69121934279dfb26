#pragma once
// The Data Properties dialog without its widgets: which view it edits and
// for whom, the field lists of its pages (sorts, columns, record sets, the
// crosstab's definition), the edits of each page, what is enabled, and
// Apply, which writes the changes into the view and tells the owner which
// kind of change was made.
//
// The filter conditions are edited in a condition outline (its own logic,
// ConditionOutline); Apply takes them from the outline it is given.

#include "data/tables/KestDB.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ConditionOutline;
class TCrosstab;
class TFilterTable;

class TDataPropLogic {
public:
    enum TPage { SortPage, FilterPage, ColsPage, RecPage, TabDefPage, PageCount };
    // Flags: the first column is fixed; the view is over the work-request
    // table; the Sorts and Columns pages are hidden.
    enum TFlag { dfFixedColumn = 1, dfLogTable = 2, dfNoSortsOrColumns = 4 };
    // What the close of the dialog does first: nothing, ask whether to
    // apply pending changes, or nothing because they were applied.
    enum TCloseMode { cmNone, cmAsk, cmApplied, cmDiscard };
    // The outcome of Apply. arInvalidTable: the crosstab's new definition
    // cannot be built (the same field for rows and columns, a field
    // missing) and nothing was written.
    enum TApplyResult { arNothing, arNoColumns, arApplied, arFailed, arInvalidTable };

    // The summary functions in item order (the crosstab's SummaryType) and
    // the fields a summary may be calculated on.
    static QStringList SummaryNames();
    static QStringList SummaryFieldNames();
    // A line of the sort list: the first reads "Sort by", later ones "then sort by".
    static QString SortItemText(int Index, const QString& Label);

    // ---- loading ----
    // Takes View (and the crosstab whose definition the Table page edits,
    // or null) and fills every page from it. The view and the crosstab must
    // outlive the logic or the next Load. A crosstab's source is opened;
    // false (nothing loaded) when it cannot be.
    bool Load(TFilterTable& View, TCrosstab* Crosstab, int Flags, const QStringList& DefaultColumns,
              const QString& Title);
    // Fills the pages again from the view (all changes dropped).
    void LoadPages();
    bool Loaded() const { return view_ != nullptr; }
    // Forgets the view (the dialog closed).
    void Unload();

    TFilterTable* View() const { return view_; }
    TCrosstab* Crosstab() const { return crosstab_; }
    // The crosstab's source, else the view: whose record set and conditions are edited.
    TFilterTable* RecordSetTable() const { return recordSetTable_; }
    int Flags() const { return flags_; }
    int FixedColumns() const { return (flags_ & dfFixedColumn) ? 1 : 0; }
    QString Title() const { return title_; }
    QString Caption() const { return QStringLiteral("Data Properties - ") + title_; }
    bool PageVisible(int Page) const;
    // The page shown when Page is asked for: it, or the nearest visible one before it.
    int PageFor(int Page) const;

    bool SortsChanged = false;
    bool FiltersChanged = false;
    bool ColumnsChanged = false;
    bool RecordsChanged = false;
    TCloseMode CloseMode = cmNone;

    // ---- Sorts page ----
    // The sort fields in order, and the fields that may still be added (by label).
    const QList<TFieldListEntry>& SortFields() const { return sorts_; }
    const QList<TFieldListEntry>& SortChoices() const { return sortChoices_; }
    QStringList SortLines() const;
    // Adds the available field Name at Position (from 1; -1 or past the
    // end: the end); false when it is not available.
    bool AddSortField(const QString& Name, int Position);
    // Removes line Index (from 0); its field is available again.
    bool RemoveSort(int Index);
    void ClearSorts();
    // Moves line From to line To (both from 1); false when either is outside.
    bool MoveSort(int From, int To);
    // Drag and drop on the sort list. Line is the line under the mouse
    // (from 0), -1 below the lines (the end). The available field Name is
    // added at Line; line From is moved to Line. Each gives the new line's
    // index, or -1 when nothing changed.
    int DropSortField(const QString& Name, int Line);
    int DropSortLine(int From, int Line);

    // ---- Filters page ----
    // The fields a condition may be put on (memos too).
    const QList<TFieldListEntry>& FilterChoices() const { return filterChoices_; }
    // The outline whose conditions Apply stores (not owned).
    const ConditionOutline* Conditions = nullptr;

    // ---- Columns page ----
    const QList<TFieldListEntry>& ShownColumns() const { return shown_; }
    const QList<TFieldListEntry>& ColumnChoices() const { return columnChoices_; }
    // Moves the available field Name to the shown columns: at Index (-1 or
    // past the end: the end) with AtIndex, else at its place in the view.
    // Gives its index, or -1 when it was not available.
    int ShowColumn(const QString& Name, bool AtIndex, int Index);
    // Whether shown column Index may be removed or moved (it is not fixed).
    bool ColumnMovable(int Index) const;
    bool RemoveColumn(int Index);
    void AddAllColumns();
    void ClearColumns();
    void DefaultColumns();
    bool HasDefaultColumns() const { return !defaultColumns_.isEmpty(); }
    bool MoveColumn(int From, int To);
    // Drag and drop on the shown columns, Line as for the sort list: a
    // fixed column is no drop target; an available field is inserted at
    // Line, shown column From is moved there. The new index, or -1 when
    // the drop is refused.
    bool ColumnDropTarget(int Line) const { return Line < 0 || Line >= FixedColumns(); }
    int DropColumnField(const QString& Name, int Line);
    int DropColumn(int From, int Line);
    // Drops unapplied column changes: the lists as the view has them.
    void ReloadColumns();

    // ---- Records page ----
    const QStringList& RecordSets() const { return recordSets_; }
    int RecordSet() const { return recordSet_; }
    int InitialRecordSet() const { return initialRecordSet_; }
    void SelectRecordSet(int Index);
    // The description under the list: the fixed sentence and, with several
    // sets, the selected set's description.
    QString RecordSetText() const;

    // ---- Table page (a crosstab's definition) ----
    struct TTableDef {
        QString RowField;       // field names
        QString ColumnField;
        int SummaryType = 0;
        QString SummaryField;
        bool IncludeAllColumns = true;
        bool IncludeBlanks = false;
    };
    TTableDef Table;
    // The fields offered for rows and columns (labels, names).
    const QList<TFieldListEntry>& CrossFields() const { return crossFields_; }
    // The summary fields the source has, in order.
    const QList<TFieldListEntry>& SumFields() const { return sumFields_; }
    // Whether the column field has a lookup table (its "all columns" box is enabled).
    bool LookupColumns() const;
    bool SumFieldEnabled() const { return Table.SummaryType != 0; }
    bool BlanksEnabled() const { return Table.SummaryType >= 2; }
    // Picks a summary function: Count clears the blanks box, Sum too.
    void SetSummaryType(int Type);
    bool SameRowAndColumn() const;
    bool TableValid() const;
    bool TablePageChanged() const;

    // ---- buttons and Apply ----
    bool HasChanges() const;
    // Whether Apply is enabled (the dialog being enabled).
    bool CanApply(bool Enabled) const;
    // The owner message code of the pending changes: 0 columns only, 1
    // sorts, 3 filters or record set, 2 the crosstab's definition.
    int ApplyCode() const;
    // Writes the changes into the view and calls Notify with the code, which
    // must have the owner show them before it returns. A failure (an
    // exception from the view or from Notify) puts the view back as it was
    // before, has the owner show that, keeps the change flags so the user
    // can try again, and gives its message in Error.
    TApplyResult Apply(const std::function<void(int Code)>& Notify, QString* Error);

private:
    struct TSnapshot;
    void loadRecordSets();
    void loadTablePage();
    void fillChoices(QList<TFieldListEntry>& List, TFilterTable& DataSet, int MaxSize) const;
    void applyColumns();
    void storeTablePage();
    void clearFlags();
    std::unique_ptr<TSnapshot> snapshot() const;
    void restore(const TSnapshot& Shot);

    TFilterTable* view_ = nullptr;
    TCrosstab* crosstab_ = nullptr;
    TFilterTable* recordSetTable_ = nullptr;
    int flags_ = 0;
    QString title_;
    QStringList defaultColumns_;
    QList<TFieldListEntry> sorts_;
    QList<TFieldListEntry> sortChoices_;
    QList<TFieldListEntry> filterChoices_;
    QList<TFieldListEntry> shown_;
    QList<TFieldListEntry> columnChoices_;
    QList<TFieldListEntry> crossFields_;
    QList<TFieldListEntry> sumFields_;
    QStringList recordSets_;
    QStringList recordSetHints_;
    int recordSet_ = 0;
    int initialRecordSet_ = 0;
    bool logRecordSets_ = false;
};
