// A fuzzing program of the text document's budget and the reader behind
// it: every input the budget lets through is read into a text document and
// laid out at a window's width, as the detail view shows it, so a shape the
// budget misjudges shows as a timeout or a memory limit. Each reading and
// layout is timed together; the slowest input so far is written to
// slowest-text-document.html in the working folder, its time on standard
// error.

#include "platform/mail/TextDocumentLimits.h"

#include <QAbstractTextDocumentLayout>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTextDocument>
#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kest_fuzz_text_document";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString html = QString::fromUtf8(bytes);
    const kest::mail::TTextDocumentCost cost = kest::mail::TextDocumentCost(html);
    if (!cost.Within || !cost.LaysOut) {
        return 0;
    }
    QElapsedTimer timer;
    timer.start();
    QTextDocument document;
    document.setHtml(html);
    document.setTextWidth(800);
    (void)document.documentLayout()->documentSize();
    static qint64 slowest = -1;
    const qint64 ms = timer.elapsed();
    if (ms > slowest) {
        slowest = ms;
        QFile out(QStringLiteral("slowest-text-document.html"));
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            out.write(bytes);
        }
        std::fprintf(stderr, "slowest reading and layout so far: %lld ms, %zu bytes\n", static_cast<long long>(ms), size);
    }
    return 0;
}
