#include "MainWindowHook.h"

namespace kest::shell {

MainWindowHook& mainWindowHook()
{
    static MainWindowHook hook;
    return hook;
}

QPointer<QWidget>& mainWindow()
{
    static QPointer<QWidget> window;
    return window;
}

QPointer<QWidget>& detailWindow()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace kest::shell
