#pragma once

#include "controls/grid/GridParent.h"

// The grid parent of the incremental combo: an editor that fits its cell.
class TIncGridParent : public TGridParent {
public:
    explicit TIncGridParent(QWidget* Control);
    // Attaches as any control does; a copy of the combo painted into
    // another row then shows that row's text.
    void AttachToGrid() override;
};
