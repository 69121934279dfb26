#pragma once
// Deleting a work request for good: its notes, attachments and both rows of
// each of its relationships go with it, and its change history is replaced
// by a single "Deleted" row. The whole deletion is one transaction, so a
// failure anywhere (another program's lock, a write error) leaves every row
// where it was and writes no "Deleted" row.
//
//     TRequestDelete del(TabLog);
//     if (del.Run() == TDeleteOutcome::Deleted) { ...refresh the window... }

#include <QString>

class TFilterTable;

// How many rows hang on a request.
struct TDeleteCounts {
    int Notes = 0;
    int Relations = 0;
    int Attachments = 0;
};

enum class TDeleteOutcome {
    Deleted,    // the request and everything on it are gone
    Declined,   // the user answered No (or has not the right): nothing deleted
    Gone,       // another user deleted the request meanwhile: nothing to do
};

class TRequestDelete {
public:
    // Works on TabLog's current request (the detail window's table).
    explicit TRequestDelete(TFilterTable& TabLog);

    // The first question's text: Title is GetWorkRequestTitle's text; the
    // "You will be deleting:" block lists the non-zero counts.
    static QString FirstQuestion(const QString& Title, const TDeleteCounts& Counts);
    static QString SecondQuestion(const QString& Title);
    // The rows on request ID in the note, relationship and attachment tables.
    static TDeleteCounts CountRows(int ID);
    // The relationship kind as the other request sees it: 1 and 2 swap.
    static int MirrorKind(int Kind);

    // Checks the Edit Rules right, asks both questions, then deletes the
    // shown request in one transaction. A failure rolls everything back and
    // passes on; TabLog is then back in browse state on the same request.
    TDeleteOutcome Run();

private:
    // Everything after the questions, inside one transaction.
    void deleteAll(int ID);

    TFilterTable& tabLog_;
};
