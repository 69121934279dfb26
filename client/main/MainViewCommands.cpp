// The main window's commands that hand the current view or request to
// another window: the detail view, list and crosstab windows, view files,
// Save As, Find, the project tree, Data Properties, printer set-up, fonts,
// and the header's quick sort and filter.

#include "MainCommands.h"
#include "PevForm.h"

#include "client/app/AppRoutines.h"
#include "client/app/ClientSeams.h"
#include "client/app/FormBusy.h"
#include "client/app/FormFonts.h"
#include "client/app/ThemeGlyph.h"
#include "client/app/WindowMessages.h"
#include "client/detail/DetailTreeForm.h"
#include "client/detail/ProbForm.h"
#include "client/detail/ProbViewCommands.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/bars/ToolRow.h"
#include "controls/forms/FormList.h"
#include "controls/tabs/QuorTabControl.h"
#include "controls/grid/FilterDBGrid.h"
#include "data/gui/PrinterSetup.h"
#include "data/services/QuorPermission.h"
#include "data/tables/KestDB.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"

#include <QCursor>
#include <QFontDialog>
#include <QMenu>
#include <QMenuBar>

namespace {

// A menu item with its caption, "short|long" hint and shortcut.
QAction* addCommand(QMenu* Menu, const QString& Name, const QString& Caption, const QString& Hint,
                    const QKeySequence& Shortcut = {})
{
    QAction* item = Menu->addAction(Caption);
    item->setObjectName(Name);
    item->setStatusTip(Hint.section(u'|', -1));
    item->setShortcut(Shortcut);
    return item;
}

// A filtered view's table may have rows none of which pass: the view's
// own count says whether it shows any.
bool hasRows(TFilterTable* View)
{
    return View && View->Active() && View->RecNum() > 0;
}

const kest::ClientSeams& hooks()
{
    return kest::clientSeams();
}

} // namespace

void OpenRequestFromView(TDataSet& DataSet, TQuorTableCache*)
{
    if (const TField* id = DataSet.FindField(fld_ID)) {
        ShowWorkRequest(nullptr, id->IsNull() ? kest::TRequestRef::current() : kest::TRequestRef::id(id->AsInteger()),
                        true);
    }
}

void TPevForm::buildFileCommands(QMenu* File)
{
    // The buttons these commands add follow the window's own.
    TToolRow row(ToolPanel);
    row.Skip(78);
    auto button = [&row](const QString& Name, const QString& Caption, const QString& Icon, const QString& Hint,
                             std::function<void()> Click) {
        TSpeedBtn* b = row.Add(Name, Caption, ThemeGlyph(Icon), Hint);
        b->OnClick = [Click = std::move(Click)](TWin97Button&) { Click(); };
        return b;
    };
    auto item = [this, File](const QString& Name, const QString& Caption, const QString& Hint,
                             const QKeySequence& Key, void (TPevForm::*Handler)()) {
        QAction* a = addCommand(File, Name, Caption, Hint, Key);
        connect(a, &QAction::triggered, this, Handler);
        return a;
    };
    NewRequest1->setStatusTip(QStringLiteral("Creates a new Work Request"));
    item(QStringLiteral("OpenRequest1"), QStringLiteral("Open &Work Request..."),
         QStringLiteral("Open Work Request|Opens the current Work Request"), QKeySequence(Qt::CTRL | Qt::Key_W),
         &TPevForm::ShowItem);
    File->addSeparator();
    item(QStringLiteral("ViewDetail1"), QStringLiteral("&View Detail..."),
         QStringLiteral("Open Detail|Shows the Work Request detail information"), QKeySequence(Qt::CTRL | Qt::Key_D),
         &TPevForm::ViewDetailClick);
    item(QStringLiteral("ViewAllDetail1"), QStringLiteral("View All Deta&il..."),
         QStringLiteral("Shows the detail for all the Work Requests"), {}, &TPevForm::ViewAllDetail1Click);
    File->addSeparator();
    item(QStringLiteral("OpenView1"), QStringLiteral("&Open..."),
         QStringLiteral("Open File|Opens a List, Crosstab, Chart, or Report file"), QKeySequence(Qt::CTRL | Qt::Key_O),
         &TPevForm::OpenListView);
    item(QStringLiteral("SaveAs1"), QStringLiteral("&Save As..."),
         QStringLiteral("Save List As|Save to a List, CSV (Comma delimited), or HTML file"),
         QKeySequence(Qt::CTRL | Qt::Key_S), &TPevForm::SaveAsClick);
    File->addSeparator();
    item(QStringLiteral("PrinterSetup1"), QStringLiteral("Printer Set&up..."),
         QStringLiteral("Setup Printer|Selects printer and printer options"), {}, &TPevForm::PrinterSetup1Click);
    item(QStringLiteral("PrintDetail1"), QStringLiteral("P&rint Work Request"),
         QStringLiteral("Print|Prints the Work Request"), {}, &TPevForm::PrintDetail1Click);
    item(QStringLiteral("PrintReport1"), QStringLiteral("&Print Default Report"),
         QStringLiteral("Print|Prints a Report of the current view"), QKeySequence(Qt::CTRL | Qt::Key_P),
         &TPevForm::PrintButtonClick);
    File->addSeparator();
    item(QStringLiteral("Send1"), QStringLiteral("Sen&d..."),
         QStringLiteral("Mail Document|Sends this information to mail recipient(s)"), {}, &TPevForm::Send1Click);

    button(QStringLiteral("DetailsButton"), QStringLiteral("View"), QStringLiteral("document-open"),
           QStringLiteral("Open Work Request|Opens the current Work Request"), [this] { ShowItem(); });
    button(QStringLiteral("DetailButton"), QStringLiteral("Detail"), QStringLiteral("document-preview"),
           QStringLiteral("Open Detail|Shows the Work Request detail information"), [this] { ViewDetailClick(); });
    button(QStringLiteral("OpenButton"), QStringLiteral("Open"), QStringLiteral("folder-open"),
           QStringLiteral("Open File|Opens a List, Crosstab, Chart, or Report file"), [this] { OpenListView(); });
    button(QStringLiteral("SaveButton"), QStringLiteral("Save"), QStringLiteral("document-save-as"),
           QStringLiteral("Save List As|Save to a List, CSV (Comma delimited), or HTML file"),
           [this] { SaveAsClick(); });
    button(QStringLiteral("PrintButton"), QStringLiteral("Print"), QStringLiteral("document-print"),
           QStringLiteral("Print|Prints a Report of the current view"), [this] { PrintButtonClick(); });
    button(QStringLiteral("ListButton"), QStringLiteral("List"), QStringLiteral("view-list-details"),
           QStringLiteral("Open List|Opens a List using the current tab"), [this] { List1Click(); });
    button(QStringLiteral("CrosstabButton"), QStringLiteral("Crosstab"), QStringLiteral("table"),
           QStringLiteral("Open Crosstab|Calculates summary data for trend analysis"), [this] { Crosstabs1Click(); });
    button(QStringLiteral("ReportDesignButton"), QStringLiteral("Report"), QStringLiteral("document-edit"),
           QStringLiteral("Open Report|Open a Report from the current view"), [this] { ReportDesigner1Click(); });
    button(QStringLiteral("ChartButton"), QStringLiteral("Chart"), QStringLiteral("office-chart-bar"),
           QStringLiteral("Open Chart|Charts summary data for trend analysis"), [this] { ChartButtonClick(); });
    button(QStringLiteral("FindBtn"), QStringLiteral("Find"), QStringLiteral("edit-find"),
           QStringLiteral("Find|Shows all matching records"), [this] { FindBtnClick(); });
    button(QStringLiteral("TreeButton"), QStringLiteral("Project"), QStringLiteral("view-list-tree"),
           QStringLiteral("Open Project Tree|Opens tree view of related work requests"), [this] { TreeButtonClick(); });
    const std::pair<const char*, const char*> pages[] = {
        {"SortButton", "Sort|Modifies the order of the items by sorting"},
        {"FilterButton", "Filter|Modifies the number of items by filtering"},
        {"ColsButton", "Columns|Modifies the set of columns and their positions"},
        {"RecsButton", "Records|Selects the initial set of items before filters are applied"}};
    const QStringList captions{QStringLiteral("Sort"), QStringLiteral("Filter"), QStringLiteral("Cols"),
                               QStringLiteral("Recs")};
    const QStringList icons{QStringLiteral("view-sort-ascending"), QStringLiteral("view-filter"),
                            QStringLiteral("view-split-left-right"), QStringLiteral("view-list-text")};
    for (int page = 0; page < 4; ++page) {
        button(QString::fromLatin1(pages[page].first), captions[page], icons[page],
               QString::fromLatin1(pages[page].second), [this, page] { ShowTabDataProperties(page); });
    }
}

void TPevForm::buildViewCommands(QMenu* Tools)
{
    QAction* history = Tools->findChild<QAction*>(QStringLiteral("ChangeHistory1"));
    auto insert = [this, Tools, history](const QString& Name, const QString& Caption, const QString& Hint,
                                         std::function<void()> Handler) {
        QAction* a = new QAction(Caption, Tools);
        a->setObjectName(Name);
        a->setStatusTip(Hint.section(u'|', -1));
        Tools->insertAction(history, a);
        if (Handler) {
            connect(a, &QAction::triggered, this, std::move(Handler));
        }
        return a;
    };
    Tools->insertSeparator(history);
    insert(QStringLiteral("List1"), QStringLiteral("&List..."), QStringLiteral("Open List|Opens a List using the current tab"),
           [this] { List1Click(); });
    insert(QStringLiteral("Crosstab1"), QStringLiteral("&Crosstab..."),
           QStringLiteral("Open Crosstab|Calculates summary data for trend analysis"), [this] { Crosstabs1Click(); });
    insert(QStringLiteral("Report1"), QStringLiteral("&Report..."),
           QStringLiteral("Open Report|Open a Report from the current view"), [this] { ReportDesigner1Click(); });
    insert(QStringLiteral("Chart1"), QStringLiteral("Char&t..."),
           QStringLiteral("Open Chart|Charts summary data for trend analysis"), [this] { ChartButtonClick(); });
    Tools->insertSeparator(history);
    insert(QStringLiteral("Find1"), QStringLiteral("&Find..."), QStringLiteral("Find|Shows all matching records"),
           [this] { FindBtnClick(); });
    insert(QStringLiteral("ProjectTree1"), QStringLiteral("&Project Tree..."),
           QStringLiteral("Open Project Tree|Opens tree view of related work requests"), [this] { TreeButtonClick(); });

    // Font and bold join the display items of the View menu.
    auto* view = qobject_cast<QMenu*>(RowLines1->parent());
    view->insertSeparator(RowLines1);
    QAction* font = new QAction(QStringLiteral("&Font..."), view);
    font->setObjectName(QStringLiteral("Font1"));
    font->setStatusTip(QStringLiteral("Changes appearence of the characters"));
    view->insertAction(RowLines1, font);
    connect(font, &QAction::triggered, this, &TPevForm::Font1Click);
    BoldFont1 = new QAction(QStringLiteral("&Bold Font"), view);
    BoldFont1->setObjectName(QStringLiteral("BoldFont1"));
    BoldFont1->setStatusTip(QStringLiteral("Sets bold or regular characters"));
    BoldFont1->setCheckable(true);
    view->insertAction(RowLines1, BoldFont1);
    connect(BoldFont1, &QAction::triggered, this, &TPevForm::BoldFontClick);

    QMenu* data = menuBar()->addMenu(QStringLiteral("&Data"));
    data->setObjectName(QStringLiteral("Data1"));
    data->menuAction()->setStatusTip(QStringLiteral("Change included items, order, or appearence of the data"));
    const std::pair<const char*, const char*> pages[] = {
        {"Sort1", "&Sort..."}, {"Filter1", "&Filter..."}, {"Columns1", "&Columns..."}, {"Records1", "&Records..."}};
    for (int page = 0; page < 4; ++page) {
        QAction* a = addCommand(data, QString::fromLatin1(pages[page].first), QString::fromLatin1(pages[page].second),
                                QString());
        connect(a, &QAction::triggered, this, [this, page] { ShowTabDataProperties(page); });
    }
    for (QMenu* menu : {Tools, data}) {
        connect(menu, &QMenu::aboutToShow, this, &TPevForm::UpdateCommands);
    }
    if (auto* file = menuBar()->findChild<QMenu*>(QStringLiteral("File1"))) {
        connect(file, &QMenu::aboutToShow, this, &TPevForm::UpdateCommands);
    }

    QuickSortFilt = new QMenu(this);
    QuickSortFilt->setObjectName(QStringLiteral("QuickSortFilt"));
    QuickFilter = QuickSortFilt->addAction(QStringLiteral("Add Filter"));
    QuickFilter->setObjectName(QStringLiteral("QuickFilter"));
    connect(QuickFilter, &QAction::triggered, this, &TPevForm::QuickFilterClick);
    QuickSort = QuickSortFilt->addAction(QStringLiteral("Add Sort"));
    QuickSort->setObjectName(QStringLiteral("QuickSort"));
    connect(QuickSort, &QAction::triggered, this, &TPevForm::QuickSortClick);
    Grid->OnHeaderMouseDown = [this](TFilterDBGrid&, Qt::MouseButton Button, Qt::KeyboardModifiers, int, int,
                                     TField* Field) {
        if (Field && currentView_) {
            ShowQuickSortFilter(*currentView_, Field->FieldName(), this, QCursor::pos(), Button);
        }
    };
}

void TPevForm::buildPopupCommands()
{
    QAction* first = PopupOpen->actions().value(0);
    auto insert = [this, first](const QString& Name, const QString& Caption, const QString& Hint,
                                void (TPevForm::*Handler)()) {
        QAction* a = new QAction(Caption, PopupOpen);
        a->setObjectName(Name);
        a->setStatusTip(Hint);
        PopupOpen->insertAction(first, a);
        connect(a, &QAction::triggered, this, Handler);
        return a;
    };
    insert(QStringLiteral("Details2"), QStringLiteral("Details"), QStringLiteral("Opens the current Work Request"),
           &TPevForm::ShowItem);
    insert(QStringLiteral("ViewDetail2"), QStringLiteral("View Detail"),
           QStringLiteral("Shows the Work Request detail information"), &TPevForm::ViewDetailClick);
    insert(QStringLiteral("ViewAllDetail2"), QStringLiteral("View All Detail..."),
           QStringLiteral("Shows the detail for all the Work Requests"), &TPevForm::ViewAllDetail1Click);
    insert(QStringLiteral("PrintDetail2"), QStringLiteral("Print"), QStringLiteral("Prints the Work Request"),
           &TPevForm::PrintDetail1Click);
    PopupOpen->insertSeparator(first);
    BoldFont2 = new QAction(QStringLiteral("Bold Font"), PopupOpen);
    BoldFont2->setObjectName(QStringLiteral("BoldFont2"));
    BoldFont2->setCheckable(true);
    PopupOpen->insertAction(first, BoldFont2);
    connect(BoldFont2, &QAction::triggered, this, &TPevForm::BoldFontClick);
    PopupOpen->addSeparator();
    QAction* properties = PopupOpen->addAction(QStringLiteral("Data Properties..."));
    properties->setObjectName(QStringLiteral("DataProperties1"));
    connect(properties, &QAction::triggered, this, [this] { ShowTabDataProperties(0); });
    connect(PopupOpen, &QMenu::aboutToShow, this, &TPevForm::PopupOpenPopup);
}

QString TPevForm::CurrentID() const
{
    if (!hasRows(currentView_)) {
        return {};
    }
    // The request of the row the user selected: the grid does not move the
    // view's record, so the ID comes from the row's own ID cell. The user
    // decides which column shows what, so the cell is found by its field.
    const int row = Grid->GetRow();
    for (int c = 0; row >= 0 && c < Grid->GetColCount(); ++c) {
        const TField* shown = Grid->ColumnField(c);
        if (shown != nullptr && shown->FieldName().compare(fld_ID, Qt::CaseInsensitive) == 0) {
            return Grid->GetCell(c, row);
        }
    }
    const TField* id = currentView_->FindField(fld_ID);
    return id ? id->AsString() : QString();
}

void TPevForm::UpdateCommands()
{
    TMainCommandInput in;
    in.MayEnter = Permissions.Rights() != 0 && Permissions.Level() >= 0;
    in.HasRecords = hasRows(currentView_);
    in.CurrentID = CurrentID();
    in.ListWindows = bool(hooks().OpenList);
    in.DetailView = bool(hooks().OpenDetailView);
    in.DataProperties = bool(hooks().ShowDataProperties);
    in.ReportWindows = bool(hooks().OpenReport);
    in.ChartWindows = bool(hooks().OpenChart);
    const QSet<QString> enabled = TMainCommands::Enabled(in);
    for (const QString& name : TMainCommands::Commands()) {
        const bool on = enabled.contains(name);
        if (QAction* action = findChild<QAction*>(name)) {
            action->setEnabled(on);
        } else if (auto* button = findChild<TSpeedBtn*>(name)) {
            button->setEnabled(on);
        }
    }
}

void TPevForm::PopupOpenPopup()
{
    UpdateCommands();
    const bool records = hasRows(currentView_);
    const QStringList captions = TMainCommands::PopupCaptions(records, CurrentID());
    const QStringList names{QStringLiteral("Details2"), QStringLiteral("ViewDetail2"), QStringLiteral("PrintDetail2")};
    for (int i = 0; i < names.size(); ++i) {
        if (QAction* item = PopupOpen->findChild<QAction*>(names[i])) {
            item->setText(captions[i]);
        }
    }
}

void TPevForm::showDetailView(bool AllRecords, int Action)
{
    const auto& opener = hooks().OpenDetailView;
    if (!opener || !currentView_ || !currentView_->Active()) {
        return;
    }
    if (AllRecords) {
        opener(*currentView_, QString(), QString(), Action, 1, {}, currentView_->GetTitle());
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
    opener(*currentView_, id, QString(), Action, 1, edit, GetWorkRequestTitle(*currentView_));
}

void TPevForm::ViewDetailClick()
{
    showDetailView(false, 0);
}

void TPevForm::PrintDetail1Click()
{
    showDetailView(false, 1);
}

void TPevForm::ViewAllDetail1Click()
{
    showDetailView(true, 0);
}

void TPevForm::Send1Click()
{
    showDetailView(true, 2);
}

void TPevForm::OpenListView()
{
    if (hooks().OpenViewFile) {
        hooks().OpenViewFile(findChild<TSpeedBtn*>(QStringLiteral("OpenButton")), currentView_, 0);
    }
}

void TPevForm::SaveAsClick()
{
    if (hooks().SaveViewAs && currentView_) {
        hooks().SaveViewAs(*currentView_, findChild<TSpeedBtn*>(QStringLiteral("SaveButton")));
    }
}

void TPevForm::List1Click()
{
    if (hooks().OpenList && currentView_) {
        hooks().OpenList(*currentView_, currentView_->GetTitle(), findChild<TSpeedBtn*>(QStringLiteral("ListButton")));
    }
}

void TPevForm::Crosstabs1Click()
{
    if (hooks().OpenCrosstab && currentView_) {
        hooks().OpenCrosstab(*currentView_, findChild<TSpeedBtn*>(QStringLiteral("CrosstabButton")));
    }
}

void TPevForm::FindBtnClick()
{
    if (hooks().QuickFind) {
        hooks().QuickFind();
    }
}

void TPevForm::TreeButtonClick()
{
    if (const std::optional<int> number = TMainCommands::RequestNumber(CurrentID())) {
        ShowProjectTree(*number, true);
    }
}

void TPevForm::ShowTabDataProperties(int Page)
{
    if (!hooks().ShowDataProperties || !currentView_ || State.InTabChange) {
        return;
    }
    const QString label = TabList.GetTabLabel(NoteBook->TabIndex());
    const qsizetype dash = label.indexOf(QStringLiteral(" -"));
    // The dialog's caption reads "Data Properties - KestView Open Requests".
    hooks().ShowDataProperties(this, QStringLiteral("KestView ") + (dash < 0 ? label : label.left(dash)).trimmed(),
                               *currentView_, Page);
}

void TPevForm::PrintButtonClick()
{
    if (hooks().OpenReport && currentView_) {
        hooks().OpenReport(*currentView_, currentView_->GetTitle(), findChild<TSpeedBtn*>(QStringLiteral("PrintButton")),
                           printPortrait_, false);
    }
}

void TPevForm::ReportDesigner1Click()
{
    if (hooks().OpenReport && currentView_) {
        hooks().OpenReport(*currentView_, currentView_->GetTitle(),
                           findChild<TSpeedBtn*>(QStringLiteral("ReportDesignButton")), printPortrait_, true);
    }
}

void TPevForm::ChartButtonClick()
{
    if (hooks().OpenChart && currentView_) {
        hooks().OpenChart(*currentView_, findChild<TSpeedBtn*>(QStringLiteral("ChartButton")));
    }
}

void TPevForm::PrinterSetup1Click()
{
    (void)ExecutePrinterSetup(printPortrait_);
}

void TPevForm::Font1Click()
{
    QFontDialog dialog(Grid->font(), this);
    if (kest::execDialog(dialog) != QDialog::Accepted) {
        return;
    }
    Grid->setFont(dialog.selectedFont());
    SetTitleFont();
    CheckBoldMenuItems(Grid, {BoldFont1, BoldFont2});
    Grid->ResetContentWidths();
    DoRefreshSqueeze();
}

void TPevForm::BoldFontClick()
{
    // Both items are checkable: Qt flipped the one clicked; ToggleFormBold
    // reads the first as it was.
    if (auto* sender = qobject_cast<QAction*>(QObject::sender())) {
        BoldFont1->setChecked(!sender->isChecked());
    }
    ToggleFormBold(*this, {BoldFont1, BoldFont2});
    Grid->RefreshData();
    FitWindowToGrid();
}

void TPevForm::ShowQuickSortFilter(TFilterTable& View, const QString& FieldName, QWidget* Owner, QPoint Global,
                                   Qt::MouseButton Button)
{
    quickOwner_ = Owner;
    quickView_ = &View;
    quickField_ = FieldName;
    if (Button != Qt::RightButton) {
        return;
    }
    QuickFilter->setText(TMainCommands::QuickFilterCaption(View.HasFilter(FieldName)));
    QuickFilter->setEnabled(View.HasFilter(FieldName) || bool(hooks().AddQuickFilter));
    QuickSort->setText(TMainCommands::QuickSortCaption(View.HasSort(FieldName)));
    QuickSortFilt->popup(Global);
}

void TPevForm::QuickSortClick()
{
    if (!quickOwner_ || !quickView_) {
        return;
    }
    if (quickView_->HasSort(quickField_)) {
        quickView_->RemoveSort(quickField_);
    } else {
        quickView_->Sorts.append(quickField_);
    }
    quickView_->SortChanged = true;
    clickFormsRefreshButton(quickOwner_);
}

void TPevForm::QuickFilterClick()
{
    if (!quickOwner_ || !quickView_) {
        return;
    }
    bool changed = false;
    if (!QuickFilter->text().startsWith(QLatin1String("Add"))) {
        while (quickView_->HasFilter(quickField_)) {
            quickView_->RemoveFilter(quickField_);
        }
        changed = true;
    } else if (hooks().AddQuickFilter) {
        changed = hooks().AddQuickFilter(*quickView_, quickField_);
    }
    if (changed) {
        quickView_->ConditionsChanged = true;
        clickFormsRefreshButton(quickOwner_);
    }
}

void TPevForm::clickFormsRefreshButton(QWidget* Owner)
{
    if (Owner == this) {
        RefreshView(2);
        return;
    }
    SendAppNotify(Owner, anFilter, 0);
}
