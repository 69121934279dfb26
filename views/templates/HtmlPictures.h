#pragma once
// Where the pictures of HTML output in the detail view come from: a web
// address is fetched over HTTP into memory, any other source is a file of
// the template folder. Web pictures are fetched before the document is
// laid out, so the viewer's own picture requests never wait on the network.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class QImage;
class QTextDocument;

namespace kest::views {

// Limits of a web picture fetch. Program-wide; tests lower them, and the
// program's seam reset puts them back.
struct THtmlPictureLimits {
    int TimeoutSeconds = 120;
    qint64 MaxBytes = 16 * 1024 * 1024;
};
THtmlPictureLimits& HtmlPictureLimits();

// The address a picture source is fetched from: a source beginning with
// "http:" or "https:" as it is, one beginning with "www." with "http://" in
// front (case ignored); empty for every other source.
QString WebPictureUrl(const QString& Source);

// What the viewer shows for a picture it cannot have: one transparent pixel.
QImage NoPicture();

// The picture sources of Document's images, each once, in the form the
// viewer asks for them.
QStringList PictureSources(const QTextDocument& Document);

// The pictures of one viewer: fetched web pictures by source, and the
// template folder that local pictures are read from.
class THtmlPictures {
public:
    // Local pictures are read only from inside this folder.
    QString TemplateDir;

    // The sources of Document that are web pictures not fetched yet.
    QStringList Unfetched(const QTextDocument& Document) const;
    // Keeps what a fetch of Source gave: Ok with its bytes, or no picture.
    void SetFetched(const QString& Source, bool Ok, const QByteArray& Bytes);
    // The viewer's request: a web picture's fetched bytes, a template folder
    // file's bytes; empty (no picture) for a failed or unfetched web
    // picture and a file that is missing or outside the folder.
    QByteArray Picture(const QString& Source) const;

private:
    QHash<QString, QByteArray> web_;   // by source; empty bytes: the fetch failed
};

} // namespace kest::views
