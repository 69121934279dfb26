/*
 * Writes dates and times as text from a pattern that is split once into parts, leaving to Qt any
 * pattern the parts can't express. The constructor reads the pattern as either a date or a time
 * pattern, and AppendTo walks the parts into a stack buffer before adding the result to the
 * caller's string. Format and Apply are built on AppendTo, and ForPattern keeps the last pattern
 * of each kind for each thread.
 */
#include "DateTimeFormat.h"

#include <QLocale>
#include <QVarLengthArray>

namespace {

// A date's or time's text as it is made, on the stack: appended to the
// caller's string once, not a character at a time.
using Chars = QVarLengthArray<char16_t, 48>;

// Appends a number from 0 up, in at least width digits.
void appendNumber(Chars& out, int value, int width)
{
    // Digits come out last first and are then written backwards: 45 is stored as 5, 4. The do loop
    // runs at least once, so 0 still gives a digit. A 32-bit value has at most ten digits and
    // fits.
    char16_t digits[12];
    int n = 0;
    unsigned v = unsigned(value);
    do {
        digits[n++] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v != 0 && n < 12);
    for (int i = n; i < width; ++i) {
        out.append(u'0');
    }
    while (n > 0) {
        out.append(digits[--n]);
    }
}

} // namespace

DateTimeFormat::DateTimeFormat(const QString& Pattern, Of Kind) : pattern_(Pattern)
{
    // Settled before the scan, because the marker usually follows the hours it affects: in "h:mm
    // AP" the h must already be known as a 12-hour one. A capital H stays 24-hour either way.
    const bool twelveHour = Kind == Times && (Pattern.contains(QLatin1String("AP")) || Pattern.contains(QLatin1String("ap")));
    for (qsizetype i = 0; i < Pattern.size() && direct_;) {
        const QChar c = Pattern[i];
        qsizetype run = 1;
        while (i + run < Pattern.size() && Pattern[i + run] == c) {
            ++run;
        }
        const int width = int(run);
        if (Kind == Dates && c == QLatin1Char('d') && run <= 2) {
            parts_.push_back({Day, width, QChar()});
        } else if (Kind == Dates && c == QLatin1Char('M') && run <= 2) {
            parts_.push_back({Month, width, QChar()});
        } else if (Kind == Dates && c == QLatin1Char('y') && (run == 2 || run == 4)) {
            parts_.push_back({run == 2 ? Year2 : Year4, width, QChar()});
        } else if (Kind == Times && (c == QLatin1Char('h') || c == QLatin1Char('H')) && run <= 2) {
            parts_.push_back({c == QLatin1Char('h') && twelveHour ? Hour12 : Hour24, width, QChar()});
        } else if (Kind == Times && c == QLatin1Char('m') && run <= 2) {
            parts_.push_back({Minute, width, QChar()});
        } else if (Kind == Times && c == QLatin1Char('s') && run <= 2) {
            parts_.push_back({Second, width, QChar()});
        } else if (Kind == Times && run == 1 && i + 1 < Pattern.size()
                   && ((c == QLatin1Char('A') && Pattern[i + 1] == QLatin1Char('P'))
                       || (c == QLatin1Char('a') && Pattern[i + 1] == QLatin1Char('p')))
                   && (i + 2 >= Pattern.size() || !Pattern[i + 2].isLetter())) {
            // Reached for a single A or a followed by P or p of the same case, with no letter
            // after the pair. "h:mm AP" qualifies; "APM" is left to Qt.
            parts_.push_back({c == QLatin1Char('A') ? AmPmUpper : AmPmLower, 2, QChar()});
            am_ = c == QLatin1Char('A') ? QLocale::c().amText().toUpper() : QLocale::c().amText().toLower();
            pm_ = c == QLatin1Char('A') ? QLocale::c().pmText().toUpper() : QLocale::c().pmText().toLower();
            // The run counted only the first letter; 2 makes the step below pass over the P as
            // well.
            run = 2;
        } else if (c.isLetter() || c == QLatin1Char('\'')) {
            // Names, quoted text and odd runs read as Qt reads them.
            direct_ = false;
        } else {
            for (qsizetype k = 0; k < run; ++k) {
                // Separators get one part per character, so "--" adds two.
                parts_.push_back({Literal, 1, c});
            }
        }
        i += run;
    }
}

QString DateTimeFormat::Format(const QDate& Date) const
{
    QString out;
    AppendTo(out, Date);
    return out;
}

// The object must have been made for Dates: hour or minute parts would fall into the default
// branch, which expects a literal.
void DateTimeFormat::AppendTo(QString& out, const QDate& Date) const
{
    int year = 0, month = 0, day = 0;
    // One call for all three, since QDate stores a day number and has to convert it each time a
    // part is asked for.
    Date.getDate(&year, &month, &day);
    // Years outside 0..9999 are signed or wider in Qt's text.
    if (!direct_ || !Date.isValid() || year < 0 || year > 9999) {
        out += Date.toString(pattern_);
        return;
    }
    Chars text;
    for (const Part& p : parts_) {
        switch (p.token) {
        case Day:
            appendNumber(text, day, p.width);
            break;
        case Month:
            appendNumber(text, month, p.width);
            break;
        case Year2:
            appendNumber(text, year % 100, 2);
            break;
        case Year4:
            appendNumber(text, year, 4);
            break;
        default:
            text.append(p.literal.unicode());
            break;
        }
    }
    out += QStringView(text.constData(), text.size());
}

QString DateTimeFormat::Format(const QTime& Time) const
{
    QString out;
    AppendTo(out, Time);
    return out;
}

// The object must have been made for Times, for the same reason as in the date version. An invalid
// time goes to Qt, as does a pattern that was not fully split.
void DateTimeFormat::AppendTo(QString& out, const QTime& Time) const
{
    if (!direct_ || !Time.isValid()) {
        out += Time.toString(pattern_);
        return;
    }
    const int hour = Time.hour();
    Chars text;
    for (const Part& p : parts_) {
        switch (p.token) {
        case Hour12:
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            appendNumber(text, hour % 12 == 0 ? 12 : hour % 12, p.width);
            break;
        case Hour24:
            appendNumber(text, hour, p.width);
            break;
        case Minute:
            appendNumber(text, Time.minute(), p.width);
            break;
        case Second:
            appendNumber(text, Time.second(), p.width);
            break;
        case AmPmUpper:
        case AmPmLower: {
            // Hours 0 to 11 take the morning marker; noon, hour 12, already takes the other.
            const QString& marker = hour < 12 ? am_ : pm_;
            // QChar holds a single 16-bit code unit, so its array can be read as char16_t.
            text.append(reinterpret_cast<const char16_t*>(marker.constData()), marker.size());
            break;
        }
        default:
            text.append(p.literal.unicode());
            break;
        }
    }
    out += QStringView(text.constData(), text.size());
}

const DateTimeFormat& DateTimeFormat::ForPattern(const QString& Pattern, Of Kind)
{
    // Two objects, because the same pattern reads differently by kind ("MM" is a month for Dates
    // but goes to Qt for Times), and because code that alternates dates and times would otherwise
    // read a pattern at every call.
    thread_local DateTimeFormat lastDates{QString(), Dates};
    thread_local DateTimeFormat lastTimes{QString(), Times};
    DateTimeFormat& last = Kind == Dates ? lastDates : lastTimes;
    if (last.Pattern() != Pattern) {
        last = DateTimeFormat(Pattern, Kind);
    }
    // The reference is to the thread's shared object: a later call on this thread with another
    // pattern of the same kind overwrites it, so callers should use it at once and not keep it.
    return last;
}

QString DateTimeFormat::Apply(const QDate& Date, const QString& Pattern)
{
    return ForPattern(Pattern, Dates).Format(Date);
}

QString DateTimeFormat::Apply(const QTime& Time, const QString& Pattern)
{
    return ForPattern(Pattern, Times).Format(Time);
}
