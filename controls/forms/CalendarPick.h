#pragma once
// What the date picker reads from and writes back to the control it
// serves: the control's text and field, the date the picker opens on, and
// the text a chosen day becomes. A date-time field keeps its time of day
// when another day is chosen.

#include <QDateTime>
#include <QPointer>
#include <QWidget>

class TField;
class QLineEdit;

class TCalendarPick {
public:
    // Serves Edit; a button stands for the edit it sits in (its parent).
    explicit TCalendarPick(QWidget* Edit);

    // The control served; null without one.
    QWidget* Edit() const { return edit_; }
    // The field of a data-aware edit or combo; null for other controls.
    TField* Field() const;
    // The text the control shows.
    QString Text() const;
    // Whether the field holds a date and a time.
    bool IsDateTimeField() const;

    // The date and time the picker opens on: today for an empty or
    // unreadable text and for one that does not begin with a digit (unless
    // the field holds date-times); the time matters only for date-times.
    QDateTime StartDate() const;
    // The text Day is written as: the short date, and for a date-time field
    // the time of StartDate after it (none at midnight).
    QString ChosenText(const QDate& Day) const;
    // The control takes a chosen day: it is not read-only, and a
    // data-aware one's field and data set can be changed.
    bool Writable() const;
    // Writes ChosenText when it differs from the control's text and the
    // control is writable: a data-aware one sets its field's text (putting
    // the data set into edit state), a plain edit its own text. True when
    // something was written.
    bool Write(const QDate& Day);

private:
    QLineEdit* lineEdit() const;

    QPointer<QWidget> edit_;
    QDateTime start_;
};
