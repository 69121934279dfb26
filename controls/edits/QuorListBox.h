#pragma once
// Thin variants of Qt's list, tree and table widgets with the program's
// flat frame (QuorFlatFrame.h). The list box can hide its scroll bars; the
// outline reports its paints and vertical scrolls.

#include "controls/edits/QuorFlatFrame.h"

#include <QListWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <functional>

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

// The vertical scroll an outline reports: the scroll bar action that caused
// it (QAbstractSlider::SliderNoAction when none did) and the new position.
struct TQuorScrollMsg {
    int ScrollCode = 0;
    int Pos = 0;
};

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

class TQuorStringGrid : public TQuorFlatFrame<QTableWidget> {
    Q_OBJECT
public:
    explicit TQuorStringGrid(QWidget* Parent = nullptr) : TQuorFlatFrame(Parent) {}
};

class TQuorListView : public TQuorFlatFrame<QTreeWidget> {
    Q_OBJECT
public:
    explicit TQuorListView(QWidget* Parent = nullptr) : TQuorFlatFrame(Parent) {}
};
