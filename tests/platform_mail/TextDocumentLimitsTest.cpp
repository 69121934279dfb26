// The bound on what reading an HTML document into a text document costs:
// ordinary documents, the long flat tables a list of requests gives among
// them, are within it; every shape that would keep the reader busy for
// minutes or hold gigabytes is beyond it, and the nesting it counts is never
// less than what the reader holds open.

#include "platform/mail/TextDocumentLimits.h"

#include <QString>
#include <gtest/gtest.h>
#include <optional>

using namespace kest::mail;

namespace {

QString repeated(const QString& part, int times)
{
    QString out;
    out.reserve(part.size() * times);
    for (int i = 0; i < times; ++i) {
        out += part;
    }
    return out;
}

// The list of every request as the default template renders it: a table
// of the requests, then each request's own table of its fields.
QString defaultTemplateOutput(int requests)
{
    QString html =
        QStringLiteral("<html>\n<head><title>Work Requests</title></head>\n<body>\n<h3>\nAll Requests\n</h3>\n"
                       "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=2>\n<TR>");
    for (const char* column : {"ID", "Title", "Status", "Priority", "Owner", "Project", "Opened"}) {
        html += QStringLiteral("<TH><font size=2>%1</font></TH>").arg(QLatin1String(column));
    }
    html += QStringLiteral("</TR>\n");
    for (int i = 1; i <= requests; ++i) {
        html += QStringLiteral("<TR><TD><font size=2><a href=\"#log.Det.%1\">%1</a></font></TD>").arg(i);
        for (int c = 0; c < 6; ++c) {
            html += QStringLiteral("<TD><font size=2>value %1 of request %2</font></TD>").arg(c).arg(i);
        }
        html += QStringLiteral("</TR>\n");
    }
    html += QStringLiteral("</TABLE>\n<hr>\n");
    for (int i = 1; i <= requests; ++i) {
        html += QStringLiteral("<a name=\"log.Det.%1\"></a>\n<table>\n").arg(i);
        for (int f = 0; f < 8; ++f) {
            html += QStringLiteral("<tr><th align=\"left\">Field %1</th><td>value %1 of request %2</td></tr>\n")
                        .arg(f)
                        .arg(i);
        }
        html += QStringLiteral("</table>\n<hr>\n");
    }
    return html + QStringLiteral("</body>\n</html>\n");
}

QString numbered(const QString& before, const QString& after, int count)
{
    QString out;
    for (int i = 0; i < count; ++i) {
        out += before + QString::number(i) + after;
    }
    return out;
}

} // namespace

TEST(TextDocumentLimits, OrdinaryDocumentsAreWithinAndEveryCostlyShapeBeyond)
{
    const QString divLines = repeated(QStringLiteral("<div>\n"), 200000);
    struct Case {
        const char* name;
        QString html;
        bool within;
    };
    const Case cases[] = {
        {"the default template's list of 60 requests", defaultTemplateOutput(60), true},
        {"the default template's list of 300 requests", defaultTemplateOutput(300), true},
        {"the default template's list of 1,000 requests", defaultTemplateOutput(1000), true},
        {"a letter of 5,000 linked, bold paragraphs",
         repeated(QStringLiteral("<p><a href=\"https://example.org/\"><font face=Arial size=2><b>Title</b></font></a> "
                                 "text <i>more</i></p>\n"),
                  5000),
         true},
        {"5,000 paragraphs and rows, 2,000 list items, left open",
         repeated(QStringLiteral("<p>a"), 5000) + QStringLiteral("<ul>") + repeated(QStringLiteral("<li>b"), 2000)
             + QStringLiteral("<table>") + repeated(QStringLiteral("<tr><td>c<td>d"), 5000),
         true},
        // The reader takes "<!-->" for the start of a comment that runs to
        // the next "-->": here to the end.
        {"200,000 div after a script's comment that is never closed",
         QStringLiteral("<script><!--><script></script>") + divLines, true},
        {"400 lists of 100 items",
         repeated(QStringLiteral("<ul>") + repeated(QStringLiteral("<li>x"), 100) + QStringLiteral("</ul>"), 400),
         true},
        {"a picture in each of 3,000 paragraphs", repeated(QStringLiteral("<p><img src=\"a.png\"></p>"), 3000), true},
        {"a style sheet over an ordinary table",
         QStringLiteral("<style>td { color: navy } th { text-align: left }</style><table>")
             + repeated(QStringLiteral("<tr><th>a</th><td>b</td></tr>"), 2000) + QStringLiteral("</table>"),
         true},
        // The reader nests what it does not know, and a "<" before any
        // character opens a tag.
        {"200,000 nested div, one a line", divLines, false},
        {"20,000 nested unknown elements", numbered(QStringLiteral("<x"), QStringLiteral(">"), 20000), false},
        {"20,000 nested tags named by a digit", repeated(QStringLiteral("<1>"), 20000), false},
        {"formatting reopened, 5,000 times b, i, u left open", repeated(QStringLiteral("<b><i><u>"), 5000), false},
        {"20,000 misnested b and i in one paragraph", repeated(QStringLiteral("<b><i>x</b>y</i>"), 20000), false},
        {"200,000 div after raw text in a select", QStringLiteral("<select><xmp></select>") + divLines, false},
        {"an img with 100,000 attributes",
         QStringLiteral("<img") + numbered(QStringLiteral(" a"), QStringLiteral("=x"), 100000) + u'>', false},
        {"559,237 pictures (16 MiB)", repeated(QStringLiteral("<img src=\"a.png\" width=\"1234\">"), 559237), false},
        {"2,000 pictures in one paragraph", repeated(QStringLiteral("<img src=\"a.png\">"), 2000), false},
        {"100 pictures after 400,000 characters of their paragraph",
         QString(400000, u'x') + repeated(QStringLiteral("<img src=\"a.png\">"), 100) + QString(100, u'y'), false},
        {"20,000 items of one list", QStringLiteral("<ul>") + repeated(QStringLiteral("<li>x"), 20000), false},
        {"20,000 items of lists within one list",
         QStringLiteral("<ol>") + repeated(QStringLiteral("<li>x<ul><li>y</ul>"), 10000), false},
        {"20,000 div, each followed by an end tag that matches nothing",
         repeated(QStringLiteral("<div></span>"), 20000), false},
        {"a row of 1,000 cells over 1,000 rows (14 KB)",
         QStringLiteral("<table><tr>") + repeated(QStringLiteral("<td>x"), 1000)
             + repeated(QStringLiteral("<tr><td>y"), 1000),
         false},
        {"one cell of 20,480 columns over 1,000 rows",
         QStringLiteral("<table><tr><td colspan=20480>x") + repeated(QStringLiteral("<tr><td>y"), 1000), false},
        {"one descendant rule over 1,000 nested div (5 KB)",
         QStringLiteral("<style>x div { color: red }</style>") + repeated(QStringLiteral("<div>"), 1000), false},
        {"a style sheet linked from elsewhere", QStringLiteral("<link rel=stylesheet href=a.css><p>x</p>"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextDocumentCost(c.html).Within, c.within);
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
