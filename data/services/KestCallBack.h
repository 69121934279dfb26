#pragma once
// Turns the engine's notices into an ordinary event: the progress of long
// operations (which a handler may cancel) or changes that other programs
// made to one table.

#include <QString>
#include <functional>
#include <memory>

class TTable;

namespace kest::db {
class TableChangeWatcher;
}

enum KestCallBackType { CallProgress = 0, CallTableChanged = 1 };

class TKestCallBack {
public:
    // The engine's answers to a notice.
    static constexpr int cbrContinue = 1;
    static constexpr int cbrAbort = 2;
    // How often another program's change is looked for, in milliseconds.
    static constexpr int TableChangedInterval = 500;

    TKestCallBack();
    ~TKestCallBack();
    TKestCallBack(const TKestCallBack&) = delete;
    TKestCallBack& operator=(const TKestCallBack&) = delete;

    KestCallBackType CallBackType() const { return type_; }
    void SetCallBackType(KestCallBackType v) { type_ = v; }
    // The table whose changes are reported (CallTableChanged; not owned, open
    // when the callback is registered, alive until it is removed).
    TTable* Table() const { return table_; }
    void SetTable(TTable* v) { table_ = v; }
    // Called on every notice, on the user-interface thread.
    std::function<void(TKestCallBack& Sender)> OnCallBack;
    // The last progress percentage.
    int progress() const { return progress_; }
    // Set by the handler to stop the running operation (cleared once answered).
    bool Cancel = false;

    // Registers with the engine; an engine error shows "Database Error".
    // Returns whether the callback is registered.
    [[nodiscard]] bool RegisterCallback();
    // Unregisters; true when no longer registered (also when it never was).
    [[nodiscard]] bool RemoveCallback();
    bool Registered() const { return registered_; }

    // A progress notice: Percent above 0, else the number after the first
    // ":" of Message. Returns cbrAbort when the handler set Cancel.
    int ProgressNotice(int Percent, const QString& Message);
    // A table-changed notice; returns cbrContinue.
    int TableChangedNotice();

private:
    KestCallBackType type_ = CallProgress;
    TTable* table_ = nullptr;
    int progress_ = 0;
    bool registered_ = false;
    std::unique_ptr<kest::db::TableChangeWatcher> watcher_;
};

namespace kest {
// Sent by long operations (copies, rebuilds) to every registered progress
// callback; cbrAbort when one of them asked to stop (the operation then
// throws EAbort and undoes its work).
int reportProgress(int Percent, const QString& Message);
} // namespace kest
