// The Report Properties dialog: which values it refuses and where the
// focus goes, and the token buttons that write at the caret.

#include "views/reports/RepProperties.h"
#include "views/reports/RepPropertiesLogic.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/TestSeams.h"
#include "tests/support/Patience.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextOption>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A letter-size printer page at 100 pixels an inch.
TPageMetrics letterPage()
{
    // At 100 pixels an inch this is 8.5 by 11 inches, the size the limits in the cases below are
    // measured against.
    TPageMetrics m;
    m.PixelsPerInch = 100;
    m.PageWidth = 850;
    m.PageHeight = 1100;
    return m;
}

// ValidateSettings takes the texts of all the edits and returns the index of the one to refuse
// with the message to show, or -1 and an empty text when everything passes.
TEST(RepPropertiesCheck, RefusesWhatLeavesNoPage)
{
    using L = TRepPropertiesLogic;
    // The position in the list is the edit's index: top, bottom, left and right margins, then the
    // two spacings, then the header and footer offsets.
    const QStringList defaults{".5", ".5", ".75", ".75", ".1", ".1", ".25", ".25"};
    struct Case {
        const char* name;
        int edit;
        const char* value;
        int refused;
        const char* text;
    };
    // These values fail or pass on their own. The spacing limit is inclusive, so 1.00 passes and
    // 1.01 does not, and a comma is accepted as the decimal separator.
    const Case cases[] = {
        {"defaults pass", L::edTop, ".5", -1, ""},
        {"letters", L::edTop, "abc", L::edTop, "Invalid Value"},
        {"minus one", L::edBottom, "-1", L::edBottom, "Invalid Value"},
        {"empty", L::edLeft, "", L::edLeft, "Invalid Value"},
        {"offset above the height limit", L::edHeaderOffset, "9.5", L::edHeaderOffset, "Value too large."},
        {"spacing of one inch passes", L::edRowSpacing, "1.00", -1, ""},
        {"spacing above one inch fails", L::edRowSpacing, "1.01", L::edRowSpacing, "Value too large."},
        {"column spacing above one inch", L::edColSpacing, "1.5", L::edColSpacing, "Value too large."},
        {"a decimal comma", L::edTop, "1,5", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList texts = defaults;
        // Just one text differs from defaults that pass, so a refusal can come from that value
        // alone.
        texts[c.edit] = QLatin1String(c.value);
        const L::TCheck check = L::ValidateSettings(texts, letterPage());
        EXPECT_EQ(check.Edit, c.refused);
        EXPECT_EQ(check.Text, QLatin1String(c.text));
    }

    struct Sum {
        const char* name;
        QStringList texts;
        int refused;
    };
    // Here each value is acceptable by itself and the sum is refused. The edit named is the one
    // with the largest value, and the first of them on a tie: 3.5 and 3.5 blame the left margin, 3
    // and 4 the right.
    const Sum sums[] = {
        // 5 + 5 inches pass alone (9 inches allowed) but leave no page.
        {"top and bottom", {"5", "5", ".75", ".75", ".1", ".1", ".25", ".25"}, L::edTop},
        {"footer offset largest", {"1", "1", ".75", ".75", ".1", ".1", "1", "7"}, L::edFooterOffset},
        {"left and right equal", {".5", ".5", "3.5", "3.5", ".1", ".1", ".25", ".25"}, L::edLeft},
        {"right larger", {".5", ".5", "3", "4", ".1", ".1", ".25", ".25"}, L::edRight},
    };
    for (const Sum& s : sums) {
        SCOPED_TRACE(s.name);
        const L::TCheck check = L::ValidateSettings(s.texts, letterPage());
        EXPECT_EQ(check.Edit, s.refused);
        EXPECT_EQ(check.Text, QStringLiteral("Value too large."));
    }
}

class RepPropertiesDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog_.LoadRepProperties(nullptr, &settings_, letterPage(), true);
        // The focus checks need a window that is really on screen. A failure here also keeps the
        // test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog_, kest::test::kPatientMs));
    }
    // Declared before the dialog, which is given its address, so that it is destroyed after the
    // dialog.
    TReportSettings settings_;
    TRepProperties dialog_;
};

TEST_F(RepPropertiesDialog, TokenButtonsInsertAtTheCaretAndLeaveTheClipboard)
{
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    // Memos 3 to 5 are on this page, and a memo on a hidden page could not take the focus.
    dialog_.NoteBook->setCurrentIndex(4);
    QPlainTextEdit* centre = dialog_.Memos[4];
    // There are two spaces after "Page", and position 5 lies between them, so the token gets a
    // space on either side.
    centre->setPlainText(QStringLiteral("Page  of"));
    centre->setFocus();
    // Lets the focus change arrive, as LastEditor decides which memo the token goes to.
    QApplication::processEvents();
    ASSERT_EQ(dialog_.LastEditor, centre);
    QTextCursor cursor = centre->textCursor();
    cursor.setPosition(5);
    centre->setTextCursor(cursor);
    dialog_.InsertToken(3);
    EXPECT_EQ(centre->toPlainText(), QStringLiteral("Page <$page#> of"));
    cursor = centre->textCursor();
    cursor.movePosition(QTextCursor::End);
    centre->setTextCursor(cursor);
    // Goes through the real button this time: the token must still land in the memo, at its caret.
    QTest::mouseClick(dialog_.TokenButtons[4], Qt::LeftButton);
    EXPECT_EQ(centre->toPlainText(), QStringLiteral("Page <$page#> of<$#ofpages>"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST_F(RepPropertiesDialog, ApplyStoresCheckedValuesOnly)
{
    kest::test::ScriptedBoxes boxes;
    // The answer is queued before ApplyChanges, which shows its message box while it runs.
    boxes.answer(kest::IdOk);
    dialog_.Edits[TRepPropertiesLogic::edTop]->setText(QStringLiteral("-1"));
    // A valid value next to the refused one: the left margin must still be .75 afterwards, as
    // nothing is stored unless all values pass.
    dialog_.Edits[TRepPropertiesLogic::edLeft]->setText(QStringLiteral("1"));
    EXPECT_FALSE(dialog_.ApplyChanges());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).caption, QStringLiteral("Invalid Value"));
    EXPECT_EQ(QApplication::focusWidget(), dialog_.Edits[TRepPropertiesLogic::edTop]);
    EXPECT_EQ(settings_.LeftMargin, QStringLiteral(".75"));

    // The left edit still holds "1" from the refused attempt, so this second call stores both
    // margins.
    dialog_.Edits[TRepPropertiesLogic::edTop]->setText(QStringLiteral("1"));
    // The header line choice is open only while the horizontal lines are hidden.
    dialog_.HorzHide->setChecked(true);
    EXPECT_TRUE(dialog_.HeaderLineRadio->isEnabled());
    dialog_.HorzShow->setChecked(true);
    EXPECT_FALSE(dialog_.HeaderLineRadio->isEnabled());
    dialog_.VertHide->setChecked(true);
    // Memo 1 is the header's centre block, and each line of its text becomes one entry of Lines.
    dialog_.Memos[1]->setPlainText(QStringLiteral("Weekly\nby owner"));
    EXPECT_TRUE(dialog_.ApplyChanges());
    EXPECT_EQ(settings_.TopMargin, QStringLiteral("1"));
    EXPECT_EQ(settings_.LeftMargin, QStringLiteral("1"));
    EXPECT_FALSE(settings_.ColLines);
    EXPECT_EQ(settings_.HeadFoot.Header.Blocks[1].Lines, QStringList({"Weekly", "by owner"}));
}

// Each header and footer memo shows its lines where its block prints them:
// left, centred or right.
TEST_F(RepPropertiesDialog, MemosAlignTheirLinesAsTheirBlocks)
{
    struct Case {
        int memo;
        Qt::Alignment alignment;
    };
    const Case cases[] = {{0, Qt::AlignLeft}, {1, Qt::AlignHCenter}, {2, Qt::AlignRight},
                          {3, Qt::AlignLeft}, {4, Qt::AlignHCenter}, {5, Qt::AlignRight}};
    for (const Case& c : cases) {
        SCOPED_TRACE(dialog_.Memos[size_t(c.memo)]->objectName().toStdString());
        QPlainTextEdit* memo = dialog_.Memos[size_t(c.memo)];
        // The memo's page must be the current one for the memo to be laid out and drawn: 0 to 2
        // are on page 3, the others on page 4.
        dialog_.NoteBook->setCurrentIndex(c.memo < 3 ? 3 : 4);
        memo->setPlainText(QStringLiteral("X"));
        QApplication::processEvents();
        EXPECT_EQ(memo->document()->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask, c.alignment);
        // Where the line is drawn: the X's ink in the left, middle or right third.
        const QImage shot = memo->viewport()->grab().toImage();
        // Starts at the width, which no pixel reaches, so an empty picture is caught by the
        // assertion below.
        int inkLeft = shot.width();
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                // Darker than middle grey counts as ink, which relies on dark text on a light
                // background.
                if (qGray(shot.pixel(x, y)) < 128) {
                    inkLeft = std::min(inkLeft, x);
                }
            }
        }
        ASSERT_LT(inkLeft, shot.width()) << "the line is drawn";
        // In a picture 300 pixels wide, ink starting at 148 gives 444 / 300 = 1, the middle third,
        // and at 285 it gives 855 / 300 = 2, the right one.
        const int third = inkLeft * 3 / shot.width();
        EXPECT_EQ(third, c.alignment == Qt::AlignLeft ? 0 : c.alignment == Qt::AlignHCenter ? 1 : 2) << inkLeft;
    }
}

} // namespace
