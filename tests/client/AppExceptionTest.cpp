// Exceptions at the edge of the event loop: database errors by their
// engine code, others in a box; before start-up completes every one ends
// the program; none passes into the event loop.

#include "client/app/AppException.h"
#include "client/app/ReleaseOnClose.h"
#include "client/app/SettingsOnClose.h"
#include "client/app/ShellState.h"

#include "data/settings/Globals.h"
#include "data/settings/ProgramState.h"
#include "platform/db/DBErrors.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/IniFile.h"
#include "tests/support/TestSeams.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using kest::test::ExpectHalt;
using kest::test::HaltRequested;
using kest::test::ScriptedBoxes;
namespace errc = kest::db::errc;

struct ExceptionCase {
    const char* name;
    std::function<void()> thrower;
    bool startupComplete;
    QStringList captions;   // the boxes, in order
    int haltCode;           // -1: the program carries on
    bool refreshesDetail;
};

const QString Title = QStringLiteral("Quorvin Kest");   // the application's title
const QString Closing = Title + " Closing";

class AppExceptionRoute : public ::testing::TestWithParam<ExceptionCase> {
protected:
    void SetUp() override { programState().AppInfo.Title = Title; }
    void TearDown() override
    {
        programState().AppInfo.Title.clear();
        clientState().StartupComplete = false;
    }
};

TEST_P(AppExceptionRoute, BoxesHaltAndDetailRefresh)
{
    const ExceptionCase& c = GetParam();
    clientState().StartupComplete = c.startupComplete;
    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(kest::IdNo);
    ExpectHalt halt;
    bool lowered = false;
    bool refreshed = false;
    kest::shell::ExceptionHooks hooks;
    hooks.LowerShell = [&] { lowered = true; };
    hooks.RefreshDetail = [&] {
        refreshed = true;
        throw std::runtime_error("a failing refresh is not reported");
    };
    std::exception_ptr error;
    try {
        c.thrower();
    } catch (...) {
        error = std::current_exception();
    }
    int haltCode = -1;
    try {
        kest::shell::HandleAppException(error, hooks);
    } catch (const HaltRequested& h) {
        haltCode = h.exitCode;
    }
    QStringList captions;
    for (const auto& box : boxes.shown()) {
        captions << box.caption;
    }
    EXPECT_EQ(captions, c.captions);
    EXPECT_EQ(haltCode, c.haltCode);
    EXPECT_EQ(refreshed, c.refreshesDetail);
    EXPECT_TRUE(lowered) << "the shell stays on top of the boxes";
}

INSTANTIATE_TEST_SUITE_P(
    Client, AppExceptionRoute,
    ::testing::Values(
        ExceptionCase{"FatalEngineErrorEnds", [] { throw EDBEngineError(errc::FatalEngine, "engine gone"); }, true,
                      {"Database Engine Error"}, 1, false},
        ExceptionCase{"DeletedRecordRefreshesDetail",
                      [] { throw EDBEngineError(errc::RecordDeleted, "Record/Key deleted."); }, true,
                      {"Record Deleted"}, -1, true},
        ExceptionCase{"DeletedByOtherUser",
                      [] { throw EDBEngineError(errc::DeletedByOtherUser, "deleted by another user"); }, true,
                      {"Record Deleted"}, -1, true},
        ExceptionCase{"OutOfDateIndexesOfferRepairThenShow",
                      [] { throw EDBEngineError(errc::IndexOutOfDate, "Index is out of date."); }, true,
                      {"Cannot Open Database", Title}, -1, false},
        ExceptionCase{"OtherEngineErrorShown", [] { throw EDBEngineError(errc::KeyViolation, "Key violation."); },
                      true, {Title}, -1, false},
        ExceptionCase{"PlainExceptionShown", [] { throw Exception("Something failed."); }, true, {Title}, -1, false},
        ExceptionCase{"StandardExceptionShown", [] { throw std::runtime_error("bad"); }, true, {Title}, -1, false},
        ExceptionCase{"AbortIsSilent", [] { Abort(); }, true, {}, -1, false},
        ExceptionCase{"BeforeStartupEveryErrorEnds", [] { throw Exception("Something failed."); }, false,
                      {Title, Closing}, 1, false},
        ExceptionCase{"BeforeStartupDeletedRecordEnds",
                      [] { throw EDBEngineError(errc::RecordDeleted, "Record/Key deleted."); }, false,
                      {"Record Deleted", Closing}, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The closing message's text, with its two leading blanks.
TEST(AppException, CannotContinueText)
{
    ScriptedBoxes boxes;
    ExpectHalt halt;
    EXPECT_THROW(kest::shell::HandleAppException(std::make_exception_ptr(Exception("x")), {}), HaltRequested);
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[1].text, "  The program cannot continue.");
}

// What the application's notify does with an event handler's exception:
// handed to the hook, never passed on; a halt passes (the program ends).
TEST(AppException, EventDeliveryNeverLetsAnExceptionThrough)
{
    std::exception_ptr seen;
    const auto hook = [&](std::exception_ptr e) { seen = e; };
    EXPECT_TRUE(kest::shell::deliverGuarded([] { return true; }, hook));
    EXPECT_FALSE(seen);
    EXPECT_FALSE(kest::shell::deliverGuarded([]() -> bool { throw Exception("in a handler"); }, hook));
    ASSERT_TRUE(seen);
    EXPECT_THROW(std::rethrow_exception(seen), Exception);
    EXPECT_THROW(kest::shell::deliverGuarded([]() -> bool { throw HaltRequested(0); }, hook), HaltRequested);
}

// A settings file that cannot be written is reported once: the box the
// exception handler showed for it leaves the windows' writes on the way
// out quiet, which otherwise report the first failure themselves.
TEST(AppException, ASettingsFileThatCannotBeWrittenIsReportedOnce)
{
    const auto failingWrite = [] { throw kest::EIniError(QStringLiteral("Cannot write the settings file")); };
    for (const bool handledFirst : {false, true}) {
        SCOPED_TRACE(handledFirst ? "after the handler's box" : "alone");
        resetProgramState();
        clientState().StartupComplete = true;
        ScriptedBoxes boxes;
        if (handledFirst) {
            kest::shell::HandleAppException(std::make_exception_ptr(kest::EIniError(QStringLiteral("x"))), {});
        }
        WriteSettingsOnClose(failingWrite);
        WriteSettingsOnClose(failingWrite);
        EXPECT_EQ(boxes.shown().size(), 1);
        clientState().StartupComplete = false;
    }
}

// What a window lets go of on its way out after the server went away: every
// step runs although the ones before it failed, nothing leaves the call,
// and only the run's first failure reaches the user, naming its cause.
TEST(AppException, ReleasingOnCloseRunsEveryStepAndReportsTheFirstFailureOnce)
{
    resetProgramState();
    ScriptedBoxes boxes;
    QStringList ran;
    const auto lost = [&ran](const QString& step) {
        ran << step;
        throw EDBEngineError(kest::db::errc::EngineError, QStringLiteral("server closed the connection"));
    };
    ReleaseOnClose({[&] { lost(QStringLiteral("cursor")); }, [&] { ran << QStringLiteral("settings"); },
                    [&] { lost(QStringLiteral("result table")); }});
    ReleaseOnClose({[&] { lost(QStringLiteral("another window")); }, [] { throw 42; }});
    EXPECT_EQ(ran, QStringList({"cursor", "settings", "result table", "another window"}));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QLatin1String("server closed the connection")));
    // The next run reports again.
    resetProgramState();
    ReleaseOnClose({[] { throw std::runtime_error("gone"); }});
    EXPECT_EQ(boxes.shown().size(), 2);
}

} // namespace
