#pragma once
// The right-click menu of data memos, data edits and lookup combos: undo,
// cut, copy, paste, delete, select all, copy to and paste from a text
// file, usage notes, field rules and the lookup table of a combo. One menu
// per window, owned by it. What shows and what is enabled is decided by
// TextMenuState (MenuRules); every command checks the control's read-only
// state again when it runs, since a shortcut or a stale menu reaches it too.

#include <QMenu>
#include <QPointer>
#include <functional>

class TDataSet;
class TQuorForm;

class MyPopUpTextMenu : public QMenu {
    Q_OBJECT
public:
    // Owner: the window whose controls use the menu (not necessarily a
    // TQuorForm; using the menu then raises "Form is not of TQuorForm type").
    explicit MyPopUpTextMenu(QWidget* Owner);

    QAction* DeleteItem = nullptr;
    // The window's main table; its controls get the rules and notes items.
    TDataSet* Table = nullptr;
    // May change the question asked before a note memo is deleted.
    std::function<void(QWidget* Control, QString& Text)> OnDeleteNote;
    // Runs at the end of the pop-up preparation.
    std::function<void(MyPopUpTextMenu& Sender)> OnPopupExtra;
    std::function<void(QObject* Sender)> OnTableClick;
    std::function<void(QObject* Sender)> OnRulesClick;
    // The usage notes of the control's field; the user is told they are not
    // available while none is set.
    std::function<void(TDataSet& DataSet, QWidget* Control)> OnNotesClick;

    // Appends an item owned by the menu's owner.
    QAction* AddItem(const QString& Name, const QString& Caption, int HelpContext, const QString& Hint,
                     const QString& ShortCutText = {});
    // Prepares the menu for Control: false when it has no data set (the
    // menu does not open).
    bool BeforePopup(QWidget* Control);
    // BeforePopup, then shows the menu at Pos (global) when it opens.
    void PopupFor(QWidget* Control, const QPoint& Pos);
    // The control the menu was last prepared for.
    QWidget* Control() const { return control_; }

    // Asks before deleting the note (or clearing the memo's field); true
    // when the user said Yes. Control is a data memo.
    bool DeleteMemo(TQuorForm& Form, QWidget* Control);

    void DeleteClick();
    void CopyToFileClick();
    void PasteFromFileClick();
    void NotesClick();
    void RulesItemClick();
    void TableItemClick();

    // The owner window (throws "Form is not of TQuorForm type") and the data
    // set behind its focused data memo, lookup combo or data edit (null).
    void FindFormDataSet(TQuorForm*& Form, TDataSet*& DataSet) const;

private:
    QPointer<QWidget> control_;
    QWidget* owner_ = nullptr;
};

// Gives Control Menu as its context menu.
void AttachTextMenu(QWidget* Control, MyPopUpTextMenu* Menu);

// The shared clipboard commands of the Edit menus and text menus: each acts
// on the focused control of Form and does nothing without one. Cut, Paste
// and their like leave a read-only control alone.
void UndoClick(QWidget* Form);
void CutClick(QWidget* Form);
void CopyClick(QWidget* Form);
void PasteClick(QWidget* Form);
void SelectAllClick(QWidget* Form);
// Whether the text control can be changed now: its own read-only state and,
// for a data control, its data link and its data set.
bool IsTextControlWritable(const QWidget* Control);
