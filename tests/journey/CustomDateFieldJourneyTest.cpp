// A date field an administrator adds to the work request through form
// customisation: in the detail window its editor, once entered, carries
// the date button that opens the calendar, as the form's own dates do.

#include "DetailJourney.h"

#include "client/detail/ProbForm.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/edits/KestDBEdit.h"

namespace kest::test {
namespace {

// Edit, then a click into the added date field: the date button shows in it.
void expectDateButtonIn(TProbForm& detail)
{
    auto* edit = detail.findChild<TKestDBEdit*>(QStringLiteral("Log_Date1_"));
    ASSERT_NE(edit, nullptr) << "the added field has its editor";
    QTest::mouseClick(detail.EditButton, Qt::LeftButton);
    QApplication::setActiveWindow(&detail);
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_TRUE(detail.DateButton->isVisible());
    EXPECT_EQ(detail.DateButton->parentWidget(), edit);
}

TEST(CustomDateField, AnAddedDateFieldHasTheDateButton)
{
    JourneyClient client(3);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    TProbForm* detail = openRow(*main, 0);
    ASSERT_NE(detail, nullptr);

    ASSERT_TRUE(addFieldToForm(*detail, QStringLiteral("Date1")));

    expectDateButtonIn(*detail);

    // The next session builds the form from the stored layout.
    client.stop();
    main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    detail = openRow(*main, 1);
    ASSERT_NE(detail, nullptr);
    expectDateButtonIn(*detail);
}

} // namespace
} // namespace kest::test
