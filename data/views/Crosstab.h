#pragma once
// A summary view: one row per value of a row field of a source view, one
// column per value of a column field, and in each cell the count, sum,
// average, minimum or maximum of the source records with that pair. The
// result is a table of this program's scratch database that the crosstab,
// as a filtered table, shows like any other view.

#include "FilterTable.h"

#include "platform/sys/Exceptions.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TIniMemo;
class TQuorTableCache;

enum XTabSummaryType { xtCount, xtSum, xtAverage, xtMin, xtMax };

enum XTabOption {
    MakeAllColumns = 1,
    RowTotals = 2,
    ColumnTotals = 4,
};
using XTabOptions = int;

// A build whose column field has more distinct values than a table may have columns.
class ETooManyColumns : public Exception {
public:
    using Exception::Exception;
};

class TCrosstab : public TFilterTable {
public:
    // Answers the lookup-table cache that lists every value of a field of the
    // source table (null when the field has no lookup table).
    using TFindLookupTableCache = std::function<TQuorTableCache*(TTable& Source, const QString& FieldName)>;

    // The most value columns a result may have.
    static constexpr int MaxColumns = 255;

    TCrosstab();
    // Deletes the result table.
    ~TCrosstab() override;

    // The records summarised (owned by the crosstab).
    TFilterTable& SourceDataSet() { return *source_; }

    QString RowFieldName;
    QString ColumnFieldName;
    QString SummaryFieldName;
    XTabSummaryType SummaryType = xtCount;
    XTabOptions Options() const { return options_; }
    // Fires onOptionsChange on every assignment.
    void SetOptions(XTabOptions Value);
    // Name of the calculated row-total column; empty: none.
    QString TotalsColumn;
    // Row key of the column-total row; empty: none.
    QString TotalsRow;
    // Label of the column of empty column values.
    QString BlankString = QStringLiteral("Blank");
    // A record whose summary field is null counts as 0 instead of being left out.
    bool BlankAsZero = false;
    TFindLookupTableCache FindTableCache;
    // Display width of every value column when not 0.
    int ColumnWidth = 0;
    bool NeedsRebuild = false;

    NotifyEvent onOptionsChange;
    // The owner's calculated-field handler, called after the row total is set.
    DataSetEvent OnCalcFields;

    // ---- results of the last build ----
    // The distinct column values in ascending order of their typed value.
    QStringList ColumnValues;
    // Labels (column values, or BlankString) of the value columns shown, in
    // their order; applied by the next build.
    QStringList VisibleColumns;
    int SourceCount = 0;
    // Index of the field holding the largest cell value, -1 when none.
    int MaxColumn = -1;
    QString BuildError;

    // Builds the result table and opens it; false with BuildError set when
    // that failed. An inactive source raises EDatabaseError.
    [[nodiscard]] bool Build();
    // Writes section "Crosstab" and the source view (prefix "Crosstab_Source").
    void SaveToIni(TIniMemo& Memo);
    // Reads a definition written by SaveToIni, opens the source and builds;
    // Template, when given, lends the source its field labels. False (with
    // BuildError set) when the definition could not be read; a failed build
    // still loads.
    [[nodiscard]] bool LoadFromIni(TIniMemo& Memo, TFilterTable* Template = nullptr);
    // Copies the definition of Source (not its result); with WithSource also
    // the source view's table, range and conditions.
    void AssignCrosstab(TCrosstab& Source, bool WithSource);
    // Makes this crosstab a copy of Source with a result table of its own:
    // the definition, a copy of the source view (opened) and, when Source is
    // open, a copy of its result; otherwise, or when copying the result
    // fails, the copy is built afresh. The result of that build, or true
    // when the result was copied. Opening the source view may raise.
    [[nodiscard]] bool CopyFrom(TCrosstab& Source);

    // The index in ColumnValues of the value column Field of the result;
    // -1 for the row field, the totals column or a field of another table.
    int ValueColumnOf(const TField& Field) const;

    QString GetSummaryText() const;
    QString GetTitleText() const;
    // Unless the user retitled the view, the title becomes the title text + " " + Name.
    void SetDefaultTitle(const QString& Name);
    void SaveVisibleColumns();
    void ClearVisibleColumns() { VisibleColumns.clear(); }
    // Closes the crosstab and drops its result table.
    void DeleteResultTable();

protected:
    // A sort on the row totals: the scan's query gets them too, worked out
    // from the cells of the value columns shown.
    void addOwnCalcSources(QStringList& Names) const override;
    void prepareOwnCalcFields(TQuery& Query, const QString& FieldList) override;

private:
    bool copyResult(TCrosstab& Source);

    struct Cell {
        int Count = 0;
        double Total = 0;
        double Minimum = 0;
        double Maximum = 0;
    };
    struct Row {
        QString Text;
        // By upper-cased column text.
        QHash<QString, Cell> Cells;
    };

    void collect(TField* rowField, TField* colField, TField* sumField);
    void collectRecord(TField* rowField, TField* colField, TField* sumField, TFieldType colType, TFieldType rowType);
    // The same with the view's records counted and summed by the server per
    // row and column value; only for a view without conditions tested in memory.
    void collectGroups(TField* rowField, TField* colField, TField* sumField);
    void addColumnValue(const QString& Text, TFieldType Type);
    // Adds the records of one group (their count, total, minimum and maximum)
    // at the row and column values the fields hold.
    void addGroup(TField* rowField, TField* colField, TFieldType colType, TFieldType rowType, int Count, double Total,
                  double Minimum, double Maximum);
    // Adds a group's records to the cell at RowText and ColText.
    void addCell(const QString& RowText, const QString& ColText, const Cell& Group);
    void addLookupColumns(TField* colField);
    void createResult(TField* rowField, bool floats);
    void fillResult(TField* rowField, bool floats);
    void layoutColumns(TField* rowField);
    // The row field's text of a blank row (empty values of every record
    // in the row) is BlankString, as the column labels have it.
    void showBlankRow();
    void calcRowTotal(TDataSet& DataSet);
    // Sets the totals field of Row (this view or a query of its rows) to
    // the sum of the row's cells in the value columns this view shows, in
    // this view's field order.
    void setRowTotal(TDataSet& Row) const;
    // The calculated totals field of the result; null when it has none.
    TField* totalsField() const;
    QString valueColumnName(int Index) const;
    QString newTableName() const;

    std::unique_ptr<TFilterTable> source_;
    XTabOptions options_ = MakeAllColumns;
    QHash<QString, Row> rows_;
    // Upper-cased column values already listed, and each listed value's
    // number when the column field orders by number.
    QSet<QString> columnSet_;
    std::vector<double> columnNumbers_;
    QString columnPrefix_ = QStringLiteral("C");
};

// Frees the crosstab (dropping its result table) and sets the pointer to
// null; a null pointer is left alone.
void FreeCrosstab(TCrosstab*& Crosstab);
