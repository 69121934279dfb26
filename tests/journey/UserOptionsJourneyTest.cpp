// OK in the user options dialog, opened from the main window's Tools menu:
// the tab the user works in keeps its column titles, its rows and the sort
// the user gave it but has not saved.

#include "JourneyClient.h"

#include "tests/support/ScriptedDialogs.h"
#include "views/options/OptsForm.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QPushButton>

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

} // namespace
} // namespace kest::test
