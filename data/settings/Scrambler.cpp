/*
 * Scrambles and unscrambles settings values byte by byte with a running 16-bit state, and holds
 * the key both directions take by default. On the way out, text passes through UTF-8, ScrambleText
 * and hexadecimal digits; on the way in, it takes the same steps backwards. LoadScrambleKey
 * replaces the shared key, so it has to run before values scrambled under a document's own key are
 * read.
 */
#include "Scrambler.h"

#include "IniMemo.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/Seams.h"
#include "platform/sys/TextCodec.h"

namespace kest {

namespace {
// The key in use; the program's seam reset puts the built-in key back.
ScrambleKey& currentKey()
{
    static ScrambleKey key = defaultScrambleKey();
    static const bool registered = [] {
        addSeamReset([] { currentKey() = defaultScrambleKey(); });
        return true;
    }();
    (void)registered;
    return key;
}

constexpr int MaxScrambledBytes = 99;

// The feedback is the scrambled byte in both directions, so writer and reader pass through the
// same states.
quint16 nextState(quint16 state, quint8 feedback, const ScrambleKey& key)
{
    // 16-bit arithmetic wraps exactly as the stored values expect.
    return quint16(quint16(state + feedback) * key.multiplier + key.addend);
}

quint16 readKeyPart(TIniMemo& settings, const char* name, quint16 builtIn)
{
    // Read as an int so that the range test sees the value before it is narrowed: 65537 cast
    // straight to quint16 would pass as 1.
    const int value = settings.ReadInteger(QString::fromLatin1(ScrambleSection), QString::fromLatin1(name), builtIn);
    return value >= 0 && value <= 0xFFFF ? quint16(value) : builtIn;
}
} // namespace

ScrambleKey defaultScrambleKey() { return ScrambleKey{0x3A7C, 0x6F15, 0x2B67}; }

ScrambleKey scrambleKey() { return currentKey(); }

void setScrambleKey(const ScrambleKey& key) { currentKey() = key; }

// A missing part falls back to the built-in value, not to the key in use, so a document without
// overrides undoes an earlier setScrambleKey.
ScrambleKey LoadScrambleKey(TIniMemo& Settings)
{
    const ScrambleKey builtIn = defaultScrambleKey();
    const ScrambleKey key{readKeyPart(Settings, ScrambleStartKey, builtIn.start),
                          readKeyPart(Settings, ScrambleMultiplierKey, builtIn.multiplier),
                          readKeyPart(Settings, ScrambleAddendKey, builtIn.addend)};
    setScrambleKey(key);
    return key;
}

} // namespace kest

namespace {
[[noreturn]] void tooLong() { throw Exception(QStringLiteral("Encrypt ASCII string too long")); }
} // namespace

QByteArray ScrambleText(const QByteArray& Text, const kest::ScrambleKey& Key)
{
    QByteArray out(Text.size(), Qt::Uninitialized);
    quint16 state = Key.start;
    for (int i = 0; i < Text.size(); ++i) {
        // With state 0x1200 the high byte is 0x12, so 0x41 becomes 0x53; XOR with 0x12 again gives
        // 0x41 back.
        const quint8 scrambled = quint8(Text[i]) ^ quint8(state >> 8);
        out[i] = char(scrambled);
        state = kest::nextState(state, scrambled, Key);
    }
    return out;
}

QByteArray UnscrambleText(const QByteArray& Bytes, const kest::ScrambleKey& Key)
{
    QByteArray out(Bytes.size(), Qt::Uninitialized);
    quint16 state = Key.start;
    for (int i = 0; i < Bytes.size(); ++i) {
        const quint8 scrambled = quint8(Bytes[i]);
        out[i] = char(scrambled ^ quint8(state >> 8));
        state = kest::nextState(state, scrambled, Key);
    }
    return out;
}

QString ScrambleToHex(const QString& Text, const kest::ScrambleKey& Key)
{
    const QByteArray bytes = Text.toUtf8();
    // The limit counts UTF-8 bytes, not characters: fifty "é" make 100 bytes and are refused.
    if (bytes.size() > kest::MaxScrambledBytes) {
        tooLong();
    }
    return QString::fromLatin1(ScrambleText(bytes, Key).toHex()).toUpper();
}

QString UnscrambleFromHex(const QString& Hex, const kest::ScrambleKey& Key)
{
    QByteArray bytes;
    // "4A7" yields the one byte 0x4A; the odd last character is not even tested for being a digit.
    for (int i = 0; i + 1 < Hex.size(); i += 2) {
        const int high = HexDigitValue(Hex[i]);
        const int low = HexDigitValue(Hex[i + 1]);
        if (high < 0 || low < 0) {
            throw EConvertError(QStringLiteral("A scrambled value holds a character that is not a hexadecimal digit."));
        }
        // Tested before the append, so 99 pairs pass and the next one raises.
        if (bytes.size() == kest::MaxScrambledBytes) {
            tooLong();
        }
        bytes.append(char(high * 16 + low));
    }
    return kest::decodeText(UnscrambleText(bytes, Key));
}

int HexDigitValue(QChar C)
{
    // ASCII ranges are compared by hand because QChar's own digit test also accepts the digits of
    // other scripts.
    const char16_t c = C.unicode();
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    return -1;
}
