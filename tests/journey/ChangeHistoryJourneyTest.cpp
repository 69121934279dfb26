// The change history a user reads after working on a request in the detail
// window: a note added shows as a note, and a save that changed nothing
// adds nothing.

#include "JourneyClient.h"

#include "client/detail/ChangeInfoForm.h"
#include "client/detail/ProbForm.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/edits/KestDBMemo.h"
#include "controls/edits/QuorRichEdit.h"

#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"

namespace kest::test {
namespace {

TChangeInfoForm* historyWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<TChangeInfoForm*>(w); form != nullptr && form->isVisible()) {
            return form;
        }
    }
    return nullptr;
}

// The history as the window shows it, after a click on the detail
// window's history button.
QString shownHistory(TProbForm& detail)
{
    QTest::mouseClick(detail.ChangeButton, Qt::LeftButton);
    TChangeInfoForm* history = nullptr;
    waitUntil([&] {
        history = historyWindow();
        return history != nullptr && !history->RichEdit->toPlainText().isEmpty();
    }, 5);
    return history != nullptr ? history->RichEdit->toPlainText() : QString();
}

TEST(ChangeHistory, ANoteShowsAsANoteAndAnUnchangedSaveAddsNothing)
{
    JourneyClient client(3);
    ASSERT_TRUE(client.available());
    FakeClock clock;
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    doubleClickRow(*main->Grid, 0);
    auto* detail = qobject_cast<TProbForm*>(clientState().ProbForm.data());
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(detail->isVisible());

    QTest::mouseClick(detail->AddCommentButton, Qt::LeftButton);
    QTest::keyClicks(detail->Com_COMMENT, QStringLiteral("Called the customer back"));
    QTest::mouseClick(detail->SaveButton, Qt::LeftButton);
    const QString afterNote = shownHistory(*detail);
    // The user's edit: one line, the note and its text.
    const QString added = afterNote.mid(afterNote.lastIndexOf(QStringLiteral("edit by TESTER")));
    EXPECT_EQ(added.split(u'\n').mid(2), QStringList{QStringLiteral("Note\tCalled the customer back")})
        << afterNote.toStdString();

    // Some minutes later the user opens the request for editing and saves it unchanged.
    clock.advanceSeconds(600);
    QTest::mouseClick(detail->EditButton, Qt::LeftButton);
    QTest::mouseClick(detail->SaveButton, Qt::LeftButton);
    const QString afterSave = shownHistory(*detail);
    EXPECT_EQ(afterSave, afterNote);
}

} // namespace
} // namespace kest::test
