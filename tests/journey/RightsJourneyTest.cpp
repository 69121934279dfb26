// Rights as the users of the assembled client meet them, each checked
// where the action happens: an Admin cannot take over a System person
// (network login, e-mail address, inactive flag, password, delete), a User
// or a Guest cannot reach the database utility or the backup reminder from
// any window, a Guest enters no requests, and a list or crosstab file that
// cannot be opened leaves no window behind and says why.

#include "DetailJourney.h"
#include "LookupJourney.h"

#include "client/app/CommandTable.h"
#include "controls/bars/SpeedBtn.h"
#include "platform/ui/WinColors.h"
#include "data/gui/ControlUtils.h"
#include "controls/combos/KestComboEdit.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"
#include "views/lists/CrossTabForm.h"
#include "views/options/OptsForm.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>

namespace kest::test {
namespace {

// Clicks Edit, types Text over the person's Field and clicks Save.
void typeInto(TLookupForm& editor, const QString& field, const QString& text)
{
    QTest::mouseClick(editor.EditButton, Qt::LeftButton);
    auto* edit = qobject_cast<QLineEdit*>(panelEditor(editor, field));
    ASSERT_NE(edit, nullptr) << "the panel lays out " << field.toStdString();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::mouseClick(editor.SaveButton, Qt::LeftButton);
    QApplication::processEvents();
}

QStringList captions(const ScriptedBoxes& boxes)
{
    QStringList out;
    for (const MessageBoxRequest& box : boxes.shown()) {
        out << box.caption;
    }
    return out;
}

struct PersonRow {
    QString netLogin;
    QString group;
    QString inactive;
    QString hash;
    QString email;
};

PersonRow storedPerson(JourneyClient& client, const QString& id)
{
    const auto value = [&](const QString* field) {
        return client
            .column([field] { return QStringLiteral("select %1 from %2 where %3 = :id").arg(*field, tblPeople, fld_Name); },
                    {{QStringLiteral("id"), id}})
            .value(0);
    };
    return {value(&fld_Net_Login), value(&fld_Perm), value(&fld_Inactive), value(&fld_Password_Hash),
            value(&fld_Email)};
}

TEST(RightsJourney, AnAdminCannotTakeOverASystemPerson)
{
    JourneyClient client(1);
    ASSERT_TRUE(client.available());
    JourneyClient::inColumnNames([&] { client.fixture().addPeople({{QStringLiteral("CHIEF"), QStringLiteral("Admin")}}, QString()); });
    client.exec([] { return QStringLiteral("update %1 set %2 = 'peer-hash', %3 = 'peer@example.org' where %4 = 'PEER'")
                         .arg(tblPeople, fld_Password_Hash, fld_Email, fld_Name); });
    ASSERT_NE(client.start(QStringLiteral("CHIEF")), nullptr);
    const PersonRow peerBefore = storedPerson(client, QStringLiteral("PEER"));
    ASSERT_EQ(peerBefore.group, QStringLiteral("System"));

    // CHIEF may change the people of his own level and below.
    {
        ScriptedBoxes boxes;
        QPointer<TLookupForm> editor = peopleEditorOn(QStringLiteral("TESTER"));
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->CanEdit());
        typeInto(*editor, fld_Net_Login, QStringLiteral("TESTERPC"));
        EXPECT_EQ(captions(boxes), QStringList());
        EXPECT_EQ(storedPerson(client, QStringLiteral("TESTER")).netLogin, QStringLiteral("TESTERPC"));
        delete editor.data();
    }

    // Whatever he tries on PEER, a System person, PEER stays as he was.
    struct Attempt {
        const char* name;
        std::function<void(TLookupForm&)> act;
    };
    const Attempt attempts[] = {
        {"his own network login given to PEER", [](TLookupForm& editor) { typeInto(editor, fld_Net_Login, GetNetUserName()); }},
        // PEER's notifications would go to him.
        {"PEER's e-mail address made his own",
         [](TLookupForm& editor) { typeInto(editor, fld_Email, QStringLiteral("chief@example.org")); }},
        {"PEER retired with the inactive box",
         [](TLookupForm& editor) {
             auto* box = qobject_cast<QCheckBox*>(panelEditor(editor, fld_Inactive));
             ASSERT_NE(box, nullptr);
             QTest::mouseClick(editor.EditButton, Qt::LeftButton);
             QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
             QTest::mouseClick(editor.SaveButton, Qt::LeftButton);
         }},
        {"Delete, answered Make Inactive", [](TLookupForm& editor) { QTest::mouseClick(editor.DeleteButton, Qt::LeftButton); }},
        {"a new password in PEER's options",
         [](TLookupForm& editor) {
             ScriptedDialogs dialogs;
             bool typedIn = true;
             dialogs.then([&](QDialog& d) {
                 auto& options = dynamic_cast<TOptsForm&>(d);
                 typedIn = !options.newPass->isReadOnly() || options.ClearPassButton->isEnabled();
                 for (QLineEdit* edit : {options.newPass, options.NewPassConfirm}) {
                     edit->setFocus();
                     QTest::keyClicks(edit, QStringLiteral("taken"));
                 }
                 if (options.OKButton->isEnabled()) {
                     QTest::mouseClick(options.OKButton, Qt::LeftButton);
                     return d.result();
                 }
                 return int(QDialog::Rejected);
             });
             ASSERT_NE(editor.OptionsButton, nullptr);
             QTest::mouseClick(editor.OptionsButton, Qt::LeftButton);
             QApplication::processEvents();
             EXPECT_FALSE(typedIn) << "the password edits are open for PEER";
         }},
    };
    for (const Attempt& attempt : attempts) {
        SCOPED_TRACE(attempt.name);
        ScriptedBoxes boxes;
        boxes.setDefaultAnswer(IdYes);   // the user confirms whatever is asked
        QPointer<TLookupForm> editor = peopleEditorOn(QStringLiteral("PEER"));
        ASSERT_NE(editor, nullptr);
        attempt.act(*editor);
        if (editor->Table().State() != dsBrowse) {
            editor->Table().Cancel();
        }
        delete editor.data();
        const PersonRow peer = storedPerson(client, QStringLiteral("PEER"));
        EXPECT_EQ(peer.netLogin, peerBefore.netLogin);
        EXPECT_EQ(peer.group, peerBefore.group);
        EXPECT_EQ(peer.inactive, peerBefore.inactive);
        EXPECT_EQ(peer.hash, peerBefore.hash);
        EXPECT_EQ(peer.email, peerBefore.email);
    }
}

// The item of the window's Admin menu captioned Caption.
QAction* adminItem(QWidget& window, const QString& caption)
{
    auto* admin = window.findChild<QMenu*>(QStringLiteral("Admin1"));
    if (admin == nullptr) {
        return nullptr;
    }
    emit admin->aboutToShow();
    for (QAction* item : admin->actions()) {
        if (item->text().remove(u'&') == caption) {
            return item;
        }
    }
    return nullptr;
}

// The Admin menu's database utility and backup reminder belong to the
// groups above User. Every window that carries the menu (the main and
// detail windows and the lookup editor) shows them so, and a Guest's or a
// User's command, run as a shortcut or a stale menu would, neither starts
// the utility nor opens a dialog. A Guest enters no requests, from the
// main window nor from a list; only the Edit Rules right (System) reaches
// a lookup table's properties from the Admin menu.
TEST(RightsJourney, EveryWindowKeepsTheAdminToolsFromUsersAndGuests)
{
    const QStringList tools = {QStringLiteral("Database Utility..."), QStringLiteral("Backup Reminder...")};
    for (const char* group : {"Guest", "User", "Admin", "System"}) {
        SCOPED_TRACE(group);
        const bool allowed = qstrcmp(group, "Admin") == 0 || qstrcmp(group, "System") == 0;
        JourneyClient client(3);
        ASSERT_TRUE(client.available());
        client.setGroup(QStringLiteral("TESTER"), QString::fromLatin1(group));
        TPevForm* main = client.start();
        ASSERT_NE(main, nullptr);
        ASSERT_EQ(programState().Permissions.GroupName(), QString::fromLatin1(group));

        const bool guest = qstrcmp(group, "Guest") == 0;
        TCrossTabForm* list = openByButton<TCrossTabForm>(*main, QStringLiteral("ListButton"));
        ASSERT_NE(list, nullptr);
        for (QWidget* window : {static_cast<QWidget*>(main), static_cast<QWidget*>(list)}) {
            QAction* item = kest::commands::ItemOf(*window, kest::commands::Cmd::NewRequest);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->isEnabled(), !guest) << window->windowTitle().toStdString();
            if (window == main) {
                EXPECT_EQ(main->NewButton->isEnabled(), !guest);
            }
            // Run as a shortcut or a window message would run it: the
            // command asks the group again.
            if (guest) {
                emit item->triggered(false);
                QApplication::processEvents();
                EXPECT_EQ(clientState().ProbForm.data(), nullptr) << window->windowTitle().toStdString();
            }
        }
        list->View().SetViewChanged(false);
        delete list;

        const struct {
            const char* window;
            std::function<QWidget*()> open;
        } windows[] = {
            {"main", [main]() -> QWidget* { return main; }},
            {"detail", [main]() -> QWidget* { return openRow(*main, 0); }},
            {"People editor", []() -> QWidget* { return peopleEditorOn(QStringLiteral("TESTER")); }},
        };
        for (const auto& w : windows) {
            SCOPED_TRACE(w.window);
            QWidget* window = w.open();
            ASSERT_NE(window, nullptr);
            ProgramStartRecorder starts;
            ScriptedBoxes boxes;
            for (const QString& caption : tools) {
                QAction* item = adminItem(*window, caption);
                ASSERT_NE(item, nullptr) << caption.toStdString();
                EXPECT_EQ(item->isEnabled(), allowed) << caption.toStdString();
                if (!allowed) {
                    // Run as a stale menu state or a shortcut would run it:
                    // the command asks the level again (an unexpected dialog
                    // fails).
                    emit item->triggered(false);
                    QApplication::processEvents();
                }
            }
            EXPECT_TRUE(starts.starts().isEmpty()) << starts.starts().value(0).program.toStdString();
            EXPECT_EQ(captions(boxes), QStringList());
        }
        // The table's properties are changed only with the Edit Rules right.
        QAction* props = adminItem(*TLookupForm::Instance(), QStringLiteral("People Table Properties..."));
        ASSERT_NE(props, nullptr);
        EXPECT_EQ(props->isEnabled(), qstrcmp(group, "System") == 0);
    }
}

// The fields a user may not change look it: a Guest's lookup fields in the
// detail window are grey as the plain fields around them, a User's that
// may be changed white as theirs.
TEST(RightsJourney, LookupFieldsShowWhetherTheyMayBeChanged)
{
    for (const char* group : {"Guest", "User"}) {
        SCOPED_TRACE(group);
        JourneyClient client(3);
        ASSERT_TRUE(client.available());
        client.setGroup(QStringLiteral("TESTER"), QString::fromLatin1(group));
        TPevForm* main = client.start();
        ASSERT_NE(main, nullptr);
        TProbForm* detail = openRow(*main, 2);
        ASSERT_NE(detail, nullptr);
        if (detail->EditButton->isEnabled()) {
            QTest::mouseClick(detail->EditButton, Qt::LeftButton);
        }
        const bool guest = qstrcmp(group, "Guest") == 0;
        EXPECT_EQ(GetControlColor(detail->Log_TITLE), kest::winColor(guest ? kest::clBtnFace : kest::clWindow));
        int combos = 0;
        for (TKestDBComboEdit* combo : detail->findChildren<TKestDBComboEdit*>()) {
            if (GetControlField(combo) == nullptr) {
                continue;
            }
            ++combos;
            SCOPED_TRACE(GetControlField(combo)->FieldName().toStdString());
            EXPECT_EQ(combo->ReadOnly(), guest);
            EXPECT_EQ(combo->Color(), kest::winColor(combo->ReadOnly() ? kest::clBtnFace : kest::clWindow));
        }
        EXPECT_GT(combos, 5);
        if (detail->Mode() == TProbMode::Edit) {
            detail->TabLog.Cancel();
        }
    }
}

TEST(RightsJourney, AListFileThatCannotOpenLeavesNoWindow)
{
    JourneyClient client(3);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    struct Case {
        const char* name;
        QString extra;   // the file's lines after its table and database
        QString error;   // what the error says
    };
    const Case cases[] = {
        {"a range value that is not a date",
         QStringLiteral("Range=1\r\n[Range]\r\n%1=not a date=2026-01-01\r\n").arg(fld_OPEN_DATE), QStringLiteral("not a date")},
        {"an index the table does not have", QStringLiteral("IndexName=NO_SUCH_IDX\r\n"), QStringLiteral("NO_SUCH_IDX")},
    };
    // A list file, and a crosstab file whose source view is the same.
    struct Kind {
        const char* file;
        QString head;      // what comes before the view's sections
        QString prefix;    // the view's section prefix
    };
    const Kind kinds[] = {
        {"/broken.qkl", QString(), QString()},
        {"/broken.qkx", QStringLiteral("[Crosstab]\r\nRowField=%1\r\nColField=%2\r\n").arg(fld_OWNER, fld_STATUS),
         QStringLiteral("Crosstab_Source:")},
    };
    for (const Case& c : cases) {
        for (const Kind& k : kinds) {
            SCOPED_TRACE(std::string(c.name) + " in " + k.file);
            const QString file = client.fixture().folder() + QString::fromLatin1(k.file);
            QFile::remove(file);
            const QString table = QStringLiteral("[%3Table]\r\nTableName=%1\r\nDatabaseName=%2\r\n")
                                      .arg(tblLog, LogDatabaseName, k.prefix);
            writeFile(file, k.head + table
                                + QString(c.extra).replace(QStringLiteral("[Range]"), u'[' + k.prefix + QStringLiteral("Range]")));
            ScriptedBoxes boxes;
            boxes.setDefaultAnswer(IdOk);
            const QWidgetList before = QApplication::topLevelWidgets();
            EXPECT_EQ(openViewFile(*main, file), nullptr);
            EXPECT_EQ(newWindow<TCrossTabForm>(before), nullptr) << "a list window is left";
            ASSERT_FALSE(boxes.shown().isEmpty());
            const MessageBoxRequest& last = boxes.shown().last();
            EXPECT_EQ(last.caption, QStringLiteral("Cannot Open File"));
            EXPECT_TRUE(last.text.endsWith(file)) << last.text.toStdString();
            QString all;
            for (const MessageBoxRequest& box : boxes.shown()) {
                all += box.text;
            }
            EXPECT_TRUE(all.contains(c.error, Qt::CaseInsensitive)) << all.toStdString();
        }
    }
}

} // namespace
} // namespace kest::test
