#include "LongRuns.h"

#include <QMimeData>

#include <utility>

namespace kest::views {

namespace {

// What goes over as it is from its start to its end.
const std::pair<QLatin1String, QLatin1String> rawElements[] = {
    {QLatin1String("<!--"), QLatin1String("-->")},
    {QLatin1String("<style"), QLatin1String("</style>")},
    {QLatin1String("<script"), QLatin1String("</script>")},
};

// Adds c to Out, with a break first when it would make the run too long.
void append(QString& Out, QChar c, int& Run)
{
    if (c.isSpace() || c.unicode() == RunBreak) {
        Run = 0;
    } else if (++Run > MaxUnbrokenRun) {
        Out += QChar(RunBreak);
        Run = 1;
    }
    Out += c;
}

} // namespace

QString BreakLongRuns(const QString& Text, int& Run)
{
    QString out;
    out.reserve(Text.size() + Text.size() / MaxUnbrokenRun + 1);
    for (const QChar c : Text) {
        append(out, c, Run);
    }
    return out;
}

QString BreakLongRuns(const QString& Text)
{
    int run = 0;
    return BreakLongRuns(Text, run);
}

QString BreakLongRunsInHtml(const QString& Html)
{
    QString out;
    out.reserve(Html.size() + Html.size() / MaxUnbrokenRun + 1);
    int run = 0;
    qsizetype i = 0;
    const qsizetype n = Html.size();
    while (i < n) {
        const QChar c = Html[i];
        if (c == u'<') {
            // A tag, a comment, and a style sheet or script with its tags,
            // go over as they are.
            QLatin1String close(">");
            for (const auto& [open, end] : rawElements) {
                if (QStringView(Html).mid(i, open.size()).compare(open, Qt::CaseInsensitive) == 0) {
                    close = end;
                    break;
                }
            }
            const qsizetype end = Html.indexOf(close, i + 1, Qt::CaseInsensitive);
            const qsizetype next = end < 0 ? n : end + close.size();
            out += QStringView(Html).mid(i, next - i);
            i = next;
            continue;
        }
        if (c == u'&') {
            // A character reference: "&", letters, digits or "#", then ";".
            qsizetype j = i + 1;
            while (j < n && j - i <= 32 && (Html[j].isLetterOrNumber() || Html[j] == u'#')) {
                ++j;
            }
            if (j < n && Html[j] == u';' && j > i + 1) {
                if (++run > MaxUnbrokenRun) {
                    out += QChar(RunBreak);
                    run = 1;
                }
                out += QStringView(Html).mid(i, j + 1 - i);
                i = j + 1;
                continue;
            }
        }
        append(out, c, run);
        ++i;
    }
    return out;
}

QMimeData* WithoutRunBreaks(QMimeData* Data)
{
    if (Data == nullptr) {
        return Data;
    }
    const QString breakText{QChar(RunBreak)};
    if (Data->hasHtml()) {
        Data->setHtml(Data->html().remove(breakText));
    }
    if (Data->hasText()) {
        Data->setText(Data->text().remove(breakText));
    }
    return Data;
}

} // namespace kest::views
