/*
 * Renders one record or a whole data set through a template and shows, prints, saves, mails, opens
 * or copies the result. ShowDetailView fills the form's Logic and hands it the source, from which
 * SetSource sets up the window's own table, crosstab or query. TimerShowInfo then opens that data
 * set, finds the record and chooses the template, and UpdateEdit renders it and loads one of two
 * displays. For paShow a timer starts this work and the window stays; the other actions call it
 * directly and the form is deleted on return. After a render, Output holds the full text, while
 * shownOutput_ is set only if long values were cut for display.
 */
#include "PrintViewForm.h"

#include "DataSetWalk.h"
#include "DetailMail.h"
#include "HtmlViewLimits.h"
#include "LongRuns.h"
#include "RtfReader.h"
#include "TemplateImages.h"

#include "client/app/CommandTable.h"
#include "client/app/EditUtil.h"
#include "client/app/FormPlacement.h"
#include "client/app/QuorFormSetup.h"
#include "client/app/ReleaseOnClose.h"
#include "client/app/SettingsOnClose.h"
#include "client/app/StartupConfig.h"
#include "client/app/UserTempDir.h"
#include "client/app/WaitCursor.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/bars/QuorStatus.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/bars/ToolRow.h"
#include "controls/dialogs/PrintJob.h"
#include "controls/dialogs/QuorSavedlg.h"
#include "controls/edits/QuorRichEdit.h"
#include "data/gui/PrinterSetup.h"
#include "data/services/MsgBox.h"
#include "data/services/ShownText.h"
#include "data/settings/Globals.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "data/routines/AppUtils.h"
#include "data/routines/CheckedOpen.h"
#include "data/views/Crosstab.h"
#include "data/routines/QuorNotify.h"
#include "platform/mail/HttpClient.h"
#include "platform/mail/MailProgram.h"
#include "data/views/FilterNavigation.h"
#include "platform/db/Field.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/DocumentOpener.h"
#include "platform/sys/Exceptions.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QScopeGuard>
#include <QMimeData>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// A copy of the whole document takes its values whole, also those the
// display shows cut: the data CopyAll gives when the selection is the
// whole document, else null.
QMimeData* copyAll(const QTextEdit& Display, const std::function<QMimeData*()>& CopyAll)
{
    // The character count includes the closing paragraph mark, so the last cursor position is one
    // less. For "abc" the count is 4 and a full selection runs from 0 to 3; one ending at 2 is
    // less than 3 and is copied as a part.
    const QTextCursor selection = Display.textCursor();
    if (!CopyAll || selection.selectionStart() > 0
        || selection.selectionEnd() < Display.document()->characterCount() - 1) {
        return nullptr;
    }
    return CopyAll();
}

// The viewer asks its owner for every picture.
class TemplateBrowser : public QTextBrowser {
public:
    explicit TemplateBrowser(QWidget* parent) : QTextBrowser(parent) {}
    // Gives the bytes of a picture by its source text. Without it every request gets an empty
    // answer, so it is set before any document is loaded.
    std::function<QByteArray(const QString& Source)> OnImageRequest;
    // The data for a copy of the whole document, or null to copy as shown.
    std::function<QMimeData*()> OnCopyAll;

    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type != QTextDocument::ImageResource || !OnImageRequest) {
            return {};
        }
        // Never nothing: given no picture (or bytes that are none), the
        // document loads the file the source names itself, from anywhere.
        const QImage image = QImage::fromData(OnImageRequest(name.toString()));
        return QVariant(QPixmap::fromImage(image.isNull() ? kest::views::NoPicture() : image));
    }

protected:
    // Qt calls this for copying and for dragging a selection, so both get the same data. A partial
    // selection is copied as displayed, cut values included, but without the marks that let long
    // runs break.
    QMimeData* createMimeDataFromSelection() const override
    {
        if (QMimeData* whole = copyAll(*this, OnCopyAll)) {
            return whole;
        }
        return kest::views::WithoutRunBreaks(QTextBrowser::createMimeDataFromSelection());
    }
};

// The rich edit of RTF and plain-text output, copied as the output reads.
class TemplateRichEdit : public TQuorRichEdit {
public:
    explicit TemplateRichEdit(QWidget* parent) : TQuorRichEdit(parent) {}
    std::function<QMimeData*()> OnCopyAll;

protected:
    QMimeData* createMimeDataFromSelection() const override
    {
        if (QMimeData* whole = copyAll(*this, OnCopyAll)) {
            return whole;
        }
        return kest::views::WithoutRunBreaks(TQuorRichEdit::createMimeDataFromSelection());
    }
};

} // namespace

TPrintViewForm::TPrintViewForm(QWidget* parent) : TQuorForm(parent)
{
    setObjectName(QStringLiteral("PrintViewForm"));
    setWindowTitle(QStringLiteral("Detail"));
    // A closed window deletes itself. Code that keeps a pointer to the form across a message box
    // or an event loop needs a QPointer, as ShowDetailView uses.
    setAttribute(Qt::WA_DeleteOnClose);
    buildWidgets();
    resize(450, 480);
    InitQuorForm(*this, RichEdit1);
    // Table1 is the default source for rendering. SetSource points the renderer at the crosstab or
    // the query instead when the window gets one of those.
    PrintDetail1.MainTable = &Table1;
    PrintDetail1.LookupCache = sharedLookupCache().get();
    PrintDetail1.OnFindTable = [this](const QString& name) { return findRelatedDataSet(name); };
    PrintDetail1.OnFindFieldCache = [](TDataSet& table, const QString& field) {
        return TMyAppUtils::GetFieldCache(table, field);
    };
}

TPrintViewForm::~TPrintViewForm()
{
    // Only a window that was shown has a placement of its own. Forms made just to save, print,
    // mail or copy are never placed and must not overwrite the stored position.
    if (placed_) {
        WriteSettingsOnClose([this] { SaveFormPlacement(*this, FormInfo.Registry, Logic.RegistrySection(), true); });
    }
    crosstab_.reset();
    query_.reset();
    ReleaseOnClose({[this] { Table1.Close(); }});
}

// Lays out the tool row, the display and the status bar from top to bottom. The popup menu comes
// after them because it hooks both displays and hands its Large Buttons item to ToolPanel, which
// must exist by then.
void TPrintViewForm::buildWidgets()
{
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* top = new QWidget(client);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    buildToolBar(top, topLayout);
    topLayout->addWidget(buildTemplatePanel(top));
    layout->addWidget(top);
    layout->addWidget(buildDisplay(client), 1);

    StatusPanel = new TQuorStatus(client);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusPanel->setFixedHeight(22);
    layout->addWidget(StatusPanel);
    setCentralWidget(client);

    buildPopupMenu();

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    // One shot from the event loop. ShowDetailView starts it just before showing the window, so
    // the opening and rendering are not done inside that call.
    Timer->setInterval(1);
    Timer->setSingleShot(true);
    connect(Timer, &QTimer::timeout, this, [this] {
        // Nobody above a timer slot can handle an error, and Qt does not support exceptions
        // passing through its event loop, so the message is shown here.
        try {
            TimerShowInfo();
        } catch (const Exception& e) {
            ShowMsgBox(QStringLiteral("Detail"), e.Message, mtError, 0, mbOK);
        }
    });
}

void TPrintViewForm::buildToolBar(QWidget* top, QHBoxLayout* topLayout)
{
    ToolPanel = NewToolPanel(top);
    // The template box beside the bar leaves it less than its row in a
    // narrow window: the row scrolls there, and no caption is cut.
    ToolPanel->SetOptions(ToolPanel->Options() | ShiftButtons);
    topLayout->addWidget(ToolPanel, 1);
    kest::commands::TCommandBuilder build(*this, ToolPanel);
    // Makes a button that belongs to this form alone, with an empty handler; the OnClick handlers
    // are assigned below. Refresh instead takes its looks from the shared command table.
    const auto own = [&build](const char* Name, const QString& Caption, const char* Icon, const QString& Hint, int Help) {
        TSpeedBtn* button = build.Own(QLatin1String(Name), Caption, QLatin1String(Icon), Hint, {});
        button->SetHelpContext(Help);
        return button;
    };
    PrintBtn = own("PrintBtn", QStringLiteral("Print"), "document-print", QStringLiteral("Print|Prints the document"), 769);
    EditBtn = own("EditBtn", QStringLiteral("Edit"), "document-edit", QStringLiteral("Edit|Opens the form to edit the record"),
                  770);
    SaveBtn = own("SaveBtn", QStringLiteral("Save"), "document-save", QStringLiteral("Save|Saves the document to a file"), 771);
    MailButton = own("MailButton", QStringLiteral("Mail"), "mail-send", QStringLiteral("Mail|Mails the document"), 772);
    refreshButton = build.Button(kest::commands::Cmd::Refresh, [this] { UpdateEdit(); });
    refreshButton->setObjectName(QStringLiteral("refreshButton"));
    refreshButton->SetHelpContext(276);
    PrintSetupBtn = own("PrintSetupBtn", QStringLiteral(" Setup "), "document-print-preview",
                        QStringLiteral("Setup Printer|Selects printer and printer options"), 769);
    PrintBtn->OnClick = [this](TWin97Button&) { Print(); };
    SaveBtn->OnClick = [this](TWin97Button&) { Save(); };
    // MailButtonClick reports a failure by throwing. The click ends it here, while ShowDetailView
    // calls the same method without a catch, so there the exception reaches its caller.
    MailButton->OnClick = [this](TWin97Button&) {
        try {
            MailButtonClick();
        } catch (const std::exception&) {
            // "Mail Not Sent" has been shown; the window stays as it was.
        }
    };
    PrintSetupBtn->OnClick = [this](TWin97Button&) { (void)ExecutePrinterSetup(portrait_); };
    // The callback receives the window's own data set, not the source's. A query has no filter
    // view behind it, so its table cache is passed as null.
    EditBtn->OnClick = [this](TWin97Button&) {
        if (EditCallback) {
            TFilterTable* view = ShownView();
            EditCallback(Shown(), view != nullptr ? view->TableCache : nullptr);
        }
    };
}

QWidget* TPrintViewForm::buildTemplatePanel(QWidget* top)
{
    TemplatePanel = new QWidget(top);
    TemplatePanel->setObjectName(QStringLiteral("TemplatePanel"));
    auto* templateLayout = new QHBoxLayout(TemplatePanel);
    templateLayout->setContentsMargins(6, 0, 0, 0);
    Label1 = new QLabel(QStringLiteral("&Use Template:"), TemplatePanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    TemplateList = new QComboBox(TemplatePanel);
    TemplateList->setObjectName(QStringLiteral("TemplateList"));
    TemplateList->setToolTip(QStringLiteral("Select Template"));
    TemplateList->setStatusTip(QStringLiteral("Selects the template document used to format the display"));
    TemplateList->setMinimumContentsLength(14);
    Label1->setBuddy(TemplateList);
    templateLayout->addWidget(Label1);
    templateLayout->addWidget(TemplateList);
    // The activated signal comes only from a choice by the user. Filling the list and setting its
    // index in TimerShowInfo therefore does not start a second rendering.
    connect(TemplateList, &QComboBox::activated, this, [this] { templateListChange(); });
    return TemplatePanel;
}

// Builds both displays in one frame, of which UpdateEdit shows one at a time. Each gets wholeCopy
// as its source for copies of the full document.
QWidget* TPrintViewForm::buildDisplay(QWidget* client)
{
    auto* frame = new QFrame(client);
    frame->setObjectName(QStringLiteral("RichFrame"));
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(1, 1, 1, 1);
    auto* rich = new TemplateRichEdit(frame);
    rich->OnCopyAll = [this] { return wholeCopy(); };
    RichEdit1 = rich;
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setFrameStyle(QFrame::NoFrame);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* browser = new TemplateBrowser(frame);
    browser->OnImageRequest = [this](const QString& source) { return HTMLViewerImageRequest(source); };
    browser->OnCopyAll = [this] { return wholeCopy(); };
    HTMLViewer = browser;
    HTMLViewer->setObjectName(QStringLiteral("HTMLViewer"));
    HTMLViewer->setFrameStyle(QFrame::NoFrame);
    HTMLViewer->setOpenLinks(true);
    // Lines break only where the text allows (a blank, or the places to
    // break that long runs get), never inside a word: breaking anywhere lets
    // a table squeeze a column down to one character, and a long value in
    // it then lays out as so many lines that the document passes the
    // height Qt treats as the end of the page, after which every further
    // line is laid out as a page break, in time growing with the square of
    // the text (a 1 MB title took minutes in the list of every request).
    HTMLViewer->setWordWrapMode(QTextOption::WordWrap);
    // The hidden state doubles as the record of which display is in use: ShowsHtml reads it, so
    // the viewer has to start hidden to match the visible rich edit.
    HTMLViewer->hide();
    frameLayout->addWidget(RichEdit1);
    frameLayout->addWidget(HTMLViewer);
    return frame;
}

void TPrintViewForm::buildPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The display's own items, with their keys.
    const struct {
        // A reference to the member pointer, so the loop below stores each new action in the
        // form's own field. The run functions ask ShowsHtml when triggered, and so act on the
        // display in use at that moment.
        QAction*& action;
        const char* caption;
        const char* name;
        QKeySequence keys;
        std::function<void()> run;
    } items[] = {
        {SelectAll1, "Select All", "SelectAll1", QKeySequence(QStringLiteral("Ctrl+A")),
         [this] { ShowsHtml() ? HTMLViewer->selectAll() : RichEdit1->selectAll(); }},
        {Copy1, "Copy", "Copy1", QKeySequence(QStringLiteral("Ctrl+C")),
         [this] { ShowsHtml() ? HTMLViewer->copy() : RichEdit1->copy(); }},
        {Refresh, "Refresh", "Refresh", QKeySequence(Qt::Key_F5), [this] { UpdateEdit(); }},
    };
    for (const auto& item : items) {
        item.action = PopupMenu1->addAction(QLatin1String(item.caption), this, item.run);
        item.action->setObjectName(QLatin1String(item.name));
        item.action->setShortcut(item.keys);
    }
    LargeButtons1 = PopupMenu1->addAction(QStringLiteral("Large Buttons"));
    LargeButtons1->setObjectName(QStringLiteral("LargeButtons1"));
    ToolPanel->SetBigButtonMenuItem(LargeButtons1);
    ToolPanel->SetBigButtons(true);
    for (QWidget* display : {static_cast<QWidget*>(RichEdit1), static_cast<QWidget*>(HTMLViewer)}) {
        // Replaces the standard Qt edit menu of both displays with PopupMenu1.
        display->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(display, &QWidget::customContextMenuRequested, this,
                [this, display](const QPoint& at) { PopupMenu1->popup(display->mapToGlobal(at)); });
    }
    // Adding the actions to the form as well makes their shortcuts work while the menu is closed.
    addActions(PopupMenu1->actions());
}

void TPrintViewForm::showEvent(QShowEvent* event)
{
    TQuorForm::showEvent(event);
    // Tools and position are set up at the first show only. Showing the window again after it was
    // hidden leaves it where the user put it.
    if (!placed_) {
        placed_ = true;
        ArrangeTools();
        RestoreFormPlacement(*this, FormInfo.Registry, Logic.RegistrySection(), true);
    }
}

// The data set to read from: the query if there is one, else the crosstab, else Table1. ShownView
// is null only when query_ is set, and that case has returned before the dereference.
TDataSet& TPrintViewForm::Shown()
{
    if (query_) {
        return *query_;
    }
    return *ShownView();
}

// The shown data set as a filter view, or null for a query. Callers have to handle the null,
// because titles, progress and the table cache exist only for views.
TFilterTable* TPrintViewForm::ShownView()
{
    if (query_) {
        return nullptr;
    }
    if (crosstab_) {
        return crosstab_.get();
    }
    return &Table1;
}

QString TPrintViewForm::shownTableName()
{
    const TFilterTable* view = ShownView();
    return view != nullptr ? view->TableName() : queryTable_;
}

// Ties the scan events of the shown view to the status bar. It picks the view through ShownView,
// so it has to run after SetSource has decided which one that is.
void TPrintViewForm::UseProgress()
{
    TFilterTable* view = ShownView();
    if (view == nullptr) {
        // A query's rows are all read when it opens: there is no scan to follow.
        return;
    }
    TFilterTable& shown = *view;
    shown.OnPercentStart = [this](TFilterTable& table) {
        // The record count is the upper end of the bar, and FilterRecNo below supplies the
        // position within it.
        StatusPanel->BeginProgress(QStringLiteral("Reading..."), kest::views::viewCount(table));
    };
    shown.OnPercentChange = [this](TFilterTable& table) { StatusPanel->SetProgress(FilterRecNo(table)); };
    shown.OnPercentStop = [this](TFilterTable& table) {
        StatusPanel->EndProgress();
        StatusPanel->GetInfoPanel()->SetText(QStringLiteral("%1 Record(s)").arg(kest::views::viewCount(table)));
    };
}

// Fits the tools to the callback and layout, so both must be set before it runs. It may run again:
// ShowDetailView calls it, and so does the first showEvent.
void TPrintViewForm::ArrangeTools()
{
    // Without a callback there is nothing to edit with: the button goes.
    if (!EditCallback && EditBtn) {
        delete EditBtn;
        // The null keeps a second call from deleting the button again.
        EditBtn = nullptr;
        ToolPanel->ArrangeButtons();
    }
    TemplatePanel->setHidden(!Logic.PrintLayout());
}

// Gives the window its own data set built from Source, so that opening, moving and narrowing it
// act on that object and not on the one the caller is using. The window ends up with a crosstab, a
// query or Table1, and PrintDetail1 is pointed at the one chosen.
void TPrintViewForm::SetSource(TDataSet& Source)
{
    Logic.IsLogTable = false;
    Logic.IsRulesTable = false;
    Logic.IsCrosstab = dynamic_cast<TCrosstab*>(&Source) != nullptr;
    auto* sourceTable = dynamic_cast<TTable*>(&Source);
    auto* sourceQuery = dynamic_cast<TQuery*>(&Source);
    QString sourceName;
    if (sourceTable) {
        sourceName = sourceTable->TableName();
    } else if (sourceQuery) {
        // A query has no table name of its own, so the name is taken from its SQL. The lines are
        // joined by line breaks, which keeps the last word of one line apart from the first of the
        // next.
        sourceName = kest::views::QueriedTable(sourceQuery->SQL().join(u'\n'));
    }
    Logic.IsLogTable = sourceName.compare(tblLog, Qt::CaseInsensitive) == 0;
    Logic.IsRulesTable = sourceName.compare(tblRules, Qt::CaseInsensitive) == 0;
    // Tested before TFilterTable because a crosstab is one too, as ShownView shows by returning it
    // as such. In the other order it would be taken over as a plain view and lose its crosstab
    // definition.
    if (auto* crosstab = dynamic_cast<TCrosstab*>(&Source)) {
        // A crosstab of the window's own, a copy of the source's definition,
        // source view and result.
        crosstab_ = std::make_unique<TCrosstab>();
        crosstab_->FindTableCache = crosstab->FindTableCache;
        (void)crosstab_->CopyFrom(*crosstab);
        PrintDetail1.MainTable = crosstab_.get();
    } else if (auto* view = dynamic_cast<TFilterTable*>(&Source)) {
        Table1.AssignTable(*view);
        Table1.TableCache = view->TableCache;
    } else if (sourceTable) {
        Table1.SetDatabaseName(sourceTable->DatabaseName());
        Table1.SetTableName(sourceTable->TableName());
    } else if (sourceQuery) {
        // The same SQL and parameters on the same database: the same rows
        // and only the columns the source chose to read.
        query_ = std::make_unique<TQuery>();
        query_->SetDatabaseName(sourceQuery->DatabaseName());
        query_->SQL() = sourceQuery->SQL();
        query_->Params() = sourceQuery->Params();
        queryTable_ = sourceName;
        // The copy is not open yet, so label, visibility and tag of the source's columns are kept
        // here and put on its fields by openQuery.
        queryColumns_.clear();
        for (int i = 0; i < Source.FieldCount(); ++i) {
            const TField* field = Source.Fields(i);
            queryColumns_.append({field->FieldName(), field->DisplayLabel(), field->Visible(), field->Tag()});
        }
        PrintDetail1.MainTable = query_.get();
        PrintDetail1.MainTableName = queryTable_;
    }
    // For a single record the restrictions taken over from the view are dropped, so that a filter
    // or range cannot hide the record from the later Locate. A report of all records keeps them,
    // since it should list what the view lists. Crosstabs and queries stay as they are.
    if (!Logic.PrintAll() && !crosstab_ && !query_) {
        Table1.Filters.ClearItems();
        Table1.Range.clear();
        Table1.Sorts.clear();
        Table1.SetRangeActive(false);
        Table1.SetSortOrFilter(false);
        Table1.SetIndexName(QString());
    }
    // Remembers the visible columns in the source's order. TimerShowInfo applies them once the
    // data set is open.
    visibleFields_.clear();
    for (int i = 0; i < Source.FieldCount(); ++i) {
        if (Source.Fields(i)->Visible()) {
            visibleFields_.append(Source.Fields(i)->FieldName());
        }
    }
    // Log and rules sources also need the related and attachment tables. The window makes its own
    // instances, which findRelatedDataSet hands to the renderer by name.
    if (Logic.IsLogTable || Logic.IsRulesTable) {
        tabLog_ = std::make_unique<TTable>();
        tabLog_->SetDatabaseName(LogDatabaseName);
        tabLog_->SetTableName(tblLog);
        tabRelate_ = std::make_unique<TTable>();
        tabRelate_->SetDatabaseName(LogDatabaseName);
        tabRelate_->SetTableName(tblLogRel);
        tabAttach_ = std::make_unique<TTable>();
        tabAttach_->SetDatabaseName(LogDatabaseName);
        tabAttach_->SetTableName(tblLogAtt);
        utils_ = std::make_unique<TMyAppUtils>(nullptr, tabLog_.get(), tabRelate_.get());
        utils_->SetupAttachTable(tabAttach_.get());
        TMyAppUtils::RegisterForm(this, utils_.get(), TMyAppUtils::PrintViewForm);
        // Set on Table1 alone, so the preparation takes place whenever Table1 opens; a crosstab or
        // query does not go through it.
        Table1.BeforeOpen = [this](TDataSet& ds) { utils_->PrepareDataSet(ds); };
    }
}

// Finds the data set for a table name the template refers to. The window's attachment table is
// tried first, then the tables utils_ knows. The result is null if the source is neither log nor
// rules, as utils_ is then not created.
TDataSet* TPrintViewForm::findRelatedDataSet(const QString& Name)
{
    if (tabAttach_ && Name.compare(tabAttach_->TableName(), Qt::CaseInsensitive) == 0) {
        return tabAttach_.get();
    }
    return utils_ ? utils_->FindTable(Name) : nullptr;
}

// Opens the data, finds the record, chooses the template and renders. It returns false if the
// table does not open, the user declines a large report, the record is not found or there is no
// template. Nothing has been rendered in those cases, so callers must not go on to print, save or
// mail.
bool TPrintViewForm::TimerShowInfo()
{
    // Several actions call this directly, without the timer; stopping it makes sure no pending
    // shot repeats the work.
    Timer->stop();
    TDataSet& shown = Shown();
    if (query_) {
        openQuery();
    } else if (!shown.Active() && !OpenTableChecked(*ShownView())) {
        return false;
    }
    // A crosstab makes its own columns, so the source's list is applied only to a table or query,
    // and only if the source had a visible field.
    if (!visibleFields_.isEmpty() && !crosstab_) {
        ApplyColumnList(visibleFields_, shown, visibleFields_.first());
    }
    // Taken after the column list has been applied. Its label goes into the title of a full
    // report, and RecordKey is looked up in it for a single one.
    TField* keyField = shown.Fields(0);
    const int count = kest::views::viewCount(shown);
    // Asked before rendering, which is the slow part. Any answer but the one compared here closes
    // the window; Qt defers the deletion, so the return that follows still runs on a live form.
    if (TPrintViewLogic::NeedsLargeConfirm(Logic.PrintAll(), count)) {
        if (ShowMsgBox(QStringLiteral("Large Report"), TPrintViewLogic::LargeReportText(count), mtInformation, 0,
                       mbYes | mbNo) != 6) {
            close();
            return false;
        }
    }
    PrintDetail1.PrintAll = Logic.PrintAll();
    if (Logic.PrintAll()) {
        PrintDetail1.DetailTitle = TPrintViewLogic::AllRecordsTitle(keyField->DisplayLabel());
        if (count > 0) {
            StatusPanel->GetInfoPanel()->SetText(QStringLiteral("%1 Record(s)").arg(count));
        }
    } else {
        PrintDetail1.DetailTitle = Logic.Caption;
        // Moves the window's own data set to the wanted record. Without a match there is no right
        // record to render, so the call stops with a message.
        if (!shown.Locate(keyField->FieldName(), Logic.RecordKey, {})) {
            ShowMsgBox(QStringLiteral("Not Found"), QStringLiteral("Cannot access record: ") + Logic.RecordKey, mtError, 0,
                       mbOK);
            return false;
        }
    }
    // A list template wins over everything else. Otherwise the print layout picks a file from the
    // template folder, and other layouts clear the name so that none is left from before.
    if (!Logic.ListTemplatePath.isEmpty()) {
        PrintDetail1.TemplateFile = Logic.ListTemplatePath;
    } else if (Logic.PrintLayout()) {
        TemplateList->clear();
        TemplateList->addItems(PrintDetail1.TemplateFiles);
        // The combo box was filled from TemplateFiles in the same order, so one index serves for
        // both. A negative value means there is nothing to choose.
        const int index = TPrintViewLogic::SelectTemplate(PrintDetail1.TemplateFiles, Logic.RequestedTemplate);
        if (index < 0) {
            ShowMsgBox(QStringLiteral("Not Found"),
                       QStringLiteral("Cannot find any print templates in the template directory:\r") +
                           QDir::toNativeSeparators(PrintDetail1.TemplateDir()),
                       mtError, 0, mbOK);
            return false;
        }
        TemplateList->setCurrentIndex(index);
        PrintDetail1.TemplateFile = PrintDetail1.TemplateDir() + PrintDetail1.TemplateFiles[index];
    } else {
        PrintDetail1.TemplateFile.clear();
    }
    TraceLine(QStringLiteral("TemplateFile:"), PrintDetail1.TemplateFile);
    UpdateEdit();
    return true;
}

// Opens the query once and gives its fields the source's labels, visibility and tags. This has to
// follow Open, as it looks the fields up in the opened result; a column that is not found is
// skipped.
void TPrintViewForm::openQuery()
{
    if (query_->Active()) {
        return;
    }
    query_->Open();
    for (const TSourceColumn& column : queryColumns_) {
        if (TField* field = query_->FindField(column.Name)) {
            field->SetDisplayLabel(column.Label);
            field->SetVisible(column.Visible);
            field->SetTag(column.Tag);
        }
    }
}

// Takes the user's choice as the new template file. In a window that is not visible only the name
// changes, and the next UpdateEdit uses it.
void TPrintViewForm::templateListChange()
{
    const QString name = TemplateList->currentText();
    if (name.isEmpty()) {
        return;
    }
    PrintDetail1.TemplateFile = PrintDetail1.TemplateDir() + name;
    if (isVisible()) {
        UpdateEdit();
    }
}

// Renders the current template and loads the result into the display. TemplateFile must be set
// first, because both the options and the minimum column width depend on it.
void TPrintViewForm::UpdateEdit()
{
    const TWaitCursor wait;
    refreshButton->SetDown(true);
    // Releases the button on every way out, including an exception from Render.
    struct Up {
        TSpeedBtn* button;
        ~Up() { button->SetDown(false); }
    } up{refreshButton};
    const TFilterTable* view = ShownView();
    // The title lines of the view head the report; a query, or a view without such lines, gets the
    // caption.
    PrintDetail1.TableTitle =
        view == nullptr || view->TitleLines.isEmpty() ? Logic.Caption : view->TitleLines.join(u'\n');
    PrintDetail1.Options = Logic.RenderOptions(PrintDetail1.TemplateFile);
    // Three capital X wide in the given font: if one X measures 8 pixels, a column gets at least
    // 24. Templates that do not use the setting get 0.
    PrintDetail1.MinColWidth =
        Logic.UsesMinColWidth(PrintDetail1.TemplateFile) ? 3 * QFontMetrics(QFont(QStringLiteral("Liberation Sans"), 10)).horizontalAdvance(u'X') : 0;
    // What is shown has its long one-line values cut; Output, which is
    // saved, copied, mailed and opened, has them whole: a second rendering
    // makes it when the first cut any.
    shownOutput_.clear();
    // A limit of 0 leaves values whole. Saving shows nothing, so it asks for that at once and
    // needs only one rendering.
    PrintDetail1.ShownValueLimit = Logic.Action == paSave ? 0 : kest::ShownValueLength;
    PrintDetail1.Render();
    if (PrintDetail1.ValuesCut()) {
        // The cut text is kept before the second Render replaces Output. Afterwards shownOutput_
        // is for the display and Output is the full text; if no value was cut, one rendering
        // serves both.
        shownOutput_ = PrintDetail1.Output.join(u'\n');
        PrintDetail1.ShownValueLimit = 0;
        PrintDetail1.Render();
    }
    // Save writes straight from Output, so loading a display nobody sees is left out.
    if (Logic.Action == paSave) {
        return;
    }
    StatusPanel->ShowText(QStringLiteral("Loading..."));
    // Laying out a long HTML document is one call that takes seconds and
    // lets no event through: the status bar is painted before it, so the
    // window says what it is doing while the user waits.
    StatusPanel->repaint();
    QString notice;
    // The kind comes from the rendered template and decides the display. The displays are swapped
    // only after loading, so the old one stays up until the new text is in.
    if (PrintDetail1.TemplateKind == tkHTML) {
        notice = loadHtml();
        HTMLViewer->show();
        RichEdit1->hide();
    } else {
        if (PrintDetail1.TemplateKind == tkRTF) {
            // A long document takes seconds to read: the status bar shows
            // how far it is, and the window takes no commands meanwhile.
            SetFormBusy(*this, true);
            StatusPanel->BeginProgress(QStringLiteral("Loading..."), 100);
            // Ends the progress and the busy state even if reading the RTF throws, so the window
            // cannot stay locked.
            struct Done {
                TPrintViewForm* form;
                ~Done()
                {
                    form->StatusPanel->EndProgress();
                    SetFormBusy(*form, false);
                }
            } done{this};
            kest::views::readRtf(ShownText(), *RichEdit1->document(),
                                 [this](int Percent) { StatusPanel->SetProgress(Percent); });
        } else {
            QFont font = PrintDetail1.PlainFont();
            font.setFamily(kest::views::rtfFontFamily(font.family()));
            RichEdit1->document()->setDefaultFont(font);
            // The marks put into long runs exist for wrapping only; the copy function of the
            // display takes them out again.
            RichEdit1->setPlainText(kest::views::BreakLongRuns(ShownText()));
        }
        HTMLViewer->hide();
        RichEdit1->show();
    }
    // An empty notice also clears the "Loading..." text.
    StatusPanel->ShowText(notice);
}

// Loads the shown text into the HTML viewer and returns a notice for the status bar, empty if the
// document could be shown as HTML. UpdateEdit shows the viewer either way, so a document given as
// plain text still counts as HTML for ShowsHtml.
QString TPrintViewForm::loadHtml()
{
    // Set before any setHtml, because the viewer asks for its pictures while it handles the
    // document.
    Pictures.TemplateDir = PrintDetail1.TemplateDir();
    const QString html = ShownText();
    // A document the text document would take minutes over is shown as
    // the text it is.
    if (!kest::views::ViewableHtml(html)) {
        HTMLViewer->setPlainText(kest::views::BreakLongRuns(html));
        return kest::views::HtmlAsTextNotice();
    }
    // The web pictures are fetched before the viewer first lays the
    // document out, so it never keeps a picture as missing.
    QStringList sources;
    if (Logic.ShowsWebPictures()) {
        // A throwaway document, parsed just to find the picture sources. Using the viewer for this
        // would make it ask for pictures that are not there yet.
        QTextDocument parsed;
        parsed.setHtml(html);
        sources = Pictures.Unfetched(parsed);
    }
    // With nothing to fetch the window need not be made busy.
    if (sources.isEmpty()) {
        HTMLViewer->setHtml(kest::views::BreakLongRunsInHtml(html));
        return {};
    }
    HTMLViewerProcessing(true);
    // Lifts the busy state at the end of the method, also when a fetch or the loading throws.
    struct Done {
        TPrintViewForm* form;
        ~Done() { form->HTMLViewerProcessing(false); }
    } done{this};
    // Made at the first fetch and kept for later refreshes, so the time and size limits are set
    // just once.
    if (!TagHTTP) {
        TagHTTP = std::make_unique<kest::mail::THttpClient>();
        TagHTTP->TimeoutSeconds = kest::views::HtmlPictureLimits().TimeoutSeconds;
        TagHTTP->MaxBytes = kest::views::HtmlPictureLimits().MaxBytes;
    }
    for (const QString& source : sources) {
        // A picture that cannot be fetched is left out without a word.
        const kest::mail::THttpResult got = TagHTTP->Get(kest::views::WebPictureUrl(source));
        // Failures are recorded as well, so Pictures learns the outcome of every source tried.
        Pictures.SetFetched(source, got.Ok, got.Body);
    }
    HTMLViewer->setHtml(kest::views::BreakLongRunsInHtml(html));
    return {};
}

QByteArray TPrintViewForm::HTMLViewerImageRequest(const QString& Source)
{
    return Pictures.Picture(Source);
}

// Only the start sets a status text; UpdateEdit replaces it when loading is over.
void TPrintViewForm::HTMLViewerProcessing(bool Busy)
{
    if (Busy) {
        StatusPanel->ShowText(QStringLiteral("Loading..."));
    }
    SetFormBusy(*this, Busy);
}

// While the form is busy, a call further up the stack still uses its members. Closing would delete
// the form under that call, so the request is refused and the user has to close again later.
void TPrintViewForm::closeEvent(QCloseEvent* event)
{
    // A picture fetch is waiting with this window on its stack.
    if (FormInfo.BusyDepth > 0) {
        event->ignore();
        return;
    }
    TQuorForm::closeEvent(event);
}

void TPrintViewForm::keyPressEvent(QKeyEvent* event)
{
    // A read-only window: Esc that no control used (an open template list
    // takes its own) closes it, as its title bar's close does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    TQuorForm::keyPressEvent(event);
}

// Asks for the hidden flag, not for visibility: forms made only to print or copy are never shown,
// so there isVisible would be false for both displays.
bool TPrintViewForm::ShowsHtml() const
{
    return !HTMLViewer->isHidden();
}

QString TPrintViewForm::OutputText() const
{
    return PrintDetail1.Output.join(u'\n');
}

// The text for the display: the cut version if there is one, else the full output. The test is for
// null, which only a cleared string gives here.
QString TPrintViewForm::ShownText() const
{
    return shownOutput_.isNull() ? OutputText() : shownOutput_;
}

// Builds the data for copying the whole document from the full output. It returns null if no value
// was cut, as the display then holds the same text and its normal copy will do. The caller takes
// over the object, which carries plain text and, for HTML and RTF, the formatted version as well.
QMimeData* TPrintViewForm::wholeCopy() const
{
    if (shownOutput_.isNull()) {
        return nullptr;
    }
    auto* data = new QMimeData;
    const QString output = OutputText();
    if (PrintDetail1.TemplateKind == tkText) {
        data->setText(output);
        return data;
    }
    // The document is read, never laid out: that is what takes the time.
    QTextDocument whole;
    if (PrintDetail1.TemplateKind == tkHTML) {
        whole.setHtml(output);
        data->setHtml(output);
    } else {
        kest::views::readRtf(output, whole);
        data->setData(QStringLiteral("text/rtf"), output.toUtf8());
    }
    // The RTF reader puts in the places to break long runs: they are no text.
    data->setText(whole.toPlainText().remove(QChar(kest::views::RunBreak)));
    return data;
}

// Prints the document held by the display in use, unlike Save and copying, which work from Output.
// The button stays down until the job ends, however it ends.
void TPrintViewForm::Print()
{
    PrintBtn->SetDown(true);
    struct Up {
        TSpeedBtn* button;
        ~Up() { button->SetDown(false); }
    } up{PrintBtn};
    (void)RunPrintJob(this, Logic.Caption, [this](QPrinter& printer) {
        if (ShowsHtml()) {
            return PrintTextDocument(*HTMLViewer->document(), printer) ? TPrintOutcome::Printed
                                                                       : TPrintOutcome::Failed;
        }
        // The printer is the program's: other windows keep their margins.
        const QPageLayout layout = printer.pageLayout();
        // Puts the shared printer's page layout back after printing, also when printing throws.
        // Only the rich edit path changes the margins; HTML prints with those the printer has.
        const auto restore = qScopeGuard([&] { printer.setPageLayout(layout); });
        printer.setPageMargins(QMarginsF(0.75, 0.75, 0.75, 0.75), QPageLayout::Inch);
        return PrintTextDocument(*RichEdit1->document(), printer) ? TPrintOutcome::Printed : TPrintOutcome::Failed;
    });
}

// Writes the full output as UTF-8. An empty name brings up the file dialog, and false means the
// user cancelled it.
bool TPrintViewForm::Save(const QString& FileName)
{
    QString file = FileName;
    if (file.isEmpty()) {
        TQuorSavedlg dialog(this);
        dialog.setWindowTitle(QStringLiteral("Save File"));
        const QString ext = PrintDetail1.TemplateExtension();
        // Keeps the part before the first bar and turns semicolons into blanks: "Pages
        // (*.htm;*.html)|*.htm;*.html" becomes "Pages (*.htm *.html)".
        const QString filter = PrintDetail1.PrintFilters.value(PrintDetail1.TemplateKind);
        // The dialog reads a filter's patterns apart by blanks.
        dialog.setNameFilter(filter.section(u'|', 0, 0).replace(u';', u' '));
        dialog.SetFileExtensions({u'.' + ext});
        if (!dialog.Execute()) {
            return false;
        }
        file = dialog.FileName();
    }
    kest::writeFileAtomically(file, OutputText().toUtf8());
    return true;
}

// Writes the full output to a temporary file and opens it with the program registered for its
// type, so the extension has to be that of the template. The file is left in place, since the
// other program reads it on its own time, after this form may be gone. Throws if it cannot be
// opened.
QString TPrintViewForm::OpenInAssociatedProgram()
{
    const QString dir = clientState().TempDir.isEmpty() ? kest::shell::privateTempDir() : clientState().TempDir;
    const QString path = TPrintViewLogic::MakeOpenFile(dir, Logic.FileName, PrintDetail1.TemplateExtension());
    kest::writeFileAtomically(path, OutputText().toUtf8());
    if (!kest::openDocument(path)) {
        throw Exception(QStringLiteral("Cannot open ") + QDir::toNativeSeparators(path));
    }
    return path;
}

void TPrintViewForm::CopyToClipboard()
{
    // With cut values the full text goes to the clipboard directly, and the clipboard takes
    // ownership of the data. Otherwise the display copies itself, which also leaves everything
    // selected in it.
    if (QMimeData* whole = wholeCopy()) {
        QApplication::clipboard()->setMimeData(whole);
        return;
    }
    if (ShowsHtml()) {
        HTMLViewer->selectAll();
        HTMLViewer->copy();
    } else {
        RichEdit1->selectAll();
        RichEdit1->copy();
    }
}

// Entry point for every action on a data set. It returns the window for paShow only; all other
// actions finish before the return and give null, as do the refusals before the form is made.
TPrintViewForm* ShowDetailView(TDataSet& DataSet, const QString& RecordKey, const QString& FileName, int Action,
                               int Layout, TPrintViewForm::TEditCallback EditCallback, const QString& Caption)
{
    QString notifyRecipients;
    // Mail and recipients are checked before the form exists, so a message that cannot be sent
    // costs no rendering.
    if (Action == paMail || Action == paNotify) {
        if (!kest::views::MailKindUsable(programState().MailInfo, Action == paNotify, kest::mail::MAPIAvailable())) {
            TPrintViewForm::ShowMailDisabled(Action == paNotify);
            return nullptr;
        }
    }
    if (Action == paNotify) {
        if (notifyState().CurrentNotify == nullptr) {
            throw ELogicError(QStringLiteral("No notification rule is being sent."));
        }
        notifyRecipients = notifyState().CurrentNotify->Recipients.join(u'\n').trimmed();
        if (notifyRecipients.isEmpty()) {
            ShowMsgBox(QStringLiteral("Cannot Send Email"),
                       QStringLiteral("Cannot send an email notification.\r\rNo email address is defined for '")
                           + notifyState().CurrentNotify->MailTo() + u'\'',
                       mtError, 0, mbOK);
            return nullptr;
        }
    }
    if (kest::views::viewCount(DataSet) == 0) {
        ShowMsgBox(QStringLiteral("Empty Report"), QStringLiteral("There is no data to report."), mtInformation, 0, mbOK);
        return nullptr;
    }
    const TWaitCursor wait;
    // A QPointer, because the form can be closed and deleted while a message box runs its own
    // event loop; the pointer then turns null.
    QPointer<TPrintViewForm> form = new TPrintViewForm();
    // Deletes the form on every return and on an exception, unless keep was set. It holds the
    // QPointer by reference, so a form already gone is not deleted twice.
    struct Release {
        QPointer<TPrintViewForm>& form;
        bool keep = false;
        ~Release()
        {
            if (!keep && form) {
                delete form.data();
            }
        }
    } release{form};
    // Refers into the form and is valid only as long as the form lives. It is not touched after
    // TimerShowInfo for that reason.
    TPrintViewLogic& logic = form->Logic;
    logic.Action = Action;
    logic.Layout = Layout;
    logic.RecordKey = RecordKey;
    logic.FileName = FileName;
    logic.Caption = Caption;
    form->EditCallback = std::move(EditCallback);
    // With a caption limit of 100, for example, a title column of size 40 gives 40, one of size
    // 4000 gives 100, and one of size 0 gives 100 as well.
    if (const TField* title = DataSet.FindField(fld_Title); title != nullptr && title->DataType() == ftString) {
        // The field's own length, but never more than a caption shows: a
        // site may have widened the column on its server.
        logic.TitleLength = title->Size() > 0 ? std::min(title->Size(), kest::CaptionValueLength)
                                              : kest::CaptionValueLength;
    }
    // The first visible field names the key; if no field is visible the label keeps its initial
    // value.
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        if (DataSet.Fields(i)->Visible()) {
            logic.KeyLabel = DataSet.Fields(i)->DisplayLabel();
            break;
        }
    }
    form->setWindowTitle(logic.WindowCaption());
    form->PrintDetail1.SetTemplateDir(clientState().PrintTemplateDir);
    // Comes after Logic has been filled, because SetSource asks PrintAll to decide whether the
    // view's filters are kept.
    form->SetSource(DataSet);
    const TemplateInfoType& templates = programState().TemplateInfo;
    switch (Action) {
    case paShow:
        // The hooks go in before the timer can start the scan, so the first reading already shows
        // its progress.
        form->UseProgress();
        logic.RequestedTemplate = templates.PrintTemplate;
        logic.UseListTemplate(programState().ServerDir);
        form->ArrangeTools();
        form->Timer->start();
        ShowFormCascaded(*form);
        // Set only after the window is up. If showing it throws, the form is still deleted; from
        // here on it lives until it is closed.
        release.keep = true;
        return form;
    case paSave:
        // A given file name decides the kind of template, so the content matches the file. Without
        // a name the print template is used, and Save asks for the file.
        logic.RequestedTemplate =
            FileName.isEmpty() ? templates.PrintTemplate : TPrintViewLogic::TemplateForKind(FileName, templates);
        logic.UseListTemplate(programState().ServerDir);
        if (form->TimerShowInfo()) {
            form->Save(FileName);
        }
        return nullptr;
    case paMail:
    case paNotify:
        if (Action == paMail) {
            form->SendImages = templates.MailImages;
            form->ForceAttach = templates.MailAttach;
            // For mail and notifications FileName carries the name of a template, not of a file to
            // write; if empty, the configured template is used.
            logic.RequestedTemplate = FileName.isEmpty() ? templates.MailTemplate : FileName;
            logic.UseListTemplate(programState().ServerDir);
        } else {
            form->SendImages = templates.NotifyImages;
            form->ForceAttach = templates.NotifyAttach;
            logic.RequestedTemplate = FileName.isEmpty() ? templates.NotifyTemplate : FileName;
            form->NotifyRecipients = notifyRecipients;
            form->NotifySubjectText = kest::views::NotifySubject(*notifyState().CurrentNotify, Caption);
        }
        // The mail template is chosen like the print template: the print
        // layout's selection picks it from the template folder.
        if (form->TimerShowInfo() && form) {
            // Reached only if the rendering succeeded and the form still exists. An exception from
            // a failed mail passes on to the caller.
            form->MailButtonClick();
        }
        return nullptr;
    // Print, open and copy need the rendered document first and share this path. Any other action
    // renders and then does nothing more.
    default:
        logic.RequestedTemplate = templates.PrintTemplate;
        if (!form->TimerShowInfo() || !form) {
            return nullptr;
        }
        if (Action == paPrint) {
            form->Print();
        } else if (Action == paOpen) {
            form->OpenInAssociatedProgram();
        } else if (Action == paCopy) {
            form->CopyToClipboard();
        }
        return nullptr;
    }
}
