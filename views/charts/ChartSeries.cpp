/*
 * Turns a crosstab into chart series in two steps. ReadChartTable walks the crosstab once and
 * copies its labels and cells into a TChartTable; PlanChart then works on that copy alone. Both
 * give an empty result rather than an error when there is nothing to draw.
 */
#include "ChartSeries.h"

#include "data/views/Crosstab.h"
#include "data/views/FilterNavigation.h"
#include "platform/db/Field.h"

namespace {

QString pieLabel(const QString& Row, const QString& Column)
{
    return u'[' + Row + QStringLiteral(", ") + Column + u']';
}

// Grows the list until the index exists, so series appear as the first row is planned. The
// reference holds only until the next append to Plan.Series.
TChartSeriesData& seriesAt(TChartPlan& Plan, int Index, bool Pie)
{
    const int index = Pie ? 0 : Index;
    while (Plan.Series.size() <= index) {
        Plan.Series.append(TChartSeriesData{});
    }
    return Plan.Series[index];
}

} // namespace

TChartTable ReadChartTable(TCrosstab& Crosstab)
{
    TChartTable table;
    if (!Crosstab.Active() || Crosstab.FieldCount() == 0) {
        return table;
    }
    TField* rowField = Crosstab.Fields(0);
    table.RowLabel = rowField->DisplayLabel();
    if (TField* column = Crosstab.SourceDataSet().FindField(Crosstab.ColumnFieldName)) {
        table.ColumnLabel = column->DisplayLabel();
    } else {
        table.ColumnLabel = Crosstab.ColumnFieldName;
    }
    QList<TField*> values;
    for (int i = 1; i < Crosstab.FieldCount(); ++i) {
        TField* field = Crosstab.Fields(i);
        const bool totals = !Crosstab.TotalsColumn.isEmpty() &&
                            field->FieldName().compare(Crosstab.TotalsColumn, Qt::CaseInsensitive) == 0;
        if (!totals) {
            values.append(field);
            table.Columns.append(field->DisplayLabel());
        }
    }
    // Along the crosstab's view: its rows in the order of its sorts, as
    // its grid and its CSV have them.
    FirstRec(Crosstab);
    while (!AtEof(Crosstab)) {
        TChartTable::Row row;
        // As the grid and the CSV show it: a blank row reads "Blank".
        row.Label = rowField->DisplayText();
        for (TField* field : values) {
            row.Cells.append(field->AsFloat());
        }
        table.Rows.append(row);
        NextRec(Crosstab);
    }
    // The walk moved the crosstab's own cursor; where it stood before is not restored.
    FirstRec(Crosstab);
    return table;
}

// With rows A, B and columns X, Y, by rows gives series B, then A, each with points X, Y; by
// columns gives X and Y, each with points B, A. A pie has the points [B, X], [B, Y], [A, X], [A,
// Y].
TChartPlan PlanChart(const TChartTable& Table, bool ByRows, bool Pie)
{
    TChartPlan plan;
    if (Pie) {
        plan.LegendTitle = pieLabel(Table.RowLabel, Table.ColumnLabel);
    } else {
        plan.LegendTitle = ByRows ? Table.RowLabel : Table.ColumnLabel;
    }
    plan.LabelAxisTitle = ByRows ? Table.ColumnLabel : Table.RowLabel;
    for (int r = int(Table.Rows.size()) - 1; r >= 0; --r) {
        const TChartTable::Row& row = Table.Rows.at(r);
        if (ByRows && !Pie) {
            plan.Series.append(TChartSeriesData{row.Label, {}});
        }
        for (int k = 0; k < Table.Columns.size(); ++k) {
            const QString& column = Table.Columns.at(k);
            // A row with too few cells reads as 0 here.
            const double value = row.Cells.value(k);
            const QString label = Pie ? pieLabel(row.Label, column) : ByRows ? column : row.Label;
            TChartSeriesData& series = ByRows ? (Pie ? seriesAt(plan, 0, true) : plan.Series.last())
                                              : seriesAt(plan, k, Pie);
            // The first point names the series, so a pie by columns takes the first column's
            // label.
            if (series.Title.isEmpty()) {
                series.Title = ByRows ? row.Label : column;
            }
            series.Points.append(TChartPoint{label, value});
        }
    }
    plan.PointColors = plan.Series.size() == 1;
    return plan;
}
