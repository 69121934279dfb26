// Find and Replace start on the field the user is in: whichever kind of
// editor holds it (a data edit, a lookup combo, a memo, a check box), the
// keys Ctrl+F and Ctrl+H open the dialog on that field, on either server.
// Esc closes the dialog again from the box the cursor starts in.

#include "DetailJourney.h"

#include "client/detail/ProbSearch.h"
#include "client/detail/SearchDialog.h"
#include "controls/combos/KestComboEdit.h"
#include "controls/combos/KestLookupList.h"
#include "controls/edits/KestDBCheckBox.h"
#include "controls/edits/KestDBMemo.h"
#include "controls/forms/QuorFormPanel.h"
#include "data/settings/IniMemo.h"
#include "data/tables/LogFormDefault.h"
#include "tests/support/Patience.h"

#include <QPushButton>
#include <QScreen>

namespace kest::test {
namespace {

class FindFromField : public ::testing::TestWithParam<ServerKind> {};

template <typename Editor>
bool is(QWidget* w)
{
    return qobject_cast<Editor*>(w) != nullptr;
}

// The field's editor on the detail window: the form's own, or the one its
// field panel made.
QWidget* editorOf(TProbForm& detail, const QString& field)
{
    if (field.compare(fld_DESCRIPTION, Qt::CaseInsensitive) == 0) {
        return detail.Log_DESCRIPT;
    }
    return detail.FormPanel->FindFieldControl(field);
}

// The dialog a key of the detail window opened on the focused field, hidden
// again afterwards; its title and whether Replace was enabled.
std::pair<QString, bool> openWith(TProbForm& detail, Qt::Key key)
{
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr) {
        ADD_FAILURE() << "no control has the focus";
        return {};
    }
    QTest::keyClick(focused, key, Qt::ControlModifier);
    QApplication::processEvents();
    TSearchDialog* dialog = detail.Search->Dialog();
    if (dialog == nullptr || !dialog->isVisible()) {
        ADD_FAILURE() << "the dialog did not open";
        return {};
    }
    const std::pair<QString, bool> shown{dialog->windowTitle(), dialog->ReplaceButton->isEnabled()};
    dialog->hide();
    detail.activateWindow();
    (void)QTest::qWaitForWindowActive(&detail, 5000);
    return shown;
}

TEST_P(FindFromField, FindAndReplaceOpenOnTheFieldTheUserClickedInto)
{
    JourneyClient client(3, GetParam());
    SKIP_WITHOUT_SERVER(client);
    {
        // The form shows check boxes too: the first marker in its last
        // column, and the approval flag, which field lists leave out, in
        // its first.
        QStringList columns;
        JourneyClient::inColumnNames([&columns] {
            columns = DefaultLogFormColumns();
            columns.last() += QStringLiteral(";marker1_");
            columns.first() += u';' + fld_Approved.toLower();
        });
        TIniMemo settings(client.fixture().settingsFile());
        settings.EraseSection(QStringLiteral("LogForm"));
        for (int i = 0; i < columns.size(); ++i) {
            settings.WriteString(QStringLiteral("LogForm"), QStringLiteral("Col%1").arg(i), columns.at(i));
        }
    }
    TPevForm* main = client.start(QStringLiteral("PEER"));   // a System user may replace
    ASSERT_NE(main, nullptr);
    TProbForm* detail = openActiveRequest(*main, QStringLiteral("1"));
    ASSERT_NE(detail, nullptr);
    QTest::mouseClick(detail->EditButton, Qt::LeftButton);
    ASSERT_EQ(detail->Mode(), TProbMode::Edit);

    struct Case {
        QString field;
        bool (*kind)(QWidget*);
        bool replaceable;   // a short text or a lookup value; not a memo, nor a field without a text editor
    };
    const Case cases[] = {
        {fld_Ext_Ref_ID, is<TKestDBEdit>, true},    {fld_Est_Effort, is<TKestDBEdit>, true},
        {fld_OWNER, is<TKestDBComboEdit>, true}, // People's, with no rule naming it
        {fld_STATUS, is<TKestDBComboEdit>, true},   {fld_Project, is<TKestDBComboEdit>, true},
        {fld_DESCRIPTION, is<TKestDBMemo>, false},  {QStringLiteral("Marker1_"), is<TKestDBCheckBox>, false},
        {fld_Approved, is<TKestDBCheckBox>, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        QWidget* editor = editorOf(*detail, c.field);
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(c.kind(editor)) << editor->metaObject()->className();
        // Into the editor as the user clicks (a check box beside its text, so as not to tick it).
        const bool check = is<TKestDBCheckBox>(editor);
        QTest::mouseClick(editor, Qt::LeftButton, {}, check ? QPoint(editor->width() - 2, 2) : editor->rect().center());
        ASSERT_EQ(QApplication::focusWidget(), editor);
        const QString label = detail->TabLog.FieldByName(c.field)->DisplayLabel();

        EXPECT_EQ(openWith(*detail, Qt::Key_F).first, QStringLiteral("Find - ") + label);
        const auto [title, replaceEnabled] = openWith(*detail, Qt::Key_H);
        EXPECT_EQ(title, QStringLiteral("Replace - ") + label);
        EXPECT_EQ(replaceEnabled, c.replaceable);
    }
    detail->TabLog.Cancel();
}

// The text to find keeps Esc for itself only while it has typing to take
// back; otherwise Esc answers Cancel, on the Find page and on Replace.
TEST(FindDialogKeys, EscInTheTextToFindClosesTheDialog)
{
    JourneyClient client(3);
    SKIP_WITHOUT_SERVER(client);
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);
    TProbForm* detail = openActiveRequest(*main, QStringLiteral("1"));
    ASSERT_NE(detail, nullptr);
    QTest::mouseClick(detail->Log_TITLE, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), detail->Log_TITLE);

    struct Case {
        Qt::Key command;   // Ctrl+F: Find; Ctrl+H: Replace
        QString typed;     // into the text to find before Esc
    };
    const Case cases[] = {
        {Qt::Key_F, {}}, {Qt::Key_H, {}}, {Qt::Key_F, QStringLiteral("zq")}, {Qt::Key_H, QStringLiteral("zq")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("Ctrl+%1 then %2").arg(QChar(c.command), c.typed).toStdString());
        QTest::keyClick(QApplication::focusWidget(), c.command, Qt::ControlModifier);
        TSearchDialog* dialog = detail->Search->Dialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->NoteBook->currentWidget(), c.command == Qt::Key_H ? dialog->ReplaceSheet : dialog->FindSheet);
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, kest::test::kPatientMs));
        ASSERT_EQ(QApplication::focusWidget(), dialog->SearchTextCombo);
        const QString before = dialog->SearchTextCombo->text();
        if (!c.typed.isEmpty()) {
            QTest::keyClicks(dialog->SearchTextCombo, c.typed);
            ASSERT_NE(dialog->SearchTextCombo->text(), before);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(dialog->SearchTextCombo->text(), before);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible());
        dialog->hide();
        detail->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(detail, kest::test::kPatientMs));
    }
}

// Find and Replace open fully on the screen, frame included, centred over
// the detail window where that fits and pushed onto the screen where it
// does not; closed and opened again, on the other page too (which changes
// whether it stays on top), the dialog stays where it was.
TEST(FindDialogPlacement, TheDialogOpensOnTheScreenOverTheDetailWindow)
{
    JourneyClient client(3);
    SKIP_WITHOUT_SERVER(client);
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);
    TProbForm* detail = openRequest(*main, QStringLiteral("1"));
    ASSERT_NE(detail, nullptr);
    const QRect screen = detail->screen()->availableGeometry();

    struct Case {
        const char* what;
        Qt::Key command; // Ctrl+F: Find; Ctrl+H: Replace
        QRect detail;    // where the detail window stands
        bool centred;    // the dialog fits centred over it
    };
    const Case cases[] = {
        {"Replace over a window in the middle", Qt::Key_H, {screen.left() + 100, screen.top() + 80, 500, 400}, true},
        {"Find over a window in the middle", Qt::Key_F, {screen.left() + 100, screen.top() + 80, 500, 400}, true},
        {"Replace over a window in the bottom right corner",
         Qt::Key_H,
         {screen.right() - 150, screen.bottom() - 100, 500, 400},
         false},
        {"Find over a window in the top left corner", Qt::Key_F, {screen.left(), screen.top(), 200, 150}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case meets the dialog as the program first makes it.
        delete detail->Search->Dialog();
        detail->setGeometry(c.detail);
        detail->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(detail, kest::test::kPatientMs));
        QTest::mouseClick(detail->Log_TITLE, Qt::LeftButton);
        QTest::keyClick(QApplication::focusWidget(), c.command, Qt::ControlModifier);
        TSearchDialog* dialog = detail->Search->Dialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->isVisible());
        QApplication::processEvents(); // the layouts settle the size it shows with
        const QRect placed = dialog->frameGeometry();
        EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y();
        if (c.centred) {
            EXPECT_EQ(dialog->geometry().center(), detail->geometry().center());
        }
        // Closed and opened on each page again: it stays where it was, moved
        // only where its height on that page would leave the screen.
        for (Qt::Key again : {Qt::Key_F, Qt::Key_H, Qt::Key_F}) {
            dialog->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, kest::test::kPatientMs));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            ASSERT_FALSE(dialog->isVisible());
            detail->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(detail, kest::test::kPatientMs));
            QTest::keyClick(QApplication::focusWidget(), again, Qt::ControlModifier);
            ASSERT_TRUE(dialog->isVisible());
            QApplication::processEvents(); // the layouts settle the size it shows with
            EXPECT_TRUE(screen.contains(dialog->frameGeometry()));
            if (c.centred) {
                EXPECT_EQ(dialog->frameGeometry().topLeft(), placed.topLeft());
            }
        }
        dialog->hide();
    }
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, FindFromField, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
