#pragma once
// The records behind a crosstab cell, as a view: the crosstab's source view
// narrowed to the cell's row value, its column value and, for a summary,
// the records that have a value to summarise. The conditions compare the
// values the crosstab grouped by (stored values, days for dates, text
// without regard to case), never the text a grid shows.

#include <QString>

class TCrosstab;
class TFilterTable;

// Makes View a copy of Crosstab's source view that holds the records of the
// cell at view row Row (from 0) and column Column (the crosstab's visible
// fields in order, from 0: the row labels, the value columns, the totals).
// A cell of the row labels or the totals stands for its whole row. View is
// left closed, its sort-or-filter mode on when it has conditions, and its
// title describing the cell, which is also the result. EDatabaseError when
// the row does not exist or the source lacks a field the crosstab names.
QString BuildCellView(TCrosstab& Crosstab, int Row, int Column, TFilterTable& View);
