#pragma once
// A date or time display pattern read once and applied to many values. Qt
// reads a pattern again at every value it formats, which costs more than
// the rest of a list cell together; the numeric patterns that date and
// time settings use (d, dd, M, MM, yy, yyyy; h, hh, H, HH, m, mm, s, ss,
// AP, ap and separators) are written here directly, and any other pattern
// is left to Qt, so the text is always Qt's.

#include <QDate>
#include <QString>
#include <QTime>
#include <vector>

class DateTimeFormat {
public:
    enum Of { Dates, Times };
    DateTimeFormat(const QString& Pattern, Of Kind);

    const QString& Pattern() const { return pattern_; }
    // The value as QDate::toString(Pattern) / QTime::toString(Pattern) writes it.
    QString Format(const QDate& Date) const;
    QString Format(const QTime& Time) const;
    // The same text appended to Out.
    void AppendTo(QString& Out, const QDate& Date) const;
    void AppendTo(QString& Out, const QTime& Time) const;

    // The value in Pattern, the last pattern of each kind read once.
    static QString Apply(const QDate& Date, const QString& Pattern);
    static QString Apply(const QTime& Time, const QString& Pattern);
    // The format of Pattern, kept until another pattern of its kind is asked for.
    static const DateTimeFormat& ForPattern(const QString& Pattern, Of Kind);

private:
    enum Token : char { Literal, Day, Month, Year2, Year4, Hour12, Hour24, Minute, Second, AmPmUpper, AmPmLower };
    struct Part {
        Token token;
        int width;
        QChar literal;
    };
    QString pattern_;
    std::vector<Part> parts_;
    QString am_, pm_;   // as the pattern writes them
    bool direct_ = true;
};
