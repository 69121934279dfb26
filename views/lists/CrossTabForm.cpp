/*
 * Runs a window that shows either a list or a crosstab, a mode fixed when it is constructed.
 * ShowList and ShowCrosstab fill it from another view and LoadViewFile from a file; once the data
 * is open, all three reach Redisplay, which rereads the grid, sizes the window and updates the
 * buttons. The grid reads through DataCross, which stays on View(), and is detached from it while
 * tables are closed or replaced. Application notifications become action flags that WMAppNotify
 * carries out in a set order. The functions at the end pick the kind of window for a file and open
 * it.
 */
#include "CrossTabForm.h"

#include "DataPropForm.h"
#include "DrillDownList.h"
#include "ViewFileKind.h"
#include "ViewSeams.h"
#include "WindowCrosstab.h"

#include "client/app/ChangeReader.h"
#include "client/app/AppRoutines.h"
#include "client/app/BarToggles.h"
#include "client/app/EditUtil.h"
#include "client/app/FormPlacement.h"
#include "client/app/QuorFormSetup.h"
#include "client/app/RecordSets.h"
#include "client/app/ReleaseOnClose.h"
#include "client/app/SettingsOnClose.h"
#include "client/app/Shell.h"
#include "client/app/WaitCursor.h"
#include "client/app/WindowMessages.h"
#include "client/main/PevState.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/bars/KestStatusPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/bars/ToolRow.h"
#include "controls/bars/TitleFrame.h"
#include "controls/dialogs/ErrorForm.h"
#include "controls/dialogs/QuorSavedlg.h"
#include "controls/forms/FormKind.h"
#include "controls/forms/FormList.h"
#include "controls/grid/FilterDBGrid.h"
#include "data/gui/FormUtils.h"
#include "data/gui/Rules.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/routines/AppUtils.h"
#include "data/routines/CheckedOpen.h"
#include "data/routines/FieldRoutines.h"
#include "platform/db/Field.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/Seams.h"
#include "platform/ui/Beep.h"
#include "platform/ui/Dialogs.h"
#include "views/templates/PrintViewForm.h"

#include <QCloseEvent>
#include <QFile>
#include <QFont>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// The user's default list columns: the field names as keys, their display
// widths as values, in column order.
const QString DefaultListColumnsSection = QStringLiteral("List:DefaultColumns");

// The dialog's form of a "caption|patterns" filter: the caption, its
// patterns apart by blanks, as the dialog reads them.
QString nameFilter(const QString& Filter)
{
    // "Lists (*.a;*.b)|*.a;*.b" becomes "Lists (*.a *.b)": the part after the bar is dropped, so
    // the patterns must also stand in the caption.
    return Filter.section(u'|', 0, 0).replace(u';', u' ');
}

} // namespace

TCrossTabForm::TCrossTabForm(bool IsList, QWidget* parent) : TQuorForm(parent), Logic(IsList)
{
    setObjectName(IsList ? QStringLiteral("ListViewForm") : QStringLiteral("CrossTabForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    kest::forms::setFormKind(this, IsList ? kest::forms::TFormKind::List : kest::forms::TFormKind::Crosstab);
    buildWidgets();
    buildListCommands();
    resize(520, 360);

    // Created before any view can open, because the BeforeOpen hook that setupView installs calls
    // utils_.
    utils_ = NewWindowUtils(this, tabLog_, tabRelate_);
    SetNewWindowCrosstab(Crosstab);
    // Both tables are prepared in either mode, the list's own and the one a crosstab takes its
    // rows from.
    setupView(list_);
    setupView(Crosstab.SourceDataSet());
    View().OnSortorFilter = [this](TFilterTable&) { setButtons(); };
    setupMode();
    InitQuorForm(*this, Grid);
    findChild<QMenu*>(QStringLiteral("Window"))->menuAction()->setStatusTip(QStringLiteral("Open the selected window"));
    UpdateDocumentCaption();
    setButtons();
}

TCrossTabForm::~TCrossTabForm()
{
    // A window destroyed without closing leaves no dialog on its view.
    if (TDataPropForm* dialog = DataPropForm(); dialog != nullptr && dialog->OwnerForm == this) {
        dialog->Logic.CloseMode = TDataPropLogic::cmDiscard;
        dialog->close();
        dialog->Logic.Unload();
    }
    // placed_ is set by the first show, which is also when the stored settings are read. A window
    // that was never shown would overwrite them with values it never restored.
    if (placed_) {
        WriteSettingsOnClose([this] {
            Grid->IniSave(FormInfo.Registry, Logic.ViewKind());
            if (FormInfo.Registry) {
                FormInfo.Registry->WriteBool(Logic.ViewKind(), QStringLiteral("FitPage"), FitWidth);
            }
            SaveFormPlacement(*this, FormInfo.Registry, Logic.ViewKind(), true);
        });
    }
    // The grid lets go first, then the data source, so neither still refers to a table when the
    // result table is deleted and the list closed.
    Grid->SetDatasource(nullptr);
    DataCross.SetDataSet(nullptr);
    ReleaseOnClose({[this] { Crosstab.DeleteResultTable(); }, [this] { list_.Close(); }});
}

TFilterTable& TCrossTabForm::View()
{
    if (Logic.IsList()) {
        return list_;
    }
    return Crosstab;
}

// The table the rows are read from. For a crosstab this differs from View(), which is the computed
// result; the record set caption and the log field rules need the source.
TFilterTable& TCrossTabForm::TabSource()
{
    if (Logic.IsList()) {
        return list_;
    }
    return Crosstab.SourceDataSet();
}

void TCrossTabForm::setupView(TFilterTable& View)
{
    View.SetUseQuery(programState().SQLMode);
    View.SetOwner(this);
    // Runs at each open of the view, not here, and captures this, so the window must outlive the
    // table's last open.
    View.BeforeOpen = [this](TDataSet& ds) { utils_->PrepareDataSet(ds); };
}

void TCrossTabForm::buildWidgets()
{
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolPanel = NewToolPanel(client);
    ToolPanel->setMinimumHeight(28);
    // A window narrower than the row of buttons scrolls it, so every button
    // stays reachable and none is cut.
    ToolPanel->SetOptions(ToolPanel->Options() | ShiftButtons);
    layout->addWidget(ToolPanel);

    TitlePanel = new TTitleFrame(client);
    TitlePanel->setObjectName(QStringLiteral("TitlePanel"));
    TitlePanel->OnChange = [this](TTitleFrame&) { titlePanelChange(); };
    layout->addWidget(TitlePanel);

    Grid = new TFilterDBGrid(client);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->Display.FloatPrecision = 2;
    // Off until the window is shown; showEvent and ShowList turn it on.
    Grid->AutoRefresh = false;
    Grid->SortByString = QStringLiteral("Sort by ");
    Grid->HeaderButtonHint = QStringLiteral("Click or shift-click to sort. Right-click for a menu");
    // The stretch factor gives the grid all the spare height, while the tool, title and status
    // rows keep theirs.
    layout->addWidget(Grid, 1);
    TitlePanel->NextControl = Grid;

    StatusPanel = new TKestStatusPanel(client);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    InitViewStatusPanel(*StatusPanel);
    layout->addWidget(StatusPanel);
    setCentralWidget(client);
    SetStatusBar(StatusPanel);

    // A sort from a header button rescans the view: the window is busy and
    // its Data Properties dialog waits meanwhile.
    Grid->BeforeScan = [this](TFilterDBGrid&) { GridBeforeScan(); };
    Grid->AfterScan = [this](TFilterDBGrid&) { GridAfterScan(); };
}

// Paired with GridAfterScan: what is made busy and disabled here is released there, so the two
// must stay symmetrical.
void TCrossTabForm::GridBeforeScan()
{
    SetFormBusy(*this, true);
    if (TDataPropForm* dialog = DataPropForm(); dialog != nullptr && dialog->isVisible()) {
        dialog->DisableForOwner(this);
    }
}

void TCrossTabForm::GridAfterScan()
{
    SetFormBusy(*this, false);
    if (TDataPropForm* dialog = DataPropForm(); dialog != nullptr && dialog->isVisible()) {
        dialog->EnableForOwner(this);
    }
}

void TCrossTabForm::setupMode()
{
    (void)LoadFormIcon(*this, Logic.IconName());
    setWindowTitle(Logic.ViewKind());
    if (Logic.IsList()) {
        Grid->SetOptions(gridRowLines | gridFixedCol | gridButtonsActive | RowSelect | GridUseMarker);
        Grid->SetSqueezeColumns(true);
        Grid->SetMinimumHeaderHeight(22);
        // The list's own change table, as each of the main window's views has one.
        tabChange_ = std::make_unique<TTable>();
        tabChange_->SetDatabaseName(LogDatabaseName);
        tabChange_->SetTableName(tblLogChg);
        tabChange_->SetAutoCalcFields(false);
        SetPrimaryIndex(*tabChange_, programState().SQLMode);
        list_.ChangeTable = tabChange_.get();
        list_.ChangeFieldName = fld_Change_Id;
        (void)OpenTableChecked(*tabChange_);
    } else {
        // A crosstab gets no change table: tabChange_ stays null, which is why
        // RefreshChangedRecords must return early for anything but a list.
        Grid->SetOptions(gridColLines | gridRowLines | gridButtonsActive);
        Grid->SetSqueezeColumns(false);
    }
    // Set once for the window's life. Later code attaches or detaches the grid and leaves this
    // link alone.
    DataCross.SetDataSet(&View());
    StatusPanel->SetTable(&View());
}

void TCrossTabForm::changeEvent(QEvent* event)
{
    TQuorForm::changeEvent(event);
    // The commands were last set while the window was busy (a file read, a
    // rebuild), when they are all off: the window enabled again, they follow
    // what it shows.
    if (event->type() == QEvent::EnabledChange && isEnabled()) {
        UpdateListCommands();
    }
}

void TCrossTabForm::showEvent(QShowEvent* event)
{
    TQuorForm::showEvent(event);
    if (!placed_) {
        // Set before the placement calls, so a show event raised by one of them does not restore
        // everything a second time.
        placed_ = true;
        RestoreFormPlacement(*this, FormInfo.Registry, Logic.ViewKind(), true);
        // Not exactly over another list or crosstab, which would seem gone.
        ShowFormCascaded(*this);
        Grid->IniOpen(FormInfo.Registry, Logic.ViewKind());
        // IniOpen may have changed the squeeze setting made in setupMode, so the button and the
        // menu item are set from the grid afterwards.
        if (SizeButton) {
            SizeButton->SetDown(Grid->SqueezeColumns());
            AutosizeColumns1->setChecked(Grid->SqueezeColumns());
        }
        // Added after IniOpen, so these options hold whatever the stored settings say. For a
        // crosstab this is also where the fixed column is first turned on.
        Grid->SetOptions(Grid->Options() | (Logic.IsList() ? gridFixedCol | GridUseMarker : gridFixedCol));
        // Fitting is the default, both without a registry and when nothing has been stored yet.
        FitWidth = FormInfo.Registry == nullptr ||
                   FormInfo.Registry->ReadBool(Logic.ViewKind(), QStringLiteral("FitPage"), true);
        FitWidth1->setChecked(FitWidth);
        FitWidth2->setChecked(FitWidth);
    }
    Grid->AutoRefresh = true;
}

bool TCrossTabForm::event(QEvent* event)
{
    if (event->type() == TAppNotifyEvent::type()) {
        // The cast relies on the type test above. The event is consumed here and does not reach
        // the base class.
        WMAppNotify(static_cast<TAppNotifyEvent*>(event)->Code());
        return true;
    }
    return TQuorForm::event(event);
}

void TCrossTabForm::closeEvent(QCloseEvent* event)
{
    const int answer = ConfirmSaveChanges(View().GetViewChanged(), Logic.ViewKind(), Logic.CurrentFile, true);
    // SaveClick runs only after a Yes. A cancelled Save As or a failed write makes saved false,
    // and MayClose weighs that together with the answer before the window may go.
    const bool saved = answer == kest::IdYes && SaveClick(false);
    if (!TCrossTabLogic::MayClose(answer, saved)) {
        event->ignore();
        return;
    }
    // Done only once closing is certain, so a refused close leaves the Data Properties dialog
    // open.
    CloseDataPropertiesFor(this);
    event->accept();
}

void TCrossTabForm::clearDisplay()
{
    Grid->ClearRows();
    TitlePanel->setCaption(QString());
    StatusPanel->ClearPanels();
}

void TCrossTabForm::setButtons()
{
    // A disabled window is in the middle of work, so the record set and user panels wait. The
    // record info and the commands are updated in either state.
    if (isEnabled()) {
        // The record set the rows come from, and who is logged in.
        if (programState().RecordSetCaptions && StatusPanel->RecordSetCaptions.isEmpty()) {
            StatusPanel->RecordSetCaptions = *programState().RecordSetCaptions;
        }
        StatusPanel->SetCaptionIndex(GetRecordSetIndex(TabSource()));
        UpdateUserPanel(*this);
    }
    StatusPanel->UpdateRecordInfo();
    UpdateListCommands();
}

void TCrossTabForm::titlePanelChange()
{
    const QString title = TitlePanel->caption();
    // Only a text that differs counts as a change. This matters beyond the caption: once
    // TitleChanged is set, Rebuild no longer takes the log labels for a crosstab.
    if (title != View().GetTitle()) {
        View().SetTitle(title);
        View().TitleChanged = true;
    }
    UpdateDocumentCaption();
    setButtons();
}

void TCrossTabForm::UpdateDocumentCaption()
{
    SetDocumentCaption(Logic.ViewKind(), Logic.CurrentFile, Logic.DocumentTitle(View().GetTitle()));
}

void TCrossTabForm::ShowList(TFilterTable& Source, const QString& Title, TSpeedBtn* Button)
{
    // A second request while the first still runs is refused with a beep, because both would close
    // and refill the same tables.
    if (busy_) {
        kest::beep();
        return;
    }
    busy_ = true;
    TButtonHeldDown down(Button);
    // Detached before list_ is closed and reassigned, so the grid does not read a table that is
    // changing under it. It is attached again only if the open succeeds.
    Grid->SetDatasource(nullptr);
    clearDisplay();
    // Must be empty before ApplyDefaultListColumns is called below, as that returns at once for a
    // view that has a file.
    Logic.CurrentFile.clear();
    ShowFormOnScreen(*this);
    SetFormBusy(*this, true);
    // A failure on the way must not leave the window busy for good.
    auto done = qScopeGuard([this] { endBusy(); });
    Grid->AutoRefresh = true;
    list_.Close();
    list_.AssignTable(Source);
    TitlePanel->setCaption(Title);
    if (OpenTableChecked(list_)) {
        ApplyDefaultListColumns();
        // An open source shows its own columns; a closed one (a crosstab
        // cell, a search) has none the user chose, and the defaults stay.
        if (Source.Active()) {
            TFilterTable::CopyFieldLayout(list_, Source, true);
        }
        takeLogLabels(list_);
        Grid->SetDatasource(&DataCross);
        Redisplay();
    }
    // The buttons read whether the window is enabled: busy ends first.
    done.dismiss();
    endBusy();
    setButtons();
}

void TCrossTabForm::ShowCrosstab(TFilterTable& Source, TSpeedBtn* Button)
{
    if (busy_) {
        kest::beep();
        return;
    }
    TButtonHeldDown down(Button);
    // The old title and its changed flag are dropped, so that Rebuild takes the log labels and
    // sets the default title for the new source.
    Crosstab.SetTitle(QString());
    Crosstab.TitleChanged = false;
    UpdateDocumentCaption();
    busy_ = true;
    ShowFormOnScreen(*this);
    clearDisplay();
    SetFormBusy(*this, true);
    auto done = qScopeGuard([this] { endBusy(); });
    Logic.CurrentFile.clear();
    SetMinimumCrosstabWidth();
    // Starts at the minimum width; Redisplay sets the final size once the content is known.
    resize(minimumWidth(), height());
    Grid->SetDatasource(nullptr);
    Crosstab.Close();
    TFilterTable& source = Crosstab.SourceDataSet();
    source.Close();
    source.AssignTable(Source);
    // The sort order that came with Source is dropped, and the crosstab's own sorts,
    // sort-or-filter state and visible columns are reset below, so nothing of the previous
    // crosstab carries over.
    source.Sorts.clear();
    if (OpenTableChecked(source)) {
        Crosstab.SetSortOrFilter(false);
        Crosstab.Sorts.clear();
        Crosstab.ClearVisibleColumns();
        Rebuild();
    }
    // The buttons read whether the window is enabled: busy ends first.
    done.dismiss();
    endBusy();
    setButtons();
}

void TCrossTabForm::SetMinimumCrosstabWidth()
{
    // The status bar spans the window: every panel of it and its size grip
    // stay whole, only the message panel gives way.
    StatusPanel->UpdatePanels();
    const TSmartStatusPanel* grip = StatusPanel->GetGripPanel();
    // Panels 480 wide and a grip of 16 give a minimum of 496; without a grip it stays 480.
    FormInfo.MinTrackWidth = StatusPanel->GetPanelsWidth() + (grip != nullptr ? grip->Width() : 0);
    ApplyTrackLimits();
}

void TCrossTabForm::ApplyDefaultListColumns()
{
    // A list read from a file keeps the columns stored in that file, and a closed list has no
    // fields to arrange.
    if (!Logic.IsList() || !Logic.CurrentFile.isEmpty() || !list_.Active()) {
        return;
    }
    // The section is read once per window and kept. Without a registry the kept list is empty,
    // which still counts as read.
    if (!defaultColumns_) {
        QStringList keys;
        if (FormInfo.Registry) {
            FormInfo.Registry->ReadSection(DefaultListColumnsSection, keys);
        }
        defaultColumns_ = keys;
    }
    // An empty list takes the system's default columns.
    QStringList columns = *defaultColumns_;
    ApplyColumnList(columns, list_, fld_ID);
}

void TCrossTabForm::SaveDefaultListColumns()
{
    if (Logic.IsList() && FormInfo.Registry && list_.Active()) {
        SaveColumnWidths(*FormInfo.Registry, list_, DefaultListColumnsSection);
    }
}

// Ends both halves of the state: the form's busy look and the busy_ flag that makes ShowList and
// ShowCrosstab refuse a new request.
void TCrossTabForm::endBusy()
{
    SetFormBusy(*this, false);
    busy_ = false;
}

// Computes the crosstab again from its source table, which must already be set up, and shows it.
// When the build fails the grid is left detached and an error box is shown instead.
void TCrossTabForm::Rebuild()
{
    TButtonHeldDown down(RefreshButton);
    if (!Crosstab.TitleChanged) {
        takeLogLabels(Crosstab.SourceDataSet());
    }
    Crosstab.SetDefaultTitle(QStringLiteral("Crosstab"));
    // Busy first: it notes that the window was enabled, so that ending it
    // enables the window again (disabled first, it would note "disabled").
    SetFormBusy(*this, true);
    setEnabled(false);
    const auto done = qScopeGuard([this] {
        SetFormBusy(*this, false);
        setEnabled(true);
    });
    Grid->SetDatasource(nullptr);
    Crosstab.Close();
    Crosstab.ColumnWidth = 6;
    TFilterTable& source = Crosstab.SourceDataSet();
    // The three fields the crosstab names are made visible in the source before the build. An
    // empty name, or one the source does not have, is passed over.
    for (const QString& name : {Crosstab.ColumnFieldName, Crosstab.RowFieldName, Crosstab.SummaryFieldName}) {
        if (TField* field = name.isEmpty() ? nullptr : source.FindField(name)) {
            field->SetVisible(true);
        }
    }
    if (isHidden()) {
        ShowFormOnScreen(*this);
    }
    TCrosstabFailure failure;
    bool built = false;
    try {
        built = TryBuildCrosstab(Crosstab, &failure);
    } catch (const Exception& e) {
        failure.Caption = QStringLiteral("Cannot Create Crosstab");
        failure.Text = e.Message;
    }
    if (built) {
        Grid->SetDatasource(&DataCross);
        TitlePanel->setCaption(Crosstab.GetTitle());
        Redisplay();
    } else {
        ShowErrorBox(failure);
    }
    // Runs after a failed build too, so the dialog is refilled in either case.
    RefillDataPropertiesFor(this);
}

void TCrossTabForm::Redisplay()
{
    // Refreshing the grid and resizing the window can lead back here; such a nested call returns
    // and leaves the work to the outer one.
    if (redisplaying_) {
        return;
    }
    redisplaying_ = true;
    // The title reads two points larger than the rows, bold while small.
    QFont font = Grid->font();
    // A grid font of 8 points gives a bold title of 10. One of 9 gives 11, which is no longer
    // below the limit and stays regular.
    font.setPointSizeF(font.pointSizeF() + 2);
    font.setBold(font.pointSizeF() < 11);
    TitlePanel->setFont(font);
    TitlePanel->AdjustHeight();
    TButtonHeldDown down(RefreshButton);
    UpdateDocumentCaption();
    bool ready = true;
    // A closed list is opened again here. One that came from a file then needs its stored field
    // list and the log labels applied once more, as LoadViewFile did at first.
    if (Logic.IsList() && !list_.Active()) {
        ready = OpenTableChecked(list_);
        if (ready && FromFile) {
            list_.ApplyFieldList(false);
            takeLogLabels(list_);
        }
    }
    if (ready && View().Active()) {
        if (Grid->Datasource() == nullptr) {
            Grid->SetDatasource(&DataCross);
        }
        Grid->RefreshData();
        // What the window needs besides the grid: a window 520 wide with a grid of 516 has a
        // border of 4.
        const int border = width() - Grid->width();
        const int w = Logic.WindowWidth(FitWidth, border, Grid->GetContentWidth(), width(), View().RecNum() == 0);
        int h = height();
        if (!Logic.IsList()) {
            // The window's height without the grid, plus the content and 10 to spare: 360 - 280 +
            // 200 + 10 = 290. Only a crosstab follows its content's height; a list keeps the one
            // it has.
            h = height() - Grid->height() + Grid->GetContentHeight() + 10;
        }
        ResizeFormOnScreen(*this, QSize(w, h));
    }
    TitlePanel->show();
    Grid->show();
    redisplaying_ = false;
    setButtons();
}

bool TCrossTabForm::LoadViewFile(const QString& FileName, TIniMemo& Memo)
{
    bool loaded = false;
    QString error;
    Logic.CurrentFile = FileName;
    // The view is read and opened before the window is shown: a file that
    // names a table, an index, a range or a field the database cannot give
    // leaves no window behind, only its error.
    try {
        if (Logic.IsList()) {
            FromFile = true;
            tabLog_->Close();
            // Set before the load is tried, so that the handler below can append the reason to it.
            error = QStringLiteral("Corrupt ListView File. ");
            // The table is opened only if the file could be read, and the field list is applied
            // only to an open table.
            loaded = list_.LoadFromIni(Memo, QString(), nullptr, 1) && OpenTableChecked(list_);
            if (loaded) {
                list_.ApplyFieldList(false);
                takeLogLabels(list_);
            }
        } else {
            Crosstab.Close();
            Crosstab.ColumnWidth = 6;
            error = QStringLiteral("Corrupt Crosstab File. ");
            loaded = Crosstab.LoadFromIni(Memo) && Crosstab.Active();
            if (!Crosstab.BuildError.isEmpty()) {
                error += Crosstab.BuildError;
            }
        }
    } catch (const std::exception& e) {
        loaded = false;
        // The program's own exceptions carry a QString message; other standard ones only have
        // what(), whose bytes are read in the local encoding.
        const auto* known = dynamic_cast<const Exception*>(&e);
        error += known != nullptr ? known->Message : QString::fromLocal8Bit(e.what());
    }
    if (!loaded) {
        // The name was taken over before the load, so a failure has to remove it, or the window
        // would count as showing that file.
        Logic.CurrentFile.clear();
        if (list_.Active()) {
            list_.Close();
        }
        ShowMsgBox(QStringLiteral("Cannot Open File"), error + QStringLiteral("\r\r\r") + FileName, mtError, 0, mbOK);
        return false;
    }
    // Loading sets up the view and may mark it changed. A view fresh from its file counts as
    // unchanged, so closing it does not ask to save.
    View().SetViewChanged(false);
    TitlePanel->Changed = false;
    SetFormBusy(*this, true);
    clearDisplay();
    TitlePanel->setCaption(View().GetTitle());
    if (isHidden()) {
        ShowFormOnScreen(*this);
    }
    if (!Logic.IsList()) {
        SetMinimumCrosstabWidth();
    }
    raise();
    Redisplay();
    SetFormBusy(*this, false);
    return true;
}

bool TCrossTabForm::SaveClick(bool SaveAs)
{
    if (Logic.SaveNeedsDialog(SaveAs)) {
        return SaveViewAs();
    }
    return SaveViewFile(Logic.CurrentFile);
}

bool TCrossTabForm::SaveViewAs()
{
    TButtonHeldDown down(saveButton);
    // Created at the first Save As and reused after that; the window is its parent and deletes it.
    if (!SaveDialog) {
        SaveDialog = new TQuorSavedlg(this);
        SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
    }
    TQuorSavedlg& dialog = *SaveDialog;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowTitle(Logic.SaveTitle());
    QStringList filters;
    for (const QString& filter : Logic.SaveFilters()) {
        filters.append(nameFilter(filter));
    }
    dialog.setNameFilters(filters);
    dialog.SetFileExtensions(Logic.FileExtensions());
    dialog.SetFilterIndex(1);
    // The next Save As starts from the view's own file, as its caption
    // names it.
    if (!Logic.CurrentFile.isEmpty()) {
        dialog.selectFile(Logic.CurrentFile);
    }
    if (!dialog.Execute()) {
        return false;
    }
    const QString file = dialog.FileName();
    // The filter chosen in the dialog, not the extension typed, decides whether the view itself is
    // saved or a copy exported.
    const TCrossTabLogic::TSaveTarget target = Logic.SaveTargetFor(dialog.FilterIndex());
    if (target == TCrossTabLogic::stViewFile) {
        return SaveViewFile(file);
    }
    return exportTo(target, file);
}

bool TCrossTabForm::exportTo(TCrossTabLogic::TSaveTarget Target, const QString& FileName)
{
    TWaitCursor wait;
    try {
        if (Target == TCrossTabLogic::stCsv) {
            (void)ExportCSVFile(View(), FileName);
        } else {
            // A view without a title of its own (a search's list) is headed
            // by the title its window shows.
            const QString title = View().GetTitle().isEmpty() ? TitlePanel->caption() : View().GetTitle();
            ShowDetailView(View(), QString(), FileName, paSave, 1, {}, title);
        }
    } catch (const Exception& e) {
        ShowMsgBox(QStringLiteral("Cannot Save"), QStringLiteral("File: ") + FileName + u'\r' + e.Message, mtError, 0,
                   mbOK);
        return false;
    }
    // An export is a copy of what is shown: the view's own file and its
    // unsaved changes stay as they were.
    Logic.Saved(Target, FileName, true);
    return true;
}

bool TCrossTabForm::SaveViewFile(const QString& FileName)
{
    TButtonHeldDown down(saveButton);
    TWaitCursor wait;
    // Checked before anything is written, with the same limit OpenViewFileNamed applies, so a file
    // saved here is not refused for its name later.
    if (!kest::views::ViewFileNameFits(FileName)) {
        ShowMsgBox(QStringLiteral("Cannot Save"),
                   QStringLiteral("The file name is longer than %1 characters:\r").arg(kest::views::MaxViewFileName) +
                       FileName,
                   mtError, 0, mbOK);
        return false;
    }
    // The view is written into a document in memory and the file replaced
    // whole, so a failed write leaves the old file and the changed flags.
    TIniMemo memo;
    memo.SetText(QString());
    try {
        if (Logic.IsList()) {
            list_.SetIniOptions(0);
            if (!list_.SaveToIni(&memo, QString())) {
                return false;
            }
        } else {
            Crosstab.SaveToIni(memo);
        }
        // Written as UTF-8, which is how OpenViewFileNamed decodes it.
        kest::writeFileAtomically(FileName, (memo.Text() + QStringLiteral("\r\n")).toUtf8());
    } catch (const Exception& e) {
        ShowMsgBox(QStringLiteral("Cannot Save"), QStringLiteral("File: ") + FileName + u'\r' + e.Message, mtError, 0,
                   mbOK);
        return false;
    }
    // From here on the file is complete, so the name may be taken over and the changed flags
    // cleared.
    Logic.Saved(TCrossTabLogic::stViewFile, FileName, true);
    View().SetViewChanged(false);
    TitlePanel->Changed = false;
    UpdateDocumentCaption();
    setButtons();
    return true;
}

void TCrossTabForm::RefreshChangedRecords()
{
    // A disabled window is busy with other work and refreshing_ stops a nested call. The changes
    // are left to a later notification.
    if (!isEnabled() || refreshing_ || !Logic.IsList()) {
        return;
    }
    // The notification only marks the change table as stale; it is reopened here, when it is next
    // needed.
    if (changeTableStale_) {
        changeTableStale_ = false;
        tabChange_->Close();
        (void)OpenTableChecked(*tabChange_);
    }
    bool changed = false;
    const QList<int>& changedIDs = kest::currentChanges().ChangedIDs();
    if (list_.Active() && !changedIDs.isEmpty()) {
        refreshing_ = true;
        SetFormRefreshing(*this, true);
        // Only the changed records are looked up in the list. The result says whether the grid has
        // to read again.
        changed = list_.RefreshRecords(changedIDs);
    }
    list_.ClearCountCache();
    // A plain list also reads again when its table changed underneath
    // since the grid last read it, though no request says so.
    if (TPevState::RereadAfterPoll(changed, list_.SortOrFilter(), list_.LastChangeTime, Grid->LastLoadTime())) {
        Grid->RefreshData();
    }
    // True only if the record step above ran, since a call that finds the flag already set has
    // returned at the top. Without that step the buttons are left as they are.
    if (refreshing_) {
        SetFormRefreshing(*this, false);
        refreshing_ = false;
        setButtons();
    }
}

// One code can ask for several actions. They run in the order below: stored state is saved or
// dropped first and the display is brought up to date last, so that it is built from the new
// state.
void TCrossTabForm::WMAppNotify(int Code)
{
    if (!isVisible()) {
        return;
    }
    const int actions = Logic.NotifyActions(Code);
    if (actions & TCrossTabLogic::naRemeasure) {
        Grid->ResetContentWidths();
    }
    // Saving comes before the step further down that forgets the visible columns, so a code asking
    // for both still saves them.
    if (actions & TCrossTabLogic::naSaveVisibleColumns) {
        Crosstab.SaveVisibleColumns();
    }
    if (actions & TCrossTabLogic::naForgetTargets) {
        utils_->ClearTargetCache();
    }
    if (actions & TCrossTabLogic::naReapply) {
        View().Reapply();
    }
    if (actions & TCrossTabLogic::naSaveDefaultWidths) {
        SaveDefaultListColumns();
    }
    if (actions & TCrossTabLogic::naTakeTableChange) {
        if (kest::TShell* shell = kest::currentShell()) {
            View().LastChangeTime = shell->LogTable().LastChangeTime;
        }
    }
    if (actions & TCrossTabLogic::naForgetVisibleColumns) {
        Crosstab.ClearVisibleColumns();
    }
    if (actions & TCrossTabLogic::naApplyRules) {
        TMyAppUtils::ApplyLogFieldVisibility(TabSource());
    }
    if (actions & TCrossTabLogic::naDefaultTitle) {
        Crosstab.SetDefaultTitle(QStringLiteral("Crosstab"));
    }
    // Marked before the refresh step that follows, so when one code asks for both, the change
    // table is reopened within the same call.
    if (actions & TCrossTabLogic::naChangeTableStale) {
        changeTableStale_ = true;
    }
    if (actions & TCrossTabLogic::naRefreshChanged) {
        RefreshChangedRecords();
    }
    bool refresh = (actions & TCrossTabLogic::naRefresh) != 0;
    bool redisplay = (actions & TCrossTabLogic::naRedisplay) != 0;
    // The choice depends on the source table: a view that uses the due date is read again in full,
    // any other is only displayed again.
    if (actions & TCrossTabLogic::naRefreshOrRedisplay) {
        (ViewUsesDueDate(TabSource()) ? refresh : redisplay) = true;
    }
    // Only the strongest request is carried out, because each includes the weaker ones: a code
    // with both refresh and grid reread just refreshes.
    if (refresh) {
        if (Logic.IsList()) {
            (void)list_.RefreshView();
            Redisplay();
        } else {
            // Needs no Redisplay of its own, as Rebuild calls it after a successful build.
            Rebuild();
        }
    } else if (redisplay) {
        Redisplay();
    } else if (actions & TCrossTabLogic::naGridReread) {
        Grid->RefreshData();
    }
}

void TCrossTabForm::ShowProperties(int Page)
{
    // Null for a list, so the dialog is handed a crosstab only when the window shows one.
    TCrosstab* crosstab = Logic.IsList() ? nullptr : &Crosstab;
    ShowDataProperties(this, windowTitle(), View(), 3, Page, programState().DefaultColumnList, crosstab);
}

TCrossTabForm* CreateListWindow()
{
    TWaitCursor wait;
    // The caller must not delete the window: its constructor sets WA_DeleteOnClose, so closing it
    // frees it.
    return new TListViewForm();
}

TCrossTabForm* CreateCrosstabWindow()
{
    TWaitCursor wait;
    return new TCrossTabForm();
}

namespace kest::views {

namespace {

void cannotOpen(const QString& Text, const QString& FileName)
{
    ShowMsgBox(QStringLiteral("Cannot Open File"), Text + QStringLiteral("\r\r\r") + FileName, mtError, 0, mbOK);
}

QWidget* openWith(const std::function<QWidget*(const QString&)>& Opener, const QString& What, const QString& FileName)
{
    // An empty function means that no opener for this kind has been installed; the user gets a
    // message and the caller a null pointer.
    if (!Opener) {
        cannotOpen(What + QStringLiteral(" windows are not available. "), FileName);
        return nullptr;
    }
    return Opener(FileName);
}

} // namespace

// Opens a file in the window its kind needs and returns that window, or null after an error.
// Reports are recognised by name alone and handed on unread; for the rest the content is read
// first, because the kind is judged from name and text together.
QWidget* OpenViewFileNamed(const QString& FileName)
{
    if (!ViewFileNameFits(FileName)) {
        cannotOpen(QStringLiteral("The file name is longer than %1 characters. ").arg(MaxViewFileName), FileName);
        return nullptr;
    }
    if (IsReportFileName(FileName)) {
        return openWith(kest::viewSeams().OpenReportFile, QStringLiteral("Report"), FileName);
    }
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        cannotOpen(QStringLiteral("Cannot read the file. "), FileName);
        return nullptr;
    }
    TIniMemo memo;
    memo.SetText(QString::fromUtf8(file.readAll()));
    const TViewFileKind kind = ViewFileKindOf(FileName, memo);
    if (kind == TViewFileKind::Chart) {
        return openWith(kest::viewSeams().OpenChartFile, QStringLiteral("Chart"), FileName);
    }
    // Any kind other than a crosstab ends up as a list here, as reports and charts have already
    // returned.
    TCrossTabForm* form = kind == TViewFileKind::Crosstab ? CreateCrosstabWindow() : CreateListWindow();
    if (!form->LoadViewFile(FileName, memo)) {
        // LoadViewFile has already shown the error. Closing is what frees the window, which would
        // otherwise stay allocated without being returned to anyone.
        form->close();
        return nullptr;
    }
    return form;
}

} // namespace kest::views

QWidget* OpenViewFile(TSpeedBtn* Button, TFilterTable* /*View*/, int Kind)
{
    // Both lists share one order, and kind indexes each of them, so an entry added to one needs
    // its partner at the same place in the other.
    static const QStringList extensions{QStringLiteral("qkl"), QStringLiteral("qkx"), QStringLiteral("qkc"),
                                        QStringLiteral("qkr")};
    static const QStringList filters{QStringLiteral("Lists (*.qkl)"), QStringLiteral("Crosstabs (*.qkx)"),
                                     QStringLiteral("Charts (*.qkc)"), QStringLiteral("Reports (*.qkr)")};
    // Only the low seven bits count, and the result is held to the four entries: 0x81 gives 1, the
    // crosstabs, and 9 gives 3, the reports.
    const int kind = std::clamp(Kind & 0x7F, 0, 3);
    QString chosen;
    {
        // The inner block ends the button's held-down state and destroys the dialog before the
        // chosen file is opened.
        TButtonHeldDown down(Button);
        QFileDialog dialog;
        dialog.setObjectName(QStringLiteral("OpenDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.at(kind));
        dialog.setDefaultSuffix(extensions.at(kind));
        if (kest::execDialog(dialog) != QDialog::Accepted) {
            return nullptr;
        }
        chosen = dialog.selectedFiles().value(0);
    }
    return kest::views::OpenViewFileNamed(chosen);
}
