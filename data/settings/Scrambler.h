#pragma once
// The settings scrambler: keeps values of the shared settings file (lookup
// table access levels, a legacy SQL password) from being read at a glance.
// It is not encryption. Scrambled text is two capital hexadecimal digits per
// byte; at most 99 bytes are read back.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class TIniMemo;

namespace kest {

// The running key of the scrambler. Every program that shares a settings
// file must use the same three values; they default to the values the
// programs have always used and may be overridden in the settings file.
struct ScrambleKey {
    quint16 start;
    quint16 multiplier;
    quint16 addend;
    bool operator==(const ScrambleKey&) const = default;
};

// The built-in key.
ScrambleKey defaultScrambleKey();
// The key ScrambleToHex and UnscrambleFromHex use (the built-in one until set).
ScrambleKey scrambleKey();
void setScrambleKey(const ScrambleKey& key);

// Section and keys of the settings document that override the built-in key.
inline constexpr const char* ScrambleSection = "Scrambler";
inline constexpr const char* ScrambleStartKey = "Start";
inline constexpr const char* ScrambleMultiplierKey = "Multiplier";
inline constexpr const char* ScrambleAddendKey = "Addend";

// Reads the key from the settings document (each value missing or outside
// 0..65535 keeps its built-in value) and makes it the key in use.
ScrambleKey LoadScrambleKey(TIniMemo& Settings);

} // namespace kest

// The scrambled bytes of Text (same length).
QByteArray ScrambleText(const QByteArray& Text, const kest::ScrambleKey& Key = kest::scrambleKey());
// The inverse of ScrambleText.
QByteArray UnscrambleText(const QByteArray& Bytes, const kest::ScrambleKey& Key = kest::scrambleKey());

// Text as UTF-8, scrambled, as capital hexadecimal; empty for an empty text.
// Raises "Encrypt ASCII string too long" for more than 99 bytes, which could
// not be read back.
QString ScrambleToHex(const QString& Text, const kest::ScrambleKey& Key = kest::scrambleKey());
// Pairs of hexadecimal digits (either case) to bytes, unscrambled and decoded
// (UTF-8, or Windows-1252 for values written by older tools). A single digit
// left at the end is ignored. Raises "Encrypt ASCII string too long" at the
// 100th byte and EConvertError for a character that is not a hexadecimal digit.
QString UnscrambleFromHex(const QString& Hex, const kest::ScrambleKey& Key = kest::scrambleKey());

// 0 to 15 for "0" to "9" and "A" to "F" (or "a" to "f"); -1 for any other character.
int HexDigitValue(QChar C);
