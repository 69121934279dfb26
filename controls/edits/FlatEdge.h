#pragma once
// What the program's flat editors share: the thin static edge a
// borderless 3-D editor draws, the focus-marker picture placed left of the
// focused editor, and Enter handed to the window's default button.

#include "controls/edits/QuorFlatFrame.h"

#include <QPainter>

class QWidget;

namespace kest::controls {

// Draws a one-pixel sunken edge (shadow at the top and left, highlight at
// the bottom and right) around Control's rectangle.
void DrawStaticEdge(QPainter& Painter, const QWidget& Control);

// Moves Image to Editor's parent, left of Editor (2 pixels apart), and
// shows it: vertically centred on a single-line editor, 5 pixels below the
// top of a memo (Memo). Nothing without an image or a parent.
void ShowCursorImage(QWidget* Image, const QWidget& Editor, bool Memo = false);
// Hides Image (nothing without one).
void HideCursorImage(QWidget* Image);

// Clicks the enabled, visible default push button of From's window, as a
// dialog does on Enter. False when the window has none.
bool PressDefaultButton(QWidget* From);

} // namespace kest::controls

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
