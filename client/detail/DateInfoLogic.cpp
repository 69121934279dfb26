/*
 * Holds the rules of the date popup apart from its widgets. The static methods judge rights and
 * typed texts without any state; Begin and Cancel form a pair around the popup's life, Begin
 * noting the record's state and two dates and Cancel using them to undo.
 */
#include "DateInfoLogic.h"

#include "data/services/QuorPermission.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

TDateInfoLogic::Editable TDateInfoLogic::EditableFor(unsigned char Rights, const QString& CloseDateText)
{
    const bool editTables = (Rights & TQuorPermission::EditTables) != 0;
    // With the right and an empty close date this gives {true, true, false}: a close date can be
    // corrected here but not added.
    return {editTables, editTables, editTables && !CloseDateText.trimmed().isEmpty()};
}

bool TDateInfoLogic::IsDateTimeText(const QString& Text)
{
    const QString text = Text.trimmed();
    // Tested before parsing, so a text such as "May 5" is refused whatever the parser would make
    // of it.
    if (text.isEmpty() || text.at(0) < u'0' || text.at(0) > u'9') {
        return false;
    }
    const QDateTime value = kest::db::parseDateTimeText(text);
    return value.isValid() && kest::db::dateTimeToSerial(value) != 0;
}

// The open date is checked first, so with both invalid the user hears of that one first. Read-only
// dates skip the format check but still take part in the comparison, which is left out when either
// does not parse. Equal dates pass.
TDateInfoLogic::Check TDateInfoLogic::CheckDates(const QString& OpenText, bool OpenReadOnly, const QString& CloseText,
                                                 bool CloseReadOnly)
{
    if (!OpenReadOnly && !IsDateTimeText(OpenText)) {
        return InvalidOpenDate;
    }
    if (!CloseReadOnly && !IsDateTimeText(CloseText)) {
        return InvalidCloseDate;
    }
    if (!CloseText.trimmed().isEmpty()) {
        const QDateTime open = kest::db::parseDateTimeText(OpenText.trimmed());
        const QDateTime close = kest::db::parseDateTimeText(CloseText.trimmed());
        if (open.isValid() && close.isValid() && open > close) {
            return CloseBeforeOpen;
        }
    }
    return Accepted;
}

QString TDateInfoLogic::CheckMessage(Check Result)
{
    switch (Result) {
    case InvalidOpenDate:
    case InvalidCloseDate:
        return QStringLiteral("Invalid DateTime.");
    case CloseBeforeOpen:
        return QStringLiteral("Invalid DateTime.\rThe Close date cannot be before the open date.");
    case Accepted:
        break;
    }
    return {};
}

// Keeps a pointer to Log without owning it, so the data set must outlive the use of Cancel. A
// field that is not found is noted as an empty QVariant.
void TDateInfoLogic::Begin(TDataSet& Log, const QString& OpenField, const QString& CloseField)
{
    log_ = &Log;
    openField_ = OpenField;
    closeField_ = CloseField;
    wasEditing_ = Log.State() == dsEdit || Log.State() == dsInsert;
    const TField* open = Log.FindField(OpenField);
    const TField* close = Log.FindField(CloseField);
    oldOpenDate_ = open != nullptr ? open->Value() : QVariant();
    oldCloseDate_ = close != nullptr ? close->Value() : QVariant();
}

void TDateInfoLogic::Cancel()
{
    if (log_ == nullptr) {
        return;
    }
    // The popup's typing started this edit, so the whole edit can be dropped; if nothing was typed
    // the record is in neither state and is left alone.
    if (!wasEditing_) {
        if (log_->State() == dsEdit || log_->State() == dsInsert) {
            log_->Cancel();
        }
        return;
    }
    // The values themselves, not their texts, so nothing is lost to a format.
    if (TField* open = log_->FindField(openField_); open != nullptr && open->Value() != oldOpenDate_) {
        open->SetValue(oldOpenDate_);
    }
    if (TField* close = log_->FindField(closeField_); close != nullptr && close->Value() != oldCloseDate_) {
        close->SetValue(oldCloseDate_);
    }
}
