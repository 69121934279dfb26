// The memo window and memo printing: wrapping a memo's text for the
// printer, printing it to a PDF, and the window bound to another window's
// memo (caption, read-only state, both memos kept in step, Save).

#include "client/dialogs/ExportEntry.h"
#include "client/dialogs/ViewMemoForm.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/edits/KestDBMemo.h"
#include "data/gui/PrinterSetup.h"
#include "data/tables/KestDB.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "tests/support/ClientFixture.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace kest::test {
namespace {

// The width counts characters and includes a trailing blank. At width 8, "aaa bbb ccc" gives "aaa
// bbb ", exactly 8 characters, and then "ccc"; nothing is trimmed, so joining the pieces of a
// wrapped paragraph gives back its text.
TEST(MemoPrinting, TextIsWrappedAtBlanksOrCutHard)
{
    // 150 characters at width 67 make two full lines and a rest of 16, since 67 + 67 + 16 = 150.
    const QString longWord = QString(150, u'x');
    struct Case {
        const char* name;
        QString text;
        int width;
        QStringList lines;
    } cases[] = {
        {"a paragraph without blanks is cut hard", longWord, 67, {QString(67, u'x'), QString(67, u'x'), QString(16, u'x')}},
        {"a line ends after its last blank, which stays", "aaa bbb ccc", 8, {"aaa bbb ", "ccc"}},
        {"a blank exactly at the width", "aaaa bbbb", 5, {"aaaa ", "bbbb"}},
        {"two line breaks give an empty line", "one\r\n\r\ntwo", 67, {"one", "", "two"}},
        {"a lone carriage return or line feed breaks too", "a\rb\nc", 67, {"a", "b", "c"}},
        {"a final line break starts no line", "one\r\n", 67, {"one"}},
        {"an empty text gives no line", "", 67, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that each case hands WrapBlob an empty list and the
        // comparison covers its whole output.
        QStringList lines;
        WrapBlob(c.text, c.width, lines);
        EXPECT_EQ(lines, c.lines);
    }
}

// Gives each test one posted log record with ID 10 and a memo bound to its description through
// source_. Posting leaves the table browsing, so a later dsEdit can only come from what the test
// does.
class MemoWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        client_.start();
        table_.SetDatabaseName(LogDatabaseName);
        table_.SetTableName(tblLog);
        table_.Open();
        table_.Append();
        table_.FieldByName(fld_ID)->SetAsInteger(10);
        table_.FieldByName(fld_DESCRIPTION)->SetAsString(QStringLiteral("First line\r\nSecond line"));
        table_.Post();
        source_.SetDataSet(&table_);
        owner_ = std::make_unique<QWidget>();
        // owner_ is the memo's parent and deletes it; memo_ is a plain pointer that must not be
        // deleted separately or used after owner_ is reset.
        memo_ = new TKestDBMemo(owner_.get());
        memo_->SetDataSource(&source_);
        memo_->SetDataField(fld_DESCRIPTION);
    }
    void TearDown() override
    {
        // The widgets go first, while the data source they are bound to still has its table; only
        // then is the source detached.
        owner_.reset();
        source_.SetDataSet(nullptr);
    }

    ClientFixture client_;
    TTable table_;
    TDataSource source_;
    std::unique_ptr<QWidget> owner_;
    TKestDBMemo* memo_ = nullptr;
};

TEST_F(MemoWindow, PrintsTheFieldUnderItsTitleToAPdf)
{
    TExportEntry entry;
    int beforeClose = 0;
    // Counts the calls so that the check below can show that MemoLines runs this hook exactly
    // once.
    entry.BeforeClose = [&](TExportEntry*) { ++beforeClose; };
    // The title comes first, then an empty line, then each line of the text indented by three
    // blanks.
    const QStringList lines = entry.MemoLines("Description 10", table_.FieldByName(fld_DESCRIPTION)->AsString());
    EXPECT_EQ(lines, QStringList({"Description 10", "", "   First line", "   Second line"}));
    // The label becomes part of the document name: "Description", a blank and the ID 10 give the
    // "Description 10" expected below. It therefore has to be set before the window prints.
    table_.FieldByName(fld_DESCRIPTION)->SetDisplayLabel("Description");
    EXPECT_EQ(beforeClose, 1);

    const QString pdf = client_.folder() + "/memo.pdf";
    // Printer() hands out one shared object, which the window's Print uses too, so format and file
    // name must be set before that call.
    Printer().setOutputFormat(QPrinter::PdfFormat);
    Printer().setOutputFileName(pdf);
    QPointer<TViewMemoForm> window;
    ShowMemoWindow(window, memo_, table_.FieldByName(fld_ID));
    window->Print();
    // The shared printer outlives this test; clearing the name keeps later printing out of
    // memo.pdf.
    Printer().setOutputFileName(QString());
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
    EXPECT_EQ(Printer().docName(), "Description 10");
    EXPECT_FALSE(window->PrintButton->Down());
}

TEST_F(MemoWindow, FollowsTheCallersMemoAndRecord)
{
    QPointer<TViewMemoForm> window;
    ShowMemoWindow(window, memo_, table_.FieldByName(fld_ID));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->parent(), owner_.get());
    // The section is named after the field and not the record, so the ID 10 does not appear in it.
    EXPECT_EQ(window->SettingsSection(), "MemoView." + fld_DESCRIPTION);
    EXPECT_EQ(window->windowTitle(), table_.FieldByName(fld_DESCRIPTION)->DisplayLabel() + " 10");
    // The field holds a carriage return and line feed, but toPlainText reports each break as a
    // single line feed.
    EXPECT_EQ(window->memoText->toPlainText(), "First line\nSecond line");

    // A caption provider wins over the field's label; the ID still follows.
    window->SetCaptionSource([](TViewMemoForm*, QString& caption) { caption = "Lookup help"; });
    EXPECT_EQ(window->windowTitle(), "Lookup help 10");

    // Text typed in the window reaches the caller's memo once the window
    // hands it over, and Save posts the record.
    window->memoText->setPlainText("Rewritten");
    // Changing the text is enough to put the table into edit state, before FlushMemo hands
    // anything over.
    EXPECT_EQ(table_.State(), dsEdit);
    FlushMemo(window->memoText);
    EXPECT_EQ(memo_->toPlainText(), "Rewritten");
    window->Save();
    EXPECT_EQ(table_.State(), dsBrowse);
    // Reads the record again, so that the next check sees what was posted and not a leftover edit
    // value.
    table_.Refresh();
    EXPECT_EQ(table_.FieldByName(fld_DESCRIPTION)->AsString(), "Rewritten");

    // The caller's memo read-only: the window shows that and offers no change.
    memo_->SetReadOnly(true);
    ShowMemoWindow(window, memo_, nullptr);
    EXPECT_TRUE(window->memoText->ReadOnly());
    // The casts give the braced list one common element type; pointers to different button classes
    // would not compile here.
    for (QWidget* w : {static_cast<QWidget*>(window->CutButton), static_cast<QWidget*>(window->PasteButton),
                       static_cast<QWidget*>(window->SaveButton)}) {
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
    EXPECT_TRUE(window->CopyButton->isEnabled());
    // A read-only memo takes the application's button colour as its background.
    EXPECT_EQ(window->memoText->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
}

} // namespace
} // namespace kest::test
