// The bound on what reading an HTML document into a text document costs:
// ordinary documents, the long flat tables a list of requests gives among
// them, are within it; every shape that would keep the reader busy for
// minutes or hold gigabytes is beyond it, and the nesting it counts is never
// less than what the reader holds open.

#include "platform/mail/TextDocumentLimits.h"
#include "TextDocumentShapes.h"

#include <QString>
#include <gtest/gtest.h>
#include <optional>

using namespace kest::mail;
using kest::test::repeated;

// An ordinary document is laid out within budget as well as read: the
// detail view shows it as HTML.
TEST(TextDocumentLimits, OrdinaryDocumentsAreWithinAndEveryCostlyShapeBeyond)
{
    for (const kest::test::TextDocumentShape& c : kest::test::textDocumentShapes()) {
        SCOPED_TRACE(c.name);
        const TTextDocumentCost cost = TextDocumentCost(c.html);
        EXPECT_EQ(cost.Within, c.within);
        EXPECT_EQ(cost.LaysOut, c.within);
    }
}

// The elements counted as open are never fewer than the reader holds open:
// an end tag closes only what the reader is shown to close.
TEST(TextDocumentLimits, NestingIsCountedAsTheReaderClosesOrMore)
{
    struct Case {
        const char* name;
        QString html;
        qint64 atLeast;
        std::optional<qint64> atMost; // where the reader is followed exactly
    };
    const Case cases[] = {
        {"closed div", repeated(QStringLiteral("<div>x</div>"), 3000), 1, 1},
        {"paragraphs, list items, rows and cells close their own kind",
         repeated(QStringLiteral("<p>a"), 3000) + QStringLiteral("<ul>") + repeated(QStringLiteral("<li>b"), 3000)
             + QStringLiteral("<table>") + repeated(QStringLiteral("<tr><td>c<th>d"), 3000),
         6, 6},
        {"a paragraph closes the bold text of the one before", repeated(QStringLiteral("<p><b>x"), 3000), 2, 2},
        {"a cell outside a table gets the table and row the reader adds", QStringLiteral("<td>x"), 3, 3},
        {"a definition outside a list goes to the top", repeated(QStringLiteral("<div><dt>x"), 3000), 1, 2},
        {"void elements and tags written closed", repeated(QStringLiteral("<br><img src=a><hr><meta><span/>"), 3000), 0,
         0},
        {"an end tag in a comment", repeated(QStringLiteral("<div><!-- </div> -->"), 3000), 3000, std::nullopt},
        {"an end tag in a quoted attribute", repeated(QStringLiteral("<div title=\"</div>\">"), 3000), 3000,
         std::nullopt},
        {"an end tag in a single-quoted attribute with an escaped quote",
         repeated(QStringLiteral("<div title='\\'</div>'>"), 3000), 3000, std::nullopt},
        {"an end tag that matches nothing", repeated(QStringLiteral("<div></span>"), 3000), 3000, std::nullopt},
        {"a comment opened by <!--> runs to the next -->",
         QStringLiteral("<!--><p>") + repeated(QStringLiteral("</p><div>"), 3000) + QStringLiteral("-->"), 0, 0},
        {"a paragraph in a hidden element leaves the bold text around it open",
         repeated(QStringLiteral("<script><b><p>"), 500), 1500, std::nullopt},
        {"bold text a new paragraph closed is not closed again", repeated(QStringLiteral("<p><b><p><i></b>"), 3000), 2,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TTextDocumentCost cost = TextDocumentCost(c.html);
        EXPECT_GE(cost.Nesting, c.atLeast);
        if (c.atMost) {
            EXPECT_LE(cost.Nesting, *c.atMost);
        }
    }
}

TEST(TextDocumentLimits, TablesWithinTablesAreCountedWhereverTheyClose)
{
    struct Case {
        const char* name;
        QString html;
        qint64 tables;
    };
    const Case cases[] = {
        {"1,000 tables one after the other", repeated(QStringLiteral("<table><tr><td>x</td></tr></table>"), 1000), 1},
        {"20 tables within tables", repeated(QStringLiteral("<table><tr><td>"), 20), 20},
        {"an end table in a comment closes nothing", repeated(QStringLiteral("<table><tr><td><!--</table>-->"), 20),
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextDocumentCost(c.html).TableNesting, c.tables);
    }
}
