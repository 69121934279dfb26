/*
 * Drives real message boxes and dialogs without a user. A modal box blocks its caller, so each
 * test queues its action first and then opens the box, whose own event loop runs the action. The
 * action reads what it needs and clicks a button, which lets the blocked call return its answer.
 */
#include "platform/ui/Dialogs.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace kest;

namespace {

// Acts on the modal box once it is up.
void whenBoxShows(std::function<void(QMessageBox&)> act)
{
    // The zero timer fires only once an event loop runs, here the one the box starts, so this must
    // be called before the box is opened. The action is captured by copy because it runs after
    // this function has returned.
    QTimer::singleShot(0, [act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        act(*box);
    });
}

} // namespace

TEST(WidgetMessageBox, ShowsTheRequestAndReturnsTheAnswer)
{
    // Each row gives the button set asked for, the button to click, the answer that click must
    // give and the buttons the box must show.
    const struct { BoxButtons buttons; QMessageBox::StandardButton click; int answer; QMessageBox::StandardButtons shown; } cases[] = {
        {BoxButtons::Ok, QMessageBox::Ok, IdOk, QMessageBox::Ok},
        {BoxButtons::OkCancel, QMessageBox::Cancel, IdCancel, QMessageBox::Ok | QMessageBox::Cancel},
        {BoxButtons::YesNo, QMessageBox::No, IdNo, QMessageBox::Yes | QMessageBox::No},
        {BoxButtons::YesNoCancel, QMessageBox::Yes, IdYes, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel},
    };
    for (const auto& c : cases) {
        QMessageBox::StandardButtons seen;
        bool onTop = false;
        // Capturing by reference works because the action runs inside the widgetMessageBox call
        // below, while these variables still exist.
        whenBoxShows([&](QMessageBox& box) {
            seen = box.standardButtons();
            onTop = box.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            EXPECT_EQ(box.windowTitle(), "Caption");
            EXPECT_EQ(box.text(), "Text");
            EXPECT_EQ(box.icon(), QMessageBox::Question);
            // The click comes last, since it closes the box.
            box.button(c.click)->click();
        });
        EXPECT_EQ(widgetMessageBox({"Caption", "Text", BoxIcon::Question, c.buttons}), c.answer);
        EXPECT_EQ(seen, c.shown);
        EXPECT_TRUE(onTop);
    }
}

// A short text under a long caption: the title bar, which holds the caption
// in a bold font beside its icon and buttons, is not cut.
TEST(WidgetMessageBox, IsWideEnoughForItsCaption)
{
    const struct { const char* caption; const char* text; } cases[] = {
        {"Backup Completed", "Backup Completed"},
        {"A caption much longer than the text of the box under it", "Done."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        int width = 0;
        int captionWidth = 0;
        whenBoxShows([&](QMessageBox& box) {
            QFont bold = box.font();
            bold.setBold(true);
            // The caption in bold plus four title bar heights, as room for the icon and the
            // buttons. Both widths are taken while the box is up, in its own font and style.
            captionWidth = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) +
                           4 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
            width = box.width();
            box.button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(widgetMessageBox({c.caption, c.text, BoxIcon::Information, BoxButtons::Ok}), IdOk);
        // A lower bound only: a long text may make the box wider than its caption needs.
        EXPECT_GE(width, captionWidth);
    }
}

TEST(WidgetMessageBox, HelpSaysItIsNotInstalledAndKeepsTheQuestion)
{
    // The steps nest: Help opens a note with an event loop of its own, so the click on Help does
    // not return until the note is closed. The timer that closes the note is therefore queued
    // before that click.
    whenBoxShows([](QMessageBox& box) {
        // The help note is modal over the box; close it, then answer the box.
        QTimer::singleShot(0, [] {
            auto* note = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(note, nullptr);
            EXPECT_EQ(note->text(), "Help is not installed.");
            note->button(QMessageBox::Ok)->click();
            // Queued from within the note, to act once the first box is the active one again; it
            // looks that box up afresh.
            whenBoxShows([](QMessageBox& again) { again.button(QMessageBox::Ok)->click(); });
        });
        box.button(QMessageBox::Help)->click();
    });
    MessageBoxRequest request{"Caption", "Text", BoxIcon::Stop, BoxButtons::Ok};
    request.helpButton = true;
    // IdOk comes from the last click, so the click on Help did not count as an answer.
    EXPECT_EQ(widgetMessageBox(request), IdOk);
}

TEST(DialogRunner, ScriptedDialogsGetTheDialog)
{
    test::ScriptedDialogs script;
    // What the scripted step returns becomes the result of execDialog.
    script.then([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Options");
        return int(QDialog::Accepted);
    });
    QDialog dialog;
    dialog.setWindowTitle("Options");
    EXPECT_EQ(execDialog(dialog), QDialog::Accepted);
    EXPECT_EQ(script.shownCount(), 1);
}
