/*
 * Edits the rules of one table's fields: a list of fields at the left, the controls of the
 * selected field's rule at the right. The controls are bound to ruleTab_ through dataRule_, and
 * mandRuleTab_ follows it as a detail table with the conditions of the current rule. Table events
 * fill in keys, check the right and refresh the buttons, so they work the same for buttons, menu
 * items and typing. The flag filling_ keeps changes made by the program from being taken for the
 * user's.
 */
#include "RulesForm.h"

#include "RequireForm.h"
#include "RulesReport.h"
#include "TablePropForm.h"

#include "client/app/EditUtil.h"
#include "client/app/FormFonts.h"
#include "client/app/FormPlacement.h"
#include "client/app/CommandTable.h"
#include "client/app/MenuUtil.h"
#include "client/app/QuorFormSetup.h"
#include "client/app/SettingsOnClose.h"
#include "client/app/ThemeGlyph.h"
#include "client/app/WaitCursor.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/bars/QuorStatus.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/bars/ToolRow.h"
#include "controls/combos/QuorDBIncCombo.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/edits/KestDBMemo.h"
#include "controls/edits/KestLabel.h"
#include "controls/edits/QuorEdit.h"
#include "controls/edits/QuorListBox.h"
#include "controls/forms/FormKind.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorUniqueID.h"
#include "data/views/FilterTable.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Placement and list font are saved and restored under this one section, so the constructor and
// the destructor must use the same name.
const QString placementSection = QStringLiteral("RulesView");

} // namespace

using kest::commands::Cmd;
using kest::commands::TCommandBuilder;

// The order of the steps matters. bindTables makes the data sources that the controls take in
// buildWidgets, and buildWidgets makes the command builder that buildMenus uses up. The minimum
// size comes last, because it is measured from the finished controls with their restored fonts.
TRulesForm::TRulesForm(QWidget* parent) : TQuorForm(parent)
{
    setObjectName(QStringLiteral("RulesForm"));
    // Closing destroys the form, and with that the destructor saves the settings. A pointer to the
    // form must not be used after it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Rules"));
    kest::forms::setFormKind(this, kest::forms::TFormKind::RulesEditor);
    bindTables();
    buildWidgets();
    buildMenus();
    resize(680, 560);
    InitQuorForm(*this, FieldList);
    FormInfo.DataSet = ruleTab_.get();
    RestoreFormPlacement(*this, FormInfo.Registry, placementSection, true);
    LoadControlFont(FormInfo.Registry, placementSection, FieldList);
    // One font is stored for both lists; the condition list takes it from the field list.
    MandList->setFont(FieldList->font());
    setMinimumTrackSize();
}

TRulesForm::~TRulesForm()
{
    // The settings are written first, while the list, its font and the form's geometry are still
    // there to be read.
    WriteSettingsOnClose([this] {
        SaveControlFont(FormInfo.Registry, placementSection, FieldList);
        SaveFormPlacement(*this, FormInfo.Registry, placementSection, true);
    });
    // FormInfo belongs to the base class and outlives ruleTab_, so it must not keep pointing to
    // the table.
    FormInfo.DataSet = nullptr;
    // The controls let go of their sources before the tables go.
    for (TDataSource* s : {dataRule_.get(), dataMand_.get()}) {
        s->SetDataSet(nullptr);
    }
    mandID_->SetDataset(nullptr);
}

// Sets up the two tables as master and detail and hangs the rules of editing on their events. The
// tables are not opened here.
void TRulesForm::bindTables()
{
    // The same pair of fields serves as index of both tables and as the link between them, so the
    // order must agree in all three places.
    const QString keys = fldTableName + u';' + fldFieldName;
    ruleTab_ = std::make_unique<TTable>();
    ruleTab_->SetDatabaseName(LogDatabaseName);
    ruleTab_->SetTableName(tblRules);
    ruleTab_->SetIndexFieldNames(keys);
    dataRule_ = std::make_unique<TDataSource>(ruleTab_.get());
    mandRuleTab_ = std::make_unique<TTable>();
    mandRuleTab_->SetDatabaseName(LogDatabaseName);
    mandRuleTab_->SetTableName(tblRulesReq);
    mandRuleTab_->SetIndexFieldNames(keys);
    // Ties the conditions to the current rule. When ruleTab_ stands on the rule of a table and
    // field, mandRuleTab_ shows the conditions with that same table and field name.
    mandRuleTab_->SetMasterSource(dataRule_.get());
    mandRuleTab_->SetMasterFields(keys);
    dataMand_ = std::make_unique<TDataSource>(mandRuleTab_.get());
    mandID_ = std::make_unique<TQuorUniqueID>();
    mandID_->IDFieldName = fldID;
    mandID_->SetDataset(mandRuleTab_.get());
    inTab_ = std::make_unique<TFilterTable>();

    // Gives a new rule its key from the table being edited and the selected field. The field name
    // is stored in upper case, the form in which the notes window looks it up. With no field
    // selected the name is left unset.
    ruleTab_->AfterInsert = [this](TDataSet& d) {
        d.FieldByName(fldTableName)->SetAsString(tableName_);
        if (const TRuleFieldEntry* e = SelectedEntry()) {
            d.FieldByName(fldFieldName)->SetAsString(e->FieldName.toUpper());
        }
        ZeroNullSmallints(d);
    };
    // An existing rule goes through the same step on edit as a new one does on insert.
    ruleTab_->AfterEdit = [](TDataSet& d) { ZeroNullSmallints(d); };
    ruleTab_->BeforePost = [this](TDataSet& d) { ruleBeforePost(d); };
    ruleTab_->BeforeDelete = [this](TDataSet& d) { ruleBeforeDelete(d); };
    mandRuleTab_->BeforePost = [this](TDataSet& d) { mandBeforePost(d); };
    // The right is asked for in the table's event, so it covers each deletion made through this
    // table, whichever control started it.
    mandRuleTab_->BeforeDelete = [this](TDataSet&) { requireRight(); };
    mandRuleTab_->AfterPost = [this](TDataSet&) { mandAfterChange(); };
    mandRuleTab_->AfterDelete = [this](TDataSet&) { mandAfterChange(); };
    // The buttons follow the state of the rule table, so they also change when typing starts an
    // insert or an edit.
    dataRule_->OnStateChange = [this](TDataSource&) { updateButtons(); };
    // A null field stands for a change of the record as a whole, such as a move to another rule. A
    // change in a single field leaves the caption alone.
    dataRule_->OnDataChange = [this](TDataSource&, TField* f) {
        if (f == nullptr) {
            UpdateCaption();
        }
    };
}

// Stacks the tool panel, the body and the status panel without gaps; the rules panel takes the
// spare width of the body. The handlers are connected at the end, since they need the controls of
// both sides.
void TRulesForm::buildWidgets()
{
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolPanel = NewToolPanel(client);
    ToolPanel->setFixedHeight(28);
    buildToolButtons();
    layout->addWidget(ToolPanel);

    auto* body = new QWidget(client);
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(4, 4, 4, 4);
    auto* left = new QWidget(body);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    FieldPanel = new TKestLabel(left);
    FieldPanel->setObjectName(QStringLiteral("FieldPanel"));
    FieldList = new TQuorListBox(left);
    FieldList->setObjectName(QStringLiteral("FieldList"));
    FieldList->setMinimumWidth(180);
    FieldPanel->SetControl(FieldList);
    leftLayout->addWidget(FieldPanel);
    leftLayout->addWidget(FieldList, 1);
    bodyLayout->addWidget(left);

    bodyLayout->addWidget(buildRulesPanel(body), 1);
    layout->addWidget(body, 1);

    StatusPanel = new TQuorStatus(client);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    layout->addWidget(StatusPanel);
    setCentralWidget(client);

    connectRuleControls();
}

// Builds the right side as a grid of caption, editor and optional button. The local row counter is
// shared by addRow and buildMandPanel, so the order of the calls is the order on the screen.
QScrollArea* TRulesForm::buildRulesPanel(QWidget* Body)
{
    auto* scroll = new QScrollArea(Body);
    scroll->setObjectName(QStringLiteral("ScrollBox"));
    scroll->setWidgetResizable(true);
    auto* rulesPanel = new QWidget(scroll);
    rulesPanel->setObjectName(QStringLiteral("RulesPanel"));
    auto* grid = new QGridLayout(rulesPanel);
    int row = 0;
    // Puts one line into the grid and moves on to the next. The caption label is returned for the
    // one line that has to change it afterwards.
    auto addRow = [&](QWidget* editor, const QString& caption, QWidget* extra = nullptr) {
        auto* label = new QLabel(caption, rulesPanel);
        label->setBuddy(editor);
        label->setProperty("Tag", 1);
        grid->addWidget(label, row, 0);
        grid->addWidget(editor, row, 1);
        if (extra != nullptr) {
            grid->addWidget(extra, row, 2);
        }
        ++row;
        return label;
    };
    auto dbEdit = [&](const char* name, const QString& field, const QString& hint) {
        auto* e = new TKestDBEdit(rulesPanel);
        e->setObjectName(QLatin1String(name));
        e->SetDataSource(dataRule_.get());
        e->SetDataField(field);
        e->setToolTip(hint);
        return e;
    };
    // Items and values are matched by position: in the access level list "Admin" is the second
    // item, so choosing it stores "1". A new choice must be added to the items and to the values
    // alike.
    auto codeCombo = [&](const char* name, const QString& field, const QStringList& items, const QString& hint) {
        auto* c = new TQuorDBIncCombo(rulesPanel);
        c->setObjectName(QLatin1String(name));
        c->SetItems(items);
        c->SetValues({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
        c->SetUseValues(true);
        c->SetDataSource(dataRule_.get());
        c->SetDataField(field);
        c->setToolTip(hint);
        return c;
    };
    DatabaseColumn = new TQuorEdit(rulesPanel);
    DatabaseColumn->setObjectName(QStringLiteral("DatabaseColumn"));
    DatabaseColumn->setReadOnly(true);
    DatabaseColumn->setToolTip(QStringLiteral("Displays the database column name"));
    addRow(DatabaseColumn, QStringLiteral("Database Column"));
    Rules_Label = dbEdit("Rules_Label", fldLabel, QStringLiteral("Changes the field label"));
    LookupFieldName = new TQuorEdit(rulesPanel);
    LookupFieldName->setObjectName(QStringLiteral("LookupFieldName"));
    LookupFieldName->setReadOnly(true);
    // Shares the cell of the label editor and starts hidden, so that one of the two can be shown
    // in place of the other without touching the grid.
    LookupFieldName->hide();
    auto* labelBox = new QWidget(rulesPanel);
    auto* labelBoxLayout = new QHBoxLayout(labelBox);
    labelBoxLayout->setContentsMargins(0, 0, 0, 0);
    labelBoxLayout->addWidget(Rules_Label);
    labelBoxLayout->addWidget(LookupFieldName);
    QLabel* labelCaption = addRow(labelBox, QStringLiteral("New Label"));
    labelCaption->setObjectName(QStringLiteral("Rules_LabelCaption"));
    // addRow made the surrounding box the buddy; the caption has to lead to the edit inside it.
    labelCaption->setBuddy(Rules_Label);
    Rules_Default = dbEdit("Rules_Default", fldDefault, QStringLiteral("Sets a default value for the field"));
    addRow(Rules_Default, QStringLiteral("Default Value"));
    // Must run before the next line, which places Rules_Lookup and TablePropBtn in the grid. The
    // same holds for buildHelpEditor and its two controls.
    buildLookupEditor(rulesPanel);
    addRow(Rules_Lookup, QStringLiteral("Lookup Table"), TablePropBtn);
    Rules_Hint = dbEdit("Rules_Hint", fldHint, QStringLiteral("Changes the field hint"));
    addRow(Rules_Hint, QStringLiteral("New Hint"));
    buildHelpEditor(rulesPanel);
    addRow(Rules_Help, QStringLiteral("Usage Notes"), ShowNotesButton);
    // The coded choices, each stored as 0, 1 or 2.
    const struct {
        TQuorDBIncCombo*& combo;
        const char* name;
        const QString& field;
        QStringList items;
        QString hint;
        QString caption;
    } codes[] = {
        {AccessEdit, "AccessEdit", fldProtected, {QStringLiteral("User"), QStringLiteral("Admin"), QStringLiteral("System")},
         QStringLiteral("Sets the access required to edit the field"), QStringLiteral("Access Level")},
        {CaseEdit, "CaseEdit", fldCharCase,
         {QStringLiteral("Mixed Case"), QStringLiteral("Uppercase"), QStringLiteral("Lowercase")},
         QStringLiteral("Sets the field text case"), QStringLiteral("Text Case")},
        {RequireEdit, "RequireEdit", fldRequired,
         {QStringLiteral("Never"), QStringLiteral("Always"), QStringLiteral("Conditionally")},
         QStringLiteral("Sets conditions when the field requires data"), QStringLiteral("Required")},
    };
    for (const auto& code : codes) {
        // The entry holds a reference to the member pointer, so this assignment sets AccessEdit,
        // CaseEdit and RequireEdit themselves. The handler below relies on RequireEdit being set.
        code.combo = codeCombo(code.name, code.field, code.items, code.hint);
        addRow(code.combo, code.caption);
    }
    // Index 2 is "Conditionally", the one choice for which conditions are listed; "Never" and
    // "Always" call for the list with false. Changes made while the form fills its controls are
    // passed over.
    RequireEdit->OnChange = [this](TCustomIncCombo*) {
        if (!filling_) {
            FillConditionList(RequireEdit->ItemIndex() == 2);
        }
    };

    // Passed by reference and moved on by the call. The nine lines above use rows 0 to 8, the
    // header goes to 9, the list and its buttons to 10, and row is 11 afterwards. The empty row 11
    // then takes up the spare height.
    buildMandPanel(rulesPanel, *grid, row);
    grid->setRowStretch(row, 1);
    scroll->setWidget(rulesPanel);
    return scroll;
}

// Makes the lookup combo and its properties button but leaves it to the caller to place them. The
// list of tables is not filled here, just the binding to the rule's lookup field.
void TRulesForm::buildLookupEditor(QWidget* Panel)
{
    Rules_Lookup = new TQuorDBIncCombo(Panel);
    Rules_Lookup->setObjectName(QStringLiteral("Rules_Lookup"));
    Rules_Lookup->SetUseValues(true);
    Rules_Lookup->SetDataSource(dataRule_.get());
    Rules_Lookup->SetDataField(fldLookupTab);
    Rules_Lookup->setToolTip(QStringLiteral("Table used for field values"));
    TablePropBtn = new TSpeedBtn(Panel);
    TablePropBtn->setObjectName(QStringLiteral("TablePropBtn"));
    TablePropBtn->SetGlyph(ThemeGlyph(QStringLiteral("document-properties")));
    TablePropBtn->hide();
    TablePropBtn->OnClick = [this](TWin97Button&) { TablePropBtnClick(); };
    Rules_Lookup->OnChange = [this](TCustomIncCombo*) {
        const QString text = Rules_Lookup->text();
        TablePropBtn->setToolTip(text + QStringLiteral(" Table Properties"));
        // The button acts on the chosen table, so it is hidden while no table is chosen.
        TablePropBtn->setVisible(!text.isEmpty());
    };
}

// Makes the notes memo and the button that opens its text in a window of its own. Both are placed
// by the caller.
void TRulesForm::buildHelpEditor(QWidget* Panel)
{
    Rules_Help = new TKestDBMemo(Panel);
    Rules_Help->setObjectName(QStringLiteral("Rules_Help"));
    Rules_Help->SetDataSource(dataRule_.get());
    Rules_Help->SetDataField(fldHelp);
    Rules_Help->setToolTip(QStringLiteral("Sets additional help information for the field"));
    Rules_Help->setMinimumHeight(70);
    ShowNotesButton = new TSpeedBtn(Panel);
    ShowNotesButton->setObjectName(QStringLiteral("ShowNotesButton"));
    ShowNotesButton->SetGlyph(ThemeGlyph(QStringLiteral("view-fullscreen")));
    ShowNotesButton->setToolTip(QStringLiteral("Expand Notes"));
    ShowNotesButton->setStatusTip(QStringLiteral("Shows the field notes information in a new window"));
    ShowNotesButton->OnClick = [this](TWin97Button&) { ShowNotesButtonClick(); };
}

// Adds the conditions of a conditionally required field below the other rules. Row comes in as the
// first free row and goes out as the next free one.
void TRulesForm::buildMandPanel(QWidget* Panel, QGridLayout& Grid, int& Row)
{
    MandHeader = new QLabel(Panel);
    MandHeader->setObjectName(QStringLiteral("MandHeader"));
    Grid.addWidget(MandHeader, Row++, 0, 1, 3);
    MandList = new TQuorListBox(Panel);
    MandList->setObjectName(QStringLiteral("MandList"));
    MandList->setMinimumHeight(60);
    // Row stays the same here, because the buttons go beside the list in the third column; it is
    // moved on when they have been placed.
    Grid.addWidget(MandList, Row, 0, 1, 2);
    auto* mandButtons = new QWidget(Panel);
    mandButtons->setObjectName(QStringLiteral("ReqToolPanel"));
    ReqToolPanel = mandButtons;
    auto* mandLayout = new QVBoxLayout(mandButtons);
    mandLayout->setContentsMargins(0, 0, 0, 0);
    mandNewButton = new QPushButton(QStringLiteral("New"), mandButtons);
    mandNewButton->setObjectName(QStringLiteral("mandNewButton"));
    mandNewButton->setToolTip(QStringLiteral("New"));
    mandNewButton->setStatusTip(QStringLiteral("Adds a New Rule"));
    MandEditButton = new QPushButton(QStringLiteral("Edit"), mandButtons);
    MandEditButton->setObjectName(QStringLiteral("MandEditButton"));
    MandEditButton->setStatusTip(QStringLiteral("Changes the Selected Rule"));
    mandDeleteButton = new QPushButton(QStringLiteral("Delete"), mandButtons);
    mandDeleteButton->setObjectName(QStringLiteral("mandDeleteButton"));
    mandDeleteButton->setStatusTip(QStringLiteral("Deletes the Selected Rule"));
    for (QPushButton* b : {mandNewButton, MandEditButton, mandDeleteButton}) {
        mandLayout->addWidget(b);
    }
    mandLayout->addStretch(1);
    Grid.addWidget(mandButtons, Row++, 2);
}

void TRulesForm::connectRuleControls()
{
    // Listens for the change of row, not for a click, so moving with the keys selects a field too.
    // While filling_ is set the list is being changed by the program and nothing is loaded.
    connect(FieldList, &QListWidget::currentRowChanged, this, [this] {
        if (!filling_) {
            FieldListClick();
        }
    });
    connect(mandNewButton, &QPushButton::clicked, this, [this] { EditCondition(true); });
    connect(MandEditButton, &QPushButton::clicked, this, [this] { EditCondition(false); });
    connect(mandDeleteButton, &QPushButton::clicked, this, [this] { DeleteCondition(); });
    // A double click goes past the Edit button, so what that button's state would prevent is
    // tested again here.
    connect(MandList, &QListWidget::itemDoubleClicked, this, [this] {
        if (MandList->isEnabled() && hasRight()) {
            EditCondition(false);
        }
    });
    // Editing and deleting need a selected condition and the right to change rules. An empty list
    // has no current row, so both buttons go off when the last condition is removed.
    connect(MandList, &QListWidget::currentRowChanged, this, [this] {
        const bool on = MandList->count() > 0 && MandList->currentRow() >= 0 && hasRight();
        MandEditButton->setEnabled(on);
        mandDeleteButton->setEnabled(on);
    });
    // Typing into a control of a field without a rule makes the rule.
    for (QWidget* w : std::initializer_list<QWidget*>{Rules_Label, Rules_Default, Rules_Hint, Rules_Help}) {
        w->installEventFilter(this);
    }
}

// Makes the command builder and the tool buttons. It must run before buildMenus, which makes menu
// items from the handlers given here.
void TRulesForm::buildToolButtons()
{
    // The builder keeps the handlers, so each menu item made later runs
    // the same command as its button.
    commands_ = std::make_unique<TCommandBuilder>(*this, ToolPanel);
    TCommandBuilder& build = *commands_;
    // A click that starts nothing must not leave its button down.
    Newbutton = build.Button(Cmd::NewRecord, [this] {
        NewEditClick();
        updateButtons();
    });
    // Runs the same handler as New. The handler is not told which of the two was pressed, so it
    // has to go by the state of the form.
    EditButton = build.Button(Cmd::EditRecord, [this] {
        NewEditClick();
        updateButtons();
    });
    SaveButton = build.Button(Cmd::SaveRecord, [this] { SaveButtonClick(); });
    cancelButton = build.Button(Cmd::CancelRecord, [this] { CancelClick(); });
    cancelButton->SetGlyph(ThemeGlyph(QStringLiteral("edit-undo")));
    DeleteButton = build.Button(Cmd::DeleteRecord, [this] { DeleteClick(); });
    ReportButton = build.Own(QStringLiteral("ReportButton"), QStringLiteral("Report"),
                             QStringLiteral("document-print-preview"),
                             QStringLiteral("Open Report|Open a Report from the current view"), [this] { ReportClick(); });
    TableProp1 = build.Own(QStringLiteral("TableProp1"), QStringLiteral("Props"), QStringLiteral("document-properties"),
                           QString(), [this] { TableProp1Click(); });
    propsLeft_ = TableProp1->x();
    // New and Edit stay down while a rule is inserted or edited (updateButtons).
    Newbutton->SetGroupIndex(1);
    EditButton->SetGroupIndex(1);
}

// Makes the menus with the builder left by buildToolButtons. An item without a handler of its own
// runs the command of its button, as New, Edit, Cancel and Delete do; the others, such as Refresh
// and Close, bring their own.
void TRulesForm::buildMenus()
{
    TCommandBuilder& build = *commands_;
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    file->setToolTip(QStringLiteral("Edit, save, delete field rule or close Rules Setup"));
    New1 = build.Item(*file, Cmd::NewRecord);
    Edit1 = build.Item(*file, Cmd::EditRecord);
    // The menu's Save asks first; the button saves straight away.
    Save1 = build.Item(*file, Cmd::SaveRecord, [this] { SaveMenuClick(); });
    Cancel1 = build.Item(*file, Cmd::CancelRecord);
    Cancel1->setText(QStringLiteral("&Cancel"));
    // Makes Escape cancel the edit through the menu item, wherever in the window the focus is.
    Cancel1->setShortcut(QKeySequence(Qt::Key_Escape));
    Delete1 = build.Item(*file, Cmd::DeleteRecord);
    Delete1->setText(QStringLiteral("&Delete Record"));
    file->addSeparator();
    // Goes through close(), so the form is left in the same way as by the window's own close
    // button.
    build.Item(*file, Cmd::Close, [this] { close(); });

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("Edit1"));
    edit->setToolTip(QStringLiteral("Cut, copy, or paste selection"));
    build.Item(*edit, Cmd::Undo);
    edit->addSeparator();
    for (Cmd command : {Cmd::Cut, Cmd::Copy, Cmd::Paste}) {
        build.Item(*edit, command);
    }
    build.Item(*edit, Cmd::SelectAll)->setText(QStringLiteral("Select &All"));
    // Brought up to date each time the menu opens, because what can be cut or pasted depends on
    // the focus at that moment. The user's right is passed along with it.
    connect(edit, &QMenu::aboutToShow, this, [this] { UpdateEditMenu(*this, hasRight()); });

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("View1"));
    view->setToolTip(QStringLiteral("Change display options"));
    build.Item(*view, Cmd::ToolBar);
    build.Item(*view, Cmd::StatusBar)->setText(QStringLiteral("&Status Bar"));
    ToolPanel->SetBigButtonMenuItem(build.Item(*view, Cmd::LargeButtons));
    view->addSeparator();
    Refresh1 = build.Item(*view, Cmd::Refresh, [this] { RefreshForm(); });
    Refresh1->setToolTip(QStringLiteral("Refresh Rules"));
    Refresh1->setStatusTip(QStringLiteral("Refreshes the rules and updates open windows."));

    QMenu* format = menuBar()->addMenu(QStringLiteral("F&ormat"));
    format->setObjectName(QStringLiteral("Format1"));
    format->setToolTip(QStringLiteral("Format data display settings"));
    // The handler reads BoldFont1 when it runs, by which time this assignment has been made.
    BoldFont1 = build.Item(*format, Cmd::BoldFont, [this] {
        ToggleFormBold(*this, {BoldFont1});
        // The lists take their whole font from AccessEdit, one of the form's ordinary controls, so
        // that they agree with the rest of the form after the switch.
        FieldList->setFont(AccessEdit->font());
        MandList->setFont(AccessEdit->font());
    });

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("Tools1"));
    tools->setToolTip(QStringLiteral("Open Report"));
    Report1 = build.Item(*tools, Cmd::Report, [this] { ReportClick(); });
    AddWindowAndHelpMenus(*this);
    // The builder is needed just while buttons and menus are made. After this the reference build
    // is no longer valid, so new items have to be added above.
    commands_.reset();
}

// Works out the smallest size at which the rules panel fits without scrolling, sets it as the
// form's limit and enlarges the window if it is below that.
void TRulesForm::setMinimumTrackSize()
{
    // The field list beside the whole rules panel, and the panel's height
    // between the tool panel and the status bar, with a small margin.
    auto* rulesPanel = findChild<QWidget*>(QStringLiteral("RulesPanel"));
    // Relies on the nesting made in buildWidgets: the field list lies in the left box, and that
    // lies in the body. If the list is moved to another parent, the sums below measure the wrong
    // widgets.
    QWidget* left = FieldList->parentWidget();
    const QLayout* body = left->parentWidget()->layout();
    // The margins of the body are 4 at each side; with a spacing of 6, for example, frame is 4 + 4
    // + 6 = 14.
    const int frame = body->contentsMargins().left() + body->contentsMargins().right() + body->spacing();
    // Room for a vertical scroll bar is included, so its appearance does not cut into the panel.
    // With a frame of 14, a left box of 180, a panel of 400 and a bar of 16 the width is 14 + 180
    // + 400 + 4 + 16 = 614.
    FormInfo.MinTrackWidth = frame + left->minimumSizeHint().width() + rulesPanel->minimumSizeHint().width() + 4
        + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // With a menu bar of 24, a tool panel of 28, a rules panel of 480 and a status bar of 22 this
    // gives 24 + 28 + 480 + 22 + 8 = 562. A window of 680 by 560 with a minimum width of 614 then
    // keeps its width and grows to a height of 562.
    FormInfo.MinTrackHeight = menuBar()->sizeHint().height() + ToolPanel->height()
        + rulesPanel->minimumSizeHint().height() + StatusPanel->sizeHint().height() + 8;
    ApplyTrackLimits();
    // A saved placement that is larger stays as the user left it.
    resize(std::max(width(), FormInfo.MinTrackWidth), std::max(height(), FormInfo.MinTrackHeight));
}
