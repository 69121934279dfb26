/*
 * Decides which editor a field gets, steps a date and computes window limits, all from the values
 * passed in and without touching a widget.
 */
#include "ProbEditors.h"

#include "data/tables/KestDB.h"

#include <cmath>

namespace kest::detail {

TEditorKind EditorKindFor(TFieldType Type, bool HasLookupTable)
{
    if (HasLookupTable) {
        return TEditorKind::LookupCombo;
    }
    if (Type == ftSmallint || Type == ftBoolean) {
        return TEditorKind::CheckBox;
    }
    return TEditorKind::Edit;
}

bool GetsDateButton(TEditorKind Kind, const QString& FieldName, TFieldType Type)
{
    switch (Kind) {
    // A combo is judged by its field name and an edit by its type, so a date field with a lookup
    // table gets the button only under these two names.
    case TEditorKind::LookupCombo:
        return FieldName.compare(fld_Target, Qt::CaseInsensitive) == 0 ||
               FieldName.compare(fld_Nxt_Action, Qt::CaseInsensitive) == 0;
    case TEditorKind::Edit:
        return Type == ftDate || Type == ftTime || Type == ftDateTime;
    case TEditorKind::CheckBox:
        break;
    }
    return false;
}

TDateStep IncDate(const QDate& Value, const QDate& Today)
{
    return {Value.isValid() ? Value.addDays(1) : Today.addDays(1), true, false};
}

TDateStep DecDate(const QDate& Value, const QDate& Today)
{
    if (!Value.isValid()) {
        return {Today, true, false};
    }
    if (Value <= Today) {
        return {Value, false, true};
    }
    return {Value.addDays(-1), true, false};
}

int Zoomed(int N, int Zoom)
{
    // Halves round away from zero: 179 at 125 percent is 223.75 and gives 224.
    return int(std::lround(double(N) * Zoom / 100.0));
}

TWindowLimits WindowLimits(const TWindowMetrics& M)
{
    TWindowLimits l;
    // Window minus client size is the frame. With 640 and 600, zoom 100, NotebookTop 230 and bars
    // of 20 and 28, the minimum is 498.
    l.MinHeight = M.WindowHeight + Zoomed(179, M.Zoom) + M.NotebookTop + M.StatusBarHeight + M.ToolBarHeight -
                  M.ClientHeight + 1;
    l.MinWidth = l.MaxWidth = M.WindowWidth + M.LogPanelWidth - M.ClientWidth;
    return l;
}

} // namespace kest::detail
