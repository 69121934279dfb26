#pragma once
// The decisions of the date information popup: which dates the user may
// correct, whether the typed dates may be kept, and how Cancel puts the
// dates back. Dates are read as a date field reads its text
// (kest::db::parseDateTimeText), so what passes here is what gets stored.

#include <QDateTime>
#include <QString>
#include <QVariant>

class TDataSet;

class TDateInfoLogic {
public:
    // Which edits are writable.
    struct Editable {
        bool CreateDate = false;
        bool OpenDate = false;
        bool CloseDate = false;
    };
    // The outcome of the closing checks.
    enum Check { Accepted, InvalidOpenDate, InvalidCloseDate, CloseBeforeOpen };

    // Rights are the user's rights bits: with the edit-tables right the
    // create and open dates may be corrected, and the close date when the
    // request has one (a request is closed by the detail window's rules).
    static Editable EditableFor(unsigned char Rights, const QString& CloseDateText);

    // Whether Text is a date-time as the popup takes one: it starts with a
    // digit and reads as a date-time other than day 0.
    static bool IsDateTimeText(const QString& Text);
    // The checks before the popup closes: each writable date must read as
    // a date-time, and an open date may not lie after a close date.
    static Check CheckDates(const QString& OpenText, bool OpenReadOnly, const QString& CloseText,
                            bool CloseReadOnly);
    // The message of a refused check; empty for Accepted.
    static QString CheckMessage(Check Result);
    static QString CheckCaption() { return QStringLiteral("Invalid DateTime"); }

    // Notes the record's state and its open and close dates as the popup
    // opens (Log is the work-request data set).
    void Begin(TDataSet& Log, const QString& OpenField, const QString& CloseField);
    // Puts the dates back: when the record was being edited already, the
    // two dates get their values back; otherwise the edit is cancelled.
    // A failure passes on (the popup reports it and stays open).
    void Cancel();

    bool WasEditing() const { return wasEditing_; }

private:
    TDataSet* log_ = nullptr;
    QString openField_;
    QString closeField_;
    bool wasEditing_ = false;
    QVariant oldOpenDate_;
    QVariant oldCloseDate_;
};
