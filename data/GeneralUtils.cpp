/*
 * Reads user or stored text into dates and integers, giving an invalid date-time or the caller's
 * default instead of raising an error.
 */
#include "GeneralUtils.h"

#include "platform/sys/DateSerial.h"

#include <QLocale>

QDateTime TextToDateTime(const QString& Text)
{
    // isDigit also accepts digits of other scripts, so the comparison with 9 keeps only 0 to 9.
    if (Text.isEmpty() || !Text.at(0).isDigit() || Text.at(0) > u'9') {
        return {};
    }
    bool ok = false;
    QString number = Text.trimmed();
    // Numbers go first, so "2024" is a serial number and not a year. If that fails, a decimal
    // comma is read as a point: "1,5" gives 1.5.
    double serial = number.toDouble(&ok);
    if (!ok) {
        serial = QString(number).replace(u',', u'.').toDouble(&ok);
    }
    if (ok) {
        return kest::dateTimeFromSerial(serial);
    }
    const QLocale locale;
    const QString dateTimeFormats[] = {
        locale.dateTimeFormat(QLocale::ShortFormat),
        locale.dateFormat(QLocale::ShortFormat) + QStringLiteral(" HH:mm:ss"),
        QStringLiteral("yyyy-MM-dd HH:mm:ss"),
        QStringLiteral("yyyy-MM-dd HH:mm"),
        QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
    };
    for (const QString& format : dateTimeFormats) {
        QDateTime value = locale.toDateTime(Text, format);
        if (value.isValid()) {
            return value;
        }
    }
    const QString dateFormats[] = {locale.dateFormat(QLocale::ShortFormat), QStringLiteral("yyyy-MM-dd")};
    for (const QString& format : dateFormats) {
        const QDate date = locale.toDate(Text, format);
        if (date.isValid()) {
            return QDateTime(date, QTime(0, 0));
        }
    }
    return {};
}

namespace kest {
int textToIntDef(const QString& text, int Default)
{
    QString t = text;
    qsizetype start = 0;
    while (start < t.size() && t.at(start).isSpace()) {
        ++start;
    }
    t = t.mid(start);
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(u'$')) {
        base = 16;
        t.remove(0, 1);
    } else if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    // toLongLong takes a sign of its own; this check refuses a second one, as in "--5".
    if (t.isEmpty() || !t.at(0).isLetterOrNumber()) {
        return Default;
    }
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, base);
    // The sign is applied in 64 bits, so "-2147483648" still fits although its digits alone exceed
    // an int. "$FFFFFFFF" is 4294967295 and gives Default, not -1.
    const qlonglong signedValue = negative ? -v : v;
    if (!ok || signedValue < INT_MIN || signedValue > INT_MAX) {
        return Default;
    }
    return static_cast<int>(signedValue);
}
} // namespace kest
