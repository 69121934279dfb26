// The SQL Setup page inside the utility's window on a real server
// directory: what the typed values enable, and the active database switch
// asking first and rebuilding the task list.

#include "data/settings/IniMemo.h"
#include "dbutil/BackupForm.h"
#include "dbutil/SqlSetupPage.h"
#include "tests/dbutil/NewSite.h"
#include "tests/dbutil/SqlScratchDatabase.h"
#include "tests/support/TestSeams.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using kest::test::TempFolder;

// Gives the texts as the list holds them, including the leading space that the comparisons expect.
QStringList taskTexts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) {
        out.append(list->item(i)->text());
    }
    return out;
}

} // namespace

TEST(SqlSetupPage, TypedValuesEnableConnectAndTheSwitchAsksFirst)
{
    TempFolder folder;
    const QString server = makeServer(folder.file("server"));
    const QString ini = QDir(server).filePath("KestSys.ini");
    // Written before the form is built, so the page finds a completed upload and enables the SQL
    // button without a real one. The temporary object is gone by the end of the statement.
    TIniMemo(ini).WriteInteger("Settings", "SQLLoaded", 1);
    TAdmCommandLine line;
    line.serverDir = server;
    // Task number 4 opens the SQL Setup page, as the assertion after the form confirms.
    line.pageNumber = 4;
    TBackupForm form(line, server);
    ASSERT_EQ(form.page(), SQLPage);
    // A page shown from code marks its task, so the list and the title agree.
    form.ShowPage(CompRepPage);
    EXPECT_EQ(form.findChild<QListWidget*>("Choices")->currentItem()->text(), " Compact/Repair");
    form.ShowPage(SQLPage);
    EXPECT_EQ(form.findChild<QListWidget*>("Choices")->currentItem()->text(), " SQL Setup");
    auto* connect = form.findChild<QPushButton*>("TestConnectBtn");
    auto* doit = form.findChild<QPushButton*>("DoitButton");
    auto* sql = form.findChild<QPushButton*>("SQLBtn");
    auto* standard = form.findChild<QPushButton*>("StandardBtn");
    // The pointers are used without checks below, so a renamed button has to stop the test here.
    ASSERT_TRUE(connect && doit && sql && standard);
    EXPECT_EQ(doit->text(), "Upload SQL DB");
    EXPECT_FALSE(connect->isEnabled());
    form.findChild<QLineEdit*>("SQLHostEdit")->setText("pc1");
    form.findChild<QLineEdit*>("SQLServerEdit")->setText("db.example");
    form.findChild<QLineEdit*>("DatabaseEdit")->setText("kest");
    // Host, server and database are filled in but the user is not. The user name is the last value
    // Connect waits for; a password is not needed.
    EXPECT_FALSE(connect->isEnabled());
    form.findChild<QLineEdit*>("SQLUserEdit")->setText("adm");
    EXPECT_TRUE(connect->isEnabled());
    // A database name that shows nothing is no name to connect to or create.
    for (const QString& invisible : {QStringLiteral("\u200b"), QStringLiteral(" \u2060\u00a0"), QStringLiteral("\x01")}) {
        // These are a zero-width space, a word joiner with a no-break space, and a control
        // character. Trimming white space would not empty them, since the zero-width space, the
        // joiner and the control character do not count as space. The other edits stay valid, so
        // the database name alone can disable the button.
        form.findChild<QLineEdit*>("DatabaseEdit")->setText(invisible);
        EXPECT_FALSE(connect->isEnabled()) << invisible.toStdString();
    }
    // A proper name brings the button back, so the refusal follows the current text and does not
    // stick.
    form.findChild<QLineEdit*>("DatabaseEdit")->setText("kest");
    EXPECT_TRUE(connect->isEnabled());
    // Not connected: nothing to upload to.
    EXPECT_FALSE(doit->isEnabled());
    EXPECT_EQ(form.findChild<QLineEdit*>("ConnectedEdit")->text(), "Not Connected");
    EXPECT_TRUE(sql->isEnabled());   // an upload completed once

    auto* choices = form.findChild<QListWidget*>("Choices");
    {
        // Each block has its own boxes, so its answers and its count of shown boxes start afresh.
        kest::test::ScriptedBoxes boxes;
        boxes.answer(kest::IdNo);
        sql->click();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].caption, "Set SQL Database Active");
        // The click itself checks the SQL button before the question is answered, so after No the
        // page has to move the mark back to Standard.
        EXPECT_TRUE(standard->isChecked());
        EXPECT_FALSE(sql->isChecked());
        // The default is the opposite of the expected value, so a missing key would fail the
        // check; the Yes block does the same with false.
        EXPECT_FALSE(TIniMemo(ini).ReadBool("Settings", "UseSQL", true));
        EXPECT_EQ(taskTexts(choices).size(), 4);
    }
    {
        kest::test::ScriptedBoxes boxes;
        boxes.answer(kest::IdYes);
        sql->click();
        EXPECT_TRUE(sql->isChecked());
        EXPECT_FALSE(standard->isChecked());
        EXPECT_TRUE(TIniMemo(ini).ReadBool("Settings", "UseSQL", false));
        // With the SQL database active the list shrinks from four tasks to two, and the page the
        // user is on remains among them.
        EXPECT_EQ(taskTexts(choices), (QStringList{" Shutdown", " SQL Setup"}));
    }
}

TEST(SqlSetupPage, AMissingDatabaseIsOfferedToBeCreatedAndThenConnected)
{
    SqlScratchDatabase scratch;
    SKIP_WITHOUT_SQL_SERVER(scratch);
    TempFolder folder;
    // Set before anything connects, because the default password file is looked up through HOME.
    qputenv("HOME", folder.path().toLocal8Bit());   // the password file is the case's own
    const QString server = makeServer(folder.file("server"));
    const QString ini = QDir(server).filePath("KestSys.ini");
    TAdmCommandLine line;
    line.serverDir = server;
    line.pageNumber = 4;
    TBackupForm form(line, server);
    // Each edit says what goes in it: the server's host and port are not
    // this site's own name.
    const auto caption = [&](const char* edit) {
        // A label is tied to its edit by its buddy, so the search depends neither on the label's
        // name nor on its place in the layout.
        for (QLabel* l : form.findChildren<QLabel*>()) {
            if (l->buddy() == form.findChild<QLineEdit*>(edit)) {
                return l->text();
            }
        }
        return QString();
    };
    EXPECT_TRUE(caption("SQLServerEdit").contains("host:port")) << caption("SQLServerEdit").toStdString();
    EXPECT_FALSE(caption("SQLHostEdit").contains("Host", Qt::CaseInsensitive)) << caption("SQLHostEdit").toStdString();

    // Built on the scratch database's unique name, so parallel runs do not meet, yet nothing has
    // created it when the page first connects.
    const QString wanted = scratch.name() + QStringLiteral("_typed");
    form.findChild<QLineEdit*>("SQLServerEdit")->setText(SqlScratchDatabase::serverName());
    form.findChild<QLineEdit*>("DatabaseEdit")->setText(wanted);
    form.findChild<QLineEdit*>("SQLUserEdit")->setText(SqlScratchDatabase::param("user"));
    auto* connect = form.findChild<QPushButton*>("TestConnectBtn");
    ASSERT_TRUE(connect->isEnabled());   // no client name needed
    const QString missing = QStringLiteral("The database \"%1\" does not exist on the server %2.").arg(wanted, SqlScratchDatabase::serverName());
    {
        kest::test::ScriptedBoxes boxes;
        boxes.answer(kest::IdNo);
        connect->click();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].caption, "Database Not Found");
        EXPECT_EQ(boxes.shown()[0].text, missing + "\r\rDo you want to create it?");
        EXPECT_EQ(form.findChild<QLineEdit*>("ConnectedEdit")->text(), "Not Connected");
        // After No, the typed name is not saved: settings are written only once a connection
        // succeeds.
        EXPECT_EQ(TIniMemo(ini).ReadString("POSTGRESQL", "DatabaseName"), QString());
    }
    {
        kest::test::ScriptedBoxes boxes;
        boxes.answer(kest::IdYes);
        // The typed values are still in the edits, so the same click meets the same missing
        // database and asks again.
        connect->click();
        ASSERT_EQ(boxes.shown().size(), 1);   // the question only: created and connected
        EXPECT_EQ(form.findChild<QLineEdit*>("ConnectedEdit")->text(), "Connected");
        EXPECT_TRUE(form.findChild<QPushButton*>("DoitButton")->isEnabled());
        EXPECT_EQ(TIniMemo(ini).ReadString("POSTGRESQL", "DatabaseName"), wanted);
    }
    // The page's connection is closed before the drop; FORCE ends any other session still on the
    // database.
    form.findChild<TSqlSetupPage*>()->DestDatabase().Close();
    // The scratch object drops only the database of its own name, so this second one has to be
    // removed here.
    kest::test::connectToTestServer()->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(wanted));
}

TEST(SqlSetupPage, EveryHintIsShownWholeInTheWindow)
{
    TempFolder folder;
    const QString server = makeServer(folder.file("server"));
    TAdmCommandLine line;
    line.serverDir = server;
    line.pageNumber = 4;
    TBackupForm form(line, server);
    form.show();
    // Layouts get their final sizes while events are processed; measured earlier, the labels could
    // have sizes the user never sees.
    QApplication::processEvents();
    auto* page = form.findChild<TSqlSetupPage*>();
    ASSERT_TRUE(page && page->isVisible());
    for (const TSqlEditText& t : TSqlSetupState::editTexts()) {
        // Stays null unless a label with exactly this hint is visible, so a hint cut short in the
        // text or hidden counts as missing.
        const QLabel* shown = nullptr;
        for (QLabel* l : page->findChildren<QLabel*>()) {
            if (l->text() == t.hint && l->isVisible()) {
                shown = l;
            }
        }
        ASSERT_TRUE(shown) << t.hint.toStdString();
        // Whole: as tall as its wrapped lines need, as wide as its longest
        // word, and inside the page.
        const QFontMetrics fm(shown->font());
        // Wrapping breaks lines at spaces, so a label narrower than its widest word would clip
        // that word however tall it is.
        int longestWord = 0;
        for (const QString& word : t.hint.split(' ')) {
            longestWord = std::max(longestWord, fm.horizontalAdvance(word));
        }
        // heightForWidth() gives the height the wrapped text needs at the label's present width. A
        // hint needing three lines in a label two lines tall fails here.
        EXPECT_GE(shown->height(), shown->heightForWidth(shown->width())) << t.hint.toStdString();
        EXPECT_GE(shown->width(), longestWord) << t.hint.toStdString();
        // The label may sit in a nested container, where its own position is relative to that
        // parent. mapTo() turns it into page coordinates, so it can be compared with the page's
        // rectangle.
        const QRect onPage(shown->mapTo(page, QPoint(0, 0)), shown->size());
        EXPECT_TRUE(page->rect().contains(onPage)) << t.hint.toStdString();
    }
}
