// What a window shows of a value far longer than its field: cut after the
// length with "...", never inside a pair of surrogates.

#include "data/services/ShownText.h"
#include "tests/support/Directions.h"

#include <QList>
#include <gtest/gtest.h>

// The length counts QChars of the text, and the mark comes on top: "abcdef" cut at 5 gives five
// characters and three dots, eight in all. A text of exactly the length gets no mark.
TEST(ShownText, ALongTextIsCutAfterTheLengthWithAMark)
{
    // Lies beyond the first plane and so takes two QChars. After "abcd" they are the 5th and 6th,
    // so a cut at 5 would split them and both go; after "abc" they are the 4th and 5th and fit.
    const QString clef = QString::fromUcs4(U"\U0001D11E");
    const struct {
        const char* name;
        QString text;
        int length;
        QString shown;
    } cases[] = {
        {"shorter", QStringLiteral("abc"), 5, QStringLiteral("abc")},
        {"exactly the length", QStringLiteral("abcde"), 5, QStringLiteral("abcde")},
        {"longer", QStringLiteral("abcdef"), 5, QStringLiteral("abcde...")},
        {"empty", QString(), 5, QString()},
        {"a length of 0 keeps only the mark", QStringLiteral("a"), 0, QStringLiteral("...")},
        {"a pair of surrogates across the cut goes whole", QStringLiteral("abcd") + clef + QStringLiteral("x"), 5,
         QStringLiteral("abcd...")},
        {"a pair of surrogates before the cut stays", QStringLiteral("abc") + clef + QStringLiteral("xy"), 5,
         QStringLiteral("abc") + clef + QStringLiteral("...")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kest::CutText(c.text, c.length), c.shown);
    }
}


// Whatever the value opens must be closed at its end, or the rest of the caption would be drawn in
// the wrong direction.
TEST(ShownText, ACaptionsValueEndsWhatItTurnedAround)
{
    // An override or embedding is ended by U+202C, an isolate by U+2069. The right-to-left mark
    // U+200F opens nothing, so a value that holds it must come back unchanged.
    const QString rlo(QChar(0x202E)), rle(QChar(0x202B)), pdf(QChar(0x202C)), rli(QChar(0x2067)),
        pdi(QChar(0x2069)), rlm(QChar(0x200F));
    const struct {
        const char* name;
        QString value;
        bool asIs; // shown as it is
    } cases[] = {
        {"plain", QStringLiteral("Login page"), true},
        {"non-ASCII and a right-to-left mark", QStringLiteral("Ünïcødé ✓ 日本 ") + rlm + QStringLiteral("x"), true},
        {"an unclosed override", QStringLiteral("abc ") + rlo + QStringLiteral("rtl"), false},
        {"a closed embedding", rle + QStringLiteral("x") + pdf, false},
        {"an unclosed isolate inside an override", rlo + rli + QStringLiteral("x"), false},
        {"a pop of an isolate never opened, then an override", pdi + rlo + QStringLiteral("x"), false},
        {"cut at the caption's length inside an override", rlo + QString(100, u'x'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = kest::CaptionValue(c.value);
        EXPECT_EQ(kest::test::openDirections(shown), 0);
        if (c.asIs) {
            EXPECT_EQ(shown, c.value);
        } else {
            // Its own characters keep their order, the marks included.
            QString kept = c.value.left(kest::CaptionValueLength);
            // U+2069 is taken out of both sides, so a row passes whether such a character was
            // added or dropped. The value is cut to CaptionValueLength first, as the last row is
            // about a cut one.
            kept.remove(pdi);
            // Looks for the value inside the result instead of comparing the two, which leaves
            // room for closing characters after it.
            EXPECT_TRUE(QString(shown).remove(pdi).contains(kept)) << shown.toStdString();
        }
    }
}

// A word that reads like another because it holds a character that draws
// nothing shows that character as its code.
TEST(ShownText, CharactersThatDrawNothingAreWrittenOut)
{
    // Codes have at least four hex digits: U+0001 is padded, while U+E0041 needs five and is
    // written as one code, not as its two surrogates. A surrogate without its partner is no
    // character and is written out too.
    const struct {
        const char* name;
        QString text;
        QString shown;
    } cases[] = {
        {"plain, accented and other scripts as they are", QStringLiteral("BKOWAL Ünïcødé 日本 שלום"),
         QStringLiteral("BKOWAL Ünïcødé 日本 שלום")},
        {"a zero-width space inside", QStringLiteral("BKO\u200BWAL"), QStringLiteral("BKO<U+200B>WAL")},
        {"a soft hyphen at the end", QStringLiteral("BKOWAL\u00AD"), QStringLiteral("BKOWAL<U+00AD>")},
        {"a byte order mark before", QStringLiteral("\uFEFFBKOWAL"), QStringLiteral("<U+FEFF>BKOWAL")},
        {"a right-to-left override", QStringLiteral("\u202Ezed"), QStringLiteral("<U+202E>zed")},
        {"a control character and a line separator", QStringLiteral("a\x01") + QChar(0x2028) + QStringLiteral("b"),
         QStringLiteral("a<U+0001><U+2028>b")},
        {"a filler and a variation selector that are no format characters",
         QStringLiteral("\u3164x\uFE0F"), QStringLiteral("<U+3164>x<U+FE0F>")},
        {"a format character beyond the first plane", QString::fromUcs4(U"a\U000E0041b"),
         QStringLiteral("a<U+E0041>b")},
        {"a pair of surrogates that draws stays whole", QString::fromUcs4(U"\U0001D11E"),
         QString::fromUcs4(U"\U0001D11E")},
        {"a lone surrogate", QStringLiteral("a") + QChar(0xD800), QStringLiteral("a<U+D800>")},
    };
    // Rows whose two texts are equal guard against marking too much: being non-ASCII is no reason
    // for a code.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kest::MarkedText(c.text), c.shown);
    }
}
