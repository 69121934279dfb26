#include "StoredDateTime.h"

namespace kest::db {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The n decimal digits at p as a number, or -1 where one is not a digit.
int digits(const char* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (!isDigit(p[i])) {
            return -1;
        }
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

} // namespace

QDate readStoredDate(const char* p, int n)
{
    if (n < 10 || p[4] != '-' || p[7] != '-') {
        return {};
    }
    const int y = digits(p, 4), m = digits(p + 5, 2), d = digits(p + 8, 2);
    // QDate takes a negative year as one before the common era, so a part
    // that is not digits must not reach it as -1.
    if (y < 0 || m < 0 || d < 0) {
        return {};
    }
    return QDate(y, m, d);
}

QTime readStoredTime(const char* p, int n)
{
    if (n < 8 || p[2] != ':' || p[5] != ':') {
        return {};
    }
    const int h = digits(p, 2), m = digits(p + 3, 2), s = digits(p + 6, 2);
    if (h < 0 || m < 0 || s < 0) {
        return {};
    }
    // The server drops a fraction's trailing zeros, so ".5" is half a
    // second; digits past the millisecond are cut off, as QTime keeps none.
    int ms = 0;
    if (n > 9 && p[8] == '.') {
        int scale = 100;
        for (int i = 9; i < n && i < 12 && isDigit(p[i]); ++i, scale /= 10) {
            ms += (p[i] - '0') * scale;
        }
    }
    return QTime(h, m, s, ms);
}

bool readStoredDateTime(const char* p, int n, QDate& date, QTime& time)
{
    if (n < 19 || (p[10] != ' ' && p[10] != 'T')) {
        return false;
    }
    const QDate d = readStoredDate(p, 10);
    const QTime t = readStoredTime(p + 11, n - 11);
    if (!d.isValid() || !t.isValid()) {
        return false;
    }
    date = d;
    time = t;
    return true;
}

} // namespace kest::db
