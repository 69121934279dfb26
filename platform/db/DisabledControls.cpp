/*
 * Ties one DisableControls to one EnableControls, so early returns and exceptions also release the
 * controls.
 */
#include "DisabledControls.h"

#include "DataSet.h"

namespace kest::db {

DisabledControls::DisabledControls(TDataSet& dataSet) : dataSet_(dataSet)
{
    dataSet_.DisableControls();
}

DisabledControls::~DisabledControls()
{
    dataSet_.EnableControls();
}

} // namespace kest::db
