#pragma once
// The set-up every base window runs at its creation, the highlighting of
// the focused data control, and small window utilities (zoom, top-most,
// field labels, the registry of field controls).

#include <QString>

class QAction;
class QMenu;
class QWidget;
class TDataSet;
class TQuorForm;

// Highlight colours start as the view colour, the status bar and tool
// panel are found by name ("StatusPanel", "ToolPanel") and follow the
// user's hint options, the registry is the program's, and FirstControl
// (may be none) is the control the window starts from; the standard menu
// items get their hints, and "ToolBar1" and "StatusBar1" show and hide
// their bars (BindBarToggles). True.
bool InitQuorForm(TQuorForm& Form, QWidget* FirstControl);

// The focused data control gets the focus colour (the button-face colour
// when it or its data set cannot be changed), and the one highlighted
// before gets its own colour back. Nothing while the window is hidden or
// the focused control shows no field of a data set.
void UpdateActiveControl(TQuorForm& Form);
// From now on, each move of the focus onto one of the window's data
// controls runs UpdateActiveControl, so the window's active control (the
// one its Find, Replace and Usage Notes commands work on) is the field the
// user is in. The connection ends with the window.
void FollowActiveControl(TQuorForm& Form);

// Item gets the only check mark of its menu.
void RadioCheckMenuItem(QAction* Item);
// The percentage a zoom item stands for ("1&25%" -> 125), 0 when none.
int ZoomItemPercent(const QString& Caption);
// The "ZoomScale" of Section (default 100) picks the zoom item with that
// percentage; nothing when none matches.
void RestoreZoom(TQuorForm& Form, const QString& Section);
// Item gets the check mark and the window scales by its percentage over
// the present one, keeping its position.
void ApplyZoom(TQuorForm& Form, QAction* Item);

// Makes the window stay on top or not, without moving it; a shown window
// stays shown.
void SetTopMost(QWidget& Form, bool OnTop);
// Each field of Source whose name Target has gives Target's its label.
void CopyFieldLabels(TDataSet& Target, const TDataSet& Source);
// Lists Control under the name of the field it shows (once).
void RegisterFieldControl(TQuorForm& Form, QWidget* Control);
