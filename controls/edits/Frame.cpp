/*
 * Keeps the four border widths as the widget's contents margins, so child layouts and contentsRect
 * follow them without further code. Painting works from the outside in: frame colour over
 * everything, outer bevel, BorderWidth gap, inner bevel, background, caption, then OnPaint on top.
 * The setters schedule a repaint, but the public bevel, BorderWidth and Alignment fields do not,
 * so code that changes those on a visible frame must call update itself.
 */
#include "Frame.h"

#include <QPainter>

TFrame::TFrame(QWidget* parent) : QWidget(parent), frameColor_(palette().color(QPalette::Button))
{
    applyBorders();
}

void TFrame::applyBorders()
{
    setContentsMargins(left_, top_, right_, bottom_);
    update();
}

void TFrame::SetTopBorderWidth(int v)
{
    top_ = v;
    applyBorders();
}

void TFrame::SetBottomBorderWidth(int v)
{
    bottom_ = v;
    applyBorders();
}

void TFrame::SetLeftBorderWidth(int v)
{
    left_ = v;
    applyBorders();
}

void TFrame::SetRightBorderWidth(int v)
{
    right_ = v;
    applyBorders();
}

void TFrame::SetDefaultDrawing(bool v)
{
    defaultDrawing_ = v;
    update();
}

void TFrame::SetFrameColor(const QColor& v)
{
    frameColor_ = v;
    update();
}

void TFrame::SetCaption(const QString& v)
{
    caption_ = v;
    update();
    // Fires even when the text is the same as before, so a handler that sets the caption
    // unconditionally would recurse.
    if (OnCaptionChange) {
        OnCaptionChange(*this);
    }
}

int TFrame::GetContentHeight() const
{
    // With the defaults, one raised bevel of width 1 and borders of 10 and 10 give 21.
    const int bevels = (BevelInner != bvNone ? 1 : 0) + (BevelOuter != bvNone ? 1 : 0);
    return bevels * BevelWidth + top_ + bottom_;
}

int TFrame::GetTextHeight() const
{
    // The sample letters give an empty caption a height too.
    const QString text = caption_.isEmpty() ? QStringLiteral("AyY") : QStringLiteral("AYy") + caption_;
    return fontMetrics().boundingRect(text).height();
}

void TFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), frameColor_);
    QRect r = contentsRect();
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone) {
            return;
        }
        for (int i = 0; i < BevelWidth; ++i) {
            // bvSpace takes the same colours as bvLowered.
            p.setPen(cut == bvRaised ? light : dark);
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(cut == bvRaised ? dark : light);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
            // Shrinks the shared rectangle by one pixel a side, so the next ring, and later the
            // inner bevel, starts inside this one.
            r.adjust(1, 1, -1, -1);
        }
    };
    bevel(BevelOuter);
    r.adjust(BorderWidth, BorderWidth, -BorderWidth, -BorderWidth);
    bevel(BevelInner);
    p.fillRect(r, palette().color(backgroundRole()));
    p.setFont(font());
    p.setPen(palette().color(foregroundRole()));
    // The panel's own drawing centres the caption; the frame's follows Alignment.
    const Qt::Alignment align = defaultDrawing_ ? Qt::AlignCenter : (Alignment | Qt::AlignVCenter);
    // The caption is centred on the whole height, borders and bevels
    // included: the frame is only its text's height and a few points, so
    // the space inside the bevels would cut off the letters' descenders.
    const QRect text(r.left(), 0, r.width(), height());
    p.drawText(text, int(align) | Qt::TextExpandTabs | Qt::TextSingleLine, caption_.left(255));
    // Ends the painter first, since a widget takes only one active painter and the handler may
    // open its own.
    p.end();
    if (OnPaint) {
        OnPaint(*this);
    }
}
