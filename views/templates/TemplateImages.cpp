#include "TemplateImages.h"

#include "platform/mail/HtmlImages.h"

#include <QDir>
#include <QFileInfo>

namespace kest::views {

bool IsWebAddress(const QString& Source)
{
    return Source.startsWith(QStringLiteral("http:"), Qt::CaseInsensitive) ||
           Source.startsWith(QStringLiteral("https:"), Qt::CaseInsensitive) ||
           Source.startsWith(QStringLiteral("www."), Qt::CaseInsensitive);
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
    for (const kest::mail::THtmlImage& image : kest::mail::HtmlPictures(Lines.join(u'\n').toUtf8())) {
        if (IsWebAddress(image.Source.trimmed())) {
            continue;
        }
        for (const QString& name : kest::mail::PictureSourceNames(image.Source)) {
            const QString path = TemplatePicturePath(Dir, name);
            if (!path.isEmpty()) {
                Files.append(path);
                break;
            }
        }
    }
}

void StripLocalImages(const QStringList& Lines, QStringList& Out)
{
    const QByteArray html = Lines.join(u'\n').toUtf8();
    QByteArray kept;
    qsizetype done = 0;
    for (const kest::mail::THtmlImage& image : kest::mail::HtmlPictures(html)) {
        if (!IsWebAddress(image.Source.trimmed())) {
            kept += html.mid(done, image.TagStart - done);
            done = image.TagEnd;
        }
    }
    kept += html.mid(done);
    Out = QString::fromUtf8(kept).split(u'\n');
}

} // namespace kest::views
