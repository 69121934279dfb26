// Saving a work request on both drivers: the close and open rules, new IDs
// (also with two programs saving at once), the answers to post errors, the
// save as one transaction, duplicate assignment, memo stamps and update
// stamps, and duplicating a request as a child.

#include "ClientServer.h"

#include "client/app/ChangePoll.h"
#include "client/app/Shell.h"
#include "client/detail/RequestSave.h"
#include "data/tables/QuorLookupCache.h"
#include "data/views/FilterTable.h"
#include "tests/support/ChildProcess.h"

#include <QSet>

namespace kest::test {
namespace {

// The window as the save rules see it: answers set by the case, calls recorded.
class SaveHost : public TRequestSaveHost {
public:
    // Names are kept in capitals because the lookups below convert their argument to capitals; an
    // entry in another case would not be found.
    QSet<QString> onForm{fld_CLOSED_BY.toUpper(), fld_CO_OWNER.toUpper()};
    QSet<QString> protectedFields;
    // Empty means that no required field is missing, which is how the cases here leave it.
    QString missingField;
    // Two of the methods below record here, the focus change and the reload of the related page;
    // the others leave no trace in it.
    QStringList calls;
    int beeps = 0;

    bool IsShowing() const override { return false; }
    void FocusFieldEditor(const QString& FieldName) override { calls.append("focus " + FieldName); }
    bool IsFieldOnForm(const QString& FieldName) const override { return onForm.contains(FieldName.toUpper()); }
    bool IsFieldProtected(const QString& FieldName) const override
    {
        return protectedFields.contains(FieldName.toUpper());
    }
    bool FindMissingRequired(QString& FieldName, QString& Message) override
    {
        FieldName = missingField;
        Message = "The field must have a value.";
        return !missingField.isEmpty();
    }
    // Lookup checks pass, so a refused save in these cases comes from the rules under test.
    bool ValidateLookupFields() override { return true; }
    void MarkConditionalFields() override {}
    void ShowProgress(const QString&) override {}
    void EndProgress() override {}
    void UpdateModeButtons() override {}
    void ViewModeSet() override {}
    void ShowDescriptionPage() override {}
    void EnableRecordCommands(bool) override {}
    void RefreshDisplay() override {}
    void RefreshTabCaptions() override {}
    QString Caption() const override { return "Work Request 1"; }
    void RefreshMarkers() override {}
    void ReloadRelatedPage() override { calls.append("related page"); }
    void SyncNoteMarkers() override {}
    bool SyncingNoteMarkers() const override { return false; }
    void CheckNotifications() override {}
    void FreeMemoViewers() override {}
    void Beep() override { ++beeps; }
};

// The program's shell as the save rules see it: the notices it gets.
class NoticeShell : public kest::TShell {
public:
    // One entry for each OwnRequestChanged call, so a case can check both that a store was
    // announced and that a refusal was not.
    QStringList notices;
    TFilterTable table;
    TChangePoll poll;

    // The object is the current shell from construction to destruction. There is one such pointer
    // for the process, so two shells must not live at the same time: the later one would replace
    // the first, and the end of either would clear it.
    NoticeShell() { kest::setCurrentShell(this); }
    ~NoticeShell() override { kest::setCurrentShell(nullptr); }
    TFilterTable& LogTable() override { return table; }
    QWidget* ProductPanel() override { return nullptr; }
    int WindowHeight() const override { return 0; }
    void CloseWindow() override {}
    void OwnRequestChanged(bool RelationsChanged) override
    {
        // Two texts, so that a case can tell a save that also wrote a pair from a plain one.
        notices.append(RelationsChanged ? "saved with a relation" : "saved");
    }
    TChangeReader& Changes() override { return poll; }
};

// A detail window's TabLog with the save rules bound to it.
struct SavingWindow {
    // The order of the members matters: save works on host and log and is declared last, so it is
    // destroyed first, while shell outlives the others.
    NoticeShell shell;
    SaveHost host;
    TFilterTable log;
    std::unique_ptr<TRequestSave> save;

    SavingWindow()
    {
        log.SetDatabaseName(LogDatabaseName);
        log.SetTableName(tblLog);
        log.SetUseOrigValues(true);
        save = std::make_unique<TRequestSave>(host, log, nullptr);
        // The handlers are bound before the table opens, so they are in place from its first event
        // on.
        save->BindEvents();
        log.Open();
    }
    ~SavingWindow()
    {
        // A case may end with an edit still open, after a refused save for example. It is dropped
        // here and not stored.
        if (log.Active() && log.State() != dsBrowse) {
            log.Cancel();
        }
        log.Close();
    }
    void edit(int id)
    {
        // The cases write rows past this table, with addRow or SQL, so it must be refreshed before
        // the key is looked up.
        log.Refresh();
        // A failed assertion returns from this helper alone; the calling test goes on and has to
        // fail by its own checks.
        ASSERT_TRUE(log.FindKey({id}));
        log.Edit();
    }
    void set(const QString& field, const QVariant& value) { log.FieldByName(field)->SetValue(value); }
};

// One detail window on an empty database, with the user ANN in an ordinary group. The cases put
// rows in past the save rules, edit through the window, press Save and compare the stored rows,
// the boxes shown and the state of the table. Many run a list of cases on the same window, so what
// one case leaves behind has to be cleared before the next.
class RequestSaving : public ClientServer {
protected:
    void SetUp() override
    {
        ClientServer::SetUp();
        if (IsSkipped()) {
            return;
        }
        sharedLookupCache() = std::make_unique<TQuorLookupCache>();
        sharedLookupCache()->SetDatabase(clientState().MainDatabase.get());
        programState().LoginInfo.UserID = "ANN";
        programState().LoginInfo.DefaultProject = "Alpha";
        // An ordinary user is bound by the closer rule; cases that are about something else switch
        // to Admin.
        programState().Permissions.SetGroup("User");
        // The window comes last, as opening its table needs the database, and it may use the
        // lookup cache and the user's data set above.
        window_ = std::make_unique<SavingWindow>();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the window closes its table before the cache and then the database
        // go.
        window_.reset();
        sharedLookupCache().reset();
        ClientServer::TearDown();
    }
    SavingWindow& w() { return *window_; }
    void exec(const QString& sql)
    {
        TQuery q;
        q.SetDatabaseName(LogDatabaseName);
        q.SetSQL(sql);
        q.ExecSQL();
    }
    // Puts a request in place without the save rules, so that states a save would refuse can be
    // set up. An empty status leaves the column out of the insert. The title is made from the ID:
    // request(1, "New") is stored as "Request 1", which the cases use as the unchanged value.
    void request(int id, const QString& status, const QList<QPair<QString, QVariant>>& more = {})
    {
        QList<QPair<QString, QVariant>> values{{fld_ID, id}, {fld_Title, QString("Request %1").arg(id)}};
        if (!status.isEmpty()) {
            values.append({fld_STATUS, status});
        }
        addRow(tblLog, values + more);
    }
    // Child is a child of Parent: both rows of the pair.
    void parentOf(int parent, int child)
    {
        // The child's row has kind 1 and the parent's kind 2: parentOf(1, 2) writes 2,1,1 and
        // 1,2,2.
        addRow(tblLogRel, {{fld_ID, child}, {fld_Relation, 1}, {fld_OTHER_ID, parent}});
        addRow(tblLogRel, {{fld_ID, parent}, {fld_Relation, 2}, {fld_OTHER_ID, child}});
    }
    QString stored(int id, const QString& field)
    {
        const QStringList r = rows(QString("SELECT %1 FROM %2 WHERE %3 = %4").arg(field, tblLog, fld_ID).arg(id));
        return r.isEmpty() ? QString("<none>") : r.first();
    }
    int count(const QString& table) { return rows(QString("SELECT COUNT(*) FROM %1").arg(table)).first().toInt(); }
    // For tests that run several cases in one database: requests, relationships and history are
    // emptied, and IDs can be used again.
    void clearTables()
    {
        exec(QString("DELETE FROM %1").arg(tblLog));
        exec(QString("DELETE FROM %1").arg(tblLogRel));
        exec(QString("DELETE FROM %1").arg(tblLogChg));
    }

    // Declared before the window and so destroyed after it; the fake time holds as long as the
    // window lives.
    FakeClock clock_;
    std::unique_ptr<SavingWindow> window_;
};

TEST_P(RequestSaving, TheRightToCloseAndToEditAClosedRequest)
{
    // The right follows the closer stored before the edit: with BOB stored, typing ANN into the
    // field does not let ANN close. The rule for a closed request looks at the new status, so
    // reopening it is open to others while an edit that leaves it closed is not. With the closer
    // field off the form the rule does not apply.
    struct Case {
        const char* name;
        const char* group;
        QString closerBefore;   // _CLOSED_BY before the edit
        bool closedBefore;      // closed, with a close date, before the edit
        QString newStatus;
        QString typedCloser;    // typed into _CLOSED_BY in the same edit (empty: untouched)
        bool onForm;
        QString caption;        // empty: saved
    } cases[] = {
        {"the assigned closer closes", "User", "ANN", false, "Closed", "", true, ""},
        {"another closer is assigned", "User", "BOB", false, "Closed", "", true, "Cannot Close"},
        {"nobody assigned", "User", "", false, "Closed", "", true, "Cannot Close"},
        {"typing oneself as closer gives no right", "User", "BOB", false, "Closed", "ANN", true, "Cannot Close"},
        {"closer compared without letter case", "User", "ann", false, "Closed", "", true, ""},
        {"an administrator closes", "Admin", "BOB", false, "Closed", "", true, ""},
        {"a closed request edited by another", "User", "BOB", true, "Closed", "", true, "Cannot Edit"},
        {"a closed request reopened by another", "User", "BOB", true, "New", "", true, ""},
        {"a closed request edited by its closer", "User", "ANN", true, "Closed", "", true, ""},
        {"closer not on the form", "User", "BOB", false, "Closed", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearTables();
        programState().Permissions.SetGroup(c.group);
        // The host is shared by all cases, so the field is put back as well as taken off.
        if (c.onForm) {
            w().host.onForm.insert(fld_CLOSED_BY.toUpper());
        } else {
            w().host.onForm.remove(fld_CLOSED_BY.toUpper());
        }
        QList<QPair<QString, QVariant>> more;
        // Without a closer the column is left out of the row, which is the "nobody assigned"
        // state.
        if (!c.closerBefore.isEmpty()) {
            more.append({fld_CLOSED_BY, c.closerBefore});
        }
        if (c.closedBefore) {
            more.append({fld_CLOSE_DATE, QDateTime(QDate(2026, 1, 2), QTime(8, 0))});
        }
        request(1, c.closedBefore ? "Closed" : "New", more);
        w().edit(1);
        w().set(fld_STATUS, c.newStatus);
        // The title changes in each case. So there is something to save even where the status
        // stays "Closed", and the stored title tells whether the save went through.
        w().set(fld_Title, "Changed");
        if (!c.typedCloser.isEmpty()) {
            w().set(fld_CLOSED_BY, c.typedCloser);
        }
        ScriptedBoxes boxes;
        // The shell outlives the cases, so notices of an earlier one would be counted here.
        w().shell.notices.clear();
        const bool saved = w().save->SaveButtonClick();
        EXPECT_EQ(saved, c.caption.isEmpty());
        EXPECT_EQ(w().shell.notices, saved ? QStringList{"saved"} : QStringList{}) << "the change poll hears of stores only";
        if (c.caption.isEmpty()) {
            EXPECT_TRUE(boxes.shown().isEmpty());
            EXPECT_EQ(stored(1, fld_Title), "Changed");
        } else {
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown().first().caption, c.caption);
            // A refusal keeps the edit open with the user's entries, so it must be cancelled
            // before the next case can begin.
            EXPECT_EQ(w().log.State(), dsEdit);
            EXPECT_EQ(stored(1, fld_Title), "Request 1");
            w().log.Cancel();
        }
    }
}

TEST_P(RequestSaving, ClosingStampsAndReopeningKeepsTheCloser)
{
    request(1, "New");
    w().edit(1);
    w().set(fld_STATUS, "Closed");
    // The request has no closer, so as an ordinary user ANN would be refused with "Cannot Close".
    // As an administrator she may close it and is then stamped as its closer.
    programState().Permissions.SetGroup("Admin");
    ASSERT_TRUE(w().save->SaveButtonClick());
    EXPECT_EQ(stored(1, fld_CLOSED_BY), "ANN");
    EXPECT_FALSE(stored(1, fld_CLOSE_DATE).isEmpty());

    w().edit(1);
    w().set(fld_STATUS, "In Progress");
    ASSERT_TRUE(w().save->SaveButtonClick());
    // Reopening takes back the close date but not the closer.
    EXPECT_EQ(stored(1, fld_CLOSE_DATE), "");
    EXPECT_EQ(stored(1, fld_CLOSED_BY), "ANN");
}

TEST_P(RequestSaving, ParentsAndChildrenDecideWhetherARequestMayCloseOrOpen)
{
    // An administrator is not held by the closer rule, so the tree alone decides here.
    programState().Permissions.SetGroup("Admin");
    // In the first case 2 is closed and 3 below it is open, so the check must go on past a closed
    // child. In the third the direct parent 2 is open and the closed request is 1, two levels up.
    // Closing a leaf under a closed parent is allowed, since no open request is left under it.
    struct Case {
        const char* name;
        // A function and not a list of rows, because the rows have to be written after
        // clearTables() has run for the case.
        std::function<void()> tree;
        int edited;
        QString newStatus;
        QString caption, text;   // empty caption: saved
    } cases[] = {
        {"closing a parent with an open grandchild",
         [&] { request(1, "New"), request(2, "Closed"), request(3, "New"), parentOf(1, 2), parentOf(2, 3); }, 1,
         "Closed", "Cannot Close",
         "A Child of this item is open: Work Request 3.\rYou cannot close this item until all child items are closed."},
        {"closing a leaf under a closed parent",
         [&] { request(1, "Closed"), request(2, "New"), parentOf(1, 2); }, 2, "Closed", "", ""},
        {"an open request under a closed grandparent",
         [&] { request(1, "Closed"), request(2, "New"), request(3, "New"), parentOf(1, 2), parentOf(2, 3); }, 3,
         "New", "Cannot Open",
         "A Parent of this item is closed: Work Request 1.\rYou must open all Parents of this item before you can\r "
         "open the Work Request."},
        {"two parents on the way up",
         [&] {
             request(1, "New"), request(2, "New"), request(3, "New"), request(4, "New");
             // From 4 the way up leads to 2, whose parents are 1 and 3. The message names 2, where
             // the way splits, and not the edited request.
             parentOf(1, 2), parentOf(2, 4), parentOf(3, 2);
         },
         4, "New", "Not Found", "Cannot find items parents.\r\rItem 2 has more than one parent."},
        {"a child that is no longer there",
         [&] { request(1, "New"), parentOf(1, 9); }, 1, "Closed", "Not Found",
         "Cannot find related record: 9.\r\rDelete the relationship before trying to close this item."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearTables();
        c.tree();
        w().edit(c.edited);
        w().set(fld_STATUS, c.newStatus);
        w().set(fld_Title, "Changed");
        ScriptedBoxes boxes;
        w().shell.notices.clear();
        const bool saved = w().save->SaveButtonClick();
        EXPECT_EQ(saved, c.caption.isEmpty());
        EXPECT_EQ(w().shell.notices, saved ? QStringList{"saved"} : QStringList{}) << "the change poll hears of stores only";
        // Checks both directions at once: a save that reports success must have stored the title,
        // and a refused one must not.
        EXPECT_EQ(stored(c.edited, fld_Title) == "Changed", saved);
        if (!c.caption.isEmpty()) {
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown().first().caption, c.caption);
            EXPECT_EQ(boxes.shown().first().text, c.text);
            w().log.Cancel();
        }
    }
}

TEST_P(RequestSaving, TheParentRuleHoldsForWhatTheTransactionStores)
{
    // While the user answers a question, another user closes the parent:
    // the open child must not be stored under it.
    request(1, "New");
    // The owner is ANN, so entering ANN as co-owner below brings up the question that gives the
    // other user time to act.
    request(2, "New", {{fld_OWNER, "ANN"}});
    parentOf(1, 2);
    w().edit(2);
    w().set(fld_CO_OWNER, "ANN");
    ScriptedBoxes boxes;
    // OK lets the save go on. The second box, the refusal, has no answer scripted.
    boxes.answer(IdOk);
    // Also called for the second box, so the caption is checked and the update runs for the
    // question alone.
    boxes.onShow = [&](const MessageBoxRequest& box) {
        if (box.caption == "Duplicate Assignment") {
            exec(QString("UPDATE %1 SET %2 = 'Closed' WHERE %3 = 1").arg(tblLog, fld_STATUS, fld_ID));
        }
    };
    EXPECT_FALSE(w().save->SaveButtonClick());
    ASSERT_EQ(boxes.shown().size(), 2);
    // When the save began the parent was still open, so a check made before the question would
    // have let the child through.
    EXPECT_EQ(boxes.shown().at(1).caption, "Cannot Open");
    EXPECT_EQ(w().log.State(), dsEdit);
    EXPECT_EQ(stored(2, fld_CO_OWNER), "");
    // Neither the request nor a history row may remain from the attempt.
    EXPECT_EQ(count(tblLogChg), 0);
}

TEST_P(RequestSaving, NewIDs)
{
    // Returns the ID that the window's own record carries after the save, taken from its first
    // field.
    auto saveNew = [&](const QString& title) {
        w().save->NewRecord();
        w().set(fld_Title, title);
        EXPECT_TRUE(w().save->SaveButtonClick());
        return w().log.Fields(0)->AsInteger();
    };
    EXPECT_EQ(saveNew("first"), 1);
    // Starts the numbering over; the history row of request 1 stays and is counted at the end.
    exec(QString("DELETE FROM %1").arg(tblLog));
    // With 2 and 5 stored the next ID is 6, one above the highest; the gap at 3 is not filled.
    for (int id : {2, 5}) {
        request(id, "New");
    }
    EXPECT_EQ(saveNew("after five"), 6);
    // Another program takes 7 while this window shows its old view.
    request(7, "New");
    EXPECT_EQ(saveNew("after seven"), 8);
    EXPECT_EQ(stored(8, fld_Title), "after seven");
    // A new request is signed with the user's ID and gets the default project of the login.
    EXPECT_EQ(stored(8, fld_AUTHOR), "ANN");
    EXPECT_EQ(stored(8, fld_Project), "Alpha");
    // Requests 2, 5 and 7 were inserted past the save rules and so have no history.
    EXPECT_EQ(rows(QString("SELECT %1 FROM %2 ORDER BY %1").arg(fld_ID, tblLogChg)), QStringList({"1", "6", "8"}));
}

TEST_P(RequestSaving, AnotherUniqueIndexIsReportedNotRetried)
{
    // With titles unique as well, a key violation need not mean that the new ID was taken. Trying
    // again with another ID could not help here, since the title would still collide.
    exec(QString("CREATE UNIQUE INDEX log_title_unique ON %1 (%2)").arg(tblLog, fld_Title));
    request(1, "New");
    w().save->NewRecord();
    w().set(fld_Title, "Request 1");
    // Written out instead of EXPECT_THROW so that the error code can be checked too.
    try {
        (void)w().save->SaveButtonClick();
        FAIL() << "the violation was not reported";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), kest::db::errc::KeyViolation);
    }
    // The record is still being inserted, with the typed title in place, so the user can correct
    // it and save again.
    EXPECT_EQ(w().log.State(), dsInsert);
    EXPECT_EQ(w().log.FieldByName(fld_Title)->AsString(), "Request 1");
    EXPECT_EQ(count(tblLog), 1);
    EXPECT_EQ(count(tblLogChg), 0);
}

KEST_TEST_CHILD(saveNewRequests)
{
    // Arguments are the database location, the user ID and the number of requests to save. A new
    // process has none of the fixture's set-up, so the connection, the user and WorkData are made
    // here.
    kest::tools::useColumnNames();
    LogDatabaseName = QStringLiteral("KestData");
    openClientDatabase(args.at(0));
    programState().LoginInfo.UserID = args.at(1);
    clientState().WorkData = std::make_unique<TWorkData>();
    int failures = 0;
    {
        // The block ends the window before WorkData and the database it uses are reset.
        SavingWindow w;
        for (int i = 0; i < args.at(2).toInt(); ++i) {
            w.save->NewRecord();
            w.set(fld_Title, args.at(1) + QString::number(i));
            if (!w.save->SaveButtonClick()) {
                // The count of refused saves becomes the exit code, so the test expects 0. The
                // cancel brings the table back to browse state for the next new record.
                ++failures;
                w.log.Cancel();
            }
        }
    }
    clientState().WorkData.reset();
    clientState().MainDatabase.reset();
    return failures;
}

TEST_P(RequestSaving, TwoProgramsSavingNewRequestsNeverCollide)
{
    constexpr int each = 15;
    QProcess one;
    QProcess two;
    // Both are started before either is waited for, so that their saves can overlap.
    startChild(one, "saveNewRequests", {location_, "ONE", QString::number(each)});
    startChild(two, "saveNewRequests", {location_, "TWO", QString::number(each)});
    for (QProcess* p : {&one, &two}) {
        // The limit is 120000 ms, two minutes for each wait.
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString() << p->readAllStandardOutput().toStdString();
    }
    EXPECT_EQ(count(tblLog), 2 * each);
    // With 15 requests from each program the row must read "1,30,30". Lowest 1, highest 30 and 30
    // different IDs mean no duplicate and no gap.
    EXPECT_EQ(rows(QString("SELECT MIN(%1), MAX(%1), COUNT(DISTINCT %1) FROM %2").arg(fld_ID, tblLog)).first(),
              QString("1,%1,%1").arg(2 * each));
    EXPECT_EQ(count(tblLogChg), 2 * each);
}

TEST_P(RequestSaving, AnswersToPostErrors)
{
    struct Case {
        const char* name;
        // The placeholders are the table, the ID column and the title column. The title condition
        // in the DELETE is met by the stored row; it gives the third argument a place in that
        // statement too.
        QString elsewhere;    // what another program does meanwhile
        // For "Record Changed", IdYes gives up the user's own changes and IdNo keeps them.
        int answer;
        QString caption;
        bool saved;
        QString title, owner;  // stored afterwards
    } cases[] = {
        {"deleted elsewhere", "DELETE FROM %1 WHERE %2 = 1 AND %3 IS NOT NULL", NoAnswer, "Record Deleted", false, "<none>", "<none>"},
        {"changed elsewhere, the user cancels", "UPDATE %1 SET %3 = 'Theirs' WHERE %2 = 1", IdYes, "Record Changed", false,
         "Theirs", ""},
        {"changed elsewhere, the user keeps his version", "UPDATE %1 SET %3 = 'Theirs' WHERE %2 = 1", IdNo,
         "Record Changed", true, "Theirs", "ANN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearTables();
        request(1, "New");
        w().edit(1);
        // The user changes the owner while the other program changes the title. Keeping the user's
        // version therefore stores both, "Theirs" and ANN: only the field he edited is written
        // over.
        w().set(fld_OWNER, "ANN");
        exec(c.elsewhere.arg(tblLog, fld_ID, fld_Title));
        ScriptedBoxes boxes;
        boxes.answer(c.answer);
        EXPECT_EQ(w().save->SaveButtonClick(), c.saved);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown().first().caption, c.caption);
        // In each of these cases the edit is over, whereas a save refused by a rule leaves it
        // open.
        EXPECT_EQ(w().log.State(), dsBrowse);
        EXPECT_EQ(stored(1, fld_Title), c.title);
        EXPECT_EQ(stored(1, fld_OWNER), c.owner);
        EXPECT_EQ(count(tblLogChg), c.saved ? 1 : 0);
    }
    // The kept version's history shows only the user's own change.
    const QString info = rows(QString("SELECT %1 FROM %2").arg(fld_Change_Info, tblLogChg)).first();
    EXPECT_TRUE(info.contains(fld_OWNER + ".2=ANN")) << info.toStdString();
    EXPECT_FALSE(info.contains(fld_Title)) << info.toStdString();
}

TEST_P(RequestSaving, AFailedHistoryRowLeavesNothingAndKeepsTheEntries)
{
    // The history row is written by the same save as the request, so a failure there must take the
    // request row back as well.
    clientState().WorkData->TabChange.BeforePost = [](TDataSet&) { throw ELogicError("disk full"); };
    w().save->NewRecord();
    w().set(fld_Title, "mine");
    EXPECT_THROW((void)w().save->SaveButtonClick(), ELogicError);
    EXPECT_EQ(w().log.State(), dsInsert);
    EXPECT_EQ(w().log.FieldByName(fld_Title)->AsString(), "mine");
    EXPECT_EQ(count(tblLog), 0);

    request(5, "New");
    // Ends the insert that the failed save left open, so that another request can be edited.
    w().log.Cancel();
    w().edit(5);
    w().set(fld_Title, "edited");
    EXPECT_THROW((void)w().save->SaveButtonClick(), ELogicError);
    EXPECT_EQ(w().log.State(), dsEdit);
    EXPECT_EQ(w().log.FieldByName(fld_Title)->AsString(), "edited");
    // The window still shows "edited" while the database has the old title: the store was undone
    // but the entry was not.
    EXPECT_EQ(stored(5, fld_Title), "Request 5");
    EXPECT_EQ(count(tblLogChg), 0);

    // Another try once the history can be written.
    clientState().WorkData->TabChange.BeforePost = nullptr;
    // The same edit is saved without typing anything again.
    EXPECT_TRUE(w().save->SaveButtonClick());
    EXPECT_EQ(stored(5, fld_Title), "edited");
    EXPECT_EQ(count(tblLogChg), 1);
}

TEST_P(RequestSaving, DuplicateAssignment)
{
    // Owner and co-owner are compared as written, so "ANN" and "ann" count as two people, unlike
    // the closer rule, which ignores letter case. An empty owner raises no question.
    struct Case {
        const char* name;
        QString owner, coOwner;
        int answer;
        bool asked, saved;
        QString storedCoOwner;
    } cases[] = {
        {"same person, OK clears", "ANN", "ANN", IdOk, true, true, ""},
        {"same person, Cancel keeps the edit", "ANN", "ANN", IdCancel, true, false, "BOB"},
        {"letter case differs", "ANN", "ann", NoAnswer, false, true, "ann"},
        {"no owner", "", "ANN", NoAnswer, false, true, "ANN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearTables();
        // BOB is the stored co-owner in each case, so after Cancel the stored value shows that
        // nothing was written.
        request(1, "New", {{fld_CO_OWNER, "BOB"}});
        w().edit(1);
        w().set(fld_OWNER, c.owner);
        w().set(fld_CO_OWNER, c.coOwner);
        ScriptedBoxes boxes;
        boxes.answer(c.answer);
        EXPECT_EQ(w().save->SaveButtonClick(), c.saved);
        EXPECT_EQ(boxes.shown().size(), c.asked ? 1 : 0);
        if (c.asked) {
            // The names in the message are the fields' display names, so they are read from the
            // table and not written out here.
            const QString co = w().log.FieldByName(fld_CO_OWNER)->DisplayName();
            const QString own = w().log.FieldByName(fld_OWNER)->DisplayName();
            EXPECT_EQ(boxes.shown().first().caption, "Duplicate Assignment");
            EXPECT_EQ(boxes.shown().first().text,
                      co + " cannot be equal to " + own + ".\r\rClear 'ANN' from the " + co + " field?");
        }
        EXPECT_EQ(w().log.State(), c.saved ? dsBrowse : dsEdit);
        EXPECT_EQ(stored(1, fld_CO_OWNER), c.storedCoOwner);
        if (!c.saved) {
            w().log.Cancel();
        }
    }
}

TEST_P(RequestSaving, MemoAuthorStamps)
{
    struct Case {
        const char* name;
        QString memo, author;
        bool result;
        QString authorAfter;
        bool dated;
    } cases[] = {
        {"first writer", "text", "", true, "ANN", true},
        {"later writer keeps the first", "text", "BOB", false, "BOB", false},
        {"emptied text loses its stamp", "", "BOB", true, "", false},
        {"nothing written", "", "", false, "", false},
    };
    request(1, "New");
    w().edit(1);
    // The stamp works on fields of the open edit, so one edit serves all cases. It is not posted;
    // the window cancels it at the end.
    TField& memo = *w().log.FieldByName(fld_DESCRIPTION);
    TField& author = *w().log.FieldByName(fld_DESC_AUTHOR);
    TField& date = *w().log.FieldByName(fld_DESC_DATE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memo.SetAsString(c.memo);
        author.SetAsString(c.author);
        // Emptied before each case, so that a date found afterwards can come from this call alone.
        date.Clear();
        // True means that the stamp was changed: set for the first writer, or removed with the
        // text. A stamp that stays as it was gives false.
        EXPECT_EQ(w().save->StampMemoAuthor(memo, author, date), c.result);
        EXPECT_EQ(author.AsString(), c.authorAfter);
        // The fake clock allows an exact comparison. Where no date is expected the field gives a
        // null QDateTime, equal to a default one.
        EXPECT_EQ(date.AsDateTime(), c.dated ? clock_.now() : QDateTime());
    }
}

TEST_P(RequestSaving, AnUnchangedSaveStampsOnlyWhenSatelliteRowsChanged)
{
    request(1, "New");
    w().edit(1);
    ASSERT_TRUE(w().save->SaveButtonClick());
    // Saving an edit without changes succeeds but leaves no update stamp.
    EXPECT_EQ(stored(1, fld_UPDATED_BY), "");

    w().edit(1);
    // Tells the save that rows outside the request's own record changed, which is enough for a
    // stamp although no field was edited.
    w().save->NoteSatelliteChange();
    ASSERT_TRUE(w().save->SaveButtonClick());
    EXPECT_EQ(stored(1, fld_UPDATED_BY), "ANN");
    // The save uses up the mark; left standing, it would stamp the next unchanged save too.
    EXPECT_FALSE(w().save->SatelliteChanged());
}

TEST_P(RequestSaving, DuplicatingAsAChild)
{
    // The row mixes fields the copy takes over, such as owner and priority, with those it must
    // start afresh: status, approval, author and open date.
    request(1, "In Progress",
            {{fld_OWNER, "BOB"},
             {fld_PRIORITY, "2-High"},
             {fld_Customer, "Acme"},
             {fld_Approved, 1},
             {fld_Approve_By, "BOB"},
             {fld_DESCRIPTION, "what to do"},
             {fld_DESC_AUTHOR, "BOB"},
             {fld_OPEN_DATE, QDateTime(QDate(2025, 3, 1), QTime(10, 0))},
             {fld_AUTHOR, "BOB"}});
    // A protected field is left out of the copy, so the customer is expected to be empty in
    // request 2.
    w().host.protectedFields.insert(fld_Customer.toUpper());
    w().log.Refresh();
    // The copy is made from the record the table stands on.
    ASSERT_TRUE(w().log.FindKey({1}));
    // Kind 1 makes the new request a child of the source. Its ID is not known until it is saved,
    // so the relation is kept as pending and the pair is written by the save.
    w().save->Duplicate1Click(1);
    EXPECT_EQ(w().save->PendingRelation().SourceID, "1");
    EXPECT_EQ(w().save->PendingRelation().Kind, 1);
    ASSERT_TRUE(w().save->SaveButtonClick());
    EXPECT_EQ(w().log.Fields(0)->AsInteger(), 2);
    EXPECT_EQ(stored(2, fld_Title), "Request 1");
    EXPECT_EQ(stored(2, fld_OWNER), "BOB");
    EXPECT_EQ(stored(2, fld_PRIORITY), "2-High");
    EXPECT_EQ(stored(2, fld_DESCRIPTION), "what to do");
    EXPECT_EQ(stored(2, fld_DESC_AUTHOR), "ANN");   // the copy's first writer
    EXPECT_EQ(stored(2, fld_STATUS), "");
    EXPECT_EQ(stored(2, fld_Customer), "");
    EXPECT_EQ(stored(2, fld_Approved), "0");
    EXPECT_EQ(stored(2, fld_Approve_By), "");
    EXPECT_EQ(stored(2, fld_AUTHOR), "ANN");
    // The open date is the time of copying, not the one from 2025 in the source.
    EXPECT_EQ(w().log.FieldByName(fld_OPEN_DATE)->AsDateTime(), clock_.now());
    // Request 1 has 2 as its child (kind 2) and request 2 has 1 as its parent (kind 1).
    EXPECT_EQ(rows(QString("SELECT %1, %2, %3 FROM %4 ORDER BY %1").arg(fld_ID, fld_Relation, fld_OTHER_ID, tblLogRel)),
              QStringList({"1,2,2", "2,1,1"}));
    // Once written, the relation must be forgotten, or the next save would relate its request to
    // the same source.
    EXPECT_FALSE(w().save->PendingRelation().IsSet());
    EXPECT_TRUE(w().host.calls.contains("related page"));
    EXPECT_EQ(w().shell.notices, QStringList({"saved with a relation"})) << "every view must show the new pair";

    // A new child of a closed request would be open under it.
    exec(QString("UPDATE %1 SET %2 = 'Closed' WHERE %3 = 1").arg(tblLog, fld_STATUS, fld_ID));
    // The update went past the window, so its view of request 1 has to be renewed before it serves
    // as the source.
    w().log.Refresh();
    ASSERT_TRUE(w().log.FindKey({1}));
    w().save->NewRelated(1);
    ScriptedBoxes boxes;
    EXPECT_FALSE(w().save->SaveButtonClick());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().first().caption, "Cannot Open");
    // Requests 1 and 2 are still the only ones; the refused child was not stored.
    EXPECT_EQ(count(tblLog), 2);
}

TEST_P(RequestSaving, CancelAsksAndForgetsThePendingRelation)
{
    request(1, "New");
    w().log.Refresh();
    ASSERT_TRUE(w().log.FindKey({1}));
    // With no edit open there is nothing to cancel, so the window beeps and asks no question.
    w().save->CancelButton1Click();
    EXPECT_EQ(w().host.beeps, 1);

    w().save->NewRelated(0);
    ScriptedBoxes boxes;
    // No to the first question, Yes to the second.
    boxes.answer(IdNo).answer(IdYes);
    w().save->CancelButton1Click();
    EXPECT_EQ(w().log.State(), dsInsert);
    // Answering No keeps both the insert and its relation; a later save must still be able to
    // write the pair.
    EXPECT_TRUE(w().save->PendingRelation().IsSet());
    w().save->CancelButton1Click();
    EXPECT_EQ(w().log.State(), dsBrowse);
    // If the relation outlived the cancelled insert, the next new request would be tied to request
    // 1.
    EXPECT_FALSE(w().save->PendingRelation().IsSet());
    EXPECT_EQ(boxes.shown().first().text, "Cancel changes to this record?");
    EXPECT_EQ(count(tblLog), 1);
}

KEST_ON_EVERY_DRIVER(RequestSaving);

} // namespace
} // namespace kest::test
