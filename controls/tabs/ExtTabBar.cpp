/*
 * Passes the events of a Qt tab bar to a host object, which answers with tab sizes, drawing and
 * selection. Left presses, arrow keys and accelerators go to the host, so a change of tab runs
 * through its checks and not straight through QTabBar. What the host declines falls back to
 * QTabBar.
 */
#include "controls/tabs/ExtTabBar.h"

#include "controls/tabs/ExtTabBase.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>

TExtTabBar::TExtTabBar(TExtTabBase& Host, QWidget* Parent) : QTabBar(Parent), host_(Host)
{
    // Without tracking, Qt sends moves while a button is held; hot tracking and per-tab hints need
    // them at other times too.
    setMouseTracking(true);
    setExpanding(false);
    setElideMode(Qt::ElideNone);
    setDrawBase(false);
}

void TExtTabBar::Relayout()
{
    // Re-setting the icon size makes the bar ask every tab's size again.
    setIconSize(iconSize());
    updateGeometry();
    update();
}

QSize TExtTabBar::tabSizeHint(int index) const
{
    return host_.TabItemSize(index);
}

QSize TExtTabBar::minimumTabSizeHint(int index) const
{
    return host_.TabItemSize(index);
}

void TExtTabBar::paintEvent(QPaintEvent*)
{
    // Skipped painting is made good by the repaint that EndUpdate asks for.
    if (host_.IsUpdating()) {
        return;
    }
    QPainter painter(this);
    for (int i = 0; i < count(); ++i) {
        if (isTabVisible(i)) {
            host_.DrawItem(painter, i, tabRect(i));
        }
    }
}

void TExtTabBar::mousePressEvent(QMouseEvent* event)
{
    // Outside the tabs tabAt gives -1, StripPress returns false and QTabBar gets the press.
    if (event->button() == Qt::LeftButton && host_.StripPress(tabAt(event->position().toPoint()))) {
        event->accept();
        return;
    }
    QTabBar::mousePressEvent(event);
}

void TExtTabBar::mouseMoveEvent(QMouseEvent* event)
{
    host_.StripMouseMove(event->position().toPoint());
    event->accept();
}

void TExtTabBar::leaveEvent(QEvent* event)
{
    host_.StripMouseLeave();
    QTabBar::leaveEvent(event);
}

void TExtTabBar::keyPressEvent(QKeyEvent* event)
{
    int step = 0;
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Up) {
        step = -1;
    } else if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Down) {
        step = 1;
    }
    if (step == 0) {
        QTabBar::keyPressEvent(event);
        return;
    }
    for (int i = currentIndex() + step; i >= 0 && i < count(); i += step) {
        if (isTabVisible(i) && isTabEnabled(i)) {
            host_.StripPress(i);
            break;
        }
    }
    // Accepted even when no tab lies further that way, so the key does not travel on to the
    // parent.
    event->accept();
}

void TExtTabBar::wheelEvent(QWheelEvent* event)
{
    // The wheel scrolls what lies under the strip, it does not flip tabs.
    event->ignore();
}

bool TExtTabBar::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        return host_.StripHelpEvent(static_cast<QHelpEvent*>(event));
    }
    if (event->type() == QEvent::Shortcut) {
        const QKeySequence key = static_cast<QShortcutEvent*>(event)->key();
        if (!key.isEmpty()) {
            // key() drops the modifiers: Alt+F becomes "F", the letter StripAccelerator compares
            // with the captions.
            const QString text = QKeySequence(key[0].key()).toString();
            if (!text.isEmpty() && host_.StripAccelerator(text.at(0))) {
                return true;
            }
        }
    }
    return QTabBar::event(event);
}
