// The data layer's program-wide state is one object that the program's seam
// reset puts back to how a program starts, so a case cannot leave a value
// for the next one; the layers above register their own state's reset with
// it, run after the closers of the objects that read the databases.

#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/ProgramState.h"
#include "data/settings/QuorSQLConnect.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/TableMapper.h"
#include "data/routines/CheckedOpen.h"
#include "platform/sys/Seams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> resetOrder;

void closeObject()
{
    resetOrder.push_back("closer");
}

void resetUpperState()
{
    resetOrder.push_back("upper state");
}

} // namespace

TEST(ProgramState, SeamResetRestoresEveryMemberAndFreesOwnedObjectsAfterTheClosers)
{
    programState().ServerDir = QStringLiteral("/srv/kest");
    programState().SQLMode = true;
    programState().DatabaseLevel = 7;
    programState().InstallMode = 2;
    programState().LoginInfo.UserID = QStringLiteral("ADA");
    programState().LoginInfo.LoggedIn = true;
    programState().MailInfo.MailType = 2;
    programState().RecordSetCaptions = std::make_unique<QStringList>(QStringList{QStringLiteral("All")});
    programState().SystemSettings = std::make_unique<TIniMemo>(QString());
    nameMapper() = std::make_unique<TableMapper>(*programState().SystemSettings);
    programState().SQLDataLoaded = true;
    programState().LockRetryDone = true;
    programState().appHints.HintPause = 1;
    kest::setTerminating(true);
    programState().DefaultColumnList = QStringList{QStringLiteral("ID")};
    resetOrder.clear();
    addProgramStateReset(&resetUpperState);
    addProgramStateCloser(&closeObject);
    addProgramStateReset(&resetUpperState);   // once per routine
    addProgramStateCloser(&closeObject);

    kest::resetSeams();

    EXPECT_EQ(resetOrder, (std::vector<std::string>{"closer", "upper state"}))
        << "the objects that read the databases go before the state that holds them";
    const TProgramState fresh;
    EXPECT_TRUE(programState().ServerDir.isEmpty());
    EXPECT_FALSE(programState().SQLMode);
    EXPECT_EQ(programState().DatabaseLevel, 0);
    EXPECT_EQ(programState().InstallMode, 0);
    EXPECT_TRUE(programState().LoginInfo.UserID.isEmpty());
    EXPECT_FALSE(programState().LoginInfo.LoggedIn);
    EXPECT_EQ(programState().MailInfo.MailType, fresh.MailInfo.MailType);
    EXPECT_FALSE(programState().RecordSetCaptions);
    EXPECT_FALSE(programState().SystemSettings);
    EXPECT_FALSE(nameMapper());
    EXPECT_FALSE(programState().SQLDataLoaded);
    EXPECT_FALSE(programState().LockRetryDone);
    EXPECT_EQ(programState().appHints.HintPause, fresh.appHints.HintPause);
    EXPECT_FALSE(kest::isTerminating());
    EXPECT_TRUE(programState().DefaultColumnList.isEmpty());
}
