// The shell's change poll against a second session on the same server
// directory: another user's saves show up in ChangedRecordIDs, and the IDs
// a window has not taken yet are kept with the new ones.

#include "client/app/MainWindowHook.h"
#include "client/app/ShellState.h"
#include "client/app/ShellWindows.h"
#include "client/app/SplashForm.h"

#include "controls/forms/FormList.h"
#include "data/settings/Globals.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ClientFixture.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Another user's program on the same database: saves request ID as a
// client does, with a change row numbered after the highest.
KEST_TEST_CHILD(saveChange)
{
    kest::restoreDeclaredNames();
    ApplySQLFieldNames();
    TDatabase database;
    database.SetDatabaseName(QStringLiteral("Peer"));
    database.SetDirectory(args.at(0));
    database.Open();
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Peer"));
    q.SetSQL(QStringLiteral("insert into %1 (%2, %3) select :id, coalesce(max(%3), 0) + 1 from %1")
                 .arg(tblLogChg, fld_ID, fld_Change_Id));
    q.ParamByName(QStringLiteral("id")).SetValue(args.at(1).toInt());
    q.ExecSQL();
    return 0;
}

class Peer {
public:
    explicit Peer(const QString& directory) : directory_(directory) {}
    void saved(int id)
    {
        const kest::test::ChildResult r = kest::test::runChild(QStringLiteral("saveChange"), {directory_, QString::number(id)});
        ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    }

private:
    QString directory_;
};

// A record list: counts the change messages it gets.
class RecordList : public QWidget {
public:
    int changed = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == TAppNotifyEvent::type()) {
            changed += static_cast<TAppNotifyEvent*>(e)->Code() == 6 ? 1 : 0;
            return true;
        }
        return QWidget::event(e);
    }
};

QList<int> sorted(QList<int> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(ChangePoll, OtherSessionsSavesReachTheListAndUntakenIDsStay)
{
    kest::test::ClientFixture client;
    TSplashForm& shell = client.start();
    Peer peer(DatabaseDir);
    peer.saved(1);   // before the open: not reported
    shell.TabLog.Open();
    RecordList views;
    PevForm = &views;

    shell.PollChangedRequests();
    EXPECT_TRUE(ChangedRecordIDs->isEmpty());
    EXPECT_EQ(views.changed, 0);

    peer.saved(7);
    shell.PollChangedRequests();
    EXPECT_EQ(sorted(*ChangedRecordIDs), QList<int>({7}));
    EXPECT_EQ(views.changed, 1);
    EXPECT_FALSE(ChangesTakenByViews);
    EXPECT_TRUE(ChangesTakenByDetail) << "there is no detail window to take them";
    EXPECT_EQ(LastChangeID, 2);

    // The views have not taken 7 yet: it stays beside the new one.
    peer.saved(9);
    shell.PollChangedRequests();
    EXPECT_EQ(sorted(*ChangedRecordIDs), QList<int>({7, 9}));

    // Taken: the next poll starts the list afresh.
    ChangesTakenByViews = true;
    peer.saved(3);
    shell.PollChangedRequests();
    EXPECT_EQ(sorted(*ChangedRecordIDs), QList<int>({3}));
    EXPECT_EQ(views.changed, 3);
}

// While a shutdown holds, nobody polls.
TEST(ChangePoll, NoPollDuringShutdown)
{
    kest::test::ClientFixture client;
    TSplashForm& shell = client.start();
    Peer peer(DatabaseDir);
    shell.TabLog.Open();
    shell.ShutdownInfo.ShutDown = true;
    peer.saved(5);
    shell.PollChangedRequests();
    EXPECT_TRUE(ChangedRecordIDs->isEmpty());
    shell.ShutdownInfo.ShutDown = false;
    shell.PollChangedRequests();
    EXPECT_EQ(*ChangedRecordIDs, QList<int>({5}));
}

} // namespace
