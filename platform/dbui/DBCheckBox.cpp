/*
 * Maps a field's value to one of three check states and back. Data flows in through OnDataChange,
 * which sets the state from fieldState(), and out through OnUpdateData, which runs writeField(). A
 * user's toggle must first get Edit() and then calls Modified(), so the value stays pending until
 * it is written or Escape resets it.
 */
#include "DBCheckBox.h"

#include "platform/db/Field.h"

#include <QFocusEvent>
#include <QKeyEvent>

bool isCheckBoxField(const TField& field)
{
    return field.DataType() == ftSmallint || field.DataType() == ftBoolean;
}

namespace {

// Items are compared whole and untrimmed: "yes" matches "Y;Yes", but "Y; Yes" holds " Yes" with
// its space.
bool listed(const QString& values, const QString& text)
{
    const QStringList items = values.split(QLatin1Char(';'));
    for (const QString& item : items) {
        if (item.compare(text, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

TDBCheckBox::TDBCheckBox(QWidget* parent) : QCheckBox(parent)
{
    dataLink_.OnDataChange = [this] { setCheckState(fieldState()); };
    dataLink_.OnUpdateData = [this] { writeField(); };
}

void TDBCheckBox::SetValueChecked(const QString& value)
{
    valueChecked_ = value;
    // The shown state was judged by the old texts, so the field is shown again.
    dataLink_.Reset();
}

void TDBCheckBox::SetValueUnchecked(const QString& value)
{
    valueUnchecked_ = value;
    dataLink_.Reset();
}

Qt::CheckState TDBCheckBox::fieldState() const
{
    const TField* field = dataLink_.Field();
    if (field == nullptr) {
        return Qt::Unchecked;
    }
    if (field->IsNull()) {
        return Qt::PartiallyChecked;
    }
    if (field->DataType() == ftBoolean) {
        return field->AsBoolean() ? Qt::Checked : Qt::Unchecked;
    }
    const QString text = field->Text();
    if (listed(valueChecked_, text)) {
        return Qt::Checked;
    }
    return listed(valueUnchecked_, text) ? Qt::Unchecked : Qt::PartiallyChecked;
}

void TDBCheckBox::writeField()
{
    TField* field = dataLink_.Field();
    if (checkState() == Qt::PartiallyChecked) {
        field->Clear();
    } else if (field->DataType() == ftBoolean) {
        field->SetAsBoolean(checkState() == Qt::Checked);
    } else {
        const QString& values = checkState() == Qt::Checked ? valueChecked_ : valueUnchecked_;
        // With "Y;Yes" a field that read "Yes" is written back as "Y" once the box is modified.
        field->SetText(values.section(QLatin1Char(';'), 0, 0));
    }
}

void TDBCheckBox::nextCheckState()
{
    // A click or Space toggles only when the field can be edited; a grayed
    // box becomes checked.
    if (!dataLink_.Edit()) {
        return;
    }
    // Read the state only after Edit(), since starting the edit can show the field again.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    dataLink_.Modified();
}

void TDBCheckBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && dataLink_.IsModified()) {
        dataLink_.Reset();
        event->accept();
        return;
    }
    QCheckBox::keyPressEvent(event);
}

void TDBCheckBox::focusOutEvent(QFocusEvent* event)
{
    QCheckBox::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason) {
        return;
    }
    // There is no text to select for mending, so a refused value is just rethrown.
    writeOnExit(event->reason(), [] {});
}
