/*
 * Ties views to the log database through one TMyAppUtils, which works on the two table members.
 * The client is started first.
 */
#include "ViewClientFixture.h"

#include "data/tables/KestDB.h"

namespace kest::test {

void ViewClientFixture::SetUp()
{
    client_.start();
    tabLog_.SetDatabaseName(LogDatabaseName);
    tabLog_.SetTableName(tblLog);
    tabRelate_.SetDatabaseName(LogDatabaseName);
    tabRelate_.SetTableName(tblLogRel);
    utils_ = std::make_unique<TMyAppUtils>(nullptr, &tabLog_, &tabRelate_);
    prepare(view_);
}

void ViewClientFixture::prepare(TFilterTable& view)
{
    // Runs at each opening and looks utils_ up then, so utils_ must exist whenever a prepared view
    // opens.
    view.BeforeOpen = [this](TDataSet& ds) { utils_->PrepareDataSet(ds); };
    view.SetDatabaseName(LogDatabaseName);
    view.SetTableName(tblLog);
}

void ViewClientFixture::TearDown()
{
    // The view closes while the helper its hook uses still exists.
    view_.Close();
    utils_.reset();
}

} // namespace kest::test
