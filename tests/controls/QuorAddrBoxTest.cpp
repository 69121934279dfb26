// The recipient box: tokens and separators, typing beside tokens, removing
// a token in one piece, and role placeholders.

#include "controls/edits/KestImage.h"
#include "controls/combos/QuorAddrBox.h"
#include "data/services/DataSeams.h"
#include "data/views/FilterList.h"
#include "tests/support/TestSeams.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

namespace {

// The box's text as runs: "[token]" for underlined text, plain otherwise.
QString runs(const TQuorAddrBox& box)
{
    // A fragment is a stretch of text in one character format, so a token and the plain text
    // beside it come out as separate runs. Angle brackets mark the tokens because placeholder
    // tokens contain square ones themselves.
    QString out;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const bool underlined = f.charFormat().fontUnderline();
            EXPECT_EQ(underlined, box.IsProtected(f.position())) << "underlined exactly where protected";
            out += underlined ? u'<' + f.text() + u'>' : f.text();
        }
    }
    return out;
}

// Shows a real window with the box focused, since the key tests need a widget that takes input.
// The box is a child of the window and is deleted with it; its place at 30, 10 and size of 300 by
// 40 are used again by the cursor image test.
class AddrBox : public ::testing::Test {
protected:
    AddrBox()
    {
        window.resize(400, 100);
        box = new TQuorAddrBox(&window);
        box->setGeometry(30, 10, 300, 40);
        window.show();
        box->setFocus();
    }
    void caretTo(int position)
    {
        // textCursor() returns a copy, so the move reaches the box only through setTextCursor.
        QTextCursor c = box->textCursor();
        c.setPosition(position);
        box->setTextCursor(c);
    }
    QWidget window;
    TQuorAddrBox* box = nullptr;
};

TEST_F(AddrBox, TokensAreUnderlinedAndSeparatorsPlain)
{
    box->AddAddress(QStringLiteral("ann@example.org"));
    box->AddAddress(QStringLiteral("Bob Smith"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("ann@example.org; Bob Smith"));
    EXPECT_EQ(runs(*box), QStringLiteral("<ann@example.org>; <Bob Smith>"));
    EXPECT_EQ(box->GetAddressText(), QStringLiteral("ann@example.org; Bob Smith"));
}

TEST_F(AddrBox, TypingBesideATokenIsPlainText)
{
    box->AddAddress(QStringLiteral("ann"));
    box->moveCursor(QTextCursor::End);
    // Text typed right behind an underlined character would normally take over its format, so this
    // shows that the box resets it.
    QTest::keyClicks(box, QStringLiteral("; carl"));
    EXPECT_EQ(runs(*box), QStringLiteral("<ann>; carl"));

    caretTo(0);
    QTest::keyClicks(box, QStringLiteral("dora; "));
    EXPECT_EQ(runs(*box), QStringLiteral("dora; <ann>; carl"));
    EXPECT_EQ(box->GetAddressText(), QStringLiteral("dora; ann; carl"));

    // In "dora; ann; carl" the token begins at 6, so 7 lies behind its first letter.
    caretTo(7);   // into the token: selects it
    QGuiApplication::clipboard()->setText(QStringLiteral("eve"));
    box->paste();
    EXPECT_EQ(runs(*box), QStringLiteral("dora; eve; carl")) << "pasted text is plain too";
}

TEST_F(AddrBox, BackspaceAndDeleteTakeAWholeToken)
{
    box->AddAddress(QStringLiteral("ann"));
    box->AddAddress(QStringLiteral("bob"));
    box->moveCursor(QTextCursor::End);

    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->textCursor().selectedText(), QStringLiteral("bob")) << "the first Backspace selects";
    EXPECT_EQ(box->toPlainText(), QStringLiteral("ann; bob"));
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("ann; ")) << "the second removes it, separator left";
    EXPECT_EQ(box->LastKey(), int(Qt::Key_Backspace));

    // Position 0 is the near edge of the token "ann", so Delete selects it first, just as
    // Backspace did from the far edge.
    caretTo(0);
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(box->textCursor().selectedText(), QStringLiteral("ann"));
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("; "));
}

TEST_F(AddrBox, ClickingIntoATokenSelectsIt)
{
    box->AddAddress(QStringLiteral("ann"));
    box->AddAddress(QStringLiteral("robert"));
    caretTo(8);   // between "ro" and "bert"
    // "robert" begins at 5 in "ann; robert", so a caret at 8 falls inside it and the selection
    // grows to the whole token.
    EXPECT_EQ(box->textCursor().selectedText(), QStringLiteral("robert"));
    QTest::keyClicks(box, QStringLiteral("x"));
    EXPECT_EQ(runs(*box), QStringLiteral("<ann>; x")) << "typing replaces the token with a plain address";
}

TEST_F(AddrBox, PlaceholdersShowTheirDisplayNames)
{
    // Entries read display name, equals sign, stored name. "[owner]" becomes "owner_" through the
    // hook, matches "Owner_" regardless of case and is shown as "[$Owner]".
    box->GroupList = {QStringLiteral("Owner=Owner_"), QStringLiteral("Co-owner=Co_Owner_")};
    // Stored names may be older field names: the program's conversion runs first.
    kest::setFilterFieldNameHook([](QString& name) {
        if (!name.endsWith(u'_')) {
            name += u'_';
        }
    });
    box->SetAddressText(QStringLiteral("[owner]; [Manager]; ann"));
    // The hook is program-wide, so it is taken out before other tests run. The text read below
    // still says "owner_", which shows that the conversion was done by SetAddressText.
    kest::setFilterFieldNameHook(nullptr);
    EXPECT_EQ(runs(*box), QStringLiteral("<[$Owner]>; <[Manager]>; <ann>"));
    EXPECT_EQ(box->GetAddressText(), QStringLiteral("[owner_]; [Manager]; ann"))
        << "a placeholder without a display name comes back unchanged";

    box->SetAddressText(QString());
    EXPECT_TRUE(box->toPlainText().isEmpty());
}

TEST_F(AddrBox, CursorImageShowsWhileFocused)
{
    auto* other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    other->setGeometry(0, 60, 20, 20);
    other->show();
    TKestImage pointer;
    pointer.resize(8, 10);
    // The fixture already gave the box the focus; dropping it first makes setFocus below a real
    // focus change with the image in place.
    box->clearFocus();
    box->SetCursorImage(&pointer);
    box->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(box->hasFocus());
    EXPECT_TRUE(pointer.isVisible());
    EXPECT_EQ(pointer.parentWidget(), &window);
    // QRect::right() is the last pixel inside, hence the + 1. The image ends at 28, two pixels
    // left of the box, and its top is 10 + 15 = 25, centred on the box's height.
    EXPECT_EQ(pointer.geometry().right() + 1, 30 - 2);
    EXPECT_EQ(pointer.y(), 10 + (40 - 10) / 2);
    other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(pointer.isVisible());
    // A widget deletes its children, and pointer lives on the stack, so it is taken out of the
    // window again.
    pointer.setParent(nullptr);
}

} // namespace
