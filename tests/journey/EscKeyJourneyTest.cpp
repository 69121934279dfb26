// Esc as a user presses it, on either server. In the detail window an open
// drop-down (a lookup combo's list, the date picker) takes the Esc: the
// list closes, the field keeps the value it had before the list opened and
// the edit goes on; an Esc on a word typed into a combo puts the stored
// value back; only an Esc with nothing open or typed is the window's
// Cancel, which asks first. The read-only detail view closes on Esc.

#include "DetailJourney.h"

#include "controls/bars/SpeedBtn.h"
#include "controls/combos/KestComboEdit.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/forms/QuorFormPanel.h"
#include "tests/support/Patience.h"

#include <QPointer>

namespace kest::test {
namespace {

class EscKey : public ::testing::TestWithParam<ServerKind> {};

// The request's lookup combos: the header's priority and the panel's
// fields whose values come from tables.
QList<TKestDBComboEdit*> lookupCombos(TProbForm& detail)
{
    QList<TKestDBComboEdit*> combos{detail.Log_PRIORITY};
    for (const QString& field : {fld_STATUS, fld_Project, fld_Req_Type}) {
        combos << qobject_cast<TKestDBComboEdit*>(detail.FormPanel->FindFieldControl(field));
    }
    return combos;
}

TEST_P(EscKey, EscOnAnOpenListClosesItAndTheNextOneCancelsTheEdit)
{
    JourneyClient client(3, GetParam());
    SKIP_WITHOUT_SERVER(client);
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    TProbForm* detail = openRequest(*main, QStringLiteral("1"));
    ASSERT_NE(detail, nullptr);
    detail->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(detail, kest::test::kPatientMs));
    QTest::mouseClick(detail->EditButton, Qt::LeftButton);
    ASSERT_EQ(detail->Mode(), TProbMode::Edit);

    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(IdNo);
    // Walking the open list chooses another entry as the user goes.
    const auto walk = [](TKestDBComboEdit& c, Qt::Key key) {
        QTest::keyClick(&c, Qt::Key_Down, Qt::AltModifier);
        const QString at = c.text();
        QTest::keyClick(&c, key);
        if (c.text() == at) {
            QTest::keyClick(&c, key == Qt::Key_Down ? Qt::Key_Up : Qt::Key_PageUp);
        }
    };
    const struct {
        const char* how;
        bool walks;
        std::function<void(TKestDBComboEdit&)> open;
    } opens[] = {{"Alt+Down", false, [](TKestDBComboEdit& c) { QTest::keyClick(&c, Qt::Key_Down, Qt::AltModifier); }},
                 {"its button", false,
                  [](TKestDBComboEdit& c) { QTest::mouseClick(&c, Qt::LeftButton, {}, c.ButtonRect().center()); }},
                 {"Alt+Down, then Down to another entry", true, [&](TKestDBComboEdit& c) { walk(c, Qt::Key_Down); }},
                 {"Alt+Down, then Page Down", true, [&](TKestDBComboEdit& c) { walk(c, Qt::Key_PageDown); }}};
    for (TKestDBComboEdit* combo : lookupCombos(*detail)) {
        ASSERT_NE(combo, nullptr);
        ASSERT_NE(combo->TableCache(), nullptr) << combo->objectName().toStdString();
        for (const auto& open : opens) {
            SCOPED_TRACE(combo->objectName().toStdString() + " opened by " + open.how);
            combo->setFocus();
            QApplication::processEvents();
            const QString before = combo->text();
            open.open(*combo);
            ASSERT_TRUE(combo->DroppedDown());
            if (open.walks) {
                ASSERT_NE(combo->text(), before);
            }
            QTest::keyClick(combo, Qt::Key_Escape);
            QApplication::processEvents();
            EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.shown().value(0).caption.toStdString();
            EXPECT_FALSE(combo->DroppedDown());
            EXPECT_EQ(combo->text(), before);
            EXPECT_EQ(QApplication::focusWidget(), combo);
            ASSERT_EQ(detail->Mode(), TProbMode::Edit);
            EXPECT_EQ(detail->TabLog.FieldByName(fld_ID)->AsString(), QStringLiteral("1")) << "still request 1";
        }
    }

    // The date picker of a date field.
    auto* date = qobject_cast<TKestDBEdit*>(detail->FormPanel->FindFieldControl(fld_Nxt_Action));
    ASSERT_NE(date, nullptr);
    QTest::mouseClick(date, Qt::LeftButton);
    ASSERT_TRUE(detail->DateButton->isVisible());
    const QString day = date->text();
    QTest::mouseClick(detail->DateButton, Qt::LeftButton);
    QWidget* picker = QApplication::activePopupWidget();
    ASSERT_NE(picker, nullptr) << "the date picker opened";
    // Where the window system delivers a key while a pop-up is open.
    QTest::keyClick(picker->focusWidget() != nullptr ? picker->focusWidget() : picker, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(picker->isVisible());
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.shown().value(0).caption.toStdString();
    EXPECT_EQ(date->text(), day);
    ASSERT_EQ(detail->Mode(), TProbMode::Edit);
    // The headless platform leaves the closed pop-up active; a window
    // system gives the activation back to the detail window.
    detail->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(detail, kest::test::kPatientMs));

    // A word typed into a combo: the first Esc closes the list the typing
    // opened and keeps the word, the next one puts the stored value back;
    // neither asks.
    TKestDBComboEdit* status = lookupCombos(*detail).at(1);
    status->setFocus();
    QApplication::processEvents();
    const QString stored = status->text();
    status->selectAll();
    QTest::keyClicks(status, QStringLiteral("BAR"));
    ASSERT_EQ(status->text(), QStringLiteral("BAR"));
    if (status->DroppedDown()) {
        QTest::keyClick(status, Qt::Key_Escape);
        EXPECT_FALSE(status->DroppedDown());
        EXPECT_EQ(status->text(), QStringLiteral("BAR"));
    }
    QTest::keyClick(status, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.shown().value(0).caption.toStdString();
    EXPECT_EQ(status->text(), stored);
    ASSERT_EQ(detail->Mode(), TProbMode::Edit);

    // With nothing open or typed, Esc is the window's Cancel: it asks, and
    // Yes ends the edit.
    ASSERT_FALSE(status->DroppedDown());
    boxes.answer(IdYes);
    QTest::keyClick(status, Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().first().caption, QStringLiteral("Confirm Cancel Changes"));
    EXPECT_EQ(detail->Mode(), TProbMode::View);
    detail->close();
}

TEST_P(EscKey, EscClosesTheDetailView)
{
    JourneyClient client(3, GetParam());
    SKIP_WITHOUT_SERVER(client);
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    QPointer<TPrintViewForm> view =
        detailView([main] { main->findChild<QAction*>(QStringLiteral("ViewDetail1"))->trigger(); });
    ASSERT_NE(view, nullptr);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view, kest::test::kPatientMs));
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    ASSERT_EQ(focused->window(), view.data());

    QTest::keyClick(focused, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(view == nullptr || !view->isVisible());
    delete view.data();
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, EscKey, ::testing::Values(ServerKind::Shared, ServerKind::Sql), serverKindName);

} // namespace
} // namespace kest::test
