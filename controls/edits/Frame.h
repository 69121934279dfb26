#pragma once
// A panel with four border widths of its own: its children are laid out
// inside the borders, the borders are filled with FrameColor, and without
// DefaultDrawing the panel draws its bevels and its caption itself.

#include "BevelCut.h"

#include <QWidget>
#include <functional>

class TFrame : public QWidget {
public:
    using TNotifyEvent = std::function<void(TFrame&)>;
    explicit TFrame(QWidget* parent = nullptr);

    int TopBorderWidth() const { return top_; }
    void SetTopBorderWidth(int v);
    int BottomBorderWidth() const { return bottom_; }
    void SetBottomBorderWidth(int v);
    int LeftBorderWidth() const { return left_; }
    void SetLeftBorderWidth(int v);
    int RightBorderWidth() const { return right_; }
    void SetRightBorderWidth(int v);
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool v);
    QColor FrameColor() const { return frameColor_; }
    void SetFrameColor(const QColor& v);
    TBevelCut BevelInner = bvNone;
    TBevelCut BevelOuter = bvRaised;
    int BevelWidth = 1;
    int BorderWidth = 0;
    Qt::Alignment Alignment = Qt::AlignHCenter;

    // The panel's text; a change fires OnCaptionChange.
    QString Caption() const { return caption_; }
    void SetCaption(const QString& v);

    TNotifyEvent OnCaptionChange, OnPaint;

    // The client area: the control inset by the four borders.
    QRect GetClientRect() const { return contentsRect(); }
    // Bevel widths present plus the top and bottom borders.
    int GetContentHeight() const;
    // Height of the caption's text in the frame's font.
    int GetTextHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyBorders();

    int top_ = 10, bottom_ = 10, left_ = 10, right_ = 10;
    bool defaultDrawing_ = true;
    QColor frameColor_;
    QString caption_;
};
