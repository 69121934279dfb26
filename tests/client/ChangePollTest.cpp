// The shell's change poll against a second session on the same server
// directory: another user's saves show up in ChangedRecordIDs, and the IDs
// a window has not taken yet are kept with the new ones.

#include "client/app/ShellState.h"
#include "client/app/ClientState.h"
#include "client/app/Shell.h"
#include "client/app/WindowMessages.h"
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

// A record list: counts the change messages it gets, and keeps their parameters.
class RecordList : public QWidget {
public:
    int changed = 0;
    QList<qint64> params;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == TAppNotifyEvent::type()) {
            const auto* notice = static_cast<TAppNotifyEvent*>(e);
            if (notice->Code() == 6) {
                ++changed;
                params.append(notice->Param());
            }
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
    Peer peer(programState().DatabaseDir);
    peer.saved(1);   // before the open: not reported
    shell.TabLog.Open();
    RecordList views;
    clientState().PevForm = &views;

    shell.PollChangedRequests();
    EXPECT_TRUE(shell.ChangePoll.ChangedRecordIDs.isEmpty());
    EXPECT_EQ(views.changed, 0);

    peer.saved(7);
    shell.PollChangedRequests();
    EXPECT_EQ(sorted(shell.ChangePoll.ChangedRecordIDs), QList<int>({7}));
    EXPECT_EQ(views.changed, 1);
    EXPECT_FALSE(shell.ChangePoll.ChangesTakenByViews);
    EXPECT_TRUE(shell.ChangePoll.ChangesTakenByDetail) << "there is no detail window to take them";
    EXPECT_EQ(shell.ChangePoll.LastChange, 2);

    // The views have not taken 7 yet: it stays beside the new one.
    peer.saved(9);
    shell.PollChangedRequests();
    EXPECT_EQ(sorted(shell.ChangePoll.ChangedRecordIDs), QList<int>({7, 9}));

    // Taken: the next poll starts the list afresh.
    shell.ChangePoll.ChangesTakenByViews = true;
    peer.saved(3);
    shell.PollChangedRequests();
    EXPECT_EQ(sorted(shell.ChangePoll.ChangedRecordIDs), QList<int>({3}));
    EXPECT_EQ(views.changed, 3);
}

// While a shutdown holds, nobody polls.
TEST(ChangePoll, NoPollDuringShutdown)
{
    kest::test::ClientFixture client;
    TSplashForm& shell = client.start();
    Peer peer(programState().DatabaseDir);
    shell.TabLog.Open();
    shell.ShutdownInfo.ShutDown = true;
    peer.saved(5);
    shell.PollChangedRequests();
    EXPECT_TRUE(shell.ChangePoll.ChangedRecordIDs.isEmpty());
    shell.ShutdownInfo.ShutDown = false;
    shell.PollChangedRequests();
    EXPECT_EQ(shell.ChangePoll.ChangedRecordIDs, QList<int>({5}));
}

// The detail window's own save told to the shell: the poll runs at once,
// the views hear of it, and the detail window is told the change is its own
// (parameter 1), also when there is nothing new or the poll is held.
TEST(ChangePoll, OwnSaveTellsTheViewsAndTheDetailWindowItsOwn)
{
    kest::test::ClientFixture client;
    TSplashForm& shell = client.start();
    ASSERT_EQ(kest::currentShell(), &shell);
    Peer peer(programState().DatabaseDir);
    shell.TabLog.Open();
    RecordList views;
    RecordList detail;
    clientState().PevForm = &views;
    clientState().ProbForm = &detail;

    struct Case {
        const char* name;
        int saved;          // the request stored (0: none)
        bool held;          // a shutdown holds the poll
        bool relations;     // the save wrote a relationship pair too
        int viewsTold;
        QList<int> changed;
    } cases[] = {
        {"nothing new", 0, false, false, 0, {}},
        {"a stored request", 4, false, false, 1, {4}},
        {"a stored request and its pair", 6, false, true, 2, {6}},
        {"held", 8, true, false, 0, {}},
        {"held, with a pair", 9, true, true, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shell.ChangePoll.ChangesTakenByViews = true;
        shell.ChangePoll.ChangedRecordIDs.clear();
        views.changed = 0;
        detail.params.clear();
        shell.ShutdownInfo.ShutDown = c.held;
        if (c.saved != 0) {
            peer.saved(c.saved);
        }
        kest::currentShell()->OwnRequestChanged(c.relations);
        EXPECT_EQ(views.changed, c.viewsTold);
        EXPECT_EQ(detail.params, QList<qint64>({anOwnSave}));
        EXPECT_EQ(sorted(shell.ChangePoll.ChangedRecordIDs), c.changed);
        EXPECT_TRUE(shell.ChangePoll.ChangesTakenByDetail);
        if (c.held) {
            // The held change reaches the lists with the next poll.
            shell.ShutdownInfo.ShutDown = false;
            shell.PollChangedRequests();
            EXPECT_EQ(sorted(shell.ChangePoll.ChangedRecordIDs), QList<int>({c.saved}));
        }
    }
}

} // namespace
