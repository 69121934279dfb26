#include "DrillDownList.h"

#include "CrossTabForm.h"
#include "DrillDown.h"

#include "client/app/EditUtil.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/grid/FilterDBGrid.h"
#include "data/services/MsgBox.h"
#include "platform/db/DBErrors.h"
#include "platform/ui/Beep.h"

#include <algorithm>

TCrossTabForm* ShowCellList(TCrossTabForm& Crosstab)
{
    if (!Crosstab.isEnabled() || Crosstab.Logic.IsList() || !Crosstab.Crosstab.Active() ||
        Crosstab.Crosstab.RecNum() == 0) {
        kest::beep();
        return nullptr;
    }
    const int row = std::max(Crosstab.Grid->GetRow(), 0);
    const int column = std::max(Crosstab.Grid->GetCol(), 0);
    Crosstab.setEnabled(false);
    TCrossTabForm* list = CreateListWindow();
    TFilterTable cell;
    QString title;
    bool built = false;
    try {
        title = BuildCellView(Crosstab.Crosstab, row, column, cell);
        built = true;
    } catch (const Exception& e) {
        ShowMsgBox(QStringLiteral("Cannot Open Cell"), e.Message, mtError, 0, mbOK);
    }
    if (built) {
        // The list prepares its view itself: the crosstab window may close first.
        cell.BeforeOpen = list->View().BeforeOpen;
        list->ShowList(cell, title, Crosstab.OpenViewButton);
    } else {
        list->show();
    }
    Crosstab.setEnabled(true);
    return list;
}
