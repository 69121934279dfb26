/*
 * Drawing and focus helpers that keep no state of their own: each works only from the widgets
 * passed in. The marker picture belongs to the caller and travels from parent to parent as
 * different editors show it.
 */
#include "FlatEdge.h"

#include <QPainter>
#include <QPushButton>
#include <QWidget>

namespace kest::controls {

void DrawStaticEdge(QPainter& Painter, const QWidget& Control)
{
    const QRect r = Control.rect();
    const QPalette& pal = Control.palette();
    Painter.save();
    Painter.setPen(pal.color(QPalette::Dark));
    Painter.drawLine(r.topLeft(), r.topRight());
    Painter.drawLine(r.topLeft(), r.bottomLeft());
    Painter.setPen(pal.color(QPalette::Light));
    Painter.drawLine(r.bottomLeft(), r.bottomRight());
    // The light lines come last, so they own the bottom left and top right corners shared with the
    // dark ones.
    Painter.drawLine(r.topRight(), r.bottomRight());
    Painter.restore();
}

void ShowCursorImage(QWidget* Image, const QWidget& Editor, bool Memo)
{
    QWidget* parent = Editor.parentWidget();
    if (Image == nullptr || parent == nullptr) {
        return;
    }
    // Positions are relative to the parent, so Image must share the editor's. Changing the parent
    // hides a widget, hence the show below.
    if (Image->parentWidget() != parent) {
        Image->setParent(parent);
    }
    const int left = Editor.x() - Image->width() - 2;
    // Integer division rounds toward zero, as the placement wants.
    const int top = Memo ? Editor.y() + 5 : Editor.y() + (Editor.height() - Image->height()) / 2;
    Image->move(left, top);
    Image->show();
    Image->raise();
    Image->repaint();
}

void HideCursorImage(QWidget* Image)
{
    if (Image != nullptr) {
        Image->hide();
    }
}

bool PressDefaultButton(QWidget* From)
{
    if (From == nullptr) {
        return false;
    }
    QWidget* window = From->window();
    const auto buttons = window->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        // Buttons of a dialog owned by this window are not this window's.
        if (button->window() == window && button->isDefault() && button->isEnabled() && button->isVisible()) {
            button->click();
            // Leaves at once: the click's handler may have destroyed widgets still in the list.
            return true;
        }
    }
    return false;
}

} // namespace kest::controls
