// Places to break a line in long runs of shown text: where they go in text
// and in HTML, and that copies leave them out again.

#include "views/templates/LongRuns.h"

#include <QMimeData>
#include <gtest/gtest.h>

namespace kest::test {
namespace {

using kest::views::MaxUnbrokenRun;
using kest::views::RunBreak;

const QString Break{QChar(RunBreak)};

QString run(int n, QChar c = u'x')
{
    return QString(n, c);
}

TEST(LongRuns, TextGetsABreakAfterEveryFullRun)
{
    struct Case {
        const char* name;
        QString text;
        QString shown;
    } cases[] = {
        {"short runs stay", QStringLiteral("a few words"), QStringLiteral("a few words")},
        {"a run of the longest length stays", run(MaxUnbrokenRun), run(MaxUnbrokenRun)},
        {"one more breaks once", run(MaxUnbrokenRun + 1), run(MaxUnbrokenRun) + Break + u'x'},
        {"every full run", run(3 * MaxUnbrokenRun), run(MaxUnbrokenRun) + Break + run(MaxUnbrokenRun) + Break + run(MaxUnbrokenRun)},
        {"white space starts a new run", run(MaxUnbrokenRun) + u' ' + run(MaxUnbrokenRun) + u'\n' + run(MaxUnbrokenRun),
         run(MaxUnbrokenRun) + u' ' + run(MaxUnbrokenRun) + u'\n' + run(MaxUnbrokenRun)},
        {"empty", QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kest::views::BreakLongRuns(c.text), c.shown);
    }
    // A run goes on from one piece of text to the next.
    int carried = 0;
    const QString first = kest::views::BreakLongRuns(run(MaxUnbrokenRun - 1), carried);
    EXPECT_EQ(first + kest::views::BreakLongRuns(run(2), carried), run(MaxUnbrokenRun) + Break + u'x');
}

TEST(LongRuns, HtmlBreaksOnlyItsTextAndNeverACharacterReference)
{
    const QString longUrl = QStringLiteral("http://example.com/") + run(2 * MaxUnbrokenRun);
    struct Case {
        const char* name;
        QString html;
        QString shown;
    } cases[] = {
        {"tags and their attributes stay", QStringLiteral("<a href=\"") + longUrl + QStringLiteral("\">x</a>"),
         QStringLiteral("<a href=\"") + longUrl + QStringLiteral("\">x</a>")},
        {"text between tags breaks", QStringLiteral("<td>") + run(MaxUnbrokenRun + 1) + QStringLiteral("</td>"),
         QStringLiteral("<td>") + run(MaxUnbrokenRun) + Break + QStringLiteral("x</td>")},
        {"a tag does not end the run", run(MaxUnbrokenRun) + QStringLiteral("<b>x</b>"),
         run(MaxUnbrokenRun) + QStringLiteral("<b>") + Break + QStringLiteral("x</b>")},
        {"a reference counts as one character",
         run(MaxUnbrokenRun - 1) + QStringLiteral("&amp;&#233;"),
         run(MaxUnbrokenRun - 1) + QStringLiteral("&amp;") + Break + QStringLiteral("&#233;")},
        {"a lone ampersand is a character", run(MaxUnbrokenRun) + QStringLiteral("&x"),
         run(MaxUnbrokenRun) + Break + QStringLiteral("&x")},
        {"comments, style sheets and scripts stay",
         QStringLiteral("<!-- ") + run(100) + QStringLiteral(" --><style>p{") + run(100) +
             QStringLiteral("}</style><SCRIPT>") + run(100) + QStringLiteral("</SCRIPT>"),
         QStringLiteral("<!-- ") + run(100) + QStringLiteral(" --><style>p{") + run(100) +
             QStringLiteral("}</style><SCRIPT>") + run(100) + QStringLiteral("</SCRIPT>")},
        {"an unclosed tag stays to the end", QStringLiteral("<img src=") + run(100), QStringLiteral("<img src=") + run(100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kest::views::BreakLongRunsInHtml(c.html), c.shown);
    }
}

TEST(LongRuns, CopiesLeaveTheBreaksOut)
{
    QMimeData data;
    data.setText(run(MaxUnbrokenRun) + Break + u'x');
    data.setHtml(QStringLiteral("<p>") + run(MaxUnbrokenRun) + Break + QStringLiteral("x</p>"));
    EXPECT_EQ(kest::views::WithoutRunBreaks(&data), &data);
    EXPECT_EQ(data.text(), run(MaxUnbrokenRun + 1));
    EXPECT_EQ(data.html(), QStringLiteral("<p>") + run(MaxUnbrokenRun + 1) + QStringLiteral("</p>"));
}

} // namespace
} // namespace kest::test
