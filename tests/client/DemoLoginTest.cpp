// Who gets into a demo server directory, as the README tells: every demo
// user by user ID with an empty password, ADMIN as the site's administrator.

#include "client/app/LoginLogic.h"
#include "client/app/WorkData.h"
#include "data/settings/Globals.h"
#include "data/settings/ProgramState.h"
#include "tests/support/ClientFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(DemoLogin, DemoUsersLogInWithAnEmptyPassword)
{
    kest::test::ClientFixture client(3);
    client.start();
    clientState().WorkData = std::make_unique<TWorkData>();
    struct Case {
        const char* name;
        QString user, password;
        bool in;
        QString group;
    } cases[] = {
        {"the administrator", "ADMIN", "", true, "System"},
        {"the administrator typed in lower case", "admin", "", true, "System"},
        {"a user", "AHARRIS", "", true, "User"},
        {"a guest", "GMORI", "", true, "Guest"},
        {"a password where there is none", "ADMIN", "secret", false, ""},
        {"nobody of that name", "NOBODY", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        programState().LoginInfo.LoggedIn = false;
        LoginLogic logic;
        logic.InitDialog();
        QString user = c.user;
        EXPECT_EQ(logic.Submit(user, c.password) == LoginLogic::LoggedIn, c.in);
        if (c.in) {
            EXPECT_EQ(programState().LoginInfo.UserID, c.user.toUpper());
            EXPECT_EQ(programState().Permissions.GroupName(), c.group);
        }
    }
    clientState().WorkData.reset();
}

} // namespace
