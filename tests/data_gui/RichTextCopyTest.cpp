/*
 * Checks that CopyRichText replaces the whole content of one QTextEdit with another's, keeping
 * character formats, custom format properties and block alignment. The source is built through a
 * text cursor, and the copy is read back one character at a time.
 */
#include "data/gui/ControlUtils.h"
#include "tests/support/QtPrinters.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {
// A format property of the program's own, as the recipient box marks its
// protected names.
constexpr int ownProperty = QTextFormat::UserProperty + 1;

QTextCharFormat formatAt(QTextEdit& edit, int position)
{
    QTextCursor c(edit.document());
    // charFormat reports the character before the cursor, so the cursor has to end at position + 1
    // to describe the one at position.
    c.setPosition(position);
    c.setPosition(position + 1, QTextCursor::KeepAnchor);
    return c.charFormat();
}
} // namespace

TEST(RichTextCopy, FormattingAndOwnPropertiesAreKept)
{
    QTextEdit source;
    // Both edits start with rich text off, so the checks below show that the copy switches it on
    // in both.
    source.setAcceptRichText(false);
    QTextCursor c(source.document());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QColor(255, 0, 0));
    bold.setProperty(ownProperty, true);
    c.insertText("[JDoe]", bold);
    // The explicit empty format stops the bold one from running on into this text.
    c.insertText("; plain", QTextCharFormat());
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.insertBlock(centred);
    c.insertText("second");

    QTextEdit dest;
    dest.setAcceptRichText(false);
    dest.setPlainText("old text that must go");
    CopyRichText(dest, source);

    EXPECT_EQ(dest.toPlainText(), "[JDoe]; plain\nsecond");
    EXPECT_TRUE(dest.acceptRichText());
    EXPECT_TRUE(source.acceptRichText());
    const QTextCharFormat first = formatAt(dest, 1);
    EXPECT_EQ(first.fontWeight(), QFont::Bold);
    EXPECT_EQ(first.foreground().color(), QColor(255, 0, 0));
    EXPECT_TRUE(first.boolProperty(ownProperty));
    // "[JDoe]" takes positions 0 to 5, so 8 is the "p" of "plain", outside the marked name.
    const QTextCharFormat later = formatAt(dest, 8);
    EXPECT_NE(later.fontWeight(), QFont::Bold);
    EXPECT_FALSE(later.hasProperty(ownProperty));
    EXPECT_EQ(dest.document()->lastBlock().blockFormat().alignment(), Qt::AlignHCenter);

    // The source is unchanged.
    EXPECT_EQ(source.toPlainText(), "[JDoe]; plain\nsecond");
}
