// The system's own error and confirmation boxes: what each shows, how it
// sizes itself to its text, what it answers, and the plain box it falls
// back to.

#include "controls/bars/DlgButtonPanel.h"
#include "controls/dialogs/ErrorForm.h"
#include "data/routines/FieldRoutines.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using kest::test::ScriptedBoxes;
using kest::test::ScriptedDialogs;

// Runs the error and confirmation boxes without a user. A test queues one function for each dialog
// it expects; when ShowErrorBox or ShowConfirmBox opens the dialog, that function receives it,
// inspects or clicks it and returns the result that ends it. The test then checks the answer and
// the check box state handed back. Functions have to be queued before the call, in the order the
// dialogs will open. Sizes and pictures are copied into local variables inside the function and
// compared later. Plain message boxes are recorded by ScriptedBoxes in the same spirit.
TErrorForm& formOf(QDialog& d)
{
    auto* form = qobject_cast<TErrorForm*>(&d);
    if (!form) {
        // An ASSERT cannot be used here, since those macros need a function that returns void.
        throw std::logic_error("not the error form");
    }
    return *form;
}

// Null counts as not shown, so a test can ask about a control that a box never creates. isHidden
// looks at the widget's own state, whereas isVisible would also depend on its parents being on
// screen.
bool shown(const QWidget* w)
{
    return w && !w->isHidden();
}

// Finds the button by its object name, which must exist in the dialog, and returns the result the
// click has set, ready to be handed back by a script.
int click(QDialog& d, const char* button)
{
    QTest::mouseClick(d.findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
    return d.result();
}

TEST(ErrorBox, ShowsOKAndHelpAt440Wide)
{
    ScriptedDialogs dialogs;
    dialogs.then([](QDialog& d) {
        TErrorForm& f = formOf(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Cannot Create Crosstab"));
        EXPECT_EQ(f.Message(), QStringLiteral("Too many columns."));
        EXPECT_EQ(f.HelpContext(), 644);
        EXPECT_EQ(f.width(), 440);
        EXPECT_TRUE(shown(f.OKButton));
        EXPECT_EQ(f.OKButton->text(), QStringLiteral("OK"));
        EXPECT_TRUE(shown(f.HelpButton));
        EXPECT_TRUE(shown(f.ErrorImage));
        EXPECT_FALSE(shown(f.ConfirmImage));
        // These controls must not exist at all in an error box, not just be hidden, so they are
        // searched for among the children.
        EXPECT_EQ(f.findChild<QPushButton*>(QStringLiteral("NoButton")), nullptr);
        EXPECT_EQ(f.findChild<QPushButton*>(QStringLiteral("CancelButton")), nullptr);
        EXPECT_EQ(f.findChild<QCheckBox*>(), nullptr);
        // Two buttons of 95 with 12 between, centred in 440.
        EXPECT_EQ(f.OKButton->x(), (440 - 202) / 2);
        // The pair takes 95 + 12 + 95 = 202, which puts OK at 119 and Help 107 further on, at 226.
        EXPECT_EQ(f.HelpButton->x(), (440 - 202) / 2 + 107);
        // Esc closes it as OK does.
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    });
    ShowErrorBox(TCrosstabFailure{QStringLiteral("Cannot Create Crosstab"), QStringLiteral("Too many columns."), 644});
    // The expectations above sit inside the script and would pass unnoticed if no dialog had
    // opened; the count rules that out.
    EXPECT_EQ(dialogs.shownCount(), 1);
}

TEST(ConfirmBox, WidthButtonsAndCheckBoxFollowTheArguments)
{
    struct Row {
        const char* name;
        int helpContext;
        QString checkCaption;
        // Only a help context widens the box, from 380 to 440; the check box adds height instead.
        int width;
    } rows[] = {
        {"plain", 0, QString(), 380},
        {"with a check box", 0, QStringLiteral("Confirm Each Replacement"), 380},
        {"with help", 12, QString(), 440},
    };
    QList<int> heights;
    for (const Row& r : rows) {
        ScriptedDialogs dialogs;
        dialogs.then([&](QDialog& d) {
            TErrorForm& f = formOf(d);
            EXPECT_EQ(f.width(), r.width) << r.name;
            heights.append(f.height());
            EXPECT_TRUE(shown(f.ConfirmImage)) << r.name;
            EXPECT_EQ(f.ErrorImage, nullptr) << r.name;
            EXPECT_TRUE(shown(f.OKButton) && shown(f.NoButton) && shown(f.CancelButton)) << r.name;
            EXPECT_EQ(shown(f.HelpButton), r.helpContext != 0) << r.name;
            EXPECT_EQ(shown(f.ConfirmCheck), !r.checkCaption.isEmpty()) << r.name;
            if (shown(f.ConfirmCheck)) {
                EXPECT_EQ(f.ConfirmCheck->text(), r.checkCaption);
                // QRect's bottom is the last row inside the rectangle, so 1 is added to get the
                // edge before the gap of 8.
                EXPECT_EQ(f.ConfirmCheck->geometry().bottom() + 1 + 8, f.DlgButtonPanel->y())
                    << "8 pixels above the buttons";
                EXPECT_GT(f.ConfirmCheck->y(), f.TextRect().bottom());
            }
            // The button row ends exactly at the form's lower edge, whatever stands above it.
            EXPECT_EQ(f.DlgButtonPanel->geometry().bottom() + 1, f.height()) << r.name;
            return click(d, "NoButton");
        });
        bool checked = false;
        EXPECT_EQ(ShowConfirmBox(QStringLiteral("Confirm Replace"), QStringLiteral("Replace it?"), QString(), QString(),
                                 r.checkCaption, 0, checked, r.helpContext),
                  kest::IdNo)
            << r.name;
    }
    // The heights are in the order of the rows; the indexes below need all three scripts to have
    // run.
    ASSERT_EQ(heights.size(), 3);
    EXPECT_EQ(heights[1], heights[0] + 17 + 10) << "the check box adds its height and 10";
    // The short question takes the same height at either width, so the Help button alone must not
    // change it.
    EXPECT_EQ(heights[2], heights[0]);
}

TEST(ConfirmBox, AnswersAndTheCheckBoxState)
{
    struct Row {
        const char* name;
        std::function<int(QDialog&)> act;
        int answer;
        // The state expected back. It is handed back with No and Cancel too, not just with Yes.
        bool checked;
    } rows[] = {
        {"Yes", [](QDialog& d) { return click(d, "OKButton"); }, kest::IdYes, true},
        {"No", [](QDialog& d) { return click(d, "NoButton"); }, kest::IdNo, true},
        {"Cancel", [](QDialog& d) { return click(d, "CancelButton"); }, kest::IdCancel, true},
        {"Esc answers Cancel",
         [](QDialog& d) {
             QTest::keyClick(&d, Qt::Key_Escape);
             return d.result();
         },
         kest::IdCancel, true},
        {"check box cleared, then Yes",
         [](QDialog& d) {
             // A check box reacts only on its mark and caption, and the middle of a wide one may
             // lie outside both; this point is on the mark at its left end.
             QTest::mouseClick(d.findChild<QCheckBox*>(), Qt::LeftButton, {}, QPoint(5, 8));
             return click(d, "OKButton");
         },
         kest::IdYes, false},
    };
    for (const Row& r : rows) {
        ScriptedDialogs dialogs;
        dialogs.then([&](QDialog& d) {
            EXPECT_TRUE(d.findChild<QCheckBox*>()->isChecked()) << "starts as Checked";
            return r.act(d);
        });
        // Goes in as the starting state and comes back as the final one, so it is set anew for
        // each row.
        bool checked = true;
        EXPECT_EQ(ShowConfirmBox(QStringLiteral("Confirm"), QStringLiteral("Go on?"), QString(), QString(),
                                 QStringLiteral("Ask again"), 0, checked, 0),
                  r.answer)
            << r.name;
        EXPECT_EQ(checked, r.checked) << r.name;
    }
}

TEST(ConfirmBox, ButtonCaptions)
{
    ScriptedDialogs dialogs;
    dialogs
        .then([](QDialog& d) {
            EXPECT_EQ(formOf(d).OKButton->text(), QStringLiteral("Yes"));
            EXPECT_EQ(formOf(d).NoButton->text(), QStringLiteral("No"));
            return click(d, "OKButton");
        })
        .then([](QDialog& d) {
            EXPECT_EQ(formOf(d).OKButton->text(), QStringLiteral("Replace"));
            EXPECT_EQ(formOf(d).NoButton->text(), QStringLiteral("Skip"));
            return click(d, "OKButton");
        });
    bool checked = false;
    // Empty captions give the defaults Yes and No, which the first script expects; the second call
    // passes its own.
    ShowConfirmBox(QStringLiteral("Confirm"), QStringLiteral("Go on?"), QString(), QString(), QString(), 0, checked, 0);
    ShowConfirmBox(QStringLiteral("Confirm"), QStringLiteral("Go on?"), QStringLiteral("Replace"),
                   QStringLiteral("Skip"), QString(), 0, checked, 0);
    EXPECT_EQ(dialogs.shownCount(), 2);
}

TEST(ConfirmBox, LongTextWrapsInsideTheIndentedRectangle)
{
    // Combines what the drawing has to cope with: a blank line made by two breaks, tabs, ordinary
    // words to wrap, and 137 letters in a row with no place to break.
    const QString longText =
        QStringLiteral("Found in record 1044.\r\n\r\nReplace Description 'the printer on the "
                       "third floor jams whenever somebody prints labels' with 'BLANK'?\tand\tmore "
                       "words to make this run over several lines of the box, and a value quoted whole: '")
        + QString(137, u'x') + QStringLiteral("'");
    QImage picture;
    QRect textRect;
    QList<int> heights;
    ScriptedDialogs dialogs;
    for (int i = 0; i < 2; ++i) {
        // The same script serves both calls. The heights are collected, while the rectangle and
        // the picture are overwritten and so belong to the long text afterwards.
        dialogs.then([&](QDialog& d) {
            TErrorForm& f = formOf(d);
            heights.append(f.height());
            textRect = f.TextRect();
            picture = f.grab().toImage();
            return click(d, "OKButton");
        });
    }
    bool checked = false;
    ShowConfirmBox(QStringLiteral("Confirm"), QStringLiteral("Short."), QString(), QString(), QString(), 0, checked, 0);
    ShowConfirmBox(QStringLiteral("Confirm"), longText, QString(), QString(), QString(), 0, checked, 0);

    ASSERT_EQ(heights.size(), 2);
    const int lineHeight = QFontMetrics(QFont(QStringLiteral("Liberation Sans"))).lineSpacing();
    // Asks for at least one and a half lines of growth; with a line height of 16 that is 24
    // pixels.
    EXPECT_GE(heights[1] - heights[0], 3 * lineHeight / 2) << "the box grows with the text";
    EXPECT_EQ(textRect.left(), 60);
    // The text has the columns from 60 up to but not including 370, a width of 310.
    EXPECT_EQ(textRect.right() + 1, 380 - 10);
    EXPECT_GT(textRect.height(), 4 * lineHeight) << "two line breaks and wrapped lines";
    EXPECT_GE(textRect.height(), 8 * lineHeight) << "the quoted value wraps whole, its end shown";

    // Ink only inside the rectangle's columns.
    auto dark = [&](int x0, int x1) {
        int n = 0;
        for (int y = textRect.top(); y <= textRect.bottom(); ++y) {
            for (int x = x0; x < x1; ++x) {
                // Counts pixels darker than 100 of 255 in the columns from x0 up to but not
                // including x1, over the rows of the text. Positions in the form are used directly
                // as pixels, which needs a device pixel ratio of 1.
                n += qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
            }
        }
        return n;
    };
    // Shows first that text was drawn at all; without that the two zero counts for the strips
    // beside it would mean nothing.
    EXPECT_GT(dark(60, 370), 0);
    EXPECT_EQ(dark(370, 380), 0);
    EXPECT_EQ(dark(44, 60), 0);
}

TEST(ConfirmBox, EveryLineBreakTheProgramWritesBreaksTheLine)
{
    // Messages break lines with CR LF, LF or a lone CR; each is one break,
    // never a blank drawn inside one long line.
    const QStringList texts = {QStringLiteral("Found in record 14.\n\nReplace Status?"),
                               QStringLiteral("Found in record 14.\r\rReplace Status?"),
                               QStringLiteral("Found in record 14.\r\n\r\nReplace Status?")};
    QList<int> heights;
    QStringList messages;
    ScriptedDialogs dialogs;
    // One script more than there are texts, for the one-line box that is opened first as a
    // measure.
    for (int i = 0; i < texts.size() + 1; ++i) {
        dialogs.then([&](QDialog& d) {
            heights.append(formOf(d).TextRect().height());
            messages.append(formOf(d).Message());
            return click(d, "OKButton");
        });
    }
    bool checked = false;
    ShowConfirmBox(QStringLiteral("Confirm"), QStringLiteral("One line."), QString(), QString(), QString(), 0, checked,
                   0);
    for (const QString& text : texts) {
        ShowConfirmBox(QStringLiteral("Confirm Replace"), text, QString(), QString(), QString(), 0, checked, 0);
    }
    ASSERT_EQ(heights.size(), 4);
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(texts[i - 1].toStdString());
        // Entry 0 is the one-line box, so entry i belongs to text i - 1. All three kinds of break
        // must give the height of the first.
        EXPECT_EQ(heights[i], heights[1]);
        EXPECT_GE(heights[i], 3 * heights[0]) << "three lines: the found line, a blank one and the question";
        EXPECT_EQ(messages[i], texts[i - 1]) << "the message itself is kept as given";
    }
}

TEST(ConfirmBox, HelpSaysItIsNotInstalledAndKeepsTheQuestion)
{
    // Catches the message box that the Help button opens while the dialog is still running.
    ScriptedBoxes boxes;
    ScriptedDialogs dialogs;
    dialogs.then([&](QDialog& d) {
        QTest::mouseClick(formOf(d).HelpButton, Qt::LeftButton);
        // Checked inside the script, while the question is open, so the message must have appeared
        // before the box was answered.
        EXPECT_EQ(boxes.shown().size(), 1);
        EXPECT_FALSE(d.isHidden() && d.result() != 0) << "the question stays open";
        return click(d, "CancelButton");
    });
    bool checked = false;
    EXPECT_EQ(ShowConfirmBox(QStringLiteral("Confirm"), QStringLiteral("Go on?"), QString(), QString(), QString(), 0,
                             checked, 33),
              kest::IdCancel);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().first().text, QStringLiteral("Help is not installed."));
}

TEST(ErrorBox, FallsBackToThePlainBoxWhenTheFormCannotShow)
{
    ScriptedBoxes boxes;
    // This runner throws in place of showing the form, which sends both functions down their
    // fallback path.
    kest::setDialogRunner([](QDialog&) -> int { throw std::runtime_error("cannot show"); });
    bool checked = true;
    EXPECT_EQ(ShowConfirmBox(QStringLiteral("Confirm"), QStringLiteral("Go on?"), QString(), QString(),
                             QStringLiteral("Ask"), 0, checked, 0),
              0);
    EXPECT_TRUE(checked);
    ShowErrorBox(QStringLiteral("Error"), QStringLiteral("Disk full."), 5);
    ASSERT_EQ(boxes.shown().size(), 2);
    for (const kest::MessageBoxRequest& box : boxes.shown()) {
        // A question falls back to the same box as an error: a stop icon and OK, with no choice of
        // Yes or No.
        EXPECT_EQ(box.icon, kest::BoxIcon::Stop);
        EXPECT_EQ(box.buttons, kest::BoxButtons::Ok);
    }
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("Go on?"));
    EXPECT_EQ(boxes.shown()[1].caption, QStringLiteral("Error"));
    EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("Disk full."));
}

} // namespace
