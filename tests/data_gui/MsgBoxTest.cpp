/*
 * Checks how ShowMsgBox turns a message kind and a button set into an icon, buttons and an answer
 * number, and how TraceLine writes to the trace window. ScriptedBoxes stands in for the real
 * message box: it supplies the answer and records what was shown. The trace tests share the global
 * guiState().TraceForm, so the test that creates the window also deletes it and checks that the
 * trace sink is gone.
 */
#include "data/services/MsgBox.h"
#include "data/gui/TraceForm.h"
#include "tests/support/TestSeams.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

using kest::BoxButtons;
using kest::BoxIcon;

TEST(ShowMsgBox, KindPicksTheIcon)
{
    // The last two kinds, 7 and -1, lie outside the named ones and must give a box without an
    // icon.
    const struct { int kind; BoxIcon icon; } cases[] = {
        {mtWarning, BoxIcon::Exclamation}, {mtError, BoxIcon::Stop}, {mtInformation, BoxIcon::Information},
        {mtConfirmation, BoxIcon::Question}, {mtCustom, BoxIcon::Exclamation}, {7, BoxIcon::None}, {-1, BoxIcon::None},
    };
    kest::test::ScriptedBoxes boxes;
    for (const auto& c : cases) {
        ShowMsgBox("t", "x", c.kind, 0, mbOK);
        EXPECT_EQ(boxes.shown().last().icon, c.icon) << c.kind;
        EXPECT_TRUE(boxes.shown().last().topmost);
    }
}

TEST(ShowMsgBox, ButtonSetPicksTheButtons)
{
    // Yes with Cancel gives YesNoCancel; Yes or No without Cancel gives YesNo; Cancel without Yes
    // gives OkCancel, even beside No; the rest fall back to Ok. mbHelp does not change that
    // choice, it just adds the help button.
    const struct { TMsgDlgButtons set; BoxButtons buttons; bool help; } cases[] = {
        {mbYes | mbNo, BoxButtons::YesNo, false},
        {mbYes, BoxButtons::YesNo, false},
        {mbNo, BoxButtons::YesNo, false},
        {mbYes | mbCancel, BoxButtons::YesNoCancel, false},
        {mbYes | mbNo | mbCancel, BoxButtons::YesNoCancel, false},
        {mbNo | mbCancel, BoxButtons::OkCancel, false},
        {mbOK | mbCancel, BoxButtons::OkCancel, false},
        {mbCancel, BoxButtons::OkCancel, false},
        {mbOK, BoxButtons::Ok, false},
        {0, BoxButtons::Ok, false},
        {mbAbort | mbRetry, BoxButtons::Ok, false},
        {mbOK | mbHelp, BoxButtons::Ok, true},
        {mbYes | mbNo | mbHelp, BoxButtons::YesNo, true},
    };
    kest::test::ScriptedBoxes boxes;
    for (const auto& c : cases) {
        ShowMsgBox("t", "x", mtError, 0, c.set);
        EXPECT_EQ(boxes.shown().last().buttons, c.buttons) << c.set;
        EXPECT_EQ(boxes.shown().last().helpButton, c.help) << c.set;
    }
}

TEST(ShowMsgBox, ReturnsTheAnswerNumbers)
{
    kest::test::ScriptedBoxes boxes;
    for (int answer : {1, 2, 3, 4, 5, 6, 7}) {
        boxes.answer(answer);
        EXPECT_EQ(ShowMsgBox("t", "x", mtConfirmation, 0, mbYes | mbNo), answer);
    }
    // Answers outside 1 to 7 come back as 0.
    for (int other : {0, 8, 11, -1}) {
        boxes.answer(other);
        EXPECT_EQ(ShowMsgBox("t", "x", mtConfirmation, 0, mbYes | mbNo), 0) << other;
    }
    EXPECT_EQ(boxes.shown().last().caption, "t");
    EXPECT_EQ(boxes.shown().last().text, "x");
}

TEST(TraceLine, WithoutTraceWindowDoesNothing)
{
    EXPECT_FALSE(kest::hasTraceSink());
    TraceLine("Topic", "nothing happens");
}

TEST(TraceLine, LinesLineUpAtTheTabStops)
{
    // A fixed clock makes the time stamps predictable: 09:05:07, then 09:05:08 after one second.
    kest::test::FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7)));
    auto* form = new TTraceForm;
    guiState().TraceForm = form;
    EXPECT_EQ(form->windowTitle(), "Trace");
    EXPECT_EQ(form->size(), QSize(630, 337));
    EXPECT_EQ(form->pos(), QPoint(0, 0));
    form->show();

    TraceLine("Open", "Log");
    clock.advanceSeconds(1);
    TraceLine("Longer topic", "x");
    const QStringList lines = form->Memo->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 2);
    // Compares the end of the line, so whatever stands before the time is left open.
    EXPECT_TRUE(lines[0].endsWith("09:05:07\tOpen\tLog")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith("09:05:08\tLonger topic\tx")) << lines[1].toStdString();

    // The text after each tab starts at the same x on both lines.
    const QList<qreal> stops = form->TabStops();
    ASSERT_EQ(stops.size(), 2);
    EXPECT_LT(stops[0], stops[1]);
    QList<QList<qreal>> starts;
    for (QTextBlock block = form->Memo->document()->begin(); block.isValid(); block = block.next()) {
        QList<qreal> xs;
        qsizetype at = -1;
        // Starting at -1 makes the first search begin at 0; at + 1 is then the character behind
        // the tab found, and the next search starts there.
        while ((at = block.text().indexOf('\t', at + 1)) >= 0) {
            xs.append(block.layout()->lineAt(0).cursorToX(int(at + 1)));
        }
        starts.append(xs);
    }
    ASSERT_EQ(starts.size(), 2);
    EXPECT_EQ(starts[0], starts[1]);

    delete form;
    // Deleting the window must clear the global pointer, or the TraceLine call below would write
    // to a dead form.
    EXPECT_EQ(guiState().TraceForm, nullptr);
    EXPECT_FALSE(kest::hasTraceSink());
    TraceLine("After", "the window is gone");
}
