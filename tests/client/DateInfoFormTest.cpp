// The date information popup on a real work-request table: who may correct
// which date, the checks before it closes, and Cancel putting the dates back.

#include "ClientServer.h"

#include "client/detail/DateInfoForm.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/edits/KestDBEdit.h"
#include "platform/db/DataSource.h"
#include "platform/sys/Exceptions.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace kest::test {
namespace {

// The two dates lie four days and eight hours apart. Tests that need a wrong order move the open
// date to 9 March, past this close date.
const QDateTime Opened(QDate(2024, 3, 1), QTime(9, 0));
const QDateTime Closed(QDate(2024, 3, 5), QTime(17, 0));

class DateInfo : public ClientServer {
protected:
    void SetUp() override
    {
        ClientServer::SetUp();
        // Row 10 has a close date and row 20 has none, which decides whether an Admin may write
        // the close date in the popup.
        addRow(tblLog, {{fld_ID, 10}, {fld_Title, QStringLiteral("Closed one")}, {fld_CREATE_DATE, Opened},
                        {fld_OPEN_DATE, Opened}, {fld_CLOSE_DATE, Closed}, {fld_UPDATED, Closed}});
        addRow(tblLog, {{fld_ID, 20}, {fld_Title, QStringLiteral("Open one")}, {fld_CREATE_DATE, Opened},
                        {fld_OPEN_DATE, Opened}});
        log.SetDatabaseName(LogDatabaseName);
        log.SetTableName(tblLog);
        log.Open();
    }
    void TearDown() override
    {
        // The form was built on source, which reads log, so it goes before the table is closed.
        form.reset();
        log.Close();
        ClientServer::TearDown();
    }
    TDateInfoForm& open(int id)
    {
        // Locate is skipped while the record is being edited, since moving the table would end the
        // edit. A test that edits first has to find its row itself.
        if (log.State() == dsBrowse) {
            EXPECT_TRUE(log.Locate(fld_ID, id, {}));
        }
        // Replaces the form of an earlier call, so a reference returned before is no longer valid
        // after this line.
        form = std::make_unique<TDateInfoForm>(&source);
        form->show();
        return *form;
    }

    // log comes before source, which takes its address, and form comes last so that it is
    // destroyed first.
    TTable log;
    TDataSource source{&log};
    std::unique_ptr<TDateInfoForm> form;
};

INSTANTIATE_TEST_SUITE_P(Standard, DateInfo, ::testing::Values(DbDriver::Standard), driverName);

TEST_P(DateInfo, RightsDecideWhichDatesAreWritable)
{
    const struct {
        const char* group;
        int id;
        bool create, open, close;
    } cases[] = {
        {"User", 10, false, false, false},
        {"Admin", 10, true, true, true},
        {"Admin", 20, true, true, false},   // no close date: closed by the detail window only
        {"System", 10, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " " + std::to_string(c.id));
        // The group is set before open builds a new form, so each case sees the rights from the
        // start.
        programState().Permissions.SetGroup(QString::fromLatin1(c.group));
        TDateInfoForm& f = open(c.id);
        EXPECT_TRUE(f.DaysOpenEdit()->ReadOnly());
        EXPECT_TRUE(f.LastUpdateEdit()->ReadOnly());
        EXPECT_EQ(!f.CreateDateEdit()->ReadOnly(), c.create);
        EXPECT_EQ(!f.OpenDateEdit()->ReadOnly(), c.open);
        EXPECT_EQ(!f.CloseDateEdit()->ReadOnly(), c.close);
        // The date button goes with the writable dates only.
        EXPECT_EQ(f.OpenDateEdit()->ExtraButton() != nullptr, c.open);
        EXPECT_EQ(f.CloseDateEdit()->ExtraButton() != nullptr, c.close);
        EXPECT_EQ(f.LastUpdateEdit()->ExtraButton(), nullptr);
        EXPECT_EQ(f.OpenDateEdit()->text(), "3/1/2024 9:00:00 AM");
        // Room for the title beside the title bar's icon and buttons, and
        // the dates as wide as the window.
        QFont bold = f.font();
        bold.setBold(true);
        EXPECT_GE(f.width(), QFontMetrics(bold).horizontalAdvance(f.windowTitle()) + 100);
        EXPECT_GE(f.OpenDateEdit()->geometry().right(), f.width() - 10);
        // Alt+Down drops the picker down under a writable date only.
        QTest::keyClick(f.OpenDateEdit(), Qt::Key_Down, Qt::AltModifier);
        QWidget* picker = QApplication::activePopupWidget();
        EXPECT_EQ(picker != nullptr, c.open);
        if (picker != nullptr) {
            EXPECT_EQ(picker->pos(), f.OpenDateEdit()->mapToGlobal(QPoint(0, f.OpenDateEdit()->height())));
            // Closed here so that the next case does not find this picker as the active popup.
            picker->close();
        }
    }
}

TEST_P(DateInfo, DatesAreCheckedInOneFormat)
{
    using L = TDateInfoLogic;
    // Times count within a day: an opening at 6 PM and a closing at 5 PM on 5 March are in the
    // wrong order. A date without a time is accepted, and "3/5/24" is 5 March 2024, one day before
    // "3/6/2024". The open date is checked first, so "soon" gives InvalidOpenDate.
    const struct {
        const char* open;
        bool openReadOnly;
        const char* close;
        bool closeReadOnly;
        L::Check result;
    } cases[] = {
        {"3/1/2024", false, "3/5/2024", false, L::Accepted},
        {"3/1/24 9:00", false, "3/5/24 5:00:00 PM", false, L::Accepted},   // two-digit years are 2024
        {"3/5/2024 6:00:00 PM", false, "3/5/2024 5:00:00 PM", false, L::CloseBeforeOpen},
        {"3/6/2024", false, "3/5/24", false, L::CloseBeforeOpen},
        {"3/6/2024", false, "", true, L::Accepted},          // no close date
        {"soon", false, "3/5/2024", false, L::InvalidOpenDate},
        {"soon", true, "3/5/2024", true, L::Accepted},       // read-only dates are not checked
        {"2/30/2024", false, "3/5/2024", false, L::InvalidOpenDate},
        {"3/1/2024", false, "", false, L::InvalidCloseDate},
        {"12/30/1899", false, "", true, L::InvalidOpenDate}, // day 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.open) + " / " + c.close);
        EXPECT_EQ(L::CheckDates(c.open, c.openReadOnly, c.close, c.closeReadOnly), c.result);
    }
    EXPECT_EQ(L::CheckMessage(L::CloseBeforeOpen), "Invalid DateTime.\rThe Close date cannot be before the open date.");
    EXPECT_EQ(L::CheckMessage(L::InvalidOpenDate), "Invalid DateTime.");
}

TEST_P(DateInfo, ACloseDateBeforeTheOpenDateKeepsThePopupOpen)
{
    programState().Permissions.SetGroup(QStringLiteral("Admin"));
    TDateInfoForm& f = open(10);
    log.Edit();
    // 9 March lies after the close date of 5 March. The value is set through the record, and the
    // popup has to check what its edits show from there.
    log.FieldByName(fld_OPEN_DATE)->SetAsDateTime(QDateTime(QDate(2024, 3, 9), QTime(8, 0)));
    ScriptedBoxes boxes;
    boxes.answer(IdOk);
    f.findChild<QPushButton*>("Closebutton")->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "Invalid DateTime");
    EXPECT_EQ(boxes.shown()[0].text, "Invalid DateTime.\rThe Close date cannot be before the open date.");
    EXPECT_EQ(boxes.shown()[0].icon, BoxIcon::Stop);
    EXPECT_TRUE(f.isVisible());

    // A corrected close date lets it close, and the record keeps the dates.
    log.FieldByName(fld_CLOSE_DATE)->SetAsDateTime(QDateTime(QDate(2024, 3, 10), QTime(8, 0)));
    f.findChild<QPushButton*>("Closebutton")->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // Accepting the popup does not post the record. The corrected dates stay in the pending edit,
    // to be saved or dropped by whoever opened the popup.
    EXPECT_EQ(log.State(), dsEdit);
    EXPECT_EQ(log.FieldByName(fld_OPEN_DATE)->AsDateTime(), QDateTime(QDate(2024, 3, 9), QTime(8, 0)));
}

TEST_P(DateInfo, CancelPutsTheDatesBack)
{
    programState().Permissions.SetGroup(QStringLiteral("Admin"));
    const QDateTime typed(QDate(2024, 3, 9), QTime(8, 0));
    // The popup must restore the state it was opened in: an edit already under way goes on, but
    // one begun while the popup was open is dropped.
    for (const bool wasEditing : {true, false}) {
        SCOPED_TRACE(wasEditing ? "editing before" : "browsing before");
        if (wasEditing) {
            // The row is found here because open does not move a table that is being edited.
            EXPECT_TRUE(log.Locate(fld_ID, 10, {}));
            log.Edit();
            log.FieldByName(fld_Title)->SetAsString(QStringLiteral("Retitled"));
        }
        TDateInfoForm& f = open(10);
        if (!wasEditing) {
            log.Edit();
        }
        log.FieldByName(fld_OPEN_DATE)->SetAsDateTime(typed);   // after the close date, too
        // The close date becomes 7:59, one minute before the open date. Cancel has to work all the
        // same, so it must not run the check that the Close button makes.
        log.FieldByName(fld_CLOSE_DATE)->SetAsDateTime(typed.addSecs(-60));
        f.findChild<QPushButton*>("CancelButton")->click();
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(log.FieldByName(fld_OPEN_DATE)->AsDateTime(), Opened);
        EXPECT_EQ(log.FieldByName(fld_CLOSE_DATE)->AsDateTime(), Closed);
        if (wasEditing) {
            // Only the dates go back; the rest of the edit stays.
            EXPECT_EQ(log.State(), dsEdit);
            EXPECT_EQ(log.FieldByName(fld_Title)->AsString(), "Retitled");
            // Ends the edit so that the second round starts in browse state, as its case requires.
            log.Cancel();
        } else {
            EXPECT_EQ(log.State(), dsBrowse);
        }
    }
}

TEST_P(DateInfo, AFailedRestoreIsReportedAndNotLeftSilently)
{
    programState().Permissions.SetGroup(QStringLiteral("Admin"));
    ASSERT_TRUE(log.Locate(fld_ID, 10, {}));
    log.Edit();
    TDateInfoForm& f = open(10);
    log.FieldByName(fld_OPEN_DATE)->SetAsDateTime(QDateTime(QDate(2024, 3, 2), QTime(8, 0)));
    // The handler refuses just the original date. The changed date is already in the field, so the
    // error first appears when Cancel tries to put the old one back.
    log.FieldByName(fld_OPEN_DATE)->OnValidate = [](TField& field) {
        if (field.AsDateTime() == Opened) {
            throw Exception(QStringLiteral("Open date is locked"));
        }
    };
    ScriptedBoxes boxes;
    boxes.answer(IdOk);
    f.findChild<QPushButton*>("CancelButton")->click();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.contains("Open date is locked")) << boxes.shown()[0].text.toStdString();
    EXPECT_EQ(boxes.shown()[0].icon, BoxIcon::Stop);
    // The popup stays open because the open date could not be put back, and the user must not
    // believe that it was.
    EXPECT_TRUE(f.isVisible());
    // The handler goes before the record is cancelled, so it cannot get in the way of the
    // clean-up.
    log.FieldByName(fld_OPEN_DATE)->OnValidate = nullptr;
    log.Cancel();
}

} // namespace
} // namespace kest::test
