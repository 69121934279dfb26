#pragma once
// Cell List, Cell Detail, View All Detail and Send of a crosstab window:
// the records behind its current cell in a new list window or rendered in
// the detail view, all its source's records rendered, or its summary table
// mailed.

class QWidget;
class TCrossTabForm;

// Opens a new list window on the records of Crosstab's current grid cell
// and gives it; null (after a beep) while the crosstab window is busy or
// has no rows. The crosstab window is enabled again afterwards, also when
// the cell could not be turned into a view (the list then stays empty).
TCrossTabForm* ShowCellList(TCrossTabForm& Crosstab);

// Renders the records of the current cell in the detail view (print
// layout) under the cell's title; the detail view, or null when the cell
// has no records or could not be read (after saying so).
QWidget* ShowCellDetail(TCrossTabForm& Crosstab);
// Renders every record of the crosstab's source view under its title.
QWidget* ShowAllDetail(TCrossTabForm& Crosstab);
// Mails the crosstab's summary table through the "Default.htm" template.
void SendCrosstab(TCrossTabForm& Crosstab);
