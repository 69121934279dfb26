// A date field an administrator adds to the work request through form
// customisation: in the detail window its editor, once entered, carries
// the date button that opens the calendar, as the form's own dates do.

#include "JourneyClient.h"

#include "client/admin/AddColForm.h"
#include "client/admin/CustWorkForm.h"
#include "client/detail/ProbForm.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/edits/QuorListBox.h"

#include "tests/support/ScriptedDialogs.h"

#include <QListWidget>
#include <QPushButton>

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
    doubleClickRow(*main->Grid, 0);
    auto* detail = qobject_cast<TProbForm*>(ProbForm.data());
    ASSERT_NE(detail, nullptr);

    ScriptedDialogs dialogs;
    dialogs.then([](QDialog& d) {
        auto& form = dynamic_cast<TCustWorkForm&>(d);
        d.show();
        const QList<QListWidgetItem*> found = form.AvailListBox->findItems(QStringLiteral("Date1"), Qt::MatchStartsWith);
        EXPECT_EQ(found.size(), 1);
        if (found.size() == 1) {
            const QRect at = form.AvailListBox->visualItemRect(found.at(0));
            QTest::mouseClick(form.AvailListBox->viewport(), Qt::LeftButton, {}, at.center());
        }
        QTest::mouseClick(form.AddButton, Qt::LeftButton);
        QTest::mouseClick(form.OKButton, Qt::LeftButton);
        return d.result();
    });
    // Asked where the field goes: the first column.
    dialogs.then([](QDialog& d) {
        auto& place = dynamic_cast<TAddColForm&>(d);
        d.show();
        const QRect first = place.ListBox->visualItemRect(place.ListBox->item(0));
        QTest::mouseClick(place.ListBox->viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseClick(place.OKButton, Qt::LeftButton);
        return d.result();
    });
    ASSERT_TRUE(detail->Customize1->isEnabled());
    detail->Customize1->trigger();
    QApplication::processEvents();
    ASSERT_EQ(dialogs.shownCount(), 2);

    expectDateButtonIn(*detail);

    // The next session builds the form from the stored layout.
    client.stop();
    main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    doubleClickRow(*main->Grid, 1);
    detail = qobject_cast<TProbForm*>(ProbForm.data());
    ASSERT_NE(detail, nullptr);
    expectDateButtonIn(*detail);
}

} // namespace
} // namespace kest::test
