#pragma once

#include "controls/edits/FlatEdge.h"
#include "controls/edits/QuorFlatFrame.h"

#include <QPainter>

// The flat rule for one-line editors (Base derives from QLineEdit): a
// single border is the platform's frame; without a border a 3-D editor
// draws the static edge instead, a flat one nothing.
template <class Base>
class TFlatEdit : public Base {
public:
    using Base::Base;

    // 3-D look (default true).
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool Value)
    {
        ctl3D_ = Value;
        LookChanged();
    }
    // Border (default bsSingle).
    TQuorBorder::Style BorderStyle() const { return border_; }
    void SetBorderStyle(TQuorBorder::Style Value)
    {
        border_ = Value;
        LookChanged();
    }
    bool HasStaticEdge() const { return ctl3D_ && border_ == TQuorBorder::bsNone; }

protected:
    // Frame and text margins changed: the editor's own margins go here.
    virtual void LookChanged()
    {
        this->setFrame(border_ == TQuorBorder::bsSingle);
        this->update();
    }
    void paintEvent(QPaintEvent* event) override
    {
        Base::paintEvent(event);
        if (HasStaticEdge()) {
            QPainter painter(this);
            kest::controls::DrawStaticEdge(painter, *this);
        }
    }

private:
    bool ctl3D_ = true;
    TQuorBorder::Style border_ = TQuorBorder::bsSingle;
};
