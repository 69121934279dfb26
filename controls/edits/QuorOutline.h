#pragma once
// Qt's tree widget with the program's flat frame (QuorFlatFrame.h),
// reporting its paints and vertical scrolls.

#include "controls/edits/QuorFlatFrame.h"
#include "controls/edits/QuorScrollMsg.h"

#include <QTreeWidget>
#include <functional>

class TQuorOutline : public TQuorFlatFrame<QTreeWidget> {
    Q_OBJECT
public:
    explicit TQuorOutline(QWidget* Parent = nullptr);
    // Fired after each paint.
    std::function<void(QObject* Sender)> OnPaint;
    // Fired after each vertical scroll has been carried out.
    std::function<void(const TQuorScrollMsg& Msg)> OnScroll;

protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int lastAction_ = 0;
};
