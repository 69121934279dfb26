// The user options dialog, opened from the main window's Tools menu: OK
// leaves the tab the user works in with its column titles, its rows and the
// sort the user gave it but has not saved; the shared defaults stay in
// their place when set.

#include "JourneyClient.h"

#include "controls/grid/InfoGrid.h"
#include "tests/support/ScriptedDialogs.h"
#include "views/options/OptsForm.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

namespace kest::test {
namespace {

// The column titles the grid's header shows.
QStringList headerTitles(TFilterDBGrid& grid)
{
    QStringList titles;
    const QAbstractItemModel* model = grid.InnerGrid()->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        titles << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    return titles;
}

// Opens the options from the main window's Tools menu, clicks Control on
// the dialog's page Page and then OK.
void changeOptions(TPevForm& main, int page, const QString& control)
{
    QAction* options = main.findChild<QAction*>(QStringLiteral("OptionsMenu1"));
    ASSERT_NE(options, nullptr);
    ScriptedDialogs dialogs;
    dialogs.then([&](QDialog& d) {
        auto& form = dynamic_cast<TOptsForm&>(d);
        d.show();
        const QRect item = form.ItemList->visualItemRect(form.ItemList->item(page));
        QTest::mouseClick(form.ItemList->viewport(), Qt::LeftButton, {}, item.center());
        auto* button = d.findChild<QAbstractButton*>(control);
        EXPECT_NE(button, nullptr) << control.toStdString();
        if (button != nullptr) {
            EXPECT_TRUE(button->isVisible() && button->isEnabled()) << control.toStdString();
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
        }
        QTest::mouseClick(form.OKButton, Qt::LeftButton);
        return d.result();
    });
    options->trigger();
    QApplication::processEvents();
    EXPECT_EQ(dialogs.shownCount(), 1);
}

TEST(UserOptions, OkKeepsTheCurrentTabAsTheUserLeftIt)
{
    JourneyClient client(12);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));
    clickHeader(*main->Grid, fld_Title);
    const QStringList titles = headerTitles(*main->Grid);
    const QStringList rows = shownColumn(*main->Grid, fld_ID);
    ASSERT_EQ(rows.size(), 12);

    // A hint option changes; the person's tabs still come from where they did.
    changeOptions(*main, 5, QStringLiteral("LongHintCheck"));
    EXPECT_EQ(main->NoteBook->TabIndex(), 1);
    EXPECT_EQ(headerTitles(*main->Grid), titles);
    EXPECT_EQ(shownColumn(*main->Grid, fld_ID), rows) << "the rows, in the user's order";
}

TEST(UserOptions, ANewTabSourceShowsItsFirstTabWhole)
{
    JourneyClient client(12);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    const QStringList titles = headerTitles(*main->Grid);
    const QStringList rows = shownColumn(*main->Grid, fld_ID);
    ASSERT_FALSE(rows.isEmpty());
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));

    // Private tabs start as a copy of the default ones: the same first tab.
    changeOptions(*main, 1, QStringLiteral("PrivateRadio"));
    EXPECT_EQ(main->NoteBook->TabIndex(), 0);
    EXPECT_EQ(headerTitles(*main->Grid), titles);
    EXPECT_EQ(shownColumn(*main->Grid, fld_ID), rows);
    // F5 reads the tab again, as it did before.
    QTest::keyClick(main->Grid->InnerGrid(), Qt::Key_F5);
    EXPECT_EQ(shownColumn(*main->Grid, fld_ID), rows);
}

// The shared defaults stay under their label when an administrator sets them
// for everybody, on both pages that show them.
TEST(UserOptions, SettingTheDefaultsKeepsThemUnderTheirLabel)
{
    JourneyClient client(3);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start(QStringLiteral("PEER"));
    ASSERT_NE(main, nullptr);
    QAction* options = main->findChild<QAction*>(QStringLiteral("OptionsMenu1"));
    ASSERT_NE(options, nullptr);
    const struct {
        int page;
        const char* button;
    } cases[] = {{TOptsState::MailSetupPage, "DefaultMailButton"},
                 {TOptsState::TemplatesPage, "DefaultTemplateButton"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ScriptedDialogs dialogs;
        dialogs.then([&](QDialog& d) {
            auto& form = dynamic_cast<TOptsForm&>(d);
            d.show();
            const QRect item = form.ItemList->visualItemRect(form.ItemList->item(c.page));
            QTest::mouseClick(form.ItemList->viewport(), Qt::LeftButton, {}, item.center());
            QWidget* page = form.Notebook->currentWidget();
            QLabel* label = nullptr;
            for (QLabel* l : page->findChildren<QLabel*>()) {
                if (l->text() == QLatin1String("Default Settings:")) {
                    label = l;
                }
            }
            EXPECT_NE(label, nullptr);
            auto* button = page->findChild<QPushButton*>(QString::fromLatin1(c.button));
            EXPECT_TRUE(button != nullptr && button->isEnabled());
            if (label == nullptr || button == nullptr) {
                return int(QDialog::Rejected);
            }
            QApplication::processEvents();
            const QRect before = form.DefaultsGrid->geometry();
            for (int click = 0; click < 2; ++click) {
                QTest::mouseClick(button, Qt::LeftButton);
                QApplication::processEvents();
                EXPECT_EQ(form.DefaultsGrid->parentWidget(), page);
                EXPECT_TRUE(form.DefaultsGrid->isVisible());
                EXPECT_EQ(form.DefaultsGrid->geometry(), before) << "click " << click;
                // Right under the label, not below an empty stretch.
                EXPECT_LE(form.DefaultsGrid->y() - label->geometry().bottom(), 12) << "click " << click;
            }
            QTest::mouseClick(form.CancelButton, Qt::LeftButton);
            return d.result();
        });
        options->trigger();
        QApplication::processEvents();
        EXPECT_EQ(dialogs.shownCount(), 1);
    }
}

} // namespace
} // namespace kest::test
