// The detail view's bound on an HTML document covers its layout as well as
// its reading: a table laid out inside other tables is laid out once more
// for each of them, so long tables nested a few deep once froze the view
// for minutes while their reading was well within its budget. Every
// document the view admits is read and laid out in bounded processor time
// and memory; beyond the bound it is shown as text.

#include "tests/platform_mail/TextDocumentShapes.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Patience.h"
#include "tests/support/TestSeams.h"
#include "views/templates/HtmlViewLimits.h"
#include "views/templates/LongRuns.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QProcess>
#include <QTextDocument>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using kest::test::repeated;

// The bounds of one document's reading and layout: the processor time
// (not the time that passes, which busy cores stretch) and the memory.
constexpr int CpuBoundSeconds = 20;
constexpr qint64 AddressSpaceBytes = qint64(1) << 30;

// Shows the document in Args[0] as the detail view does, as HTML when the
// view's bound admits it and as text when not, lays it out at a window's
// width and says on standard output which it was. The system ends it past
// the processor time bound, or when an allocation takes it past 1 GB.
KEST_TEST_GUI_CHILD(showInDetailView)
{
    kest::test::limitAddressSpace(AddressSpaceBytes);
    kest::test::limitProcessorTime(CpuBoundSeconds);
    QFile file(args.value(0));
    if (!file.open(QIODevice::ReadOnly)) {
        return 1;
    }
    const QString html = QString::fromUtf8(file.readAll());
    const bool asHtml = kest::views::ViewableHtml(html);
    QTextDocument document;
    if (asHtml) {
        document.setHtml(kest::views::BreakLongRunsInHtml(html));
    } else {
        document.setPlainText(kest::views::BreakLongRuns(html));
    }
    document.setTextWidth(800);
    (void)document.documentLayout()->documentSize();
    std::printf("%s\n", asHtml ? "html" : "text");
    return 0;
}

const QString PageFrame = QStringLiteral("<table width=\"100%\"><tr><td>\n");
const QString PageFrameEnd = QStringLiteral("</td></tr></table>\n");

// Body inside Frames page-frame tables, as a site's own template wraps it.
QString framed(const QString& body, int frames)
{
    return QStringLiteral("<html><body>\n") + repeated(PageFrame, frames) + body + repeated(PageFrameEnd, frames)
        + QStringLiteral("</body></html>\n");
}

// A table of Rows rows inside tables nested Depth deep in all.
QString longTable(int rows, int depth)
{
    return framed(QStringLiteral("<table>\n") + repeated(QStringLiteral("<tr><td>x</td></tr>\n"), rows)
                      + QStringLiteral("</table>\n"),
                  depth - 1);
}

// The most rows of a table nested Depth deep that the view shows as HTML
// (the bound's edge), up to 100,000.
int rowsAtTheEdge(int depth)
{
    int admitted = 0;
    int refused = 100001;
    while (refused - admitted > 1) {
        const int rows = admitted + (refused - admitted) / 2;
        (kest::views::ViewableHtml(longTable(rows, depth)) ? admitted : refused) = rows;
    }
    return admitted;
}

struct Shape {
    std::string name;
    QString html;
};

// Each shape is shown by a child of its own, as many at once as there are
// cores; one that goes past the processor time or the memory bound fails
// its case. The time that passes is bounded only against a hang.
TEST(HtmlViewLayout, EveryDocumentTheViewAdmitsIsReadAndLaidOutInBoundedTimeAndMemory)
{
    std::vector<Shape> shapes;
    for (int depth = 2; depth <= kest::views::MaxViewTableNesting; ++depth) {
        const int rows = rowsAtTheEdge(depth);
        shapes.push_back({"the longest table admitted " + std::to_string(depth) + " tables deep (" +
                              std::to_string(rows) + " rows)",
                          longTable(rows, depth)});
    }
    shapes.push_back({"39,000 rows 7 tables deep", longTable(39000, 7)});
    for (const int frames : {1, 3, 5}) {
        shapes.push_back({"View All of 1,343 requests inside " + std::to_string(frames) + " page-frame tables",
                          framed(kest::test::viewAllOutput(1343), frames)});
    }

    const size_t atOnce = size_t(std::max(2, QThread::idealThreadCount()));
    const size_t count = shapes.size();
    kest::test::TempFolder folder;
    std::vector<std::unique_ptr<QProcess>> children(count);
    const auto start = [&](size_t i) {
        const QString path = folder.file(QStringLiteral("shape%1.htm").arg(i));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(shapes[i].html.toUtf8());
        file.close();
        children[i] = std::make_unique<QProcess>();
        kest::test::startChild(*children[i], QStringLiteral("showInDetailView"), {path});
    };
    for (size_t i = 0; i < std::min(atOnce, count); ++i) {
        start(i);
    }
    // Waited for in the order they started, so at most AtOnce run at once.
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(shapes[i].name);
        QProcess& child = *children[i];
        // Against a hang only: the processor time bound ends a slow child.
        const bool ended = child.waitForFinished(10 * kest::test::kPatientMs);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        if (i + atOnce < count) {
            start(i + atOnce);
        }
        ASSERT_TRUE(ended);
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit)
            << "ended by the system (over " << CpuBoundSeconds << " s of processor time, or out of memory)";
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        const QByteArray shown = child.readAllStandardOutput().trimmed();
        EXPECT_TRUE(shown == "html" || shown == "text") << shown.toStdString();
    }
}

} // namespace
