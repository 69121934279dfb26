// The main of the engine's and the data layer's test binaries: their
// libraries link no widgets, and neither does this main.

#include "ChildProcess.h"
#include "TestRun.h"

#include "platform/sys/TimeZone.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Started as a test's child process: run that child and nothing else.
    if (const std::optional<int> code = kest::test::runChildIfAsked(argc, argv)) {
        return *code;
    }
    kest::settleTimeZone();
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    kest::test::prepareTestRun();
    return RUN_ALL_TESTS();
}
