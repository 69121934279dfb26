#pragma once
// Which editor the detail window's form panel makes for a work-request
// field, what it gets attached, and the steps of the next-action date.

#include "platform/db/DBTypes.h"

#include <QDate>
#include <QString>

namespace kest::detail {

enum class TEditorKind { LookupCombo, CheckBox, Edit };

// A field with a lookup table in the rules gets a lookup combo whatever its
// type; otherwise a small integer or Boolean gets a check box and anything
// else an edit.
TEditorKind EditorKindFor(TFieldType Type, bool HasLookupTable);
// Whether the editor gets the window's date button: a combo on the target
// or the next-action date, an edit on a date, time or date-time field.
bool GetsDateButton(TEditorKind Kind, const QString& FieldName, TFieldType Type);

// One step of the next-action date. Value invalid = empty.
struct TDateStep {
    QDate Value;
    bool Changed = false;
    bool Beep = false;
};
// Up: tomorrow when empty, else the next day.
TDateStep IncDate(const QDate& Value, const QDate& Today);
// Down: today when empty; a date not after today beeps and stays; else the day before.
TDateStep DecDate(const QDate& Value, const QDate& Today);

// The zoomed value of n: n * Zoom / 100, rounded.
int Zoomed(int N, int Zoom);

// The detail window's track sizes. Only the height may change: the width
// is held at what shows the whole LogPanel, the height at what leaves the
// page control its zoomed minimum of 179 below NotebookTop.
struct TWindowLimits {
    int MinHeight = 0;
    int MinWidth = 0;
    int MaxWidth = 0;
};
struct TWindowMetrics {
    int WindowWidth = 0, WindowHeight = 0;   // the frame's outer size
    int ClientWidth = 0, ClientHeight = 0;
    int LogPanelWidth = 0;
    int NotebookTop = 0;
    int StatusBarHeight = 0;   // 0 when hidden
    int ToolBarHeight = 0;     // 0 when hidden
    int Zoom = 100;
};
TWindowLimits WindowLimits(const TWindowMetrics& M);

} // namespace kest::detail
