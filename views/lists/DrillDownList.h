#pragma once
// Cell List: the records behind the crosstab window's current cell, shown
// in a new list window of their own.

class TCrossTabForm;

// Opens a new list window on the records of Crosstab's current grid cell
// and gives it; null (after a beep) while the crosstab window is busy or
// has no rows. The crosstab window is enabled again afterwards, also when
// the cell could not be turned into a view (the list then stays empty).
TCrossTabForm* ShowCellList(TCrossTabForm& Crosstab);
