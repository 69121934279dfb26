#pragma once
// The list combo bound to one field: it shows the field's text (or, with
// UseValues, the entry whose value the field holds), starts editing the
// record when the user changes the text, and writes the text or value back
// when the record is posted or the control is left. GridParent floats it
// over a grid column.

#include "controls/combos/IncGridParent.h"
#include "IncCombo.h"
#include "platform/dbui/DBControl.h"

#include <memory>

class TDBIncCombo : public TCustomIncListBoxCombo, public TDBControl {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TDBIncCombo(QWidget* parent = nullptr);
    ~TDBIncCombo() override;

    void SetDataSource(TDataSource* source) override;
    void SetDataField(const QString& name) override;
    // Both the combo's own flag and its link's.
    bool ReadOnly() const override { return TCustomIncCombo::ReadOnly(); }
    void SetReadOnly(bool readOnly) override;
    // The data layer looks the field up by DataField, as for the lookups.
    bool FindsFieldByName() const override { return true; }
    // How the combo floats over a grid; owned by the combo.
    TIncGridParent* GridParent() const { return gridParent_.get(); }

    bool EditCanModify() const override;
    void SyncText(bool FromValue) override;

    // The user changed the value since it was last loaded from the field.
    bool UserModified = false;
    // A text change puts the record into edit mode (off while loading the field).
    bool EditOnChange = true;

protected:
    void DoChange() override;
    void ShowDropDown(TDropDownState State) override;
    void ItemsChanged() override;
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    // The control shows something other than its field's stored value.
    bool ShowsOtherThanField() const;
    void LoadFromField();
    void dataChanged();
    void activeChanged();
    void updateData();
    // Shows the field's stored value again, dropping the user's change.
    void reload();

    std::unique_ptr<TIncGridParent> gridParent_;
};
