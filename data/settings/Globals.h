#pragma once
// The program-wide records of the client: the log-in session, the
// application's identity, the mail and template settings, and the record
// sets' captions and hints.

#include "data/settings/ProgramState.h"
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class TFilterTable;
class TIniMemo;

inline loginInformation& LoginInfo = programState().LoginInfo;
inline appInformation& AppInfo = programState().AppInfo;
inline MailInfoType& MailInfo = programState().MailInfo;
inline TemplateInfoType& TemplateInfo = programState().TemplateInfo;

// The shared settings document (KestSys.ini), made by the start-up configuration.
inline std::unique_ptr<TIniMemo>& SystemSettings = programState().SystemSettings;

// Captions and descriptions of the built-in record sets, filled by the shell.
inline std::unique_ptr<QStringList>& RecordSetCaptions = programState().RecordSetCaptions;
inline std::unique_ptr<QStringList>& RecordSetHints = programState().RecordSetHints;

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

inline ApplicationHints& appHints = programState().appHints;

// The application's main form (the shell window) as a plain object, for the
// routines here that route by window; set by the shell. Windows reach the
// shell itself through its typed interface, never through this pointer.
inline QPointer<const QObject>& mainForm = programState().mainForm;
// Whether the program is ending; set when the event loop is about to quit.
bool isTerminating();
void setTerminating(bool terminating);

// Section "Mail" (or "Templates") of a settings document with the defaults
// of the records; the shared settings or a user's own.
MailInfoType readMailInfo(TIniMemo& settings);
TemplateInfoType readTemplateInfo(TIniMemo& settings);

} // namespace kest
