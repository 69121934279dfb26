#pragma once
// The series a chart draws, worked out from a crosstab's cells without any
// chart component: by rows (a series per row, a point per value column) or
// by columns (a series per value column, a point per row), rows taken from
// the last to the first, the totals column left out, a pie as one series.

#include <QList>
#include <QString>
#include <QStringList>

class TCrosstab;

// A crosstab's cells as the chart reads them.
struct TChartTable {
    QString RowLabel;       // the row field's label (the crosstab's first field)
    QString ColumnLabel;    // the column field's label in the source view
    QStringList Columns;    // the value columns' labels, in order
    struct Row {
        QString Label;
        QList<double> Cells;    // one per value column, the cell's real value
    };
    QList<Row> Rows;
};

struct TChartPoint {
    QString Label;
    double Value = 0;
    bool operator==(const TChartPoint&) const = default;
};

struct TChartSeriesData {
    QString Title;
    QList<TChartPoint> Points;
};

struct TChartPlan {
    QList<TChartSeriesData> Series;
    // Drawn above the legend.
    QString LegendTitle;
    // The title of the axis that carries the labels (not the values).
    QString LabelAxisTitle;
    // One series only: each point gets a colour of its own.
    bool PointColors = false;
};

// Reads the crosstab's current result: the fields after the first, less
// the totals field when the crosstab has one (count and sum add it last).
TChartTable ReadChartTable(TCrosstab& Crosstab);

// The series of Table, by rows or by columns; a pie gets one series.
TChartPlan PlanChart(const TChartTable& Table, bool ByRows, bool Pie);
