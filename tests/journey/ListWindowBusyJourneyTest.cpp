// The list and crosstab windows while they read: a crosstab refreshed from
// its own button, and a list sorted from a header button while its Data
// Properties dialog is open, are busy only while they read and are usable
// again afterwards; the list's status bar shows its count whole.

#include "JourneyClient.h"

#include "controls/bars/KestStatusPanel.h"
#include "views/lists/CrossTabForm.h"

#include <QCursor>
#include <QEvent>

namespace kest::test {
namespace {

// Every enabled state a widget passes through, in order.
class EnabledChanges : public QObject {
public:
    explicit EnabledChanges(QWidget& watched) { watched.installEventFilter(this); }
    QList<bool> states;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange) {
            states.append(static_cast<QWidget*>(watched)->isEnabled());
        }
        return false;
    }
};

TEST(ListWindowBusy, ACrosstabRefreshedFromItsButtonIsUsableAgain)
{
    JourneyClient client(12);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    TCrossTabForm* crosstab = openByButton(*main, QStringLiteral("CrosstabButton"));
    ASSERT_NE(crosstab, nullptr);
    ASSERT_TRUE(crosstab->Crosstab.Active()) << crosstab->Crosstab.BuildError.toStdString();
    ASSERT_TRUE(crosstab->isEnabled());

    EnabledChanges changes(*crosstab);
    QTest::mouseClick(crosstab->RefreshButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(changes.states.contains(false)) << "the window was not busy while it read";
    EXPECT_TRUE(crosstab->isEnabled()) << "the refreshed crosstab stays disabled";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor stays";
    delete crosstab;
}

TEST(ListWindowBusy, AHeaderSortHoldsTheDataPropertiesDialogUntilItEnds)
{
    JourneyClient client(12);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    TCrossTabForm* list = openByButton(*main, QStringLiteral("ListButton"));
    ASSERT_NE(list, nullptr);
    // Its status bar gives the count whole.
    const TSmartStatusPanel* count = list->StatusPanel->CountPanel();
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(count->Text().endsWith(QStringLiteral(" Records"))) << count->Text().toStdString();
    EXPECT_LE(list->StatusPanel->fontMetrics().horizontalAdvance(count->Text()) + 4, count->Width());
    ASSERT_TRUE(list->Sort1->isEnabled());
    list->Sort1->trigger();
    QApplication::processEvents();
    TDataPropForm* dialog = ::DataPropForm();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    ASSERT_TRUE(dialog->isEnabled());

    EnabledChanges dialogChanges(*dialog);
    EnabledChanges listChanges(*list);
    const int c = columnOf(*list->Grid, fld_Title);
    ASSERT_GE(c, 0);
    QHeaderView* header = list->Grid->Header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(c) + 5, header->height() / 2));
    QApplication::processEvents();
    EXPECT_EQ(dialogChanges.states, (QList<bool>{false, true})) << "the dialog did not wait for the sort";
    EXPECT_TRUE(listChanges.states.contains(false)) << "the list was not busy while it sorted";
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    dialog->close();
    delete list;
}

} // namespace
} // namespace kest::test
