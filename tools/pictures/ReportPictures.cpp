/*
 * Pictures the report window over the main window's current view, its menus and its properties
 * dialog, then a second report over a crosstab of the same view. Each window is deleted before the
 * one whose data it shows, so the main window, made first, goes last.
 */
#include "ReportPictures.h"

#include "PictureBook.h"

#include "client/main/PevForm.h"
#include "data/views/FilterTable.h"
#include "views/lists/CrossTabForm.h"
#include "views/reports/PrtImage.h"
#include "views/reports/RepProperties.h"

#include <QPointer>
#include <QTabWidget>
#include <memory>

void TakeReportPictures(PictureBook& Book)
{
    const auto main = std::make_unique<TPevForm>();
    TFilterTable& view = *main->CurrentView();
    QPointer<TPrtImage> report =
        kest::views::ShowReportDesigner(view, QStringLiteral("Open Requests"), nullptr, false, true);
    // Without a report window the function ends here, and the crosstab is not pictured either.
    if (!report) {
        return;
    }
    report->Settings.HeadFoot.Header.Blocks[0].Lines = {QStringLiteral("<$username>")};
    report->Settings.HeadFoot.Header.Blocks[2].Lines = {QStringLiteral("<$date>")};
    report->Settings.HeadFoot.Footer.Blocks[1].Lines = {QStringLiteral("Page <$page#> of <$#ofpages>")};
    report->resize(980, 760);
    report->SetFitMode(true);
    Book.Take(QStringLiteral("report-window"), *report);
    // Each pair is a menu and, optionally, its submenu. The picture takes the submenu's name when
    // there is one, which keeps the two Format1 entries apart: File1 becomes report-window-file1,
    // View1 with Zoom1 becomes report-window-zoom1.
    const std::pair<const char*, const char*> menus[] = {
        {"File1", nullptr},   {"View1", "Zoom1"}, {"Format1", "Orientation1"}, {"Format1", "Justification1"},
        {"Tools1", nullptr},  {"Data1", nullptr}, {"Page1", nullptr},          {"Window", nullptr},
        {"Help1", nullptr}};
    for (const auto& [menu, sub] : menus) {
        const QString name = QString::fromLatin1(sub ? sub : menu).toLower();
        // A null sub makes an empty string here, the same as leaving the submenu out.
        Book.TakeWithMenu(QStringLiteral("report-window-") + name, *report, QLatin1String(menu), QLatin1String(sub));
    }

    // Must come before the lines below, which use the ReportProperties dialog it shows.
    report->ShowReportProperties();
    Book.Take(QStringLiteral("report-properties"), *report->ReportProperties);
    report->ReportProperties->NoteBook->setCurrentIndex(3);
    Book.Take(QStringLiteral("report-properties-header"), *report->ReportProperties);
    report->ReportProperties->close();
    report->View().SetViewChanged(false);
    delete report.data();

    // A crosstab report has the Table command besides Sort, Filter, Cols and Recs.
    QPointer<TCrossTabForm> crosstab = CreateCrosstabWindow();
    crosstab->ShowCrosstab(view, nullptr);
    // A crosstab that did not become active has nothing to report on, so its picture is skipped.
    if (crosstab->Crosstab.Active()) {
        QPointer<TPrtImage> summary =
            kest::views::ShowReportDesigner(crosstab->Crosstab, QStringLiteral("Requests by owner"), nullptr, false, true);
        if (summary) {
            summary->resize(980, 760);
            summary->SetFitMode(true);
            Book.Take(QStringLiteral("report-window-crosstab"), *summary);
            summary->View().SetViewChanged(false);
            // The report goes before the crosstab window, whose data it was opened on.
            delete summary.data();
        }
    }
    crosstab->View().SetViewChanged(false);
    delete crosstab.data();
}
