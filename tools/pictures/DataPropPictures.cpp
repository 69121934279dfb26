/*
 * Pictures the Data Properties dialog on a list window and on a crosstab window, then the record
 * list of a crosstab cell. takePages steps one dialog through the requested pages and closes it in
 * discard mode. Both windows are filled from the main window's view, so the main window lives
 * until the end.
 */
#include "DataPropPictures.h"

#include "PictureBook.h"

#include "client/main/PevForm.h"
#include "data/views/FilterTable.h"
#include "views/lists/CrossTabForm.h"
#include "views/lists/DataPropForm.h"
#include "views/lists/DrillDownList.h"

#include <QPointer>
#include <QTabWidget>
#include <memory>

namespace {

void takePages(PictureBook& Book, TCrossTabForm& Window, const QString& Name, const QList<int>& Pages)
{
    for (const int page : Pages) {
        Window.ShowProperties(page);
        TDataPropForm* dialog = DataPropForm();
        // Without a dialog the remaining pages are skipped quietly.
        if (dialog == nullptr) {
            return;
        }
        // The page number ends the file name, as in data-properties-list-page2.
        Book.Take(Name + QString::number(page), *dialog);
    }
    if (TDataPropForm* dialog = DataPropForm()) {
        dialog->Logic.CloseMode = TDataPropLogic::cmDiscard;
        delete dialog;
    }
}

} // namespace

void TakeDataPropPictures(PictureBook& Book)
{
    const auto main = std::make_unique<TPevForm>();
    TFilterTable& view = *main->CurrentView();

    QPointer<TCrossTabForm> list = CreateListWindow();
    list->ShowList(view, QStringLiteral("Open Requests"), nullptr);
    takePages(Book, *list, QStringLiteral("data-properties-list-page"), {0, 1, 2, 3});
    delete list.data();

    QPointer<TCrossTabForm> crosstab = CreateCrosstabWindow();
    crosstab->ShowCrosstab(view, nullptr);
    takePages(Book, *crosstab, QStringLiteral("data-properties-crosstab-page"), {4});
    QPointer<TCrossTabForm> cell = ShowCellList(*crosstab);
    // ShowCellList may give no window; then only this picture is left out.
    if (cell) {
        cell->resize(760, 360);
        Book.Take(QStringLiteral("cell-list"), *cell);
        delete cell.data();
    }
    delete crosstab.data();
}
