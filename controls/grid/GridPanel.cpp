/*
 * Frames a floating control with a bevel and a background colour, and hands mouse presses and
 * releases on the frame to the first child. It accepts no focus itself.
 */
#include "GridPanel.h"

#include <QCoreApplication>
#include <QMouseEvent>

TGridPanel::TGridPanel(QWidget* parent) : QFrame(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
}

void TGridPanel::SetBevel(TPanelBevel Bevel)
{
    switch (Bevel) {
    case bvLowered:
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        break;
    case bvRaised:
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        break;
    default:
        setFrameStyle(QFrame::NoFrame);
        break;
    }
}

void TGridPanel::SetColor(const QColor& Color)
{
    QPalette p = palette();
    // Shows only because the constructor turned on autoFillBackground, which fills the panel with
    // the Window role.
    p.setColor(QPalette::Window, Color);
    setPalette(p);
}

void TGridPanel::mousePressEvent(QMouseEvent* e)
{
    // The panel only frames its control: a click on the frame is the control's.
    const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (children.isEmpty()) {
        QFrame::mousePressEvent(e);
        return;
    }
    QMouseEvent copy(e->type(), QPointF(1, 1), children.first()->mapToGlobal(QPointF(1, 1)), e->button(), e->buttons(),
                     e->modifiers());
    QCoreApplication::sendEvent(children.first(), &copy);
}

void TGridPanel::mouseReleaseEvent(QMouseEvent* e)
{
    // The forwarded copy keeps e->type(), so a release arrives at the control as a release.
    mousePressEvent(e);
}
