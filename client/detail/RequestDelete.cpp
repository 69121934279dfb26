/*
 * Deletes a work request together with the rows that hang on it, after two confirmations. Run
 * checks the right and the table's state, asks, refreshes to see that the same request is still
 * current, and then calls deleteAll inside a savepoint. There the request row is probed first and
 * removed last, with history, relationships, attachments and notes handled in between. RowsOf
 * gives each step a table limited to one request ID, closed again when it goes out of scope.
 */
#include "RequestDelete.h"

#include "ProbModes.h"

#include "client/app/AppRoutines.h"
#include "client/app/WorkData.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Savepoint.h"
#include "platform/db/Table.h"
#include "platform/sys/Seams.h"

#include <QVector>

namespace {

const QString Blanks = QStringLiteral("      ");

// A table of the work-request database limited to the rows of request ID.
class RowsOf {
public:
    RowsOf(const QString& Table, int ID)
    {
        table_.SetDatabaseName(LogDatabaseName);
        table_.SetTableName(Table);
        table_.SetIndexFieldNames(fld_ID);
        table_.Open();
        // Equal lower and upper bounds leave just the rows whose ID is this one.
        table_.SetRange({ID}, {ID});
    }
    ~RowsOf() { table_.Close(); }
    RowsOf(const RowsOf&) = delete;
    RowsOf& operator=(const RowsOf&) = delete;

    TTable& operator*() { return table_; }
    TTable* operator->() { return &table_; }
    int count()
    {
        int n = 0;
        for (table_.First(); !table_.Eof(); table_.Next()) {
            ++n;
        }
        return n;
    }
    // Deletes every row of the range; each delete checks that no other
    // program is editing the row.
    void deleteAll()
    {
        table_.First();
        // There is no Next here: a delete brings the following row under the cursor, and the range
        // is empty when Eof is reached.
        while (!table_.Eof()) {
            table_.Delete();
        }
    }

private:
    TTable table_;
};

} // namespace

TRequestDelete::TRequestDelete(TFilterTable& TabLog) : tabLog_(TabLog) {}

QString TRequestDelete::FirstQuestion(const QString& Title, const TDeleteCounts& Counts)
{
    QString text = QStringLiteral("Are you sure you want to delete:\r\r") + Title + Blanks + QStringLiteral("\r\r") +
                   QStringLiteral("This operation can NOT be undone!") + QStringLiteral("\r");
    if (Counts.Notes > 0 || Counts.Relations > 0 || Counts.Attachments > 0) {
        text += QStringLiteral("\r") + QStringLiteral("You will be deleting:") + QStringLiteral("\r");
        const struct {
            int n;
            const char* what;
        } lines[] = {{Counts.Notes, "  Note(s)"}, {Counts.Relations, "  Relationship(s)"},
                     {Counts.Attachments, "  Attachment(s)"}};
        // Counts of 2, 0 and 1 give a "2  Note(s)" line and a "1  Attachment(s)" line, with none
        // for relationships.
        for (const auto& line : lines) {
            if (line.n != 0) {
                text += Blanks + QString::number(line.n) + QLatin1String(line.what) + QStringLiteral("\r");
            }
        }
    }
    return text + QStringLiteral("\r");
}

QString TRequestDelete::SecondQuestion(const QString& Title)
{
    return Title + Blanks + QStringLiteral("\r\r") + QStringLiteral("Are you sure you want to delete this work request?");
}

TDeleteCounts TRequestDelete::CountRows(int ID)
{
    TDeleteCounts c;
    c.Notes = RowsOf(tblLogCmt, ID).count();
    c.Relations = RowsOf(tblLogRel, ID).count();
    c.Attachments = RowsOf(tblLogAtt, ID).count();
    return c;
}

int TRequestDelete::MirrorKind(int Kind)
{
    // Parent (1) and child (2) trade places, while 0 and 3 read the same from both sides.
    return Kind == 1 ? 2 : Kind == 2 ? 1 : Kind;
}

TDeleteOutcome TRequestDelete::Run()
{
    // Shortcuts and window messages reach the command too: the right is checked here.
    if (!kest::detail::RightsFor(programState().Permissions.Rights(), programState().Permissions.Level()).Delete
        || !tabLog_.Active() || tabLog_.State() == dsInsert || tabLog_.IsEmpty()) {
        return TDeleteOutcome::Declined;
    }
    // ID and title are kept from before the questions: the ID is compared again after the refresh,
    // and both questions show the same title.
    const int id = tabLog_.FieldByName(fld_ID)->AsInteger();
    const QString title = GetWorkRequestTitle(tabLog_);
    if (ShowMsgBox(QStringLiteral("Confirm Delete Work Request"), FirstQuestion(title, CountRows(id)),
                   mtConfirmation, 0, mbYes | mbNo) != kest::IdYes) {
        return TDeleteOutcome::Declined;
    }
    if (ShowMsgBox(QStringLiteral("Confirm Work Request Delete"), SecondQuestion(title), mtConfirmation, 0,
                   mbYes | mbNo) != kest::IdYes) {
        return TDeleteOutcome::Declined;
    }

    // An open edit is dropped only after the second Yes, so answering No to either question leaves
    // the user's entries as they were.
    if (tabLog_.State() != dsBrowse) {
        tabLog_.Cancel();
    }
    tabLog_.Refresh();
    tabLog_.ClearCountCache();
    // If the request has gone, the refresh can leave the cursor on a neighbouring record.
    // Comparing the IDs keeps that neighbour from being deleted instead.
    if (tabLog_.IsEmpty() || tabLog_.FieldByName(fld_ID)->AsInteger() != id) {
        return TDeleteOutcome::Gone;
    }

    TDatabase& db = *tabLog_.Database();
    {
        // The turn is declared before the savepoint and so is released after it: the transaction
        // is over before the turn is given up. An exception from deleteAll skips the commit.
        TRelationTurn turn(db);
        db.connection().releaseStreams();
        kest::db::Savepoint transaction(db.connection());
        deleteAll(id);
        transaction.commit();
    }
    if (clientState().WorkData) {
        clientState().WorkData->ChangeHist.ShowLogError();
    }
    tabLog_.Refresh();
    // The row was deleted through a separate table object, so the handler on this table is called
    // by hand to bring the window up to date.
    if (tabLog_.AfterDelete) {
        tabLog_.AfterDelete(tabLog_);
    }
    return TDeleteOutcome::Deleted;
}

void TRequestDelete::deleteAll(int ID)
{
    TWorkData& data = *clientState().WorkData;
    // The request row is locked first: while another program edits it,
    // nothing else is touched.
    TTable request;
    request.SetDatabaseName(LogDatabaseName);
    request.SetTableName(tblLog);
    request.Open();
    if (!request.FindKey({ID})) {
        request.Close();
        return;
    }
    request.Edit();
    request.Cancel();

    // The history of the request gives way to one "Deleted" row.
    RowsOf(tblLogChg, ID).deleteAll();
    TTable& changes = data.TabChange;
    data.ChangeHist.OpenTable();
    changes.Insert();
    changes.FieldByName(fld_ID)->SetAsInteger(ID);
    changes.FieldByName(fld_UPDATED)->SetValue(kest::now());
    changes.FieldByName(fld_UPDATED_BY)->SetAsString(programState().LoginInfo.UserID);
    changes.FieldByName(fld_Change_Info)->SetAsString(QStringLiteral("Deleted"));
    try {
        changes.Post();
    } catch (...) {
        // TabChange is shared through the work data, so it must not stay in insert state when the
        // exception moves on.
        changes.Cancel();
        throw;
    }

    // Each relationship's mirror row goes with its history row on the other
    // request; the request's own rows need none.
    {
        RowsOf own(tblLogRel, ID);
        struct Pair {
            int kind, other;
        };
        QVector<Pair> pairs;
        for (own->First(); !own->Eof(); own->Next()) {
            pairs.append({own->FieldByName(fld_Relation)->AsInteger(), own->FieldByName(fld_OTHER_ID)->AsInteger()});
        }
        TFilterTable& mirrors = data.TabRelated;
        if (!mirrors.Active()) {
            mirrors.Open();
        }
        // The mirror rows belong to other requests, so a range left on the shared table would hide
        // them from FindKey.
        mirrors.CancelRange();
        mirrors.Refresh();
        data.ChangeHist.LoginId = programState().LoginInfo.UserID;
        for (const Pair& p : pairs) {
            // For request 10 with a parent row (1) to 20, the mirror is looked up as 20, 2, 10. A
            // mirror that is not there is passed over.
            if (mirrors.FindKey({p.other, MirrorKind(p.kind), ID})) {
                data.ChangeHist.DeleteWithHistory(mirrors, p.other, HistoryPrefix(tblLogRel));
            }
        }
        own.deleteAll();
    }
    RowsOf(tblLogAtt, ID).deleteAll();
    RowsOf(tblLogCmt, ID).deleteAll();

    request.Refresh();
    // The row is looked up again because the table was refreshed since the first search.
    if (request.FindKey({ID})) {
        request.Delete();
    }
    request.Close();
}
