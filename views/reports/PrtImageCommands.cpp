// The report window's Tools and Data commands, its mail command and the
// page's popup menu; what is enabled when is TReportCommands'.

#include "PrtImage.h"
#include "ReportCommands.h"

#include "client/app/ThemeGlyph.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/bars/ToolRow.h"
#include "data/settings/StartupGlobals.h"
#include "views/lists/DataPropForm.h"
#include "views/lists/ViewSeams.h"
#include "views/templates/PrintViewForm.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>

namespace {

QAction* addItem(QMenu* Menu, const char* Name, const QString& Caption, const QString& Hint)
{
    QAction* action = Menu->addAction(Caption);
    action->setObjectName(QLatin1String(Name));
    action->setStatusTip(Hint.section(u'|', -1));
    return action;
}

} // namespace

void TPrtImage::buildDataCommands()
{
    Send1 = findChild<QAction*>(QStringLiteral("Send1"));
    QAction* pageMenu = findChild<QMenu*>(QStringLiteral("Page1"))->menuAction();

    auto* tools = new QMenu(QStringLiteral("&Tools"), menuBar());
    tools->setObjectName(QStringLiteral("Tools1"));
    tools->setStatusTip(QStringLiteral("Open Chart"));
    const QString chartHint = QStringLiteral("Open Chart|Charts summary data for trend analysis");
    Chart1 = addItem(tools, "Chart1", QStringLiteral("&Chart..."), chartHint);
    menuBar()->insertMenu(pageMenu, tools);

    auto* data = new QMenu(QStringLiteral("&Data"), menuBar());
    data->setObjectName(QStringLiteral("Data1"));
    data->setStatusTip(QStringLiteral("Change included items, order, or appearence of the data"));
    const QString hints[] = {QStringLiteral("Sort|Modifies the order of the items by sorting"),
                             QStringLiteral("Filter|Modifies the number of items by filtering"),
                             QStringLiteral("Columns|Modifies the set of columns and their positions"),
                             QStringLiteral("Records|Selects the initial set of items before filters are applied"),
                             QStringLiteral("Table Properties|Defines the Data Table row, column and calculation")};
    Sort1 = addItem(data, "Sort1", QStringLiteral("&Sort..."), hints[0]);
    Filter1 = addItem(data, "Filter1", QStringLiteral("&Filter..."), hints[1]);
    Columns1 = addItem(data, "Columns1", QStringLiteral("&Columns..."), hints[2]);
    Records1 = addItem(data, "Records1", QStringLiteral("&Records..."), hints[3]);
    Table1 = addItem(data, "Table1", QStringLiteral("&Table..."), hints[4]);
    menuBar()->insertMenu(pageMenu, data);

    // The buttons follow Report Properties, in the menus' order.
    TToolRow row(ToolPanel, 3, 24, PropsButton->x() + 24 + 8);
    const auto button = [&row](const char* Name, const QString& Caption, const QString& Icon, const QString& Hint) {
        return row.Add(QLatin1String(Name), Caption, ThemeGlyph(Icon), Hint);
    };
    TableButton = button("TableButton", QStringLiteral("Table"), QStringLiteral("table"), hints[4]);
    SortButton = button("SortButton", QStringLiteral("Sort"), QStringLiteral("view-sort-ascending"), hints[0]);
    FilterButton = button("FilterButton", QStringLiteral("Filter"), QStringLiteral("view-filter"), hints[1]);
    ColsButton = button("ColsButton", QStringLiteral("Cols"), QStringLiteral("view-split-left-right"), hints[2]);
    RecsButton = button("RecsButton", QStringLiteral("Recs"), QStringLiteral("view-list-text"), hints[3]);
    row.Skip(8);
    ChartButton = button("ChartButton", QStringLiteral("Chart"), QStringLiteral("office-chart-bar"), chartHint);

    const std::pair<QAction*, TSpeedBtn*> pages[] = {
        {Sort1, SortButton}, {Filter1, FilterButton}, {Columns1, ColsButton}, {Records1, RecsButton}, {Table1, TableButton}};
    for (int page = 0; page < 5; ++page) {
        connect(pages[page].first, &QAction::triggered, this, [this, page] { ShowDataPropertiesPage(page); });
        pages[page].second->OnClick = [this, page](TWin97Button&) { ShowDataPropertiesPage(page); };
    }
    connect(Chart1, &QAction::triggered, this, [this] { ChartButtonClick(); });
    ChartButton->OnClick = [this](TWin97Button&) { ChartButtonClick(); };

    // Prior and Next page on while they are held.
    for (TSpeedBtn* b : {btnFirst, BtnPrior, BtnNext, BtnLast}) {
        b->SetRepeatInterval(TReportCommands::RepeatIntervalFor(b->objectName()));
    }

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    DataProperties1 = addItem(PopupMenu1, "DataProperties1", QStringLiteral("Data Properties..."), QString());
    connect(DataProperties1, &QAction::triggered, this,
            [this] { ShowDataPropertiesPage(TReportCommands::PopupDataPage(crosstab_)); });
    QAction* props = addItem(PopupMenu1, "ReportProperties2", QStringLiteral("Report Properties..."),
                             QStringLiteral("Report Properties|Sets page format options"));
    connect(props, &QAction::triggered, this, [this] { ShowReportProperties(); });
    PrintImage->setContextMenuPolicy(Qt::CustomContextMenu);
    ScrollBox->setContextMenuPolicy(Qt::CustomContextMenu);
    for (QWidget* w : {static_cast<QWidget*>(PrintImage), static_cast<QWidget*>(ScrollBox)}) {
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint& Pos) {
            UpdateCommands();
            PopupMenu1->popup(w->mapToGlobal(Pos));
        });
    }
    for (QMenu* menu : {tools, data}) {
        connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });
    }
}

void TPrtImage::fitCommandsToKind()
{
    if (crosstab_) {
        return;
    }
    // A list report has no crosstab definition to edit.
    delete Table1.data();
    delete TableButton.data();
    ToolPanel->CollectButtons();
    ToolPanel->ResetButtons();
}

void TPrtImage::UpdateCommands()
{
    TReportCommandInput in;
    in.HasView = painter_ != nullptr && View().Active();
    in.Crosstab = crosstab_;
    in.TableName = crosstab_ ? crosstabView_.SourceDataSet().TableName() : list_.TableName();
    in.Idle = !busy_;
    in.ViewChanged = View().GetViewChanged();
    in.ChartWindows = bool(kest::viewSeams().ShowChartWindow);
    const QSet<QString> enabled = TReportCommands::Enabled(in);
    for (const QString& name : TReportCommands::Commands()) {
        const bool on = enabled.contains(name);
        if (auto* action = findChild<QAction*>(name)) {
            action->setEnabled(on);
        }
        if (auto* b = findChild<TSpeedBtn*>(name)) {
            b->setEnabled(on);
        }
    }
}

void TPrtImage::ShowDataPropertiesPage(int Page)
{
    UpdateCommands();
    if (busy_ || !painter_ || !View().Active()) {
        return;
    }
    const QString table = crosstab_ ? crosstabView_.SourceDataSet().TableName() : list_.TableName();
    ShowDataProperties(this, windowTitle(), View(), TReportCommands::DataPropFlags(crosstab_, table), Page,
                       TReportCommands::PassesDefaultColumns(crosstab_, table) ? DefaultColumnList : QStringList(),
                       crosstab_ ? &crosstabView_ : nullptr);
}

void TPrtImage::ChartButtonClick()
{
    UpdateCommands();
    if (!Chart1->isEnabled()) {
        return;
    }
    (void)kest::viewSeams().ShowChartWindow(View(), crosstab_ ? &crosstabView_ : nullptr, ChartButton);
}

void TPrtImage::SendViewClick()
{
    UpdateCommands();
    if (!Send1->isEnabled()) {
        return;
    }
    (void)ShowDetailView(View(), QString(), QString(), paMail, 1, {}, View().GetTitle());
}

void TPrtImage::releaseDataProperties()
{
    if (TDataPropForm* dialog = DataPropForm(); dialog != nullptr && dialog->OwnerForm == this) {
        dialog->Logic.CloseMode = TDataPropLogic::cmDiscard;
        dialog->close();
        dialog->Logic.Unload();
    }
}
