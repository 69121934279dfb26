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
#include "client/app/ThemeGlyph.h"
#include "client/detail/ChangeInfoForm.h"
#include "client/detail/DetailTreeForm.h"
#include "client/detail/ProbForm.h"
#include "client/main/MainCommands.h"
#include "client/main/PevForm.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/bars/ToolRow.h"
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

QAction* makeItem(QObject* Parent, const QString& Name, const QString& Caption, const QString& Hint,
                  const QKeySequence& Key = {})
{
    auto* item = new QAction(Caption, Parent);
    item->setObjectName(Name);
    item->setStatusTip(Hint.section(u'|', -1));
    item->setShortcut(Key);
    return item;
}

// A filtered view's table may have rows none of which pass: the view's
// own count says whether it shows any.
bool hasRows(TFilterTable& View)
{
    return View.Active() && View.RecNum() > 0;
}

} // namespace

void TCrossTabForm::buildListCommands()
{
    const bool list = Logic.IsList();
    auto item = [this](QMenu* Menu, QAction* Before, const QString& Name, const QString& Caption, const QString& Hint,
                       std::function<void()> Handler, const QKeySequence& Key = {}) {
        QAction* a = makeItem(Menu, Name, Caption, Hint, Key);
        Menu->insertAction(Before, a);
        if (Handler) {
            connect(a, &QAction::triggered, this, std::move(Handler));
        }
        return a;
    };
    // The buttons these commands add follow the window's own.
    TToolRow row(ToolPanel);
    row.Skip(26 * 5);
    auto button = [&row](const QString& Name, const QString& Caption, const QString& Icon, const QString& Hint,
                             std::function<void()> Click) {
        TSpeedBtn* b = row.Add(Name, Caption, ThemeGlyph(Icon), Hint);
        b->OnClick = [Click = std::move(Click)](TWin97Button&) { Click(); };
        return b;
    };

    // File: the request commands before Open, printing and mail after Save As.
    auto* file = qobject_cast<QMenu*>(Open1->parent());
    file->menuAction()->setStatusTip(list ? QStringLiteral("Create, open, save, print, or close List")
                                          : QStringLiteral("Open, save, print, or close Crosstab"));
    if (list) {
        item(file, Open1, QStringLiteral("NewRequest1"), QStringLiteral("&New Work Request..."),
             QStringLiteral("New Work Request|Creates a new Work Request"), [this] { NewButtonClick(); },
             QKeySequence(Qt::CTRL | Qt::Key_N));
        item(file, Open1, QStringLiteral("OpenRequest1"), QStringLiteral("Open &WorkRequest..."),
             QStringLiteral("Open Work Request|Opens the current Work Request"), [this] { ShowDetails(); },
             QKeySequence(Qt::CTRL | Qt::Key_W));
        file->insertSeparator(Open1);
    }
    // In a crosstab these show the current cell's and the source's records.
    const QString detailHint = list ? QStringLiteral("Open Detail|Shows the Work Request detail information")
                                    : QStringLiteral("Open Cell Detail|Shows the Work Request detail for the current cell");
    item(file, Open1, QStringLiteral("ViewDetail1"), QStringLiteral("&View Detail..."), detailHint,
         [this] { ViewDetail1Click(); }, QKeySequence(Qt::CTRL | Qt::Key_D));
    item(file, Open1, QStringLiteral("ViewAllDetail1"), QStringLiteral("View All Deta&il..."),
         QStringLiteral("Shows the detail for all the Work Requests"), [this] { SendViewAllDetail(0); });
    file->insertSeparator(Open1);
    Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction* afterSave = Close1;
    file->insertSeparator(afterSave);
    item(file, afterSave, QStringLiteral("PrinterSetup1"), QStringLiteral("Printer Set&up..."),
         QStringLiteral("Setup Printer|Selects printer and printer options"), [this] { PrinterSetup1Click(); });
    if (list) {
        item(file, afterSave, QStringLiteral("PrintDetail1"), QStringLiteral("P&rint Work Request"),
             QStringLiteral("Print|Prints the Work Request"), [this] { PrintDetailClick(); });
    }
    item(file, afterSave, QStringLiteral("PrintReport1"), QStringLiteral("&Print Default Report"),
         QStringLiteral("Print|Prints a Report of the current view"), [this] { PrintReport(false); },
         QKeySequence(Qt::CTRL | Qt::Key_P));
    file->insertSeparator(afterSave);
    item(file, afterSave, QStringLiteral("Send1"), QStringLiteral("Sen&d..."),
         QStringLiteral("Mail Document|Sends this information to mail recipient(s)"), [this] { SendViewAllDetail(2); });
    file->insertSeparator(afterSave);
    Close1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    Close1->setStatusTip(QStringLiteral("Closes this window"));

    auto* view = qobject_cast<QMenu*>(Refresh1->parent());
    if (list) {
        QAction* reload = makeItem(view, QStringLiteral("Reload1"), QStringLiteral("Reloa&d"),
                                   QStringLiteral("Reload|Rereads all data and refreshes the current view"));
        view->insertAction(FitWidth1, reload);
        connect(reload, &QAction::triggered, this, [this] { Reload1Click(); });
    }

    // Format, before Data.
    auto* data = qobject_cast<QMenu*>(Properties1->parent());
    auto* format = new QMenu(QStringLiteral("F&ormat"), this);
    format->setObjectName(QStringLiteral("Format1"));
    menuBar()->insertMenu(data->menuAction(), format);
    item(format, nullptr, QStringLiteral("Font1"), QStringLiteral("&Font..."),
         QStringLiteral("Changes appearence of the characters"), [this] { Font1Click(); });
    QAction* bold = item(format, nullptr, QStringLiteral("BoldFont1"), QStringLiteral("&Bold Font"),
                         QStringLiteral("Sets bold or regular characters"), [this] { BoldFont1Click(); });
    bold->setCheckable(true);
    format->addSeparator();
    item(format, nullptr, QStringLiteral("SetTitle1"), QStringLiteral("&Set Title"),
         QStringLiteral("Changes the title text of the view"), [this] { SetTitle(); });
    format->addSeparator();
    for (const auto& [name, caption, option] :
         {std::tuple{"RowLines1", "&Row Lines", gridRowLines}, std::tuple{"ColumnLines1", "&Column Lines", gridColLines}}) {
        QAction* lines = item(format, nullptr, QString::fromLatin1(name), QString::fromLatin1(caption),
                              option == gridRowLines ? QStringLiteral("Shows or hides the horizontal lines")
                                                     : QStringLiteral("Shows or hides the vertical lines"),
                              {});
        lines->setCheckable(true);
        connect(lines, &QAction::triggered, this, [this, lines, opt = option] { ToggleGridOption(lines, *Grid, opt); });
        connect(format, &QMenu::aboutToShow, lines,
                [this, lines, opt = option] { lines->setChecked((Grid->Options() & opt) != 0); });
    }

    format->addSeparator();
    AutosizeColumns1 = item(format, nullptr, QStringLiteral("AutosizeColumns1"), QStringLiteral("&Autosize Columns"),
                            QStringLiteral("Autosize Columns|Sets autosize or standard column widths"), {});
    AutosizeColumns1->setCheckable(true);
    connect(AutosizeColumns1, &QAction::triggered, this, [this](bool on) { AutoSizeClick(on); });
    connect(format, &QMenu::aboutToShow, AutosizeColumns1,
            [this] { AutosizeColumns1->setChecked(Grid->SqueezeColumns()); });

    // Tools, before Data.
    auto* tools = new QMenu(QStringLiteral("&Tools"), this);
    tools->setObjectName(QStringLiteral("Tools1"));
    tools->menuAction()->setStatusTip(list ? QStringLiteral("Open Crosstab, Report, or set title")
                                           : QStringLiteral("Open List, Report, set properties or title"));
    menuBar()->insertMenu(data->menuAction(), tools);
    if (list) {
        item(tools, nullptr, QStringLiteral("Crosstab1"), QStringLiteral("&Crosstab..."),
             QStringLiteral("Open Crosstab|Calculates summary data for trend analysis"), [this] { Crosstab1Click(); });
    }
    item(tools, nullptr, QStringLiteral("Report1"), QStringLiteral("&Report..."),
         QStringLiteral("Open Report|Open a Report from the current view"), [this] { PrintReport(true); });
    item(tools, nullptr, QStringLiteral("Chart1"), QStringLiteral("Char&t..."),
         QStringLiteral("Open Chart|Charts summary data for trend analysis"), [this] { ChartButtonClick(); });
    if (list) {
        tools->addSeparator();
        item(tools, nullptr, QStringLiteral("ProjectTree1"), QStringLiteral("&Project Tree..."),
             QStringLiteral("Open Project Tree|Opens tree view of related work requests"), [this] { TreeButtonClick(); });
        item(tools, nullptr, QStringLiteral("ChangeHistory1"), QStringLiteral("Change &History..."),
             QStringLiteral("Open History|Shows the history of edits made to the work request"),
             [this] { ShowChangeHistory(true); });
        connect(Find1, &QAction::triggered, this, [this] { FindBtnClick(); });
        FindBtn->OnClick = [this](TWin97Button&) { FindBtnClick(); };
    }
    for (QMenu* menu : {file, tools, format}) {
        connect(menu, &QMenu::aboutToShow, this, [this] { UpdateListCommands(); });
    }

    // Buttons after the existing ones.
    if (list) {
        button(QStringLiteral("NewButton"), QStringLiteral("New"), QStringLiteral("document-new"),
               QStringLiteral("New Work Request|Creates a new Work Request"), [this] { NewButtonClick(); });
        button(QStringLiteral("DetailsButton"), QStringLiteral("View"), QStringLiteral("document-open"),
               QStringLiteral("Open Work Request|Opens the current Work Request"), [this] { ShowDetails(); });
        button(QStringLiteral("DetailButton"), QStringLiteral("Detail"), QStringLiteral("document-preview"),
               QStringLiteral("Open Detail|Shows the Work Request detail information"), [this] { ViewDetail1Click(); });
        button(QStringLiteral("TreeButton"), QStringLiteral("Project"), QStringLiteral("view-list-tree"),
               QStringLiteral("Open Project Tree|Opens tree view of related work requests"),
               [this] { TreeButtonClick(); });
        button(QStringLiteral("CrosstabButton"), QStringLiteral("Crosstab"), QStringLiteral("table"),
               QStringLiteral("Open Crosstab|Calculates summary data for trend analysis"), [this] { Crosstab1Click(); });
    }
    button(QStringLiteral("PrintButton"), QStringLiteral("Print"), QStringLiteral("document-print"),
           QStringLiteral("Print|Prints a Report of the current view"), [this] { PrintReport(false); });
    button(QStringLiteral("ReportButton"), QStringLiteral("Report"), QStringLiteral("document-edit"),
           QStringLiteral("Open Report|Open a Report from the current view"), [this] { PrintReport(true); });
    button(QStringLiteral("ChartButton"), QStringLiteral("Chart"), QStringLiteral("office-chart-bar"),
           QStringLiteral("Open Chart|Charts summary data for trend analysis"), [this] { ChartButtonClick(); });
    SizeButton = button(QStringLiteral("SizeButton"), QStringLiteral("Size"), QStringLiteral("zoom-fit-width"),
                        QStringLiteral("Autosize Columns|Sets autosize or standard column widths"),
                        [this] { AutoSizeClick(!Grid->SqueezeColumns()); });
    SizeButton->SetGroupIndex(1);
    SizeButton->SetAllowAllUp(true);
    SizeButton->SetDown(Grid->SqueezeColumns());
    AutosizeColumns1->setChecked(Grid->SqueezeColumns());
    const std::tuple<const char*, const char*, const char*, void (TFilterDBGrid::*)()> moves[] = {
        {"btnFirst", "go-first", "First Record Set|Displays first set of records", &TFilterDBGrid::GotoFirst},
        {"BtnPriorPage", "go-previous", "Prior Record Set|Displays prior set of records", &TFilterDBGrid::PageUp},
        {"BtnPrior", "go-up", "Prior Record|Shifts the display back one record", &TFilterDBGrid::LineUp},
        {"BtnNext", "go-down", "Next Record|Shifts the display forward one record", &TFilterDBGrid::LineDown},
        {"BtnNextPage", "go-next", "Next Record Set|Displays the next set of records", &TFilterDBGrid::PageDown},
        {"BtnLast", "go-last", "Last Record Set|Displays last set of records", &TFilterDBGrid::GotoLast}};
    for (const auto& [name, icon, hint, move] : moves) {
        button(QString::fromLatin1(name), QString(), QString::fromLatin1(icon), QString::fromLatin1(hint),
               [this, move = move] { (Grid->*move)(); });
    }

    // The popup: the request items after "Open", then fonts and the title.
    if (list) {
        Details1->setStatusTip(QStringLiteral("Opens the current Work Request"));
        connect(Details1, &QAction::triggered, this, [this] { ShowDetails(); });
        item(PopupOpen, nullptr, QStringLiteral("ViewDetail2"), QStringLiteral("View Detail"),
             QStringLiteral("Shows the Work Request detail information"), [this] { ViewDetail1Click(); });
        item(PopupOpen, nullptr, QStringLiteral("ViewAllDetail2"), QStringLiteral("View All Detail..."),
             QStringLiteral("Shows the detail for all the Work Requests"), [this] { SendViewAllDetail(0); });
        item(PopupOpen, nullptr, QStringLiteral("PrintDetail2"), QStringLiteral("Print"),
             QStringLiteral("Prints the Work Request"), [this] { PrintDetailClick(); });
        connect(PopupOpen, &QMenu::aboutToShow, this, [this] { PopupOpenPopup(); });
    }
    PopupOpen->addSeparator();
    item(PopupOpen, nullptr, QStringLiteral("Font2"), QStringLiteral("Font"),
         QStringLiteral("Changes appearence of the characters"), [this] { Font1Click(); });
    QAction* bold2 = item(PopupOpen, nullptr, QStringLiteral("BoldFont2"), QStringLiteral("Bold Font"),
                          QStringLiteral("Sets bold or regular characters"), [this] { BoldFont1Click(); });
    bold2->setCheckable(true);
    PopupOpen->addSeparator();
    item(PopupOpen, nullptr, QStringLiteral("SetTitle2"), QStringLiteral("Set Title"),
         QStringLiteral("Changes the title text of the view"), [this] { SetTitle(); });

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
