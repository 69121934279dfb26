// Lines from below the trace window (a database driver's statement that
// got no answer) reach the window while it exists, and nowhere after.

#include "data/services/MsgBox.h"
#include "platform/sys/TraceHook.h"

#include <QStringList>
#include <gtest/gtest.h>

TEST(TraceHook, DriverLinesFollowTheTraceWindow)
{
    QStringList lines;
    kest::setTraceSink([&lines](const QString& line) { lines.append(line.section(u'\t', 1)); });
    kest::traceHook(QStringLiteral("No Answer"), QStringLiteral("SELECT 1"));
    kest::setTraceSink(nullptr);
    kest::traceHook(QStringLiteral("No Answer"), QStringLiteral("SELECT 2"));
    EXPECT_EQ(lines, QStringList{QStringLiteral("No Answer\tSELECT 1")});
}
