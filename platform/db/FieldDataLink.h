#pragma once
// The link between a data-aware control and one field of a data source's
// data set. The control shows the field when OnDataChange fires, asks Edit
// before the user changes anything, calls Modified after, and writes its
// value into the field when OnUpdateData fires (on UpdateRecord, or before
// the data set posts). The control itself holds no data logic.

#include "DataSource.h"

#include <QString>
#include <functional>

class TFieldDataLink : public TDataLink {
public:
    TFieldDataLink() = default;

    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString& name);
    // The field named FieldName in the open data set; null while the data
    // set is closed or has no such field. Owned by the data set.
    TField* Field() const { return field_; }

    // The user may change the field: the data set can be modified, and
    // neither this link nor the field is read-only or calculated.
    bool CanModify() const;
    // The data set edits or inserts and this link can change the field.
    bool Editing() const { return editing_; }
    // Starts editing (through the data source, so only with AutoEdit on)
    // when the field can be changed; true when the link now edits.
    [[nodiscard]] bool Edit();

    // The control holds a value the field does not have yet.
    bool IsModified() const { return modified_; }
    // Marks the control's value as changed by the user.
    void Modified();
    // Shows the field's value again, dropping the control's changes.
    void Reset();
    // UpdateRecord (of TDataLink) writes a modified control value into the
    // field now through OnUpdateData; a conversion error reaches the caller
    // and leaves the value modified.

    // The text a control shows: the field's edit text while editing, its
    // display text while browsing; empty without a field.
    QString FieldText() const;

    std::function<void()> OnDataChange;
    std::function<void()> OnEditingChange;
    std::function<void()> OnUpdateData;
    std::function<void()> OnActiveChange;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;

private:
    void updateField();
    void setField(TField* field);
    void setEditing(bool editing);

    QString fieldName_;
    TField* field_ = nullptr;
    bool editing_ = false;
    bool modified_ = false;
};
