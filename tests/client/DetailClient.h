#pragma once
// A logged-in client with its main window, for the detail window's tests:
// the server directory of ClientFixture with demo requests, TESTER of a
// chosen group logged in automatically, beeps counted. The server keeps
// its tables in its directory or, with ServerKind::Sql, in a PostgreSQL
// database of the case's own (available() is false without a test server).

#include "client/app/Login.h"
#include "client/app/ClientState.h"
#include "client/app/SplashForm.h"
#include "client/app/WorkData.h"
#include "client/detail/ProbForm.h"
#include "client/detail/RequestSave.h"
#include "client/main/PevForm.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/ui/Beep.h"
#include "tests/support/MainWindowClient.h"

#include <gtest/gtest.h>

namespace kest::test {

// A logged-in client with its main window; TESTER belongs to Group.
class DetailClient {
public:
    explicit DetailClient(const QString& group = QStringLiteral("User"), int requests = 3,
                          ServerKind kind = ServerKind::Shared)
        : client_(group, requests, kind)
    {
        if (client_.loggedIn()) {
            client_.open();
        }
        kest::setBeeper([this] { ++beeps; });
    }
    ~DetailClient() { delete clientState().ProbForm.data(); }
    bool available() const { return client_.available(); }
    bool loggedIn() const { return client_.loggedIn(); }
    ClientFixture& fixture() { return client_.fixture(); }
    TPevForm& main() { return *client_.form(); }
    TSplashForm& shell() { return client_.shell(); }
    // The detail window after ShowWorkRequest(request), shown.
    TProbForm& show(TRequestRef request)
    {
        ShowWorkRequest(nullptr, request, true);
        return *qobject_cast<TProbForm*>(clientState().ProbForm.data());
    }
    TProbForm& show(int id) { return show(TRequestRef::id(id)); }
    int beeps = 0;

private:
    MainWindowClient client_;
};

// Gives the work-request field Field the lookup table Table.
inline void addLookupRule(const QString& Field, const QString& Table)
{
    TTable rules;
    rules.SetDatabaseName(LogDatabaseName);
    rules.SetTableName(tblRules);
    rules.Open();
    // A new server links some fields already; their rule is changed then.
    bool found = false;
    for (rules.First(); !found && !rules.Eof();) {
        found = rules.FieldByName(fldTableName)->AsString().compare(QStringLiteral("LOG"), Qt::CaseInsensitive) == 0 &&
                rules.FieldByName(fldFieldName)->AsString().compare(Field, Qt::CaseInsensitive) == 0;
        if (!found) {
            rules.Next();
        }
    }
    if (found) {
        rules.Edit();
    } else {
        rules.Append();
        rules.FieldByName(fldTableName)->SetAsString(QStringLiteral("LOG"));
        rules.FieldByName(fldFieldName)->SetAsString(Field);
    }
    rules.FieldByName(fldLookupTab)->SetAsString(Table);
    rules.Post();
}

// The ID of the first request of the demo data that is not closed: an edit
// of it passes the closing checks.
inline int openRequest()
{
    TTable log;
    log.SetDatabaseName(LogDatabaseName);
    log.SetTableName(tblLog);
    log.SetReadOnly(true);
    log.Open();
    for (log.First(); !log.Eof(); log.Next()) {
        if (!IsClosedStatus(log.FieldByName(fld_STATUS)->AsString())) {
            return log.FieldByName(fld_ID)->AsInteger();
        }
    }
    ADD_FAILURE() << "the demo data has no open request";
    return 1;
}

} // namespace kest::test
