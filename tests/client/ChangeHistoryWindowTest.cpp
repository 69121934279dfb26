// The change history window on a client's server directory: one window,
// opened or followed on request, its caption, rendering only when the
// history changed, the reopen message, and printing to a PDF.

#include "client/app/WindowMessages.h"
#include "client/app/WorkData.h"
#include "client/detail/ChangeInfoForm.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/edits/QuorRichEdit.h"
#include "controls/forms/FormList.h"
#include "data/gui/PrinterSetup.h"
#include "data/settings/Globals.h"
#include "data/tables/KestDB.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/Patience.h"

#include <QFile>
#include <QPrinter>
#include <QTest>
#include <gtest/gtest.h>

namespace kest::test {
namespace {

class ChangeHistoryWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        client_.start();
        clientState().WorkData = std::make_unique<TWorkData>();
        programState().LoginInfo.UserID = QStringLiteral("ANN");
        TTable t;
        t.SetDatabaseName(LogDatabaseName);
        t.SetTableName(tblLog);
        t.Open();
        t.Append();
        t.FieldByName(fld_ID)->SetAsInteger(7);
        t.FieldByName(fld_Title)->SetAsString(QStringLiteral("Old title"));
        t.Post();
    }
    void TearDown() override
    {
        delete ChangeInfoForm();
        clientState().WorkData.reset();
    }
    void retitle(const QString& title)
    {
        TTable t;
        t.SetDatabaseName(LogDatabaseName);
        t.SetTableName(tblLog);
        t.Open();
        ASSERT_TRUE(t.Locate(fld_ID, 7, {}));
        const QStringList old = clientState().WorkData->ChangeHist.RecordValues(t);
        t.Edit();
        t.FieldByName(fld_Title)->SetAsString(title);
        clientState().WorkData->ChangeHist.LoginId = QStringLiteral("ANN");
        clientState().WorkData->ChangeHist.PostWithHistory(t, 7, old, HistoryPrefix(tblLog));
    }

    ClientFixture client_;
};

TEST_F(ChangeHistoryWindow, OpensOnceAndRendersOnlyWhatChanged)
{
    retitle(QStringLiteral("New title"));
    // Following a request without a window makes none.
    ShowChangeHistoryWindow(QStringLiteral("7"), false);
    EXPECT_EQ(ChangeInfoForm(), nullptr);

    ShowChangeHistoryWindow(QStringLiteral("7"), true);
    TChangeInfoForm* window = ChangeInfoForm();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Change History - 7 New title");
    EXPECT_TRUE(window->RichEdit->toPlainText().isEmpty());
    // It renders shortly after it shows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->LoadCount() == 1; }, kest::test::kPatientMs));
    EXPECT_TRUE(window->RichEdit->toPlainText().contains("New title  Old title"));

    // The same request again: the same window, not reloaded.
    ShowChangeHistoryWindow(QStringLiteral("7"), false);
    EXPECT_EQ(ChangeInfoForm(), window);
    EXPECT_EQ(window->LoadCount(), 1);
    retitle(QStringLiteral("Newest title"));
    ShowChangeHistoryWindow(QStringLiteral("7"), false);
    EXPECT_EQ(window->LoadCount(), 2);
    EXPECT_TRUE(window->RichEdit->toPlainText().contains("Newest title  New title"));

    // A request not in the table: an empty history under its own title.
    ShowChangeHistoryWindow(QStringLiteral("99"), false);
    EXPECT_EQ(window->windowTitle(), "Change History - 99 New Work Request");
    EXPECT_TRUE(window->RichEdit->toPlainText().isEmpty());

    // The reopen message is taken; the next rendering reads the table anew.
    EXPECT_TRUE(SendAppNotify(window, anReopenChangeTable));
    ShowChangeHistoryWindow(QStringLiteral("7"), false);
    EXPECT_TRUE(window->RichEdit->toPlainText().contains("Newest title"));

    // A hidden window is not followed.
    window->hide();
    const int loads = window->LoadCount();
    ShowChangeHistoryWindow(QStringLiteral("99"), false);
    EXPECT_EQ(window->LoadCount(), loads);
    EXPECT_EQ(window->windowTitle(), "Change History - 7 Newest title");
}

TEST_F(ChangeHistoryWindow, PrintsTheDocumentUnderItsCaption)
{
    retitle(QStringLiteral("New title"));
    ShowChangeHistoryWindow(QStringLiteral("7"), true);
    TChangeInfoForm* window = ChangeInfoForm();
    ASSERT_NE(window, nullptr);
    window->RenderHistory();
    const QString pdf = client_.folder() + "/history.pdf";
    Printer().setOutputFormat(QPrinter::PdfFormat);
    Printer().setOutputFileName(pdf);
    window->PrintBtn->Click();
    Printer().setOutputFileName(QString());
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
    EXPECT_EQ(Printer().docName(), "Change History - 7 New title");
    EXPECT_FALSE(window->PrintBtn->Down());
}

} // namespace
} // namespace kest::test
