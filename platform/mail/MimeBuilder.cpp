#include "MimeBuilder.h"

#include "platform/sys/Seams.h"

#include <QFile>
#include <QFileInfo>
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

GMimeObject* attachmentPart(const QString& path, Encoding encoding)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw EMailError(QStringLiteral("Cannot read the attachment %1: %2").arg(path, file.errorString()));
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw EMailError(QStringLiteral("Cannot read the attachment %1: %2").arg(path, file.errorString()));
    }
    GMimePart* part = g_mime_part_new_with_type("application", "octet-stream");
    const QByteArray name = HeaderText(QFileInfo(path).fileName()).toUtf8();
    g_mime_part_set_filename(part, name.constData());
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(data.constData(), size_t(data.size())));
    GPtr<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, wrapper.get());
    g_mime_part_set_content_encoding(part, encoding == Encoding::UU ? GMIME_CONTENT_ENCODING_UUENCODE
                                                                     : GMIME_CONTENT_ENCODING_BASE64);
    return GMIME_OBJECT(part);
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

    const QDateTime when = kest::now();
    GDateTime* date = g_date_time_new_from_unix_utc(when.toSecsSinceEpoch());
    g_mime_message_set_date(message.get(), date);
    g_date_time_unref(date);
    char* id = g_mime_utils_generate_message_id("kest.localhost");
    g_mime_message_set_message_id(message.get(), id);
    g_free(id);

    GMimeObject* body = textPart(Message.Body);
    if (Message.Attachments.isEmpty()) {
        g_mime_message_set_mime_part(message.get(), body);
        g_object_unref(body);
    } else {
        GPtr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.get(), body);
        g_object_unref(body);
        for (const QString& path : Message.Attachments) {
            GMimeObject* part = attachmentPart(path, Message.AttachEncoding);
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
