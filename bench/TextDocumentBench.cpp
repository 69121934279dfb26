// The text document's budget against the reading it bounds: for every
// document of the budget's test (ordinary ones, View All of long lists, and
// each costly shape) the estimate (work in seconds, memory, the layout's
// work) beside the real setHtml and layout time and the peak memory they
// add. Each document is
// read in a process of its own, stopped after KEST_BENCH_SHAPE_SECONDS (60
// by default), so a shape that would take minutes shows as "stopped". The
// estimate of a document beyond the budget is where the pass stopped.
// Arguments: the rows to run (parts of their names); none runs all. With
// --file PATH the program measures that HTML file instead.

#include "platform/mail/TextDocumentLimits.h"
#include "tests/platform_mail/TextDocumentShapes.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTextDocument>
#include <cstdio>
#include <sys/resource.h>

namespace {

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Reads Html into a text document and lays it out at a window's width;
// prints the estimate and the real figures as one row.
int measure(const QString& Html)
{
    const kest::mail::TTextDocumentCost cost = kest::mail::TextDocumentCost(Html);
    const double before = peakMegabytes();
    QElapsedTimer timer;
    timer.start();
    QTextDocument document;
    document.setHtml(Html);
    const double read = double(timer.nsecsElapsed()) / 1e9;
    timer.restart();
    document.setTextWidth(800);
    (void)document.documentLayout()->documentSize();
    const double layout = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%9.2f %9.0f %6s %9.2f %6s %8.2f %8.2f %8.0f\n", double(cost.Work) / 1e9,
                double(cost.Memory) / 1048576.0, cost.Within ? "yes" : "no", double(cost.Layout) / 1e9,
                cost.LaysOut ? "yes" : "no", read, layout, peakMegabytes() - before);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const std::vector<kest::test::TextDocumentShape> shapes = kest::test::textDocumentShapes();
    if (args.size() == 2 && args[0] == QLatin1String("--file")) {
        QFile file(args[1]);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(args[1]));
            return 1;
        }
        return measure(QString::fromUtf8(file.readAll()));
    }
    if (args.size() == 2 && args[0] == QLatin1String("--shape")) {
        return measure(shapes.at(args[1].toUInt()).html);
    }
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("KEST_BENCH_SHAPE_SECONDS", &ok);
    std::printf("%-62s %9s %9s %9s %6s %9s %6s %8s %8s %8s\n", "document", "KB", "est. s", "est. MB", "within",
                "est. lay s", "lays", "read s", "layout s", "peak MB");
    for (std::size_t k = 0; k < shapes.size(); ++k) {
        const QString name = QString::fromUtf8(shapes[k].name);
        bool wanted = args.isEmpty();
        for (const QString& arg : args) {
            wanted = wanted || name.contains(arg, Qt::CaseInsensitive);
        }
        if (!wanted) {
            continue;
        }
        std::printf("%-62s %9.0f ", shapes[k].name, double(shapes[k].html.toUtf8().size()) / 1024.0);
        std::fflush(stdout);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--shape"), QString::number(k)});
        if (!child.waitForFinished((ok && seconds > 0 ? seconds : 60) * 1000)) {
            child.kill();
            child.waitForFinished();
            const kest::mail::TTextDocumentCost cost = kest::mail::TextDocumentCost(shapes[k].html);
            std::printf("%9.2f %9.0f %6s %9.2f %6s stopped after %d s\n", double(cost.Work) / 1e9,
                        double(cost.Memory) / 1048576.0, cost.Within ? "yes" : "no", double(cost.Layout) / 1e9,
                        cost.LaysOut ? "yes" : "no", ok && seconds > 0 ? seconds : 60);
            continue;
        }
        std::printf("%s", child.readAllStandardOutput().constData());
    }
    return 0;
}
