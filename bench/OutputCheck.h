#pragma once
// What a benchmark wrote, checked before its figure counts: a fast run that
// wrote the wrong thing is no result. A CSV file's records and the number
// of fields of each; a PDF's text (through pdftotext), its column titles
// and the lines that start with a request's number. Each check gives what
// is wrong, or nothing; checked() runs one outside the timing and fails the
// benchmark with it.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <string>

namespace kest::bench {

// Fails the benchmark with Why (kept for the run's report); returns false.
inline bool failCheck(benchmark::State& state, const QString& Why)
{
    static std::string why;
    why = Why.toStdString();
    state.SkipWithError(why.c_str());
    return false;
}

// Runs Check with the timing paused; true when it finds nothing wrong,
// else the benchmark fails with what it found.
template <class Check>
bool checked(benchmark::State& state, Check&& check)
{
    state.PauseTiming();
    const QString wrong = check();
    state.ResumeTiming();
    return wrong.isEmpty() || failCheck(state, wrong);
}

// A CSV file's records (a quoted field may hold commas, quotes and line
// breaks) and the fewest and most fields a record has.
struct CsvShape {
    qint64 records = 0;
    int fewest = 0;
    int most = 0;
    bool readable = false;
};

inline CsvShape csvShape(const QString& Path)
{
    CsvShape shape;
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
        return shape;
    }
    shape.readable = true;
    const QByteArray text = file.readAll();
    bool quoted = false;
    int fields = 1;
    bool empty = true;
    const auto endRecord = [&] {
        if (!empty) {
            shape.fewest = shape.records == 0 ? fields : std::min(shape.fewest, fields);
            shape.most = std::max(shape.most, fields);
            ++shape.records;
        }
        fields = 1;
        empty = true;
    };
    for (const char c : text) {
        if (quoted) {
            // A doubled quote inside reads as the quote ending and starting again.
            quoted = c != '"';
            continue;
        }
        if (c == '"') {
            quoted = true;
            empty = false;
        } else if (c == ',') {
            ++fields;
            empty = false;
        } else if (c == '\n') {
            endRecord();
        } else if (c != '\r') {
            empty = false;
        }
    }
    endRecord();
    return shape;
}

// Whether a CSV file holds Records records (besides a header line when
// Header) of Fields fields each.
inline QString csvWrong(const QString& Path, qint64 Records, int Fields, bool Header)
{
    const CsvShape s = csvShape(Path);
    const qint64 expected = Records + (Header ? 1 : 0);
    if (!s.readable || s.records != expected || s.fewest != Fields || s.most != Fields) {
        return QStringLiteral("%1 holds %2 records of %3 to %4 fields where %5 of %6 were wanted")
            .arg(Path).arg(s.records).arg(s.fewest).arg(s.most).arg(expected).arg(Fields);
    }
    return {};
}

// A PDF's text as pdftotext lays it out.
inline QString pdfText(const QString& Path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Path, QStringLiteral("-")});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Whether a report's PDF has every title among its column titles, and
// Lines lines that start with a request's number, the first with First and
// the last with Last.
inline QString reportPdfWrong(const QString& Path, const QStringList& Titles, qint64 Lines, qint64 First, qint64 Last)
{
    const QString text = pdfText(Path);
    if (text.isEmpty()) {
        return QStringLiteral("pdftotext read no text from %1").arg(Path);
    }
    const qsizetype firstPage = text.indexOf(u'\f');
    const QString page = text.left(firstPage < 0 ? text.size() : firstPage);
    for (const QString& title : Titles) {
        if (!page.contains(title)) {
            return QStringLiteral("the first page of %1 has no column %2").arg(Path, title);
        }
    }
    static const QRegularExpression request(QStringLiteral("^[ \\t]*(\\d+)\\s"), QRegularExpression::MultilineOption);
    qint64 lines = 0;
    qint64 first = -1;
    qint64 last = -1;
    for (auto m = request.globalMatch(text); m.hasNext();) {
        last = m.next().captured(1).toLongLong();
        first = lines == 0 ? last : first;
        ++lines;
    }
    if (lines != Lines || first != First || last != Last) {
        return QStringLiteral("%1 prints %2 request lines from %3 to %4 where %5 from %6 to %7 were wanted")
            .arg(Path).arg(lines).arg(first).arg(last).arg(Lines).arg(First).arg(Last);
    }
    return {};
}

} // namespace kest::bench
