/*
 * Keeps the list of live windows and sends them notify events; destroyed windows leave null
 * pointers, which are swept out whenever the list is used.
 */
#include "FormList.h"

#include <QCoreApplication>

namespace {

QList<QPointer<QWidget>>& formList()
{
    static QList<QPointer<QWidget>> list;
    return list;
}

void dropDead()
{
    formList().removeIf([](const QPointer<QWidget>& p) { return p.isNull(); });
}

} // namespace

QEvent::Type TAppNotifyEvent::type()
{
    static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
    return t;
}

bool SendAppNotify(QWidget* Window, int Code, qint64 Param)
{
    if (Window == nullptr) {
        return false;
    }
    TAppNotifyEvent event(Code, Param);
    // sendEvent returns after the receiver has run, so the event can live on the stack.
    return QCoreApplication::sendEvent(Window, &event);
}

namespace kest::forms {

void registerForm(QWidget* form)
{
    dropDead();
    if (form != nullptr && !formList().contains(form)) {
        formList().append(form);
    }
}

void unregisterForm(QWidget* form)
{
    formList().removeAll(form);
    dropDead();
}

QList<QPointer<QWidget>> forms()
{
    dropDead();
    // Returns a copy, so windows may register or unregister during a walk.
    return formList();
}

} // namespace kest::forms
