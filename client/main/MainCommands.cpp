#include "MainCommands.h"

QStringList TMainCommands::Commands()
{
    return {QStringLiteral("NewRequest1"),    QStringLiteral("NewButton"),      QStringLiteral("OpenRequest1"),
            QStringLiteral("DetailsButton"),  QStringLiteral("ViewDetail1"),    QStringLiteral("DetailButton"),
            QStringLiteral("ViewAllDetail1"), QStringLiteral("OpenView1"),      QStringLiteral("OpenButton"),
            QStringLiteral("SaveAs1"),        QStringLiteral("SaveButton"),     QStringLiteral("PrinterSetup1"),
            QStringLiteral("PrintDetail1"),   QStringLiteral("PrintReport1"),   QStringLiteral("PrintButton"),
            QStringLiteral("Send1"),          QStringLiteral("List1"),          QStringLiteral("ListButton"),
            QStringLiteral("Crosstab1"),      QStringLiteral("CrosstabButton"), QStringLiteral("Report1"),
            QStringLiteral("ReportDesignButton"), QStringLiteral("Chart1"),     QStringLiteral("ChartButton"),
            QStringLiteral("Find1"),          QStringLiteral("FindBtn"),        QStringLiteral("ProjectTree1"),
            QStringLiteral("TreeButton"),     QStringLiteral("ChangeHistory1"), QStringLiteral("Sort1"),
            QStringLiteral("SortButton"),     QStringLiteral("Filter1"),        QStringLiteral("FilterButton"),
            QStringLiteral("Columns1"),       QStringLiteral("ColsButton"),     QStringLiteral("Records1"),
            QStringLiteral("RecsButton"),     QStringLiteral("Details2"),       QStringLiteral("ViewDetail2"),
            QStringLiteral("PrintDetail2"),   QStringLiteral("DataProperties1")};
}

QSet<QString> TMainCommands::Enabled(const TMainCommandInput& In)
{
    QSet<QString> on{QStringLiteral("PrinterSetup1")};
    auto add = [&on](bool When, std::initializer_list<const char*> Names) {
        if (When) {
            for (const char* name : Names) {
                on.insert(QString::fromLatin1(name));
            }
        }
    };
    // A row stands for a request only through its number.
    const bool request = In.HasRecords && RequestNumber(In.CurrentID).has_value();
    add(In.MayEnter, {"NewRequest1", "NewButton"});
    add(request, {"OpenRequest1", "DetailsButton", "Details2", "ProjectTree1", "TreeButton", "ChangeHistory1"});
    add(request && In.DetailView, {"ViewDetail1", "DetailButton", "ViewDetail2", "PrintDetail1", "PrintDetail2"});
    add(In.HasRecords && In.DetailView, {"ViewAllDetail1", "Send1"});
    add(In.ListWindows, {"OpenView1", "OpenButton", "SaveAs1", "SaveButton", "List1", "ListButton", "Crosstab1",
                         "CrosstabButton", "Find1", "FindBtn"});
    add(In.ReportWindows, {"PrintReport1", "PrintButton", "Report1", "ReportDesignButton"});
    add(In.ChartWindows, {"Chart1", "ChartButton"});
    add(In.DataProperties, {"Sort1", "SortButton", "Filter1", "FilterButton", "Columns1", "ColsButton", "Records1",
                            "RecsButton", "DataProperties1"});
    return on;
}

QStringList TMainCommands::PopupCaptions(bool HasRecords, const QString& ID)
{
    const QStringList words{QStringLiteral("Open"), QStringLiteral("View Detail"), QStringLiteral("Print")};
    QStringList captions;
    for (const QString& word : words) {
        captions << (HasRecords ? word + u' ' + ID + QStringLiteral("...") : word + QStringLiteral("..."));
    }
    return captions;
}

std::optional<int> TMainCommands::RequestNumber(const QString& IDText)
{
    bool ok = false;
    const int number = IDText.trimmed().toInt(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return number;
}

QString TMainCommands::QuickSortCaption(bool Sorted)
{
    return Sorted ? QStringLiteral("Remove Sort") : QStringLiteral("Add Sort");
}

QString TMainCommands::QuickFilterCaption(bool Filtered)
{
    return Filtered ? QStringLiteral("Remove Filter") : QStringLiteral("Add Filter");
}
