/*
 * Stores a function in the client's seams that forwards its arguments to ShowDetailView, so
 * installDetailView must run before the client first opens a detail view.
 */
#include "DetailViewInstall.h"

#include "PrintViewForm.h"

#include "client/app/ClientSeams.h"

namespace kest::views {

void installDetailView()
{
    kest::changeClientSeams().OpenDetailView =
        [](TDataSet& DataSet, const QString& RecordKey, const QString& FileName, int Action, int Layout,
           std::function<void(TDataSet&, TQuorTableCache*)> EditCallback, const QString& Caption) {
            ShowDetailView(DataSet, RecordKey, FileName, Action, Layout, std::move(EditCallback), Caption);
        };
}

} // namespace kest::views
