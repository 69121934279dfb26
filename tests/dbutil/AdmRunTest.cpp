// The run framework: the run log's lines, what is shown in a box and what
// only logged, Cancel, and the outcome an unattended program ends with.

#include "dbutil/AdmRun.h"
#include "tests/support/TestSeams.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
// Drives a TAdmRun by hand, from BeginRun through messages, questions and Cancel to FinishRun, and
// checks where a run leaves its result: the log file, the message boxes and the exit code.
// ScriptedBoxes records the boxes and supplies the user's answers, so it has to exist before the
// run can show one. logLines reads the log back and insists that the last line is terminated too;
// that final line end is cut before splitting, or an empty extra line would be counted.
QStringList logLines(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.endsWith("\r\n"));
    text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}
// The order is aborted, failed, completed; FinishRun shows the one that matches the outcome.
const TRunTexts kTexts{"Backup Aborted", "Backup Failed", "Backup Completed"};
} // namespace

TEST(AdmRun, WritesSeparatorStampedLinesAndTheOutcome)
{
    kest::test::FakeClock clock(QDateTime(QDate(2026, 12, 16), QTime(23, 5, 9)));
    kest::test::ScriptedBoxes boxes;
    kest::test::TempFolder folder;
    TAdmRun run;
    run.runLog().setPath(folder.file("Database.log"));
    QList<bool> enabled;
    // Records the calls in order: controls go off once at BeginRun and on once at FinishRun.
    run.enableRunControls = [&](bool on) { enabled.append(on); };
    run.BeginRun(QStringLiteral("Starting Backup "));
    EXPECT_TRUE(run.busy());
    // The short text is for display and the longer one for the log. With lkLogOnly no box may
    // appear, which the count of one box below depends on.
    run.LogMessage(QStringLiteral("Saving"), QStringLiteral("Saving Req"), lkLogOnly, true);
    EXPECT_EQ(run.FinishRun(kTexts, false), TRunOutcome::Completed);
    EXPECT_EQ(enabled, (QList<bool>{false, true}));
    EXPECT_EQ(run.exitCode(), 0);
    // One box: the completed text, as information.
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, "Backup Completed");
    EXPECT_EQ(boxes.shown()[0].icon, kest::BoxIcon::Information);

    // A second run appends to the same file.
    run.BeginRun(QStringLiteral("Starting Backup "));
    run.FinishRun(kTexts, false);
    const QStringList lines = logLines(folder.file("Database.log"));
    // The first run leaves four lines (separator, start, saving, outcome) and the second three, as
    // it saves nothing: 4 + 3 = 7. A log overwritten by the second run would hold just 3.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QString(80, u'-'));
    const QString stamp = TRunLog::RunLogTimeStamp(clock.now());
    EXPECT_EQ(stamp.size(), 25);
    EXPECT_EQ(lines[1], stamp + "Starting Backup ");
    EXPECT_EQ(lines[2], stamp + "Saving Req");
    EXPECT_EQ(lines[3], "Backup Completed");
    EXPECT_EQ(lines[4], QString(80, u'-'));
}

TEST(AdmRun, UnattendedRunsNeverShowABoxAndEndWithFailure)
{
    kest::test::ScriptedBoxes boxes;
    struct Case {
        const char* name;
        bool haltOnError;
        bool stopAsked;   // AskContinue's answer unattended
    };
    // Unattended, AskContinue answers from the stop-on-error setting instead of asking: off means
    // go on, on means stop. The outcome is Failed either way, because markFailed was called.
    for (const Case& c : {Case{"goes on", false, false}, Case{"stop on error", true, true}}) {
        TAdmRun run;
        run.setUnattended(true);
        run.setHaltOnError(c.haltOnError);
        run.BeginRun(QStringLiteral("Starting Backup "));
        run.LogMessage(QStringLiteral("Cannot Create Directory"), QStringLiteral("Cannot Create Directory:\r/x"), lkError, true);
        run.markFailed();
        EXPECT_EQ(run.AskContinue(QStringLiteral("Backup"), QStringLiteral("disk full"), QStringLiteral("/db/Req")), c.stopAsked) << c.name;
        EXPECT_EQ(run.FinishRun(kTexts, false), TRunOutcome::Failed) << c.name;
        EXPECT_EQ(run.exitCode(), 1) << c.name;
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST(AdmRun, AskContinueTextAndCancel)
{
    kest::test::ScriptedBoxes boxes;
    // Answers are used in order. Cancel goes to the AskContinue question, where it means stop, and
    // Ok to the box FinishRun shows.
    boxes.answer(kest::IdCancel).answer(kest::IdOk);
    TAdmRun run;
    EXPECT_TRUE(run.CancelButtonClick()); // idle: the program ends
    run.BeginRun(QStringLiteral("Starting Backup "));
    EXPECT_TRUE(run.AskContinue(QStringLiteral("Backup"), QStringLiteral("disk full"), QStringLiteral("/db/Req")));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "Cannot Backup");
    EXPECT_EQ(boxes.shown()[0].text, "disk full\r\nCannot Backup table: /db/Req\r\n\r\nBackup incomplete.");
    EXPECT_EQ(boxes.shown()[0].buttons, kest::BoxButtons::OkCancel);
    // Cancel during the run stops it after the current table: aborted.
    EXPECT_FALSE(run.CancelButtonClick());
    // The button goes off after the first click, and code that polls cancelEnabled sees the
    // request that way.
    EXPECT_FALSE(run.cancelEnabled());
    EXPECT_EQ(run.FinishRun(kTexts, false), TRunOutcome::Aborted);
    EXPECT_EQ(boxes.shown().back().text, "Backup Aborted");
    EXPECT_EQ(run.exitCode(), 1);
}

TEST(AdmRun, UnwritableLogIsReportedOnceAndTheRunGoesOn)
{
    kest::test::ScriptedBoxes boxes;
    kest::test::TempFolder folder;
    TAdmRun run;
    // The parent folders do not exist, so the file cannot be created.
    run.runLog().setPath(folder.file("no/such/folder/Database.log"));
    run.BeginRun(QStringLiteral("Starting Backup "));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "Cannot Open Log");
    // Clearing the path is what keeps later lines from failing and being reported again.
    EXPECT_TRUE(run.runLog().path().isEmpty());
    EXPECT_EQ(run.FinishRun(kTexts, false), TRunOutcome::Completed);
}
