// The report window's Tools and Data commands, its mail command and the
// page's popup menu; what is enabled when is TReportCommands'.

#include "PrtImage.h"
#include "ReportCommands.h"

#include "client/app/CommandTable.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "data/settings/StartupGlobals.h"
#include "views/lists/DataPropForm.h"
#include "views/lists/ViewSeams.h"
#include "views/templates/PrintViewForm.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>

using kest::commands::Cmd;
using kest::commands::TCommandBuilder;

void TPrtImage::buildDataCommands(TCommandBuilder& Build)
{
    auto* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("Tools1"));
    tools->menuAction()->setStatusTip(QStringLiteral("Open Chart"));
    Chart1 = Build.Item(*tools, Cmd::Chart, [this] { ChartButtonClick(); });

    auto* data = menuBar()->addMenu(QStringLiteral("&Data"));
    data->setObjectName(QStringLiteral("Data1"));
    data->menuAction()->setStatusTip(QStringLiteral("Change included items, order, or appearence of the data"));
    // The position in pages is both the menu order and the page number handed to
    // ShowDataPropertiesPage, so Filter opens page 1. Table is page 4 and is stored apart, because
    // Table1 is not a plain QAction pointer and cannot share the items array.
    QAction** items[] = {&Sort1, &Filter1, &Columns1, &Records1};
    const Cmd pages[] = {Cmd::Sort, Cmd::Filter, Cmd::Columns, Cmd::Records, Cmd::Table};
    for (int page = 0; page < 5; ++page) {
        QAction* item = Build.Item(*data, pages[page], [this, page] { ShowDataPropertiesPage(page); });
        if (page < 4) {
            *items[page] = item;
        } else {
            Table1 = item;
        }
    }
    // Refreshed on opening, so that the items show the state of the report at that moment and not
    // at the last update.
    for (QMenu* menu : {tools, data}) {
        connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommands(); });
    }
}

void TPrtImage::buildPopup(TCommandBuilder& Build)
{
    // Prior and Next page on while they are held.
    for (TSpeedBtn* b : {btnFirst, BtnPrior, BtnNext, BtnLast}) {
        // The interval is looked up by object name, so the four buttons must be named before this
        // runs.
        b->SetRepeatInterval(TReportCommands::RepeatIntervalFor(b->objectName()));
    }

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // crosstab_ is read when the item is triggered, not when the menu is built.
    DataProperties1 = Build.Item(*PopupMenu1, Cmd::DataProperties,
                                 [this] { ShowDataPropertiesPage(TReportCommands::PopupDataPage(crosstab_)); });
    QAction* props = PopupMenu1->addAction(QStringLiteral("Report Properties..."));
    props->setObjectName(QStringLiteral("ReportProperties2"));
    props->setToolTip(QStringLiteral("Report Properties"));
    props->setStatusTip(QStringLiteral("Sets page format options"));
    connect(props, &QAction::triggered, this, [this] { ShowReportProperties(); });
    PrintImage->setContextMenuPolicy(Qt::CustomContextMenu);
    ScrollBox->setContextMenuPolicy(Qt::CustomContextMenu);
    for (QWidget* w : {static_cast<QWidget*>(PrintImage), static_cast<QWidget*>(ScrollBox)}) {
        // w is captured so that Pos is mapped to the screen from the widget that sent the signal.
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint& Pos) {
            UpdateCommands();
            PopupMenu1->popup(w->mapToGlobal(Pos));
        });
    }
}

// Runs after the menus and the tool panel are built and once crosstab_ is settled, since it
// removes what a list report cannot use.
void TPrtImage::fitCommandsToKind()
{
    if (crosstab_) {
        return;
    }
    // A list report has no crosstab definition to edit.
    delete Table1.data();
    // Deleted before the panel collects its buttons again, so that the removed one is not among
    // them.
    delete TableButton.data();
    ToolPanel->CollectButtons();
    ToolPanel->ResetButtons();
}

// Gathers the state into one input and lets TReportCommands decide. The handlers here call it
// before they act, as the state may have changed since a menu was last opened.
void TPrtImage::UpdateCommands()
{
    TReportCommandInput in;
    in.HasView = painter_ != nullptr && View().Active();
    in.Crosstab = crosstab_;
    in.TableName = crosstab_ ? crosstabView_.SourceDataSet().TableName() : list_.TableName();
    in.Idle = !busy_;
    in.ViewChanged = View().GetViewChanged();
    // ChartButtonClick calls this function without testing it again and relies on Chart1 being
    // disabled.
    in.ChartWindows = bool(kest::viewSeams().ShowChartWindow);
    kest::commands::EnableCommands(*this, TReportCommands::Commands(), TReportCommands::Enabled(in),
                                   TReportCommands::ItemsOnly());
}

void TPrtImage::ShowDataPropertiesPage(int Page)
{
    UpdateCommands();
    // painter_ is tested before View() is asked whether it is active.
    if (busy_ || !painter_ || !View().Active()) {
        return;
    }
    const QString table = crosstab_ ? crosstabView_.SourceDataSet().TableName() : list_.TableName();
    // A list report passes null for the crosstab view; the default columns go along only where
    // PassesDefaultColumns agrees, otherwise the list is empty.
    ShowDataProperties(this, windowTitle(), View(), TReportCommands::DataPropFlags(crosstab_, table), Page,
                       TReportCommands::PassesDefaultColumns(crosstab_, table) ? programState().DefaultColumnList
                                                                               : QStringList(),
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
    // The dialog may belong to another window, so it is left alone unless this one owns it.
    // CloseMode has to be set before close(), which acts on it, and Unload() follows once the
    // dialog is closed.
    if (TDataPropForm* dialog = DataPropForm(); dialog != nullptr && dialog->OwnerForm == this) {
        dialog->Logic.CloseMode = TDataPropLogic::cmDiscard;
        dialog->close();
        dialog->Logic.Unload();
    }
}
