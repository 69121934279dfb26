#pragma once
// A date display pattern read once and applied to many dates. Qt reads a
// pattern again at every date it formats, which costs more than the rest
// of a list cell together; the numeric patterns that date settings use
// (d, dd, M, MM, yy, yyyy and separators) are written here directly, and
// any other pattern is left to Qt, so the text is always Qt's.

#include <QDate>
#include <QString>
#include <vector>

class DateFormat {
public:
    explicit DateFormat(const QString& Pattern);

    const QString& Pattern() const { return pattern_; }
    // The date as QDate::toString(Pattern) writes it.
    QString Format(const QDate& Date) const;

    // The date in Pattern, the pattern read once while it stays the same.
    static QString Apply(const QDate& Date, const QString& Pattern);

private:
    enum Kind : char { Literal, Day, Day2, Month, Month2, Year2, Year4 };
    struct Part {
        Kind kind;
        QChar literal;
    };
    QString pattern_;
    std::vector<Part> parts_;
    bool direct_ = true;
};
