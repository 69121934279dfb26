/*
 * Feeds one input to one of the program's file readers and carries it on to painting, reading rows
 * or building a mail, so that faults in those later steps show as well. readInput picks the route
 * by the kind of reader; RTF is read from memory, while the other inputs are first written into
 * the client's folder under fixed names. A ReaderClient has to exist before that, because its
 * constructor replaces message boxes, dialogs and program starts with handlers of its own and
 * starts the client whose folder is used.
 */
#include "FuzzInputs.h"

#include "client/main/TabProfile.h"
#include "data/routines/AppUtils.h"
#include "data/routines/CheckedOpen.h"
#include "data/routines/QuorTabList.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/mail/MimeBuilder.h"
#include "platform/sys/DocumentOpener.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/Seams.h"
#include "platform/ui/Dialogs.h"
#include "views/lists/CrossTabForm.h"
#include "views/templates/RtfReader.h"
#include "views/templates/TemplateImages.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTextDocument>
#include <QWidget>
#include <cstdlib>
#include <iterator>

namespace kest::test::fuzz {

namespace {

struct NamedReader {
    Reader reader;
    const char* name;
};
// Both directions of the name lookup go through this table. A reader without a row here would get
// an empty name and could not be found by name.
constexpr NamedReader readers[] = {
    {Reader::List, "list"},       {Reader::Crosstab, "crosstab"}, {Reader::Profile, "profile"},
    {Reader::Report, "report"},   {Reader::Chart, "chart"},       {Reader::Rtf, "rtf"},
    {Reader::Html, "html"},
};

// Replaces what an earlier input left under the same name. Failing to write aborts at once, since
// the reader would otherwise be run on the wrong bytes.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::abort();
    }
}

// Opens the view file as the program's Open command does, paints the
// window it gave and closes it again.
void openViewFile(const QString& path)
{
    // The pointer turns null when the window is deleted, which closing it may bring about.
    QPointer<QWidget> window = kest::views::OpenViewFileNamed(path);
    if (window) {
        // A fixed size gives the painting a known area. grab() then renders the window into a
        // pixmap that is thrown away.
        window->resize(640, 480);
        (void)window->grab();
        window->close();
    }
    // Deferred deletions normally wait for the event loop, so they are carried out by hand here.
    // Otherwise windows would pile up from one input to the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Deletes a window that outlived its closing; if it is already gone the pointer is null and
    // nothing happens.
    delete window.data();
}

// Reads the profile as the main window does, then opens and reads each
// tab's view as showing the tab would.
void readProfile(const QString& path)
{
    TTable log;
    log.SetDatabaseName(LogDatabaseName);
    log.SetTableName(tblLog);
    TTable relate;
    relate.SetDatabaseName(LogDatabaseName);
    relate.SetTableName(tblLogRel);
    // Declared before the tab list, and so destroyed after it, because the callbacks below hold a
    // reference to it.
    TMyAppUtils utils(nullptr, &log, &relate);
    TQuorTabList tabs;
    tabs.Databasename = LogDatabaseName;
    // Set before the profile is read, so that views created during the reading get their
    // BeforeOpen handler.
    tabs.OnCreateTable = [&utils](TFilterTable& view) {
        view.BeforeOpen = [&utils](TDataSet& ds) { utils.PrepareDataSet(ds); };
    };
    TTabProfile profile(tabs, nullptr);
    // A profile that is refused is a proper outcome for a broken input, not a fault.
    if (!profile.ReadTabSettings(path)) {
        return;
    }
    for (int i = 0; i < tabs.Count(); ++i) {
        TFilterTable* view = tabs.GetTable(i);
        // The try stands inside the loop, so an error in one tab's view does not keep the
        // following tabs from being read.
        try {
            if (OpenTableChecked(*view)) {
                // Every field of every row is turned into its display text, so the formatting is
                // exercised too; the text itself is not used.
                for (view->First(); !view->Eof(); view->Next()) {
                    for (int f = 0; f < view->FieldCount(); ++f) {
                        (void)view->Fields(f)->DisplayText();
                    }
                }
            }
        } catch (const Exception&) {
            // Reported to the user by the open; the tab stays empty.
        }
    }
}

// Reads the RTF file as the detail view shows a document, and paints it.
void readRtfFile(const QByteArray& bytes)
{
    QTextDocument document;
    kest::views::readRtf(bytes, document);
    // The width makes the document lay out its lines at the width of the image it is painted on.
    document.setTextWidth(400);
    QImage image(400, 300, QImage::Format_ARGB32);
    QPainter painter(&image);
    document.drawContents(&painter, QRectF(0, 0, 400, 300));
}

// Mails the HTML document as the message's text, with the pictures it may
// name attached, so that its img sources are rewritten to the pictures'
// parts; and lists and strips its local pictures as a template's output is.
void mailHtml(const QString& folder, const QByteArray& bytes)
{
    const QString html = QDir(folder).filePath(QStringLiteral("page.html"));
    writeFile(html, bytes);
    kest::mail::TMailMessage message;
    message.SenderAddress = QStringLiteral("ann@example.com");
    message.To = QStringList{QStringLiteral("bob@example.com")};
    message.Subject = QStringLiteral("Page");
    // The page itself is the first attachment. The two pictures were saved by the ReaderClient's
    // constructor, one of them in a subfolder and with a space in its name, so references of both
    // forms can match a file.
    message.Attachments = QStringList{html, QDir(folder).filePath(QStringLiteral("a.png")),
                                      QDir(folder).filePath(QStringLiteral("img/b c.png"))};
    (void)kest::mail::BuildMimeMessage(message);
    // Bytes that are not valid UTF-8 become replacement characters, so arbitrary input still gives
    // lines to work on.
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    QStringList files;
    kest::views::ListLocalImages(lines, files, folder);
    QStringList kept;
    kest::views::StripLocalImages(lines, kept);
}

} // namespace

QString readerName(Reader reader)
{
    for (const NamedReader& r : readers) {
        if (r.reader == reader) {
            return QString::fromLatin1(r.name);
        }
    }
    // Reached for a value that has no row in the table.
    return {};
}

// The name must match exactly, case included; an unknown one gives nullopt instead of a default
// reader.
std::optional<Reader> readerNamed(const QString& name)
{
    for (const NamedReader& r : readers) {
        if (name == QLatin1String(r.name)) {
            return r.reader;
        }
    }
    return std::nullopt;
}

ReaderClient::ReaderClient() : client_(12)
{
    // The handlers are set before the client starts, so that its start cannot wait for a user
    // either. Message boxes are answered with OK and dialogs are dismissed.
    setMessageBoxHandler([](const MessageBoxRequest&) { return int(IdOk); });
    setDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
    // Reading a file must not halt the program, start another one or open a document. An input
    // that gets this far aborts the process and so counts as a failure.
    setHaltHandler([](int) { std::abort(); });
    setProgramStarter([](const QString&, const QStringList&, const QString&) -> StartResult { std::abort(); });
    setDocumentOpener([](const QString&) -> bool { std::abort(); });
    client_.start();
    const QDir folder(client_.folder());
    // The subfolder has to be there first, because saving a picture does not create it.
    folder.mkpath(QStringLiteral("img"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.save(folder.filePath(QStringLiteral("a.png")));
    picture.save(folder.filePath(QStringLiteral("img/b c.png")));
}

ReaderClient::~ReaderClient() = default;

QString ReaderClient::folder() const { return client_.folder(); }

QString ReaderClient::file(const QString& name) const { return QDir(client_.folder()).filePath(name); }

// Each kind uses the same file name every time, so an input replaces the one before it. Lists,
// crosstabs, charts and reports take the same route and differ in the file's extension. The client
// must stay alive during the call, since its folder is where the files go.
void readInput(Reader reader, const QByteArray& input, ReaderClient& client)
{
    switch (reader) {
    case Reader::List:
        writeFile(client.file(QStringLiteral("input.qkl")), input);
        openViewFile(client.file(QStringLiteral("input.qkl")));
        break;
    case Reader::Crosstab:
        writeFile(client.file(QStringLiteral("input.qkx")), input);
        openViewFile(client.file(QStringLiteral("input.qkx")));
        break;
    case Reader::Chart:
        writeFile(client.file(QStringLiteral("input.qkc")), input);
        openViewFile(client.file(QStringLiteral("input.qkc")));
        break;
    case Reader::Report:
        writeFile(client.file(QStringLiteral("input.qkr")), input);
        openViewFile(client.file(QStringLiteral("input.qkr")));
        break;
    case Reader::Profile:
        writeFile(client.file(QStringLiteral("input.qkp")), input);
        readProfile(client.file(QStringLiteral("input.qkp")));
        break;
    case Reader::Rtf:
        // RTF needs no file of its own, so the client's folder is not touched here.
        readRtfFile(input);
        break;
    case Reader::Html:
        mailHtml(client.folder(), input);
        break;
    }
}

} // namespace kest::test::fuzz
