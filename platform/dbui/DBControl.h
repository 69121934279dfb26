#pragma once
// What every data-aware control has, so that the data layer can treat them
// alike: the data source and field it shows, its read-only state, and the
// field link that carries its logic. Widgets derive from a Qt widget first
// and from this second.

#include "platform/db/FieldDataLink.h"

#include <QString>
#include <Qt>
#include <functional>

class QKeyEvent;

class TDBControl {
public:
    virtual ~TDBControl() = default;
    TDBControl(const TDBControl&) = delete;
    TDBControl& operator=(const TDBControl&) = delete;

    virtual TDataSource* DataSource() const { return dataLink_.DataSource(); }
    virtual void SetDataSource(TDataSource* source) { dataLink_.SetDataSource(source); }
    // The name of the field shown.
    virtual QString DataField() const { return dataLink_.FieldName(); }
    virtual void SetDataField(const QString& name) { dataLink_.SetFieldName(name); }
    // The field shown; null while the data set is closed or has no such field.
    virtual TField* Field() const { return dataLink_.Field(); }
    // The control lets the user look but not change the field.
    virtual bool ReadOnly() const { return dataLink_.ReadOnly(); }
    virtual void SetReadOnly(bool readOnly) { dataLink_.SetReadOnly(readOnly); }
    // The data layer finds this control's field by its DataField name in the
    // data set rather than asking the control (lookup controls say true).
    virtual bool FindsFieldByName() const { return false; }

    TFieldDataLink& DataLink() { return dataLink_; }
    const TFieldDataLink& DataLink() const { return dataLink_; }

protected:
    TDBControl() = default;

    // Writes a pending value as the user leaves the control for another of
    // its window (Reason: the focus event's; a popup or another window
    // taking the focus writes nothing). A failure is rethrown for the
    // application's exception hook; before that KeepForMending runs (select
    // the text, take the focus back) so the user's value stays to be mended.
    void writeOnExit(Qt::FocusReason Reason, const std::function<void()>& keepForMending);

    TFieldDataLink dataLink_;
};

namespace kest::dbui {
// The key would change the text of an editor (typing, deleting, pasting,
// cutting, undoing); MultiLine counts Return and Enter too.
bool changesText(const QKeyEvent& event, bool multiLine = false);
// The key moves the choice of a list or combo (arrows, pages, ends, F4,
// typing to search).
bool movesChoice(const QKeyEvent& event);
} // namespace kest::dbui
