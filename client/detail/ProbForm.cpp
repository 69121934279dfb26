/*
 * Builds the work-request detail window and brings it up on the requested record. The constructor
 * makes widgets and menus, then FormCreate restores the placement, opens the tables, loads rules
 * and form panel, hooks the data events and moves to the request. The header and most page editors
 * read through DataLog; notes and attachments sit in detail tables that follow it by ID. Ready
 * turns true only at the end of that sequence. The destructor clears it first, saves the settings
 * while the widgets still exist, then unhooks the events before the tables close.
 */
#include "ProbCustomize.h"
#include "ProbForm.h"
#include "ProbNotes.h"
#include "ProbSatellites.h"
#include "ProbSearch.h"

#include "client/app/ChangeReader.h"
#include "client/app/ReleaseOnClose.h"
#include "client/app/ThemeGlyph.h"

#include "client/app/AppRoutines.h"
#include "client/app/CommandTable.h"
#include "client/app/EditUtil.h"
#include "client/app/FormBusy.h"
#include "client/app/FormPlacement.h"
#include "client/app/MenuUtil.h"
#include "client/app/QuorFormSetup.h"
#include "client/app/ShellState.h"
#include "client/app/ClientState.h"
#include "client/app/WindowMessages.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/bars/QuorStatus.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/bars/ToolRow.h"
#include "controls/combos/KestComboEdit.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/edits/KestDBMemo.h"
#include "controls/edits/QuorDBText.h"
#include "controls/edits/QuorEdit.h"
#include "controls/forms/FormButtons.h"
#include "controls/forms/FormKind.h"
#include "controls/forms/QuorFormPanel.h"
#include "controls/forms/FormList.h"
#include "controls/tabs/ExtPageControl.h"
#include "client/admin/RulesCommands.h"
#include "client/app/SettingsOnClose.h"
#include "data/gui/FormFieldMapper.h"
#include "data/gui/Rules.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "data/tables/TableMapper.h"
#include "data/routines/AppUtils.h"
#include "data/routines/CheckedOpen.h"
#include "platform/db/Field.h"
#include "platform/sys/Seams.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace kest::detail;

namespace {

// Settings section shared by the destructor, which writes, and FormCreate, which reads; a
// different name in one of them would lose the saved state.
const QString Section = QStringLiteral("DetailView");

// A button of the window's own: the member it fills, its name, caption,
// icon and (on the tool bar) hint.
struct OwnButton {
    // Refers to the form's own pointer member, so make() can fill it although it is const and the
    // entry itself is a temporary.
    TSpeedBtn*& button;
    const char* name;
    const char* caption;
    const char* icon;
    // Stays null for the buttons beside the pages, where it is not read.
    const char* hint = nullptr;

    // The button, made on Parent with its name and icon.
    TSpeedBtn* make(QWidget& parent) const
    {
        button = new TSpeedBtn(&parent);
        button->setObjectName(QLatin1String(name));
        button->SetGlyph(ThemeGlyph(QLatin1String(icon)));
        return button;
    }
};

// A labelled data edit: the caption above, the edit below.
template <class Edit>
Edit* labelled(QGridLayout* grid, int column, const QString& name, const QString& caption, int stretch = 0)
{
    // Label and edit start without a parent; they get one when the finished grid is added to the
    // layout of LogPanel.
    auto* label = new QLabel(caption);
    label->setObjectName(name + QStringLiteral("Label"));
    auto* edit = new Edit;
    edit->setObjectName(name);
    edit->SetDisplayLabel(label);
    grid->addWidget(label, 0, column);
    grid->addWidget(edit, 1, column);
    grid->setColumnStretch(column, stretch);
    return edit;
}

// The top line of a page: author and date, read-only.
QHBoxLayout* authorLine(QWidget* page, TDataSource* source, const QString& authorName, const QString& authorField,
                        const QString& dateName, const QString& dateField)
{
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    auto* author = new TKestDBEdit(page);
    author->setObjectName(authorName);
    author->SetDataSource(source);
    author->SetDataField(authorField);
    // Author and date are shown here but never typed, hence both editors are read-only.
    author->SetReadOnly(true);
    author->setFixedWidth(127);
    auto* date = new TKestDBEdit(page);
    date->setObjectName(dateName);
    date->SetDataSource(source);
    date->SetDataField(dateField);
    date->SetReadOnly(true);
    date->setFixedWidth(200);
    auto* bevel = new QFrame(page);
    bevel->setFrameShape(QFrame::VLine);
    bevel->setFrameShadow(QFrame::Sunken);
    line->addWidget(author);
    line->addWidget(bevel);
    line->addWidget(date);
    line->addStretch(1);
    return line;
}

} // namespace

TProbForm::TProbForm(kest::TRequestRef Requested, QWidget* parent, bool Show) : TQuorForm(parent)
{
    setObjectName(QStringLiteral("ProbForm"));
    kest::forms::setFormKind(this, kest::forms::TFormKind::Detail);
    // Set before the widgets exist, so code that finds the window this way may meet it half built.
    clientState().ProbForm = this;
    // The order matters: the menus come after the widgets, and FormCreate uses both.
    buildWidgets();
    buildMenus();
    FormCreate(Requested, Show);
}

TProbForm::~TProbForm()
{
    Ready = false;
    // Without a registry nothing is saved, but the tables are still released below.
    TIniMemo* registry = FormInfo.Registry;
    if (registry) {
        WriteSettingsOnClose([this, registry] {
            registry->WriteInteger(Section, QStringLiteral("ZoomScale"), FormInfo.ZoomPercent);
            // BoldFont1 and log_ID are tested for null so that a window that was not fully built
            // can still be destroyed.
            registry->WriteBool(Section, QStringLiteral("BoldFont"), BoldFont1 && BoldFont1->isChecked());
            bool ok = false;
            const int id = log_ID ? log_ID->text().toInt(&ok) : 0;
            // Only text that is a number is stored, so with an empty ID the last stored request
            // stays.
            if (ok) {
                registry->WriteInteger(Section, QStringLiteral("LastProb"), id);
            }
            FormInfo.MinTrackHeight = 0;
            SaveFormPlacement(*this, registry, Section, true);
        });
    }
    // Closing the tables changes the state of the data source; with the handlers gone, that cannot
    // call back into a window being taken apart.
    DataLog.OnStateChange = {};
    DataLog.OnDataChange = {};
    FormInfo.DataSet = nullptr;
    FormInfo.SecondDataSet = nullptr;
    // TabComments and TabAttach take their master values from DataLog, so they are listed before
    // TabLog.
    ReleaseOnClose({[this] { TabComments.Close(); }, [this] { TabAttach.Close(); }, [this] { TabRelated.Close(); },
                    [this] { TabLog.Close(); }});
}

void TProbForm::buildWidgets()
{
    setWindowTitle(QStringLiteral("DetailView"));
    QWidget* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    buildToolBar(client);
    layout->addWidget(ToolPanel);
    FormInfo.ToolPanel = ToolPanel;

    LogPanel = new QFrame(client);
    LogPanel->setObjectName(QStringLiteral("LogPanel"));
    auto* logLayout = new QVBoxLayout(LogPanel);
    logLayout->setContentsMargins(4, 2, 4, 2);
    logLayout->setSpacing(2);
    QGridLayout* header = buildLogHeader();
    // Makes InfoBtn, which bindLogHeader hands to the priority combo at the end of this method.
    buildEditorButtons(client);
    logLayout->addLayout(header);
    TopBevel = new QFrame(LogPanel);
    TopBevel->setObjectName(QStringLiteral("TopBevel"));
    TopBevel->setFrameShape(QFrame::HLine);
    TopBevel->setFrameShadow(QFrame::Sunken);
    logLayout->addWidget(TopBevel);
    FormPanel = new TQuorFormPanel(LogPanel);
    FormPanel->setObjectName(QStringLiteral("FormPanel"));
    FormPanel->setFixedHeight(151);
    logLayout->addWidget(FormPanel);
    buildFormPanel();
    Notebook = new TExtPageControl(LogPanel);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    Notebook->setMinimumHeight(177);
    // With stretch 1 the notebook takes the height the window gains, while the form panel above
    // has a fixed height.
    logLayout->addWidget(Notebook, 1);
    buildPages();
    layout->addWidget(LogPanel, 1);

    StatusPanel = new TQuorStatus(client);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    layout->addWidget(StatusPanel);
    SetStatusBar(StatusPanel);
    setCentralWidget(client);

    // Comes last because it needs both the header editors and InfoBtn.
    bindLogHeader();
}

void TProbForm::buildToolBar(QWidget* client)
{
    ToolPanel = NewToolPanel(client);
    ToolPanel->setFixedHeight(28);
    // The window widens for its row of buttons up to the screen's width;
    // beyond that the row scrolls.
    ToolPanel->SetOptions(ToolPanel->Options() | ShiftButtons);
    // The bar lays the buttons out in the order of their places, left to
    // right in groups; the shared commands' buttons come from the table.
    int x = 4;
    // Puts a button at x and moves x on by 25, its width of 23 and a gap of 2. The first four
    // stand at 4, 29, 54 and 79; the extra 6 added between groups then puts Cut at 110.
    auto place = [&x](TSpeedBtn* b) {
        // The bar sizes its buttons (wider, with captions, when large).
        b->resize(23, 22);
        b->move(x, 3);
        x += 25;
        return b;
    };
    // The window's own buttons, a group at a time.
    auto buttons = [this, &place](std::initializer_list<OwnButton> group) {
        for (const OwnButton& b : group) {
            // make() has to run first: it fills the member behind b.button, which the next two
            // lines use.
            b.make(*ToolPanel)->SetButtonCaption(QLatin1String(b.caption));
            b.button->setToolTip(QLatin1String(b.hint));
            place(b.button);
        }
    };
    kest::commands::TCommandBuilder shared(*this, ToolPanel);
    Newbutton = place(shared.Button(kest::commands::Cmd::NewRecord));
    EditButton = place(shared.Button(kest::commands::Cmd::EditRecord));
    SaveButton = place(shared.Button(kest::commands::Cmd::SaveRecord));
    CancelButton = place(shared.Button(kest::commands::Cmd::CancelRecord));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // The mode buttons show the mode pressed; each is a group of its own.
    Newbutton->SetGroupIndex(11);
    // A button alone in its group could not come up again without this, so the mode could never
    // show as ended.
    Newbutton->SetAllowAllUp(true);
    EditButton->SetGroupIndex(12);
    EditButton->SetAllowAllUp(true);
    x += 6;
    buttons({{CutButton, "CutButton", "Cut", "edit-cut", "Cut"},
             {CopyButton, "CopyButton", "Copy", "edit-copy", "Copy"},
             {pasteButton, "pasteButton", "Paste", "edit-paste", "Paste"}});
    FindButton = place(shared.Button(kest::commands::Cmd::Find));
    FindButton->setObjectName(QStringLiteral("FindButton"));
    buttons({{FindPriorButton, "FindPriorButton", "Prior", "go-up-search", "Find Prior"},
             {FindNextButton, "FindNextButton", "Next", "go-down-search", "Find Next"}});
    x += 6;
    buttons({{FlagButton, "FlagButton", "Flag", "flag", "Flags"},
             {DiscussBtn, "DiscussBtn", "Discuss", "user-group-new", "Discuss"},
             {ClearMarkButton, "ClearMarkButton", "Clear", "edit-clear", "Clear Marker"}});
    PrintButton = place(shared.Button(kest::commands::Cmd::Print));
    buttons({{MailButton, "MailButton", "Mail", "mail-send", "Mail"},
             {ChangeButton, "ChangeButton", "History", "view-history", "Open History"},
             {TreeButton, "TreeButton", "Tree", "view-list-tree", "Open Project Tree"}});
    x += 6;
    // The object names differ from the member names here, FirstButton being "btnFirst", so a
    // lookup by name must use the listed spelling.
    buttons({{FirstButton, "btnFirst", "First", "go-first", "First Work Request"},
             {PriorButton, "BtnPrior", "Prior", "go-previous", "Previous Work Request"},
             {NextButton, "BtnNext", "Next", "go-next", "Next Work Request"},
             {LastButton, "BtnLast", "Last", "go-last", "Last Work Request"}});
    // The Goto box, at the bar's right end.
    buildGotoBox(x + 12);
}

void TProbForm::buildGotoBox(int left)
{
    auto* gotoPanel = new QWidget(ToolPanel);
    gotoPanel->setObjectName(QStringLiteral("GotoPanel"));
    auto* gotoLayout = new QHBoxLayout(gotoPanel);
    gotoLayout->setContentsMargins(0, 0, 0, 0);
    gotoLayout->setSpacing(4);
    GotoLabel = new QLabel(QStringLiteral("Goto"), gotoPanel);
    GotoLabel->setObjectName(QStringLiteral("GotoLabel"));
    GotoID = new TQuorEdit(gotoPanel);
    GotoID->setObjectName(QStringLiteral("GotoID"));
    GotoID->SetNumericOnly(true);
    // The box's events pass through this window's eventFilter before the edit handles them.
    GotoID->installEventFilter(this);
    gotoLayout->addWidget(GotoLabel);
    gotoLayout->addWidget(GotoID);
    // The box keeps its small font at every zoom, and takes the room its
    // caption and an ID of six digits need in it.
    QFont gotoFont = gotoPanel->font();
    gotoFont.setPointSize(7);
    gotoPanel->setFont(gotoFont);
    // Measured only after the panel has its small font, which the edit inherits; measured earlier,
    // the width would fit the larger font. Seven zeros leave one digit to spare, and 8 allows for
    // the edges.
    GotoID->setFixedWidth(GotoID->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 8);
    // The size hint is asked for after the edit's width is fixed, so that it includes it.
    gotoPanel->setFixedSize(gotoPanel->sizeHint().width(), 22);
    gotoPanel->move(left, 3);
}

QGridLayout* TProbForm::buildLogHeader()
{
    auto* header = new QGridLayout;
    header->setHorizontalSpacing(8);
    header->setVerticalSpacing(1);
    auto* idLabel = new QLabel(QStringLiteral("ID"));
    idLabel->setObjectName(QStringLiteral("log_IDLabel"));
    log_ID = new TQuorDBText;
    log_ID->setObjectName(QStringLiteral("log_ID"));
    header->addWidget(idLabel, 0, 0);
    header->addWidget(log_ID, 1, 0);
    log_ID->setFixedWidth(60);
    log_ID->SetReadOnly(true);
    // The ID is display only, so tabbing and clicking pass it by.
    log_ID->setFocusPolicy(Qt::NoFocus);
    Log_TITLE = labelled<TKestDBEdit>(header, 1, QStringLiteral("Log_TITLE"), QStringLiteral("Title"), 1);
    Log_PRIORITY = labelled<TKestDBComboEdit>(header, 2, QStringLiteral("Log_PRIORITY"), QStringLiteral("Priority"));
    Log_PRIORITY->setFixedWidth(120);
    Log_Days_Open = labelled<TKestDBEdit>(header, 3, QStringLiteral("Log_Days_Open"), QStringLiteral("Days Open"));
    Log_Days_Open->setFixedWidth(70);
    Log_Days_Open->SetReadOnly(true);
    Log_Days_Open->installEventFilter(this);
    // A child of the edit, so it moves, hides and is destroyed with it.
    DateDetailsBtn = new TSpeedBtn(Log_Days_Open);
    DateDetailsBtn->setObjectName(QStringLiteral("DateDetailsBtn"));
    DateDetailsBtn->SetGlyph(ThemeGlyph(QStringLiteral("view-calendar-day")));
    DateDetailsBtn->setToolTip(QStringLiteral("Date Details"));
    DateDetailsBtn->setFocusPolicy(Qt::NoFocus);
    DateDetailsBtn->OnClick = [this](TWin97Button&) { DateDetailsClick(); };
    return header;
}

void TProbForm::buildEditorButtons(QWidget* client)
{
    // The buttons the editors borrow; hidden until an editor places them.
    DateButton = new TSpeedBtn(client);
    DateButton->setObjectName(QStringLiteral("DateButton"));
    DateButton->SetGlyph(ThemeGlyph(QStringLiteral("view-calendar")));
    DateButton->setFixedWidth(18);
    // A click must leave the focus in the editor that borrowed the button, or that editor would be
    // left in the middle of an entry.
    DateButton->setFocusPolicy(Qt::NoFocus);
    DateButton->hide();
    AssignCalendarButton(FormInfo, DateButton);
    InfoBtn = new TSpeedBtn(client);
    InfoBtn->setObjectName(QStringLiteral("InfoBtn"));
    InfoBtn->SetGlyph(ThemeGlyph(QStringLiteral("help-about")));
    InfoBtn->setFixedSize(16, 16);
    InfoBtn->setFocusPolicy(Qt::NoFocus);
    InfoBtn->hide();
    InfoBtn->setToolTip(QStringLiteral("Show Detail information"));
    InfoBtn->OnClick = [this](TWin97Button&) { InfoClick(); };
}

void TProbForm::bindLogHeader()
{
    // The loop takes only the two plain edits; the ID text and the priority combo have other types
    // and are bound one by one.
    for (TKestDBEdit* e : {Log_TITLE, Log_Days_Open}) {
        e->SetDataSource(&DataLog);
    }
    log_ID->SetDataSource(&DataLog);
    Log_PRIORITY->SetDataSource(&DataLog);
    Log_PRIORITY->SetCanBeBlank(true);
    Log_PRIORITY->SetInfoButton(InfoBtn);
    Log_PRIORITY->installEventFilter(this);
    Log_PRIORITY->OnExit = [this](QObject*) {
        // A value that fails the check sends the focus back, so the user cannot move on from the
        // combo until it passes.
        if (!checkfield(Log_PRIORITY)) {
            Log_PRIORITY->setFocus();
        }
    };
    // These are the standard field names; MapFormFields may replace them before the tables open.
    log_ID->SetDataField(fld_ID);
    Log_TITLE->SetDataField(fld_Title);
    Log_PRIORITY->SetDataField(fld_PRIORITY);
    Log_Days_Open->SetDataField(fld_Days_Open);
}

void TProbForm::buildPages()
{
    // Makes one tab with a sunken panel that stretches and a fixed column 71 wide at its right. It
    // returns the panel's layout for the content; the column is found again later by the page's
    // name plus "Tools".
    auto page = [this](QWidget*& p, const QString& name, const QString& caption) {
        p = new QWidget;
        p->setObjectName(name);
        Notebook->addTab(p, caption);
        auto* l = new QHBoxLayout(p);
        l->setContentsMargins(8, 8, 8, 8);
        auto* panel = new QFrame(p);
        panel->setObjectName(name + QStringLiteral("Panel"));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->addWidget(panel, 1);
        auto* toolPanel = new QWidget(p);
        toolPanel->setObjectName(name + QStringLiteral("Tools"));
        toolPanel->setFixedWidth(71);
        auto* tl = new QVBoxLayout(toolPanel);
        tl->setContentsMargins(0, 0, 0, 0);
        // This stretch stays the last item of the column and pushes the buttons to the top.
        tl->addStretch(1);
        l->addWidget(toolPanel);
        auto* v = new QVBoxLayout(panel);
        v->setContentsMargins(6, 3, 6, 6);
        v->setSpacing(2);
        return v;
    };
    auto memo = [](QWidget* parent, const QString& name, TDataSource* source, const QString& field) {
        // The memo is made on the page and moves into the sunken panel when the panel's layout
        // takes it.
        auto* m = new TKestDBMemo(parent);
        m->setObjectName(name);
        m->SetDataSource(source);
        m->SetDataField(field);
        return m;
    };
    // The buttons down a page's right side, top to bottom.
    auto tools = [](QWidget* page, std::initializer_list<OwnButton> buttons) {
        QWidget* panel = page->findChild<QWidget*>(page->objectName() + QStringLiteral("Tools"));
        // The cast holds because page() gave this column a QVBoxLayout; the page must therefore
        // have been made by page() first.
        auto* l = static_cast<QVBoxLayout*>(panel->layout());
        for (const OwnButton& b : buttons) {
            b.make(*panel)->SetCaption(QLatin1String(b.caption));
            b.button->setFixedSize(71, 24);
            // The stretch is last, so count() - 1 is the place just before it. The first button
            // goes to index 0, the second to 1, which keeps the order of the list.
            l->insertWidget(l->count() - 1, b.button);
        }
    };

    QVBoxLayout* desc = page(DescPage, QStringLiteral("DescPage"), QStringLiteral(" Description "));
    desc->addLayout(authorLine(DescPage, &DataLog, QStringLiteral("Log_Desc_Author"), fld_DESC_AUTHOR,
                               QStringLiteral("Log_Desc_Date"), fld_DESC_DATE));
    Log_DESCRIPT = memo(DescPage, QStringLiteral("Log_DESCRIPT"), &DataLog, fld_DESCRIPTION);
    desc->addWidget(Log_DESCRIPT, 1);
    tools(DescPage, {{ShowDescButton, "ShowDescButton", "Show", "zoom-in"}});

    QVBoxLayout* notes = page(NotesPage, QStringLiteral("NotesPage"), QStringLiteral("Notes"));
    // Notes have a table of their own, so this page reads Datacomments, while the description and
    // resolution pages read fields of the request through DataLog.
    notes->addLayout(authorLine(NotesPage, &Datacomments, QStringLiteral("Com_UPDATED_BY"), fldLogCmt_UPDATED_BY,
                                QStringLiteral("Com_Comment_Date"), fld_Comment_Date));
    Com_COMMENT = memo(NotesPage, QStringLiteral("Com_COMMENT"), &Datacomments, fld_Comments);
    notes->addWidget(Com_COMMENT, 1);
    tools(NotesPage,
          {{AddCommentButton, "AddCommentButton", "Add", "list-add"},
           {DeleteMemoButton, "DeleteMemoButton", "Delete", "list-remove"},
           {ShowNoteButton, "ShowNoteButton", "Show", "zoom-in"}});

    QVBoxLayout* res = page(ResPage, QStringLiteral("ResPage"), QStringLiteral("Resolution"));
    res->addLayout(authorLine(ResPage, &DataLog, QStringLiteral("Log_Res_Author"), fld_Res_Author,
                              QStringLiteral("Log_Res_Update"), fld_Res_Update));
    Log_RESOLUTION = memo(ResPage, QStringLiteral("Log_RESOLUTION"), &DataLog, fld_Resolution);
    res->addWidget(Log_RESOLUTION, 1);
    tools(ResPage, {{ShowResButton, "ShowResButton", "Show", "zoom-in"}});
    // The handlers can be set only now, because tools() makes the buttons and fills these members.
    ShowDescButton->OnClick = [this](TWin97Button&) { ShowDescription(); };
    ShowNoteButton->OnClick = [this](TWin97Button&) { ShowNote(); };
    ShowResButton->OnClick = [this](TWin97Button&) { ShowResolution(); };

    QVBoxLayout* rel = page(RelPage, QStringLiteral("RelPage"), QStringLiteral("Related"));
    // A plain grid with no data source, so its rows have to be put in by code; it starts with
    // none.
    auto* relGrid = RelGrid = new QTableWidget(0, 3, RelPage);
    relGrid->setObjectName(QStringLiteral("RelGrid"));
    relGrid->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Title"), QStringLiteral("Relationship")});
    relGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    relGrid->verticalHeader()->hide();
    relGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    relGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One whole row at a time, so a selection stands for exactly one relationship.
    relGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    rel->addWidget(relGrid, 1);
    tools(RelPage,
          {{GotoRelButton, "GotoRelButton", "Goto", "go-jump"},
           {AddRelButton, "AddRelButton", "Add", "list-add"},
           {DelRelButton, "DelRelButton", "Delete", "list-remove"}});

    QVBoxLayout* att = page(AttPage, QStringLiteral("AttPage"), QStringLiteral("Attachments"));
    att->addLayout(authorLine(AttPage, &AttachSource, QStringLiteral("Att_Updated_by"), fld_Updated_By,
                              QStringLiteral("Att_Attach_Date"), fld_Attach_Date));
    auto* list = ListView = new QListWidget(AttPage);
    list->setObjectName(QStringLiteral("ListView"));
    list->setViewMode(QListView::IconMode);
    att->addWidget(list, 1);
    tools(AttPage,
          {{OleOpen, "OleOpen", "Open", "document-open"},
           {OleAdd, "OleAdd", "Attach", "mail-attachment"},
           {OleDelete, "OleDelete", "Delete", "list-remove"}});
    buildPageExtras();
}

void TProbForm::openTables()
{
    AppUtils = new TMyAppUtils(this, nullptr, &TabRelated);
    TMyAppUtils::RegisterForm(this, AppUtils);
    // The casts give the list a single pointer type, which a braced list in a loop needs.
    for (TTable* t : {static_cast<TTable*>(&TabLog), static_cast<TTable*>(&TabComments),
                      static_cast<TTable*>(&TabAttach), static_cast<TTable*>(&TabRelated), &TabSearch}) {
        t->SetDatabaseName(LogDatabaseName);
    }
    TabLog.SetTableName(tblLog);
    TabLog.SetOwner(this);
    TabLog.SetUseOrigValues(true);
    // Assigned before the opening below, so that the first opening already passes through it.
    // AppUtils must exist by then, which is why it is made at the top.
    TabLog.BeforeOpen = [this](TDataSet& DataSet) {
        AppUtils->PrepareDataSet(DataSet);
        // The target editor shows and takes the target date when the table has one.
        TField* target = DataSet.FindField(fld_Target);
        if (target != nullptr && DataSet.FindField(fld_Target_Date) != nullptr) {
            target->OnSetText = [](TField& Field, const QString& Text) { TMyAppUtils::SetTargetText(Field, Text); };
        }
    };
    SaveRules = std::make_unique<TRequestSave>(*this, TabLog, &TabComments);
    SaveRules->BindEvents();
    // A second, read-only cursor on the request table: moving it leaves TabLog on its record. It
    // is set up here but not opened with the others.
    TabSearch.SetTableName(tblLog);
    TabSearch.SetReadOnly(true);
    TabComments.SetTableName(tblLogCmt);
    // Index and master field are both the ID, so the table shows just the notes of the request
    // DataLog stands on. The attachments below are tied in the same way.
    TabComments.SetIndexFieldNames(fld_ID);
    TabComments.SetMasterSource(&DataLog);
    TabComments.SetMasterFields(fld_ID);
    Notes = std::make_unique<TProbNotes>(*this);
    TabAttach.SetTableName(tblLogAtt);
    TabAttach.SetIndexFieldNames(fld_ID);
    TabAttach.SetMasterSource(&DataLog);
    TabAttach.SetMasterFields(fld_ID);
    TabRelated.SetTableName(tblLogRel);
    TabRelated.SetReadOnly(true);
    const bool readOnly =
        RightsFor(programState().Permissions.Rights(), programState().Permissions.Level()).TablesReadOnly;
    // Set while the tables are still closed, so they open in the mode that the rights allow.
    TabLog.SetReadOnly(readOnly);
    TabComments.SetReadOnly(readOnly);
    bool opened = false;
    try {
        // TabLog opens first, being the master of the other two. The chain stops at the first
        // failure and leaves the tables after it unopened.
        opened = OpenTableChecked(TabLog) && OpenTableChecked(TabComments) && OpenTableChecked(TabAttach);
    } catch (const kest::HaltException&) {
        // A halt has to reach the caller; the general handler below would turn it into an ordinary
        // failed opening.
        throw;
    } catch (...) {
        opened = false;
    }
    // One table that fails counts as failure of all, and the field visibility, which works on an
    // open TabLog, is then skipped.
    if (!opened) {
        HaltUnlessTerminated();
        return;
    }
    TMyAppUtils::ApplyLogFieldVisibility(TabLog);
}

void TProbForm::FormCreate(kest::TRequestRef Requested, bool Show)
{
    // During shutdown the window stays an unfilled shell: no table is opened and Ready is not set.
    if (kest::isTerminating()) {
        return;
    }
    InitQuorForm(*this, Log_TITLE);
    FollowActiveControl(*this);
    // The standard Admin menu is built by now; the window's own item follows it.
    DBUtility1 = findChild<QAction*>(QStringLiteral("DBUtility1"));
    BackupRem1 = findChild<QAction*>(QStringLiteral("BackupRem1"));
    buildAdminItems();
    // The table is handed over as a function, so the command asks for it when it runs.
    BindRulesCommand(*this, [this]() -> TDataSet* { return &TabLog; }, QStringLiteral("Work Request"));
    if (TextMenu != nullptr) {
        BindTextMenuRules(*TextMenu, TabLog, QStringLiteral("Work Request"));
    }
    buildTableCommands();
    applyHints();
    InitStatusBar(*StatusPanel);
    RestoreFormPlacement(*this, FormInfo.Registry, Section, true);
    // Held by pointer so that the busy state can be ended by hand before the last status text is
    // set; if an exception leaves this method, it ends as well.
    auto busy = std::make_unique<FormBusy>(*this);
    setWindowTitle(GetCaptionText({}));
    StatusPanel->ShowText(QStringLiteral("Loading the Work Request..."));
    if (Show) {
        // Up at once, so the user watches it load: the window system has
        // to take it in before anything drawn on it is seen.
        show();
        // User input is held back, because a click or key handled now would meet tables that are
        // not open yet.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        repaint();
    }

    // A site's renamed fields: the work-request editors bound by their
    // standard names take the site's names before the tables open.
    if (nameMapper()) {
        MapFormFields(*nameMapper(), *this, &DataLog);
    }
    openTables();
    Satellites = new TProbSatellites(*this);
    // The form's shared record gets the tables only after openTables has run; the destructor takes
    // the data sets out again before closing them.
    FormInfo.DataSet = &TabLog;
    FormInfo.SecondDataSet = &TabComments;
    FormInfo.Table = &TabLog;
    // Without a rule control the window goes on with no rules set here.
    if (guiState().RuleControl) {
        FormInfo.Rules = &guiState().RuleControl->GetRules(TabLog);
        FormInfo.Rules->LoadRules(TabLog, this);
    }
    // The rules come before this, since a field's editor depends on whether they give it a lookup
    // table. Fields and pairs are set before LoadForm, which lays the panel out.
    FormPanel->SetCurrentFields(LogFormColumns);
    FormPanel->SetPairedFields(LogFormPairs);
    FormPanel->LoadForm();
    if (TIniMemo* registry = FormInfo.Registry) {
        // Zoom and bold type follow LoadForm, so the panel's editors are there to take them.
        RestoreZoom(*this, Section);
        BoldFont1->setChecked(registry->ReadBool(Section, QStringLiteral("BoldFont"), false));
    }
    // Hooked only after the loading, so that opening the tables did not run the handlers half way.
    // What they would have shown is brought up to date further down.
    DataLog.OnStateChange = [this](TDataSource&) { DataLogStateChange(); };
    DataLog.OnDataChange = [this](TDataSource&, TField* Field) {
        // A null Field means the record as a whole changed; a change to a single field is passed
        // over here.
        if (!Field) {
            DataLogpdoxDataChange();
        }
    };
    ApplyRights();

    if (Requested.isNew()) {
        try {
            NewRecord();
        } catch (...) {
            // A new request that cannot start leaves the window on the first one.
        }
    } else if (Requested.isID()) {
        // A request that is neither new nor an ID moves nothing, and the window stays on the
        // record it opened with.
        GotoRequest(Requested.requestID());
    }
    // Read after the request is loaded, so changes up to this point count as seen.
    LastSeenChange = kest::currentChanges().LastChangeID();
    // Set a second time because the first caption was made before the tables were open.
    setWindowTitle(GetCaptionText({}));
    RefreshDisplay();
    // Chosen before OnChange is assigned, so this first page does not run TabbedMemosClick.
    Notebook->SetActivePage(DescPage);
    StatusPanel->ShowText(QStringLiteral("Opening tables..."));
    // Draws at once; left to the event loop, the text would be replaced before it was ever seen.
    StatusPanel->repaint();
    Notebook->OnChange = [this] { TabbedMemosClick(); };
    StatusPanel->ShowText(QString());
    // Records which request the window shows, after the move to it and not before.
    displayedID_ = ShownRequestID();
    updateModeButtons();
    // From here on the window counts as loaded; the layout and colours below are applied with
    // Ready already true.
    Ready = true;
    // A window shown while it loaded was not laid out then: it is now.
    if (isVisible()) {
        FormResize();
    }
    ApplyColours();
    busy.reset();
    // Leaving the busy state shows "View"; a window made on a new request shows "New".
    StatusPanel->SetMode(StatusModeOf(Mode()));
}
