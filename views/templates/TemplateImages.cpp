#include "TemplateImages.h"

#include <QDir>
#include <QFileInfo>

namespace kest::views {

namespace {

// The first double-quoted value after an "<img" at Start.
QString imageSource(const QString& Line, int Start)
{
    const int open = Line.indexOf(QLatin1Char('"'), Start);
    if (open < 0) {
        return {};
    }
    const int close = Line.indexOf(QLatin1Char('"'), open + 1);
    return close < 0 ? QString() : Line.mid(open + 1, close - open - 1);
}

} // namespace

bool IsWebAddress(const QString& Source)
{
    return Source.startsWith(QStringLiteral("http:"), Qt::CaseInsensitive) ||
           Source.startsWith(QStringLiteral("https:"), Qt::CaseInsensitive) ||
           Source.startsWith(QStringLiteral("www."), Qt::CaseInsensitive);
}

QStringList JoinTagLines(const QStringList& Lines)
{
    QStringList out;
    for (int i = 0; i < Lines.size(); ++i) {
        QString line = Lines[i];
        auto openTag = [](const QString& text) {
            const int lt = text.lastIndexOf(QLatin1Char('<'));
            return lt >= 0 && text.indexOf(QLatin1Char('>'), lt) < 0;
        };
        while (openTag(line) && i + 1 < Lines.size()) {
            line += QLatin1Char(' ') + Lines[++i];
        }
        out.append(line);
    }
    return out;
}

QString TemplatePicturePath(const QString& Dir, const QString& Source)
{
    if (Dir.isEmpty() || Source.isEmpty() || QDir::isAbsolutePath(Source)) {
        return {};
    }
    const QString root = QFileInfo(Dir).canonicalFilePath();
    const QString file = QFileInfo(QDir(Dir).filePath(Source)).canonicalFilePath();
    if (root.isEmpty() || file.isEmpty() || !file.startsWith(root + QLatin1Char('/')) || !QFileInfo(file).isFile()) {
        return {};
    }
    return file;
}

void ListLocalImages(const QStringList& Lines, QStringList& Files, const QString& Dir)
{
    for (const QString& line : JoinTagLines(Lines)) {
        int at = line.indexOf(QStringLiteral("<img"), 0, Qt::CaseInsensitive);
        while (at >= 0) {
            const QString source = imageSource(line, at);
            if (!source.isEmpty() && !IsWebAddress(source)) {
                const QString path = TemplatePicturePath(Dir, source);
                if (!path.isEmpty()) {
                    Files.append(path);
                }
            }
            at = line.indexOf(QStringLiteral("<img"), at + 4, Qt::CaseInsensitive);
        }
    }
}

void StripLocalImages(const QStringList& Lines, QStringList& Out)
{
    Out.clear();
    for (QString line : JoinTagLines(Lines)) {
        int at = line.indexOf(QStringLiteral("<img"), 0, Qt::CaseInsensitive);
        while (at >= 0) {
            const int end = line.indexOf(QLatin1Char('>'), at);
            const QString source = imageSource(line.left(end < 0 ? line.size() : end), at);
            if (!IsWebAddress(source)) {
                line.remove(at, end < 0 ? line.size() - at : end - at + 1);
                at = line.indexOf(QStringLiteral("<img"), at, Qt::CaseInsensitive);
            } else {
                at = line.indexOf(QStringLiteral("<img"), at + 4, Qt::CaseInsensitive);
            }
        }
        Out.append(line);
    }
}

} // namespace kest::views
