// A date chosen with the keyboard alone, on either server: in the detail
// window of a request opened from a sorted tab, Alt+Down drops the Next
// Action date's picker down, the arrows move its day, Enter writes it into
// the field, and Save stores it for that request. A Guest, who may not
// change the request, gets no picker at all.

#include "DetailJourney.h"

#include "controls/bars/SpeedBtn.h"
#include "controls/forms/KestCalendar.h"
#include "controls/forms/QuorFormPanel.h"
#include "data/settings/ProgramState.h"
#include "platform/db/DateTimeFormat.h"
#include "tests/support/Patience.h"

namespace kest::test {
namespace {

class DateByKeyboard : public ::testing::TestWithParam<ServerKind> {};

// Every request's Next Action date: its own, so that another request's
// date could not pass for it. Mid-month, so that the keys below stay in it.
QDate nextActionOf(int id)
{
    return QDate(2030, 3, 2 + id);
}

void arrangeNextActions(JourneyClient& client, int requests)
{
    for (int id = 1; id <= requests; ++id) {
        client.exec(
            [] { return QStringLiteral("update %1 set %2 = :day where %3 = :id").arg(tblLog, fld_Nxt_Action, fld_ID); },
            {{QStringLiteral("day"), nextActionOf(id)}, {QStringLiteral("id"), id}});
    }
}

// The Next Action date the database holds for request ID.
QDate storedNextAction(JourneyClient& client, const QString& id)
{
    QDate stored;
    JourneyClient::inColumnNames([&] {
        const std::unique_ptr<TDatabase> database = client.fixture().openServerDatabase(QStringLiteral("Stored"));
        TQuery q;
        q.SetDatabaseName(database->DatabaseName());
        q.SetSQL(QStringLiteral("select %1 from %2 where %3 = :id").arg(fld_Nxt_Action, tblLog, fld_ID));
        q.ParamByName(QStringLiteral("id")).SetValue(id.toInt());
        q.Open();
        stored = q.Fields(0)->AsDateTime().date();
        q.Close();
        database->Close();
    });
    return stored;
}

// The key goes where the window system delivers it while a pop-up is open.
void pressInPopup(Qt::Key key)
{
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup->focusWidget() != nullptr ? popup->focusWidget() : popup, key);
}

TKestDBEdit* nextActionEdit(TProbForm& detail)
{
    return qobject_cast<TKestDBEdit*>(detail.FormPanel->FindFieldControl(fld_Nxt_Action));
}

TEST_P(DateByKeyboard, AltDownArrowsAndEnterChooseTheDayAndSaveStoresIt)
{
    constexpr int requests = 6;
    JourneyClient client(requests, GetParam());
    SKIP_WITHOUT_SERVER(client);
    arrangeNextActions(client, requests);
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);

    // A request in the middle of a tab sorted on another order than its IDs.
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    const QStringList unsorted = shownColumn(*main->Grid, fld_ID);
    clickHeader(*main->Grid, fld_Title);
    const QStringList sorted = shownColumn(*main->Grid, fld_ID);
    ASSERT_EQ(sorted.size(), requests);
    ASSERT_NE(sorted, unsorted) << "the sort changed the order";
    const QString id = sorted.at(2);
    TProbForm* detail = openRow(*main, 2);
    ASSERT_NE(detail, nullptr);
    ASSERT_EQ(detail->TabLog.FieldByName(fld_ID)->AsString(), id);
    detail->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(detail, kest::test::kPatientMs));
    QTest::mouseClick(detail->EditButton, Qt::LeftButton);
    ASSERT_EQ(detail->Mode(), TProbMode::Edit);

    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(IdNo);
    TKestDBEdit* date = nextActionEdit(*detail);
    ASSERT_NE(date, nullptr);
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(5, date->height() / 2));
    ASSERT_EQ(QApplication::focusWidget(), date);
    const QDate before = nextActionOf(id.toInt());
    const QString shortDate = kest::db::formatSettings().shortDate;
    ASSERT_EQ(date->text(), DateTimeFormat::Apply(before, shortDate));

    QTest::keyClick(date, Qt::Key_Down, Qt::AltModifier);
    auto* calendar = qobject_cast<TKestCalendar*>(
        QApplication::activePopupWidget() != nullptr ? QApplication::activePopupWidget()->focusWidget() : nullptr);
    ASSERT_NE(calendar, nullptr) << "Alt+Down opened the picker, its calendar taking the keys";
    EXPECT_EQ(calendar->CalendarDate(), before);
    pressInPopup(Qt::Key_Right);
    pressInPopup(Qt::Key_Down);
    EXPECT_EQ(calendar->CalendarDate(), before.addDays(8));
    pressInPopup(Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(date->text(), DateTimeFormat::Apply(before.addDays(8), shortDate));
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.shown().value(0).caption.toStdString();
    ASSERT_EQ(detail->Mode(), TProbMode::Edit);

    // Opened again and left with Esc: the day chosen stays, and the edit
    // goes on without asking to cancel it.
    detail->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(detail, kest::test::kPatientMs));
    date->setFocus();
    QTest::keyClick(date, Qt::Key_Down, Qt::AltModifier);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    pressInPopup(Qt::Key_PageDown);
    pressInPopup(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(date->text(), DateTimeFormat::Apply(before.addDays(8), shortDate));
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.shown().value(0).caption.toStdString();
    ASSERT_EQ(detail->Mode(), TProbMode::Edit);

    detail->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(detail, kest::test::kPatientMs));
    QTest::mouseClick(detail->SaveButton, Qt::LeftButton);
    ASSERT_EQ(detail->Mode(), TProbMode::View);
    EXPECT_EQ(storedNextAction(client, id), before.addDays(8));
    for (int other = 1; other <= requests; ++other) {
        if (QString::number(other) != id) {
            EXPECT_EQ(storedNextAction(client, QString::number(other)), nextActionOf(other)) << other;
        }
    }
    detail->close();
}

TEST_P(DateByKeyboard, AGuestGetsNoPicker)
{
    JourneyClient client(3, GetParam());
    SKIP_WITHOUT_SERVER(client);
    arrangeNextActions(client, 3);
    client.setGroup(QStringLiteral("TESTER"), QStringLiteral("Guest"));
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(programState().Permissions.GroupName(), QStringLiteral("Guest"));
    TProbForm* detail = openActiveRequest(*main, QStringLiteral("2"));
    ASSERT_NE(detail, nullptr);
    TKestDBEdit* date = nextActionEdit(*detail);
    ASSERT_NE(date, nullptr);
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(5, date->height() / 2));
    ASSERT_EQ(QApplication::focusWidget(), date);

    const struct {
        const char* how;
        std::function<void()> open;
    } opens[] = {
        {"Alt+Down", [date] { QTest::keyClick(date, Qt::Key_Down, Qt::AltModifier); }},
        {"a double click", [date] { QTest::mouseDClick(date, Qt::LeftButton, {}, QPoint(5, date->height() / 2)); }},
        {"the date button", [detail] { detail->DateButton->Click(); }},
    };
    for (const auto& open : opens) {
        SCOPED_TRACE(open.how);
        open.open();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(date->text(), DateTimeFormat::Apply(nextActionOf(2), kest::db::formatSettings().shortDate));
        EXPECT_EQ(detail->Mode(), TProbMode::View);
    }
    detail->close();
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, DateByKeyboard, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
