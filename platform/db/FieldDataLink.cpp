#include "FieldDataLink.h"

#include "DataSet.h"
#include "Field.h"

void TFieldDataLink::SetFieldName(const QString& name)
{
    if (fieldName_ != name) {
        fieldName_ = name;
        updateField();
    }
}

bool TFieldDataLink::CanModify() const
{
    return !ReadOnly() && field_ != nullptr && !field_->ReadOnly() && field_->FieldKind() == fkData &&
           field_->DataSet() != nullptr && field_->DataSet()->CanModify();
}

bool TFieldDataLink::Edit()
{
    if (CanModify()) {
        // The link hears the outcome through the data set's notices (editing_).
        (void)TDataLink::Edit();
    }
    return editing_;
}

void TFieldDataLink::Modified()
{
    modified_ = true;
}

void TFieldDataLink::Reset()
{
    RecordChanged(nullptr);
}

QString TFieldDataLink::FieldText() const
{
    if (field_ == nullptr) {
        return QString();
    }
    return editing_ ? field_->Text() : field_->DisplayText();
}

void TFieldDataLink::ActiveChanged()
{
    updateField();
    if (OnActiveChange) {
        OnActiveChange();
    }
}

void TFieldDataLink::EditingChanged()
{
    setEditing(TDataLink::Editing() && CanModify());
}

void TFieldDataLink::LayoutChanged()
{
    updateField();
}

void TFieldDataLink::RecordChanged(TField* field)
{
    if (field == nullptr || field == field_) {
        // Cleared first: a handler that shows the value may mark it again.
        modified_ = false;
        if (OnDataChange) {
            OnDataChange();
        }
    }
}

void TFieldDataLink::UpdateData()
{
    if (!modified_) {
        return;
    }
    if (field_ != nullptr && OnUpdateData) {
        OnUpdateData();
    }
    modified_ = false;
}

void TFieldDataLink::updateField()
{
    // A name the data set does not know leaves the control without a field
    // rather than failing the open of a data set it merely watches.
    TDataSet* ds = DataSet();
    setField(Active() && ds != nullptr && !fieldName_.isEmpty() ? ds->FindField(fieldName_) : nullptr);
}

void TFieldDataLink::setField(TField* field)
{
    if (field_ != field) {
        field_ = field;
        EditingChanged();
        RecordChanged(nullptr);
    }
}

void TFieldDataLink::setEditing(bool editing)
{
    if (editing_ != editing) {
        editing_ = editing;
        modified_ = false;
        if (OnEditingChange) {
            OnEditingChange();
        }
    }
}
