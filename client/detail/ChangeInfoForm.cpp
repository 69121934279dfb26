/*
 * Runs the single window that shows one request's change history. ShowChangeHistoryWindow makes or
 * reuses the window, passes it the request through SetItem and then leads to RenderHistory:
 * through a short one-shot timer when the window is to be shown, directly when an open window
 * merely follows along. RenderHistory loads the document and compares its signature with
 * lastOutput_, so the view is replaced only when the text differs. showEvent clears the view and
 * lastOutput_ together; the two must stay in step, or a rendering would be skipped over an empty
 * view.
 */
#include "ChangeInfoForm.h"

#include "client/app/FormPlacement.h"
#include "client/app/MenuUtil.h"
#include "client/app/QuorFormSetup.h"
#include "client/app/SettingsOnClose.h"
#include "client/app/ThemeGlyph.h"
#include "client/app/WindowMessages.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/bars/ToolRow.h"
#include "controls/dialogs/PrintJob.h"
#include "controls/edits/QuorRichEdit.h"
#include "controls/forms/FormKind.h"
#include "controls/forms/FormList.h"
#include "data/services/MsgBox.h"
#include "platform/sys/Exceptions.h"

#include <QFrame>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Saving and restoring must use the same section, or the window would not come back where it was
// left.
const QString placementSection = QStringLiteral("ChangesView");

// Holds the window without owning it: the QPointer turns null by itself when the window is
// destroyed. It is returned by reference so that ShowChangeHistoryWindow can store a new window in
// it.
QPointer<TChangeInfoForm>& singleWindow()
{
    static QPointer<TChangeInfoForm> window;
    return window;
}

} // namespace

TChangeInfoForm::TChangeInfoForm(QWidget* parent) : TQuorForm(parent)
{
    setObjectName(QStringLiteral("ChangeInfoForm"));
    // Closing destroys the window rather than hiding it, so the next request to show it builds a
    // new one.
    setAttribute(Qt::WA_DeleteOnClose);
    kest::forms::setFormKind(this, kest::forms::TFormKind::ChangeHistory);
    setWindowTitle(QStringLiteral("Changes"));
    // Has to come before InitQuorForm, which is handed RichEdit; the pointer is null until the
    // widgets are built.
    buildWidgets();
    // Room for a change line (who, when, the field and both values) before
    // the user sizes the window himself; placement keeps it on the screen.
    resize(640, 480);
    AddWindowAndHelpMenus(*this);
    InitQuorForm(*this, RichEdit);
    RestoreFormPlacement(*this, FormInfo.Registry, placementSection, true);
}

TChangeInfoForm::~TChangeInfoForm()
{
    WriteSettingsOnClose([this] { SaveFormPlacement(*this, FormInfo.Registry, placementSection, true); });
}

void TChangeInfoForm::buildWidgets()
{
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolPanel = NewToolPanel(client);
    ToolPanel->setFixedHeight(28);
    TToolRow tools(ToolPanel);
    PrintBtn =
        tools.Add(QStringLiteral("PrintBtn"), QStringLiteral("  Print  "), ThemeGlyph(QStringLiteral("document-print")),
                  QStringLiteral("Print|Prints the document"), 269);
    CloseBtn = tools.Add(QStringLiteral("CloseBtn"), QStringLiteral("  Close  "),
                         ThemeGlyph(QStringLiteral("window-close")), QStringLiteral("Close|Closes this window"), 276);
    HelpBtn1 = tools.Add(QStringLiteral("HelpBtn1"), QStringLiteral("  Help  "),
                         ThemeGlyph(QStringLiteral("help-contents")), QStringLiteral("Help|Displays window help"), 716);
    PrintBtn->OnClick = [this](TWin97Button&) { Print(); };
    // With WA_DeleteOnClose, close() only schedules the deletion; it happens from the event loop
    // after this handler has returned, so the button outlives its own click.
    CloseBtn->OnClick = [w = this](TWin97Button&) { w->close(); };
    HelpBtn1->OnClick = [](TWin97Button&) { ShowWhatsThisHelp(716); };
    layout->addWidget(ToolPanel);

    auto* frame = new QFrame(client);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(2, 2, 2, 2);
    RichEdit = new TQuorRichEdit(frame);
    RichEdit->setObjectName(QStringLiteral("RichEdit"));
    RichEdit->setReadOnly(true);
    RichEdit->setFrameStyle(QFrame::NoFrame);
    // Long values and note texts wrap at the window's width rather than run
    // out of sight past its right edge.
    RichEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit->setLineWrapMode(QTextEdit::WidgetWidth);
    frameLayout->addWidget(RichEdit);
    layout->addWidget(frame, 1);
    setCentralWidget(client);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    SelectAll1 = PopupMenu1->addAction(QStringLiteral("Select All"), RichEdit, &QTextEdit::selectAll);
    SelectAll1->setObjectName(QStringLiteral("SelectAll1"));
    Copy1 = PopupMenu1->addAction(QStringLiteral("Copy"), RichEdit, &QTextEdit::copy);
    Copy1->setObjectName(QStringLiteral("Copy1"));
    // Nothing is selected at first, and copyAvailable is emitted only when a selection appears or
    // goes, so the starting state has to be set by hand.
    Copy1->setEnabled(false);
    connect(RichEdit, &QTextEdit::copyAvailable, Copy1, &QAction::setEnabled);
    PopupMenu1->addSeparator();
    LargeButtons1 = PopupMenu1->addAction(QStringLiteral("Large Buttons"));
    LargeButtons1->setObjectName(QStringLiteral("LargeButtons1"));
    ToolPanel->SetBigButtonMenuItem(LargeButtons1);
    // Replaces the text edit's built-in menu with PopupMenu1. For a scroll area the signal's
    // position is in viewport coordinates, hence the mapping through viewport() below.
    RichEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RichEdit, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(RichEdit->viewport()->mapToGlobal(at)); });

    // Single-shot, so each start gives one rendering; starting it again while it is pending
    // restarts the 100 ms wait, and several quick requests end in one load.
    showTimer = new QTimer(this);
    showTimer->setObjectName(QStringLiteral("showTimer"));
    showTimer->setInterval(100);
    showTimer->setSingleShot(true);
    connect(showTimer, &QTimer::timeout, this, [this] {
        // The timeout runs from the event loop, long after the try block of
        // ShowChangeHistoryWindow has been left, so errors from the database have to be caught
        // here.
        try {
            RenderHistory();
        } catch (const Exception& e) {
            ShowMsgBox(QStringLiteral("Cannot Show Change History"), e.Message, mtError, 0, mbOK);
        }
    });
}

void TChangeInfoForm::SetItem(const QString& ItemID)
{
    document_.SetItem(ItemID);
    setWindowTitle(document_.Caption());
}

// The rows are read each time, but an unchanged signature leaves the view alone. An empty history
// has an empty signature: after showEvent it equals the cleared lastOutput_ and the view stays
// empty, while after a request with edits it differs and Render empties the view.
void TChangeInfoForm::RenderHistory()
{
    document_.Load();
    const QString output = document_.Signature();
    if (output == lastOutput_) {
        return;
    }
    document_.Render(*RichEdit->document());
    // Noted only after Render has succeeded; if loading or rendering throws, the old value stays
    // and the next call tries again.
    lastOutput_ = output;
    ++loadCount_;
}

void TChangeInfoForm::Print()
{
    PrintBtn->SetDown(true);
    // Releases the button on every way out of the function, an exception from the print job
    // included.
    struct Up {
        TSpeedBtn* button;
        ~Up() { button->SetDown(false); }
    } up{PrintBtn};
    (void)RunPrintJob(this, windowTitle(), [this](QPrinter& printer) {
        // Prints the document as the view holds it; the change table is not read again.
        return PrintTextDocument(*RichEdit->document(), printer) ? TPrintOutcome::Printed : TPrintOutcome::Failed;
    });
}

bool TChangeInfoForm::event(QEvent* event)
{
    // Each rendering reads the change table afresh, so a request to reopen
    // it needs no more than its acceptance.
    if (event->type() == TAppNotifyEvent::type()) {
        return static_cast<TAppNotifyEvent*>(event)->Code() == anReopenChangeTable;
    }
    return TQuorForm::event(event);
}

void TChangeInfoForm::showEvent(QShowEvent* event)
{
    // A window shown again loads its document again.
    RichEdit->clear();
    lastOutput_.clear();
    TQuorForm::showEvent(event);
}

TChangeInfoForm* ChangeInfoForm()
{
    return singleWindow();
}

// Four cases: no window or a hidden one without Show does nothing; a visible window without Show
// follows to the new request at once; with Show the window is made if needed, shown, raised and
// rendered by the timer. A minimized window is not hidden in Qt's sense, so it follows too.
void ShowChangeHistoryWindow(const QString& ItemID, bool Show)
{
    QPointer<TChangeInfoForm>& window = singleWindow();
    if (window == nullptr && !Show) {
        return;
    }
    if (window != nullptr && window->isHidden() && !Show) {
        return;
    }
    try {
        if (window == nullptr) {
            // Should the constructor throw, the pointer stays null and the next call starts over.
            window = new TChangeInfoForm;
        }
        window->SetItem(ItemID);
        if (Show) {
            // For a window not yet visible this runs showEvent, which empties the view; the
            // rendering has to come after it, and the timer sees to that. A window already visible
            // gets no such event and keeps its text when nothing has changed.
            window->show();
            window->raise();
            window->showTimer->start();
        } else {
            window->RenderHistory();
        }
    } catch (const Exception& e) {
        ShowMsgBox(QStringLiteral("Cannot Show Change History"), e.Message, mtError, 0, mbOK);
    }
}
