#pragma once

#include "controls/edits/FlatEdge.h"
#include "controls/edits/QuorFlatFrame.h"

#include <QPainter>

// The flat rule for the program's combos (Base derives from
// TCustomIncCombo, which keeps the 3-D flag for its drop-down too).
template <class Base>
class TFlatCombo : public Base {
public:
    using Base::Base;

    // Border (default bsSingle).
    TQuorBorder::Style BorderStyle() const { return border_; }
    void SetBorderStyle(TQuorBorder::Style Value)
    {
        border_ = Value;
        this->setFrame(border_ == TQuorBorder::bsSingle);
        this->SetEditRect();
        this->update();
    }
    bool HasStaticEdge() const { return this->Ctl3D() && border_ == TQuorBorder::bsNone; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        Base::paintEvent(event);
        if (HasStaticEdge()) {
            QPainter painter(this);
            kest::controls::DrawStaticEdge(painter, *this);
        }
    }

private:
    TQuorBorder::Style border_ = TQuorBorder::bsSingle;
};
