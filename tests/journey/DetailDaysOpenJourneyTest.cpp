// Days Open in the detail window, on both kinds of server: the record the
// window opens on shows its age at once, before any move to another record,
// and keeps it when the administrator adds a field to the form.

#include "JourneyClient.h"

#include "client/admin/AddColForm.h"
#include "client/admin/CustWorkForm.h"
#include "client/detail/ProbForm.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/edits/QuorListBox.h"
#include "platform/db/Field.h"
#include "platform/sys/Seams.h"
#include "tests/support/ScriptedDialogs.h"

#include <QListWidget>
#include <QPushButton>
#include <cmath>

namespace kest::test {
namespace {

class DetailDaysOpen : public ::testing::TestWithParam<ServerKind> {};

// Whole days from the opening date to now, as the window counts them.
QString daysSince(const QDateTime& opened)
{
    return QString::number(int(std::trunc(kest::db::dateTimeToSerial(kest::now()) - kest::db::dateTimeToSerial(opened))));
}

TEST_P(DetailDaysOpen, TheRecordTheWindowOpensOnShowsItsAge)
{
    JourneyClient client(3, GetParam());
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    doubleClickRow(*main->Grid, 0);
    auto* detail = qobject_cast<TProbForm*>(ProbForm.data());
    ASSERT_NE(detail, nullptr);
    TDataSet& log = *detail->DataLog.DataSet();
    ASSERT_TRUE(log.FieldByName(fld_CLOSE_DATE)->IsNull()) << "an open request";
    const QString age = daysSince(log.FieldByName(fld_OPEN_DATE)->AsDateTime());
    EXPECT_EQ(detail->Log_Days_Open->text(), age);

    // A field added to the form leaves it as it was.
    ScriptedDialogs dialogs;
    dialogs.then([](QDialog& d) {
        auto& form = dynamic_cast<TCustWorkForm&>(d);
        d.show();
        const QList<QListWidgetItem*> found = form.AvailListBox->findItems(QStringLiteral("Date1"), Qt::MatchStartsWith);
        EXPECT_EQ(found.size(), 1);
        if (found.size() == 1) {
            QTest::mouseClick(form.AvailListBox->viewport(), Qt::LeftButton, {},
                              form.AvailListBox->visualItemRect(found.at(0)).center());
        }
        QTest::mouseClick(form.AddButton, Qt::LeftButton);
        QTest::mouseClick(form.OKButton, Qt::LeftButton);
        return d.result();
    });
    dialogs.then([](QDialog& d) {
        auto& place = dynamic_cast<TAddColForm&>(d);
        d.show();
        QTest::mouseClick(place.ListBox->viewport(), Qt::LeftButton, {},
                          place.ListBox->visualItemRect(place.ListBox->item(0)).center());
        QTest::mouseClick(place.OKButton, Qt::LeftButton);
        return d.result();
    });
    detail->Customize1->trigger();
    QApplication::processEvents();
    ASSERT_EQ(dialogs.shownCount(), 2);
    detail = qobject_cast<TProbForm*>(ProbForm.data());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->Log_Days_Open->text(), age);
}

INSTANTIATE_TEST_SUITE_P(Servers, DetailDaysOpen, ::testing::Values(ServerKind::Shared, ServerKind::Sql), serverKindName);

} // namespace
} // namespace kest::test
