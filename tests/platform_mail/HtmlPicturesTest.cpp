// The pictures a document shows, found whatever its size or shape: within
// the HTML parser's limits as the parser reads it, beyond them by a scan of
// the tags as written that builds no tree.

#include "platform/mail/HtmlImages.h"
#include "platform/mail/HtmlLimits.h"

#include <QByteArray>
#include <QStringList>
#include <gtest/gtest.h>

using namespace kest::mail;

namespace {

// Nested deeper than the parser may be given.
QByteArray beyondTheBound()
{
    QByteArray nested;
    for (int i = 0; i < MaxHtmlNesting + 5000; ++i) {
        nested += "<div>";
    }
    return nested;
}

QStringList sources(const QByteArray& html)
{
    QStringList out;
    for (const THtmlImage& image : HtmlPictures(html)) {
        out.append(image.Source);
    }
    return out;
}

} // namespace

TEST(HtmlPictures, BeyondTheParsersLimitsEveryImgTagsSourceIsFound)
{
    const QByteArray deep = beyondTheBound();
    ASSERT_FALSE(WithinHtmlLimits(deep));
    struct Case {
        const char* name;
        QByteArray html;
        QStringList sources;
    };
    const Case cases[] = {
        {"quoted, single-quoted and bare, in any case of letters",
         "<img src=\"a.png\"><IMG alt='x' SRC='b c.png'><img\nsrc = d.png width=1>", {"a.png", "b c.png", "d.png"}},
        {"the first of two sources counts", "<img src=a.png src=b.png>", {"a.png"}},
        {"character references are read", "<img src=\"a&amp;b&#46;png\">", {"a&b.png"}},
        {"not in comments, raw text or another tag's value",
         "<!-- <img src=a.png> --><!--><img src=b.png><script><img src=c.png></script>"
         "<a title=\"<img src=d.png>\">x</a><textarea><img src=e.png></textarea>",
         {"b.png"}},
        {"an img without a source, other tags' sources, a tag the document ends in",
         "<img alt=x><script src=a.js></script><iframe src=b.htm></iframe><img src=c.png", {""}},
        {"a document not in UTF-8 is read in the Windows character set", "<img src=\"caf\xe9.png\">",
         {QStringLiteral("caf\u00e9.png")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sources(deep + c.html), c.sources);
    }
}

TEST(HtmlPictures, WithinTheLimitsTheParsersAnswerStands)
{
    // The parser drops an img in a select; a scan of the tags would not.
    const QByteArray html = "<p><img src=\"a.png\"><select><img src=\"b.png\"></select>";
    EXPECT_EQ(sources(html), QStringList{"a.png"});
    EXPECT_EQ(sources(beyondTheBound() + html), (QStringList{"a.png", "b.png"}));
}
