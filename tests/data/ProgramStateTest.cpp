// The program's mutable state is one object that the program's seam reset
// puts back to how a program starts, so a case cannot leave a value for the
// next one, whichever header's name it wrote through.

#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/ProgramState.h"
#include "data/settings/QuorSQLConnect.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/TableMapper.h"
#include "data/routines/CheckedOpen.h"
#include "platform/db/Database.h"
#include "platform/sys/Seams.h"

#include <gtest/gtest.h>

namespace {

bool stateCloserSawDatabase = false;
int stateCloserRuns = 0;

void closeWhileDatabaseOpen()
{
    ++stateCloserRuns;
    stateCloserSawDatabase = programState().MainDatabase != nullptr;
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
    ChangesTakenByViews = false;
    ChangedRecordIDs = std::make_unique<QList<int>>(QList<int>{4, 5});
    SystemSettings = std::make_unique<TIniMemo>(QString());
    NameMapper = std::make_unique<TableMapper>(*SystemSettings);
    SQLDataLoaded = true;
    LockRetryDone = true;
    kest::appHints.HintPause = 1;
    kest::setTerminating(true);
    programState().MainDatabase = std::make_unique<TDatabase>();
    programState().HaltStage = 5;
    programState().MailEnabled = false;
    programState().ModeColors.fill(0);
    stateCloserRuns = 0;
    addProgramStateCloser(&closeWhileDatabaseOpen);
    addProgramStateCloser(&closeWhileDatabaseOpen);   // once per routine

    kest::resetSeams();

    EXPECT_EQ(stateCloserRuns, 1);
    EXPECT_TRUE(stateCloserSawDatabase) << "closers run before the databases go";
    const TProgramState fresh;
    EXPECT_TRUE(ServerDir.isEmpty());
    EXPECT_FALSE(SQLMode);
    EXPECT_EQ(DatabaseLevel, 0);
    EXPECT_EQ(InstallMode, 0);
    EXPECT_TRUE(LoginInfo.UserID.isEmpty());
    EXPECT_FALSE(LoginInfo.LoggedIn);
    EXPECT_EQ(MailInfo.MailType, fresh.MailInfo.MailType);
    EXPECT_TRUE(ChangesTakenByViews);
    EXPECT_FALSE(ChangedRecordIDs);
    EXPECT_FALSE(SystemSettings);
    EXPECT_FALSE(NameMapper);
    EXPECT_FALSE(SQLDataLoaded);
    EXPECT_FALSE(LockRetryDone);
    EXPECT_EQ(kest::appHints.HintPause, fresh.appHints.HintPause);
    EXPECT_FALSE(kest::isTerminating());
    EXPECT_FALSE(programState().MainDatabase);
    EXPECT_EQ(programState().HaltStage, 0);
    EXPECT_TRUE(programState().MailEnabled);
    EXPECT_EQ(programState().ModeColors, fresh.ModeColors);
    EXPECT_NE(programState().ModeColors[0], 0u);
}
