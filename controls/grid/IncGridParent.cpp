/*
 * Presets the inherited placement flags for a cell-fitting, editor-only control.
 */
#include "IncGridParent.h"

TIncGridParent::TIncGridParent(QWidget* Control) : TGridParent(Control)
{
    fitToCell_ = true;
    editorOnly_ = true;
    usePanel_ = false;
}
