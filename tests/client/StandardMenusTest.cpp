// The standard menus on a real server directory after an automatic log-in:
// the Window menus of the main and the detail window, the Admin menu with
// its lookup tables, the Tools and Help menus, the web page command, the
// About box, and the detail window's text-control menu with Paste From File.

#include "client/app/ClientSeams.h"
#include "client/app/Login.h"
#include "client/app/MenuRules.h"
#include "client/app/MenuUtil.h"
#include "client/app/PopUpTextMenu.h"
#include "client/app/ShellState.h"
#include "client/app/ClientState.h"
#include "controls/edits/QuorEdit.h"
#include "client/app/SplashForm.h"
#include "client/app/WorkData.h"
#include "client/admin/AboutInfoForm.h"
#include "client/detail/ProbForm.h"
#include "client/lookups/LookupUtil.h"
#include "controls/combos/KestComboEdit.h"
#include "controls/forms/FormList.h"
#include "data/tables/QuorTableCache.h"
#include "platform/db/Table.h"
#include "client/app/WindowMessages.h"
#include "client/dialogs/AboutBox.h"
#include "client/main/PevForm.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/edits/KestDBMemo.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "platform/db/Field.h"
#include "platform/ui/Beep.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using kest::test::ClientFixture;
using kest::test::ScriptedBoxes;
using kest::test::ScriptedDialogs;

// A client logged in as a System user, with its main window.
struct MenuClient {
    // Declared first, so it is destroyed last: the windows and the work data are gone before the
    // fixture is taken down.
    ClientFixture client{2};
    // Stays null when the log-in fails, which is why the tests assert it before they use a window.
    std::unique_ptr<TPevForm> main;
    // Raised by the beeper set in the constructor. Tests compare it before and after a step, so
    // earlier beeps do not matter.
    int beeps = 0;

    // The order matters: the person is added before the client starts, and the log-in values and
    // WorkData are in place before RunLogin, so that it can log in as TESTER without asking. The
    // main window is made after that, and only on success.
    MenuClient()
    {
        client.addPeople({{QStringLiteral("TESTER"), QStringLiteral("System")}}, QStringLiteral("TESTER"));
        kest::restoreDeclaredNames();
        client.start();
        programState().AppInfo.Registry->WriteString(QStringLiteral("Login"), QStringLiteral("LoginID"),
                                                     QStringLiteral("TESTER"));
        programState().AppInfo.Registry->WriteBool(QStringLiteral("Login"), QStringLiteral("AutomaticLogin"), true);
        programState().AppInfo.Registry->WriteBool(QStringLiteral("Settings"), QStringLiteral("ShowIntro"), false);
        clientState().WorkData = std::make_unique<TWorkData>();
        if (RunLogin(false)) {
            main = std::make_unique<TPevForm>();
        }
        // The lambda keeps a pointer to this object, so a MenuClient has to stay where it was
        // made. It is set last, so beeps during the log-in are not counted.
        kest::setBeeper([this] { ++beeps; });
    }
    // The windows go before WorkData. A test may have deleted the detail window itself; the
    // pointer then reads as null, and deleting null does nothing.
    ~MenuClient()
    {
        delete clientState().ProbForm.data();
        main.reset();
        clientState().WorkData.reset();
    }
    // Opens request 1 and then picks up the window from the client state, where ShowWorkRequest
    // leaves it. The cast is dereferenced at once, so a TProbForm must be there. The reference
    // holds until that window is deleted.
    TProbForm& detail()
    {
        ShowWorkRequest(nullptr, kest::TRequestRef::id(1), true);
        return *qobject_cast<TProbForm*>(clientState().ProbForm.data());
    }
};

// Lists a menu in its own order, with the ampersands kept. A separator gives "-" whatever its
// text, so an item, a line and an item read as three entries. Visibility is not looked at, so
// hidden items are listed too.
QStringList captions(const QMenu& menu)
{
    QStringList list;
    for (const QAction* a : menu.actions()) {
        list.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    return list;
}

// Finds the menu by object name at any depth below the form. A missing one throws with its name,
// so the test fails with a readable reason instead of using a null pointer.
QMenu& menuOf(QWidget& form, const char* name)
{
    auto* menu = form.findChild<QMenu*>(QLatin1String(name));
    if (menu == nullptr) {
        throw std::runtime_error(name);
    }
    return *menu;
}

// Both windows are open at first, and each must list itself as well as the other. Then the detail
// window is deleted, to see what a menu item made for it and a newly filled menu do.
TEST(StandardMenus, WindowsListEachOtherAndForgetClosedOnes)
{
    MenuClient c;
    ASSERT_TRUE(c.main);
    TProbForm& detail = c.detail();
    const QString mainTitle = c.main->windowTitle();
    const QString detailTitle = detail.windowTitle();
    // The casts give both pointers one type, which the braced list needs for its element type to
    // be deduced.
    for (QWidget* form : {static_cast<QWidget*>(c.main.get()), static_cast<QWidget*>(&detail)}) {
        // The menu is not shown here, so the signal that fills it is sent by hand before the
        // captions are read.
        emit menuOf(*form, "Window").aboutToShow();
        const QStringList items = captions(menuOf(*form, "Window"));
        EXPECT_TRUE(items.contains(mainTitle)) << form->objectName().toStdString();
        EXPECT_TRUE(items.contains(detailTitle)) << form->objectName().toStdString();
        // The order of the windows is left open, but the last two entries are fixed.
        EXPECT_EQ(items.mid(items.size() - 2), QStringList({"-", "&Minimize All"}));
    }
    // This pointer is used again after the window is gone. The menu must not be refilled before
    // that last use, since refilling could delete the action.
    QAction* detailItem = nullptr;
    for (QAction* a : menuOf(*c.main, "Window").actions()) {
        if (a->text() == detailTitle) {
            detailItem = a;
        }
    }
    ASSERT_NE(detailItem, nullptr);
    EXPECT_EQ(FindFormByHandle(*detailItem), &detail);

    // The menu still has its old item at this point. Looking up its window must give null, not the
    // address of the deleted form.
    delete clientState().ProbForm.data();
    EXPECT_EQ(FindFormByHandle(*detailItem), nullptr) << "a closed window is not followed";
    emit menuOf(*c.main, "Window").aboutToShow();
    const QStringList after = captions(menuOf(*c.main, "Window"));
    EXPECT_FALSE(after.contains(detailTitle));
    EXPECT_TRUE(after.contains(mainTitle));
}

TEST(StandardMenus, AdminToolsAndHelpItems)
{
    MenuClient c;
    ASSERT_TRUE(c.main);
    QMenu& admin = menuOf(*c.main, "Admin1");
    // Opened twice on purpose: after a single opening the duplicate check below would pass even if
    // every opening added the tables again.
    emit admin.aboutToShow();
    emit admin.aboutToShow();
    const QStringList items = captions(admin);
    // Stops the test here on a short menu, since the fixed positions read next would be out of
    // range.
    ASSERT_GE(items.size(), 6);
    EXPECT_EQ(items.at(0), "&People...");
    EXPECT_EQ(items.at(1), "-");
    const int rules = items.indexOf(QStringLiteral("R&ules..."));
    // Covers a missing item, where indexOf gives -1, and keeps the length used below from being
    // negative: mid(2, -1) would return the whole rest of the menu.
    ASSERT_GT(rules, 2);
    // Leaves out the entry just before Rules. With People, a line, two tables, a line and Rules,
    // the index is 5 and mid(2, 2) gives the two tables.
    QStringList tables = items.mid(2, rules - 3);
    EXPECT_FALSE(tables.isEmpty()) << "the lookup tables sit between People and Rules";
    QStringList sorted = tables;
    // Compares by the rules of the locale, so accented letters and case sort as a reader expects
    // and not by character code.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    EXPECT_EQ(tables, sorted);
    // This call changes the list, so the comparison with the sorted copy has to come first. It
    // returns how many entries it removed.
    EXPECT_EQ(tables.removeDuplicates(), 0) << "reopening the menu adds nothing twice";
    // Captions of lookup tables are the label and three dots without an ampersand, so a second
    // People entry would have this text and not that of the first item.
    EXPECT_FALSE(tables.contains(QStringLiteral("People..."))) << "People is listed once, first";
    EXPECT_EQ(items.mid(rules + 1), QStringList({"-", "&Backup Reminder...", "&Database Utility..."}));

    EXPECT_TRUE(c.main->findChild<QAction*>(QStringLiteral("OptionsMenu1"))->isEnabled());
    EXPECT_EQ(captions(menuOf(*c.main, "Help1")),
              QStringList({"Quorvin Kest Help &Contents...", "&Search for Help on...", "-", "W&elcome Screen...",
                           "Quorvin Kest &ReadMe...", "-", "System &Information...", "-", "Quorvin &Web Page...",
                           "&About..."}));
    EXPECT_FALSE(c.main->findChild<QAction*>(QStringLiteral("HelpContents1"))->isEnabled()) << "no help file";

    // The detail window keeps its own Admin items after the rules item:
    // Customize, then the lookup table's properties.
    TProbForm& detail = c.detail();
    // Read without sending aboutToShow. Positions are taken from the rules item, as the number of
    // entries before it may vary.
    const QStringList adminItems = captions(menuOf(detail, "Admin1"));
    const qsizetype rulesItem = adminItems.indexOf(QStringLiteral("R&ules..."));
    ASSERT_GE(rulesItem, 0);
    // Makes the two reads after the rules item valid: with that item at 4, entries 5 and 6 need a
    // size of at least 7.
    ASSERT_GE(adminItems.size(), rulesItem + 3);
    EXPECT_EQ(adminItems[rulesItem + 1], "&Customize Work Request...");
    EXPECT_TRUE(adminItems[rulesItem + 2].endsWith(QStringLiteral("&Table Properties...")))
        << adminItems[rulesItem + 2].toStdString();
    EXPECT_EQ(detail.DBUtility1, detail.findChild<QAction*>(QStringLiteral("DBUtility1")));
}

// The priority field must be linked to a lookup table before its combo has a cache. Once it is,
// the table's Admin item is triggered twice with a different control focused, and the calls to the
// editor are compared.
TEST(StandardMenus, ALookupItemOpensTheEditorOnTheFocusedCombosValue)
{
    MenuClient c;
    ASSERT_TRUE(c.main);
    TProbForm& detail = c.detail();
    {
        // The block ends the life of this table before the window is told about the rules.
        TTable rules;
        rules.SetDatabaseName(LogDatabaseName);
        rules.SetTableName(tblRules);
        rules.Open();
        // A new server links the priority already.
        if (!rules.Locate(fldTableName + u';' + fldFieldName, QVariantList{QStringLiteral("LOG"), fld_PRIORITY.toUpper()},
                          {})) {
            rules.Append();
            rules.FieldByName(fldTableName)->SetAsString(QStringLiteral("LOG"));
            rules.FieldByName(fldFieldName)->SetAsString(fld_PRIORITY);
            rules.FieldByName(fldLookupTab)->SetAsString(QStringLiteral("Priority"));
            rules.Post();
        }
    }
    // The window was open before the rule was written, so it is told of the change before its
    // combo is asked for the cache.
    SendAppNotify(&detail, anRules);
    TQuorTableCache* cache = detail.Log_PRIORITY->TableCache();
    ASSERT_NE(cache, nullptr);
    QList<QPair<QString, QString>> opened;
    // Takes the place of the real editor: the call is noted and no window opens.
    kest::changeClientSeams().OpenLookupEditor = [&](const QString& Table, const QString& Value) {
        opened.append({Table, Value});
    };

    QMenu& admin = menuOf(detail, "Admin1");
    emit admin.aboutToShow();
    QAction* priority = nullptr;
    for (QAction* a : admin.actions()) {
        // Built from the cache's own label, so the test does not depend on how the table is
        // titled.
        if (a->text() == cache->GetTableLabel() + QStringLiteral("...")) {
            priority = a;
        }
    }
    ASSERT_NE(priority, nullptr);
    // The value comes from the control that has the focus when the item is triggered, so the focus
    // is set before each trigger. The table is the same both times; only the value differs.
    detail.Log_PRIORITY->setFocus();
    detail.Log_PRIORITY->setText(QStringLiteral("3-Normal"));
    priority->trigger();
    detail.Log_TITLE->setFocus();
    priority->trigger();
    // Both entries are read below, so a missing call ends the test here.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], qMakePair(cache->Name(), QStringLiteral("3-Normal")));
    EXPECT_EQ(opened[1], qMakePair(cache->Name(), QString())) << "another control focused: no value";
}

// The first part goes through the menu item with a working browser, the second calls the command
// directly with a browser that fails. The two failures have different messages.
TEST(StandardMenus, TheWebPageOpensOnlyAWebAddress)
{
    MenuClient c;
    ASSERT_TRUE(c.main);
    QList<QUrl> opened;
    bool browserWorks = true;
    // Both variables are captured by reference, so changing browserWorks later alters the answer
    // without setting the function again.
    kest::changeClientSeams().OpenWebAddress = [&](const QUrl& url) {
        opened.append(url);
        return browserWorks;
    };
    struct Case {
        const char* address;
        bool opens;
        const char* message;   // empty: no box
    } cases[] = {
        {"https://example.org/kest", true, ""},
        {"file:///bin/sh", false, "Cannot open browser for web site:\r\rAddress: file:///bin/sh"},
        {"", false, "Cannot open browser for web site:\r\rAddress: "},
    };
    for (const Case& k : cases) {
        // The list is shared by the cases. Without this the address opened by the first would be
        // counted in the second.
        opened.clear();
        programState().SystemSettings->WriteString(QStringLiteral("Settings"), QStringLiteral("WebPage"),
                                                   QLatin1String(k.address));
        // Made anew in each round, so the count covers one case.
        ScriptedBoxes boxes;
        c.main->findChild<QAction*>(QStringLiteral("WebPage1"))->trigger();
        EXPECT_EQ(opened.size(), k.opens ? 1 : 0) << k.address;
        // Tests the first character, which is the terminating zero for an empty string.
        if (*k.message) {
            ASSERT_EQ(boxes.shown().size(), 1) << k.address;
            EXPECT_EQ(boxes.shown().at(0).caption, "Cannot Access Internet");
            EXPECT_EQ(boxes.shown().at(0).text, QString::fromUtf8(k.message));
        } else {
            EXPECT_TRUE(boxes.shown().isEmpty()) << k.address;
        }
    }
    // The address is acceptable now, so it reaches the opening function, and its false result
    // brings the message about a missing browser.
    browserWorks = false;
    programState().SystemSettings->WriteString(QStringLiteral("Settings"), QStringLiteral("WebPage"),
                                               QStringLiteral("http://example.org"));
    ScriptedBoxes boxes;
    HelpWebPage(c.main.get());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).text,
              "There is no associated web browser for the web site:\r\rAddress: http://example.org");
}

// The splash form's panel is moved into the box while it is open and must be back under its old
// parent before System Information appears.
TEST(StandardMenus, AboutBoxLendsTheProductPanelAndMoreInfoOpensSystemInformation)
{
    MenuClient c;
    ASSERT_TRUE(c.main);
    TSplashForm& splash = *c.client.shell();
    QWidget* panel = splash.InfoPanel;
    // Remembered before the box opens, since the parent changes while the panel is lent.
    QWidget* home = panel->parentWidget();
    bool sawPanel = false;
    bool sawInformation = false;
    ScriptedDialogs dialogs;
    // Steps are used in the order the dialogs appear, and the value a step returns is that
    // dialog's result.
    dialogs
        .then([&](QDialog& d) {
            // A reference cast throws when another kind of dialog appears. The next step casts a
            // pointer instead, which gives null and leaves its flag false.
            auto& box = dynamic_cast<TAboutBox&>(d);
            EXPECT_EQ(box.windowTitle(), "About");
            EXPECT_EQ(box.ContactBtn->text(), "Contact Us...");
            EXPECT_EQ(box.MoreInfoButton->text(), "More Info...");
            EXPECT_EQ(box.Closebutton->text(), "Close");
            EXPECT_TRUE(box.Closebutton->isDefault());
            EXPECT_EQ(box.DlgButtonPanel1->height(), 45);
            // The panel's parent is read after the box is shown and before the click, because the
            // click ends the box and the panel then goes home.
            box.show();
            sawPanel = panel->parentWidget() == box.DbInfoForm;
            box.MoreInfoButton->click();
            return box.result();
        })
        .then([&](QDialog& d) {
            sawInformation = dynamic_cast<TAboutInfoForm*>(&d) != nullptr;
            EXPECT_EQ(panel->parentWidget(), home) << "the box gave the panel back before";
            return int(QDialog::Rejected);
        });
    c.main->findChild<QAction*>(QStringLiteral("About1"))->trigger();
    // The expectations inside a step do not run if its dialog never appears. The flags and the
    // count show that both steps ran.
    EXPECT_TRUE(sawPanel);
    EXPECT_TRUE(sawInformation);
    EXPECT_EQ(dialogs.shownCount(), 2);
    EXPECT_EQ(panel->parentWidget(), home);

    // Close shows nothing after the box.
    ScriptedDialogs closing;
    closing.then([](QDialog& d) {
        auto& box = dynamic_cast<TAboutBox&>(d);
        box.Closebutton->click();
        return box.result();
    });
    ShowAbout();
    EXPECT_EQ(closing.shownCount(), 1);
}

// The same command has two meanings: a memo of the request loses its text, while for the notes
// grid's memo the current row is deleted.
TEST(StandardMenus, DeleteAsksThenClearsAMemoOrDeletesTheNote)
{
    MenuClient c;
    ASSERT_TRUE(c.main);
    TProbForm& detail = c.detail();
    MyPopUpTextMenu& menu = *detail.TextMenu;
    const QString description = detail.TabLog.FieldByName(fld_DESCRIPTION)->AsString();
    // An empty description would make the clearing below prove nothing.
    ASSERT_FALSE(description.isEmpty());
    {
        ScriptedBoxes boxes;
        // Answers are used in order: No makes the first call return false and change nothing, Yes
        // lets the second clear the field.
        boxes.answer(kest::IdNo).answer(kest::IdYes);
        EXPECT_FALSE(menu.DeleteMemo(detail, detail.Log_DESCRIPT));
        EXPECT_EQ(detail.TabLog.FieldByName(fld_DESCRIPTION)->AsString(), description);
        EXPECT_TRUE(menu.DeleteMemo(detail, detail.Log_DESCRIPT));
        EXPECT_TRUE(detail.TabLog.FieldByName(fld_DESCRIPTION)->IsNull()) << "a memo of the request is cleared";
        EXPECT_EQ(detail.TabLog.State(), dsEdit);
        ASSERT_EQ(boxes.shown().size(), 2);
        EXPECT_EQ(boxes.shown().at(0).caption, "Confirm Delete");
        EXPECT_EQ(boxes.shown().at(0).text, "Delete Note?");
        // The clearing was an edit not yet posted. Dropping it restores the description before the
        // notes are tried.
        detail.TabLog.Cancel();
    }
    // A note is a row of the request's notes: Yes deletes the row, with
    // the window's own question.
    detail.TabComments.Append();
    // Sharing this value with the request is what makes the row one of its notes.
    detail.TabComments.FieldByName(fld_ID)->SetAsInteger(detail.TabLog.FieldByName(fld_ID)->AsInteger());
    detail.TabComments.FieldByName(fld_COMMENT_ID)->SetAsInteger(-1);
    detail.TabComments.FieldByName(fld_Comments)->SetAsString(QStringLiteral("A note"));
    detail.TabComments.Post();
    // Counted after the post, so the new note is included and one deletion gives one less.
    const int notes = detail.TabComments.RecordCount();
    // The handler changes the question through its reference parameter, so the box shows this text
    // and not the "Delete Note?" seen above.
    menu.OnDeleteNote = [](QWidget*, QString& Text) { Text = QStringLiteral("Delete this note?"); };
    ScriptedBoxes boxes;
    boxes.answer(kest::IdYes);
    EXPECT_TRUE(menu.DeleteMemo(detail, detail.Com_COMMENT));
    EXPECT_EQ(detail.TabComments.RecordCount(), notes - 1);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).text, "Delete this note?");
}

// Picks Path in the next file dialog.
ScriptedDialogs::Step choose(const QString& Path)
{
    // The path is captured by value, because the step runs after this function has returned.
    return [Path](QDialog& d) {
        auto& dialog = dynamic_cast<QFileDialog&>(d);
        dialog.selectFile(Path);
        return int(QDialog::Accepted);
    };
}

// The menu's separators are lines: none carries a text, which a menu would
// draw as a title row (a "-" as high as an item) in place of the line.
TEST(StandardMenus, TextMenuSeparatorsAreLines)
{
    MenuClient c;
    ASSERT_TRUE(c.main);
    TProbForm& detail = c.detail();
    MyPopUpTextMenu& menu = *detail.TextMenu;
    // Sets which items show for this control. The description memo is used because its menu has
    // the file items and the notes item, and so the lines before them.
    ASSERT_TRUE(menu.BeforePopup(detail.Log_DESCRIPT));
    int itemHeight = 0;
    QList<QAction*> separators;
    for (QAction* a : menu.actions()) {
        // Hidden actions take no room in the menu, so their geometry says nothing.
        if (!a->isVisible()) {
            continue;
        }
        if (a->isSeparator()) {
            separators.append(a);
        } else {
            // The tallest visible item is the measure; a separator drawn as a title row would
            // reach about that height.
            itemHeight = std::max(itemHeight, menu.actionGeometry(a).height());
        }
    }
    // Without this an empty list would pass the loop below unchecked.
    ASSERT_GE(separators.size(), 3) << "after the undo item, before the file items and before the notes";
    for (QAction* a : separators) {
        SCOPED_TRACE(a->objectName().toStdString());
        EXPECT_TRUE(a->text().isEmpty()) << a->text().toStdString();
        EXPECT_LT(menu.actionGeometry(a).height(), itemHeight);
    }
}

TEST(StandardMenus, TextMenuEnablingAndPasteFromFile)
{
    MenuClient c;
    ASSERT_TRUE(c.main);
    TProbForm& detail = c.detail();
    MyPopUpTextMenu& menu = *detail.TextMenu;
    // Searches the menu's own actions by object name and throws the name when none matches, so a
    // renamed item is easy to spot.
    auto item = [&menu](const char* name) {
        for (QAction* a : menu.actions()) {
            if (a->objectName() == QLatin1String(name)) {
                return a;
            }
        }
        throw std::runtime_error(name);
    };

    // A read-only data edit: the menu opens, Copy and Cut stay off.
    detail.Log_Days_Open->selectAll();
    ASSERT_TRUE(menu.BeforePopup(detail.Log_Days_Open));
    EXPECT_FALSE(item("CopyMenuItem")->isEnabled());
    EXPECT_FALSE(item("CutMenuItem")->isEnabled());
    EXPECT_FALSE(item("loadMenuItem")->isVisible()) << "file items only for memos";
    // A control without a data set gets no menu.
    EXPECT_FALSE(menu.BeforePopup(detail.GotoID));

    // The description memo: file items show; Paste needs clipboard text.
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    // This also sets the control for PasteFromFileClick, which takes no argument and works on the
    // one the menu was last prepared for. Preparing it for another control in between would change
    // the target.
    ASSERT_TRUE(menu.BeforePopup(detail.Log_DESCRIPT));
    EXPECT_TRUE(item("loadMenuItem")->isVisible());
    EXPECT_TRUE(item("loadMenuItem")->isEnabled());
    EXPECT_TRUE(item("PasteMenuItem")->isEnabled());
    EXPECT_TRUE(item("NotesMenuItem")->isVisible()) << "the memo shows a field of the window's table";
    EXPECT_TRUE(item("RulesMenuItem")->isVisible()) << "the detail window binds the rules command";

    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small.txt"));
    const QString large = dir.filePath(QStringLiteral("large.txt"));
    {
        // Both files are closed at the end of this block, so their data is on disk before the
        // command reads them.
        QFile f(small);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("From a file\nsecond line");
        QFile g(large);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        // One byte over the limit is the smallest size that must be refused.
        g.write(QByteArray(kest::menus::PasteFromFileLimit + 1, 'x'));
    }
    const QString before = detail.TabLog.FieldByName(fld_DESCRIPTION)->AsString();
    {
        ScriptedDialogs dialogs;
        dialogs.then(choose(large));
        ScriptedBoxes boxes;
        menu.PasteFromFileClick();
        ASSERT_EQ(boxes.shown().size(), 1);
        // The expected text comes from the function that words the refusal, so a change of wording
        // does not break the test.
        EXPECT_EQ(boxes.shown().at(0).text, kest::menus::PasteFromFileRefusal({kest::menus::TFileText::TooLarge}, large));
        EXPECT_EQ(detail.TabLog.FieldByName(fld_DESCRIPTION)->AsString(), before);
        EXPECT_EQ(detail.TabLog.State(), dsBrowse) << "a refused file does not start an edit";
    }
    {
        ScriptedDialogs dialogs;
        dialogs.then(choose(small));
        menu.PasteFromFileClick();
        EXPECT_EQ(detail.TabLog.FieldByName(fld_DESCRIPTION)->AsString(), "From a file\nsecond line");
        EXPECT_EQ(detail.TabLog.State(), dsEdit);
        // The pasted text is an edit not yet posted. Dropping it brings back the old description,
        // which the read-only check below compares with.
        detail.TabLog.Cancel();
    }
    // The handler checks the control again: a memo made read-only since the
    // menu opened gets nothing and no file dialog.
    detail.Log_DESCRIPT->SetReadOnly(true);
    {
        // No step is given, because no dialog may appear.
        ScriptedDialogs dialogs;
        const int beeps = c.beeps;
        menu.PasteFromFileClick();
        EXPECT_EQ(dialogs.shownCount(), 0);
        EXPECT_EQ(c.beeps, beeps + 1);
        EXPECT_EQ(detail.TabLog.FieldByName(fld_DESCRIPTION)->AsString(), before);
    }
    // So do the shared clipboard commands.
    detail.Log_DESCRIPT->setFocus();
    // With everything selected, a cut would empty the memo and a paste would replace its text, so
    // either one taking effect would show in the comparison.
    detail.Log_DESCRIPT->selectAll();
    const QString shown = detail.Log_DESCRIPT->toPlainText();
    CutClick(&detail);
    PasteClick(&detail);
    EXPECT_EQ(detail.Log_DESCRIPT->toPlainText(), shown);
}

} // namespace
