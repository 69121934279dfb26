#pragma once
// Switching a window's controls between editable and read-only, with the
// colour that shows it, and copying formatted text between rich editors.
//
// Controls are told apart by their Qt class. A control of no class named
// below that carries a property "ReadOnly" (declared with Q_PROPERTY or set
// dynamically), as the program's own combos do, is made read-only through it.

#include <QColor>

class QTextEdit;
class QWidget;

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
// - check boxes, radio buttons, labels, and list and tree views: disabled;
// - edits, memos, rich editors and spin boxes: their read-only flag;
// - table views: no way to start editing a cell;
// - another control with a "ReadOnly" property: that property;
// - anything else (and no control): false.
bool IsControlReadOnly(const QWidget* Control);

// Makes the control read-only or editable by the classes above; other
// controls are left alone. A table view gets back the edit triggers it had
// before it was made read-only.
void SetControlReadOnly(QWidget* Control, bool ReadOnly);

// Dest := Source's formatted text (character and block formats, including
// the program's own format properties); both accept formatted text after.
void CopyRichText(QTextEdit& Dest, QTextEdit& Source);
