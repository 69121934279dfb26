/*
 * Implements a window's text menu and the edit commands that can also be called without it.
 * AttachTextMenu leads a control's context menu request to PopupFor; BeforePopup records the
 * control, collects its state, has TextMenuState decide and applies the answer to the items, found
 * by object name. Undo, cut, copy, paste and select all act on the window's focused control, while
 * the delete and file commands start from the recorded one. Where a command writes a field itself,
 * it first brings the data set into edit or insert state.
 */
#include "PopUpTextMenu.h"

#include "MenuRules.h"

#include "controls/combos/KestComboEdit.h"
#include "controls/dialogs/QuorSavedlg.h"
#include "controls/grid/MyStringGrid.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/forms/QuorForm.h"
#include "data/gui/ControlUtils.h"
#include "data/services/MsgBox.h"
#include "data/tables/QuorTableCache.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/dbui/DBMemo.h"
#include "platform/sys/AtomicFile.h"
#include "platform/ui/Beep.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <stdexcept>

namespace {

// Both filters in one string, the form QFileDialog takes; CopyToFileClick splits it at ";;" for a
// dialog that wants a list.
const QString TextFilter = QStringLiteral("Text Files (*.txt);;All Files (*)");

const TDBControl* dbControl(const QWidget* Control)
{
    return dynamic_cast<const TDBControl*>(Control);
}

bool isDataMemo(const QWidget* Control)
{
    return dynamic_cast<const TDBMemo*>(Control) != nullptr;
}

// The window's focused control: the application's focus when it lies in
// the window, else the control that has the focus when the window is active.
QWidget* focusedIn(QWidget* Form)
{
    if (Form == nullptr) {
        return nullptr;
    }
    QWidget* w = QApplication::focusWidget();
    // A widget is not its own ancestor in Qt, so a window that holds the focus itself needs the
    // separate comparison.
    if (w != nullptr && (w == Form || Form->isAncestorOf(w))) {
        return w;
    }
    return Form->focusWidget();
}

// Other kinds of control give an empty text, which BeforePopup passes on as having no text.
QString controlText(const QWidget* Control)
{
    if (auto* e = qobject_cast<const QLineEdit*>(Control)) {
        return e->text();
    }
    if (auto* m = qobject_cast<const QPlainTextEdit*>(Control)) {
        return m->toPlainText();
    }
    return {};
}

bool hasSelection(const QWidget* Control)
{
    if (auto* e = qobject_cast<const QLineEdit*>(Control)) {
        return e->hasSelectedText();
    }
    if (auto* m = qobject_cast<const QPlainTextEdit*>(Control)) {
        return m->textCursor().hasSelection();
    }
    return false;
}

bool canUndo(const QWidget* Control)
{
    if (auto* e = qobject_cast<const QLineEdit*>(Control)) {
        return e->isUndoAvailable();
    }
    if (auto* m = qobject_cast<const QPlainTextEdit*>(Control)) {
        return m->document()->isUndoAvailable();
    }
    return false;
}

// The data set behind a data memo, a lookup combo or a data edit.
TDataSet* dataSetOf(const QWidget* Control)
{
    // Any other control counts as having no data set, even if GetControlField would find a field
    // for it. The const_cast below only meets that function's parameter type.
    if (!isDataMemo(Control) && dynamic_cast<const TKestDBComboEdit*>(Control) == nullptr &&
        dynamic_cast<const TKestDBEdit*>(Control) == nullptr) {
        return nullptr;
    }
    TField* field = GetControlField(const_cast<QWidget*>(Control));
    return field != nullptr ? field->DataSet() : nullptr;
}

void putIntoEdit(TDataSet& DataSet)
{
    // A pending insert or edit simply carries on; Edit is called from the other states only.
    if (DataSet.State() != dsEdit && DataSet.State() != dsInsert) {
        DataSet.Edit();
    }
}

} // namespace

// Each test can only refuse, and the enabled state decides last, which also covers a disabled
// parent, since Qt disables children with it. A control that is neither a line edit, a plain text
// edit nor a data control is judged by that state alone.
bool IsTextControlWritable(const QWidget* Control)
{
    if (Control == nullptr) {
        return false;
    }
    if (auto* e = qobject_cast<const QLineEdit*>(Control); e != nullptr && e->isReadOnly()) {
        return false;
    }
    if (auto* m = qobject_cast<const QPlainTextEdit*>(Control); m != nullptr && m->isReadOnly()) {
        return false;
    }
    if (const TDBControl* db = dbControl(Control)) {
        if (db->ReadOnly()) {
            return false;
        }
        TField* field = db->Field();
        // A data control without a field passes here, and so does a field without a data set: only
        // a restriction that is actually found refuses.
        if (field != nullptr && (field->ReadOnly() || (field->DataSet() && !field->DataSet()->CanModify()))) {
            return false;
        }
    }
    return Control->isEnabled();
}

void UndoClick(QWidget* Form)
{
    QWidget* c = focusedIn(Form);
    // This test also catches a missing focus, because IsTextControlWritable is false for null.
    // CutClick and PasteClick rely on it in the same way.
    if (!IsTextControlWritable(c)) {
        return;
    }
    if (auto* e = qobject_cast<QLineEdit*>(c)) {
        e->undo();
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(c)) {
        m->undo();
    }
}

void CutClick(QWidget* Form)
{
    QWidget* c = focusedIn(Form);
    if (!IsTextControlWritable(c)) {
        return;
    }
    if (auto* e = qobject_cast<QLineEdit*>(c)) {
        e->cut();
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(c)) {
        m->cut();
    }
}

void CopyClick(QWidget* Form)
{
    QWidget* c = focusedIn(Form);
    // Copying changes nothing, so a read-only control is accepted. Without a focused control every
    // cast gives null and nothing happens.
    if (auto* e = qobject_cast<QLineEdit*>(c)) {
        e->copy();
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(c)) {
        m->copy();
    } else if (auto* grid = dynamic_cast<TMyStringGrid*>(c)) {
        // A list's cell: its whole value, not the cut text it may show.
        grid->CopyCurrentCell();
    }
}

void PasteClick(QWidget* Form)
{
    QWidget* c = focusedIn(Form);
    if (!IsTextControlWritable(c)) {
        return;
    }
    if (auto* e = qobject_cast<QLineEdit*>(c)) {
        e->paste();
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(c)) {
        m->paste();
    }
}

void SelectAllClick(QWidget* Form)
{
    QWidget* c = focusedIn(Form);
    if (auto* e = qobject_cast<QLineEdit*>(c)) {
        e->selectAll();
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(c)) {
        m->selectAll();
    }
}

MyPopUpTextMenu::MyPopUpTextMenu(QWidget* Owner) : QMenu(Owner), owner_(Owner)
{
    setObjectName(QStringLiteral("MyPopupTextMenu"));
    QWidget* form = Owner;
    // The menu is the context of each connection, so the commands are disconnected when it is
    // destroyed, even though the actions belong to the owner window. The order of the calls below
    // is the order in the menu, and BeforePopup looks items up by the object names given here, so
    // a name must be changed in both places.
    auto bind = [this](QAction* item, std::function<void()> run) {
        connect(item, &QAction::triggered, this, std::move(run));
    };
    bind(AddItem(QStringLiteral("UndoMenuItem"), QStringLiteral("Undo"), 179, QStringLiteral("Undo|Undo last edit")),
         [form] { UndoClick(form); });
    addSeparator();
    bind(AddItem(QStringLiteral("CutMenuItem"), QStringLiteral("Cut"), 27,
                 QStringLiteral("Cut|Cuts the selection and puts it on the Clipboard")),
         [form] { CutClick(form); });
    bind(AddItem(QStringLiteral("CopyMenuItem"), QStringLiteral("Copy"), 263,
                 QStringLiteral("Copy|Copies the selection and puts it on the Clipboard")),
         [form] { CopyClick(form); });
    bind(AddItem(QStringLiteral("PasteMenuItem"), QStringLiteral("Paste"), 308,
                 QStringLiteral("Paste|Inserts the contents of the Clipboard")),
         [form] { PasteClick(form); });
    DeleteItem = AddItem(QStringLiteral("deleteMenuItem"), QStringLiteral("Delete"), 444, QStringLiteral("Erases text"));
    bind(DeleteItem, [this] { DeleteClick(); });
    bind(AddItem(QStringLiteral("SelectMenuItem"), QStringLiteral("Select All"), 442, QStringLiteral("Selects all text")),
         [form] { SelectAllClick(form); });
    AddItem(QStringLiteral("loadSepMenuItem"), QStringLiteral("-"), 0, {});
    bind(AddItem(QStringLiteral("saveMenuItem"), QStringLiteral("Copy To File..."), 361,
                 QStringLiteral("Copies all text to a file")),
         [this] { CopyToFileClick(); });
    bind(AddItem(QStringLiteral("loadMenuItem"), QStringLiteral("Paste From File..."), 296,
                 QStringLiteral("Pastes the text from a file")),
         [this] { PasteFromFileClick(); });
    AddItem(QStringLiteral("NotesSepMenuItem"), QStringLiteral("-"), 0, {});
    bind(AddItem(QStringLiteral("NotesMenuItem"), QStringLiteral("Usage Notes..."), 192,
                 QStringLiteral("Shows Usage Notes")),
         [this] { NotesClick(); });
    bind(AddItem(QStringLiteral("RulesMenuItem"), QStringLiteral("Rules Setup..."), 131,
                 QStringLiteral("Set Up Field Rules|Modifies the database field attributes and permissions")),
         [this] { RulesItemClick(); });
    bind(AddItem(QStringLiteral("FieldMenuItem"), QStringLiteral("Table"), 122,
                 QStringLiteral("Set Up Table|Set the values in a Lookup Table")),
         [this] { TableItemClick(); });
}

QAction* MyPopUpTextMenu::AddItem(const QString& Name, const QString& Caption, int HelpContext, const QString& Hint,
                                  const QString& ShortCutText)
{
    // A separator keeps no text: a menu draws a separator's text as a
    // section title, which would show a "-" in place of the line.
    const bool separator = Caption == QLatin1String("-");
    // With an owner the action is the window's child and outlives the menu if the menu is
    // destroyed first; without one the menu owns it. The cast gives both branches of the
    // conditional a common pointer type.
    QAction* item = new QAction(separator ? QString() : Caption,
                                owner_ != nullptr ? static_cast<QObject*>(owner_) : this);
    item->setSeparator(separator);
    item->setObjectName(Name);
    // The part after the last bar becomes the status tip and the part before the first bar the
    // tool tip: "Undo|Undo last edit" gives "Undo last edit" and "Undo". A hint without a bar,
    // such as "Erases text", serves as both.
    item->setStatusTip(Hint.section(QLatin1Char('|'), -1));
    item->setToolTip(Hint.section(QLatin1Char('|'), 0, 0));
    item->setData(HelpContext);
    if (!ShortCutText.isEmpty()) {
        item->setShortcut(QKeySequence(ShortCutText));
    }
    addAction(item);
    return item;
}

void MyPopUpTextMenu::FindFormDataSet(TQuorForm*& Form, TDataSet*& DataSet) const
{
    Form = qobject_cast<TQuorForm*>(owner_);
    if (Form == nullptr) {
        throw std::runtime_error("Form is not of TQuorForm type");
    }
    // The recorded control comes first, so a command still finds its data set when the focus has
    // moved. The QPointer turns null when that control is destroyed, and the focused control is
    // then used.
    QWidget* c = control_ ? control_.data() : focusedIn(Form);
    DataSet = dataSetOf(c);
}

bool MyPopUpTextMenu::BeforePopup(QWidget* Control)
{
    // Recorded before FindFormDataSet, which reads it to find the data set. It stays recorded even
    // when the menu then does not open.
    control_ = Control;
    TQuorForm* form = nullptr;
    TDataSet* dataSet = nullptr;
    FindFormDataSet(form, dataSet);
    kest::menus::TTextMenuInput in;
    in.HasDataSet = dataSet != nullptr;
    in.IsMemo = isDataMemo(Control);
    auto* combo = dynamic_cast<TKestDBComboEdit*>(Control);
    in.IsCombo = combo != nullptr;
    // The null test keeps a window without a main table from matching a control without a data
    // set.
    in.ForTable = Table != nullptr && Table == dataSet;
    in.HasRulesHandler = bool(OnRulesClick);
    in.HasTableHandler = bool(OnTableClick);
    in.ReadOnly = !IsTextControlWritable(Control);
    in.HasSelection = hasSelection(Control);
    in.CanUndo = canUndo(Control);
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    in.ClipboardHasText = clip != nullptr && clip->hasText();
    in.HasText = !controlText(Control).isEmpty();
    const kest::menus::TTextMenuState s = kest::menus::TextMenuState(in);
    if (!s.Opens) {
        return false;
    }
    // The items belong to the owner window; the menu lists them.
    auto item = [this](const char* name) {
        // A name that no action carries is a programming error and throws, so an item that
        // BeforePopup sets must not be removed from the menu or renamed.
        for (QAction* a : actions()) {
            if (a->objectName() == QLatin1String(name)) {
                return a;
            }
        }
        throw std::logic_error(name);
    };
    item("loadSepMenuItem")->setVisible(s.FileItems);
    item("loadMenuItem")->setVisible(s.FileItems);
    item("saveMenuItem")->setVisible(s.FileItems);
    item("RulesMenuItem")->setVisible(s.RulesItem);
    item("FieldMenuItem")->setVisible(s.TableItem);
    if (s.TableItem && combo->TableCache() != nullptr) {
        item("FieldMenuItem")->setText(kest::menus::TableItemCaption(combo->TableCache()->GetTableLabel()));
    }
    item("NotesSepMenuItem")->setVisible(s.NotesItems);
    item("NotesMenuItem")->setVisible(s.NotesItems);
    item("UndoMenuItem")->setEnabled(s.Undo);
    item("CutMenuItem")->setEnabled(s.Cut);
    item("CopyMenuItem")->setEnabled(s.Copy);
    item("PasteMenuItem")->setEnabled(s.Paste);
    item("loadMenuItem")->setEnabled(s.PasteFromFile);
    item("deleteMenuItem")->setEnabled(s.Delete);
    // Runs after the states above are applied, so a handler can still override what is shown or
    // enabled.
    if (OnPopupExtra) {
        OnPopupExtra(*this);
    }
    return true;
}

void MyPopUpTextMenu::PopupFor(QWidget* Control, const QPoint& Pos)
{
    // QMenu's popup returns at once, without waiting for a choice. The command runs later, which
    // is why the control is kept in a member.
    if (BeforePopup(Control)) {
        popup(Pos);
    }
}

bool MyPopUpTextMenu::DeleteMemo(TQuorForm& Form, QWidget* Control)
{
    (void)Form;
    bool result = false;
    TField* field = GetControlField(Control);
    TDataSet* dataSet = field != nullptr ? field->DataSet() : nullptr;
    // An empty data set is accepted only while a record is being inserted, as there is otherwise
    // no record to delete or clear. A refusal beeps and asks nothing.
    if (dataSet != nullptr && (!dataSet->IsEmpty() || dataSet->State() == dsInsert) && IsTextControlWritable(Control)) {
        QString text = QStringLiteral("Delete Note?");
        if (OnDeleteNote) {
            OnDeleteNote(Control, text);
        }
        if (ShowMsgBox(QStringLiteral("Confirm Delete"), text, mtConfirmation, 0, mbYes | mbNo) == kest::IdYes) {
            result = true;
            auto* table = dynamic_cast<TTable*>(dataSet);
            // In a table with a master source the whole current record is deleted. Otherwise only
            // the memo's field is cleared and the record is left in edit or insert state; nothing
            // here posts it.
            if (table != nullptr && table->MasterSource() != nullptr) {
                table->Delete();
            } else {
                putIntoEdit(*dataSet);
                field->Clear();
            }
        }
    } else {
        kest::beep();
    }
    // The focus goes back to the memo on every path that returns, also after a No or a refusal.
    Control->setFocus();
    return result;
}

// Clears the field's whole value, not just the selected text. A memo is handed to DeleteMemo,
// which asks first and makes its own checks; other controls are cleared without a question.
void MyPopUpTextMenu::DeleteClick()
{
    TQuorForm* form = nullptr;
    TDataSet* dataSet = nullptr;
    FindFormDataSet(form, dataSet);
    QWidget* c = control_ ? control_.data() : form->FormInfo.ActiveEditControl.data();
    if (dataSet == nullptr || c == nullptr) {
        kest::beep();
        return;
    }
    if (isDataMemo(c)) {
        DeleteMemo(*form, c);
        return;
    }
    // The item may have been enabled for a control that became read-only since.
    if (!IsTextControlWritable(c)) {
        kest::beep();
        return;
    }
    // The data set must be in edit or insert state before the field is changed.
    putIntoEdit(*dataSet);
    if (TField* field = GetControlField(c)) {
        field->Clear();
    }
    if (auto* e = qobject_cast<QLineEdit*>(c)) {
        e->clear();
    }
}

void MyPopUpTextMenu::CopyToFileClick()
{
    // Null before the first pop-up and after the control was destroyed; the command then does
    // nothing. Neither a data set nor a TQuorForm owner is needed to save text.
    QWidget* c = control_;
    if (c == nullptr) {
        return;
    }
    TQuorSavedlg dialog(owner_);
    dialog.setNameFilters(TextFilter.split(QStringLiteral(";;")));
    // All Files gives a name no extension of its own.
    dialog.SetFileExtensions({QStringLiteral(".txt")});
    if (!dialog.Execute()) {
        return;
    }
    const QString path = dialog.FileName();
    try {
        // The text is read only now, after the dialog has closed, and written as UTF-8. A failed
        // write ends in a message to the user and does not leave this method as an Exception.
        kest::writeFileAtomically(path, controlText(c).toUtf8());
    } catch (const Exception&) {
        ShowMsgBox(QStringLiteral("Cannot Save"), QStringLiteral("The file %1 cannot be written.").arg(path), mtError,
                   0, mbOK);
    }
}

void MyPopUpTextMenu::PasteFromFileClick()
{
    TQuorForm* form = nullptr;
    TDataSet* dataSet = nullptr;
    FindFormDataSet(form, dataSet);
    QWidget* c = control_;
    // There is no fallback to the focused control here: without a recorded control the command
    // ends silently, while a read-only one beeps.
    if (dataSet == nullptr || c == nullptr) {
        return;
    }
    if (!IsTextControlWritable(c)) {
        kest::beep();
        return;
    }
    QFileDialog dialog(owner_, QString(), QString(), TextFilter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // The second test protects constFirst below, which must not be called on an empty list.
    if (kest::execDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString path = dialog.selectedFiles().constFirst();
    const kest::menus::TFileText read = kest::menus::ReadTextFileCapped(path);
    // The file is read and checked before putIntoEdit, so a refused file leaves the data set's
    // state and the field as they were.
    if (read.What != kest::menus::TFileText::Read) {
        ShowMsgBox(QStringLiteral("Paste From File"), kest::menus::PasteFromFileRefusal(read, path), mtError, 0, mbOK);
        return;
    }
    putIntoEdit(*dataSet);
    // The file's text replaces the whole value; it is not inserted at the cursor. The field is
    // written where there is one, and the widget's own text is set only for a plain text edit
    // without a field.
    if (TField* field = GetControlField(c)) {
        field->SetAsString(read.Text);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(c)) {
        m->setPlainText(read.Text);
    }
}

void MyPopUpTextMenu::NotesClick()
{
    TQuorForm* form = nullptr;
    TDataSet* dataSet = nullptr;
    FindFormDataSet(form, dataSet);
    // The handler takes the data set by reference, so a null one must end here.
    if (dataSet == nullptr) {
        return;
    }
    if (OnNotesClick) {
        OnNotesClick(*dataSet, control_);
    } else {
        ShowMsgBox(QStringLiteral("Usage Notes"), QStringLiteral("Usage notes are not available."), mtInformation, 0,
                   mbOK);
    }
}

void MyPopUpTextMenu::RulesItemClick()
{
    // Calling an empty std::function throws, hence the test. The menu passes itself, and the
    // handler can ask its Control() which control was meant.
    if (OnRulesClick) {
        OnRulesClick(this);
    }
}

void MyPopUpTextMenu::TableItemClick()
{
    if (OnTableClick) {
        OnTableClick(this);
    }
}

void AttachTextMenu(QWidget* Control, MyPopUpTextMenu* Menu)
{
    if (Control == nullptr || Menu == nullptr) {
        return;
    }
    // Qt emits customContextMenuRequested only under this policy. Attach a control once: each
    // further call adds another connection, and one right-click would then prepare the menu
    // several times.
    Control->setContextMenuPolicy(Qt::CustomContextMenu);
    // With Control as sender and Menu as context, the connection ends when either is destroyed, so
    // the captured pointers are not used after that. The position arrives in the control's
    // coordinates and is mapped, because PopupFor takes a global one.
    QObject::connect(Control, &QWidget::customContextMenuRequested, Menu, [Control, Menu](const QPoint& At) {
        Menu->PopupFor(Control, Control->mapToGlobal(At));
    });
}
