#include "MimeBuilder.h"

#include "HtmlImages.h"

#include "platform/sys/Seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <algorithm>
#include <gmime/gmime.h>
#include <memory>
#include <mutex>

namespace kest::mail {

QString HeaderText(const QString& Text, int MaxLength)
{
    QString out;
    out.reserve(Text.size());
    bool inBreak = false;
    for (const QChar c : Text) {
        if (c == u'\r' || c == u'\n') {
            if (!inBreak) {
                out += u' ';
            }
            inBreak = true;
            continue;
        }
        inBreak = false;
        // Tabs and other control characters have no place in a header either.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            continue;
        }
        out += c;
    }
    if (out.size() > MaxLength) {
        int cut = MaxLength;
        if (cut > 0 && out.at(cut - 1).isHighSurrogate()) {
            --cut;
        }
        out.truncate(cut);
    }
    return out;
}

QString AttachmentContentType(const QString& Path)
{
    // The documents the program writes, and the pictures templates use, by
    // name: a reader must see the same type on every machine.
    static const QHash<QString, QString> known{
        {QStringLiteral("htm"), QStringLiteral("text/html")},   {QStringLiteral("html"), QStringLiteral("text/html")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},  {QStringLiteral("rtf"), QStringLiteral("application/rtf")},
        {QStringLiteral("csv"), QStringLiteral("text/csv")},    {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},   {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")}, {QStringLiteral("bmp"), QStringLiteral("image/bmp")},
        {QStringLiteral("svg"), QStringLiteral("image/svg+xml")}, {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
    };
    const QString suffix = QFileInfo(Path).suffix().toLower();
    if (const auto it = known.constFind(suffix); it != known.constEnd()) {
        return it.value();
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(Path, QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() ? type.name() : QStringLiteral("application/octet-stream");
}

QString AttachmentCharset(const QString& ContentType, const QByteArray& Data)
{
    if (!ContentType.startsWith(QLatin1String("text/")) && ContentType != QLatin1String("application/rtf")) {
        return {};
    }
    // The program writes UTF-8; a file that is not is taken as the Windows
    // character set older documents were written in. Bytes that are not
    // UTF-8 come back changed (as replacement characters).
    const bool utf8 = QString::fromUtf8(Data).toUtf8() == Data;
    return utf8 ? QStringLiteral("utf-8") : QStringLiteral("windows-1252");
}

namespace {

void initGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

struct GObjectUnref {
    void operator()(gpointer p) const
    {
        if (p) {
            g_object_unref(p);
        }
    }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

void addMailboxes(GMimeMessage* message, GMimeAddressType type, const QStringList& addresses)
{
    for (const QString& a : addresses) {
        const QByteArray addr = HeaderText(a.trimmed()).toUtf8();
        if (!addr.isEmpty()) {
            g_mime_message_add_mailbox(message, type, nullptr, addr.constData());
        }
    }
}

GMimeObject* textPart(const QString& body)
{
    GMimeTextPart* text = g_mime_text_part_new_with_subtype("plain");
    // GMime picks the smallest charset that holds the text and says so in
    // the header. Quoted-printable keeps long lines and non-ASCII text
    // intact; the SMTP transport dot-stuffs lines that start with ".".
    const QByteArray utf8 = body.toUtf8();
    g_mime_text_part_set_text(text, utf8.constData());
    g_mime_part_set_content_encoding(GMIME_PART(text), GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    return GMIME_OBJECT(text);
}

QByteArray readAttachment(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw EMailError(QStringLiteral("Cannot read the attachment %1: %2").arg(path, file.errorString()));
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw EMailError(QStringLiteral("Cannot read the attachment %1: %2").arg(path, file.errorString()));
    }
    return data;
}

// One file as a MIME part: its content type with the character set of text
// documents, its bytes encoded as asked.
GMimePart* filePart(const QString& path, const QByteArray& data, GMimeContentEncoding encoding)
{
    const QString type = AttachmentContentType(path);
    const QByteArray major = type.section(u'/', 0, 0).toLatin1();
    const QByteArray minor = type.section(u'/', 1).toLatin1();
    GMimePart* part = g_mime_part_new_with_type(major.constData(), minor.constData());
    const QString charset = AttachmentCharset(type, data);
    if (!charset.isEmpty()) {
        g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "charset", charset.toLatin1().constData());
    }
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(data.constData(), size_t(data.size())));
    GPtr<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, wrapper.get());
    g_mime_part_set_content_encoding(part, encoding);
    return part;
}

void setFileName(GMimePart* part, const QString& path, const char* disposition)
{
    const QByteArray name = HeaderText(QFileInfo(path).fileName()).toUtf8();
    g_mime_part_set_filename(part, name.constData());
    g_mime_object_set_disposition(GMIME_OBJECT(part), disposition);
    // A plain name that looks like an encoded word ("=?utf-8?q?x?=.txt")
    // would be decoded by the reader: it goes percent-encoded (RFC 2231),
    // which no reader takes for an encoded word. The library writes an
    // ASCII name plain whatever it is asked, so both headers are written here.
    if (name.contains("=?")) {
        GMimeObject* object = GMIME_OBJECT(part);
        const QByteArray encoded = "utf-8''" + name.toPercentEncoding();
        GMimeContentType* type = g_mime_object_get_content_type(object);
        char* mimeType = g_mime_content_type_get_mime_type(type);
        QByteArray typeValue = " " + QByteArray(mimeType);
        g_free(mimeType);
        if (const char* charset = g_mime_content_type_get_parameter(type, "charset")) {
            typeValue += "; charset=" + QByteArray(charset);
        }
        GMimeHeaderList* headers = g_mime_object_get_header_list(object);
        if (GMimeHeader* header = g_mime_header_list_get_header(headers, "Content-Type")) {
            g_mime_header_set_raw_value(header, (typeValue + ";\n name*=" + encoded + "\n").constData());
        }
        if (GMimeHeader* header = g_mime_header_list_get_header(headers, "Content-Disposition")) {
            g_mime_header_set_raw_value(
                header, (" " + QByteArray(disposition) + ";\n filename*=" + encoded + "\n").constData());
        }
    }
}

GMimeObject* attachmentPart(const QString& path, Encoding encoding)
{
    GMimePart* part = filePart(path, readAttachment(path), encoding == Encoding::UU ? GMIME_CONTENT_ENCODING_UUENCODE
                                                                                    : GMIME_CONTENT_ENCODING_BASE64);
    setFileName(part, path, "attachment");
    return GMIME_OBJECT(part);
}

// The attachment (after the first) that a picture source of the document
// names: the same path, or a path that ends in the source's relative path.
int pictureIndex(const QStringList& attachments, const QString& source)
{
    QString relative = QDir::cleanPath(QString(source).replace(u'\\', u'/'));
    if (relative.isEmpty() || relative.startsWith(QLatin1String("../")) || relative.contains(u':')) {
        return -1;
    }
    for (int i = 1; i < attachments.size(); ++i) {
        const QString path = QDir::cleanPath(attachments[i]);
        if (path == relative || path.endsWith(u'/' + relative)) {
            return i;
        }
    }
    return -1;
}

// An HTML document shown as the message: the local pictures its img elements
// show that are among the attachments go along as related parts, and those
// img sources point at them by content ID. The document is read by an HTML
// parser and only those source values change; every other byte stays as
// written. Used marks the attachments taken that way.
GMimeObject* htmlDocument(const QString& path, const QByteArray& data, const QStringList& attachments,
                          QList<bool>& used)
{
    QHash<int, QString> ids;
    QByteArray rewritten;
    qsizetype done = 0;
    // With no other file, no source can point at one: the document is not read.
    const QList<THtmlImage> images = attachments.size() > 1 ? HtmlImages(data) : QList<THtmlImage>();
    for (const THtmlImage& image : images) {
        int index = -1;
        for (const QString& name : PictureSourceNames(image.Source)) {
            if (index < 0) {
                index = pictureIndex(attachments, name);
            }
        }
        if (index < 0 || image.SourceStart < 0) {
            continue;
        }
        if (!ids.contains(index)) {
            char* id = g_mime_utils_generate_message_id("kest.localhost");
            ids.insert(index, QString::fromLatin1(id));
            g_free(id);
        }
        rewritten += data.mid(done, image.SourceStart - done) + "\"cid:" + ids.value(index).toLatin1() + '"';
        done = image.SourceEnd;
    }
    rewritten += data.mid(done);

    GMimePart* root = filePart(path, rewritten, GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    g_mime_object_set_disposition(GMIME_OBJECT(root), "inline");
    if (ids.isEmpty()) {
        return GMIME_OBJECT(root);
    }
    GPtr<GMimeMultipart> related(g_mime_multipart_new_with_subtype("related"));
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(related.get()), "type", "text/html");
    g_mime_multipart_add(related.get(), GMIME_OBJECT(root));
    g_object_unref(root);
    QList<int> indexes = ids.keys();
    std::sort(indexes.begin(), indexes.end());
    for (const int index : indexes) {
        const QString& picture = attachments[index];
        GMimePart* part = filePart(picture, readAttachment(picture), GMIME_CONTENT_ENCODING_BASE64);
        setFileName(part, picture, "inline");
        g_mime_object_set_content_id(GMIME_OBJECT(part), ids.value(index).toLatin1().constData());
        g_mime_multipart_add(related.get(), GMIME_OBJECT(part));
        g_object_unref(part);
        used[index] = true;
    }
    return GMIME_OBJECT(related.release());
}

// A message without text shows its first attachment, the document, as the
// message: an HTML document as the HTML body (with its pictures), a plain
// text as the text, anything else as an inline part under its file name.
GMimeObject* documentPart(const QStringList& attachments, QList<bool>& used)
{
    const QString& path = attachments.first();
    const QByteArray data = readAttachment(path);
    used[0] = true;
    const QString type = AttachmentContentType(path);
    if (type == QLatin1String("text/html")) {
        return htmlDocument(path, data, attachments, used);
    }
    GMimePart* part = filePart(path, data, type.startsWith(QLatin1String("text/"))
                                               ? GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE
                                               : GMIME_CONTENT_ENCODING_BASE64);
    if (type == QLatin1String("text/plain")) {
        g_mime_object_set_disposition(GMIME_OBJECT(part), "inline");
    } else {
        setFileName(part, path, "inline");
    }
    return GMIME_OBJECT(part);
}

// A header value as base64 encoded words of UTF-8, each at most 68
// characters and none splitting a character, folded one word per line.
QByteArray encodedWords(const QByteArray& Utf8)
{
    // 56 base64 characters and "=?utf-8?b?...?=" leave "Subject: " room in 78.
    constexpr qsizetype maxBytes = 42;
    QByteArray raw;
    qsizetype at = 0;
    while (at < Utf8.size()) {
        qsizetype end = std::min(at + maxBytes, Utf8.size());
        // Back off continuation bytes so that no character is cut in two.
        while (end < Utf8.size() && end > at + 1 && (uchar(Utf8[end]) & 0xC0) == 0x80) {
            --end;
        }
        raw += (raw.isEmpty() ? " " : "\n ") + QByteArray("=?utf-8?b?") + Utf8.mid(at, end - at).toBase64() + "?=";
        at = end;
    }
    return raw + "\n";
}

} // namespace

QByteArray BuildMimeMessage(const TMailMessage& Message)
{
    initGMime();
    GPtr<GMimeMessage> message(g_mime_message_new(TRUE));

    const QByteArray senderName = HeaderText(Message.SenderName).toUtf8();
    const QByteArray senderAddress = HeaderText(Message.SenderAddress).toUtf8();
    // Without a sender address the local mail system fills in the user.
    if (!senderAddress.isEmpty()) {
        g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_FROM,
                                   senderName.isEmpty() ? nullptr : senderName.constData(), senderAddress.constData());
    }
    addMailboxes(message.get(), GMIME_ADDRESS_TYPE_TO, Message.To);
    addMailboxes(message.get(), GMIME_ADDRESS_TYPE_CC, Message.CC);

    const QByteArray subject = HeaderText(Message.Subject).toUtf8();
    g_mime_message_set_subject(message.get(), subject.constData(), "utf-8");
    if (subject.contains("=?")) {
        // Plain text that looks like an encoded word would be decoded by the
        // reader: the whole subject goes as encoded words, so it reads as typed.
        GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(message.get()));
        if (GMimeHeader* header = g_mime_header_list_get_header(headers, "Subject")) {
            g_mime_header_set_raw_value(header, encodedWords(subject).constData());
        }
    }

    const QDateTime when = kest::now();
    GDateTime* date = g_date_time_new_from_unix_utc(when.toSecsSinceEpoch());
    g_mime_message_set_date(message.get(), date);
    g_date_time_unref(date);
    char* id = g_mime_utils_generate_message_id("kest.localhost");
    g_mime_message_set_message_id(message.get(), id);
    g_free(id);

    QList<bool> used(Message.Attachments.size(), false);
    GMimeObject* body = Message.Body.isEmpty() && !Message.Attachments.isEmpty()
                            ? documentPart(Message.Attachments, used)
                            : textPart(Message.Body);
    if (!used.contains(false)) {
        g_mime_message_set_mime_part(message.get(), body);
        g_object_unref(body);
    } else {
        GPtr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.get(), body);
        g_object_unref(body);
        for (int i = 0; i < Message.Attachments.size(); ++i) {
            if (used[i]) {
                continue;
            }
            GMimeObject* part = attachmentPart(Message.Attachments[i], Message.AttachEncoding);
            g_mime_multipart_add(mixed.get(), part);
            g_object_unref(part);
        }
        g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(mixed.get()));
    }

    GMimeFormatOptions* options = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    GPtr<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(GMIME_OBJECT(message.get()), options, out.get());
    g_mime_format_options_free(options);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
    return QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
}

} // namespace kest::mail
