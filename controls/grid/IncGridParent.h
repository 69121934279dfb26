#pragma once

#include "controls/grid/GridParent.h"

// The grid parent of the incremental combo: an editor that fits its cell.
class TIncGridParent : public TGridParent {
public:
    explicit TIncGridParent(QWidget* Control);
};
