// The main of the test binaries that link widgets: a headless QApplication
// and, besides the core's strict seams, the strict dialog runner.

#include "ScriptedDialogs.h"
#include "TestRun.h"

#include "platform/sys/TimeZone.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    kest::settleTimeZone();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    kest::test::prepareTestRun(&kest::test::installStrictDialogRunner);
    return RUN_ALL_TESTS();
}
