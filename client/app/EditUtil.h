#pragma once
// The record lifecycle every data-entry window shares: starting an edit or
// a new record with the right status-bar mode, colour and focus, ending it
// with a post, cancelling and deleting with confirmation, the Edit menu of
// the focused control, and a data control's colour by whether it may be
// changed. A failed post, cancel or delete reaches the caller; the window
// is left in the state it had (a record that could not be posted stays in
// edit, its mode shown).

class QAbstractButton;
class QWidget;
class TDataSet;
class TQuorForm;

// True when DataSet (may be none) is being edited or inserted.
bool IsEditing(const TDataSet* DataSet);
// Nothing without a data set. Puts DataSet (and SecondDataSet) into edit,
// then shows "Edit" and the edit colour and focuses the window's control.
// When SecondDataSet cannot be edited, DataSet's edit is cancelled again.
void BeginFormEdit(TQuorForm& Form);
// Inserts a record unless one is already being inserted (then only the
// defaults, mode and focus are applied again), with the data set's
// controls held meanwhile. False when the data set is not inserting.
bool BeginFormInsert(TQuorForm& Form);
// Posts a pending edit or insert (of SecondDataSet too). False, mode kept,
// when a before-post check left the record in edit; true after "View".
bool EndFormEdit(TQuorForm& Form);
// While editing asks "Cancel changes to this record?"; anything but Yes
// keeps the edit (false). An edit is cancelled, a new record dropped;
// then EndFormEdit's result.
bool CancelEdit(TQuorForm& Form);
// Asks "Are you sure you want to delete this record?"; Yes deletes the
// current record. True when it was deleted.
bool ConfirmDelete(TQuorForm& Form);
// Focuses the last highlighted control while the window is active, unless
// it lies on a tab page not shown; else the first control.
void FocusFirstControl(TQuorForm& Form);

// What the Edit menu offers for the focused control.
struct EditMenuState {
    bool Cut = false;
    bool Copy = false;
    bool Paste = false;
    bool Undo = false;
    bool SelectAll = false;
};
// The Edit menu for a control: only an edit control offers anything; Cut
// and Paste need CanModify (Paste text on the clipboard), Copy a selection.
EditMenuState EditMenuFor(const QWidget* Control, bool CanModify, bool ClipboardHasText);
// Enables "Cut1", "Copy1", "Paste1", "Undo1" and "SelectAll1" of a window
// that has an "Edit1" menu, for its focused control.
void UpdateEditMenu(TQuorForm& Form, bool CanModify);

// The button-face colour for a control that cannot be changed (read-only,
// no field, or a table that cannot be written), else the window colour.
void SetControlEditColour(QWidget* Control);
// Button becomes a child of Edit, at its top right, as high as its inside.
void PlaceButtonInEdit(QAbstractButton& Button, QWidget& Edit);

// Busy on: the busy cursor, "Working" shown at once, the window disabled.
// Busy off: the window as it was, "View", the normal cursor. Calls nest:
// the window stays busy until the last on has its off (FormBusy pairs
// them, also when an exception leaves the scope).
void SetFormBusy(TQuorForm& Form, bool Busy);
// The same for a refresh that keeps the window usable: "Refresh" and the
// busy cursor, the window stays enabled.
void SetFormRefreshing(TQuorForm& Form, bool On);
