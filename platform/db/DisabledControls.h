#pragma once
// A data set's controls held still for a scope: its sources hear nothing
// while it lives and one change notice when the last holder lets go.
//     kest::db::DisabledControls quiet(dataSet);
//     ...walk the records...   // the controls catch up when quiet goes

class TDataSet;

namespace kest::db {

class DisabledControls {
public:
    // Calls DisableControls; the destructor calls EnableControls.
    [[nodiscard]] explicit DisabledControls(TDataSet& dataSet);
    ~DisabledControls();
    DisabledControls(const DisabledControls&) = delete;
    DisabledControls& operator=(const DisabledControls&) = delete;

private:
    TDataSet& dataSet_;
};

} // namespace kest::db
