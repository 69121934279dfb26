// The pictures a document shows, found whatever its size or shape: within
// the HTML parser's limits as the parser reads it, beyond them by a scan
// that reads the document as the parser does and builds no tree.

#include "platform/mail/HtmlImages.h"
#include "platform/mail/HtmlLimits.h"
#include "platform/mail/PictureScan.h"
#include "tests/support/ChildProcess.h"
#include "views/templates/TemplateImages.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QStringList>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/resource.h>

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

// The pictures as (tag, source) pairs, their offsets made relative to From:
// what a document's list says about the markup at From.
QStringList listed(const QList<THtmlImage>& images, qsizetype from = 0)
{
    QStringList out;
    for (const THtmlImage& image : images) {
        out.append(QStringLiteral("%1-%2 %3-%4 [%5]")
                       .arg(image.TagStart - from)
                       .arg(image.TagEnd - from)
                       .arg(image.SourceStart < 0 ? -1 : image.SourceStart - from)
                       .arg(image.SourceEnd < 0 ? -1 : image.SourceEnd - from)
                       .arg(image.Source));
    }
    return out;
}

// Each shape of markup, small enough for the parser, is listed as the parser
// lists it; then the same markup after 110,000 comments and before 25,000
// open div is beyond the bound and scanned: the lists must be the same.
TEST(HtmlPictures, BeyondTheBoundPicturesAreThoseTheParserFinds)
{
    // Comments change nothing of how what follows them is read.
    QByteArray before;
    for (int i = 0; i < 110000; ++i) {
        before += "<!---->";
    }
    QByteArray after;
    for (int i = 0; i < 25000; ++i) {
        after += "<div>";
    }
    ASSERT_FALSE(WithinHtmlLimits(before));
    ASSERT_FALSE(WithinHtmlLimits(after));
    struct Case {
        const char* name;
        QByteArray html;
        QStringList sources; // what the parser makes of it
    };
    const QByteArray img = "<img src=\"p.png\">";
    const Case cases[] = {
        // A select holds options and scripts: any other tag in it is dropped, raw text elements too.
        {"img in a select", "<select><img src=a.png></select>" + img, {"p.png"}},
        {"xmp in a select", "<select><xmp></select>" + img, {"p.png"}},
        {"plaintext in a select", "<select><plaintext></select>" + img, {"p.png"}},
        {"style in a select", "<select><style></select>" + img, {"p.png"}},
        {"title in a select", "<select><title></select>" + img, {"p.png"}},
        {"iframe in a select", "<select><iframe></select>" + img, {"p.png"}},
        {"noembed and noframes in a select", "<select><noembed><noframes></select>" + img, {"p.png"}},
        {"textarea ends a select", "<select><textarea><img src=a.png></textarea>" + img, {"p.png"}},
        {"input and keygen end a select", "<select><option><input>" + img + "<select><keygen>" + img,
         {"p.png", "p.png"}},
        {"a script in a select is script", "<select><script><img src=a.png></script></select>" + img, {"p.png"}},
        {"a template in a select holds pictures", "<select><template>" + img + "</template></select>", {"p.png"}},
        {"a cell's tag ends a select in a table", "<table><tr><td><select><td>" + img, {"p.png"}},
        {"but not a select outside one", "<select><td>" + img + "</select>", {}},
        {"image in a select", "<select><image src=a.png></select>", {}},
        {"a select in svg is svg's", "<svg><select></svg>" + img, {"p.png"}},
        // Foreign content: raw text elements are elements there; img leaves it.
        {"title, style and textarea in svg",
         "<svg><title>" + img + "</title></svg><svg><style>" + img + "</svg><svg><textarea>" + img,
         {"p.png", "p.png", "p.png"}},
        {"xmp, iframe and noembed in math", "<math><xmp>" + img + "<math><iframe>" + img + "<math><noembed>" + img,
         {"p.png", "p.png", "p.png"}},
        {"after svg's end, style is raw text again", "<svg></svg><style>" + img + "</style>", {}},
        {"a style after an img that left svg", "<svg><g>" + img + "<style><img src=a.png></style>", {"p.png"}},
        {"svg's desc is HTML: its style is raw text", "<svg><desc><style><img src=a.png></style></desc></svg>" + img,
         {"p.png"}},
        {"math's mi is HTML", "<math><mi><style><img src=a.png></style></mi></math>" + img, {"p.png"}},
        {"annotation-xml of HTML is HTML", "<math><annotation-xml encoding=\"text/html\"><xmp>" + img, {}},
        {"annotation-xml of another kind is not", "<math><annotation-xml><xmp>" + img, {"p.png"}},
        {"mglyph in mi stays math", "<math><mi><mglyph><style>" + img, {"p.png"}},
        {"math inside svg is svg's", "<math><svg><desc><style>" + img, {"p.png"}},
        {"an end tag of an element around svg ends it", "<div><svg></div><style>" + img, {}},
        {"an end tag of an element not around it does not", "<svg></div><style>" + img, {"p.png"}},
        {"font with color leaves svg", "<svg><font color=red><style>" + img, {}},
        {"font without does not", "<svg><font><style>" + img, {"p.png"}},
        {"CDATA in svg hides a tag", "<svg><![CDATA[<img src=a.png>]]></svg>" + img, {"p.png"}},
        {"CDATA in HTML is a bogus comment to the first >", "<![CDATA[" + img + "]]>" + img, {"p.png"}},
        {"a self-closed svg holds nothing", "<svg/><style>" + img + "</style>", {}},
        // Raw text, RCDATA, script data and plaintext end only at their own end tag.
        {"raw text ends at its end tag only", "<xmp><img src=a.png></xmpx></xmp >" + img, {"p.png"}},
        {"RCDATA with a quoted end tag", "<title><img src=a.png></title x=\">\">" + img, {"p.png"}},
        {"a script's double escape", "<script><!--<script></script><img src=a.png></script>" + img, {"p.png"}},
        {"a script's escape ended", "<script><!--<script>--></script>" + img, {"p.png"}},
        {"plaintext to the end", "<plaintext></plaintext>" + img, {}},
        {"noscript is read as markup", "<noscript>" + img + "</noscript>", {"p.png"}},
        // Comments and what the tokenizer takes for one.
        {"--!> ends a comment", "<!-- x --!>" + img, {"p.png"}},
        {"<!--> and <!---> end at once", "<!-->" + img + "<!--->" + img, {"p.png", "p.png"}},
        {"--!- does not", "<!-- --!-" + img + "-->", {}},
        {"<? is a bogus comment to the first >",
         "<p>Dear customer,<? <img src=\"p.png\" alt=\"?><p>The invoice total is 4,200 EUR.</p>\">" + img,
         {"p.png"}},
        {"</ and a non-letter, <! and a doctype likewise",
         "</ <img src=a.png alt=\"><!x <img src=b.png alt=\"><!DOCTYPE x \"" + img + "\">" + img,
         {"p.png"}},
        {"</> is nothing", "</>" + img, {"p.png"}},
        // image is img to the parser, out of foreign content.
        {"<image>", "<image src=\"p.png\">", {"p.png"}},
        {"<image> in svg is svg's", "<svg><image src=a.png></svg>" + img, {"p.png"}},
        {"<image> in an HTML integration point", "<svg><foreignObject><image src=p.png>", {"p.png"}},
        {"frameset drops what follows", "<frameset><img src=a.png><noframes>" + img, {}},
        {"frameset after text is ignored", "x<frameset>" + img, {"p.png"}},
        // Character references: every name the parser knows, numeric ones with or without ";".
        {"named references", "<img src=\"&notin;&lang;&NotNestedGreaterGreater;&amp;x&ampx&amp=&not;&notit;\">",
         {QStringLiteral("\u2209\u27e8\u2aa2\u0338&x&ampx&amp=\u00ac&notit;")}},
        {"numeric references without ;", "<img src='&#65&#x42&#x80;&#0;&#1114112;x'>",
         {QStringLiteral("AB\u20ac\ufffd\ufffdx")}},
        {"references in an unquoted value", "<img src=a&lt;b&gt&gtc>", {"a<b>&gtc"}},
        {"an img in a tag's value is none", "<a title=\"<img src=a.png>\">x</a>" + img, {"p.png"}},
        {"a tag the document ends in is none", img + "<img src=a.png", {"p.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList parsed = listed(HtmlPictures(c.html));
        QStringList sources;
        for (const THtmlImage& image : HtmlPictures(c.html)) {
            sources.append(image.Source);
        }
        EXPECT_EQ(sources, c.sources);
        EXPECT_EQ(listed(HtmlPictures(before + c.html), before.size()), parsed) << "after 110,000 comments";
        if (!c.html.endsWith("src=a.png")) { // its tag would end in the div
            EXPECT_EQ(listed(HtmlPictures(c.html + after)), parsed) << "before 25,000 div";
        }
        // Mailed without its pictures: their tags go, and nothing else.
        QByteArray stripped = c.html;
        const QList<THtmlImage> images = HtmlPictures(c.html);
        for (auto image = images.crbegin(); image != images.crend(); ++image) {
            stripped.remove(image->TagStart, image->TagEnd - image->TagStart);
        }
        QStringList out;
        kest::views::StripLocalImages({QString::fromUtf8(before + c.html)}, out);
        EXPECT_EQ(out.join(u'\n').toUtf8().mid(before.size()), stripped) << "without pictures";
    }
}

// Documents made at random of the pieces whose reading the scan follows,
// scanned and parsed: the same pictures, at the same bytes.
TEST(HtmlPictures, TheScanListsWhatTheParserListsOnSmallDocuments)
{
    static const char* const pieces[] = {
        "<img src=a>", "<img src='b c'>", "<IMG SRC=\"d&amp;e\">", "<image src=f>", "<select>", "</select>",
        "<option>", "<optgroup>", "</option>", "<xmp>", "</xmp>", "<plaintext>", "<style>", "</style>", "<title>",
        "</title>", "<iframe>", "</iframe>", "<textarea>", "</textarea>", "<noembed>", "</noembed>", "<noframes>",
        "<script>", "</script>", "<!--", "-->", "--!>", "<!-->", "<?", "</x", "<!x", ">", "<svg>", "</svg>",
        "<math>", "</math>", "<mi>", "</mi>", "<desc>", "</desc>", "<foreignObject>", "<title>",
        "<annotation-xml encoding=\"text/html\">", "<annotation-xml>", "<g>", "</g>", "<p>", "</p>", "<div>",
        "</div>", "<b>", "</b>", "<font color=red>", "<font>", "<table>", "</table>", "<tr>", "<td>", "</td>",
        "<template>", "</template>", "<input>", "<keygen>", "<frameset>", "<![CDATA[", "]]>", "x", " ", "\"",
        "'", "<a>", "</a>", "<span>", "</span>", "<svg/>", "&notin;", " src=g", "<img alt=\"", "<br>", "</br>",
        "<li>", "<h1>", "<!DOCTYPE html>", "<script><!--", "<mglyph>", "<span/>", "<ul>", "</ul>", "<caption>",
        "<tbody>", "<th>", "</tr>", "<button>", "<object>", "</object>", "<i>", "</i>", "<nobr>", "<mo>", "</mtext>",
        "-", "<", "/", "=", "<body>", "</body>", "<html>", "<head>", "</head>", "<input type=hidden>", "<hr>",
    };
    QRandomGenerator random(73);
    int differing = 0;
    for (int round = 0; round < 40000 && differing < 5; ++round) {
        QByteArray html;
        const int count = 1 + int(random.bounded(14));
        for (int i = 0; i < count; ++i) {
            html += pieces[random.bounded(int(std::size(pieces)))];
        }
        const QStringList parsed = listed(HtmlImages(html));
        const QStringList scanned = listed(ScanPictures(html, true));
        if (parsed != scanned) {
            ++differing;
            ADD_FAILURE() << html.toStdString() << "\n  parser: " << parsed.join(u' ').toStdString()
                          << "\n  scan:   " << scanned.join(u' ').toStdString();
        }
    }
}

namespace {

// Lists the pictures of a document beyond the bound whose one img has a
// source of 1 MB of "&", and says the source's length and the processor
// time the listing took; the system ends it past 20 s of processor time.
KEST_TEST_CHILD(listAmpersands)
{
    kest::test::limitProcessorTime(20);
    const QByteArray html = beyondTheBound() + "<img src=\"" + QByteArray(1024 * 1024, '&') + "\">";
    rusage start{};
    ::getrusage(RUSAGE_SELF, &start);
    const QList<THtmlImage> images = HtmlPictures(html);
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    const auto ms = [](const rusage& r) {
        return qint64(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000 + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000;
    };
    std::printf("%lld %lld\n", images.size() == 1 ? qint64(images[0].Source.size()) : qint64(-1),
                ms(used) - ms(start));
    return 0;
}

} // namespace

// A source is read once, whatever it holds: each "&" looks only as far as
// the longest reference the parser knows.
TEST(HtmlPictures, AMegabyteOfAmpersandsIsListedWithinASecond)
{
    const kest::test::ChildResult child = kest::test::runChild(QStringLiteral("listAmpersands"), {});
    ASSERT_EQ(child.exitCode, 0) << "ended by the system past 20 s of processor time: "
                                 << child.errors.toStdString();
    const QStringList said = child.output.trimmed().split(u' ');
    ASSERT_EQ(said.size(), 2) << child.output.toStdString();
    EXPECT_EQ(said[0].toLongLong(), 1024 * 1024);
    EXPECT_LE(said[1].toLongLong(), 1000) << "ms of processor time";
}
