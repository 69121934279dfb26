/*
 * Runs each Qt event delivery inside a guard that is given the shell's handler for exceptions.
 */
#include "KestApplication.h"

#include "AppException.h"

TKestApplication::TKestApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TKestApplication::notify(QObject* receiver, QEvent* event)
{
    return kest::shell::deliverGuarded([&] { return QApplication::notify(receiver, event); }, OnException);
}
