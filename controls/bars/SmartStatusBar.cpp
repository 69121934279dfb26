/*
 * Holds an ordered row of panels and paints them side by side, or one text across the whole width
 * in simple mode. Panel setters report to the owning bar through panelChanged. paintEvent gets
 * each rectangle from PanelRect, draws the bevel, then either writes the text or hands the panel
 * to OnDrawPanel, which draws through the canvas kept for that time. On a resize, OnResize lets a
 * user of the bar set new widths.
 */
#include "SmartStatusBar.h"

#include <QPainter>
#include <QResizeEvent>
#include <QSizeGrip>
#include <QStyle>
#include <algorithm>

void TSmartStatusPanel::SetText(const QString& v)
{
    if (text_ != v) {
        text_ = v;
        owner_.panelChanged();
    }
}

void TSmartStatusPanel::SetWidth(int v)
{
    if (width_ != v) {
        width_ = v;
        owner_.panelChanged();
    }
}

void TSmartStatusPanel::SetAlignment(Qt::Alignment v)
{
    alignment_ = v;
    owner_.panelChanged();
}

void TSmartStatusPanel::SetBevel(TStatusPanelBevel v)
{
    bevel_ = v;
    owner_.panelChanged();
}

void TSmartStatusPanel::SetStyle(TStatusPanelStyle v)
{
    style_ = v;
    owner_.panelChanged();
}

// Searched anew at each call because adding, moving and removing panels shifts positions; -1 means
// the panel is not in the bar.
int TSmartStatusPanel::Index() const
{
    for (int i = 0; i < owner_.PanelCount(); ++i) {
        if (owner_.Panel(i) == this) {
            return i;
        }
    }
    return -1;
}

TSmartStatusBar::TSmartStatusBar(QWidget* parent) : QWidget(parent)
{
    // The background is filled before paintEvent runs, so texts there need no clearing of their
    // own.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setFixedHeight(19);
    grip_ = new QSizeGrip(this);
    grip_->setVisible(sizeGrip_);
}

TSmartStatusBar::~TSmartStatusBar() = default;

TSmartStatusPanel* TSmartStatusBar::AddPanel()
{
    // The bar owns the panel. Held by pointer, it keeps its address while the list grows or is
    // reordered, so callers may keep the result until RemovePanel.
    panels_.push_back(std::make_unique<TSmartStatusPanel>(*this));
    update();
    return panels_.back().get();
}

void TSmartStatusBar::MovePanel(int from, int to)
{
    if (from == to || from < 0 || from >= PanelCount()) {
        return;
    }
    auto p = std::move(panels_[size_t(from)]);
    panels_.erase(panels_.begin() + from);
    // The target counts positions after the panel is taken out; one that is too large puts it
    // last.
    to = std::clamp(to, 0, PanelCount());
    panels_.insert(panels_.begin() + to, std::move(p));
    update();
}

void TSmartStatusBar::RemovePanel(TSmartStatusPanel* panel)
{
    auto it = std::find_if(panels_.begin(), panels_.end(), [panel](const auto& p) { return p.get() == panel; });
    if (it != panels_.end()) {
        panels_.erase(it);
        update();
    }
}

QRect TSmartStatusBar::PanelRect(int index) const
{
    int left = 0;
    for (int i = 0; i < index; ++i) {
        left += panels_[size_t(i)]->Width();
    }
    // The last panel runs to the right edge whatever its own width, so no gap is left. Panels
    // beyond a narrow bar's edge get width 0 and are not painted.
    const int right = index == PanelCount() - 1 ? width() : left + panels_[size_t(index)]->Width();
    return QRect(left, 0, std::max(0, right - left), height());
}

void TSmartStatusBar::SetSimplePanel(bool v)
{
    if (simplePanel_ != v) {
        simplePanel_ = v;
        update();
    }
}

void TSmartStatusBar::SetSimpleText(const QString& v)
{
    if (simpleText_ != v) {
        simpleText_ = v;
        update();
    }
}

void TSmartStatusBar::SetSizeGrip(bool v)
{
    sizeGrip_ = v;
    grip_->setVisible(v);
}

void TSmartStatusBar::DrawPanel(TSmartStatusPanel& Panel, const QRect& Rect, QPainter& painter)
{
    if (OnDrawPanel) {
        OnDrawPanel(*this, Panel, Rect);
    } else {
        painter.fillRect(Rect, palette().button());
    }
}

void TSmartStatusBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Valid only during this call, so both ways out must clear it.
    canvas_ = &painter;
    painter.setFont(font());
    if (simplePanel_) {
        painter.drawText(rect().adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, simpleText_);
        canvas_ = nullptr;
        return;
    }
    for (int i = 0; i < PanelCount(); ++i) {
        TSmartStatusPanel& p = *panels_[size_t(i)];
        const QRect r = PanelRect(i);
        if (r.width() <= 0) {
            continue;
        }
        const QRect inner = r.adjusted(1, 1, -1, -1);
        if (p.Bevel() != pbNone) {
            const QColor light = palette().color(QPalette::Light);
            const QColor dark = palette().color(QPalette::Dark);
            const bool raised = p.Bevel() == pbRaised;
            // Dark above and left with light below and right looks sunken; the reverse looks
            // raised.
            painter.setPen(raised ? light : dark);
            painter.drawLine(r.left(), r.top(), r.right() - 1, r.top());
            painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
            painter.setPen(raised ? dark : light);
            painter.drawLine(r.left(), r.bottom(), r.right() - 1, r.bottom());
            painter.drawLine(r.right() - 1, r.top(), r.right() - 1, r.bottom());
        }
        if (p.Style() == psOwnerDraw) {
            painter.save();
            // Confines the owner's drawing to the inside of the panel; restore lifts the clip
            // before the next one.
            painter.setClipRect(inner);
            // One column less at the right keeps the drawing off the bevel line: a panel 30 wide
            // at 0 has that line in column 28 and is drawn from 1 to 27.
            DrawPanel(p, inner.adjusted(0, 0, -1, 0), painter);
            painter.restore();
        } else {
            painter.setPen(palette().color(QPalette::ButtonText));
            painter.drawText(inner.adjusted(2, 0, -2, 0), p.Alignment() | Qt::AlignVCenter | Qt::TextSingleLine, p.Text());
        }
    }
    canvas_ = nullptr;
}

void TSmartStatusBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize g = grip_->sizeHint();
    // The grip is a child widget outside the panel layout, so it has to be moved to the corner by
    // hand.
    grip_->setGeometry(width() - g.width(), height() - g.height(), g.width(), g.height());
    if (OnResize) {
        OnResize(*this);
    }
    update();
}
