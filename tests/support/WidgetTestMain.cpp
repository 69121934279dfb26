// The main of the test binaries that link widgets: a headless QApplication
// and, besides the core's strict seams, the strict dialog runner.

#include "ScriptedDialogs.h"
#include "ChildProcess.h"
#include "TestRun.h"

#include "platform/sys/TimeZone.h"

#include <QApplication>
#include <QCursor>
#include <gtest/gtest.h>

namespace {

// Each case starts with the pointer away from where its windows appear: a
// move to the point where the last case left the pointer would bring no
// move event, as the pointer did not move.
void widgetCaseSetup()
{
    kest::test::installStrictDialogRunner();
    QCursor::setPos(QPoint(-100, -100));
}

} // namespace

int main(int argc, char** argv)
{
    // Started as a test's child process: run that child and nothing else.
    const auto headless = [](int& argc, char** argv) -> std::unique_ptr<QCoreApplication> {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QApplication>(argc, argv);
    };
    if (const std::optional<int> code = kest::test::runChildIfAsked(argc, argv, headless)) {
        return *code;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    kest::settleTimeZone();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    kest::test::prepareTestRun(&widgetCaseSetup);
    return RUN_ALL_TESTS();
}
