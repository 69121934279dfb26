#pragma once
// What the windows read of the change poll: the work requests other users
// changed and how far the poll has read. The shell's poll is the one
// reader; windows take it from kest::currentChanges().
//
//     const TChangeReader& changes = kest::currentChanges();
//     if (changes.ChangedIDs().contains(id)) { ... }

#include <QList>
#include <QtGlobal>

class TChangeReader {
public:
    // The work requests other users changed, kept until both the record
    // lists and the detail window have taken them.
    virtual const QList<int>& ChangedIDs() const = 0;
    // The change-table position reached by the last poll; 0 before the first.
    virtual qint64 LastChangeID() const = 0;
    // The main window's lists have read the IDs, or the window goes: the
    // next poll may forget them.
    virtual void ViewsTookChanges() = 0;

protected:
    TChangeReader() = default;
    ~TChangeReader() = default;
    TChangeReader(const TChangeReader&) = default;
    TChangeReader& operator=(const TChangeReader&) = default;
};

namespace kest {

// The running shell's change poll; without a shell, a reader of no changes.
TChangeReader& currentChanges();

} // namespace kest
