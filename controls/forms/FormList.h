#pragma once
// The program's own list of its windows in creation order (the screen's
// form list that broadcasts walk), and the private window message that
// windows send each other about changes: a custom event carrying a code and
// a parameter, delivered synchronously so the receiver has acted when the
// sender goes on.

#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

// The private window message.
class TAppNotifyEvent : public QEvent {
public:
    TAppNotifyEvent(int code, qint64 param) : QEvent(type()), code_(code), param_(param) {}
    // The event type, registered once.
    static QEvent::Type type();
    int Code() const { return code_; }
    qint64 Param() const { return param_; }

private:
    int code_;
    qint64 param_;
};

// Sends the message to Window at once; nothing when Window is none. True
// when the window accepted it.
bool SendAppNotify(QWidget* Window, int Code, qint64 Param = 0);

namespace kest::forms {

// Adds a window at the end of the list; a window is listed once. It leaves
// the list when it is destroyed.
void registerForm(QWidget* form);
// Takes a window off the list (a window that closes before it is destroyed).
void unregisterForm(QWidget* form);
// The live windows in creation order: a snapshot of guarded pointers, so a
// walk that closes windows meets a null pointer, never a dangling one.
QList<QPointer<QWidget>> forms();

} // namespace kest::forms
