/*
 * Turns a memo's text into indented, wrapped lines and paints them page by page. PrintMemo gets
 * its lines from MemoLines, which leaves the cutting to WrapBlob for paragraphs and WrapLine for
 * widths. The full list exists before the printer is started, so painting only has to place lines.
 */
#include "ExportEntry.h"

#include "client/app/WaitCursor.h"
#include "platform/db/Field.h"
#include "platform/sys/Exceptions.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>

namespace {

const QString indent = QStringLiteral("   ");

} // namespace

void WrapLine(const QString& Paragraph, int Width, QStringList& Lines)
{
    QString rest = Paragraph;
    // A width of at least 1 makes each pass of the loop take at least one character, so it ends
    // even for a zero or negative Width.
    const int width = std::max(Width, 1);
    while (rest.size() > width) {
        const int blank = int(rest.left(width).lastIndexOf(QLatin1Char(' ')));
        // With Width 5, "aaa bbb ccc" becomes "aaa ", "bbb " and "ccc".
        const int cut = blank >= 0 ? blank + 1 : width;
        Lines.append(rest.left(cut));
        rest = rest.mid(cut);
    }
    if (!rest.isEmpty() || Paragraph.isEmpty()) {
        Lines.append(rest);
    }
}

void WrapBlob(const QString& Text, int Width, QStringList& Lines)
{
    if (Text.isEmpty()) {
        return;
    }
    // CR LF comes first in the pattern so that the pair counts as one break, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList paragraphs = Text.split(lineBreak);
    // A final line break ends the last paragraph; it starts no new one.
    if (paragraphs.size() > 1 && paragraphs.last().isEmpty()) {
        paragraphs.removeLast();
    }
    for (const QString& paragraph : paragraphs) {
        WrapLine(paragraph, Width, Lines);
    }
}

QStringList TExportEntry::MemoLines(const QString& Title, const QString& Text)
{
    QStringList lines{Title, QString()};
    // Runs before MaxWidth is read below, so a handler that changes MaxWidth affects this text.
    if (BeforeClose) {
        BeforeClose(this);
    }
    QStringList wrapped;
    // The indent is taken off first: at the default 70, text wraps at 67 and the three blanks
    // bring it back to 70. The title is not wrapped.
    WrapBlob(Text, MaxWidth - int(indent.size()), wrapped);
    for (const QString& line : std::as_const(wrapped)) {
        lines.append(indent + line);
    }
    return lines;
}

void TExportEntry::PrintMemo(const QString& Title, const TField& Field, QPrinter& printer)
{
    const TWaitCursor wait;
    const QStringList lines = MemoLines(Title, Field.AsString());
    printer.setDocName(Title);
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw Exception(QStringLiteral("Cannot print \"") + Title + QStringLiteral("\": the printer did not start."));
    }
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font, &printer);
    const int lineHeight = metrics.lineSpacing();
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int pageHeight = page.height();
    // drawText takes y as the baseline, so starting one ascent down keeps the first line's top on
    // the page.
    int y = metrics.ascent();
    for (const QString& line : lines) {
        if (y > pageHeight) {
            if (!printer.newPage()) {
                painter.end();
                throw Exception(QStringLiteral("Cannot print \"") + Title + QStringLiteral("\": a new page failed."));
            }
            y = metrics.ascent();
        }
        painter.drawText(0, y, line);
        y += lineHeight;
    }
    painter.end();
}
