/*
 * Builds the mail window and turns clicks, drops and close requests into calls on logic_, which
 * holds the send state, the attachment paths and the status texts. After a change, applyState,
 * layoutRows or addItem brings the widgets in line with it. A send runs inside SendButtonClick:
 * addresses are resolved, SendSMTPMessage works through msSMTP1, and Finish turns the result into
 * a status or an error box. The constructor needs the widgets before the menus, and the menus
 * before the stored check marks. Rows of ListView1 and entries of logic_.AttachmentFiles() match
 * by index.
 */
#include "SMTPForm.h"

#include "MailUtil.h"

#include "client/app/CommandTable.h"
#include "client/app/FormPlacement.h"
#include "client/app/QuorFormSetup.h"
#include "client/app/SettingsOnClose.h"
#include "client/app/ThemeGlyph.h"
#include "client/dialogs/SelNamesForm.h"
#include "client/dialogs/SelNamesRules.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/bars/ToolRow.h"
#include "controls/combos/QuorAddrBox.h"
#include "controls/edits/QuorEdit.h"
#include "controls/edits/QuorListView.h"
#include "controls/edits/QuorMemo.h"
#include "data/services/FileUtils.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "platform/sys/Seams.h"
#include "platform/ui/Beep.h"
#include "platform/ui/Dialogs.h"
#include "views/lists/ViewSeams.h"

#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

using kest::commands::Cmd;
using kest::commands::TCommandBuilder;
using kest::mail::EMailError;
using kest::mail::SmtpResult;

namespace {

// The constructor reads and the destructor writes under this one name, so the window's placement
// and the CC and BCC marks are found again.
const QString section = QStringLiteral("MailForm");

// The focused text box of the window, for the Edit menu's commands.
template <typename Fn>
void onFocusedText(QWidget* window, Fn fn)
{
    // focusWidget() still names the box while a menu is open. With no focus, or focus on something
    // other than these three kinds of editor, fn is not called.
    QWidget* w = window->focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        fn(line);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        fn(plain);
    } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        fn(rich);
    }
}

// A tool button of the window: its name, caption, icon, "short|long" hint,
// help topic and what a click does.
struct ToolButton {
    // A reference to the form's own pointer, so toolButtons fills the member itself.
    TSpeedBtn*& button;
    const char* name;
    const char* caption;
    const char* icon;
    const char* hint;
    int help;
    std::function<void()> click;
};

// Makes Buttons, next on Row.
void toolButtons(TToolRow& row, std::initializer_list<ToolButton> buttons)
{
    for (const ToolButton& b : buttons) {
        b.button = row.Add(QLatin1String(b.name), QLatin1String(b.caption), ThemeGlyph(QLatin1String(b.icon)),
                           QLatin1String(b.hint), b.help);
        // The click is copied into the handler because the initializer list and its entries are
        // gone once the row is built.
        b.button->OnClick = [click = b.click](TWin97Button&) { click(); };
    }
}

} // namespace

TSMTPForm::TSMTPForm(QWidget* parent)
    : TQuorForm(parent), msSMTP1(std::make_unique<kest::mail::TSmtpClient>())
{
    setObjectName(QStringLiteral("SMTPForm"));
    setWindowTitle(QStringLiteral("Mail Message"));
    // Closing just hides the window, so the caller of ShowModal can still use the object
    // afterwards; destroying it is left to whoever created it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFont(QFont(QStringLiteral("Arial"), 10));
    // buildMenus adds an action to ListView1 and hands one to ToolPanel, so the widgets must exist
    // first.
    buildWidgets();
    buildMenus();
    resize(708, 487);
    // Without this, Qt delivers no drag or drop events and dragEnterEvent and dropEvent would not
    // run.
    setAcceptDrops(true);
    InitQuorForm(*this, ToEdit);
    RestoreFormPlacement(*this, FormInfo.Registry, section, true);
    if (FormInfo.Registry != nullptr) {
        CC1->setChecked(FormInfo.Registry->ReadBool(section, QStringLiteral("CC"), false));
        BCC1->setChecked(FormInfo.Registry->ReadBool(section, QStringLiteral("BCC"), false));
    }
    msSMTP1->Timeout = programState().MailInfo.SMTPTimout;
    // Runs for each progress report of the client: the logic takes the percentage, then applyState
    // redraws the status text and the bar.
    msSMTP1->OnProgress = [this](int percent) {
        logic_.SetProgress(percent);
        applyState();
    };
    // setChecked does not emit triggered, so CCClick has not run for the restored marks; the rows
    // must be laid out here.
    layoutRows();
    applyState();
    ToEdit->setFocus();
}

TSMTPForm::~TSMTPForm()
{
    // Qt deletes the child widgets and actions after this body, in the base class destructors, so
    // the check marks can still be read here.
    WriteSettingsOnClose([this] {
        if (FormInfo.Registry != nullptr) {
            FormInfo.Registry->WriteBool(section, QStringLiteral("CC"), CC1->isChecked());
            FormInfo.Registry->WriteBool(section, QStringLiteral("BCC"), BCC1->isChecked());
        }
        SaveFormPlacement(*this, FormInfo.Registry, section, true);
    });
}

int TSMTPForm::ShowModal()
{
    // When a replacement is installed, its return value is the result and the event loop below is
    // not entered.
    if (const auto& run = kest::viewSeams().RunMailWindow) {
        return run(*this);
    }
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    show();
    // A refused close leaves the window visible and the loop running; an accepted one hides it and
    // ends the loop.
    while (isVisible()) {
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
    // Stays 0, the value of QDialog::Rejected, unless SendButtonClick set Accepted after a
    // successful send.
    return modalResult_;
}

void TSMTPForm::buildWidgets()
{
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolPanel = NewToolPanel(client);
    ToolPanel->setFixedHeight(30);
    ToolPanel->setToolTip(QStringLiteral("Send, Cancel, Attach files, or close Mail"));
    // The tool buttons, a group at a time (the clipboard buttons run the
    // Edit menu's items).
    TToolRow tools(ToolPanel, 5, 23);
    toolButtons(
        tools,
        {{SendButton, "SendButton", "Send", "mail-send", "Send Mail|Sends the mail", 0, [this] { SendButtonClick(); }},
         {CancelButton, "CancelButton", "Cancel ", "process-stop", "Cancel Mail|Cancels the mail send in progress", 0,
          [this] { CancelButtonClick(); }},
         {AttachButton, "AttachButton", "Attach", "mail-attachment", "Attach File|Attaches a file to the mail", 0,
          [this] { AttachButtonClick(); }}});
    tools.Skip(6);
    // Cut1, Copy1 and Paste1 do not exist yet. The lambdas capture the form and read the pointers
    // at the click, after buildMenus has set them.
    toolButtons(tools,
                {{CutButton, "CutButton", "Cut", "edit-cut", "Cut|Cuts the selection and puts it on the Clipboard", 27,
                  [this] { Cut1->trigger(); }},
                 {CopyButton, "CopyButton", "Copy", "edit-copy",
                  "Copy|Copies the selection and puts it on the Clipboard", 263, [this] { Copy1->trigger(); }},
                 {PasteButton, "PasteButton", "Paste", "edit-paste", "Paste|Inserts the contents of the Clipboard", 308,
                  [this] { Paste1->trigger(); }}});
    layout->addWidget(ToolPanel);

    SendInfoPanel = new QWidget(client);
    SendInfoPanel->setObjectName(QStringLiteral("SendInfoPanel"));
    auto* grid = new QGridLayout(SendInfoPanel);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(4);
    // Makes one row, the button in column 0 and the box in column 1. The box parameter refers to a
    // member pointer such as CCEdit, so the assignment inside sets the form's field; the button is
    // returned.
    auto addressRow = [this, grid](int row, const QString& name, const QString& caption, const QString& boxName,
                                   TQuorAddrBox*& box) {
        auto* button = new QPushButton(caption, SendInfoPanel);
        button->setObjectName(name);
        button->setFixedWidth(85);
        box = new TQuorAddrBox(SendInfoPanel);
        box->setObjectName(boxName);
        box->setFixedHeight(24);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->addWidget(button, row, 0);
        grid->addWidget(box, row, 1);
        // The button carries its box.
        connect(button, &QPushButton::clicked, this, [this, b = box] { MailToClick(b); });
        return button;
    };
    SendToBtn = addressRow(0, QStringLiteral("SendToBtn"), QStringLiteral("Send To&..."), QStringLiteral("ToEdit"), ToEdit);
    CCBtn = addressRow(1, QStringLiteral("CCBtn"), QStringLiteral("&CC..."), QStringLiteral("CCEdit"), CCEdit);
    BCCBtn = addressRow(2, QStringLiteral("BCCBtn"), QStringLiteral("&BCC..."), QStringLiteral("BCCEdit"), BCCEdit);
    SubjectLabel = new QLabel(QStringLiteral("Subject:"), SendInfoPanel);
    SubjectLabel->setObjectName(QStringLiteral("SubjectLabel"));
    SubjectEdit = new TQuorEdit(SendInfoPanel);
    SubjectEdit->setObjectName(QStringLiteral("SubjectEdit"));
    SubjectLabel->setBuddy(SubjectEdit);
    grid->addWidget(SubjectLabel, 3, 0);
    grid->addWidget(SubjectEdit, 3, 1);
    layout->addWidget(SendInfoPanel);

    auto* splitter = new QSplitter(Qt::Vertical, client);
    BodyMemo = new TQuorMemo(splitter);
    BodyMemo->setObjectName(QStringLiteral("BodyMemo"));
    ListView1 = new TQuorListView(splitter);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderHidden(true);
    ListView1->setRootIsDecorated(false);
    ListView1->setIconSize(QSize(32, 32));
    ListView1->setMinimumHeight(78);
    // Extra height goes to the memo when the window grows, while the attachment list keeps its
    // size.
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({300, 78});
    layout->addWidget(splitter, 1);
    setCentralWidget(client);

    StatusPanel1 = new QStatusBar(this);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusText = new QLabel(StatusPanel1);
    // The label, not the status bar around it, carries the object name StatusBar; a lookup by that
    // name finds the text.
    StatusText->setObjectName(QStringLiteral("StatusBar"));
    StatusText->setMinimumWidth(150);
    // Widgets added this way are covered while a temporary message, such as a menu item's status
    // tip, is displayed; the permanent progress bar is not.
    StatusPanel1->addWidget(StatusText, 1);
    ProgressBar1 = new QProgressBar(StatusPanel1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Progress is a percentage; QProgressBar ignores values outside this range.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setMaximumWidth(150);
    ProgressBar1->hide();
    StatusPanel1->addPermanentWidget(ProgressBar1);
    setStatusBar(StatusPanel1);

    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // The row number doubles as the index into the path list. An item that is not at top level
        // gives -1 and opens nothing.
        const int row = ListView1->indexOfTopLevelItem(item);
        if (row >= 0 && row < logic_.AttachmentFiles().size()) {
            (void)ShellOpenFile(logic_.AttachmentFiles().at(row));
        }
    });
}

void TSMTPForm::buildMenus()
{
    auto item = [this](QMenu* menu, const QString& name, const QString& caption, const QKeySequence& keys,
                       const QString& hint) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        a->setShortcut(keys);
        a->setStatusTip(hint);
        return a;
    };
    TCommandBuilder build(*this);
    // The mail window's own words for closing; Undo and Select All go without hints.
    build.Hint(Cmd::Close, QStringLiteral("Close|Closes the mail window"));
    build.Hint(Cmd::Undo, QString());
    build.Hint(Cmd::SelectAll, QString());
    fileMenu_ = menuBar()->addMenu(QStringLiteral("&File"));
    fileMenu_->setObjectName(QStringLiteral("File1"));
    Send1 = item(fileMenu_, QStringLiteral("Send1"), QStringLiteral("&Send"), {}, QStringLiteral("Sends the mail"));
    Cancel1 = item(fileMenu_, QStringLiteral("Cancel1"), QStringLiteral("&Cancel"), {},
                   QStringLiteral("Cancels the mail send in progress"));
    Attach1 = item(fileMenu_, QStringLiteral("Attach1"), QStringLiteral("&Attach"), {},
                   QStringLiteral("Attaches a file to the mail"));
    DeletedAttachment1 = item(fileMenu_, QStringLiteral("DeletedAttachment1"), QStringLiteral("Deleted Attachment"),
                              Qt::Key_Delete, QStringLiteral("Deletes the selected mail attachement"));
    // Del removes an attachment only while the list has the focus.
    DeletedAttachment1->setShortcutContext(Qt::WidgetShortcut);
    // A widget shortcut works for widgets that hold the action, so the list needs it in addition
    // to the menu; otherwise Del in the list would do nothing.
    ListView1->addAction(DeletedAttachment1);
    fileMenu_->addSeparator();
    Close1 = build.Item(*fileMenu_, Cmd::Close);

    editMenu_ = menuBar()->addMenu(QStringLiteral("&Edit"));
    editMenu_->setObjectName(QStringLiteral("Edit1"));
    Undo1 = build.Item(*editMenu_, Cmd::Undo);
    editMenu_->addSeparator();
    Cut1 = build.Item(*editMenu_, Cmd::Cut);
    Copy1 = build.Item(*editMenu_, Cmd::Copy);
    Paste1 = build.Item(*editMenu_, Cmd::Paste);
    editMenu_->addSeparator();
    SelectAll1 = build.Item(*editMenu_, Cmd::SelectAll);
    // The shortcuts belong to the focused box itself.
    for (QAction* a : {Undo1, Cut1, Copy1, Paste1, SelectAll1}) {
        a->setShortcutContext(Qt::WidgetShortcut);
    }

    viewMenu_ = menuBar()->addMenu(QStringLiteral("&View"));
    viewMenu_->setObjectName(QStringLiteral("View1"));
    LargeButtons1 = build.Item(*viewMenu_, Cmd::LargeButtons);
    CC1 = item(viewMenu_, QStringLiteral("CC1"), QStringLiteral("&CC"), {}, QStringLiteral("Shows or hides the CC field"));
    BCC1 = item(viewMenu_, QStringLiteral("BCC1"), QStringLiteral("&BCC"), {},
                QStringLiteral("Shows or hides the BCC field"));
    CC1->setCheckable(true);
    BCC1->setCheckable(true);
    ToolPanel->SetBigButtonMenuItem(LargeButtons1);

    connect(Send1, &QAction::triggered, this, &TSMTPForm::SendButtonClick);
    connect(Cancel1, &QAction::triggered, this, &TSMTPForm::CancelButtonClick);
    connect(Attach1, &QAction::triggered, this, &TSMTPForm::AttachButtonClick);
    connect(DeletedAttachment1, &QAction::triggered, this, &TSMTPForm::DeletedAttachment1Click);
    // Sets the result before close(), which can still be turned down in closeEvent when the user
    // keeps the mail.
    connect(Close1, &QAction::triggered, this, [this] {
        modalResult_ = QDialog::Rejected;
        close();
    });
    // The inner lambdas are generic because the editor classes share no base class that offers
    // undo, cut, copy, paste and selectAll.
    connect(Undo1, &QAction::triggered, this, [this] { onFocusedText(this, [](auto* w) { w->undo(); }); });
    connect(Cut1, &QAction::triggered, this, [this] { onFocusedText(this, [](auto* w) { w->cut(); }); });
    connect(Copy1, &QAction::triggered, this, [this] { onFocusedText(this, [](auto* w) { w->copy(); }); });
    connect(Paste1, &QAction::triggered, this, [this] { onFocusedText(this, [](auto* w) { w->paste(); }); });
    connect(SelectAll1, &QAction::triggered, this, [this] { onFocusedText(this, [](auto* w) { w->selectAll(); }); });
    // Bound to triggered and not to toggled, so a change made by code does not lay out the rows;
    // such code must call layoutRows itself.
    connect(CC1, &QAction::triggered, this, [this] { CCClick(CC1); });
    connect(BCC1, &QAction::triggered, this, [this] { CCClick(BCC1); });
}

// Copies the check marks into logic_, then shows or hides the rows from there. SendButtonClick
// reads the same flags, so what is sent agrees with what is seen. A hidden box keeps its text.
void TSMTPForm::layoutRows()
{
    logic_.CCVisible = CC1->isChecked();
    logic_.BCCVisible = BCC1->isChecked();
    CCBtn->setVisible(logic_.CCVisible);
    CCEdit->setVisible(logic_.CCVisible);
    BCCBtn->setVisible(logic_.BCCVisible);
    BCCEdit->setVisible(logic_.BCCVisible);
}

// Redraws from logic_ alone and changes no state, so it may be called at any time, also from the
// progress callback. Call it after each change to the send state, status or progress.
void TSMTPForm::applyState()
{
    const TSMTPFormLogic::Enabling e = logic_.Commands();
    Send1->setEnabled(e.Send);
    SendButton->setEnabled(e.Send);
    Attach1->setEnabled(e.Attach);
    AttachButton->setEnabled(e.Attach);
    Close1->setEnabled(e.Close);
    editMenu_->setEnabled(e.EditMenu);
    viewMenu_->setEnabled(e.ViewMenu);
    BodyMemo->setEnabled(e.Body);
    ListView1->setEnabled(e.AttachList);
    for (TSpeedBtn* b : {CutButton, CopyButton, PasteButton}) {
        b->setEnabled(e.ClipboardButtons);
    }
    Cancel1->setEnabled(e.Cancel);
    CancelButton->setEnabled(e.Cancel);
    StatusText->setText(logic_.Status());
    ProgressBar1->setValue(logic_.Progress());
    ProgressBar1->setVisible(logic_.ProgressVisible());
}

// Path and item are both appended, which keeps the indexes equal. Duplicates are not filtered:
// adding the same path twice gives two rows and two entries.
void TSMTPForm::AddAttachment(const QString& Path)
{
    logic_.AddAttachment(Path);
    addItem(Path);
}

void TSMTPForm::addItem(const QString& Path)
{
    // Giving the tree as parent appends the item at the end, the same place the path has in the
    // list. The full path stays reachable as the tooltip.
    auto* entry = new QTreeWidgetItem(ListView1, QStringList{QFileInfo(Path).fileName()});
    entry->setIcon(0, QFileIconProvider().icon(QFileInfo(Path)));
    entry->setToolTip(0, Path);
}

void TSMTPForm::SendButtonClick()
{
    // Guards against a second send starting while one is still inside this method.
    if (logic_.Sending()) {
        return;
    }
    // The sending state is set before any other work, so that applyState disables the commands and
    // enables Cancel, and a close request is refused from here on.
    logic_.EnableControls(false);
    logic_.Opening();
    applyState();
    setCursor(Qt::WaitCursor);
    ListView1->setCursor(Qt::WaitCursor);

    QString cc;
    QString bcc;
    QString to;
    // A hidden row passes an empty text here, so addresses left in a hidden CC or BCC box are not
    // sent. The To row has no such switch.
    ResolveAddresses(TSMTPFormLogic::RowText(logic_.CCVisible, CCEdit->GetAddressText()), cc);
    ResolveAddresses(TSMTPFormLogic::RowText(logic_.BCCVisible, BCCEdit->GetAddressText()), bcc);
    ResolveAddresses(ToEdit->GetAddressText(), to);
    SmtpResult result;
    try {
        // A local copy, so the pointer passed on refers to a list that stays unchanged for the
        // whole call.
        const QStringList files = logic_.AttachmentFiles();
        result = SendSMTPMessage(*msSMTP1, to, cc, &files, QString(), BodyMemo->toPlainText(), SubjectEdit->text(), bcc);
    } catch (const EMailError& e) {
        // A thrown mail error is turned into a failed result, so Finish handles it just like a
        // failure the client reports by return value.
        result.Status = SmtpResult::Failed;
        result.Message = e.Message();
    }
    // Runs before applyState so that a single refresh shows both the final status and the enabled
    // controls.
    const std::optional<TSMTPFormLogic::Box> box = logic_.Finish(result);

    logic_.EnableControls(true);
    unsetCursor();
    ListView1->unsetCursor();
    applyState();
    // Shown after the controls and cursors are restored. Cancelled and successful sends give no
    // box.
    if (box) {
        ShowMsgBox(box->Caption, box->Text, mtError, 0, mbOK);
    }
    // Closing comes last: EnableControls(true) must have run or closeEvent would refuse, and the
    // sent flag spares the user the discard question. After a failure or a cancel the window stays
    // open with its contents.
    if (logic_.Sent()) {
        modalResult_ = QDialog::Accepted;
        close();
    }
}

void TSMTPForm::CancelButtonClick()
{
    // Just passes the request to the client. The window remains in the sending state until the
    // send call in SendButtonClick comes back and Finish sees the result.
    msSMTP1->Cancel();
}

void TSMTPForm::AttachButtonClick()
{
    QFileDialog dialog(this, QStringLiteral("Select Attachment"), QString(), QStringLiteral("All Files (*)"));
    // Several files may be picked at once, and each becomes its own attachment; a drop, by
    // contrast, attaches one.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (kest::execDialog(dialog) == QDialog::Accepted) {
        for (const QString& file : dialog.selectedFiles()) {
            AddAttachment(file);
        }
    }
}

void TSMTPForm::DeletedAttachment1Click()
{
    QTreeWidgetItem* current = ListView1->currentItem();
    // applyState does not disable this menu item, so the sending state is tested here.
    if (current == nullptr || logic_.Sending()) {
        return;
    }
    // The index must be taken before the item is deleted, as deleting it removes the row. With
    // three rows and the second current, index 1 leaves both lists.
    logic_.DeleteAttachment(ListView1->indexOfTopLevelItem(current));
    delete current;
}

void TSMTPForm::CCClick(QAction* Item)
{
    // The action toggled its own check mark; the rows follow it.
    Q_UNUSED(Item);
    layoutRows();
}

void TSMTPForm::MailToClick(TQuorAddrBox* Box)
{
    // Shared by the three address buttons; Box is the one its button was bound to in buildWidgets.
    SelectNames(*Box, TSelNamesRules::MailColumn, 820);
}

void TSMTPForm::DropFiles(const QStringList& Files)
{
    // The count before the drop is the index of the path about to be appended: with two
    // attachments present, the new one is at 2.
    const int before = logic_.AttachmentFiles().size();
    switch (logic_.DropFiles(Files)) {
    case TSMTPFormLogic::DropOutcome::Beep:
        kest::beep();
        break;
    case TSMTPFormLogic::DropOutcome::Added:
        // The logic has already stored the path, so only the row is added; AddAttachment would
        // store it a second time.
        addItem(logic_.AttachmentFiles().at(before));
        break;
    case TSMTPFormLogic::DropOutcome::Ignored:
        break;
    }
}

void TSMTPForm::dragEnterEvent(QDragEnterEvent* event)
{
    // Tests for URLs of any kind; dropEvent sorts out which of them are local files.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void TSMTPForm::dropEvent(QDropEvent* event)
{
    QStringList files;
    // Order is kept because the first local file is the one attached. A web link followed by two
    // files gives a list of two, and the first of those is taken.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            files << url.toLocalFile();
        }
    }
    // An empty list is passed on too: it is ignored when idle, but still beeps during a send.
    DropFiles(files);
    event->acceptProposedAction();
}

void TSMTPForm::closeEvent(QCloseEvent* event)
{
    // Every way of closing comes through here, including the close() calls of Close1 and
    // SendButtonClick.
    switch (logic_.CloseQuery()) {
    case TSMTPFormLogic::CloseAnswer::Refuse:
        ShowMsgBox(QStringLiteral("Mail"), TSMTPFormLogic::RefuseCloseText(), mtError, 0, mbOK);
        // An ignored close event keeps the window visible, and so keeps ShowModal waiting.
        event->ignore();
        return;
    case TSMTPFormLogic::CloseAnswer::AskDiscard:
        // Any answer other than Yes keeps the mail. The question is asked for every unsent mail,
        // even an empty one.
        if (ShowMsgBox(TSMTPFormLogic::DiscardCaption(), TSMTPFormLogic::DiscardText(), mtConfirmation, 0,
                       mbYes | mbNo) != kest::IdYes) {
            event->ignore();
            return;
        }
        break;
    case TSMTPFormLogic::CloseAnswer::Close:
        break;
    }
    TQuorForm::closeEvent(event);
}
