#pragma once
// Switching a window's controls between editable and read-only, with the
// colour that shows it, and copying formatted text between rich editors.
//
// Controls are told apart by their Qt class. A control that declares a
// property "ReadOnly" with Q_PROPERTY (the data-aware controls, the
// program's own combos) is made read-only through it first; a control of no
// class named below that carries such a property set dynamically, too.

#include <QColor>

class QTextEdit;
class QWidget;
class TField;

// The window colour and editable when Editable, else the button-face colour
// and read-only (SetControlColor, then SetControlReadOnly).
void SetControlEditable(QWidget* Control, bool Editable);

// Gives the data and list controls (edits, memos, rich editors, combos,
// spin boxes, list, tree and table views) Colour as their background;
// other controls keep theirs. An invalid Colour gives the control its
// parent's colour again.
void SetControlColor(QWidget* Control, const QColor& Colour);

// The background colour of the control: what SetControlColor set, or the
// palette's; an invalid colour for no control.
QColor GetControlColor(const QWidget* Control);

// Whether the control is read-only, as SetControlReadOnly made it:
// - a declared "ReadOnly" property: that property (a check box: or disabled);
// - check boxes, radio buttons, labels, and list and tree views: disabled;
// - edits, memos, rich editors and spin boxes: their read-only flag;
// - table views: no way to start editing a cell;
// - another control with a "ReadOnly" property: that property;
// - anything else (and no control): false.
bool IsControlReadOnly(const QWidget* Control);

// Makes the control read-only or editable by the classes above (a check box
// with a declared "ReadOnly" gets both that and its enabled state); other
// controls are left alone. A table view gets back the edit triggers it had
// before it was made read-only.
void SetControlReadOnly(QWidget* Control, bool ReadOnly);

// Dest := Source's formatted text (character and block formats, including
// the program's own format properties); both accept formatted text after.
void CopyRichText(QTextEdit& Dest, QTextEdit& Source);

// The field a data-aware control shows: its Field when it has one, else
// (and always for the controls that find it by name, the lookups) the field
// named by its DataField in its data source's data set. Null for labels,
// for controls that are not data-aware, without a data source or data set,
// and when the data set has no such field (a closed one has none).
TField* GetControlField(QWidget* Control);
