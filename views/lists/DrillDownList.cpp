#include "DrillDownList.h"

#include "CrossTabForm.h"
#include "DrillDown.h"

#include "client/app/EditUtil.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/grid/FilterDBGrid.h"
#include "data/gui/Rules.h"
#include "data/routines/CheckedOpen.h"
#include "data/services/MsgBox.h"
#include "platform/db/DBErrors.h"
#include "platform/ui/Beep.h"
#include "views/templates/PrintViewForm.h"

#include <algorithm>

namespace {

// The detail view's print layout.
constexpr int PrintLayout = 1;

// Opens View (made by the caller from the crosstab's source) with the
// work-request table's labels and renders all its records under Caption.
QWidget* renderAll(TFilterTable& View, const QString& Caption)
{
    View.SetSortOrFilter(View.Filters.Count() > 0 || !View.Sorts.isEmpty());
    if (!OpenTableChecked(View)) {
        return nullptr;
    }
    takeLogLabels(View);
    return ShowDetailView(View, QString(), QString(), paShow, PrintLayout, {}, Caption);
}

} // namespace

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

QWidget* ShowCellDetail(TCrossTabForm& Crosstab)
{
    if (Crosstab.Logic.IsList() || !Crosstab.Crosstab.Active() || Crosstab.Crosstab.RecNum() == 0) {
        kest::beep();
        return nullptr;
    }
    // The detail view keeps its own copy of the records: the view goes with the call.
    TFilterTable cell;
    try {
        const QString title = BuildCellView(Crosstab.Crosstab, std::max(Crosstab.Grid->GetRow(), 0),
                                            std::max(Crosstab.Grid->GetCol(), 0), cell);
        return renderAll(cell, title);
    } catch (const Exception& e) {
        ShowMsgBox(QStringLiteral("Cannot Open Cell"), e.Message, mtError, 0, mbOK);
    }
    return nullptr;
}

QWidget* ShowAllDetail(TCrossTabForm& Crosstab)
{
    TFilterTable all;
    all.AssignTable(Crosstab.Crosstab.SourceDataSet());
    return renderAll(all, Crosstab.Crosstab.SourceDataSet().GetTitle());
}

void SendCrosstab(TCrossTabForm& Crosstab)
{
    (void)ShowDetailView(Crosstab.Crosstab, QString(), QStringLiteral("Default.htm"), paMail, PrintLayout, {},
                         Crosstab.Crosstab.GetTitle());
}
