// What a window shows of a value far longer than its field: cut after the
// length with "...", never inside a pair of surrogates.

#include "data/services/ShownText.h"

#include <gtest/gtest.h>

TEST(ShownText, ALongTextIsCutAfterTheLengthWithAMark)
{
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
