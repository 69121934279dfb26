#pragma once
// What a printed PDF file holds, read by poppler's tools as a reader would.

#include "tests/support/Patience.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace kest::test {

// The number of pages of the PDF file at Path; 0 when there is no such
// file or it is not a PDF.
inline int pdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.read(5).startsWith("%PDF-")) {
        return 0;
    }
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    if (!info.waitForFinished(kest::test::kPatientMs) || info.exitCode() != 0) {
        return 0;
    }
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(QString::fromUtf8(info.readAllStandardOutput())).captured(1).toInt();
}

// The text of the PDF file at Path, as pdftotext reads it.
inline QString pdfText(const QString& path)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    return text.waitForFinished(kest::test::kPatientMs) ? QString::fromUtf8(text.readAllStandardOutput()) : QString();
}

} // namespace kest::test
