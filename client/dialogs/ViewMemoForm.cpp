/*
 * Shows a memo field of another window in a second window on the same data source, so both memos
 * edit one record. ShowMemoWindow makes or reuses the window, and BindMemo then points the memo,
 * the text menu and a listening data source at the caller's memo. State and data changes reach the
 * window through that listener and refresh its buttons and caption. FlushMemo hands typed text
 * from a memo to the field when the user moves between the windows and before saving or printing.
 */
#include "ViewMemoForm.h"

#include "ExportEntry.h"

#include "client/app/CommandTable.h"
#include "client/app/EditUtil.h"
#include "client/app/FormFonts.h"
#include "client/app/FormPlacement.h"
#include "client/app/MenuUtil.h"
#include "client/app/PopUpTextMenu.h"
#include "client/app/QuorFormSetup.h"
#include "client/app/SettingsOnClose.h"
#include "client/app/WaitCursor.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/bars/ToolRow.h"
#include "controls/dialogs/PrintJob.h"
#include "controls/edits/KestDBMemo.h"
#include "data/services/ShownText.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QFontDialog>
#include <QMenuBar>
#include <QPageLayout>
#include <QPrinter>
#include <QVBoxLayout>

using kest::commands::Cmd;
using kest::commands::TCommandBuilder;

namespace {

// A tool button that stays down while its command runs.
struct HeldDown {
    // The destructor lifts the button, so the early returns in Save and Print release it just as
    // the normal end does.
    explicit HeldDown(TSpeedBtn* b) : button(b) { button->SetDown(true); }
    ~HeldDown() { button->SetDown(false); }
    TSpeedBtn* button;
};

} // namespace

QString MemoWindowCaption(const QString& ProviderText, const TField* MemoField, const TField* CaptionField)
{
    QString caption = ProviderText;
    if (caption.isEmpty()) {
        caption = MemoField != nullptr ? MemoField->DisplayLabel() : QStringLiteral("Notes");
    }
    if (CaptionField != nullptr && !CaptionField->AsString().isEmpty()) {
        caption += QLatin1Char(' ') + kest::CaptionValue(CaptionField->AsString());
    }
    return caption;
}

// Does nothing for a missing memo, a data set that is not being edited or a memo without changes.
// The last test keeps an untouched memo from writing its text over what the other memo has just
// put in the field. The record is not posted here.
void FlushMemo(TKestDBMemo* Memo)
{
    if (Memo == nullptr || !IsEditing(Memo->DataLink().DataSet()) || !Memo->DataLink().IsModified()) {
        return;
    }
    Memo->DataLink().UpdateRecord();
}

TViewMemoForm::TViewMemoForm(QWidget* parent) : TQuorForm(parent), DataMemo(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("ViewMemoForm"));
    setWindowTitle(QStringLiteral("View Memo"));
    // The widgets come first: the menus connect to ToolPanel, and the handlers set below use the
    // buttons and the memo.
    buildWidgets();
    buildMenus();
    resize(400, 350);
    AddWindowAndHelpMenus(*this);
    TextMenu = new MyPopUpTextMenu(this);
    AttachTextMenu(memoText, TextMenu);
    InitQuorForm(*this, memoText);
    DataMemo->OnStateChange = [this](TDataSource&) { UpdateEditState(); };
    DataMemo->OnDataChange = [this](TDataSource&, TField*) { RefreshCaption(); };
}

TViewMemoForm::~TViewMemoForm()
{
    // The handlers capture this and touch the widgets, so they are removed before the steps below
    // can raise a state or data change.
    DataMemo->OnStateChange = nullptr;
    DataMemo->OnDataChange = nullptr;
    // An empty section means BindMemo never ran, and nothing is saved. memoText still exists here,
    // as Qt deletes child widgets in the base destructor, after this body.
    if (!settingsSection_.isEmpty()) {
        WriteSettingsOnClose([this] {
            SaveControlFont(FormInfo.Registry, settingsSection_, memoText);
            SaveFormPlacement(*this, FormInfo.Registry, settingsSection_, true);
        });
    }
    // The memo lets go of the caller's data source before either goes.
    memoText->SetDataSource(nullptr);
}

void TViewMemoForm::buildWidgets()
{
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolPanel = NewToolPanel(client);
    ToolPanel->setFixedHeight(30);
    TCommandBuilder build(*this, ToolPanel);
    build.Hint(Cmd::Print, QStringLiteral("Print|Prints the memo text"));
    const auto own = [&build](const char* Name, const QString& Caption, const char* Icon, const QString& Hint) {
        return build.Own(QLatin1String(Name), Caption, QLatin1String(Icon), Hint, {});
    };
    CutButton = own("CutButton", QStringLiteral("Cut"), "edit-cut",
                    QStringLiteral("Cut|Cuts the selection and puts it on the Clipboard"));
    CopyButton = own("CopyButton", QStringLiteral("Copy"), "edit-copy",
                     QStringLiteral("Copy|Copies the selection and puts it on the Clipboard"));
    PasteButton = own("PasteButton", QStringLiteral("Paste"), "edit-paste",
                      QStringLiteral("Paste|Inserts the contents of the Clipboard"));
    build.Skip(6);
    SaveButton = build.Button(Cmd::SaveRecord);
    PrintButton = build.Button(Cmd::Print);
    for (const auto& [button, help] :
         {std::pair{CutButton, 27}, {CopyButton, 263}, {PasteButton, 308}, {SaveButton, 294}, {PrintButton, 269}}) {
        button->SetHelpContext(help);
    }
    layout->addWidget(ToolPanel);

    memoText = new TKestDBMemo(client);
    memoText->setObjectName(QStringLiteral("memoText"));
    memoText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab is typed into the text and does not move the focus.
    memoText->setTabChangesFocus(false);
    layout->addWidget(memoText, 1);
    setCentralWidget(client);

    // These lambdas copy the memoText pointer now, so they must be set after the memo is created.
    CutButton->OnClick = [w = memoText](TWin97Button&) { w->cut(); };
    CopyButton->OnClick = [w = memoText](TWin97Button&) { w->copy(); };
    PasteButton->OnClick = [w = memoText](TWin97Button&) { w->paste(); };
    SaveButton->OnClick = [w = this](TWin97Button&) { w->Save(); };
    PrintButton->OnClick = [w = this](TWin97Button&) { w->Print(); };
}

void TViewMemoForm::buildMenus()
{
    TCommandBuilder build(*this);
    // The memo viewer's own words for printing and closing; it prints without a shortcut.
    build.Hint(Cmd::Print, QStringLiteral("Print|Prints the memo text"));
    build.Hint(Cmd::Close, QStringLiteral("Close|Close the memo viewer."));
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    Save1 = build.Item(*file, Cmd::SaveRecord, [this] { Save(); });
    Print1 = build.Item(*file, Cmd::Print, [this] { Print(); });
    Print1->setShortcut(QKeySequence());
    file->addSeparator();
    Close1 = build.Item(*file, Cmd::Close, [this] { close(); });

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("Edit1"));
    Undo1 = build.Item(*edit, Cmd::Undo, [this] { memoText->undo(); });
    edit->addSeparator();
    Cut1 = build.Item(*edit, Cmd::Cut, [this] { memoText->cut(); });
    Copy1 = build.Item(*edit, Cmd::Copy, [this] { memoText->copy(); });
    Paste1 = build.Item(*edit, Cmd::Paste, [this] { memoText->paste(); });
    edit->addSeparator();
    SelectAll1 = build.Item(*edit, Cmd::SelectAll, [this] { memoText->selectAll(); });
    // Runs each time the menu opens, because a new binding can change whether the memo is
    // read-only.
    connect(edit, &QMenu::aboutToShow, this, [this] { UpdateEditMenu(*this, !memoText->ReadOnly()); });

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("View1"));
    ToolBar1 = build.Item(*view, Cmd::ToolBar);
    ToolBar1->setChecked(true);
    connect(ToolBar1, &QAction::toggled, ToolPanel, &QWidget::setVisible);

    QMenu* format = menuBar()->addMenu(QStringLiteral("F&ormat"));
    format->setObjectName(QStringLiteral("Format1"));
    Font1 = build.Item(*format, Cmd::Font, [this] { ChooseFont(); });
    BoldFont1 = build.Item(*format, Cmd::BoldFont, [this] {
        // The item's own click already toggled the mark; ToggleFormBold reads it before.
        BoldFont1->setChecked(!BoldFont1->isChecked());
        ToggleFormBold(*this, {BoldFont1});
    });
}

void TViewMemoForm::SetCaptionSource(TCaptionSource Provider)
{
    captionSource_ = std::move(Provider);
    RefreshCaption();
}

void TViewMemoForm::BindMemo(TKestDBMemo* Memo)
{
    sourceMemo_ = Memo;
    // Only the first binding names the section and restores from it. If the window is first bound
    // to a field NOTES and later to HISTORY, it keeps its font and placement, and the destructor
    // still saves them under MemoView.NOTES.
    if (settingsSection_.isEmpty()) {
        settingsSection_ = QStringLiteral("MemoView.") + Memo->DataField();
        RestoreFormPlacement(*this, FormInfo.Registry, settingsSection_, true);
        LoadControlFont(FormInfo.Registry, settingsSection_, memoText);
        CheckBoldMenuItems(memoText, {BoldFont1});
    }
    // Memo's own data source is used, not a new one, which puts both memos on the same record.
    memoText->SetDataSource(Memo->DataSource());
    memoText->SetDataField(Memo->DataField());
    memoText->SetReadOnly(Memo->ReadOnly());
    // The text menu works for the memo's own window: its table, its note
    // question, its rules, lookup-table and usage-notes commands.
    if (const auto* theirs = Memo->window()->findChild<MyPopUpTextMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Only direct children of the memo's window are searched. Without a match the menu keeps
        // what it had, even from an earlier binding.
        TextMenu->Table = theirs->Table;
        TextMenu->OnDeleteNote = theirs->OnDeleteNote;
        TextMenu->OnRulesClick = theirs->OnRulesClick;
        TextMenu->OnTableClick = theirs->OnTableClick;
        TextMenu->OnNotesClick = theirs->OnNotesClick;
    }
    TDataSet* dataSet = Memo->DataSource() != nullptr ? Memo->DataSource()->DataSet() : nullptr;
    // DataMemo is a second data source on the same data set; its events drive this window and
    // leave the handlers of the caller's source alone.
    DataMemo->SetDataSet(dataSet);
    FormInfo.DataSet = dataSet;
    UpdateEditState();
    RefreshCaption();
    ShowFormOnScreen(*this);
}

void TViewMemoForm::UpdateEditState()
{
    // The read-only flag decides here, not the data set's state, so Save can be clicked with
    // nothing being edited and then returns at once. The Cut and Paste menu items are left to
    // UpdateEditMenu.
    const bool canChange = !memoText->ReadOnly();
    SetControlEditColour(memoText);
    for (QWidget* w : {static_cast<QWidget*>(CutButton), static_cast<QWidget*>(PasteButton),
                       static_cast<QWidget*>(SaveButton)}) {
        w->setEnabled(canChange);
    }
    Save1->setEnabled(canChange);
}

void TViewMemoForm::RefreshCaption()
{
    QString provided;
    if (captionSource_) {
        // The provider writes its text through the reference; if it leaves it empty, the field's
        // label is used.
        captionSource_(this, provided);
    }
    setWindowTitle(MemoWindowCaption(provided, memoText->Field(), CaptionField));
}

void TViewMemoForm::Save()
{
    const HeldDown held(SaveButton);
    TDataSet* dataSet = DataMemo->DataSet();
    if (!IsEditing(dataSet)) {
        return;
    }
    // sourceMemo_ is a QPointer and turns null when the source memo is destroyed; saving then goes
    // on without bringing up its window.
    if (sourceMemo_ != nullptr) {
        QWidget* owner = sourceMemo_->window();
        if (owner->isMinimized()) {
            owner->showNormal();
        } else if (owner->isHidden()) {
            owner->show();
        }
    }
    // The text must be in the field before Post, or the record would be stored without the latest
    // typing.
    FlushMemo(memoText);
    dataSet->Post();
}

void TViewMemoForm::Print()
{
    const HeldDown held(PrintButton);
    TField* field = memoText->Field();
    if (field == nullptr) {
        return;
    }
    // PrintMemo is given the field and not the memo, so pending text is handed over first.
    FlushMemo(memoText);
    (void)RunPrintJob(this, windowTitle(), [this, field](QPrinter& printer) {
        printer.setPageOrientation(QPageLayout::Portrait);
        TExportEntry entry;
        entry.PrintMemo(windowTitle(), *field, printer);
        return TPrintOutcome::Printed;
    });
}

void TViewMemoForm::ChooseFont()
{
    QFontDialog dialog(memoText->font(), this);
    if (kest::execDialog(dialog) != QDialog::Accepted) {
        return;
    }
    memoText->setFont(dialog.selectedFont());
    // The chosen font may differ in weight, so the Bold Font mark is set from it again.
    CheckBoldMenuItems(memoText, {BoldFont1});
}

bool TViewMemoForm::event(QEvent* event)
{
    // Whichever memo the user leaves hands its text to the field, so the
    // other one shows it.
    if (event->type() == QEvent::WindowActivate) {
        // FlushMemo accepts the null left when the source memo is gone.
        FlushMemo(sourceMemo_);
    } else if (event->type() == QEvent::WindowDeactivate) {
        FlushMemo(memoText);
    }
    return TQuorForm::event(event);
}

void ShowMemoWindow(QPointer<TViewMemoForm>& Window, TKestDBMemo* Memo, TField* CaptionField)
{
    const TWaitCursor wait;
    // The pointer is null at first and again once the window has been destroyed with its parent; a
    // new window is made in both cases.
    if (Window == nullptr) {
        Window = new TViewMemoForm(Memo->window());
        // Qt hides a widget when its window flags change, so this comes before BindMemo, which
        // shows the window.
        Window->setWindowFlag(Qt::Window);
    }
    // Set first, because BindMemo builds the caption from it.
    Window->CaptionField = CaptionField;
    Window->BindMemo(Memo);
}
