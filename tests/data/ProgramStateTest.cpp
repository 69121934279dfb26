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

TEST(ProgramState, OldNamesAreTheStateMembers)
{
    EXPECT_EQ(&ServerDir, &programState().ServerDir);
    EXPECT_EQ(&SystemSettings, &programState().SystemSettings);
    EXPECT_EQ(&LoginInfo, &programState().LoginInfo);
    EXPECT_EQ(&NameMapper, &programOwned<TableMapper>());
    EXPECT_EQ(&Permissions, &programState().Permissions);
    EXPECT_EQ(&kest::appHints, &programState().appHints);
}

TEST(ProgramState, SeamResetRestoresEveryMemberAndFreesOwnedObjectsAfterTheClosers)
{
    ServerDir = QStringLiteral("/srv/kest");
    SQLMode = true;
    DatabaseLevel = 7;
    InstallMode = 2;
    LoginInfo.UserID = QStringLiteral("ADA");
    LoginInfo.LoggedIn = true;
    MailInfo.MailType = 2;
    RecordSetCaptions = std::make_unique<QStringList>(QStringList{QStringLiteral("All")});
    SystemSettings = std::make_unique<TIniMemo>(QString());
    NameMapper = std::make_unique<TableMapper>(*SystemSettings);
    SQLDataLoaded = true;
    LockRetryDone = true;
    kest::appHints.HintPause = 1;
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
    EXPECT_TRUE(ServerDir.isEmpty());
    EXPECT_FALSE(SQLMode);
    EXPECT_EQ(DatabaseLevel, 0);
    EXPECT_EQ(InstallMode, 0);
    EXPECT_TRUE(LoginInfo.UserID.isEmpty());
    EXPECT_FALSE(LoginInfo.LoggedIn);
    EXPECT_EQ(MailInfo.MailType, fresh.MailInfo.MailType);
    EXPECT_FALSE(RecordSetCaptions);
    EXPECT_FALSE(SystemSettings);
    EXPECT_FALSE(NameMapper);
    EXPECT_FALSE(SQLDataLoaded);
    EXPECT_FALSE(LockRetryDone);
    EXPECT_EQ(kest::appHints.HintPause, fresh.appHints.HintPause);
    EXPECT_FALSE(kest::isTerminating());
    EXPECT_TRUE(programState().DefaultColumnList.isEmpty());
}
