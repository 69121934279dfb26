/*
 * Turns text into dates, integers and address entries, and formats dates and address lists as
 * text. Reading and writing dates share the two system format functions near the end, so a date
 * and time written by FormatDateTimeText() is tried against that same format first when it is read
 * back. Address lists are consumed entry by entry from the front of a working copy, and joining
 * them can replace placeholders from name=value lines.
 */
#include "GeneralUtils.h"

#include "platform/sys/DateSerial.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

QDateTime TextToDateTime(const QString& Text)
{
    // isDigit() also accepts digits of other scripts, which the last test turns away. A leading
    // blank is refused here as well, so the trimming below only matters at the end of the text.
    if (Text.isEmpty() || !Text.at(0).isDigit() || Text.at(0) > u'9') {
        return {};
    }
    bool ok = false;
    QString number = Text.trimmed();
    double serial = number.toDouble(&ok);
    if (!ok) {
        serial = QString(number).replace(u',', u'.').toDouble(&ok);
    }
    if (ok) {
        return kest::dateTimeFromSerial(serial);
    }
    const QLocale locale;
    const QString dateTimeFormats[] = {
        kest::systemDateFormat() + u' ' + kest::systemTimeFormat(),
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
    const QString dateFormats[] = {kest::systemDateFormat(), locale.dateFormat(QLocale::ShortFormat),
                                   QStringLiteral("yyyy-MM-dd")};
    // Reached only when no date-and-time format matched the whole text; a bare date gets midnight.
    for (const QString& format : dateFormats) {
        const QDate date = locale.toDate(Text, format);
        if (date.isValid()) {
            return QDateTime(date, QTime(0, 0));
        }
    }
    return {};
}

void FormatDateTimeText(const QString& Text, bool WithDate, QString& Result)
{
    Result = Text;
    if (Text.isEmpty()) {
        return;
    }
    const QDateTime value = TextToDateTime(Text);
    if (!value.isValid()) {
        return;
    }
    const QLocale locale;
    Result = WithDate ? locale.toString(value, kest::systemDateFormat() + u' ' + kest::systemTimeFormat())
                      : locale.toString(value.time(), kest::systemTimeFormat());
}

QDateTime TruncDateTime(const QDateTime& Value, bool KeepSeconds)
{
    if (!Value.isValid()) {
        return Value;
    }
    const QTime t = Value.time();
    return QDateTime(Value.date(), QTime(t.hour(), t.minute(), KeepSeconds ? t.second() : 0));
}

qint64 GetFolderSize(const QString& Path)
{
    qint64 total = 0;
    const QFileInfoList entries =
        QDir(Path).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        total += entry.size();
    }
    return total;
}

int SmallerPositive(int A, int B)
{
    if (A > 0 && B > 0) {
        return std::min(A, B);
    }
    // At most one value is positive here, so the larger one is the answer: 0 and 5 give 5, while
    // -3 and -1 give 0.
    return std::max(std::max(A, B), 0);
}

void NextAddress(QString& Text, QString& Address)
{
    // Text and Address must be different strings, since Address is cleared before Text is read.
    // From " ;Ann Lee; bob" Address becomes "Ann Lee" and Text keeps " bob".
    Address.clear();
    qsizetype start = 0;
    while (start < Text.size()) {
        const QChar c = Text.at(start);
        if (c != u' ' && c != u';' && c != u'\r' && c != u'\n') {
            break;
        }
        ++start;
    }
    Text.remove(0, start);
    // A line break ends an entry whether it is CR LF or a bare LF (text typed
    // on this platform) or CR.
    qsizetype at = 0;
    while (at < Text.size() && Text.at(at) != u';' && Text.at(at) != u'\r' && Text.at(at) != u'\n') {
        ++at;
    }
    qsizetype separator = 0;
    if (at < Text.size()) {
        separator = Text.mid(at, 2) == QStringLiteral("\r\n") ? 2 : 1;
    }
    Address = Text.left(at);
    Text.remove(0, at + separator);
}

void SplitAddresses(QStringList& List, const QString& Text)
{
    List.clear();
    QString rest = Text;
    QString address;
    for (;;) {
        NextAddress(rest, address);
        // NextAddress() skips runs of separators itself, so an empty address can only mean that
        // the text is used up.
        if (address.isEmpty()) {
            return;
        }
        List.append(address);
    }
}

void JoinAddresses(const QStringList& List, const QStringList* Values, QString& Text)
{
    Text.clear();
    QStringList values;
    if (Values) {
        for (const QString& line : *Values) {
            values.append(line.toLower());
        }
    }
    for (const QString& item : List) {
        QString entry = item;
        if (Values && entry.startsWith(QStringLiteral("[$")) && entry.endsWith(u']') && entry.size() >= 3) {
            // "[$Boss]" has 7 characters, so mid(2, 4) cuts out "Boss", which is compared as
            // "boss".
            const QString name = entry.mid(2, entry.size() - 3).toLower();
            for (const QString& line : std::as_const(values)) {
                QString key, value;
                SplitNameValue(line, key, value);
                // A line without "=" yields an empty key, which would match the entry "[$]"; hence
                // the extra test. The first line with the name decides: if its value is empty, the
                // entry stays as written.
                if (line.contains(u'=') && key == name) {
                    if (!value.isEmpty()) {
                        entry = u'[' + value + u']';
                    }
                    break;
                }
            }
        }
        if (!Text.isEmpty()) {
            Text += QStringLiteral("; ");
        }
        Text += entry;
    }
}

void SplitNameValue(const QString& Text, QString& Name, QString& Value)
{
    // Only the first "=" splits: "a=b=c" gives "a" and "b=c". Name must not be the same string as
    // Text, which is read again after Name is set.
    const qsizetype eq = Text.indexOf(u'=');
    if (eq < 0) {
        Name.clear();
        Value = Text;
        return;
    }
    Name = Text.left(eq);
    Value = Text.mid(eq + 1);
}

namespace kest {
QString systemDateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // "M/d/yy" becomes "M/d/yyyy". Without the first test a format that already has "yyyy" would
    // grow to eight letters.
    if (!format.contains(QStringLiteral("yyyy")) && format.contains(QStringLiteral("yy"))) {
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    }
    return format;
}

QString systemTimeFormat()
{
    QString format = QLocale().timeFormat(QLocale::ShortFormat);
    if (!format.contains(u's')) {
        const qsizetype minutes = format.indexOf(QStringLiteral("mm"));
        if (minutes >= 0) {
            // Seconds go right after the minutes, not at the end: "h:mm AP" becomes "h:mm:ss AP".
            format.insert(minutes + 2, QStringLiteral(":ss"));
        }
    }
    return format;
}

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
    // toLongLong() would itself accept another sign or blanks, so texts such as "--5", "$-5" and
    // "- 5" are refused here.
    if (t.isEmpty() || !t.at(0).isLetterOrNumber()) {
        return Default;
    }
    bool ok = false;
    // The 64-bit value lets the sign be applied before the range test: "-2147483648" passes,
    // although 2147483648 alone would not fit.
    const qlonglong v = t.toLongLong(&ok, base);
    const qlonglong signedValue = negative ? -v : v;
    if (!ok || signedValue < INT_MIN || signedValue > INT_MAX) {
        return Default;
    }
    return static_cast<int>(signedValue);
}
} // namespace kest
