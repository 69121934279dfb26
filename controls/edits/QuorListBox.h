#pragma once
// Qt's list widget with the program's flat frame (QuorFlatFrame.h); it can
// hide its scroll bars.

#include "controls/edits/QuorFlatFrame.h"

#include <QListWidget>

class TQuorListBox : public TQuorFlatFrame<QListWidget> {
    Q_OBJECT
public:
    explicit TQuorListBox(QWidget* Parent = nullptr);
    // No scroll bars at all when set (default false).
    bool HideScrollbars() const { return hideScrollbars_; }
    void SetHideScrollbars(bool Value);

private:
    bool hideScrollbars_ = false;
};
