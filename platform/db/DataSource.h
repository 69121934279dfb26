#pragma once
// Connects data-aware controls to a data set. A data source passes the data
// set's notices to its links in the class library's order; a link turns
// them into calls a control overrides.

#include "DBTypes.h"

#include <QList>
#include <functional>

class TDataSet;
class TDataLink;
class TField;

class TDataSource {
public:
    TDataSource() = default;
    explicit TDataSource(TDataSet* dataSet) { SetDataSet(dataSet); }
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);
    // The data set's state; dsInactive without one.
    TDataSetState State() const;
    // Controls put the data set into edit state on typing when this is on.
    bool AutoEdit() const { return autoEdit_; }
    void SetAutoEdit(bool v) { autoEdit_ = v; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    // Starts editing when AutoEdit is on and the data set is browsing.
    void Edit();

    std::function<void(TDataSource&)> OnStateChange;
    // Field is the changed field, or null when the whole record changed.
    std::function<void(TDataSource&, TField*)> OnDataChange;
    std::function<void(TDataSource&)> OnUpdateData;

    // Called by the data set.
    void DataEvent(TDataEvent event, TField* field);
    void dataSetDestroyed();
    void addLink(TDataLink* link);
    void removeLink(TDataLink* link);

private:
    void notifyLinks(TDataEvent event, TField* field);

    TDataSet* dataSet_ = nullptr;
    bool autoEdit_ = true;
    bool enabled_ = true;
    QList<TDataLink*> links_;
};

class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return source_; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    // The source has an open data set.
    bool Active() const { return active_; }
    // The data set is in edit or insert state (and the link may edit).
    bool Editing() const { return editing_; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    // Asks the data source to start editing; true when the data set now edits.
    [[nodiscard]] bool Edit();
    // Lets the control write its pending value into the fields (UpdateData);
    // the field changes it makes are not echoed back to this link.
    void UpdateRecord();

    void DataEvent(TDataEvent event, TField* field);
    void sourceDestroyed();

protected:
    virtual void ActiveChanged() {}
    virtual void EditingChanged() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int distance) { (void)distance; DataSetChanged(); }
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* field) { (void)field; }
    virtual void UpdateData() {}
    virtual void CheckBrowseMode() {}

private:
    void updateState();

    TDataSource* source_ = nullptr;
    bool active_ = false;
    bool editing_ = false;
    bool readOnly_ = false;
    bool updating_ = false;
};
