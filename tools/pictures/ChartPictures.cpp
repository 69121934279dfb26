#include "ChartPictures.h"

#include "PictureBook.h"

#include "client/main/PevForm.h"
#include "data/views/FilterTable.h"
#include "platform/ui/Dialogs.h"
#include "views/charts/ChartForm.h"
#include "views/charts/GraphProps.h"

#include <QDialog>
#include <QPointer>
#include <QTabWidget>
#include <memory>

void TakeChartPictures(PictureBook& Book)
{
    const auto main = std::make_unique<TPevForm>();
    TFilterTable& view = *main->CurrentView();

    QPointer<TChartForm> chart = ShowChartWindow(nullptr, view);
    chart->resize(720, 460);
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
        auto& props = dynamic_cast<TGraphProps&>(dialog);
        props.FillControls();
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
    chart->Logic.SettingsChanged = false;
    chart->Crosstab.SetViewChanged(false);
    delete chart.data();
}
