#include "ListCommands.h"

#include "client/main/MainCommands.h"

QStringList TListCommands::Commands()
{
    return {QStringLiteral("NewRequest1"),   QStringLiteral("NewButton"),     QStringLiteral("OpenRequest1"),
            QStringLiteral("DetailsButton"), QStringLiteral("ViewDetail1"),   QStringLiteral("DetailButton"),
            QStringLiteral("ViewDetail2"),   QStringLiteral("ViewAllDetail1"), QStringLiteral("ViewAllDetail2"),
            QStringLiteral("Send1"),         QStringLiteral("PrintDetail1"),  QStringLiteral("PrintDetail2"),
            QStringLiteral("Save1"),         QStringLiteral("Find1"),         QStringLiteral("FindBtn"),
            QStringLiteral("ProjectTree1"),  QStringLiteral("TreeButton"),    QStringLiteral("ChangeHistory1"),
            QStringLiteral("Crosstab1"),     QStringLiteral("CrosstabButton"), QStringLiteral("PrintReport1"),
            QStringLiteral("PrintButton"),   QStringLiteral("Report1"),       QStringLiteral("ReportButton"),
            QStringLiteral("Chart1"),        QStringLiteral("ChartButton")};
}

QStringList TListCommands::ReportCommands()
{
    return {QStringLiteral("PrintReport1"), QStringLiteral("PrintButton"), QStringLiteral("Report1"),
            QStringLiteral("ReportButton")};
}

QStringList TListCommands::ChartCommands()
{
    return {QStringLiteral("Chart1"), QStringLiteral("ChartButton")};
}

QSet<QString> TListCommands::Enabled(const TListCommandInput& In)
{
    QSet<QString> on;
    auto add = [&on](bool When, std::initializer_list<const char*> Names) {
        if (When) {
            for (const char* name : Names) {
                on.insert(QString::fromLatin1(name));
            }
        }
    };
    add(In.ViewChanged, {"Save1"});
    for (const QString& name : In.ReportWindows ? ReportCommands() : QStringList()) {
        on.insert(name);
    }
    for (const QString& name : In.ChartWindows ? ChartCommands() : QStringList()) {
        on.insert(name);
    }
    if (!In.IsList) {
        // The cell's and the source's records, and the summary by mail.
        add(In.HasRecords && In.DetailView,
            {"ViewDetail1", "DetailButton", "ViewDetail2", "ViewAllDetail1", "ViewAllDetail2", "Send1"});
        return on;
    }
    const bool request =
        In.WorkRequests && In.HasRecords && TMainCommands::RequestNumber(In.CurrentID).has_value();
    add(In.WindowEnabled && In.PermissionLevel >= 0, {"NewRequest1", "NewButton"});
    add(request, {"OpenRequest1", "DetailsButton", "ProjectTree1", "TreeButton", "ChangeHistory1"});
    add(request && In.DetailView, {"ViewDetail1", "DetailButton", "ViewDetail2", "PrintDetail1", "PrintDetail2"});
    add(In.HasRecords && In.DetailView, {"ViewAllDetail1", "ViewAllDetail2", "Send1"});
    add(true, {"Find1", "FindBtn", "Crosstab1", "CrosstabButton"});
    return on;
}

QStringList TListCommands::PopupCaptions(const TListCommandInput& In)
{
    return TMainCommands::PopupCaptions(In.HasRecords, In.CurrentID);
}
