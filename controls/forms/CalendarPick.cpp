/*
 * Reads the date a picker should open on out of an edit control, and puts a chosen day back into
 * it as text. The constructor settles which control is served and stores its start date once;
 * ChosenText later takes the time of day from that stored value, not from the text then showing.
 * Write compares the new text, asks Writable, and then stores through the field where there is
 * one, otherwise through the line edit.
 */
#include "CalendarPick.h"

#include "controls/bars/Win97Button.h"
#include "platform/db/DataSet.h"
#include "platform/db/DateTimeFormat.h"
#include "platform/db/Field.h"
#include "platform/dbui/DBControl.h"
#include "platform/sys/Seams.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace {
TDBControl* dataControl(QWidget* w)
{
    // Gives null for a null widget as well as for a control that is not data-aware, so callers
    // need just one test.
    return dynamic_cast<TDBControl*>(w);
}
} // namespace

TCalendarPick::TCalendarPick(QWidget* Edit)
{
    if (qobject_cast<QAbstractButton*>(Edit) != nullptr || qobject_cast<TWin97Button*>(Edit) != nullptr) {
        Edit = Edit->parentWidget();
    }
    edit_ = Edit;
    // Must follow the assignment of edit_, because StartDate reads the text and the field through
    // it.
    start_ = StartDate();
}

TField* TCalendarPick::Field() const
{
    TDBControl* control = dataControl(edit_);
    return control != nullptr ? control->Field() : nullptr;
}

QLineEdit* TCalendarPick::lineEdit() const
{
    return qobject_cast<QLineEdit*>(edit_.data());
}

QString TCalendarPick::Text() const
{
    if (QLineEdit* line = lineEdit()) {
        return line->text();
    }
    return edit_ != nullptr ? edit_->property("text").toString() : QString();
}

bool TCalendarPick::IsDateTimeField() const
{
    const TField* field = Field();
    return field != nullptr && field->DataType() == ftDateTime;
}

QDateTime TCalendarPick::StartDate() const
{
    const QDateTime today(kest::now().date(), QTime(0, 0));
    const QString text = Text().trimmed();
    // The empty test has to come first, since at(0) needs a character.
    if (text.isEmpty() || (!IsDateTimeField() && !text.at(0).isDigit())) {
        return today;
    }
    const QDateTime read = kest::db::parseDateTimeText(text);
    if (!read.isValid() || read.date() == QDate(1899, 12, 30)) {
        return today;   // unreadable, or a time without a date
    }
    // Other controls get midnight, so a time typed after the date is dropped here.
    return IsDateTimeField() ? read : QDateTime(read.date(), QTime(0, 0));
}

QString TCalendarPick::ChosenText(const QDate& Day) const
{
    const kest::db::FormatSettings& f = kest::db::formatSettings();
    QString text = DateTimeFormat::Apply(Day, f.shortDate);
    // Midnight is written as the date alone, as a date-time field shows it.
    if (IsDateTimeField() && start_.time() != QTime(0, 0)) {
        text += u' ' + DateTimeFormat::Apply(start_.time(), f.longTime);
    }
    return text;
}

bool TCalendarPick::Writable() const
{
    if (TDBControl* control = dataControl(edit_)) {
        const TField* field = control->Field();
        return !control->ReadOnly() && field != nullptr && !field->ReadOnly() && field->DataSet() != nullptr &&
               field->DataSet()->CanModify();
    }
    QLineEdit* line = lineEdit();
    return line != nullptr && !line->isReadOnly();
}

bool TCalendarPick::Write(const QDate& Day)
{
    const QString text = ChosenText(Day);
    // Writable also guards the lines below: past it there is either a field with a data set or a
    // line edit, so neither pointer is null.
    if (edit_ == nullptr || text == Text() || !Writable()) {
        return false;
    }
    if (TField* field = Field()) {
        TDataSet* data = field->DataSet();
        // The data set must be in an edit state before the field is set; one already inserting
        // stays so, keeping its new record.
        if (data->State() != dsEdit && data->State() != dsInsert) {
            data->Edit();
        }
        field->SetText(text);
        return true;
    }
    lineEdit()->setText(text);
    return true;
}
