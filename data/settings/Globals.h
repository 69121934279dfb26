#pragma once
// Setting up and freeing the program-wide records (the log-in session, the
// application's identity, the settings documents and the record sets'
// captions and hints, members of the program state), and the record
// lists' status hints.

#include "data/settings/ProgramState.h"
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class TFilterTable;
class TIniMemo;

// Hints of the record-list status panels (short text + "|").
extern const QString SortedHint, NotSortedHint, FilteredHint, NotFilteredHint, RecordCountHint,
    FilteredRecordCountHint;

// Start-up set-up of the globals, from the shell window's creation; true.
// Makes the per-user settings file (empty) when there is none; EFOpenError
// when it cannot be made.
bool InitGlobals();
// Frees the registry object, the settings document and the global lists,
// only when Form is the application's main form (the shell).
void FreeGlobals(const QObject* Form);
// Frees a list and leaves the variable empty.
template <class List>
void FreeAndNilList(std::unique_ptr<List>& list)
{
    list.reset();
}
// Ends the program at once (exit code 1) unless it is already terminating;
// used after fatal start-up and table-opening errors.
void HaltUnlessTerminated();

namespace kest {

// Whether the program is ending; set when the event loop is about to quit.
bool isTerminating();
void setTerminating(bool terminating);

// Section "Mail" (or "Templates") of a settings document with the defaults
// of the records; the shared settings or a user's own.
MailInfoType readMailInfo(TIniMemo& settings);
TemplateInfoType readTemplateInfo(TIniMemo& settings);

} // namespace kest
