#pragma once
// Text files of the programs are UTF-8; files written by older Windows tools
// are Windows-1252. These two calls are the only place that decides.

#include <QByteArray>
#include <QString>

namespace kest {

// Decodes UTF-8, or Windows-1252 when the bytes are not valid UTF-8.
// A UTF-8 byte-order mark is dropped.
QString decodeText(const QByteArray& bytes);

// True when the bytes are valid UTF-8.
bool isValidUtf8(const QByteArray& bytes);

} // namespace kest
