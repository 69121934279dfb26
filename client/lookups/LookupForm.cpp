/*
 * Shows and edits the program's lookup tables in one window, with a list of rows on the left and
 * the current row's fields on the right, both over a single dataset, Looktab. OpenTable finds the
 * table's cache, switchTable binds the dataset to it, reloadRows reads the rows and filters them
 * by Show Inactive, and selectKey moves the dataset and the grid together. An unsaved row goes
 * through postPending, which checks and stores it, before the window moves to another row,
 * switches table, changes the filter or sends output. Most paths end in updateState, which derives
 * buttons, menus, titles and field locks from the current state. The moving_ flag is raised while
 * code moves the grid, so that the grid's click handler does not take it for the user.
 */
#include "LookupForm.h"

#include "client/app/AppRoutines.h"
#include "client/app/ClientSeams.h"
#include "client/app/EditUtil.h"
#include "client/app/FormFonts.h"
#include "client/app/FormPlacement.h"
#include "client/app/CommandTable.h"
#include "client/app/LookupTables.h"
#include "client/app/MenuRules.h"
#include "client/app/MenuUtil.h"
#include "client/app/QuorFormSetup.h"
#include "client/app/ClientState.h"
#include "client/app/ReleaseOnClose.h"
#include "client/app/SettingsOnClose.h"
#include "client/app/StartupConfig.h"
#include "client/app/ThemeGlyph.h"
#include "client/app/UserSession.h"
#include "client/app/WindowMessages.h"
#include "client/lookups/LookupOutput.h"
#include "client/lookups/LookupStore.h"
#include "client/lookups/LookupUtil.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/bars/ToolRow.h"
#include "controls/forms/FormButtons.h"
#include "controls/bars/Win97Button.h"
#include "controls/combos/CustomIncCombo.h"
#include "controls/edits/KestDBMemo.h"
#include "controls/forms/TableDetail.h"
#include "controls/grid/FilterDBGrid.h"
#include "controls/grid/GridHeader.h"
#include "controls/grid/MyStringGrid.h"
#include "controls/dialogs/ErrorForm.h"
#include "controls/forms/FormKind.h"
#include "controls/forms/FormList.h"
#include "controls/tabs/IndexTabs.h"
#include "data/settings/IniMemo.h"
#include "data/gui/ControlUtils.h"
#include "data/gui/Rules.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "data/routines/DBIUtils.h"
#include "data/views/FilterTable.h"
#include "data/routines/QuorNotify.h"
#include "platform/db/DBErrors.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Driver.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/dbui/DBCheckBox.h"
#include "platform/dbui/DBComboBox.h"
#include "platform/dbui/DBEdit.h"
#include "platform/dbui/DBMemo.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/Seams.h"
#include "platform/ui/Beep.h"

#include <QCheckBox>
#include <QPointer>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace kest::lookups;
using kest::commands::Cmd;
using kest::commands::TCommandBuilder;

namespace {

// Placement, list font and index bar setting are read under this name in the constructor and
// written under it in the destructor. The two must agree, or a stored setting is not found again.
const QString placementSection = QStringLiteral("LookupAdminView");

// A QPointer turns null by itself when the window is deleted. After a close, Instance() therefore
// gives null and ShowLookupEditor builds a new window instead of using a dangling pointer.
QPointer<TLookupForm>& singleWindow()
{
    static QPointer<TLookupForm> window;
    return window;
}

// The program's own exceptions carry their text as a QString, which is returned untouched. Other
// exceptions have only what(), whose bytes are read in the local 8-bit encoding.
QString messageOf(const std::exception& e)
{
    if (const auto* known = dynamic_cast<const Exception*>(&e)) {
        return known->Message;
    }
    return QString::fromLocal8Bit(e.what());
}

// The cast gives null for an exception that is not an engine error, and that counts as no key
// violation. postPending uses the answer to choose between the duplicate-value message and the
// plain error text.
bool isKeyViolation(const std::exception& e)
{
    const auto* engine = dynamic_cast<const EDBEngineError*>(&e);
    return engine != nullptr && engine->ErrorCode() == kest::db::errc::KeyViolation;
}

} // namespace

// The order of the build steps matters. buildWidgets creates the command builder, the tool panel
// and the grid that buildMenus uses, and the later lines find menu items by their object names, so
// the menus must exist first.
TLookupForm::TLookupForm(QWidget* parent)
    : TQuorForm(parent), Looktab(std::make_unique<TFilterTable>()), DataLookup(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("LookupForm"));
    // An accepted close deletes the form, which is how the destructor comes to run and store the
    // window's settings.
    setAttribute(Qt::WA_DeleteOnClose);
    kest::forms::setFormKind(this, kest::forms::TFormKind::LookupEditor);
    setWindowTitle(QStringLiteral("Table Setup"));
    DataLookup->SetDataSet(Looktab.get());
    // The list reads alphabetically, as people look for a value, on either
    // server.
    Looktab->SetAlphabeticalText(true);
    // The editor keeps the person's password and settings columns (never
    // laid out, never handed to its output) for the user options it runs.
    Looktab->PrivateColumns = true;
    // Typing into a field starts the edit too: the row's key and group as
    // they were are kept for the save checks.
    Looktab->BeforeEdit = [this](TDataSet&) {
        oldKey_ = currentKey();
        oldGroup_ = isPeople() ? Looktab->FieldByName(fld_Perm)->AsString() : QString();
        oldIdentity_ = personIdentity();
    };
    // Both handlers lead to updateState, so commands, titles and locks follow a change of row, of
    // a field or of the edit state, whoever caused it. The destructor empties them before it
    // closes the table.
    DataLookup->OnStateChange = [this](TDataSource&) { updateState(); };
    DataLookup->OnDataChange = [this](TDataSource&, TField*) { updateState(); };
    // On People the Tools menu's Options follows the person's Options button.
    OptionsAllowed = [this] {
        return isPeople() ? personOptionsAllowed() : kest::menus::OptionsEnabled(programState().Permissions.Level());
    };
    buildWidgets();
    buildMenus();
    setupDetailPanel();
    resize(600, 400);
    InitQuorForm(*this, GDlookup);
    // The Show Inactive check box stands beside the tool buttons and goes
    // with them; the status line is the window's own.
    const QPair<const char*, QWidget*> bars[] = {{"ToolBar1", findChild<QWidget*>(QStringLiteral("ToolRow"))},
                                                 {"StatusBar1", statusBar()}};
    for (const auto& [name, bar] : bars) {
        QAction* item = findChild<QAction*>(QLatin1String(name));
        item->setCheckable(true);
        // isHidden() is asked rather than isVisible(), because a child of a window not yet shown
        // is never visible, even if it was not hidden itself.
        item->setChecked(!bar->isHidden());
        // The bar is captured as bar = bar because a structured binding cannot be captured by name
        // alone in C++17.
        connect(item, &QAction::triggered, bar, [item, bar = bar] { bar->setVisible(item->isChecked()); });
    }
    buildTableCommands();
    buildTextMenu();
    // Comes after resize(600, 400), so that the fixed size cannot overwrite a restored one.
    RestoreFormPlacement(*this, FormInfo.Registry, placementSection, true);
    // Without a registry, or without a stored value, the index bar starts hidden. Its two menu
    // items are then set to the same answer, as setting the bar's visibility does not touch them.
    const bool indexButtons =
        FormInfo.Registry != nullptr && FormInfo.Registry->ReadBool(placementSection, QStringLiteral("IndexButtons"), false);
    IndexTabs->setVisible(indexButtons);
    findChild<QAction*>(QStringLiteral("IndexBar1"))->setChecked(indexButtons);
    findChild<QAction*>(QStringLiteral("PopIndexBar1"))->setChecked(indexButtons);
    LoadControlFont(FormInfo.Registry, placementSection, GDlookup);
    CheckBoldMenuItems(GDlookup, boldItems());
    // Set last, so Instance() does not hand out a form whose widgets and menus are still being
    // built.
    singleWindow() = this;
}

// Settings go first, while the grid and index bar can still be asked. The data source handlers are
// then emptied, so that cancelling and closing the table below cannot call updateState on a form
// being taken apart.
TLookupForm::~TLookupForm()
{
    WriteSettingsOnClose([this] {
        SaveFormPlacement(*this, FormInfo.Registry, placementSection, true);
        SaveControlFont(FormInfo.Registry, placementSection, GDlookup);
        if (FormInfo.Registry != nullptr) {
            // isHidden() tells whether the bar itself was switched off. isVisible() would be false
            // for a window already closed and would store the wrong answer.
            FormInfo.Registry->WriteBool(placementSection, QStringLiteral("IndexButtons"), !IndexTabs->isHidden());
        }
    });
    clearDetailPanel();
    DataLookup->OnStateChange = {};
    DataLookup->OnDataChange = {};
    FormInfo.DataSet = nullptr;
    FormInfo.Table = nullptr;
    // The steps run on the table in this order: an edit still open is dropped, then the table is
    // closed. closeEvent has normally settled the edit already, so the first step matters when the
    // form is deleted without being closed.
    ReleaseOnClose({[this] {
                        if (Looktab->State() == dsEdit || Looktab->State() == dsInsert) {
                            Looktab->Cancel();
                        }
                    },
                    [this] { Looktab->Close(); }});
}

// Null while no lookup window exists; callers must be ready to create one.
TLookupForm* TLookupForm::Instance()
{
    return singleWindow().data();
}

void TLookupForm::buildWidgets()
{
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildToolRow(client));

    TitlePanel = new QLabel(client);
    TitlePanel->setObjectName(QStringLiteral("TitlePanel"));
    TitlePanel->setFixedHeight(35);
    TitlePanel->setStyleSheet(QStringLiteral("QLabel { color: white; background: palette(dark); font-weight: bold; "
                                             "font-size: 20px; }"));
    layout->addWidget(TitlePanel);

    auto* body = new QWidget(client);
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(buildListFrame(body));
    bodyLayout->addWidget(buildDetailFrame(body), 1);
    layout->addWidget(body, 1);
    setCentralWidget(client);

    // Carries the search text and the "Saving..." note. It is added as a normal status widget, so
    // a temporary message such as a menu's status tip can cover it for a while.
    StatusText = new QLabel(this);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    ModePanel = new QLabel(this);
    ModePanel->setObjectName(QStringLiteral("ModePanel"));
    ModePanel->setMinimumWidth(76);
    ModePanel->setAlignment(Qt::AlignCenter);
    statusBar()->addWidget(StatusText, 1);
    // A permanent widget is not covered by temporary status messages, so the edit mode stays
    // readable while the pointer moves over the menus.
    statusBar()->addPermanentWidget(ModePanel);
}

QWidget* TLookupForm::buildToolRow(QWidget* client)
{
    // The tool buttons sit on the panel, which orders and sizes them by
    // where they were placed; the check box follows the panel.
    auto* toolRow = new QWidget(client);
    toolRow->setObjectName(QStringLiteral("ToolRow"));
    auto* toolLayout = new QHBoxLayout(toolRow);
    toolLayout->setContentsMargins(0, 0, 4, 0);
    auto* tools = NewToolPanel(toolRow);
    tools->setFixedHeight(28);
    buildToolButtons(tools);
    ShowInactiveCheckBox = new QCheckBox(QStringLiteral("Show Inactive"), toolRow);
    ShowInactiveCheckBox->setObjectName(QStringLiteral("ShowInactiveCheckBox"));
    ShowInactiveCheckBox->setToolTip(QStringLiteral("Shows or hides inactive values"));
    // clicked is sent for the user's own clicks but not for setChecked. Code that sets the box
    // therefore calls ShowInactiveCheckBoxClick itself, and the handler can put the box back
    // without starting itself again.
    connect(ShowInactiveCheckBox, &QCheckBox::clicked, this, [this] { ShowInactiveCheckBoxClick(); });
    toolLayout->addWidget(tools, 1);
    toolLayout->addWidget(ShowInactiveCheckBox);
    FormInfo.ToolPanel = tools;
    return toolRow;
}

QWidget* TLookupForm::buildListFrame(QWidget* body)
{
    auto* frameList = new QWidget(body);
    frameList->setObjectName(QStringLiteral("FrameList"));
    auto* listLayout = new QVBoxLayout(frameList);
    listLayout->setContentsMargins(2, 2, 2, 2);
    SetupFieldButton = new TWin97Button(frameList);
    SetupFieldButton->setObjectName(QStringLiteral("SetupFieldButton"));
    SetupFieldButton->SetCaption(QStringLiteral("Select Table"));
    SetupFieldButton->setToolTip(QStringLiteral("Select Table"));
    SetupFieldButton->setStatusTip(QStringLiteral("Selects a Table to display"));
    SetupFieldButton->setFixedHeight(24);
    SetupFieldButton->OnClick = [this](TWin97Button&) { showChooser(); };
    listLayout->addWidget(SetupFieldButton);
    TablesListBox = new QListWidget(frameList);
    TablesListBox->setObjectName(QStringLiteral("TablesListBox"));
    TablesListBox->setVisible(false);
    QFont bold = TablesListBox->font();
    bold.setBold(true);
    TablesListBox->setFont(bold);
    // Each entry carries its cache as a plain pointer in its user data. An entry without a cache
    // passes an empty name, which OpenTable takes as a request to close the table and offer the
    // choice again.
    connect(TablesListBox, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        auto* cache = static_cast<TQuorTableCache*>(item->data(Qt::UserRole).value<void*>());
        OpenTable(cache != nullptr ? cache->Name() : QString(), QString());
    });
    listLayout->addWidget(TablesListBox);
    // The list moves the table itself only through SelectRow, which asks
    // about unsaved changes and posts them with the save checks.
    GDlookup = new TFilterDBGrid(frameList);
    GDlookup->setObjectName(QStringLiteral("GDlookup"));
    GDlookup->SetOptions(gridRowLines | RowSelect);
    GDlookup->SetSqueezeColumns(false);
    GDlookup->SetGridVisible(true);
    GDlookup->Header()->hide();
    // Key presses reach the grid itself while mouse presses reach its viewport, so the filter is
    // put on both. eventFilter treats the two as the same list.
    GDlookup->InnerGrid()->installEventFilter(this);
    GDlookup->InnerGrid()->viewport()->installEventFilter(this);
    // Clicks raised while moving_ is set come from the code's own moves and are ignored. Otherwise
    // the clicked key is turned into an index in rows_; a key not found there gives a negative
    // index, which SelectRow refuses.
    GDlookup->OnClick = [this](TFilterDBGrid& Grid) {
        if (!moving_) {
            SelectRow(ExactRow(rows_, Grid.CurrentKey(), sameKey()));
        }
    };
    auto* listRow = new QHBoxLayout();
    listRow->setSpacing(0);
    IndexTabs = new TIndexTabs(frameList);
    IndexTabs->setObjectName(QStringLiteral("IndexTabs"));
    IndexTabs->SetFlat(true);
    IndexTabs->SetHotTrack(true);
    IndexTabs->setFixedWidth(24);
    IndexTabs->OnButtonClick = [this](QWidget*, int, const QString& caption) { IndexTabsButtonClick(caption); };
    listRow->addWidget(IndexTabs);
    listRow->addWidget(GDlookup, 1);
    listLayout->addLayout(listRow, 1);
    frameList->setFixedWidth(160);
    return frameList;
}

QWidget* TLookupForm::buildDetailFrame(QWidget* body)
{
    auto* frameDetail = new QWidget(body);
    frameDetail->setObjectName(QStringLiteral("FrameDetail"));
    auto* detailLayout = new QVBoxLayout(frameDetail);
    detailLayout->setContentsMargins(6, 4, 16, 6);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    TableDetail = new TTableDetail(frameDetail);
    TableDetail->setObjectName(QStringLiteral("TableDetail"));
    TableDetail->setFrameShape(QFrame::NoFrame);
    TableDetail->setVisible(false);
    detailLayout->addWidget(TableDetail, 1);
    ShowNotesButton = new TSpeedBtn(this);
    ShowNotesButton->setObjectName(QStringLiteral("ShowNotesButton"));
    ShowNotesButton->SetGlyph(ThemeGlyph(QStringLiteral("document-edit")));
    ShowNotesButton->setToolTip(QStringLiteral("Show Memo Window"));
    ShowNotesButton->setFixedSize(22, 22);
    ShowNotesButton->OnClick = [this](TWin97Button&) { ShowNotesButtonClick(); };
    return frameDetail;
}

void TLookupForm::buildToolButtons(TButtonPanel* Tools)
{
    // The builder keeps the handlers, so each menu item made later runs
    // the same command as its button.
    commands_ = std::make_unique<TCommandBuilder>(*this, Tools);
    TCommandBuilder& build = *commands_;
    Newbutton = build.Button(Cmd::NewRecord, [this] { NewbuttonClick(); });
    EditButton = build.Button(Cmd::EditRecord, [this] { EditButtonClick(); });
    SaveButton = build.Button(Cmd::SaveRecord, [this] { SaveButtonClick(); });
    cancelButton = build.Button(Cmd::CancelRecord, [this] { cancelButtonClick(); });
    cancelButton->SetButtonCaption(QStringLiteral(" Cancel "));
    DeleteButton = build.Button(Cmd::DeleteRecord, [this] { DeleteButtonClick(); });
    DeleteButton->SetButtonCaption(QStringLiteral(" Delete "));
    // A lookup table's own words for its detail and print commands.
    build.Hint(Cmd::ViewDetail, QStringLiteral("Open Detail|Shows the lookup value detail Information"));
    build.Hint(Cmd::Print, QStringLiteral("Print|Prints the details of the selected value"));
    DetailButton = build.Button(Cmd::ViewDetail, [this] { SendViewClick(0); });
    PrintButton = build.Button(Cmd::Print, [this] { SendViewClick(1); });
    ReportButton = build.Own(QStringLiteral("ReportButton"), QStringLiteral("Report"),
                             QStringLiteral("x-office-document"),
                             QStringLiteral("Open Report|Open a Report from the current view"),
                             [this] { ReportButtonClick(); });
    RulesButton = build.Button(Cmd::Rules, [this] { RulesClick(); });
    TableProp1 = build.Own(QStringLiteral("TableProp1"), QStringLiteral("Props"), QStringLiteral("document-properties"),
                           QStringLiteral("Table Properties"), [this] { TableProperties(); });
    // New and Edit stay down while a row is inserted or edited; after a
    // click the three buttons show the state the click left.
    Newbutton->SetGroupIndex(1);
    EditButton->SetGroupIndex(1);
    for (TSpeedBtn* button : {Newbutton, EditButton, SaveButton}) {
        // The new handler keeps a copy of the old one and runs it first. The click may show
        // message boxes and so run events for some time, hence the QPointer: members are touched
        // afterwards only if the form still exists.
        button->OnClick = [this, click = button->OnClick, self = QPointer<TLookupForm>(this)](TWin97Button& Sender) {
            click(Sender);
            if (self) {
                UpdateEditButtons(DataLookup.get(), Newbutton, EditButton, SaveButton);
            }
        };
    }
}

// Needs the builder left by buildToolButtons, since items made without a handler here run the one
// given with the button. The builder is released at the end, so further items from it must be
// added before that.
void TLookupForm::buildMenus()
{
    TCommandBuilder& build = *commands_;
    // A helper for items that have no entry in the command table. The object name matters, as
    // other code finds some of these actions by it.
    auto item = [this](QMenu* menu, const QString& name, const QString& caption, const QKeySequence& key,
                       std::function<void()> action) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, [action = std::move(action)] { action(); });
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    for (Cmd command : {Cmd::NewRecord, Cmd::EditRecord, Cmd::SaveRecord, Cmd::CancelRecord, Cmd::DeleteRecord}) {
        // Inside this loop, item is the new action and hides the helper lambda of the same name.
        QAction* item = build.Item(*file, command);
        if (command == Cmd::CancelRecord) {
            // Kept because updateState gives this item the Esc key while a row is being edited and
            // takes it away again when browsing.
            cancelItem_ = item;
        }
    }
    file->addSeparator();
    build.Item(*file, Cmd::ViewDetail);
    build.Item(*file, Cmd::ViewAllDetail, [this] { ViewAllClick(); })->setObjectName(QStringLiteral("ViewAll1"));
    build.Item(*file, Cmd::PrinterSetup, [this] { PrinterSetup1Click(); });
    build.Item(*file, Cmd::Print);
    build.Item(*file, Cmd::Send, [this] { SendViewClick(2); });
    file->addSeparator();
    build.Item(*file, Cmd::Close, [this] { close(); });

    // The shared commands act on the focused editor (bound by the standard menus).
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("Edit1"));
    build.Item(*edit, Cmd::Undo);
    edit->addSeparator();
    for (Cmd command : {Cmd::Cut, Cmd::Copy, Cmd::Paste}) {
        build.Item(*edit, command);
    }
    edit->addSeparator();
    build.Item(*edit, Cmd::SelectAll);
    // The Edit menu is brought up to date at the moment it opens, because what can be cut or
    // pasted depends on the focused editor at that time.
    connect(edit, &QMenu::aboutToShow, this, [this] { UpdateEditMenu(*this, canEdit_); });
    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("View1"));
    // Flips the check box and then runs its handler by hand, as setChecked sends no click. The
    // handler sets this item's own mark from the box, so the two end up alike.
    showInactive1_ = item(view, QStringLiteral("ShowInactive1"), QStringLiteral("Show In&active"), {}, [this] {
        ShowInactiveCheckBox->setChecked(!ShowInactiveCheckBox->isChecked());
        ShowInactiveCheckBoxClick();
    });
    showInactive1_->setCheckable(true);
    // The bar items are bound to their bars by the common window set-up.
    build.Item(*view, Cmd::ToolBar);
    build.Item(*view, Cmd::StatusBar);
    QAction* indexBar = item(view, QStringLiteral("IndexBar1"), QStringLiteral("&Index Bar"), {}, [this] { IndexBarClick(); });
    indexBar->setCheckable(true);
    indexBar->setStatusTip(QStringLiteral("Shows or hides the letter Index buttons"));
    // Relies on the panel that buildToolRow has already made, found here by its object name.
    findChild<TButtonPanel*>(QStringLiteral("ToolPanel"))->SetBigButtonMenuItem(build.Item(*view, Cmd::LargeButtons));
    build.Item(*view, Cmd::Refresh, [this] { Refresh1Click(); });
    QMenu* format = menuBar()->addMenu(QStringLiteral("F&ormat"));
    format->setObjectName(QStringLiteral("Format1"));
    build.Item(*format, Cmd::Font, [this] { Font1Click(); });
    build.Item(*format, Cmd::BoldFont, [this] { BoldFont1Click(); });
    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("Tools1"));
    build.Item(*tools, Cmd::Report, [this] { ReportButtonClick(); });
    QMenu* admin = menuBar()->addMenu(QStringLiteral("&Admin"));
    admin->setObjectName(QStringLiteral("Admin1"));
    AddWindowAndHelpMenus(*this);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    item(PopupMenu1, QStringLiteral("SelectTable1"), QStringLiteral("Select Table..."), {}, [this] { showChooser(); });
    QAction* popIndexBar =
        item(PopupMenu1, QStringLiteral("PopIndexBar1"), QStringLiteral("Index Bar"), {}, [this] { IndexBarClick(); });
    popIndexBar->setCheckable(true);
    PopupMenu1->addSeparator();
    // The popup's short forms of the record and detail commands, enabled with them.
    const auto popup = [this, &item](const char* Name, const char* Caption, std::function<void()> Run,
                                     bool TLookupCommands::*Enabled) {
        popupCommands_.emplace_back(item(PopupMenu1, QLatin1String(Name), QLatin1String(Caption), {}, std::move(Run)),
                                    Enabled);
    };
    popup("PopNew1", "New ", [this] { NewbuttonClick(); }, &TLookupCommands::New);
    popup("PopEdit1", "Edit", [this] { EditButtonClick(); }, &TLookupCommands::Edit);
    popup("PopSave1", "Save", [this] { SaveButtonClick(); }, &TLookupCommands::Save);
    popup("PopCancel1", "Cancel", [this] { cancelButtonClick(); }, &TLookupCommands::Cancel);
    popup("PopDelete1", "Delete", [this] { DeleteButtonClick(); }, &TLookupCommands::Delete);
    PopupMenu1->addSeparator();
    popup(
        "PopDetail1", "&View Detail...", [this] { SendViewClick(0); }, &TLookupCommands::ValueDetail);
    popup("PopViewAll1", "View All Deta&il...", [this] { ViewAllClick(); }, &TLookupCommands::Detail);
    popup("PopPrint1", "&Print", [this] { SendViewClick(1); }, &TLookupCommands::Detail);
    PopupMenu1->addSeparator();
    item(PopupMenu1, QStringLiteral("PopFont1"), QStringLiteral("Font..."), {}, [this] { Font1Click(); });
    build.Item(*PopupMenu1, Cmd::BoldFont2, [this] { BoldFont1Click(); });
    GDlookup->SetPopupMenu(PopupMenu1);
    // The reference named build points at the object freed here, so this must stay the last use of
    // it.
    commands_.reset();
}

// False while no table is chosen, so callers need no separate test of cache_. The name is compared
// without regard to case.
bool TLookupForm::isPeople() const
{
    return cache_ != nullptr && cache_->Name().compare(tblPeople, Qt::CaseInsensitive) == 0;
}

// Gives an empty name while no table is open, because the field list can be asked only of an open
// dataset.
QString TLookupForm::keyFieldName() const
{
    if (cache_ == nullptr || !Looktab->Active()) {
        return QString();
    }
    return Looktab->Fields(KeyFieldIndex(*cache_))->FieldName();
}

// Keys are compared by the rule of the connected database, so a match found in memory agrees with
// what its index treats as the same key. With the table closed there is no connection to ask, and
// ASCII letters are compared without case.
kest::db::KeyEquality TLookupForm::sameKey() const
{
    return Looktab->Active() ? Looktab->Database()->connection().behaviour().sameKey : kest::db::sameAsciiCaseless;
}

// An empty result means no table, a closed table or a table without rows. For a row being inserted
// it is whatever the key field holds so far, which may also be empty.
QString TLookupForm::currentKey() const
{
    if (cache_ == nullptr || !Looktab->Active() || Looktab->IsEmpty()) {
        return QString();
    }
    return Looktab->Fields(KeyFieldIndex(*cache_))->AsString();
}

bool TLookupForm::ShowInactive() const
{
    return ShowInactiveCheckBox->isChecked();
}

// Reduces the dataset's states to the four the form tells apart. A state other than inactive, edit
// or insert counts as Browse.
TLookupState TLookupForm::State() const
{
    switch (Looktab->State()) {
    case dsInactive:
        return TLookupState::Closed;
    case dsEdit:
        return TLookupState::Edit;
    case dsInsert:
        return TLookupState::Insert;
    default:
        return TLookupState::Browse;
    }
}

// The index is into rows_, the visible list, not into allRows_. It is negative when the current
// key is not in that list, as for a new row not yet stored.
int TLookupForm::CurrentRow() const
{
    return ExactRow(rows_, currentKey(), sameKey());
}

// Matches the name without regard to case. Null is returned for a field that has no editor, so
// callers test the result before setting focus.
QWidget* TLookupForm::FieldEditor(const QString& FieldName) const
{
    for (const auto& [name, editor] : editors_) {
        if (name.compare(FieldName, Qt::CaseInsensitive) == 0) {
            return editor.data();
        }
    }
    return nullptr;
}

// An empty TableName closes the current table and shows the chooser. An unknown name keeps the
// current table and goes to its first row. A known one is opened and placed on Value, or on a new
// row with that key if none matches and the user may edit.
void TLookupForm::OpenTable(const QString& TableName, const QString& Value)
{
    // The value comes from a field the user typed into: blanks around it
    // are no part of a key, nor of the new row's key when it is missing.
    const QString key = Value.trimmed();
    raise();
    // Unsaved changes are stored without a question. If the save is refused the request ends here,
    // and the window stays on the row that needs mending.
    if (!postPending(false)) {
        return;
    }
    TablesListBox->setVisible(false);
    if (TableName.isEmpty()) {
        setWindowTitle(QStringLiteral("Table Setup"));
        SetupFieldButton->SetCaption(QStringLiteral("Select Table"));
        // The field editors are cleared away before the table they show is closed, the same order
        // as in closeEvent and the destructor.
        clearDetailPanel();
        Looktab->Close();
        cache_ = nullptr;
        GDlookup->ClearRows();
        GDlookup->setVisible(false);
        showChooser();
        show();
        return;
    }
    TLabelledCaches tables;
    FillLookupTableList(tables);
    TQuorTableCache* wanted = nullptr;
    for (const auto& [label, cache] : tables) {
        if (cache != nullptr && cache->Name().compare(TableName, Qt::CaseInsensitive) == 0) {
            wanted = cache;
        }
    }
    // People is set up from the Admin menu whether or not the form lists it.
    if (wanted == nullptr && sharedLookupCache() && TableName.compare(tblPeople, Qt::CaseInsensitive) == 0) {
        wanted = sharedLookupCache()->GetTableCache(tblPeople);
    }
    if (wanted == nullptr) {
        if (Looktab->Active()) {
            selectKey(rows_.isEmpty() ? QString() : rows_.first().Key);
        }
        show();
        return;
    }
    // show() follows at once, so the window appears even if nothing further is selected.
    switchTable(wanted);
    show();
    if (key.isEmpty()) {
        selectKey(rows_.isEmpty() ? QString() : rows_.first().Key);
        return;
    }
    // The search covers allRows_, inactive ones included, so a retired value is found rather than
    // offered as new. If it is hidden at present, the result asks for Show Inactive to be turned
    // on; that rebuilds rows_, so it must happen before found.Row is used as an index.
    const TExactFind found = FindExact(allRows_, ShowInactive(), key, sameKey());
    if (found.TurnShowInactive) {
        ShowInactiveCheckBox->setChecked(true);
        ShowInactiveCheckBoxClick();
    }
    if (found.Row >= 0) {
        selectKey(rows_.value(found.Row).Key);
    } else {
        // With no exact match the list first goes to the nearest row, then a new row is started.
        // Asked for " Red " in a table without it, the trimmed key "Red" is written into the new
        // row.
        const int nearest = NearestRow(rows_, key);
        selectKey(nearest >= 0 ? rows_.value(nearest).Key : QString());
        if (canEdit_) {
            NewbuttonClick();
            // NewbuttonClick may return without inserting, and the key must then not be written
            // over the row that is current.
            if (State() == TLookupState::Insert) {
                Looktab->Fields(KeyFieldIndex(*cache_))->SetAsString(key);
            }
        }
    }
    // The key came with the call, so focus goes to the field right after it. This also replaces
    // the focus NewbuttonClick gave to the first editor.
    if (QWidget* description = FieldEditor(Looktab->Fields(KeyFieldIndex(*cache_) + 1)->FieldName())) {
        description->setFocus();
    }
}

// Acts as a toggle once a table is shown: a second press hides the chooser again. With no table in
// the grid the chooser stays, as hiding it would leave nothing to pick from.
void TLookupForm::showChooser()
{
    if (TablesListBox->isVisible() && GDlookup->isVisible()) {
        TablesListBox->setVisible(false);
        updateState();
        return;
    }
    TablesListBox->clear();
    TLabelledCaches tables;
    FillLookupTableList(tables);
    for (const auto& [label, cache] : tables) {
        auto* entry = new QListWidgetItem(label, TablesListBox);
        entry->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(cache)));
        if (cache == cache_) {
            TablesListBox->setCurrentItem(entry);
        }
    }
    // Sorting comes after the entries are filled, and the current entry keeps its mark because it
    // moves along with its item.
    TablesListBox->sortItems();
    TablesListBox->setVisible(true);
    TablesListBox->setFocus();
    updateState();
}

// Expects the caller to have settled unsaved changes, since it may close the table. Choosing the
// table already open does nothing, which keeps its editors and current row.
void TLookupForm::switchTable(TQuorTableCache* Cache)
{
    if (Cache == cache_ && Looktab->Active()) {
        return;
    }
    clearDetailPanel();
    // Several lookup tables can live in one physical table. This must be worked out before cache_
    // is replaced, as it compares the old cache with the new one.
    const bool samePhysical = Looktab->Active() && cache_ != nullptr
                              && cache_->PhysicalName().compare(Cache->PhysicalName(), Qt::CaseInsensitive) == 0;
    cache_ = Cache;
    canEdit_ = CanEditLookupTable(Cache->Name());
    Looktab->TableCache = Cache;
    // Equal values mean the open mode is wrong: ReadOnly true with canEdit_ true, or both false.
    // The table must then be closed and opened again even if it is the same physical one. If
    // neither test applies, it stays open and only the range set below changes.
    if (!samePhysical || Looktab->ReadOnly() == canEdit_) {
        Looktab->Close();
        Looktab->SetDatabaseName(clientState().MainDatabase ? clientState().MainDatabase->DatabaseName()
                                                            : LogDatabaseName);
        Looktab->SetTableName(Cache->PhysicalName());
        Looktab->SetReadOnly(!canEdit_);
        Looktab->Open();
    }
    DataLookup->SetAutoEdit(canEdit_);
    const QString label = Cache->GetTableLabel();
    SetupFieldButton->SetCaption(label);
    TableProp1->setToolTip(label + QStringLiteral(" Table Properties"));
    setWindowTitle(label + QStringLiteral(" Table"));
    // Without a rule control this is null; checkBeforePost then skips the required-field check.
    rules_ = guiState().RuleControl != nullptr ? &guiState().RuleControl->GetRules(*Looktab) : nullptr;
    // People rows are greyed by their user type, the others when retired.
    GDlookup->Display.InactiveFieldName = isPeople() ? QStringLiteral("_User_Type") : fld_Inactive;
    GDlookup->SetDatasource(DataLookup.get());
    GDlookup->setVisible(true);
    buildDetailPanel();
    FormInfo.DataSet = Looktab.get();
    FormInfo.Table = Looktab.get();
    // The range goes on before the rows are reloaded, because reloadRows refreshes the grid from
    // Looktab and should find it already limited.
    setTableRange();
    reloadRows(QString());
    formSize();
}

// Reads the rows from the database again rather than patching the list, so changes by other
// clients appear too. An empty Key selects the first visible row: with "Blue" and "Red" in the
// list, that is "Blue". It does not save anything, so pending changes must be settled first.
void TLookupForm::reloadRows(const QString& Key)
{
    allRows_ = ReadLookupRows(Looktab->DatabaseName(), *cache_);
    rows_ = VisibleRows(allRows_, ShowInactive());
    moving_ = true;
    // The grid is refreshed only while browsing, which leaves a row that is being edited or
    // inserted undisturbed.
    if (State() == TLookupState::Browse) {
        GDlookup->RefreshData();
    }
    moving_ = false;
    selectKey(Key.isEmpty() && !rows_.isEmpty() ? rows_.first().Key : Key);
}

// The dataset moves only if the key is in the visible list and no edit is open. In other cases it
// stays, and the grid is brought back to the dataset's row. That is how a refused move is undone
// on screen.
void TLookupForm::selectKey(const QString& Key)
{
    const int row = ExactRow(rows_, Key, sameKey());
    if (row >= 0 && State() == TLookupState::Browse) {
        (void)LocateLookupRow(*Looktab, *cache_, Key);
    }
    moving_ = true;
    GDlookup->GotoCurrentRecord();
    moving_ = false;
    updateState();
}

// The route for moves made by the user. Indexes outside rows_ are ignored, so callers may pass the
// negative result of a failed search.
void TLookupForm::SelectRow(int Row)
{
    if (cache_ == nullptr || Row < 0 || Row >= rows_.size()) {
        return;
    }
    // The key is copied before saving, because a save reloads rows_ and the same index may then
    // stand for another row.
    const QString key = rows_.at(Row).Key;
    if (!postPending(true)) {
        // The unsaved row stays shown and selected.
        selectKey(currentKey());
        return;
    }
    selectKey(key);
}

// Returns true when no unsaved change is left, be it that there was none, that it was stored or
// that the user dropped it. False means the row is still in edit and the caller must not move,
// close or refilter. Ask decides whether the user is questioned first.
bool TLookupForm::postPending(bool Ask)
{
    const TLookupState state = State();
    if (state != TLookupState::Edit && state != TLookupState::Insert) {
        return true;
    }
    // Brings text still sitting in the field editors into the record, so that the checks and the
    // post see what was typed last.
    Looktab->UpdateRecord();
    if (Ask && !saveRequested_ && !closingSave_) {
        if (isMinimized()) {
            showNormal();
        }
        raise();
        if (ShowMsgBox(QStringLiteral("Confirm Save Changes"), QStringLiteral("Save changes to this record?"),
                       mtConfirmation, 0, mbYes | mbNo)
            != kest::IdYes) {
            // Answering No drops the changes and still returns true, since nothing stands in the
            // way of the move any more.
            Looktab->Cancel();
            reloadRows(currentKey());
            return true;
        }
    }
    saveRequested_ = false;
    if (!checkBeforePost()) {
        return false;
    }
    // Left empty for a new row, which tells afterPost that no key was renamed.
    const QString oldKey = state == TLookupState::Edit ? oldKey_ : QString();
    try {
        PostLookupRow(*Looktab, *cache_);
    } catch (const std::exception& e) {
        // Shown, never swallowed: the row stays in edit for the user to mend.
        if (isKeyViolation(e)) {
            // The checks looked for duplicates just before, but another client can still add the
            // key in between. The database's refusal is therefore reported in the same words as a
            // duplicate found by the checks.
            const TLookupRefusal duplicate = DuplicateValue(currentKey(), cache_->GetTableLabel());
            ShowErrorBox(duplicate.Caption, duplicate.Text, 636);
        } else {
            ShowMsgBox(QStringLiteral("Cannot Save"), messageOf(e), mtError, 0, mbOK);
        }
        updateState();
        return false;
    }
    afterPost(oldKey);
    return true;
}

// Gives seven values in a fixed order, the key first and the inactive flag last, for comparing a
// person before and after an edit. A missing field adds an empty value, so the positions stay
// aligned. Values are trimmed, so blanks at their ends make no difference.
QStringList TLookupForm::personIdentity() const
{
    if (!isPeople() || !Looktab->Active()) {
        return {};
    }
    QStringList values{Looktab->Fields(KeyFieldIndex(*cache_))->AsString().trimmed()};
    for (const QString* name : {&fld_Net_Login, &fld_Email, &fld_Password, &fld_Password_Hash, &fld_Perm}) {
        const TField* field = Looktab->FindField(*name);
        values << (field != nullptr ? field->AsString().trimmed() : QString());
    }
    const TField* flag = Looktab->FindField(fld_Inactive);
    values << QString::number(flag != nullptr ? flag->AsInteger() : 0);
    return values;
}

// Prepares the record as well as checking it: it may trim the key, write the table name, repair
// the ADMIN group and fill empty flags. On false the user has already been told why, so callers
// show no message of their own.
bool TLookupForm::checkBeforePost()
{
    const int keyIndex = KeyFieldIndex(*cache_);
    TField* key = Looktab->Fields(keyIndex);
    // Blanks around a typed key are no part of it. A key stored with them
    // (an upload, an older site) and left as it is stays as stored: the
    // requests, notes and rights that name it name it so, and the request
    // fields find it by the word without its blanks.
    const bool keptAsStored = State() == TLookupState::Edit && key->AsString() == oldKey_;
    // If "Red " is stored with its blank and the key is not touched, it stays as it is. A newly
    // typed " Red " is saved as "Red".
    if (const QString typed = key->AsString(); !keptAsStored && typed != typed.trimmed()) {
        key->SetAsString(typed.trimmed());
    }
    // In a shared physical table the first field says which lookup table a row belongs to. Without
    // it the row would not be counted to this one.
    if (cache_->InShared()) {
        Looktab->Fields(0)->SetAsString(cache_->Name());
    }
    TLookupSave save;
    save.Key = key->AsString();
    save.KeyLabel = key->DisplayLabel();
    save.TableLabel = cache_->GetTableLabel();
    save.IsPeople = isPeople();
    // Empty for a new row, so none of the stored rows is taken for the row itself and each one
    // counts in the duplicate check.
    save.OldKey = State() == TLookupState::Insert ? QString() : oldKey_;
    TField* perm = isPeople() ? Looktab->FindField(fld_Perm) : nullptr;
    if (perm != nullptr) {
        save.Group = perm->AsString();
        save.GroupLabel = perm->DisplayLabel();
        save.OldGroup = oldGroup_;
        save.IdentityChanged = personIdentity() != oldIdentity_;
    }
    save.UserLevel = programState().Permissions.Level();
    save.SameKey = sameKey();
    // Rows read now: another client may have added the key since the list
    // was read. The row itself is the one stored with the old key as it is
    // spelt, blanks and all; a row the index keeps apart from it is another.
    bool self = false;
    // With an old key of "Red" and stored rows "Red" and "red", the first is the row itself and
    // "red" goes into Others. Once the row has been found, a further exact match also counts as
    // another row.
    for (const TLookupRow& row : ReadLookupRows(Looktab->DatabaseName(), *cache_)) {
        if (!self && !save.OldKey.isEmpty() && row.Key == save.OldKey) {
            self = true;
        } else {
            save.Others.append(row);
        }
    }
    // Shows the message, refreshes the commands and returns false, so a check can end the save in
    // one statement. A duplicate gets the error box postPending uses for the same case.
    const auto refuse = [this](const TLookupRefusal& refusal) {
        if (refusal.Caption == QLatin1String("Duplicate Value")) {
            ShowErrorBox(refusal.Caption, refusal.Text, 636);
        } else {
            ShowMsgBox(refusal.Caption, refusal.Text, mtError, 0, mbOK);
        }
        updateState();
        return false;
    };
    if (const TLookupRefusal refusal = CheckSave(save); refusal.Refused()) {
        return refuse(refusal);
    }
    if (rules_ != nullptr) {
        StatusText->setText(QStringLiteral("Saving..."));
        // Gives the editor of a required field left empty, or null if none is. Focus is set before
        // the message, so the user can type there once it is closed.
        QWidget* missing = rules_->FindMissingRequired(*Looktab);
        StatusText->clear();
        if (missing != nullptr) {
            missing->setFocus();
            ShowMsgBox(QStringLiteral("Required Field"), rules_->GetRequiredMessage(), mtError, 0, mbOK);
            return false;
        }
    }
    if (perm != nullptr) {
        // An empty result means nothing needs repair. It runs after the checks that can refuse the
        // save, so the group is not altered for a save that will not happen.
        const QString repaired = AdminGroupRepair(save.Key, save.Group);
        if (!repaired.isEmpty()) {
            ShowMsgBox(QStringLiteral("Repairing Admin Access"),
                       QStringLiteral("ADMIN user must have system access. Reseting access."), mtError, 0, mbOK);
            perm->SetAsString(repaired);
        }
    }
    // Empty flags are stored as 0 instead of null. A check box the user never touched on a new row
    // is saved as "not set", while fields of other kinds keep their null.
    for (int i = 0; i < Looktab->FieldCount(); ++i) {
        TField* field = Looktab->Fields(i);
        if (field->FieldKind() != fkData || !field->IsNull()) {
            continue;
        }
        if (field->FieldName().compare(fld_Inactive, Qt::CaseInsensitive) == 0 || field->DataType() == ftBoolean) {
            field->SetAsInteger(0);
        }
    }
    return true;
}

// OldKey is the key before an edit and is empty after an insert. The rows are reloaded first,
// which puts the dataset back on the saved row; LoadUserSession below reads from that row.
void TLookupForm::afterPost(const QString& OldKey)
{
    insertedNew_ = false;
    const QString key = currentKey();
    reloadRows(key);
    if (isPeople()) {
        // The row's own key as the index compares it: a person the index
        // keeps apart from the user (another letter beyond ASCII, an
        // invisible character) is someone else.
        const kest::db::KeyEquality same = sameKey();
        if (!OldKey.isEmpty() && !same(OldKey, key) && notifyState().Notifications != nullptr
            && programState().SystemSettings) {
            // Rules name people by user ID: everyone reloads them.
            notifyState().Notifications->BumpUpdated(*programState().SystemSettings);
        }
        // The signed-in user is still known by the ID from before the edit, so the old key is
        // compared. If "JO" is signed in and renames herself "JOAN", "JO" still matches and the
        // session is loaded from the renamed row.
        if (same(OldKey.isEmpty() ? key : OldKey, programState().LoginInfo.UserID)) {
            LoadUserSession(*Looktab);
            if (optionsChanged_) {
                // Cleared before the reload, so one change of options leads to one reload of the
                // main window's tabs.
                optionsChanged_ = false;
                if (const auto& reload = kest::clientSeams().ReloadMainWindowTabs; reload && clientState().PevForm) {
                    reload(clientState().PevForm.data());
                }
            }
        }
    }
    // Views that are open may show values from this table, so they are told to refresh after a
    // save in it.
    if (cache_->Name().compare(tblTarget, Qt::CaseInsensitive) == 0) {
        BroadcastToViews(this, anTargets, 0);
        if (clientState().ProbForm) {
            SendAppNotify(clientState().ProbForm.data(), anRefreshRecord, 0);
        }
    }
}

// Stores pending changes without asking and gives up if that is refused, leaving the user on the
// row at fault.
void TLookupForm::NewbuttonClick()
{
    if (cache_ == nullptr || !canEdit_ || !postPending(false)) {
        return;
    }
    // A new row has no earlier values. With the identity list empty, a new person's seven values
    // differ from it, so checkBeforePost sees the identity as changed.
    oldKey_.clear();
    oldGroup_.clear();
    oldIdentity_.clear();
    insertedNew_ = true;
    Looktab->Insert();
    // Written at once as well as before the post, so the new row belongs to this table while it is
    // still being filled in.
    if (cache_->InShared()) {
        Looktab->Fields(0)->SetAsString(cache_->Name());
    }
    if (TField* flag = Looktab->FindField(fld_Inactive)) {
        flag->SetAsInteger(0);
    }
    if (isPeople()) {
        Looktab->FieldByName(fld_Perm)->SetAsString(QStringLiteral("User"));
    }
    updateState();
    if (!editors_.isEmpty() && editors_.first().second) {
        editors_.first().second->setFocus();
    }
}

// Starting the edit runs the BeforeEdit handler, which keeps the key, group and identity for the
// save checks.
void TLookupForm::EditButtonClick()
{
    if (cache_ == nullptr || !canEdit_ || State() != TLookupState::Browse || Looktab->IsEmpty()) {
        return;
    }
    Looktab->Edit();
    updateState();
}

// Returns whether the record is now stored or had nothing to store. While saveRequested_ is set, a
// postPending(true) reached on the way does not ask about saving.
bool TLookupForm::SaveButtonClick()
{
    saveRequested_ = true;
    const bool saved = postPending(false);
    // postPending returns early when nothing is in edit and then leaves the flag set. Cleared
    // here, it cannot silence the question at the next change of row.
    saveRequested_ = false;
    return saved;
}

void TLookupForm::cancelButtonClick()
{
    const TLookupState state = State();
    if (state != TLookupState::Edit && state != TLookupState::Insert) {
        return;
    }
    if (ShowMsgBox(QStringLiteral("Confirm Cancel Changes"), QStringLiteral("Cancel changes to this record?"),
                   mtConfirmation, 0, mbYes | mbNo)
        != kest::IdYes) {
        return;
    }
    Looktab->Cancel();
    insertedNew_ = false;
    // After an edit this goes back to the same row. After an insert oldKey_ is empty, so the first
    // row is selected.
    reloadRows(oldKey_);
}

// DeleteOffer picks one of three courses from the kind of table, the key and the inactive flag:
// refuse, delete after a question, or offer to make the row inactive instead.
void TLookupForm::DeleteButtonClick()
{
    if (cache_ == nullptr || !canEdit_ || State() != TLookupState::Browse || Looktab->IsEmpty()) {
        return;
    }
    const QString key = currentKey();
    TField* flag = Looktab->FindField(fld_Inactive);
    const int row = CurrentRow();
    const TDeleteOffer offer = DeleteOffer(isPeople(), key, flag != nullptr, flag != nullptr && flag->AsInteger() != 0);
    // A person whose group stands above the user's level cannot be removed by that user. The
    // refuse case is left out here because it has a message of its own below.
    if (offer != TDeleteOffer::Refuse && isPeople()
        && PersonAboveLevel(Looktab->FieldByName(fld_Perm)->AsString(), programState().Permissions.Level())) {
        const TLookupRefusal refusal = PersonAboveUser(key);
        ShowMsgBox(refusal.Caption, refusal.Text, mtError, 0, mbOK);
        return;
    }
    try {
        switch (offer) {
        case TDeleteOffer::Refuse:
            ShowMsgBox(QStringLiteral("Cannot Delete"), QStringLiteral("Cannot delete ADMIN user. Aborting delete."),
                       mtError, 0, mbOK);
            return;
        case TDeleteOffer::PlainDelete:
            if (ShowMsgBox(QStringLiteral("Confirm Delete Record"),
                           QStringLiteral("Are you sure you want to delete this record?"), mtConfirmation, 0,
                           mbYes | mbNo)
                == kest::IdYes) {
                DeleteLookupRow(*Looktab, *cache_);
                // rows_ still holds the list from before the delete. With row 2 deleted, row 3 is
                // selected next; if 2 was the last, row 1 is; if there was no other row, the
                // default value's empty key is passed on.
                reloadRows(rows_.value(row + 1, rows_.value(row - 1)).Key);
            }
            return;
        case TDeleteOffer::InactiveOrDelete: {
            bool checked = false;
            const int answer = ShowConfirmBox(
                QStringLiteral("Confirm Delete Record"),
                QStringLiteral("You can make the current record inactive\ror permanently delete it losing this "
                               "information.\r\rIt is recommended that you make the record inactive."),
                QStringLiteral("Make Inactive"), QStringLiteral("Delete"), QString(), 0, checked, 0);
            // Yes stands for the first button, Make Inactive, and No for the second, Delete.
            // Another answer changes nothing.
            if (answer == kest::IdYes) {
                // Making a row inactive is an ordinary edit and save, so it passes the same checks
                // as one made by hand. The flag can be written only once the edit has begun.
                EditButtonClick();
                flag->SetAsInteger(1);
                SaveButtonClick();
            } else if (answer == kest::IdNo) {
                DeleteLookupRow(*Looktab, *cache_);
                reloadRows(rows_.value(row + 1, rows_.value(row - 1)).Key);
            }
            return;
        }
        }
    } catch (const std::exception& e) {
        ShowMsgBox(QStringLiteral("Cannot Delete"), messageOf(e), mtError, 0, mbOK);
        // The rows are read again after a failure, so the list shows what is really stored, with
        // the same key selected if it is still there.
        reloadRows(key);
    }
}

// Also called by code that has just set the box. It ends on the first visible row because
// reloadRows gets an empty key, so callers that want a certain row select it afterwards.
void TLookupForm::ShowInactiveCheckBoxClick()
{
    if (!Looktab->Active()) {
        return;
    }
    // Read before saving, so the user's choice is held apart from anything that happens during the
    // save.
    const bool wanted = ShowInactiveCheckBox->isChecked();
    if (!postPending(false)) {
        // The filter stays as it was while the row is still in edit.
        ShowInactiveCheckBox->setChecked(!wanted);
        return;
    }
    showInactive1_->setChecked(wanted);
    setTableRange();
    reloadRows(QString());
    formSize();
}

// Takes one character from the list: Enter closes the window, Esc clears the search and returns to
// the first row, Backspace shortens the text and other characters extend it.
void TLookupForm::GDLookupKeyPress(QChar Key)
{
    if (cache_ == nullptr) {
        return;
    }
    if (Key == QChar(u'\r')) {
        close();
        return;
    }
    TLookupSearchText::TOutcome outcome;
    if (Key == QChar(0x1B)) {
        search_.Clear();
        selectKey(rows_.isEmpty() ? QString() : rows_.first().Key);
        StatusText->clear();
        return;
    }
    outcome = Key == QChar(u'\b') ? search_.Backspace() : search_.Type(Key);
    StatusText->setText(search_.StatusLine());
    if (outcome.Beep) {
        kest::beep();
    }
    // The search runs only when the text object asks for it, so a key that is merely answered with
    // a beep does not move the list.
    if (outcome.Search) {
        exactSearch(search_.Text());
    }
}

// Starts afresh from the letter on the button, dropping text typed earlier. If no row fits the
// letter, the selection stays. The move goes through SelectRow, so unsaved changes are asked
// about.
void TLookupForm::IndexTabsButtonClick(const QString& Caption)
{
    if (cache_ == nullptr) {
        return;
    }
    GDlookup->SetFocus();
    search_.Clear();
    StatusText->clear();
    const int row = TypedRow(rows_, Caption.toUpper());
    if (row >= 0) {
        SelectRow(row);
    }
}

void TLookupForm::IndexBarClick()
{
    // Tests isHidden(), the bar's own setting, and both menu items are then set from the result,
    // as the bar can be switched from either one.
    const bool show = IndexTabs->isHidden();
    IndexTabs->setVisible(show);
    findChild<QAction*>(QStringLiteral("IndexBar1"))->setChecked(show);
    findChild<QAction*>(QStringLiteral("PopIndexBar1"))->setChecked(show);
    // 24 is the fixed width buildListFrame gives the index bar, so the button's margin follows the
    // bar.
    SetupFieldButton->SetMargin(show ? 24 : 2);
    formSize();
}

// Tries an exact match among all rows first, turning on Show Inactive if the match is hidden.
// Failing that, it goes to the row that suits the text typed so far.
void TLookupForm::exactSearch(const QString& Text)
{
    const TExactFind found = FindExact(allRows_, ShowInactive(), Text, sameKey());
    if (found.TurnShowInactive) {
        ShowInactiveCheckBox->setChecked(true);
        ShowInactiveCheckBoxClick();
    }
    if (found.Row >= 0) {
        SelectRow(found.Row);
        return;
    }
    // Keys are compared rather than indexes, because a move can save a record and so rebuild
    // rows_.
    const QString before = currentKey();
    const int typed = TypedRow(rows_, Text);
    if (typed >= 0) {
        SelectRow(typed);
    }
    const QString after = currentKey();
    // An unmoved selection is not yet a miss: on "Red", typing "Re" rightly stays there.
    // DropAfterMiss is given the current key and decides; the beep and the new status text follow
    // only if it says so.
    if (after == before && search_.DropAfterMiss(after)) {
        kest::beep();
        StatusText->setText(search_.StatusLine());
    }
}

// An empty Key stands for the whole table, as ViewAllClick uses it. Errors are left to the
// callers, which show them.
void TLookupForm::outputToView(TFilterTable& Source, const QString& Key, int Action, const QString& Caption)
{
    if (cache_ == nullptr) {
        return;
    }
    TLookupOutput output;
    output.Key = Key;
    output.WithInactive = ShowInactive();
    output.Action = Action;
    output.Caption = Caption;
    ShowLookupRows(Source, *cache_, rules_, output);
}

// Action is 0 for viewing the detail, 1 for printing and 2 for sending, as the buttons and menu
// items pass it.
void TLookupForm::SendViewClick(int Action)
{
    if (cache_ == nullptr || !Looktab->Active() || Looktab->IsEmpty() || !postPending(false)) {
        return;
    }
    // Read after the pending save, which may have changed the key.
    const QString key = currentKey();
    TField* keyField = Looktab->Fields(KeyFieldIndex(*cache_));
    try {
        outputToView(*Looktab, key, Action, keyField->DisplayLabel() + QStringLiteral(": ") + key);
    } catch (const std::exception& e) {
        ShowMsgBox(QStringLiteral("Cannot Show Detail"), messageOf(e), mtError, 0, mbOK);
    }
}

void TLookupForm::ViewAllClick()
{
    // Unlike SendViewClick this does not ask for a current row, so an empty table can be shown
    // too.
    if (cache_ == nullptr || !Looktab->Active() || !postPending(false)) {
        return;
    }
    const QString label = cache_->GetTableLabel();
    try {
        outputToView(*Looktab, QString(), 0, AllValuesTitle(ShowInactive(), label));
    } catch (const std::exception& e) {
        ShowMsgBox(QStringLiteral("Cannot Show Detail"), messageOf(e), mtError, 0, mbOK);
    }
}

// On the ADMIN person's stored row the key, group and inactive flag are locked, while the
// remaining fields stay open to those who may edit. A row being inserted is exempt, or typing that
// name as a new key would lock the fields halfway.
void TLookupForm::protectAdminFields()
{
    const bool protect = isPeople() && Looktab->Active() && IsAdminUser(currentKey())
                         && State() != TLookupState::Insert;
    for (const auto& [name, editor] : editors_) {
        if (editor.isNull()) {
            continue;
        }
        const bool keyField = name.compare(keyFieldName(), Qt::CaseInsensitive) == 0;
        const bool guarded = keyField || name.compare(fld_Perm, Qt::CaseInsensitive) == 0
                             || name.compare(fld_Inactive, Qt::CaseInsensitive) == 0;
        if (auto* control = dynamic_cast<TDBControl*>(editor.data())) {
            // For a user who may edit, the group is read-only on the ADMIN row and open on other
            // rows. For one who may not, each field is read-only.
            control->SetReadOnly(!canEdit_ || (protect && guarded));
            SetControlEditColour(editor.data());
        }
        if (auto* combo = qobject_cast<TCustomIncCombo*>(editor.data())) {
            // A combo paints with a colour of its own, which its list
            // follows: the group shows in the colour of the fields around it.
            combo->SetColor(GetControlColor(combo));
        }
        if (name.compare(fld_Inactive, Qt::CaseInsensitive) == 0) {
            editor->setEnabled(canEdit_ && !protect);
        }
    }
}

// Derives the look of the window from the current state and keeps nothing between calls, so it may
// be called at any time after the widgets and menus exist. It runs on data and state changes, so a
// step here that altered the dataset would set it off again.
void TLookupForm::updateState()
{
    const TLookupState state = State();
    const bool chooser = TablesListBox->isVisible();
    const bool admin = isPeople() && IsAdminUser(currentKey()) && state != TLookupState::Insert;
    // The rules for what is allowed are kept in LookupCommands; the lines below only carry its
    // answers to buttons and menus. An open chooser is passed in as the list not being shown.
    const TLookupCommands c =
        LookupCommands(!chooser, canEdit_, admin, state, Looktab != nullptr && !Looktab->IsEmpty());
    const std::pair<Cmd, bool> decisions[] = {
        {Cmd::NewRecord, c.New},        {Cmd::EditRecord, c.Edit},     {Cmd::SaveRecord, c.Save},
        {Cmd::CancelRecord, c.Cancel},  {Cmd::DeleteRecord, c.Delete}, {Cmd::ViewDetail, c.ValueDetail},
        {Cmd::ViewAllDetail, c.Detail}, {Cmd::Print, c.Detail},        {Cmd::Send, c.Detail},
        {Cmd::Report, c.Report},        {Cmd::Rules, c.Rules}};
    // decided holds the commands ruled on here, and on the ones among them to enable.
    std::set<Cmd> decided;
    std::set<Cmd> on;
    for (const auto& [command, enabled] : decisions) {
        decided.insert(command);
        if (enabled) {
            on.insert(command);
        }
    }
    // The Print button prints a value only where one can be printed; its
    // item follows the detail commands.
    kest::commands::EnableCommands(*this, decided, on, {Cmd::Print});
    PrintButton->setEnabled(c.Print);
    UpdateEditButtons(DataLookup.get(), Newbutton, EditButton, SaveButton);
    for (const auto& [item, command] : popupCommands_) {
        // Reads the member that buildMenus stored with the item, so the popup agrees with the main
        // menu and the buttons.
        item->setEnabled(c.*command);
    }
    ShowInactiveCheckBox->setEnabled(c.ShowInactive);
    showInactive1_->setEnabled(c.ShowInactive);
    // Esc is Cancel's key while a value is edited or added; browsing, it
    // belongs to the list, where it starts the search again.
    const bool editing = state == TLookupState::Edit || state == TLookupState::Insert;
    cancelItem_->setShortcut(editing ? QKeySequence(Qt::Key_Escape) : QKeySequence());
    ReportButton->setEnabled(c.Report);
    updateTablePropertiesCommands();
    const QString title = TitleText(state, currentKey());
    TitlePanel->setText(QStringLiteral(" ") + title);
    ModePanel->setText(state == TLookupState::Closed ? QString() : ModeText(state));
    if (cache_ != nullptr) {
        setWindowTitle(FormCaption(title, cache_->GetTableLabel()));
    }
    EnableAdminMenus(this, !chooser);
    protectAdminFields();
    UpdateOptionsButton();
}

// Returning true keeps an event from the grid. Search keys are handled that way, while keys
// without text, such as the arrows, fall through and move the grid as usual.
bool TLookupForm::eventFilter(QObject* watched, QEvent* event)
{
    const bool list = GDlookup != nullptr && (watched == GDlookup->InnerGrid() || watched == GDlookup->InnerGrid()->viewport());
    if (watched == MemoControl.data() && event->type() == QEvent::MouseButtonDblClick) {
        ShowNotesButtonClick();
        return true;
    }
    if (list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (key->key() == Qt::Key_Backspace) {
            GDLookupKeyPress(QChar(u'\b'));
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            GDLookupKeyPress(QChar(0x1B));
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            GDLookupKeyPress(QChar(u'\r'));
            return true;
        }
        // Invisible characters (a zero-width space, a soft hyphen) are part
        // of keys too: typed, they are searched for like letters.
        if (text.size() == 1 && (text.at(0).isPrint() || text.at(0).category() == QChar::Other_Format)) {
            GDLookupKeyPress(text.at(0));
            return true;
        }
    }
    // A click ends the current search but is not swallowed, so the grid still selects the row
    // under the pointer.
    if (list && event->type() == QEvent::MouseButtonPress) {
        search_.Clear();
        StatusText->clear();
    }
    if (watched == TableDetail && event->type() == QEvent::Resize) {
        // Before the panel's own handling, which lays the rows out again.
        fitFieldColumn(static_cast<QResizeEvent*>(event)->size().width());
    }
    return TQuorForm::eventFilter(watched, event);
}

// Settles unsaved changes before the window may go. Ignoring the event keeps the window open,
// which happens when the user backs out or the save is refused.
void TLookupForm::closeEvent(QCloseEvent* event)
{
    search_.Clear();
    StatusText->clear();
    const TLookupState state = State();
    if (state == TLookupState::Edit || state == TLookupState::Insert) {
        // Fetches text still in the editors, so the key tested next is the one actually typed.
        Looktab->UpdateRecord();
        // A new row without a key holds nothing that could be saved, so it is dropped without a
        // question.
        if (state == TLookupState::Insert && currentKey().isEmpty()) {
            Looktab->Cancel();
        } else {
            const int answer = ConfirmSaveChanges(true, cache_->GetTableLabel(), currentKey(), true);
            if (answer == kest::IdYes) {
                // The user has just agreed to save, so the flag keeps postPending from asking a
                // second time should it be reached again during the save. It is cleared whether or
                // not the save succeeds.
                closingSave_ = true;
                const bool saved = postPending(false);
                closingSave_ = false;
                if (!saved) {
                    event->ignore();
                    return;
                }
            } else if (answer == kest::IdNo) {
                Looktab->Cancel();
            } else {
                event->ignore();
                return;
            }
        }
    }
    // Reached only once the close is certain, as it takes away the editors and the open table the
    // user would otherwise go on working with.
    clearDetailPanel();
    Looktab->Close();
    TQuorForm::closeEvent(event);
}

// Uses the one open window or makes a new one. The new form has no parent and is owned by nobody
// here: it deletes itself when closed.
void ShowLookupEditor(const QString& TableName, QWidget* Button, const QString& Value)
{
    Q_UNUSED(Button);
    TLookupForm* editor = TLookupForm::Instance();
    if (editor == nullptr) {
        editor = new TLookupForm();
    }
    editor->OpenTable(TableName, Value);
}

// Registers the editor as a function in the client's seams, so other code can open it by table
// name and value without knowing this form. It must run before the first such request.
void InstallLookupEditor()
{
    kest::changeClientSeams().OpenLookupEditor = [](const QString& TableName, const QString& Value) {
        ShowLookupEditor(TableName, nullptr, Value);
    };
}
