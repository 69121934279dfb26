// An HTML document mailed as the message, whatever its shape: one within
// the budget of the HTML parser's work has its pictures pointed at; one
// beyond it goes as written, its pictures as attachments. Each message is
// built in a child process with a time bound and a bound on its address
// space, so that a crash, a hang or gigabytes taken fail the case instead
// of ending the test run or filling the machine.

#include "platform/mail/MimeBuilder.h"
#include "views/templates/TemplateImages.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Patience.h"
#include "tests/support/TestSeams.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>
#include <vector>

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

// Count formatting tags Tag, each different (its attributes numbered from
// a0, told apart by k=N after them, where the parser compares last) and
// written Times times, in a paragraph that Blocks paragraphs follow: each
// of them opens every one of them again, with all its attributes.
QByteArray reopened(const QByteArray& tag, int count, int attributes, int times, int blocks)
{
    QByteArray names;
    for (int a = 0; a < attributes; ++a) {
        names += " a" + QByteArray::number(a);
    }
    QByteArray out = "<p>";
    for (int k = 0; k < count; ++k) {
        out += repeated("<" + tag + names + " k=" + QByteArray::number(k) + ">", times);
    }
    return out + repeated("<p>x", blocks);
}

// Count body tags, each with Attributes attributes of names of its own.
QByteArray mergedBodies(int count, int attributes)
{
    QByteArray out;
    for (int k = 0; k < count; ++k) {
        out += "<body";
        for (int a = 0; a < attributes; ++a) {
            out += " a" + QByteArray::number(k) + "_" + QByteArray::number(a);
        }
        out += ">";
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

// The bounds of one message's building: the processor time it may use
// (each takes under a quarter of a second; the shapes the parser once
// choked on took 3 to 12) and the memory it may hold.
constexpr int CpuBoundSeconds = 4;
constexpr qint64 MemoryBoundMb = 500;

// Builds the message of the document in the folder (Args[0]), within the
// processor time Args[1] gives, with the pictures it shows, and says on standard output how the document went: as a
// related part with its picture, or as written with the picture attached;
// then the most memory the process held and the processor time it used.
// The system ends it past the time bound or when an allocation takes its
// address space beyond 1 GB.
KEST_TEST_CHILD(buildHtmlMail)
{
    kest::test::limitAddressSpace(qint64(1) << 30);
    kest::test::limitProcessorTime(args.value(1).toInt() + 1);
    const QDir folder(args.value(0));
    const QString document = folder.filePath(QStringLiteral("Req1.htm"));
    QFile file(document);
    if (!file.open(QIODevice::ReadOnly)) {
        return 2;
    }
    // The pictures go along as the detail view's mail lists them: the
    // document's local pictures, each once.
    QStringList pictures;
    kest::views::ListLocalImages(QString::fromUtf8(file.readAll()).split(u'\n'), pictures, folder.path());
    std::sort(pictures.begin(), pictures.end());
    pictures.removeDuplicates();
    TMailMessage message;
    message.SenderAddress = QStringLiteral("ann@example.org");
    message.To = {QStringLiteral("bob@example.org")};
    message.Attachments = QStringList{document} + pictures;
    const QByteArray mime = BuildMimeMessage(message);
    // The document's text is quoted-printable: its "=" reads "=3D".
    const bool related = mime.contains("multipart/related") && mime.contains("src=3D\"cid:");
    const bool attached = mime.contains("Content-Disposition: attachment; filename=a.png");
    std::printf("%s\n", related ? "pictures pointed at" : attached ? "as written" : "neither");
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:")) {
                std::printf("peak %lld\n", line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024);
            }
        }
    }
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    const auto ms = [](const timeval& t) { return qint64(t.tv_sec) * 1000 + t.tv_usec / 1000; };
    std::printf("cpu %lld\n", ms(used.ru_utime) + ms(used.ru_stime));
    return 0;
}

} // namespace

// Every shape is built by a child of its own, as many at once as there are
// cores; one that uses more processor time than its bound, holds more than
// the memory bound or fails to get memory within its address space fails
// its case. Processor time, not the time that passes, so that busy cores
// make no case fail; the time that passes is bounded only against a hang.
TEST(HtmlDocumentMail, EveryShapeIsBuiltInBoundedTimeAndMemory)
{
    const QByteArray img = "<img src=\"a.png\">";
    const QByteArray divLines = repeated("<div>\n", 200000);
    struct Case {
        const char* name;
        QByteArray html;
        const char* outcome;
        int cpuSeconds = CpuBoundSeconds;
    };
    const Case cases[] = {
        // Tags the parser ignores inside a select: what follows them is not raw text.
        {"an xmp in a select", "<select><xmp></select>" + divLines + img, "as written"},
        {"a plaintext in a select", "<select><plaintext></select>" + divLines + img, "as written"},
        {"a style in a select", "<select><style></select>" + divLines + img, "as written"},
        {"a title in a select", "<select><title></select>" + divLines + img, "as written"},
        {"an iframe in a select", "<select><iframe></select>" + divLines + img, "as written"},
        // Beyond the bound, pictures are found as the parser finds them.
        {"a style in svg", "<svg><style></svg>" + divLines + img, "as written"},
        {"a comment ended by --!>", "<!-- x --!>" + divLines + img, "as written"},
        {"an image tag", divLines + "<image src=\"a.png\">", "as written"},
        {"a named reference in the source", divLines + "<img src=\"a&period;png\">", "as written"},
        {"a numeric reference without ;", divLines + "<img src=\"&#97.png\">", "as written"},
        {"a select in a table's cell ended by another", "<table><tr><td><select><td>" + divLines + img,
         "as written"},
        // "<!-->" ends the comment it opens: the script's text ends at its end tag.
        {"a script's comment closed at once", "<script><!--><script></script>" + divLines + img, "as written"},
        {"100 formatting elements opened again in each of 24,000 paragraphs (97 KB)",
         "<p>" + numbered("<b class=", 100) + repeated("<p>x", 24000) + img, "as written"},
        // Each of its pictures is listed, as the mail lists them: seconds of the scan's work.
        {"559,237 pictures (16 MiB)", repeated("<img src=\"a.png\" width=\"1234\">", 559237), "as written", 10},
        {"200,000 nested div, one a line", divLines + img, "as written"},
        {"50,000 nested b and i", repeated("<b><i>", 50000) + img, "as written"},
        {"200,000 nested div", repeated("<div>", 200000) + img, "as written"},
        {"an img with 100,000 attributes", "<img" + manyAttributes(100000) + " src=\"a.png\">", "as written"},
        {"formatting left open around 100,000 paragraphs",
         repeated("<font size=1>", 100) + repeated("<p>x", 100000) + img, "as written"},
        {"100,000 paragraphs, each opening 100 formatting elements again",
         "<p>" + numbered("<b class=", 100) + repeated("<p>x", 100000) + img, "as written"},
        {"a table of 20,000 rows with cells, rows and paragraphs left open",
         "<table>" + repeated("<tr><td><p>a<td><b>b</b><td><li>c", 20000) + "</table>" + img, "as written"},
        // Every reopened formatting element is a copy with each of its
        // attributes: 24 copies of 127 attributes in each of 4,500
        // paragraphs would take 2.5 GB (31 KB).
        {"8 different b of 127 attributes, each written 3 times, reopened by 4,500 paragraphs",
         reopened("b", 8, 127, 3, 4500) + img, "as written"},
        {"8 different b of 100 attributes, each written 3 times, reopened by 4,000 paragraphs",
         reopened("b", 8, 100, 3, 4000) + img, "as written"},
        {"8 different font of 100 attributes, each written 3 times, reopened by 2,000 paragraphs",
         reopened("font", 8, 100, 3, 2000) + img, "as written"},
        {"8 different a of 100 attributes reopened by 4,000 paragraphs", reopened("a", 8, 100, 1, 4000) + img,
         "pictures pointed at"},
        {"8 different nobr of 100 attributes reopened by 4,000 paragraphs", reopened("nobr", 8, 100, 1, 4000) + img,
         "as written"},
        {"8 different b of 1,000 attributes reopened by 4,000 paragraphs", reopened("b", 8, 1000, 3, 4000) + img,
         "as written"},
        {"8 different font of 1,000 attributes reopened by 4,000 paragraphs", reopened("font", 8, 1000, 3, 4000) + img,
         "as written"},
        {"8 different a of 1,000 attributes reopened by 4,000 paragraphs", reopened("a", 8, 1000, 1, 4000) + img,
         "as written"},
        {"8 different nobr of 1,000 attributes reopened by 4,000 paragraphs", reopened("nobr", 8, 1000, 1, 4000) + img,
         "as written"},
        // Each formatting element is compared, attribute by attribute, with
        // every one kept before it.
        {"300 different b of 127 attributes told apart by the last", reopened("b", 300, 127, 1, 0) + img,
         "as written"},
        // Each html or body tag's attributes are looked up among all given before.
        {"400 body tags, each of 128 attributes none before has", mergedBodies(400, 128) + img, "as written"},
        {"8 different b of 100 attributes, each written 3 times, reopened by 200 paragraphs",
         reopened("b", 8, 100, 3, 200) + img, "pictures pointed at"},
        {"nested 200 deep", repeated("<div>", 200) + img, "pictures pointed at"},
        {"a table of 300 rows with cells, rows and paragraphs left open",
         "<table>" + repeated("<tr><td><p>a<td><b>b</b><td><li>c", 300) + "</table>" + img, "pictures pointed at"},
        {"300 div tags in a script's text",
         "<script><!--<script></div></script>-->" + repeated("<div>", 300) + "</script>" + img, "pictures pointed at"},
        {"a letter of 200 linked, bold paragraphs",
         repeated("<p><a href=\"https://example.org/\"><font face=Arial size=2><b>Title</b></font></a> text "
                  "<i>more</i></p>\n",
                  200)
             + img,
         "pictures pointed at"},
    };
    const size_t atOnce = size_t(std::max(2, QThread::idealThreadCount()));
    const size_t count = std::size(cases);
    std::vector<std::unique_ptr<kest::test::TempFolder>> folders(count);
    std::vector<std::unique_ptr<QProcess>> children(count);
    std::vector<QElapsedTimer> started(count);
    const auto start = [&](size_t i) {
        folders[i] = std::make_unique<kest::test::TempFolder>();
        writeFile(folders[i]->file("Req1.htm"), cases[i].html);
        writeFile(folders[i]->file("a.png"), QByteArray("\x89PNG\r\n\x1a\n", 8));
        children[i] = std::make_unique<QProcess>();
        kest::test::startChild(*children[i], QStringLiteral("buildHtmlMail"),
                               {folders[i]->path(), QString::number(cases[i].cpuSeconds)});
        started[i].start();
    };
    for (size_t i = 0; i < std::min(atOnce, count); ++i) {
        start(i);
    }
    // Children are waited for in the order they started, so at most
    // AtOnce run at any time.
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(cases[i].name);
        QProcess& child = *children[i];
        const bool ended =
            child.waitForFinished(int(std::max<qint64>(1, kest::test::kPatientMs - started[i].elapsed())));
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        if (i + atOnce < count) {
            start(i + atOnce);
        }
        if (!ended) {
            ADD_FAILURE() << "still building after " << kest::test::kPatientSeconds << " s";
            continue;
        }
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit)
            << "ended by the system (over " << cases[i].cpuSeconds << " s of processor time, or out of memory): "
            << child.readAllStandardError().toStdString();
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
        if (lines.size() != 3) {
            ADD_FAILURE() << "the child said: " << lines.join('|').toStdString();
            continue;
        }
        EXPECT_EQ(lines[0], QByteArray(cases[i].outcome));
        EXPECT_LE(lines[1].mid(5).toLongLong(), MemoryBoundMb);
        EXPECT_LE(lines[2].mid(4).toLongLong(), cases[i].cpuSeconds * 1000) << lines[2].toStdString();
    }
}
