#pragma once
// A client on demo requests (twelve unless told) with a view of its work-request table,
// prepared as the main window prepares its views (calculated fields and
// the table's labels), for the tests of the windows that show views.
// A case's SetUp calls this SetUp, then sets the view up and opens it; its
// TearDown lets its windows go, then calls this TearDown.
//
//     void SetUp() override { ViewClientFixture::SetUp(); view_.SetActive(true); }

#include "data/views/FilterTable.h"
#include "data/routines/AppUtils.h"
#include "platform/db/Table.h"
#include "tests/support/ClientFixture.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace kest::test {

class ViewClientFixture : public ::testing::Test {
protected:
    explicit ViewClientFixture(int requests = 12, ServerKind kind = ServerKind::Shared) : client_(requests, kind) {}
    // Starts the client and points view_ (closed) at the work-request table.
    void SetUp() override;
    // Closes view_ and frees its helpers.
    void TearDown() override;
    // Points a view (closed) at the work-request table, to be prepared on
    // opening as the main window prepares its views.
    void prepare(TFilterTable& view);
    // A file named Name in the case's folder.
    QString file(const QString& name) const { return client_.folder() + u'/' + name; }

    ClientFixture client_;
    TTable tabLog_;
    TTable tabRelate_;
    std::unique_ptr<TMyAppUtils> utils_;
    TFilterTable view_;
};

} // namespace kest::test
