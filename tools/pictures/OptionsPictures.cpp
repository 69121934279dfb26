/*
 * Stores two notification rules in the system settings, then pictures each page of the options
 * dialog and the notification editor on the first rule. The rules are saved before any dialog
 * loads its data. They stay in the settings afterwards.
 */
#include "OptionsPictures.h"

#include "PictureBook.h"

#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "data/routines/QuorNotify.h"
#include "views/options/NotifyForm.h"
#include "views/options/OptsForm.h"

#include <QListWidget>

void TakeOptionsPictures(PictureBook& Book, TFilterTable& LogTable)
{
    // Two shared rules, so the notices page has something to show.
    TQuorNotifications rules;
    TQuorNotify* urgent = rules.Add();
    urgent->Subject = QStringLiteral("Urgent request");
    urgent->AddTitle = true;
    urgent->SetMailTo(QStringLiteral("[owner_]; helpdesk@example.org"));
    urgent->Conditions.AddValue(fld_PRIORITY, QStringLiteral("1-Urgent"));
    urgent->Conditions.AddValue(fld_STATUS, QStringLiteral("Open"));
    TQuorNotify* closed = rules.Add();
    closed->Subject = QStringLiteral("Request closed");
    closed->SetMailTo(QStringLiteral("[author_]"));
    closed->Conditions.AddValue(fld_STATUS, QStringLiteral("Closed"));
    rules.SendEnabled = true;
    rules.SaveToIni(*programState().SystemSettings);
    rules.BumpUpdated(*programState().SystemSettings);

    // The names follow the rows of the dialog's page list, and the loop below runs over exactly
    // these six.
    const char* pages[] = {"password", "tabs", "mail", "notices", "templates", "hints"};
    for (int page = 0; page < 6; ++page) {
        // A new form for each page, so nothing carries over from the page before.
        TOptsForm form;
        form.SetLogTable(&LogTable);
        if (!form.LoadForUser(*programState().LoginInfo.PeopleTable, QString(), true)) {
            // A failed load ends the function, so the editor's picture is left out as well.
            return;
        }
        form.ItemList->setCurrentRow(page);
        Book.Take(QStringLiteral("options-") + QString::fromLatin1(pages[page]), form);
    }

    // The rule was built without a table; its conditions are bound to one before the editor opens
    // on it.
    urgent->Conditions.BindDataSet(&LogTable);
    // The parts after the equals signs match the [owner_] and [author_] marks used in the rules'
    // addresses.
    const QStringList roles{QStringLiteral("Owner=owner_"), QStringLiteral("Author=author_")};
    TNotifyForm editor(nullptr, urgent, &LogTable, true, {}, {}, roles);
    Book.Take(QStringLiteral("notification-editor"), editor);
}
