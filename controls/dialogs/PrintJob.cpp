#include "controls/dialogs/PrintJob.h"

#include "controls/dialogs/QuorSavedlg.h"
#include "data/gui/PrinterSetup.h"
#include "data/services/MsgBox.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Exceptions.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// The resolution QTextDocument lays a document out at when it has no
// device: the unit of its own margins.
Q_GUI_EXPORT int qt_defaultDpiX();
Q_GUI_EXPORT int qt_defaultDpiY();

namespace {

// The PDF file the user chooses; empty when cancelled.
QString askForPdfFile(QWidget* Owner)
{
    // A window that prints without showing itself (Print Work Request)
    // leaves the offer over the window the user works in.
    TQuorSavedlg dialog(Owner != nullptr && Owner->isVisible() ? Owner : QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("PrintToFileDialog"));
    dialog.setWindowTitle(NoPrinterCaption);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("&Print"));
    dialog.setNameFilters({QStringLiteral("PDF Files (*.pdf)")});
    dialog.SetFileExtensions({QStringLiteral(".pdf")});
    return dialog.Execute() ? dialog.FileName() : QString();
}

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

[[noreturn]] void cannotWrite(const QString& file, const char* step, int error)
{
    throw EFOpenError(QStringLiteral("Cannot write the file \"%1\": %2: %3.")
                          .arg(file, QString::fromLatin1(step), systemReason(error)));
}

// Whether Bytes is a PDF file as the PDF writer ends one: every object
// where the cross-reference table says it starts, the table where the
// trailer says, and the end mark last. A file the writer could not write
// whole fails: what it lost shifts or cuts what follows.
bool wholePdf(const QByteArray& bytes)
{
    if (!bytes.startsWith("%PDF-") || !bytes.trimmed().endsWith("%%EOF")) {
        return false;
    }
    const qsizetype start = bytes.lastIndexOf("startxref");
    if (start < 0) {
        return false;
    }
    bool ok = false;
    const qsizetype table = bytes.mid(start + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok || table <= 0 || table >= start || bytes.mid(table, 4) != "xref") {
        return false;
    }
    // "xref", then sections of "<first> <count>" and their entries.
    static const QRegularExpression entry(QStringLiteral("^(\\d{10}) (\\d{5}) ([nf])"));
    QList<QByteArray> lines = bytes.mid(table, start - table).split('\n');
    qsizetype line = 1;
    while (line < lines.size()) {
        const QList<QByteArray> head = lines.at(line).trimmed().split(' ');
        if (head.size() != 2) {
            break;   // the trailer
        }
        const qsizetype first = head.at(0).toLongLong();
        const qsizetype count = head.at(1).toLongLong();
        ++line;
        for (qsizetype n = 0; n < count; ++n, ++line) {
            if (line >= lines.size()) {
                return false;
            }
            const auto match = entry.match(QString::fromLatin1(lines.at(line)));
            if (!match.hasMatch()) {
                return false;
            }
            if (match.captured(3) == u'n') {
                const qsizetype at = match.captured(1).toLongLong();
                const QByteArray opening =
                    QByteArray::number(first + n) + ' ' + QByteArray::number(match.captured(2).toInt()) + " obj";
                if (at <= 0 || at >= table || bytes.mid(at, opening.size()) != opening) {
                    return false;
                }
            }
        }
    }
    return true;
}

// Writes Bytes over a file that is not a regular file (a device or a pipe
// a link names): renaming a new file over it would put a file in its
// place, so it is written where it is, each write and the close checked.
void writeInPlace(const QString& file, const QString& target, const QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        cannotWrite(file, "cannot open it", errno);
    }
    auto closed = qScopeGuard([fd] { ::close(fd); });
    if (const int error = kest::writeWhole(fd, bytes.constData(), bytes.size()); error != 0) {
        cannotWrite(file, "cannot write", error);
    }
    // A device or pipe may have nothing to flush (EINVAL).
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EROFS) {
        cannotWrite(file, "cannot flush it", errno);
    }
    closed.dismiss();
    if (::close(fd) != 0) {
        cannotWrite(file, "cannot close it", errno);
    }
}

// Where a job prints to a PDF file: the PDF writer says nothing of a write
// that fails, so it writes into memory, and the document, once checked
// whole, goes to the file through the program's file writer.
class PdfInMemory {
public:
    PdfInMemory() : fd_(::memfd_create("kest-print", MFD_CLOEXEC))
    {
        if (fd_ < 0) {
            throw EFOpenError(QStringLiteral("Cannot make room to print: %1.").arg(systemReason(errno)));
        }
    }
    ~PdfInMemory() { ::close(fd_); }
    PdfInMemory(const PdfInMemory&) = delete;
    PdfInMemory& operator=(const PdfInMemory&) = delete;

    // The name the PDF writer opens it by.
    QString name() const { return QStringLiteral("/proc/self/fd/%1").arg(fd_); }

    // Writes the document made to File, whole, or throws saying why not.
    void deliver(const QString& file) const
    {
        const QByteArray bytes = content();
        if (!wholePdf(bytes)) {
            // The writer stopped where it could write no more: a byte more
            // written there hears the system's reason.
            const int error = ::pwrite(fd_, "\n", 1, off_t(bytes.size())) < 0 ? errno : 0;
            if (error != 0) {
                cannotWrite(file, "cannot make the document", error);
            }
            throw EFOpenError(QStringLiteral("Cannot write the file \"%1\": the document was not made whole.").arg(file));
        }
        struct stat named {};
        const QString target = QFileInfo(file).canonicalFilePath();
        if (!target.isEmpty() && ::stat(QFile::encodeName(target).constData(), &named) == 0 && !S_ISREG(named.st_mode)
            && !S_ISDIR(named.st_mode)) {
            writeInPlace(file, target, bytes);
            return;
        }
        kest::writeFileAtomically(file, bytes);
    }

private:
    QByteArray content() const
    {
        QByteArray bytes;
        char block[64 * 1024];
        off_t at = 0;
        for (;;) {
            const ssize_t n = ::pread(fd_, block, sizeof block, at);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return bytes;
            }
            bytes.append(block, n);
            at += n;
        }
    }

    int fd_;
};

// Gives Job, a PDF writer, what a window's print may read of Printer.
void takeSettings(const QPrinter& Printer, QPrinter& Job)
{
    Job.setOutputFormat(QPrinter::PdfFormat);
    Job.setResolution(Printer.resolution());
    Job.setPageLayout(Printer.pageLayout());
    Job.setFullPage(Printer.fullPage());
    Job.setColorMode(Printer.colorMode());
    Job.setDocName(Printer.docName());
    Job.setCreator(Printer.creator());
    Job.setPdfVersion(Printer.pdfVersion());
    Job.setCopyCount(Printer.copyCount());
    Job.setCollateCopies(Printer.collateCopies());
    Job.setPageOrder(Printer.pageOrder());
    Job.setFontEmbeddingEnabled(Printer.fontEmbeddingEnabled());
    Job.setPrintRange(Printer.printRange());
    Job.setPageRanges(Printer.pageRanges());
}

} // namespace

QString PrintFailedText(const QString& DocName, const QPrinter& Printer, const QString& Reason)
{
    const QString what = DocName.isEmpty() ? QStringLiteral("The document") : u'"' + DocName + u'"';
    const QString where = Printer.outputFileName().isEmpty()
        ? QStringLiteral("The printer \"") + Printer.printerName() + QStringLiteral("\" did not start.")
        : QStringLiteral("The file \"") + Printer.outputFileName() + QStringLiteral("\" could not be written.");
    return what + QStringLiteral(" was not printed.\r") + (Reason.isEmpty() ? where : Reason);
}

bool PrinterNeedsFile(const QPrinter& Printer)
{
    return Printer.outputFormat() == QPrinter::PdfFormat && Printer.outputFileName().isEmpty();
}

TPrintOutcome RunPrintJob(QPrinter& Printer, QWidget* Owner, const QString& DocName,
                          const std::function<TPrintOutcome(QPrinter&)>& Print)
{
    // A PDF writer without a file must never be started: Qt then keeps the
    // printer busy for good and every later job fails.
    const QString previous = Printer.outputFileName();
    if (PrinterNeedsFile(Printer)) {
        const QString file = askForPdfFile(Owner);
        if (file.isEmpty()) {
            return TPrintOutcome::Cancelled;
        }
        Printer.setOutputFileName(file);
    }
    const auto restore = qScopeGuard([&] {
        if (Printer.outputFileName() != previous) {
            Printer.setOutputFileName(previous);
        }
    });
    if (!DocName.isEmpty()) {
        Printer.setDocName(DocName);
    }
    TPrintOutcome outcome = TPrintOutcome::Failed;
    QString reason;
    try {
        // A PDF file is written whole or not at all: the job draws into
        // memory, and only a whole document goes under the file's name.
        const QString file = Printer.outputFileName();
        if (Printer.outputFormat() == QPrinter::PdfFormat && !file.isEmpty()) {
            const PdfInMemory pdf;
            // On a printer of its own: a PDF writer that once failed to
            // write drops every later byte it is given.
            QPrinter job(QPrinter::HighResolution);
            takeSettings(Printer, job);
            job.setOutputFileName(pdf.name());
            outcome = Print(job);
            Printer.setDocName(job.docName());
            if (outcome == TPrintOutcome::Printed) {
                pdf.deliver(file);
            }
        } else {
            outcome = Print(Printer);
        }
    } catch (const Exception& e) {
        outcome = TPrintOutcome::Failed;
        reason = e.Message;
    }
    if (outcome == TPrintOutcome::Failed) {
        const QString name = DocName.isEmpty() ? Printer.docName() : DocName;
        ShowMsgBox(QStringLiteral("Cannot Print"), PrintFailedText(name, Printer, reason), mtError, 0, mbOK);
    }
    return outcome;
}

TPrintOutcome RunPrintJob(QWidget* Owner, const QString& DocName, const std::function<TPrintOutcome(QPrinter&)>& Print)
{
    return RunPrintJob(Printer(), Owner, DocName, Print);
}

bool PrintTextDocument(const QTextDocument& Document, QPrinter& Printer)
{
    // Laid out and numbered as QTextDocument::print lays out a document
    // without pages of its own, on a copy, except that a document wider than
    // the page (a table of many columns) is laid out as wide as it needs and
    // drawn smaller, so that the paper holds every column the window shows.
    QMarginsF margins = Printer.pageLayout().margins(QPageLayout::Millimeter);
    if (margins.isNull()) {
        margins = QMarginsF(2, 2, 2, 2);
        Printer.setPageMargins(margins, QPageLayout::Millimeter);
    }
    QPainter painter;
    // A printer that does not start says so by its state.
    if (!painter.begin(&Printer)) {
        return false;
    }
    const std::unique_ptr<QTextDocument> doc(Document.clone(const_cast<QTextDocument*>(&Document)));
    for (QTextBlock from = Document.firstBlock(), to = doc->firstBlock(); from.isValid() && to.isValid();
         from = from.next(), to = to.next()) {
        to.layout()->setFormats(from.layout()->formats());
    }
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    layout->setPaintDevice(painter.device());
    // 2 cm margins in the document's own resolution, scaled to the device
    // by the layout.
    const int horizontalMargin = int((2 / 2.54) * qt_defaultDpiX());
    const int verticalMargin = int((2 / 2.54) * qt_defaultDpiY());
    QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    frame.setLeftMargin(horizontalMargin);
    frame.setRightMargin(horizontalMargin);
    frame.setTopMargin(verticalMargin);
    frame.setBottomMargin(verticalMargin);
    doc->rootFrame()->setFrameFormat(frame);
    const QSizeF body(Printer.width(), Printer.height());
    doc->setPageSize(body);
    qreal scale = 1;
    // A table that takes the page's width grows with a wider page: each
    // widening lays it out again until what it needs fits.
    for (int pass = 0; pass < 4; ++pass) {
        const qreal wide = layout->documentSize().width();
        if (wide <= doc->pageSize().width() + 0.5) {
            break;
        }
        scale = body.width() / wide;
        doc->setPageSize(QSizeF(wide, body.height() / scale));
    }
    const QSizeF page = doc->pageSize();
    const qreal dpiScaleX = qreal(Printer.logicalDpiX()) / qt_defaultDpiX();
    const qreal dpiScaleY = qreal(Printer.logicalDpiY()) / qt_defaultDpiY();
    const QFont numberFont(doc->defaultFont());
    const QPointF numberAt(body.width() - horizontalMargin * dpiScaleX * scale,
                           body.height() - verticalMargin * dpiScaleY * scale
                               - QFontMetrics(numberFont, painter.device()).ascent()
                               - 5 * Printer.logicalDpiY() / 72.0);

    int fromPage = std::max(1, Printer.pageRanges().firstPage());
    int toPage = Printer.pageRanges().isEmpty() ? doc->pageCount() : std::min(doc->pageCount(), Printer.pageRanges().lastPage());
    for (int index = fromPage; index <= toPage; ++index) {
        if (index > fromPage && !Printer.newPage()) {
            return false;
        }
        const QRectF view(0, (index - 1) * page.height(), page.width(), page.height());
        painter.save();
        painter.scale(scale, scale);
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        // Black on the paper, whatever the system's text colour.
        context.palette.setColor(QPalette::Text, Qt::black);
        layout->draw(&painter, context);
        painter.restore();
        painter.save();
        painter.setFont(numberFont);
        const QString number = QString::number(index);
        painter.drawText(qRound(numberAt.x() - painter.fontMetrics().horizontalAdvance(number)), qRound(numberAt.y()),
                         number);
        painter.restore();
    }
    painter.end();
    return Printer.printerState() == QPrinter::Idle;
}
