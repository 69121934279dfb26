/*
 * Lets an incremental combo serve as the editor of a grid cell, with its painted copies showing
 * the text that belongs to a value.
 */
#include "IncGridParent.h"

#include "controls/combos/CustomIncCombo.h"

#include <QPointer>

TIncGridParent::TIncGridParent(QWidget* Control) : TGridParent(Control)
{
    fitToCell_ = true;
    editorOnly_ = true;
    usePanel_ = false;
}

void TIncGridParent::AttachToGrid()
{
    TGridParent::AttachToGrid();
    TFloater* floater = Floater();
    auto* combo = qobject_cast<TCustomIncCombo*>(control_.data());
    if (floater == nullptr || combo == nullptr) {
        return;
    }
    // The QPointer turns null when the combo is destroyed, so a handler that outlives the combo
    // does nothing.
    floater->ShowValue = [combo = QPointer<TCustomIncCombo>(combo)](const QVariant& Value) {
        if (combo) {
            combo->setText(combo->PaintCopyText(Value));
        }
    };
}
