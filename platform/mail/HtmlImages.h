#pragma once
// The img elements of an HTML document as a browser or mail reader finds
// them: read with an HTML parser (Gumbo), so that a source in single, double
// or no quotes counts, other attributes and text do not, and whatever is
// found can be changed at the bytes where it is written.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kest::mail {

struct THtmlImage {
    // Byte offsets into the document: its start tag, and its src value as
    // written (quotes included); the value's are -1 when it has none.
    qsizetype TagStart = 0, TagEnd = 0;
    qsizetype SourceStart = -1, SourceEnd = -1;
    // The src value with its character references read.
    QString Source;
};

// The HTML img elements of Html, in document order. Html is UTF-8, or
// Windows-1252 (the character set it is mailed under) when it is not.
// None for a document beyond the parser's limits (HtmlLimits.h): its
// pictures are neither found nor changed.
QList<THtmlImage> HtmlImages(const QByteArray& Html);

// The pictures Html shows, whatever its size or shape, in document order:
// HtmlImages when the document is within the parser's limits; beyond them,
// the img elements a scan finds that reads the document as the parser does
// (PictureScan.h: one pass, time and memory in proportion to the document).
// Such a document is sent as written: its pictures are listed or taken out,
// never pointed at.
QList<THtmlImage> HtmlPictures(const QByteArray& Html);

// The file names an img source may mean: as written (blanks around it
// dropped), then with its percent-encoding read as UTF-8 when it has one.
QStringList PictureSourceNames(const QString& Source);

} // namespace kest::mail
