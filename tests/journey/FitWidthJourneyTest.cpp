// Fit Width with more columns than the screen holds: the main window grows
// to its grid only as far as the screen, and stays on it.

#include "JourneyClient.h"

#include "views/lists/DataPropForm.h"
#include "views/lists/DataPropLogic.h"

#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

namespace kest::test {
namespace {

TEST(FitWidth, TheMainWindowNeverGrowsPastTheScreen)
{
    JourneyClient client(3);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(main->FitWidth1->isChecked());
    const QRect screen = main->screen()->availableGeometry();

    showAllColumns(*main);
    ASSERT_FALSE(HasFatalFailure());

    ASSERT_GT(main->Grid->GetContentWidth(), screen.width()) << "the columns are wider than the screen";
    EXPECT_LE(main->frameGeometry().width(), screen.width());
    EXPECT_GE(main->frameGeometry().left(), screen.left());
    EXPECT_LE(main->frameGeometry().right(), screen.right());
}

} // namespace
} // namespace kest::test
