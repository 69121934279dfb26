#pragma once
// The client's application object. Its notify is the application's
// exception hook: an exception thrown by any event handler stops here and
// goes to OnException (the shell's handler), never into the event loop.

#include <QApplication>
#include <exception>
#include <functional>

class TKestApplication : public QApplication {
public:
    TKestApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Receives every exception of an event handler; set by the shell.
    std::function<void(std::exception_ptr)> OnException;
};
