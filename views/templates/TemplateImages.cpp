/*
 * Joins HTML lines into one UTF-8 text, has the mail parser find its pictures, then either
 * resolves the local ones to files or cuts their tags. Both paths tell local from web by the same
 * prefix test on the trimmed source.
 */
#include "TemplateImages.h"

#include "platform/mail/HtmlImages.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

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
    // Canonical paths have links and ".." resolved and are empty for a missing file. The added
    // slash keeps "/a/tpl2/x.png" from passing as inside "/a/tpl".
    if (root.isEmpty() || file.isEmpty() || !file.startsWith(root + QLatin1Char('/')) || !QFileInfo(file).isFile()) {
        return {};
    }
    return file;
}

void ListLocalImages(const QStringList& Lines, QStringList& Files, const QString& Dir)
{
    // A document may show one picture many times: each source is looked up
    // in the folder once.
    QHash<QString, QString> paths;
    for (const kest::mail::THtmlImage& image : kest::mail::HtmlPictures(Lines.join(u'\n').toUtf8())) {
        if (IsWebAddress(image.Source.trimmed())) {
            continue;
        }
        auto known = paths.constFind(image.Source);
        if (known == paths.constEnd()) {
            QString found;
            for (const QString& name : kest::mail::PictureSourceNames(image.Source)) {
                found = TemplatePicturePath(Dir, name);
                if (!found.isEmpty()) {
                    break;
                }
            }
            // A failed lookup is stored too, as an empty path, so it is not repeated.
            known = paths.insert(image.Source, found);
        }
        if (!known->isEmpty()) {
            Files.append(*known);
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
            // Offsets count UTF-8 bytes, hence the cutting before decoding. With a tag at 10 to
            // 30, bytes 0 to 9 are kept and copying resumes at 30.
            kept += html.mid(done, image.TagStart - done);
            done = image.TagEnd;
        }
    }
    kept += html.mid(done);
    Out = QString::fromUtf8(kept).split(u'\n');
}

} // namespace kest::views
