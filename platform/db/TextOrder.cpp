#include "TextOrder.h"

#include <QCollator>
#include <QLocale>

namespace kest::db {

int compareAlphabetically(QStringView A, QStringView B)
{
    // The root order: English has no tailoring of it. Case-insensitive makes
    // it compare letters and accents only, as the server's collation does.
    // A collator serves one thread at a time.
    thread_local const QCollator collator = [] {
        QCollator c{QLocale(QLocale::English, QLocale::UnitedStates)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    // Texts that differ only in case are equal, as on the server: a key
    // typed in other letters finds its row, and the row identity orders them.
    return collator.compare(A, B);
}

} // namespace kest::db
