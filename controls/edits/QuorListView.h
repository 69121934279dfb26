#pragma once
// Qt's tree widget, used as a list of columns, with the program's flat
// frame (QuorFlatFrame.h).

#include "controls/edits/QuorFlatFrame.h"

#include <QTreeWidget>

class TQuorListView : public TQuorFlatFrame<QTreeWidget> {
    Q_OBJECT
public:
    explicit TQuorListView(QWidget* Parent = nullptr) : TQuorFlatFrame(Parent) {}
};
