// Each piece of program-wide state lives with its owner (the data layer's
// program state, the client's state, the controls' choices, the widget
// routines' and the notification routines' state), and each owner's reset
// is registered with the program's seam reset: after it, every member is as
// a program starts, so no test case leaves a value to the next.

#include "client/app/ClientState.h"
#include "controls/bars/ControlChoices.h"
#include "data/gui/GuiState.h"
#include "data/gui/TraceForm.h"
#include "data/routines/NotifyState.h"
#include "data/routines/QuorNotify.h"
#include "data/settings/ProgramState.h"
#include "platform/db/Database.h"
#include "platform/sys/Seams.h"

#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace kest::test {
namespace {

TEST(StateOwners, EachOwnersResetPutsItsMembersBack)
{
    QWidget window;
    TTraceForm trace;
    TQuorNotifications rules;
    const TControlChoices fresh;
    struct Case {
        const char* member;
        std::function<void()> change;
        std::function<bool()> asAtStart;
    };
    const Case cases[] = {
        {"program state: server directory", [] { programState().ServerDir = QStringLiteral("/srv/kest"); },
         [] { return programState().ServerDir.isEmpty(); }},
        {"program state: log-in", [] { programState().LoginInfo.LoggedIn = true; },
         [] { return !programState().LoginInfo.LoggedIn; }},
        {"client: halt stage", [] { clientState().HaltStage = 5; }, [] { return clientState().HaltStage == 0; }},
        {"client: mail switch", [] { clientState().MailEnabled = false; }, [] { return clientState().MailEnabled; }},
        {"client: print templates", [] { clientState().PrintTemplateDir = QStringLiteral("/srv/kest/Template/Print"); },
         [] { return clientState().PrintTemplateDir.isEmpty(); }},
        {"client: main database", [] { clientState().MainDatabase = std::make_unique<TDatabase>(); },
         [] { return !clientState().MainDatabase; }},
        {"client: lookup snapshot", [] { clientState().LookupSnapshot = {QStringLiteral("Priority=High")}; },
         [] { return clientState().LookupSnapshot.isEmpty(); }},
        {"client: main window", [&] { clientState().PevForm = &window; }, [] { return !clientState().PevForm; }},
        {"client: welcome at start-up", [] { clientState().IntroAtStartup = false; },
         [] { return clientState().IntroAtStartup; }},
        {"controls: long hints", [] { controlChoices().LongHints = false; }, [] { return controlChoices().LongHints; }},
        {"controls: mode colours", [] { controlChoices().ModeColors.fill(0); },
         [&] { return controlChoices().ModeColors == fresh.ModeColors; }},
        {"controls: status colours", [] { controlChoices().StatusModeColors.fill(0); },
         [&] { return controlChoices().StatusModeColors == fresh.StatusModeColors; }},
        {"widget routines: trace window", [&] { guiState().TraceForm = &trace; },
         [] { return guiState().TraceForm == nullptr; }},
        {"notifications: the session's rules", [&] { notifyState().Notifications = &rules; },
         [] { return notifyState().Notifications == nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        c.change();
        ASSERT_FALSE(c.asAtStart());
        resetSeams();
        EXPECT_TRUE(c.asAtStart());
    }
}

bool closerSawDatabase = false;

// The objects that read the databases (the lookup cache, the field rules)
// go while the client's databases are still open.
TEST(StateOwners, ClosersRunWhileTheClientsDatabasesAreOpen)
{
    clientState().MainDatabase = std::make_unique<TDatabase>();
    closerSawDatabase = false;
    addProgramStateCloser([] { closerSawDatabase = closerSawDatabase || clientState().MainDatabase != nullptr; });

    resetSeams();

    EXPECT_TRUE(closerSawDatabase);
    EXPECT_FALSE(clientState().MainDatabase);
}

} // namespace
} // namespace kest::test
