// The request window's title names the request it shows after every way
// the window moves: a confirmed Replace, Find Next, Goto, Next, Prior and
// a click in the main window's list, on both servers, also when the window
// was kept from another user's session.

#include "DetailJourney.h"

#include "client/dialogs/LoginForm.h"
#include "client/detail/ProbSearch.h"
#include "client/detail/SearchDialog.h"
#include "controls/combos/KestLookupList.h"
#include "controls/dialogs/ErrorForm.h"
#include "controls/edits/QuorDBText.h"
#include "controls/edits/QuorEdit.h"
#include "controls/forms/QuorFormPanel.h"
#include "tests/support/TestSeams.h"
#include "tests/support/Patience.h"

#include <QPushButton>

namespace kest::test {
namespace {

class DetailTitle : public ::testing::TestWithParam<ServerKind> {};

// The request the window's data shows.
int shownID(TProbForm& detail)
{
    return detail.TabLog.FieldByName(fld_ID)->AsInteger();
}

// Opens the Replace dialog from the reference editor of Detail (Ctrl+H)
// with Find typed in it, and Replace With when not empty.
TSearchDialog* openSearch(TProbForm& detail, const QString& find, const QString& replaceWith)
{
    detail.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&detail, kest::test::kPatientMs));
    QWidget* reference = detail.FormPanel->FindFieldControl(fld_Ext_Ref_ID);
    if (reference == nullptr) {
        ADD_FAILURE() << "no reference editor";
        return nullptr;
    }
    QTest::mouseClick(reference, Qt::LeftButton);
    QTest::keyClick(reference, Qt::Key_H, Qt::ControlModifier);
    TSearchDialog* dialog = detail.Search->Dialog();
    if (dialog == nullptr || !dialog->isVisible()) {
        ADD_FAILURE() << "the Replace dialog did not open";
        return nullptr;
    }
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog, kest::test::kPatientMs));
    dialog->SearchTextCombo->setFocus();
    dialog->SearchTextCombo->selectAll();
    QTest::keyClicks(dialog->SearchTextCombo, find);
    dialog->ReplaceTextCombo->setFocus();
    QTest::keyClicks(dialog->ReplaceTextCombo, replaceWith);
    return dialog;
}

TEST_P(DetailTitle, EveryMoveOfTheWindowGivesItsTitle)
{
    JourneyClient client(16, GetParam());
    SKIP_WITHOUT_SERVER(client);
    // Matches far apart: requests 9 and 14 hold "OLD" in their reference.
    client.exec([] {
        return QStringLiteral("update %1 set %2 = case when %3 in (9, 14) then 'OLD' else 'other' end")
            .arg(tblLog, fld_Ext_Ref_ID, fld_ID);
    });
    // The window is made in a Guest's session and kept hidden when PEER, a
    // System user who may replace, logs in: it opens its tables again.
    TPevForm* main = client.start(QStringLiteral("GMORI"));
    ASSERT_NE(main, nullptr);
    ASSERT_NE(openRequest(*main, QStringLiteral("9")), nullptr);
    clientState().ProbForm->close();
    logInAs(*main, QStringLiteral("PEER"));
    TProbForm* detail = openRequest(*main, QStringLiteral("9"));
    ASSERT_NE(detail, nullptr);
    const auto titled = [&] { return QStringLiteral("Work Request ") + QString::number(shownID(*detail)); };

    struct Move {
        const char* name;
        std::function<void()> act;
        int shown; // the request shown afterwards
    };
    const Move moves[] = {
        {"a confirmed Replace moves on to the next match",
         [&] {
             TSearchDialog* dialog = openSearch(*detail, QStringLiteral("OLD"), QStringLiteral("NEW"));
             ASSERT_NE(dialog, nullptr);
             ScriptedDialogs answers;
             answers.then([](QDialog& d) {
                 auto& box = dynamic_cast<TErrorForm&>(d);
                 d.show();
                 QTest::mouseClick(box.OKButton, Qt::LeftButton); // Yes
                 return d.result();
             });
             QTest::mouseClick(dialog->ReplaceButton, Qt::LeftButton);
             EXPECT_EQ(answers.shownCount(), 1) << "Confirm Replace";
             dialog->close();
         },
         14},
        {"Prior", [&] { QTest::mouseClick(detail->PriorButton, Qt::LeftButton); }, 13},
        {"Next", [&] { QTest::mouseClick(detail->NextButton, Qt::LeftButton); }, 14},
        {"Goto",
         [&] {
             detail->GotoID->setFocus();
             QTest::keyClicks(detail->GotoID, QStringLiteral("3"));
             QTest::keyClick(detail->GotoID, Qt::Key_Return);
         },
         3},
        {"Find Next",
         [&] {
             TSearchDialog* dialog = openSearch(*detail, QStringLiteral("OLD"), {});
             ASSERT_NE(dialog, nullptr);
             dialog->close();
             QTest::mouseClick(detail->FindNextButton, Qt::LeftButton);
         },
         14},
        {"a click in the main window's list",
         [&] {
             const int row = int(shownColumn(*main->Grid, fld_ID).indexOf(QStringLiteral("5")));
             ASSERT_GE(row, 0);
             doubleClickRow(*main->Grid, row);
         },
         5},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.name);
        move.act();
        QApplication::processEvents();
        EXPECT_EQ(shownID(*detail), move.shown);
        EXPECT_EQ(detail->windowTitle(), titled());
        EXPECT_EQ(detail->log_ID->text(), QString::number(move.shown));
    }
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, DetailTitle, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
