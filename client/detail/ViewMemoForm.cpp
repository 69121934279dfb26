/*
 * Shows a memo field in a larger window of its own, bound to the same data source and field as the
 * memo it was opened from. ShowMemoWindow creates the window when its pointer is null, and
 * BindMemo points it at the memo on each call. Text typed in either memo stays in that widget
 * until FlushMemo hands it to the field, which happens as this window gains or loses activation
 * and before a save or a print. The form's own DataMemo watches the same data set, so that edit
 * state and caption follow it.
 */
#include "ViewMemoForm.h"

#include "ExportEntry.h"

#include "client/app/EditUtil.h"
#include "client/app/FormFonts.h"
#include "client/app/FormPlacement.h"
#include "client/app/MenuUtil.h"
#include "client/app/PopUpTextMenu.h"
#include "client/app/QuorFormSetup.h"
#include "client/app/ThemeGlyph.h"
#include "client/app/WaitCursor.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/bars/ToolRow.h"
#include "controls/edits/KestDBMemo.h"
#include "data/gui/PrinterSetup.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QFontDialog>
#include <QMenuBar>
#include <QPrinter>
#include <QVBoxLayout>

namespace {

// A tool button that stays down while its command runs.
struct HeldDown {
    // The release sits in the destructor, so the button also comes up on an early return or when
    // the command throws. The button must outlive the guard.
    explicit HeldDown(TSpeedBtn* b) : button(b) { button->SetDown(true); }
    ~HeldDown() { button->SetDown(false); }
    TSpeedBtn* button;
};

} // namespace

// The provider's text wins over the field's label, and "Notes" stands in when there is no field
// either. The caption field is added only when it has text, so no trailing space is left: label
// "Comments" with value "1234" gives "Comments 1234".
QString MemoWindowCaption(const QString& ProviderText, const TField* MemoField, const TField* CaptionField)
{
    QString caption = ProviderText;
    if (caption.isEmpty()) {
        caption = MemoField != nullptr ? MemoField->DisplayLabel() : QStringLiteral("Notes");
    }
    if (CaptionField != nullptr && !CaptionField->AsString().isEmpty()) {
        caption += QLatin1Char(' ') + CaptionField->AsString();
    }
    return caption;
}

// Moves text the memo still holds into its field, without posting the record. A null memo, a data
// set that is not being edited and a memo without pending changes are all skipped, so callers need
// no checks of their own.
void FlushMemo(TKestDBMemo* Memo)
{
    if (Memo == nullptr || !IsEditing(Memo->DataLink().DataSet()) || !Memo->DataLink().IsModified()) {
        return;
    }
    Memo->DataLink().UpdateRecord();
}

// The order matters: the menus connect to memoText and ToolPanel, so buildWidgets comes first, and
// the data handlers come last because they use the buttons and actions made before them.
TViewMemoForm::TViewMemoForm(QWidget* parent) : TQuorForm(parent), DataMemo(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("ViewMemoForm"));
    setWindowTitle(QStringLiteral("View Memo"));
    buildWidgets();
    buildMenus();
    resize(400, 350);
    AddWindowAndHelpMenus(*this);
    TextMenu = new MyPopUpTextMenu(this);
    AttachTextMenu(memoText, TextMenu);
    InitQuorForm(*this, memoText);
    DataMemo->OnStateChange = [this](TDataSource&) { UpdateEditState(); };
    // The caption can quote a field of the current record, so it is rebuilt when the data changes.
    DataMemo->OnDataChange = [this](TDataSource&, TField*) { RefreshCaption(); };
}

TViewMemoForm::~TViewMemoForm()
{
    // The handlers are cleared first, so that no data event reaches the form while it is being
    // torn down.
    DataMemo->OnStateChange = nullptr;
    DataMemo->OnDataChange = nullptr;
    // An empty section means BindMemo never ran, so there is no section to save the font and
    // placement under.
    if (!settingsSection_.isEmpty()) {
        SaveControlFont(FormInfo.Registry, settingsSection_, memoText);
        SaveFormPlacement(*this, FormInfo.Registry, settingsSection_, true);
    }
    // The memo lets go of the caller's data source before either goes.
    memoText->SetDataSource(nullptr);
}

// Puts the tool row above the memo, which takes the remaining height. The handlers at the end
// capture memoText by value, so they can only be set once the memo exists.
void TViewMemoForm::buildWidgets()
{
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolPanel = NewToolPanel(client);
    ToolPanel->setFixedHeight(30);
    TToolRow tools(ToolPanel, 5, 23);
    CutButton = tools.Add(QStringLiteral("CutButton"), QStringLiteral("Cut"), ThemeGlyph(QStringLiteral("edit-cut")),
                          QStringLiteral("Cut|Cuts the selection and puts it on the Clipboard"), 27);
    CopyButton =
        tools.Add(QStringLiteral("CopyButton"), QStringLiteral("Copy"), ThemeGlyph(QStringLiteral("edit-copy")),
                  QStringLiteral("Copy|Copies the selection and puts it on the Clipboard"), 263);
    PasteButton =
        tools.Add(QStringLiteral("PasteButton"), QStringLiteral("Paste"), ThemeGlyph(QStringLiteral("edit-paste")),
                  QStringLiteral("Paste|Inserts the contents of the Clipboard"), 308);
    tools.Skip(6);
    SaveButton =
        tools.Add(QStringLiteral("SaveButton"), QStringLiteral("Save"), ThemeGlyph(QStringLiteral("document-save")),
                  QStringLiteral("Save|Saves changes to this record"), 294);
    PrintButton =
        tools.Add(QStringLiteral("PrintButton"), QStringLiteral("Print"), ThemeGlyph(QStringLiteral("document-print")),
                  QStringLiteral("Print|Prints the memo text"), 269);
    layout->addWidget(ToolPanel);

    memoText = new TKestDBMemo(client);
    memoText->setObjectName(QStringLiteral("memoText"));
    memoText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab is typed into the text instead of moving the focus.
    memoText->setTabChangesFocus(false);
    layout->addWidget(memoText, 1);
    setCentralWidget(client);

    CutButton->OnClick = [w = memoText](TWin97Button&) { w->cut(); };
    CopyButton->OnClick = [w = memoText](TWin97Button&) { w->copy(); };
    PasteButton->OnClick = [w = memoText](TWin97Button&) { w->paste(); };
    SaveButton->OnClick = [w = this](TWin97Button&) { w->Save(); };
    PrintButton->OnClick = [w = this](TWin97Button&) { w->Print(); };
}

void TViewMemoForm::buildMenus()
{
    // Empty keys leave the item without a shortcut; the hint goes to the status tip.
    auto item = [this](QMenu* menu, const QString& name, const QString& caption, const QKeySequence& keys,
                       const QString& hint = QString()) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        a->setShortcut(keys);
        a->setStatusTip(hint);
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    Save1 = item(file, QStringLiteral("Save1"), QStringLiteral("&Save"), Qt::Key_F2, QStringLiteral("Saves changes to this record"));
    Print1 = item(file, QStringLiteral("Print1"), QStringLiteral("&Print"), {}, QStringLiteral("Prints the memo text"));
    file->addSeparator();
    Close1 = item(file, QStringLiteral("Close1"), QStringLiteral("&Close"), QKeySequence(Qt::ALT | Qt::Key_F4),
                  QStringLiteral("Close the memo viewer."));
    connect(Save1, &QAction::triggered, this, &TViewMemoForm::Save);
    connect(Print1, &QAction::triggered, this, &TViewMemoForm::Print);
    connect(Close1, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("Edit1"));
    Undo1 = item(edit, QStringLiteral("Undo1"), QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    edit->addSeparator();
    Cut1 = item(edit, QStringLiteral("Cut1"), QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X));
    Copy1 = item(edit, QStringLiteral("Copy1"), QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    Paste1 = item(edit, QStringLiteral("Paste1"), QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    edit->addSeparator();
    SelectAll1 = item(edit, QStringLiteral("SelectAll1"), QStringLiteral("Select A&ll"), QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(Undo1, &QAction::triggered, memoText, &QPlainTextEdit::undo);
    connect(Cut1, &QAction::triggered, memoText, &QPlainTextEdit::cut);
    connect(Copy1, &QAction::triggered, memoText, &QPlainTextEdit::copy);
    connect(Paste1, &QAction::triggered, memoText, &QPlainTextEdit::paste);
    connect(SelectAll1, &QAction::triggered, memoText, &QPlainTextEdit::selectAll);
    // Refreshed each time the menu is about to open, because the read-only state can change with
    // every BindMemo.
    connect(edit, &QMenu::aboutToShow, this, [this] { UpdateEditMenu(*this, !memoText->ReadOnly()); });

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("View1"));
    ToolBar1 = item(view, QStringLiteral("ToolBar1"), QStringLiteral("&Toolbar"), {});
    ToolBar1->setCheckable(true);
    ToolBar1->setChecked(true);
    // Connected after the mark was set, so building the menu does not itself touch the panel's
    // visibility.
    connect(ToolBar1, &QAction::toggled, ToolPanel, &QWidget::setVisible);

    QMenu* format = menuBar()->addMenu(QStringLiteral("F&ormat"));
    format->setObjectName(QStringLiteral("Format1"));
    Font1 = item(format, QStringLiteral("Font1"), QStringLiteral("&Font..."), {});
    BoldFont1 = item(format, QStringLiteral("BoldFont1"), QStringLiteral("&Bold Font"), {});
    BoldFont1->setCheckable(true);
    connect(Font1, &QAction::triggered, this, &TViewMemoForm::ChooseFont);
    connect(BoldFont1, &QAction::triggered, this, [this] {
        // The item's own click already toggled the mark; ToggleFormBold reads it before.
        BoldFont1->setChecked(!BoldFont1->isChecked());
        ToggleFormBold(*this, {BoldFont1});
    });
}

// Takes effect at once. An empty Provider brings the caption back to the field's label.
void TViewMemoForm::SetCaptionSource(TCaptionSource Provider)
{
    captionSource_ = std::move(Provider);
    RefreshCaption();
}

// Can be called again on an open window to point it at another memo. Memo must not be null, but
// its data source may be; the data set is then null too.
void TViewMemoForm::BindMemo(TKestDBMemo* Memo)
{
    sourceMemo_ = Memo;
    // Settings are loaded on the first binding only, so a later call does not undo the size or
    // font the user has chosen since. The section keeps the name of that first field: for
    // "Comments" it is "MemoView.Comments", and the destructor saves under it.
    if (settingsSection_.isEmpty()) {
        settingsSection_ = QStringLiteral("MemoView.") + Memo->DataField();
        RestoreFormPlacement(*this, FormInfo.Registry, settingsSection_, true);
        LoadControlFont(FormInfo.Registry, settingsSection_, memoText);
        // The loaded font may be bold, so the menu mark is brought in line with it.
        CheckBoldMenuItems(memoText, {BoldFont1});
    }
    // Both memos now work on the same field of the same record, so no text has to be copied back
    // to the caller.
    memoText->SetDataSource(Memo->DataSource());
    memoText->SetDataField(Memo->DataField());
    // Must come before UpdateEditState, which reads this flag to enable the buttons.
    memoText->SetReadOnly(Memo->ReadOnly());
    // The text menu works for the memo's own window: its table, its note
    // question, its rules, lookup-table and usage-notes commands.
    if (const auto* theirs = Memo->window()->findChild<MyPopUpTextMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
        TextMenu->Table = theirs->Table;
        TextMenu->OnDeleteNote = theirs->OnDeleteNote;
        TextMenu->OnRulesClick = theirs->OnRulesClick;
        TextMenu->OnTableClick = theirs->OnTableClick;
        TextMenu->OnNotesClick = theirs->OnNotesClick;
    }
    TDataSet* dataSet = Memo->DataSource() != nullptr ? Memo->DataSource()->DataSet() : nullptr;
    // A separate source on the same data set gives the form its own events and leaves the handlers
    // of the caller's source alone.
    DataMemo->SetDataSet(dataSet);
    FormInfo.DataSet = dataSet;
    UpdateEditState();
    RefreshCaption();
    ShowFormOnScreen(*this);
}

// Goes by the memo's read-only flag and not by the state of the data set: Save stays enabled while
// the record is only browsed, and then does nothing. Copy and Print need no right to change and
// are left out.
void TViewMemoForm::UpdateEditState()
{
    const bool canChange = !memoText->ReadOnly();
    SetControlEditColour(memoText);
    for (QWidget* w : {static_cast<QWidget*>(CutButton), static_cast<QWidget*>(PasteButton),
                       static_cast<QWidget*>(SaveButton)}) {
        w->setEnabled(canChange);
    }
    Save1->setEnabled(canChange);
}

// The provider gets an empty string to fill. If it leaves it empty, or there is no provider,
// MemoWindowCaption falls back on the field's label.
void TViewMemoForm::RefreshCaption()
{
    QString provided;
    if (captionSource_) {
        captionSource_(this, provided);
    }
    setWindowTitle(MemoWindowCaption(provided, memoText->Field(), CaptionField));
}

// Posts the whole record, not just the memo's field, and returns early when nothing is being
// edited.
void TViewMemoForm::Save()
{
    const HeldDown held(SaveButton);
    TDataSet* dataSet = DataMemo->DataSet();
    if (!IsEditing(dataSet)) {
        return;
    }
    // A minimised or hidden owner window is brought back first, so it is on screen while its
    // record is posted.
    if (sourceMemo_ != nullptr) {
        QWidget* owner = sourceMemo_->window();
        if (owner->isMinimized()) {
            owner->showNormal();
        } else if (owner->isHidden()) {
            owner->show();
        }
    }
    // Text typed since the last flush is still only in the memo and must reach the field before
    // the record is posted.
    FlushMemo(memoText);
    dataSet->Post();
}

// Prints the field's value, not the widget's text, so the memo is flushed first. The record is not
// posted by this. Without a bound field nothing is printed.
void TViewMemoForm::Print()
{
    const HeldDown held(PrintButton);
    TField* field = memoText->Field();
    if (field == nullptr) {
        return;
    }
    FlushMemo(memoText);
    Printer().setPageOrientation(QPageLayout::Portrait);
    TExportEntry entry;
    entry.PrintMemo(windowTitle(), *field);
}

// The font changes only when the dialog is accepted. The bold mark is checked again because the
// dialog can change the weight; the destructor saves the result.
void TViewMemoForm::ChooseFont()
{
    QFontDialog dialog(memoText->font(), this);
    if (kest::execDialog(dialog) != QDialog::Accepted) {
        return;
    }
    memoText->setFont(dialog.selectedFont());
    CheckBoldMenuItems(memoText, {BoldFont1});
}

// The flush comes before the base class handles the event, and the event is passed on in each
// case.
bool TViewMemoForm::event(QEvent* event)
{
    // Whichever memo the user leaves hands its text to the field, so the
    // other one shows it.
    if (event->type() == QEvent::WindowActivate) {
        FlushMemo(sourceMemo_);
    } else if (event->type() == QEvent::WindowDeactivate) {
        FlushMemo(memoText);
    }
    return TQuorForm::event(event);
}

// Window belongs to the caller and, being a QPointer, turns null when the form is destroyed; the
// next call then builds a new form. Otherwise the existing one is bound again.
void ShowMemoWindow(QPointer<TViewMemoForm>& Window, TKestDBMemo* Memo, TField* CaptionField)
{
    const TWaitCursor wait;
    if (Window == nullptr) {
        // As a child of the memo's window the form is deleted with it. The Qt::Window flag keeps
        // it a window of its own in spite of that parent.
        Window = new TViewMemoForm(Memo->window());
        Window->setWindowFlag(Qt::Window);
    }
    // Set before BindMemo, whose RefreshCaption already reads it.
    Window->CaptionField = CaptionField;
    Window->BindMemo(Memo);
}
