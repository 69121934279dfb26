#pragma once
// Qt's table widget with the program's flat frame (QuorFlatFrame.h).

#include "controls/edits/QuorFlatFrame.h"

#include <QTableWidget>

class TQuorStringGrid : public TQuorFlatFrame<QTableWidget> {
    Q_OBJECT
public:
    explicit TQuorStringGrid(QWidget* Parent = nullptr) : TQuorFlatFrame(Parent) {}
};
