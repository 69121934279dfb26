#pragma once
// What the program's flat editors share: the thin static edge a
// borderless 3-D editor draws (TFlatEdit, TFlatCombo), the focus-marker
// picture placed left of the focused editor, and Enter handed to the
// window's default button.

class QPainter;
class QWidget;

namespace kest::controls {

// Draws a one-pixel sunken edge (shadow at the top and left, highlight at
// the bottom and right) around Control's rectangle.
void DrawStaticEdge(QPainter& Painter, const QWidget& Control);

// Moves Image to Editor's parent, left of Editor (2 pixels apart), and
// shows it: vertically centred on a single-line editor, 5 pixels below the
// top of a memo (Memo). Nothing without an image or a parent.
void ShowCursorImage(QWidget* Image, const QWidget& Editor, bool Memo = false);
// Hides Image (nothing without one).
void HideCursorImage(QWidget* Image);

// Clicks the enabled, visible default push button of From's window, as a
// dialog does on Enter. False when the window has none.
bool PressDefaultButton(QWidget* From);

} // namespace kest::controls
