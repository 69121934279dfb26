// The list and crosstab windows' commands: the menus, buttons and popup
// items beyond saving and refreshing, the grid's clicks and keys, and the
// header's quick sort and filter. Their enabling is TListCommands'.

#include "CrossTabForm.h"
#include "DrillDownList.h"
#include "ListCommands.h"
#include "QuickSearchForm.h"
#include "ViewSeams.h"

#include "client/app/FormBusy.h"
#include "client/app/FormFonts.h"
#include "client/app/AppRoutines.h"
#include "client/app/EditUtil.h"
#include "client/app/ShellWindows.h"
#include "client/app/CommandTable.h"
#include "client/detail/ChangeInfoForm.h"
#include "client/detail/DetailTreeForm.h"
#include "client/detail/ProbForm.h"
#include "client/main/MainCommands.h"
#include "client/main/PevForm.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/bars/TitleFrame.h"
#include "controls/grid/FilterDBGrid.h"
#include "data/gui/PrinterSetup.h"
#include "data/services/QuorPermission.h"
#include "data/tables/KestDB.h"
#include "data/windows/AppUtils.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"
#include "views/templates/PrintViewForm.h"

#include <QApplication>
#include <QCursor>
#include <QFontDialog>
#include <QMenu>
#include <QMenuBar>

namespace {

// A filtered view's table may have rows none of which pass: the view's
// own count says whether it shows any.
bool hasRows(TFilterTable& View)
{
    return View.Active() && View.RecNumAtMost(1) > 0;
}

} // namespace

using kest::commands::Cmd;
using kest::commands::TCommandBuilder;

void TCrossTabForm::buildListCommands()
{
    // The buttons these commands add follow the window's own five.
    TCommandBuilder build(*this, ToolPanel, 26 * 5);
    buildListFileCommands(build);
    buildListFormatCommands(build);
    buildListToolCommands(build);
    buildListButtons(build);
    buildListPopup(build);
    buildListGridEvents();
}

void TCrossTabForm::buildListFileCommands(TCommandBuilder& Build)
{
    const bool list = Logic.IsList();
    // File: the request commands before Open, printing and mail after Save As.
    auto* file = qobject_cast<QMenu*>(Open1->parent());
    file->menuAction()->setStatusTip(list ? QStringLiteral("Create, open, save, print, or close List")
                                          : QStringLiteral("Open, save, print, or close Crosstab"));
    if (list) {
        Build.Item(*file, Cmd::NewRequest, [this] { NewButtonClick(); }, Open1);
        Build.Item(*file, Cmd::OpenRequest, [this] { ShowDetails(); }, Open1)
            ->setText(QStringLiteral("Open &WorkRequest..."));
        file->insertSeparator(Open1);
    }
    QAction* detail = Build.Item(*file, Cmd::ViewDetail, [this] { ViewDetail1Click(); }, Open1);
    if (!list) {
        // In a crosstab these show the current cell's and the source's records.
        detail->setToolTip(QStringLiteral("Open Cell Detail"));
        detail->setStatusTip(QStringLiteral("Shows the Work Request detail for the current cell"));
    }
    Build.Item(*file, Cmd::ViewAllDetail, [this] { SendViewAllDetail(0); }, Open1);
    file->insertSeparator(Open1);
    Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction* afterSave = Close1;
    file->insertSeparator(afterSave);
    Build.Item(*file, Cmd::PrinterSetup, [this] { PrinterSetup1Click(); }, afterSave);
    if (list) {
        Build.Item(*file, Cmd::PrintDetail, [this] { PrintDetailClick(); }, afterSave);
    }
    Build.Item(*file, Cmd::PrintReport, [this] { PrintReport(false); }, afterSave);
    file->insertSeparator(afterSave);
    Build.Item(*file, Cmd::Send, [this] { SendViewAllDetail(2); }, afterSave);
    file->insertSeparator(afterSave);
    Close1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    Close1->setStatusTip(QStringLiteral("Closes this window"));

    if (list) {
        auto* view = qobject_cast<QMenu*>(Refresh1->parent());
        Build.Item(*view, Cmd::Reload, [this] { Reload1Click(); }, FitWidth1);
    }
    connect(file, &QMenu::aboutToShow, this, [this] { UpdateListCommands(); });
}

void TCrossTabForm::buildListFormatCommands(TCommandBuilder& Build)
{
    // Format, before Data.
    auto* data = qobject_cast<QMenu*>(Properties1->parent());
    auto* format = new QMenu(QStringLiteral("F&ormat"), this);
    format->setObjectName(QStringLiteral("Format1"));
    menuBar()->insertMenu(data->menuAction(), format);
    Build.Item(*format, Cmd::Font, [this] { Font1Click(); });
    Build.Item(*format, Cmd::BoldFont, [this] { BoldFont1Click(); });
    format->addSeparator();
    QAction* title = format->addAction(QStringLiteral("&Set Title"), this, [this] { SetTitle(); });
    title->setObjectName(QStringLiteral("SetTitle1"));
    title->setStatusTip(QStringLiteral("Changes the title text of the view"));
    format->addSeparator();
    for (const auto& [command, option] : {std::pair{Cmd::RowLines, gridRowLines}, std::pair{Cmd::ColumnLines, gridColLines}}) {
        QAction* lines = Build.Item(*format, command);
        connect(lines, &QAction::triggered, this, [this, lines, opt = option] { ToggleGridOption(lines, *Grid, opt); });
        connect(format, &QMenu::aboutToShow, lines,
                [this, lines, opt = option] { lines->setChecked((Grid->Options() & opt) != 0); });
    }
    format->addSeparator();
    AutosizeColumns1 = Build.Item(*format, Cmd::AutosizeColumns, [this] { AutoSizeClick(AutosizeColumns1->isChecked()); });
    connect(format, &QMenu::aboutToShow, AutosizeColumns1,
            [this] { AutosizeColumns1->setChecked(Grid->SqueezeColumns()); });
    connect(format, &QMenu::aboutToShow, this, [this] { UpdateListCommands(); });
}

void TCrossTabForm::buildListToolCommands(TCommandBuilder& Build)
{
    const bool list = Logic.IsList();
    // Tools, before Data.
    auto* data = qobject_cast<QMenu*>(Properties1->parent());
    auto* tools = new QMenu(QStringLiteral("&Tools"), this);
    tools->setObjectName(QStringLiteral("Tools1"));
    tools->menuAction()->setStatusTip(list ? QStringLiteral("Open Crosstab, Report, or set title")
                                           : QStringLiteral("Open List, Report, set properties or title"));
    menuBar()->insertMenu(data->menuAction(), tools);
    if (list) {
        Build.Item(*tools, Cmd::Crosstab, [this] { Crosstab1Click(); });
    }
    Build.Item(*tools, Cmd::Report, [this] { PrintReport(true); });
    Build.Item(*tools, Cmd::Chart, [this] { ChartButtonClick(); });
    if (list) {
        tools->addSeparator();
        Build.Item(*tools, Cmd::ProjectTree, [this] { TreeButtonClick(); });
        Build.Item(*tools, Cmd::ChangeHistory, [this] { ShowChangeHistory(true); });
        connect(Find1, &QAction::triggered, this, [this] { FindBtnClick(); });
        FindBtn->OnClick = [this](TWin97Button&) { FindBtnClick(); };
    }
    connect(tools, &QMenu::aboutToShow, this, [this] { UpdateListCommands(); });
}

void TCrossTabForm::buildListButtons(TCommandBuilder& Build)
{
    // Each button runs the command of its menu item.
    if (Logic.IsList()) {
        for (Cmd command : {Cmd::NewRequest, Cmd::OpenRequest, Cmd::ViewDetail, Cmd::ProjectTree, Cmd::Crosstab}) {
            Build.Button(command);
        }
    }
    Build.Button(Cmd::PrintReport);
    Build.Button(Cmd::Report)->setObjectName(QStringLiteral("ReportButton"));
    Build.Button(Cmd::Chart);
    SizeButton = Build.Button(Cmd::AutosizeColumns, [this] { AutoSizeClick(!Grid->SqueezeColumns()); });
    SizeButton->SetGroupIndex(1);
    SizeButton->SetAllowAllUp(true);
    SizeButton->SetDown(Grid->SqueezeColumns());
    AutosizeColumns1->setChecked(Grid->SqueezeColumns());
    Build.RecordButtons([this] { return Grid; });
}

void TCrossTabForm::buildListPopup(TCommandBuilder& Build)
{
    // The popup: the request items after "Open", then fonts and the title.
    if (Logic.IsList()) {
        Details1->setStatusTip(QStringLiteral("Opens the current Work Request"));
        connect(Details1, &QAction::triggered, this, [this] { ShowDetails(); });
        Build.Item(*PopupOpen, Cmd::ViewDetail2, [this] { ViewDetail1Click(); });
        Build.Item(*PopupOpen, Cmd::ViewAllDetail2, [this] { SendViewAllDetail(0); });
        Build.Item(*PopupOpen, Cmd::PrintDetail2, [this] { PrintDetailClick(); });
        connect(PopupOpen, &QMenu::aboutToShow, this, [this] { PopupOpenPopup(); });
    }
    PopupOpen->addSeparator();
    Build.Item(*PopupOpen, Cmd::Font2, [this] { Font1Click(); });
    Build.Item(*PopupOpen, Cmd::BoldFont2, [this] { BoldFont1Click(); });
    PopupOpen->addSeparator();
    QAction* title = PopupOpen->addAction(QStringLiteral("Set Title"), this, [this] { SetTitle(); });
    title->setObjectName(QStringLiteral("SetTitle2"));
    title->setStatusTip(QStringLiteral("Changes the title text of the view"));
}

void TCrossTabForm::buildListGridEvents()
{
    // The grid: double click and Enter open, a click moves the followers,
    // the header's right button offers the quick sort and filter.
    Grid->OnDblClick = [this](TFilterDBGrid&) { ShowDetails(); };
    Grid->OnClick = [this](TFilterDBGrid&) { UpdateDetails(); };
    Grid->OnKeyPress = [this](TFilterDBGrid&, QChar& Key) {
        if (Key == QChar(u'\r') && !TitlePanel->Editing()) {
            Key = QChar();
            ShowDetails();
        }
    };
    Grid->OnHeaderMouseDown = [this](TFilterDBGrid&, Qt::MouseButton Button, Qt::KeyboardModifiers, int, int,
                                     TField* Field) {
        auto* main = qobject_cast<TPevForm*>(PevForm.data());
        if (!Field || !main) {
            return;
        }
        if (Logic.IsList()) {
            main->ShowQuickSortFilter(View(), Field->FieldName(), this, QCursor::pos(), Button);
            return;
        }
        // A crosstab's row header stands for the source's row field, any
        // other header for its column field.
        const bool rowHeader = Grid->Table() && Grid->Table()->FieldCount() > 0 &&
                               Grid->Table()->Fields(0) == Field;
        main->ShowQuickSortFilter(Crosstab.SourceDataSet(),
                                  rowHeader ? Crosstab.RowFieldName : Crosstab.ColumnFieldName, this,
                                  QCursor::pos(), Button);
    };
}

QString TCrossTabForm::CurrentID() const
{
    auto& self = const_cast<TCrossTabForm&>(*this);
    TFilterTable& view = self.View();
    if (!Logic.IsList() || !hasRows(view)) {
        return {};
    }
    const TField* id = view.FindField(fld_ID);
    return id ? id->AsString() : QString();
}

void TCrossTabForm::UpdateListCommands()
{
    TListCommandInput in;
    in.IsList = Logic.IsList();
    in.WindowEnabled = isEnabled();
    in.PermissionLevel = Permissions.Level();
    in.HasRecords = hasRows(View());
    in.CurrentID = CurrentID();
    in.WorkRequests = TabSource().TableName().compare(tblLog, Qt::CaseInsensitive) == 0;
    in.ViewChanged = View().GetViewChanged() || TitlePanel->Changed;
    in.DetailView = true;
    in.ReportWindows = bool(kest::viewSeams().ShowReportDesigner);
    in.ChartWindows = bool(kest::viewSeams().ShowChartWindow);
    const QSet<QString> enabled = TListCommands::Enabled(in);
    for (const QString& name : TListCommands::Commands()) {
        const bool on = enabled.contains(name);
        if (QAction* action = findChild<QAction*>(name)) {
            action->setEnabled(on);
        }
        if (auto* b = findChild<TSpeedBtn*>(name)) {
            b->setEnabled(on);
        }
    }
    if (Logic.IsList()) {
        Details1->setEnabled(enabled.contains(QStringLiteral("OpenRequest1")));
    }
}

void TCrossTabForm::PopupOpenPopup()
{
    UpdateListCommands();
    TListCommandInput in;
    in.HasRecords = hasRows(View());
    in.CurrentID = CurrentID();
    const QStringList captions = TListCommands::PopupCaptions(in);
    Details1->setText(captions[0]);
    for (const auto& [name, caption] : {std::pair{"ViewDetail2", 1}, std::pair{"PrintDetail2", 2}}) {
        if (QAction* a = PopupOpen->findChild<QAction*>(QString::fromLatin1(name))) {
            a->setText(captions[caption]);
        }
    }
}

void TCrossTabForm::ShowDetails()
{
    if (!Logic.IsList()) {
        // The cell list is the Details command's own.
        Details1->trigger();
        return;
    }
    const QString id = CurrentID();
    if (id.isEmpty() || TabSource().TableName().compare(tblLog, Qt::CaseInsensitive) != 0) {
        return;
    }
    FormBusy busy(*this);
    ShowWorkRequest(findChild<TSpeedBtn*>(QStringLiteral("DetailsButton")), kest::TRequestRef::fromIDText(id), true);
}

void TCrossTabForm::NewButtonClick()
{
    if (Permissions.Level() < 0) {
        return;
    }
    FormBusy busy(*this);
    ShowWorkRequest(findChild<TSpeedBtn*>(QStringLiteral("NewButton")), kest::TRequestRef::newRequest(), true);
}

void TCrossTabForm::showDetailView(bool AllRecords, int Action)
{
    TFilterTable& source = TabSource();
    if (!source.Active()) {
        return;
    }
    if (AllRecords) {
        ShowDetailView(source, QString(), QString(), Action, 1, {}, source.GetTitle());
        return;
    }
    const QString id = CurrentID();
    if (id.isEmpty()) {
        return;
    }
    std::function<void(TDataSet&, TQuorTableCache*)> edit;
    if (Action == 0) {
        edit = OpenRequestFromView;
    }
    ShowDetailView(source, id, QString(), Action, 1, edit, id + QStringLiteral(" - ") + GetWorkRequestTitle(source));
}

void TCrossTabForm::ViewDetail1Click()
{
    if (!Logic.IsList()) {
        (void)ShowCellDetail(*this);
        return;
    }
    showDetailView(false, 0);
}

void TCrossTabForm::PrintDetailClick()
{
    showDetailView(false, 1);
}

void TCrossTabForm::SendViewAllDetail(int Action)
{
    if (Logic.IsList()) {
        showDetailView(true, Action);
    } else if (Action == 2) {
        SendCrosstab(*this);
    } else {
        (void)ShowAllDetail(*this);
    }
}

void TCrossTabForm::FindBtnClick()
{
    (void)ShowQuickFind();
}

void TCrossTabForm::TreeButtonClick()
{
    if (const std::optional<int> number = TMainCommands::RequestNumber(CurrentID())) {
        ShowProjectTree(*number, true);
    }
}

void TCrossTabForm::ShowChangeHistory(bool Show)
{
    const QString id = CurrentID();
    if (!id.isEmpty()) {
        ShowChangeHistoryWindow(id, Show);
    }
}

void TCrossTabForm::Crosstab1Click()
{
    TCrossTabForm* form = CreateCrosstabWindow();
    form->ShowCrosstab(View(), findChild<TSpeedBtn*>(QStringLiteral("CrosstabButton")));
}

void TCrossTabForm::Reload1Click()
{
    utils_->ClearTargetCache();
    View().Reapply();
    Redisplay();
}

void TCrossTabForm::PrintReport(bool Design)
{
    if (const auto& show = kest::viewSeams().ShowReportDesigner) {
        const char* button = Design ? "ReportButton" : "PrintButton";
        show(View(), TitlePanel->caption(), findChild<TSpeedBtn*>(QString::fromLatin1(button)), Portrait, Design);
    }
}

void TCrossTabForm::ChartButtonClick()
{
    if (const auto& show = kest::viewSeams().ShowChartWindow) {
        show(View(), Logic.IsList() ? nullptr : &Crosstab, findChild<TSpeedBtn*>(QStringLiteral("ChartButton")));
    }
}

void TCrossTabForm::PrinterSetup1Click()
{
    (void)ExecutePrinterSetup(Portrait);
}

void TCrossTabForm::Font1Click()
{
    QFontDialog dialog(Grid->font(), this);
    if (kest::execDialog(dialog) != QDialog::Accepted) {
        return;
    }
    Grid->setFont(dialog.selectedFont());
    CheckBoldMenuItems(Grid, {findChild<QAction*>(QStringLiteral("BoldFont1")),
                              findChild<QAction*>(QStringLiteral("BoldFont2"))});
    Redisplay();
}

void TCrossTabForm::BoldFont1Click()
{
    QAction* first = findChild<QAction*>(QStringLiteral("BoldFont1"));
    if (auto* sender = qobject_cast<QAction*>(QObject::sender())) {
        first->setChecked(!sender->isChecked());
    }
    ToggleFormBold(*this, {first, findChild<QAction*>(QStringLiteral("BoldFont2"))});
    Redisplay();
}

void TCrossTabForm::SetTitle()
{
    TitlePanel->EditCaption();
}

void TCrossTabForm::UpdateDetails()
{
    UpdateListCommands();
    const QString id = CurrentID();
    if (!Logic.IsList() || redisplaying_ || id.isEmpty()) {
        return;
    }
    if (ProbForm && ProbForm->isVisible() && TabSource().TableName().compare(tblLog, Qt::CaseInsensitive) == 0) {
        ShowWorkRequest(findChild<TSpeedBtn*>(QStringLiteral("DetailsButton")), kest::TRequestRef::fromIDText(id),
                        false);
    }
    if (const std::optional<int> number = TMainCommands::RequestNumber(id)) {
        ShowProjectTree(*number, false);
    }
    if (ChangeInfoForm() != nullptr && ChangeInfoForm()->isVisible() && isActiveWindow()) {
        ShowChangeHistory(false);
    }
}

void TCrossTabForm::AutoSizeClick(bool On)
{
    AutosizeColumns1->setChecked(On);
    SizeButton->SetDown(On);
    Grid->SetSqueezeColumns(On);
    Redisplay();
}
