// Days Open in the detail window, on both kinds of server: the record the
// window opens on shows its age at once, before any move to another record,
// and keeps it when the administrator adds a field to the form.

#include "DetailJourney.h"

#include "client/detail/ProbForm.h"
#include "controls/edits/KestDBEdit.h"
#include "platform/db/Field.h"
#include "platform/sys/Seams.h"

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
    SKIP_WITHOUT_SERVER(client);
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    TProbForm* detail = openRow(*main, 0);
    ASSERT_NE(detail, nullptr);
    TDataSet& log = *detail->DataLog.DataSet();
    ASSERT_TRUE(log.FieldByName(fld_CLOSE_DATE)->IsNull()) << "an open request";
    const QString age = daysSince(log.FieldByName(fld_OPEN_DATE)->AsDateTime());
    EXPECT_EQ(detail->Log_Days_Open->text(), age);

    // A field added to the form leaves it as it was.
    ASSERT_TRUE(addFieldToForm(*detail, QStringLiteral("Date1")));
    detail = qobject_cast<TProbForm*>(clientState().ProbForm.data());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->Log_Days_Open->text(), age);
}

INSTANTIATE_TEST_SUITE_P(Servers, DetailDaysOpen, ::testing::Values(ServerKind::Shared, ServerKind::Sql), serverKindName);

} // namespace
} // namespace kest::test
