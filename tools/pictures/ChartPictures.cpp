/*
 * Takes one chart window over the main window's current view through its chart types, its
 * properties dialog, its Data Properties pages and a read in progress. All steps share that
 * window, so the chart type and markers set early carry over into the later pictures. The dialog
 * runner and the chart's progress callback are replaced only for the step that needs them and
 * reset afterwards.
 */
#include "ChartPictures.h"

#include "PictureBook.h"

#include "client/main/PevForm.h"
#include "data/views/FilterTable.h"
#include "platform/ui/Dialogs.h"
#include "views/charts/ChartForm.h"
#include "views/charts/GraphProps.h"
#include "views/lists/DataPropForm.h"

#include <QCoreApplication>
#include <QDialog>
#include <QThread>
#include <QPointer>
#include <QTabWidget>
#include <memory>

void TakeChartPictures(PictureBook& Book)
{
    const auto main = std::make_unique<TPevForm>();
    TFilterTable& view = *main->CurrentView();

    QPointer<TChartForm> chart = ShowChartWindow(nullptr, view);
    chart->resize(720, 460);
    // The chart type is the index into this array, so the names must keep the order of the chart
    // type values, beginning at 0 with ckArea.
    const char* names[] = {"chart-area", "chart-bar", "chart-column", "chart-line", "chart-pie"};
    for (int type = ckArea; type <= ckPie; ++type) {
        chart->SetChartType(type);
        Book.Take(QLatin1String(names[type]), *chart);
    }
    chart->SetChartType(ckColumn);
    chart->SetMarkers(true);
    chart->ByCols();
    Book.Take(QStringLiteral("chart-column-by-columns"), *chart);

    // The dialog, one picture per page.
    kest::setDialogRunner([&Book](QDialog& dialog) {
        // The cast is to a reference, so a dialog of another class throws std::bad_cast instead of
        // being pictured under a wrong name.
        auto& props = dynamic_cast<TGraphProps&>(dialog);
        props.FillControls();
        // One name for each page of the notebook, in page order; a page added to the dialog needs
        // its name here too.
        const char* pages[] = {"chart-properties-type", "chart-properties-title", "chart-properties-labels",
                               "chart-properties-background"};
        for (int page = 0; page < props.NoteBook->count(); ++page) {
            props.NoteBook->setCurrentIndex(page);
            Book.Take(QLatin1String(pages[page]), props);
        }
        return int(QDialog::Accepted);
    });
    chart->PropertiesButtonClick();
    kest::setDialogRunner({});

    // Data Properties of the chart: the Filters, Records and Table pages.
    for (int page : {TDataPropLogic::FilterPage, TDataPropLogic::RecPage, TDataPropLogic::TabDefPage}) {
        chart->ShowProperties(page);
        if (TDataPropForm* dialog = DataPropForm()) {
            Book.Take(QStringLiteral("chart-data-properties-") + QString::number(page), *dialog);
        }
    }
    // The dialog stays open from one page to the next and is closed once, here.
    if (TDataPropForm* dialog = DataPropForm()) {
        dialog->Logic.CloseMode = TDataPropLogic::cmDiscard;
        delete dialog;
    }

    // Half way through a slow read: the status bar's bar shows after half a
    // second, so the picture waits that long once.
    TFilterTable::NotifyEvent change = chart->Crosstab.OnPercentChange;
    bool taken = false;
    chart->Crosstab.OnPercentChange = [&](TFilterTable& table) {
        change(table);
        // Doubling the position avoids a rounded half: with a maximum of 9, position 4 gives 8 and
        // waits, position 5 gives 10 and takes the picture.
        if (!taken && chart->Progress().Position() * 2 >= chart->Progress().Maximum()) {
            taken = true;
            QThread::msleep(600);
            QCoreApplication::processEvents();
            Book.Take(QStringLiteral("chart-reading"), *chart);
        }
    };
    chart->RefreshCrosstab();
    // The replacement refers to local variables of this function, so it must not stay installed
    // after the return.
    chart->Crosstab.OnPercentChange = change;
    chart->Logic.SettingsChanged = false;
    chart->Crosstab.SetViewChanged(false);
    // The chart goes before the main window, whose view it was opened on; main is destroyed only
    // at the return.
    delete chart.data();
}
