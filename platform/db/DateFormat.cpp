/*
 * Writes dates as text from a pattern that is split once into parts. The constructor fills the
 * parts and clears direct_ at the first piece it leaves to Qt; Format then either walks the parts
 * or hands the whole pattern to QDate::toString. Apply keeps the last pattern read, one for each
 * thread.
 */
#include "DateFormat.h"

namespace {

void appendNumber(QString& out, int value, int width)
{
    const QString digits = QString::number(value);
    // Pads but does not cut: 7 in width 2 gives "07". A minus sign would land after the zeros, so
    // values must not be negative.
    for (qsizetype i = digits.size(); i < width; ++i) {
        out += QLatin1Char('0');
    }
    out += digits;
}

} // namespace

DateFormat::DateFormat(const QString& Pattern) : pattern_(Pattern)
{
    // Takes one run of equal characters at a time: "dd.MM.yyyy" becomes Day2, a dot, Month2, a
    // dot, Year4. Case counts, so "mm" goes to Qt.
    for (qsizetype i = 0; i < Pattern.size() && direct_;) {
        const QChar c = Pattern[i];
        qsizetype run = 1;
        while (i + run < Pattern.size() && Pattern[i + run] == c) {
            ++run;
        }
        if (c == QLatin1Char('d') && run <= 2) {
            parts_.push_back({run == 1 ? Day : Day2, QChar()});
        } else if (c == QLatin1Char('M') && run <= 2) {
            parts_.push_back({run == 1 ? Month : Month2, QChar()});
        } else if (c == QLatin1Char('y') && (run == 2 || run == 4)) {
            parts_.push_back({run == 2 ? Year2 : Year4, QChar()});
        } else if (c.isLetter() || c == QLatin1Char('\'')) {
            // Names, quoted text and odd runs read as Qt reads them.
            direct_ = false;
        } else {
            for (qsizetype k = 0; k < run; ++k) {
                parts_.push_back({Literal, c});
            }
        }
        i += run;
    }
}

QString DateFormat::Format(const QDate& Date) const
{
    // Years outside 0..9999 are signed or wider in Qt's text.
    if (!direct_ || !Date.isValid() || Date.year() < 0 || Date.year() > 9999) {
        return Date.toString(pattern_);
    }
    QString out;
    out.reserve(pattern_.size() + 2);
    for (const Part& p : parts_) {
        switch (p.kind) {
        case Literal:
            out += p.literal;
            break;
        case Day:
            appendNumber(out, Date.day(), 1);
            break;
        case Day2:
            appendNumber(out, Date.day(), 2);
            break;
        case Month:
            appendNumber(out, Date.month(), 1);
            break;
        case Month2:
            appendNumber(out, Date.month(), 2);
            break;
        case Year2:
            // For 2005 the remainder is 5, written as "05".
            appendNumber(out, Date.year() % 100, 2);
            break;
        case Year4:
            appendNumber(out, Date.year(), 4);
            break;
        }
    }
    return out;
}

QString DateFormat::Apply(const QDate& Date, const QString& Pattern)
{
    // One object per thread needs no lock. Callers that alternate between two patterns have them
    // read again at each change.
    thread_local DateFormat last{QString()};
    if (last.Pattern() != Pattern) {
        last = DateFormat(Pattern);
    }
    return last.Format(Date);
}
