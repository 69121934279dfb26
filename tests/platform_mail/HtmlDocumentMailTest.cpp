// An HTML document mailed as the message, whatever its shape: one the HTML
// parser reads in bounded time has its pictures pointed at; one beyond the
// parser's limits goes as written, its pictures as attachments. Each
// message is built in a child process, so that a crash fails the case
// instead of ending the test run.

#include "platform/mail/MimeBuilder.h"
#include "tests/support/TestSeams.h"

#include <QFile>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kest::mail;

namespace {

QByteArray repeated(const QByteArray& part, int times)
{
    QByteArray out;
    out.reserve(part.size() * times);
    for (int i = 0; i < times; ++i) {
        out += part;
    }
    return out;
}

// Tag, then "1>", tag, "2>" and so on: elements the parser takes for different ones.
QByteArray numbered(const QByteArray& tag, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        out += tag + QByteArray::number(i) + ">";
    }
    return out;
}

QByteArray manyAttributes(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        out += " a" + QByteArray::number(i) + "=x";
    }
    return out;
}

QString writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return path;
}

// Builds the message and ends the process, saying on standard error how
// the document went: as a related part with its picture, or as written.
[[noreturn]] void buildAndSay(const TMailMessage& message)
{
    const QByteArray mime = BuildMimeMessage(message);
    // The document's text is quoted-printable: its "=" reads "=3D".
    const bool related = mime.contains("multipart/related") && mime.contains("src=3D\"cid:");
    const bool attached = mime.contains("Content-Disposition: attachment; filename=a.png");
    std::fprintf(stderr, "%s\n", related ? "pictures pointed at" : attached ? "as written" : "neither");
    std::fflush(stderr);
    ::_exit(0);
}

} // namespace

TEST(HtmlDocumentMail, EveryShapeIsBuiltWithoutEndingTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray img = "<img src=\"a.png\">";
    struct Case {
        const char* name;
        QByteArray html;
        const char* outcome;
    };
    const Case cases[] = {
        {"50,000 nested b and i", repeated("<b><i>", 50000) + img, "as written"},
        {"200,000 nested div", repeated("<div>", 200000) + img, "as written"},
        {"an img with 100,000 attributes", "<img" + manyAttributes(100000) + " src=\"a.png\">", "as written"},
        {"nested 200 deep", repeated("<div>", 200) + img, "pictures pointed at"},
        {"formatting left open around 100,000 paragraphs", repeated("<font size=1>", 100) + repeated("<p>x", 100000) + img,
         "pictures pointed at"},
        {"100,000 paragraphs, each opening 100 formatting elements again", "<p>" + numbered("<b class=", 100) +
         repeated("<p>x", 100000) + img, "as written"},
        {"a long table with cells, rows and paragraphs left open",
         "<table>" + repeated("<tr><td><p>a<td><b>b</b><td><li>c", 20000) + "</table>" + img, "pictures pointed at"},
        {"300 div tags in a script's text", "<script><!--<script></div></script>-->" + repeated("<div>", 300) +
         "</script>" + img, "pictures pointed at"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kest::test::TempFolder folder;
        TMailMessage message;
        message.SenderAddress = QStringLiteral("ann@example.org");
        message.To = {QStringLiteral("bob@example.org")};
        message.Attachments = {writeFile(folder.file("Req1.htm"), c.html),
                               writeFile(folder.file("a.png"), QByteArray("\x89PNG\r\n\x1a\n", 8))};
        EXPECT_EXIT(buildAndSay(message), ::testing::ExitedWithCode(0), c.outcome);
    }
}
