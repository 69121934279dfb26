#pragma once
// A base window that is busy (or refreshing) for as long as this guard
// lives; the state ends also when an exception leaves the scope.
//     FormBusy busy(form);
//     longOperation();

#include <QPointer>

class TQuorForm;

class FormBusy {
public:
    enum Kind { Busy, Refreshing };
    explicit FormBusy(TQuorForm& Form, Kind What = Busy);
    ~FormBusy();
    FormBusy(const FormBusy&) = delete;
    FormBusy& operator=(const FormBusy&) = delete;

private:
    QPointer<TQuorForm> form_;
    Kind kind_;
};
