#pragma once
// Every window remembers, per user and in a section of its own of the
// per-user settings, its position and size, whether its tool bar and
// status bar show, and whether its buttons are large; these routines read
// and write that, bring a window onto the screen and cascade it. Menu items
// and bars are found by object name ("ToolBar1" shows the "ToolPanel").

#include <QList>
#include <QRect>
#include <QString>

class QWidget;
class TIniMemo;

// Registry := the program's per-user settings; the window is placed and
// sized on the available area of the screen it was saved on (else the
// primary screen's), kept inside it; then the bars and the button size
// follow the section. A window sized with the section (WithSize) that was
// saved maximized is maximized again.
void RestoreFormPlacement(QWidget& Form, TIniMemo*& Registry, const QString& Section, bool WithSize);
// The same with the screens' available areas given, the primary's first.
void RestoreFormPlacementOn(QWidget& Form, TIniMemo*& Registry, const QString& Section, bool WithSize,
                            const QList<QRect>& Areas);
// Writes the position (and with WithSize the size) unless the window is
// maximized, with WithSize whether it is, then the bar settings and the
// button size, as one change of the file. Nothing without a registry.
void SaveFormPlacement(QWidget& Form, TIniMemo* Registry, const QString& Section, bool WithSize);

// Nothing unless the window has both the menu item and the control. Else
// the key ControlName of the section (default: the same key of the shared
// settings, else true) checks the item and shows or hides the control; a
// fixed-size window shrinks by a control it hides.
void ApplyBarToggle(QWidget& Form, TIniMemo* Registry, const QString& Section, const QString& ControlName,
                    const QString& MenuItemName);
// Writes the menu item's check mark under Key when the item exists.
void SaveBarToggle(QWidget& Form, TIniMemo* Registry, const QString& Section, const QString& Key,
                   const QString& MenuItemName);

// Brings the window fully onto its screen's available area and shows it;
// a maximized window keeps its bounds.
void ShowFormOnScreen(QWidget& Form);
// Resizes the window to Size (its inside, as QWidget::resize), cut to what
// its screen's available area holds with the window manager's frame, and
// moves it as far as needed to lie fully on that area. A maximized or
// full-screen window keeps its size.
void ResizeFormOnScreen(QWidget& Form, const QSize& Size);
// Centres the window, frame included, on its screen's available area, as
// a window without a saved position is placed. A maximized or full-screen
// window keeps its bounds.
void CentreFormOnScreen(QWidget& Form);
// Shows a modeless dialog fully on its screen's available area, frame
// included: the first time centred over Owner (none: where Qt and the
// window manager place it), later where the user left it, moved only as
// far as needed to be on the screen. Before the window manager has framed
// the dialog, Owner's frame stands in for its own.
void ShowOverOwner(QWidget& Dialog, const QWidget* Owner);
// Places the window one step (a caption height + 4) below and right of the
// other open windows of its class, within its screen, and shows it; a
// maximized window keeps its bounds.
void ShowFormCascaded(QWidget& Form);
