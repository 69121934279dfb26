/*
 * Tells the two encodings apart by trial: bytes that decode as UTF-8 without an error are taken as
 * UTF-8, and otherwise each byte becomes one character, which cannot fail.
 */
#include "TextCodec.h"

#include <QStringDecoder>

namespace kest {

namespace {
// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five undefined
// bytes keep their Latin-1 control meaning so nothing is lost.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

bool isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Converting to QString is what runs the decoder; without it hasError() would have nothing to
    // report.
    QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

QString decodeText(const QByteArray& bytes)
{
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF")) {
        data.remove(0, 3);
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    if (!decoder.hasError()) {
        return text;
    }
    QString result;
    result.reserve(data.size());
    for (char c : data) {
        auto b = static_cast<unsigned char>(c);
        // The unsigned value matters, as a plain char may be negative. Byte 0x80 takes entry 0,
        // U+20AC; byte 0xE9 becomes U+00E9.
        result.append(b >= 0x80 && b < 0xA0 ? QChar(kCp1252High[b - 0x80]) : QChar(b));
    }
    return result;
}

} // namespace kest
