#pragma once
// The program's flat look: a 3-D control without a border draws a thin
// sunken edge, so borderless lists and editors still show where they are.

#include <QFrame>

struct TQuorBorder {
    enum Style { bsNone, bsSingle };
};

// The frame settings of a list, grid or editor (Base derives from QFrame).
template <class Base>
class TQuorFlatFrame : public Base {
public:
    explicit TQuorFlatFrame(QWidget* Parent = nullptr) : Base(Parent) { ApplyLook(); }

    // 3-D look (default true).
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool Value)
    {
        ctl3D_ = Value;
        ApplyLook();
    }
    // Border (default bsSingle, the platform's frame).
    TQuorBorder::Style BorderStyle() const { return border_; }
    void SetBorderStyle(TQuorBorder::Style Value)
    {
        border_ = Value;
        ApplyLook();
    }

private:
    void ApplyLook()
    {
        if (border_ == TQuorBorder::bsSingle) {
            this->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        } else if (ctl3D_) {
            this->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            this->setLineWidth(1);
        } else {
            this->setFrameStyle(QFrame::NoFrame | QFrame::Plain);
        }
    }

    bool ctl3D_ = true;
    TQuorBorder::Style border_ = TQuorBorder::bsSingle;
};

