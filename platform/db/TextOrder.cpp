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

bool sameAsciiCaseless(QStringView A, QStringView B)
{
    if (A.size() != B.size()) {
        return false;
    }
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    for (qsizetype i = 0; i < A.size(); ++i) {
        if (lower(A[i].unicode()) != lower(B[i].unicode())) {
            return false;
        }
    }
    return true;
}

bool sameAlphabetically(QStringView A, QStringView B)
{
    return compareAlphabetically(A, B) == 0;
}

} // namespace kest::db
