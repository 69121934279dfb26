#pragma once
// After a work request is saved, the notification rules mail the people the
// save concerns. The mail is rendered and sent by the views, which the
// client does not link: they install the handler at start.

#include <QString>
#include <functional>

class TFilterTable;

// TabLog stands on the saved request; Caption is the detail window's caption.
using TSaveNotificationHandler = std::function<void(TFilterTable& TabLog, const QString& Caption)>;

// Runs the installed handler; nothing when none is installed.
void NotifySavedRequest(TFilterTable& TabLog, const QString& Caption);
void SetSaveNotificationHandler(TSaveNotificationHandler Handler);
