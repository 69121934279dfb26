// The title of a tab's view and the tab dialogs, as a user meets them:
// "Set Title" (Tabs menu and the grid's popup) edits the title above the
// grid, the tab takes it and the tabs are offered for saving; New Tab and
// Modify Tab name themselves, and a new tab without a description starts
// the title's edit.

#include "JourneyClient.h"

#include "controls/bars/TitleFrame.h"
#include "controls/tabs/QuorTabControl.h"
#include "tests/support/ScriptedDialogs.h"

#include <QGroupBox>
#include <QLineEdit>

namespace kest::test {
namespace {

QMenu* tabsMenu(TPevForm& main)
{
    return main.findChild<QMenu*>(QStringLiteral("Tabs1"));
}

// Whether the Tabs menu, as it opens, offers Caption.
bool offered(TPevForm& main, const QString& caption)
{
    QMenu* menu = tabsMenu(main);
    menu->popup(main.mapToGlobal(QPoint(10, 10)));
    QApplication::processEvents();
    bool enabled = false;
    for (QAction* a : menu->actions()) {
        if (a->text().remove(u'&') == caption) {
            enabled = a->isEnabled();
        }
    }
    menu->hide();
    return enabled;
}

// Types Title into the title panel's editor, which the user has opened,
// and ends the edit with Enter.
void typeTitle(TPevForm& main, const QString& title)
{
    QLineEdit* editor = main.TitlePanel->Editor();
    ASSERT_TRUE(main.TitlePanel->Editing()) << "the title is being edited";
    ASSERT_TRUE(editor->hasFocus());
    editor->selectAll();
    QTest::keyClicks(editor, title);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(main.TitlePanel->Editing());
}

TEST(TabTitle, SetTitleFromTheMenuAndThePopupRetitlesTheTabAndOffersSaving)
{
    JourneyClient client(3);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    ASSERT_FALSE(offered(*main, QStringLiteral("Save Tab Settings"))) << "nothing to save yet";

    struct Case {
        const char* name;
        std::function<void()> open;
        QString title;
    };
    const Case cases[] = {
        {"Tabs menu", [&] { clickMenuItem(*tabsMenu(*main), QStringLiteral("Set Title")); }, QStringLiteral("Night shift")},
        {"grid popup", [&] { clickMenuItem(*main->PopupOpen, QStringLiteral("Set Title")); }, QStringLiteral("Day shift")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        typeTitle(*main, c.title);
        const int tab = main->NoteBook->TabIndex();
        EXPECT_EQ(main->CurrentView()->GetTitle(), c.title);
        EXPECT_TRUE(main->CurrentView()->TitleChanged);
        EXPECT_TRUE(main->NoteBook->TabHints().value(tab).contains(c.title))
            << main->NoteBook->TabHints().value(tab).toStdString();
        EXPECT_TRUE(offered(*main, QStringLiteral("Save Tab Settings")));
    }
}

TEST(TabTitle, TabDialogsNameThemselvesAndANewUntitledTabStartsItsTitle)
{
    JourneyClient client(3);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    const QString label = main->TabList.GetTabLabel(main->NoteBook->TabIndex());

    QString caption;
    bool recordsChoosable = false;
    ScriptedDialogs dialogs;
    dialogs
        .then([&](QDialog& d) {
            caption = d.windowTitle();
            recordsChoosable = d.findChild<QGroupBox*>(QStringLiteral("MakeFromBox"))->isEnabled();
            return int(QDialog::Rejected);
        })
        .then([&](QDialog& d) {
            caption = d.windowTitle();
            recordsChoosable = d.findChild<QGroupBox*>(QStringLiteral("MakeFromBox"))->isEnabled();
            d.findChild<QLineEdit*>(QStringLiteral("Tabedit"))->setText(QStringLiteral("Late"));
            return int(QDialog::Accepted);
        });

    clickMenuItem(*tabsMenu(*main), QStringLiteral("Modify Tab..."));
    EXPECT_EQ(caption, QStringLiteral("Modify Tab Properties - ") + label);
    EXPECT_FALSE(recordsChoosable) << "a tab keeps where its records come from";

    clickMenuItem(*tabsMenu(*main), QStringLiteral("New Tab..."));
    EXPECT_EQ(caption, QStringLiteral("New Tab Properties"));
    EXPECT_TRUE(recordsChoosable);
    EXPECT_EQ(dialogs.shownCount(), 2);
    ASSERT_EQ(main->TabList.GetTabLabel(main->NoteBook->TabIndex()), QStringLiteral("Late"));
    EXPECT_TRUE(main->TitlePanel->Editing()) << "the new tab has no title yet";
    typeTitle(*main, QStringLiteral("Came in late"));
    EXPECT_EQ(main->CurrentView()->GetTitle(), QStringLiteral("Came in late"));
}

// The lowest row of the title panel where the caption Title is painted:
// where the panel's picture differs from its picture without a title.
int lowestInkRow(TPevForm& main, const QString& title)
{
    clickMenuItem(*main.PopupOpen, QStringLiteral("Set Title"));
    QLineEdit* editor = main.TitlePanel->Editor();
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    const QImage blank = main.TitlePanel->grab().toImage();
    clickMenuItem(*main.PopupOpen, QStringLiteral("Set Title"));
    typeTitle(main, title);
    const QImage shown = main.TitlePanel->grab().toImage();
    for (int y = shown.height() - 1; y >= 0; --y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) != blank.pixel(x, y)) {
                return y;
            }
        }
    }
    return -1;
}

TEST(TabTitle, TheTitleShowsItsLettersWhole)
{
    JourneyClient client(3);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    // The tails of g, j, p, q and y reach below the line that v and w
    // stand on: the panel shows them, where it cut them off.
    const int withTails = lowestInkRow(*main, QStringLiteral("gypsy query"));
    const int withoutTails = lowestInkRow(*main, QStringLiteral("vow over now"));
    ASSERT_GE(withoutTails, 0);
    EXPECT_GE(withTails, withoutTails + 2);
    EXPECT_LT(withTails, main->TitlePanel->height() - 1) << "the tails end above the panel's edge";
}

} // namespace
} // namespace kest::test
