// The shell's change poll against a second session on the same server
// directory: another user's saves show up in ChangedRecordIDs, and the IDs
// a window has not taken yet are kept with the new ones.

#include "client/app/ShellState.h"
#include "client/app/ShellWindows.h"
#include "client/app/SplashForm.h"

#include "controls/forms/FormList.h"
#include "data/settings/Globals.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "OtherUser.h"
#include "tests/support/ClientFixture.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

class Peer {
public:
    explicit Peer(const QString& directory) : directory_(directory) {}
    void saved(int id) { kest::test::otherUserSaves(directory_, id); }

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
