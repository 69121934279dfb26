// What a person sees of the program at once: the splash, the log-in's title
// as the desktop shows it, a main window whose every tool button can be
// reached at its first size, a maximised window that comes back maximised,
// and a tab without rows that still shows its column headers.

#include "JourneyClient.h"

#include "client/app/SplashForm.h"
#include "client/dialogs/LoginForm.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/grid/GridHeader.h"
#include "data/settings/IniMemo.h"
#include "tests/support/ScriptedDialogs.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QSet>

namespace kest::test {
namespace {

// The title a desktop shows for a window: the platform adds the
// application's display name, when one is set, to a title not ending in it.
QString titleAsShown(const QWidget& window)
{
    const QString title = window.windowTitle();
    const QString name = QGuiApplication::applicationDisplayName();
    return title.endsWith(name) ? title : title + QStringLiteral(" \u2014 ") + name;
}

TEST(FirstLook, TheSplashShowsTheProductItsVersionAndItsPicture)
{
    JourneyClient client(1);
    ASSERT_TRUE(client.available());
    client.logInAutomatically();
    TSplashForm* shell = client.fixture().startProgram();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->ProductName->text(), "Kest");
    EXPECT_TRUE(shell->VerLabel->text().startsWith(QStringLiteral("Version ")));
    EXPECT_GT(shell->VerLabel->text().size(), QStringLiteral("Version ").size()) << "with the program's version";
    const QPixmap picture = shell->GIF->pixmap();
    ASSERT_FALSE(picture.isNull()) << "the product's picture";
    // The picture is drawn, not an empty square.
    const QImage image = picture.toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            colours.insert(image.pixel(x, y));
        }
    }
    EXPECT_GE(colours.size(), 3);
}

TEST(FirstLook, TitlesReadAsTheProgramGivesThem)
{
    JourneyClient client(1);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(titleAsShown(*main), main->windowTitle());

    QString loginTitle;
    ScriptedDialogs dialogs;
    dialogs.then([&](QDialog& d) {
        EXPECT_NE(dynamic_cast<TLoginForm*>(&d), nullptr);
        loginTitle = titleAsShown(d);
        return int(QDialog::Rejected);
    });
    auto* login = main->findChild<QAction*>(QStringLiteral("Login1"));
    ASSERT_NE(login, nullptr);
    login->trigger();
    QApplication::processEvents();
    ASSERT_EQ(dialogs.shownCount(), 1);
    EXPECT_EQ(loginTitle, "Quorvin Kest Login");
}

// Every tool button either shows at the first size, or the bar's shift
// buttons bring it in; the window is as wide as its row of buttons where the
// screen allows it. On a server without requests too, where the window
// fits an empty grid.
TEST(FirstLook, EveryToolButtonCanBeReachedAtTheFirstSize)
{
    for (const int requests : {0, 12}) {
        SCOPED_TRACE(requests);
        JourneyClient client(requests);
        ASSERT_TRUE(client.available());
        TPevForm* main = client.start();
        ASSERT_NE(main, nullptr);
        QApplication::processEvents();
        TButtonPanel* bar = main->ToolPanel;
        const QRect area = main->screen()->availableGeometry();
        const int frame = main->frameGeometry().width() - main->width();
        EXPECT_GE(main->width(), std::min(bar->RowWidth(), area.width() - frame));
        EXPECT_LE(main->frameGeometry().width(), area.width());

        QSet<QWidget*> seen;
        auto look = [&] {
            for (QWidget* button : bar->Buttons()) {
                const QRect inBar(button->mapTo(bar, QPoint(0, 0)), button->size());
                if (button->isVisible() && bar->rect().contains(inBar)) {
                    seen.insert(button);
                }
            }
        };
        look();
        for (int shift = 0; shift < 60 && bar->RightShiftButton() != nullptr && bar->RightShiftButton()->isVisible() &&
                            bar->RightShiftButton()->isEnabled();
             ++shift) {
            bar->ShiftRight();
            look();
        }
        for (QWidget* button : bar->Buttons()) {
            EXPECT_TRUE(seen.contains(button)) << button->objectName().toStdString();
        }
    }
}

TEST(FirstLook, AMaximisedMainWindowComesBackMaximised)
{
    JourneyClient client(3);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    main->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(main->isMaximized());
    client.stop();
    {
        TIniMemo settings(ClientFixture::userSettingsFile());
        EXPECT_TRUE(settings.ReadBool(QStringLiteral("KestView"), QStringLiteral("Maximized"), false));
    }

    main = client.start();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isMaximized());
    // Its normal bounds, which it returns to, still hold the row of tool buttons.
    const QRect area = main->screen()->availableGeometry();
    EXPECT_GE(main->normalGeometry().width(), std::min(main->ToolPanel->RowWidth(), area.width() - 12));
    main->showNormal();
    QApplication::processEvents();
    client.stop();
    {
        TIniMemo settings(ClientFixture::userSettingsFile());
        EXPECT_FALSE(settings.ReadBool(QStringLiteral("KestView"), QStringLiteral("Maximized"), true));
    }
    main = client.start();
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(main->isMaximized());
}

TEST(FirstLook, ATabWithoutRowsShowsItsColumnHeaders)
{
    JourneyClient client(0);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(main->Grid->InnerGrid()->model()->rowCount(), 0);
    TGridHeader* header = main->Grid->Header();
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->isVisible());
    EXPECT_GT(header->count(), 1);
    EXPECT_EQ(header->count(), main->Grid->GetColCount());
    EXPECT_GT(header->height(), 0);
}

} // namespace
} // namespace kest::test
