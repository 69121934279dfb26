#pragma once
// Thin variants of Qt's list, tree and table widgets that give the dialogs
// one flat look: a 3-D list without a border draws a thin sunken edge.
// The list box can hide its scroll bars; the outline reports its paints and
// vertical scrolls.

#include <QListWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <functional>

struct TQuorListFrame {
    enum Style { bsNone, bsSingle };
};

// The frame settings shared by the list controls.
template <class Base>
class TQuorListLook : public Base {
public:
    explicit TQuorListLook(QWidget* Parent = nullptr) : Base(Parent) { ApplyLook(); }

    // 3-D look (default true).
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool Value)
    {
        ctl3D_ = Value;
        ApplyLook();
    }
    // Border (default bsSingle, the platform's frame).
    TQuorListFrame::Style BorderStyle() const { return border_; }
    void SetBorderStyle(TQuorListFrame::Style Value)
    {
        border_ = Value;
        ApplyLook();
    }

private:
    void ApplyLook()
    {
        if (border_ == TQuorListFrame::bsSingle) {
            this->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        } else if (ctl3D_) {
            this->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            this->setLineWidth(1);
        } else {
            this->setFrameStyle(QFrame::NoFrame | QFrame::Plain);
        }
    }

    bool ctl3D_ = true;
    TQuorListFrame::Style border_ = TQuorListFrame::bsSingle;
};

class TQuorListBox : public TQuorListLook<QListWidget> {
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

class TQuorOutline : public TQuorListLook<QTreeWidget> {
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

class TQuorStringGrid : public TQuorListLook<QTableWidget> {
    Q_OBJECT
public:
    explicit TQuorStringGrid(QWidget* Parent = nullptr) : TQuorListLook(Parent) {}
};

class TQuorListView : public TQuorListLook<QTreeWidget> {
    Q_OBJECT
public:
    explicit TQuorListView(QWidget* Parent = nullptr) : TQuorListLook(Parent) {}
};
