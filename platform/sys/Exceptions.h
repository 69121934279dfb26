#pragma once
// The exception family every layer throws. A failure carries a message that
// the window at the event-loop edge shows; EAbort is the silent one.

#include <QString>
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : Message(std::move(message)), utf8_(Message.toStdString()) {}
    const char* what() const noexcept override { return utf8_.c_str(); }
    // The text the user sees.
    QString Message;

private:
    std::string utf8_;
};

// Cancels the current operation without any message.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

// A value that does not convert (text to number or date, out of range).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be opened, read or written.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// A call that makes no sense in the object's current state.
class ELogicError : public Exception {
public:
    using Exception::Exception;
};

// Throws EAbort: ends the current operation silently.
[[noreturn]] inline void Abort() { throw EAbort(); }
