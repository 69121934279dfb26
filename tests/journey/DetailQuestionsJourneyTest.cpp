// The detail window's questions as a user meets them under a window
// system: leaving a lookup field with an unknown value asks once, and Enter
// in the New Attachment box after choosing a file with Browse means OK.

#include "JourneyClient.h"

#include "client/detail/ProbForm.h"
#include "client/dialogs/AttachDialog.h"
#include "client/lookups/BadValueForm.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/combos/KestComboEdit.h"
#include "controls/edits/QuorEdit.h"
#include "controls/tabs/ExtPageControl.h"
#include "controls/tabs/QuorTabControl.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"

#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

namespace kest::test {
namespace {

// Both tests build an OpenDetail, which prepares the server's tables, starts the client and leaves
// request 2 in the detail window, or leaves detail null when a step fails. Each test then queues
// its answers to the expected dialogs before it sends the key or click that raises them. The
// answers also record what was asked or returned, and the number of dialogs shown is compared
// afterwards, so a question put twice fails the count.
constexpr int Request = 2;

// PEER's client on a server whose priority field takes its values from
// the Priority table, with request 2 open in the detail window.
struct OpenDetail {
    OpenDetail() : client(5)
    {
        // A constructor has no result to return, so every early return leaves detail null. The
        // tests assert available() and then detail before they touch the window.
        if (!client.available()) {
            return;
        }
        // Deleting before inserting leaves a single rule for the priority field, whether or not
        // the server came with one. All three statements run before the client starts, so it meets
        // the prepared data from its first read.
        client.exec([] { return QStringLiteral("delete from %1 where upper(%2) = upper(:field)").arg(tblRules, fldFieldName); },
                    {{QStringLiteral("field"), fld_PRIORITY}});
        client.exec([] { return QStringLiteral("insert into %1 (%2, %3, %4) values ('LOG', :field, 'Priority')")
                             .arg(tblRules, fldTableName, fldFieldName, fldLookupTab); },
                    {{QStringLiteral("field"), fld_PRIORITY}});
        // Request 2 gets empty closing fields, so the tests don't depend on whether the sample
        // data has it closed.
        client.exec([] { return QStringLiteral("update %1 set %2 = null, %3 = null where %4 = :id")
                             .arg(tblLog, fld_CLOSE_DATE, fld_CLOSED_BY, fld_ID); },
                    {{QStringLiteral("id"), Request}});
        TPevForm* main = client.start(QStringLiteral("PEER"));
        if (main == nullptr) {
            return;
        }
        clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
        // The column is searched as text, hence the number turned into a string; -1 means the tab
        // doesn't list the request.
        const int row = int(shownColumn(*main->Grid, fld_ID).indexOf(QString::number(Request)));
        if (row < 0) {
            return;
        }
        doubleClickRow(*main->Grid, row);
        detail = qobject_cast<TProbForm*>(clientState().ProbForm.data());
        if (detail != nullptr) {
            detail->activateWindow();
            (void)QTest::qWaitForWindowActive(detail, 5000);
        }
    }
    ~OpenDetail()
    {
        // Members are destroyed only after this body, so the client and its window still exist
        // here. The lookup test ends in Edit mode, and a failed assertion can leave a test there
        // too; the pending edit is cancelled before the client goes.
        if (detail != nullptr && detail->TabLog.State() != dsBrowse) {
            detail->TabLog.Cancel();
        }
    }
    JourneyClient client;
    TProbForm* detail = nullptr;
};

TEST(DetailQuestions, LeavingAnUnknownLookupValueAsksOnce)
{
    OpenDetail open;
    ASSERT_TRUE(open.client.available());
    ASSERT_NE(open.detail, nullptr);
    TProbForm& detail = *open.detail;
    QTest::mouseClick(detail.EditButton, Qt::LeftButton);
    ASSERT_EQ(detail.Mode(), TProbMode::Edit);
    TKestDBComboEdit* priority = detail.Log_PRIORITY;
    ASSERT_NE(priority, nullptr);
    ASSERT_NE(priority->TableCache(), nullptr) << "the rule links the priority to its table";

    QStringList asked;
    ScriptedDialogs dialogs;
    const auto cancel = [&](QDialog& d) {
        return runShown(d, [&](QDialog&) {
            auto& bad = dynamic_cast<TBadValueForm&>(d);
            asked << bad.windowTitle();
            QTest::mouseClick(bad.CancelButton, Qt::LeftButton);
        });
    };
    // Queued twice although one question is expected: a second one would also be answered, its
    // title added to asked, and the test would fail on a count of 2.
    dialogs.then(cancel).then(cancel);
    priority->setFocus();
    // With the old value selected, typing replaces it; otherwise the new letters would be mixed
    // into the existing text and the check below would fail.
    priority->selectAll();
    QTest::keyClicks(priority, QStringLiteral("Zzyzx"));
    ASSERT_EQ(priority->text(), QStringLiteral("Zzyzx"));
    QTest::keyClick(priority, Qt::Key_Tab);
    // Events still queued after Tab are handled before counting, so a question raised late is
    // counted too.
    QApplication::processEvents();

    EXPECT_EQ(dialogs.shownCount(), 1) << asked.join(u'|').toStdString();
    // Asked of the window rather than the application, this gives the window's own focus child
    // even while another window is active.
    EXPECT_EQ(detail.focusWidget(), priority) << "the focus stays in the field";
    EXPECT_EQ(detail.Mode(), TProbMode::Edit);
    priority->CloseUp();
}

TEST(DetailQuestions, EnterAfterBrowsingForAnAttachmentIsOK)
{
    OpenDetail open;
    ASSERT_TRUE(open.client.available());
    ASSERT_NE(open.detail, nullptr);
    TProbForm& detail = *open.detail;
    QTabBar* pages = detail.Notebook->tabBar();
    QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(detail.Notebook->indexOf(detail.AttPage)).center());
    ASSERT_EQ(detail.Notebook->currentWidget(), detail.AttPage);
    // The request may already have attachments, so the final check is relative: with 2 before, it
    // expects 3.
    const int attachments = detail.ListView->count();

    const TempFolder folder;
    const QString chosen = folder.file(QStringLiteral("pump-manual.txt"));
    {
        // The inner block destroys the QFile, which flushes and closes it before the dialogs use
        // the path.
        QFile file(chosen);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Manual\n");
    }
    ScriptedBoxes boxes;
    ScriptedDialogs dialogs;
    // Neither Accepted (1) nor Rejected (0), so a dialog that never ran can't pass for either
    // answer.
    int attachResult = -1;
    // The second answer runs inside the first, when Browse is clicked. The third is a spare: it is
    // used only if Enter opens another dialog, which it rejects, making the count 3.
    dialogs
        .then([&](QDialog& d) {
            attachResult = runShown(d, [&](QDialog&) {
                auto& attach = dynamic_cast<TAttachDialog&>(d);
                // On its round button: the radio button is wider than its caption.
                QTest::mouseClick(attach.CopyButton, Qt::LeftButton, {}, QPoint(8, attach.CopyButton->height() / 2));
                ASSERT_TRUE(attach.CopyButton->isChecked());
                QTest::mouseClick(attach.BrowseButton, Qt::LeftButton);
                ASSERT_EQ(attach.PathEdit->text().compare(chosen, Qt::CaseInsensitive), 0);
                // Sent to whichever widget holds the focus once the file dialog has closed, as a
                // real key press would be. Naming a widget here would hide a focus left on Browse.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            });
            return attachResult;
        })
        .then([&](QDialog& d) {
            dynamic_cast<QFileDialog&>(d).selectFile(chosen);
            return int(QDialog::Accepted);
        })
        .then([](QDialog&) { return int(QDialog::Rejected); });
    QTest::mouseClick(detail.OleAdd, Qt::LeftButton);

    EXPECT_EQ(dialogs.shownCount(), 2) << "Enter does not open Browse again";
    EXPECT_EQ(attachResult, int(QDialog::Accepted));
    EXPECT_EQ(detail.ListView->count(), attachments + 1);
    // No message box is expected, so each one shown becomes a failure carrying its own text.
    for (const MessageBoxRequest& box : boxes.shown()) {
        ADD_FAILURE() << box.caption.toStdString() << ": " << box.text.toStdString();
    }
}

} // namespace
} // namespace kest::test
