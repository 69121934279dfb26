/*
 * Passes a data set's events to the links attached to a source and works out whether each link is
 * active and editing. An event enters at TDataSource::DataEvent, goes to the links, then to the
 * source's own handler. Links cache their flags and refresh them by asking the source for its
 * state, so a change of source, data set or enabled state must be followed by an update. Sources
 * and links hold plain pointers to each other, which their destructors undo.
 */
#include "DataSource.h"

#include "DataSet.h"

TDataSource::~TDataSource()
{
    SetDataSet(nullptr);
    const QList<TDataLink*> links = links_;
    for (TDataLink* l : links) {
        l->sourceDestroyed();
    }
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet_ == dataSet) {
        return;
    }
    if (dataSet_ != nullptr) {
        dataSet_->removeDataSource(this);
        // Links go inactive between two open data sets, so that they let go
        // of what they took from the old one (a field, a record).
        dataSet_ = nullptr;
        notifyLinks(deUpdateState, nullptr);
    }
    dataSet_ = dataSet;
    if (dataSet_ != nullptr) {
        dataSet_->addDataSource(this);
    }
    // Must precede deDataSetChange, which a link ignores until this notice has made it active. A
    // link whose flags still hold makes no callback, so a repeated notice has no effect.
    notifyLinks(deUpdateState, nullptr);
    if (dataSet_ != nullptr && dataSet_->Active()) {
        notifyLinks(deDataSetChange, nullptr);
    }
}

void TDataSource::dataSetDestroyed()
{
    // Cleared before the notice, so that State() answers dsInactive without calling into a data
    // set that is going away.
    dataSet_ = nullptr;
    notifyLinks(deUpdateState, nullptr);
}

TDataSetState TDataSource::State() const
{
    return dataSet_ != nullptr && enabled_ ? dataSet_->State() : dsInactive;
}

void TDataSource::SetEnabled(bool v)
{
    if (enabled_ != v) {
        enabled_ = v;
        // Sent straight to the links, because DataEvent would drop the notice once enabled_ is
        // false.
        notifyLinks(deUpdateState, nullptr);
    }
}

void TDataSource::Edit()
{
    if (autoEdit_ && dataSet_ != nullptr && dataSet_->State() == dsBrowse) {
        dataSet_->Edit();
    }
}

void TDataSource::DataEvent(TDataEvent event, TField* field)
{
    if (!enabled_) {
        return;
    }
    notifyLinks(event, field);
    switch (event) {
    case deUpdateState:
        if (OnStateChange) {
            OnStateChange(*this);
        }
        break;
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange) {
            OnDataChange(*this, event == deFieldChange ? field : nullptr);
        }
        break;
    case deUpdateRecord:
        if (OnUpdateData) {
            OnUpdateData(*this);
        }
        break;
    case deCheckBrowseMode:
        break;
    }
}

void TDataSource::notifyLinks(TDataEvent event, TField* field)
{
    // A callback may add or remove links, so the loop walks a copy. The contains check skips a
    // link that an earlier one removed or destroyed; a link added meanwhile misses this event.
    const QList<TDataLink*> links = links_;
    for (TDataLink* l : links) {
        if (links_.contains(l)) {
            l->DataEvent(event, field);
        }
    }
}

void TDataSource::addLink(TDataLink* link)
{
    if (!links_.contains(link)) {
        links_.append(link);
    }
}

void TDataSource::removeLink(TDataLink* link)
{
    links_.removeAll(link);
}

// ---------------------------------------------------------------- TDataLink

TDataLink::~TDataLink()
{
    if (source_ != nullptr) {
        source_->removeLink(this);
    }
}

void TDataLink::SetDataSource(TDataSource* source)
{
    if (source_ == source) {
        return;
    }
    if (source_ != nullptr) {
        source_->removeLink(this);
        // Inactive in between, as when the data set changes under the source.
        source_ = nullptr;
        updateState();
    }
    source_ = source;
    if (source_ != nullptr) {
        source_->addLink(this);
    }
    updateState();
}

void TDataLink::sourceDestroyed()
{
    source_ = nullptr;
    updateState();
}

TDataSet* TDataLink::DataSet() const
{
    return source_ != nullptr ? source_->DataSet() : nullptr;
}

void TDataLink::SetReadOnly(bool v)
{
    if (readOnly_ != v) {
        readOnly_ = v;
        updateState();
    }
}

bool TDataLink::Edit()
{
    if (!readOnly_ && source_ != nullptr) {
        source_->Edit();
    }
    // The cached flag, which changes only in updateState. For a read-only link it is already
    // false; for a data set already in edit or insert state it is true without a new request.
    return editing_;
}

void TDataLink::UpdateRecord()
{
    // While this is set, DataEvent drops field and record changes for this link. It is reset on an
    // exception too, or the link would stay deaf to them.
    updating_ = true;
    try {
        UpdateData();
    } catch (...) {
        updating_ = false;
        throw;
    }
    updating_ = false;
}

void TDataLink::updateState()
{
    // Each flag is stored before its callback, so the callback sees the new value and a nested
    // update does not fire it again. Going from dsBrowse to dsEdit calls EditingChanged alone;
    // going from dsEdit to dsInactive calls ActiveChanged, then EditingChanged.
    const TDataSetState s = source_ != nullptr ? source_->State() : dsInactive;
    const bool active = s != dsInactive;
    if (active != active_) {
        active_ = active;
        ActiveChanged();
    }
    const bool editing = !readOnly_ && (s == dsEdit || s == dsInsert);
    if (editing != editing_) {
        editing_ = editing;
        EditingChanged();
    }
}

void TDataLink::DataEvent(TDataEvent event, TField* field)
{
    switch (event) {
    case deUpdateState:
        updateState();
        break;
    case deFieldChange:
    case deRecordChange:
        if (!updating_ && active_) {
            RecordChanged(event == deFieldChange ? field : nullptr);
        }
        break;
    case deDataSetChange:
        if (active_) {
            DataSetChanged();
        }
        break;
    case deDataSetScroll:
        if (active_) {
            DataSetScrolled(0);
        }
        break;
    case deLayoutChange:
        if (active_) {
            LayoutChanged();
        }
        break;
    case deUpdateRecord:
        if (active_) {
            UpdateRecord();
        }
        break;
    case deCheckBrowseMode:
        if (active_) {
            CheckBrowseMode();
        }
        break;
    }
}
