#pragma once
// How many of a text's direction marks (embeddings, overrides, isolates)
// are still open at its end, as the bidirectional algorithm pairs them: a
// text that leaves one open turns around what is written after it.

#include <QList>
#include <QString>

namespace kest::test {

inline int openDirections(const QString& text)
{
    QList<char> open; // 'e' an embedding or override, 'i' an isolate
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x202A && u <= 0x202B) || (u >= 0x202D && u <= 0x202E)) {
            open.append('e');
        } else if (u == 0x202C && !open.isEmpty() && open.last() == 'e') {
            open.removeLast();
        } else if (u >= 0x2066 && u <= 0x2068) {
            open.append('i');
        } else if (u == 0x2069 && open.contains('i')) {
            while (open.takeLast() != 'i') {
            }
        }
    }
    return int(open.size());
}

} // namespace kest::test
