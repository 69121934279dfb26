// The detail window's menu bar and command enabling: which command is
// enabled in which mode for which rights, the captions, shortcuts and hints
// of the menu table, and the window built from it (menu order, the Admin
// menu's own items, hints on items and buttons, the clipboard buttons and
// the usage notes).

#include "DetailClient.h"

#include "client/admin/NotesForm.h"
#include "client/detail/ProbMenus.h"
#include "controls/bars/QuorStatus.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/edits/KestDBEdit.h"
#include "controls/forms/QuorHints.h"
#include "data/services/QuorPermission.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <variant>

namespace kest::test {
namespace {

using namespace kest::detail;

constexpr unsigned Records = TQuorPermission::EditRecords;
constexpr unsigned Rules = TQuorPermission::EditRules;
constexpr unsigned AllRights = TQuorPermission::EditRecords | TQuorPermission::EditTables | TQuorPermission::EditRules;

using kest::commands::Cmd;
using TCommandId = std::variant<Cmd, TProbCmd>;

bool enabledIn(const TProbEnabled& On, const TCommandId& Id)
{
    if (const Cmd* shared = std::get_if<Cmd>(&Id)) {
        return On.Shared.contains(*shared);
    }
    return On.Own.contains(std::get<TProbCmd>(Id));
}

TEST(DetailMenusTable, EnabledByStateAndRight)
{
    struct Case {
        const char* name;
        TCommandId command;
        TProbMode mode;
        unsigned rights;
        bool enabled;
        bool recordAsked = true;
        bool mail = true;
        bool discussProtected = false;
    };
    const Case cases[] = {
        // Edit commands: any right.
        {"Edit", Cmd::EditRecord, TProbMode::View, TQuorPermission::EditTables, true},
        {"Edit", Cmd::EditRecord, TProbMode::View, 0, false},
        {"New", Cmd::NewRecord, TProbMode::New, Records, true},
        {"Paste", Cmd::Paste, TProbMode::View, 0, false},
        {"Copy", Cmd::Copy, TProbMode::View, 0, true},
        // Related and duplicate: not while a new request is entered.
        {"New Child", TProbCmd::NewChild, TProbMode::Edit, Records, true},
        {"New Child", TProbCmd::NewChild, TProbMode::New, Records, false},
        {"Duplicate as Peer", TProbCmd::DuplicatePeer, TProbMode::View, 0, false},
        // Record commands: a saved request, the Edit Records right, asked for.
        {"Print", Cmd::Print, TProbMode::View, Records, true},
        {"Print", Cmd::Print, TProbMode::Edit, Records, true},
        {"Print", Cmd::Print, TProbMode::New, Records, false},
        {"Send To Application", TProbCmd::ToApplication, TProbMode::View, Rules, false},
        {"Refresh", Cmd::Refresh, TProbMode::View, Records, false, false},
        {"Flags", TProbCmd::SetFlags, TProbMode::View, AllRights, true},
        // Mail also needs mail enabled; the discuss button an open field.
        {"Mail Recipient", TProbCmd::ToMailRecipient, TProbMode::View, Records, true},
        {"Mail Recipient", TProbCmd::ToMailRecipient, TProbMode::View, Records, false, true, false},
        {"Discuss", TProbCmd::Discuss, TProbMode::View, Records, true, true, true, true},
        {"Discuss button", TProbCmd::DiscussButton, TProbMode::View, Records, false, true, true, true},
        // Find: not for a new request; Replace also needs a right.
        {"Find Next", TProbCmd::FindNext, TProbMode::Edit, 0, true},
        {"Find", Cmd::Find, TProbMode::New, AllRights, false},
        {"Replace", TProbCmd::Replace, TProbMode::View, 0, false},
        // Delete and Customize: the Edit Rules right.
        {"Delete", Cmd::DeleteRecord, TProbMode::View, Records | TQuorPermission::EditTables, false},
        {"Customize", TProbCmd::Customize, TProbMode::View, Rules, true},
        // Tree and history: a request that exists.
        {"Project Tree", Cmd::ProjectTree, TProbMode::New, AllRights, false},
        {"History button", TProbCmd::ChangeButton, TProbMode::View, 0, true},
        {"Close", Cmd::Close, TProbMode::New, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(static_cast<int>(c.mode));
        TProbCommandState state;
        state.Mode = c.mode;
        state.Rights = c.rights;
        state.RecordCommands = c.recordAsked;
        state.MailEnabled = c.mail;
        state.DiscussProtected = c.discussProtected;
        EXPECT_EQ(enabledIn(ProbEnabled(state), c.command), c.enabled);
    }
    // The standard menus decide their own items.
    EXPECT_FALSE(ProbSharedCommands().contains(Cmd::People));
    EXPECT_FALSE(ProbSharedCommands().contains(Cmd::Rules));
}

TEST(DetailMenusTable, CaptionsShortcutsAndHints)
{
    struct Case {
        const char* name;
        const char* menu;
        const char* caption;
        QKeySequence shortcut;
        bool hidden;
        const char* hint; // the window's own; a shared command's comes from the command table
        bool shared = false;
    };
    const Case cases[] = {
        {"NewWorkRequest1", "New1", "New Work &Request", QKeySequence(Qt::Key_Insert), false,
         "New Work Request|Creates a new Work Request"},
        {"NewChild1", "New1", "New &Child", QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Insert), false,
         "Creates a new child Work Request that is a child of the current request"},
        {"NewParent1", "New1", "New &Parent ", {}, true,
         "Creates a new child Work Request that is a parent of the current request"},
        {"DuplicateMenu1", "File1", "Dupl&icate", {}, false,
         "Creates a new copy of the Work Request with or without relationships"},
        {"Delete1", "File1", "Dele&te", {}, false,
         "Delete Work Request|Permanently deletes the Work Request (Restricted to System Users)", true},
        {"PrinterSetup1", "File1", "Printer Se&t&up...", {}, false,
         "Setup Printer|Selects printer and printer options"},
        {"Close1", "File1", "&Close", QKeySequence(Qt::ALT | Qt::Key_F4), false, "", true},
        {"SelectAll1", "Edit1", "Select A&ll", QKeySequence(Qt::CTRL | Qt::Key_A), false, "", true},
        {"FindPrior1", "Edit1", "Find &Prior", QKeySequence(Qt::Key_F4), true,
         "Find Prior|Searches backward for the next matching record"},
        {"LargeButtons1", "View1", "&Large Buttons", {}, true, "", true},
        {"Refresh1", "View1", "&Refresh", QKeySequence(Qt::Key_F5), false, "", true},
        {"BoldFont1", "Format1", "&Bold Font", {}, false, "", true},
        {"Previous1", "Record1", "&Prior", QKeySequence(Qt::Key_PageUp), false, ""},
        {"ChangeHistory1", "Tools1", "Change &History...", {}, false, "", true},
        {"Notes1", "Help1", "Usage &Notes...", {}, false, "Shows Usage Notes"},
        {"Record1", "", "Re&cord", {}, false, "Advance to selected request"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TProbMenuItem* item = FindProbMenuItem(QLatin1String(c.name));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Menu, QLatin1String(c.menu));
        EXPECT_EQ(item->Caption, QLatin1String(c.caption));
        EXPECT_EQ(item->Shortcut, c.shortcut);
        EXPECT_EQ(item->Hidden, c.hidden);
        EXPECT_EQ(ProbHint(QLatin1String(c.name)), QLatin1String(c.hint));
        EXPECT_EQ(item->Command.has_value(), c.shared);
    }
    // The tool buttons of the hint table, under the names the window uses.
    EXPECT_EQ(ProbHint(QStringLiteral("BtnPrior")), QStringLiteral("Prior Record|Move to the prior record"));
    EXPECT_EQ(ProbHint(QStringLiteral("GotoID")), QStringLiteral("Enter ID|Type Work Request ID and press enter"));
}

QStringList captions(const QList<QAction*>& items)
{
    QStringList list;
    for (const QAction* a : items) {
        if (!a->isSeparator()) {
            list << a->text();
        }
    }
    return list;
}

TEST(DetailMenus, WindowMenusFollowTheTableWithHints)
{
    DetailClient client(QStringLiteral("System"));
    ASSERT_TRUE(client.loggedIn());
    TProbForm& form = client.show(openRequest());

    EXPECT_EQ(captions(form.menuBar()->actions()),
              (QStringList{"&File", "&Edit", "&View", "F&ormat", "Re&cord", "&Tools", "&Admin", "&Window", "&Help"}));
    auto* file = form.findChild<QMenu*>(QStringLiteral("File1"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(captions(file->actions()),
              (QStringList{"&New", "Dupl&icate", "&View Detail...", "&Edit", "&Save", "C&ancel", "Dele&te",
                           "Printer Se&t&up...", "&Print", "Sen&d To", "&Log In...", "&Close"}));
    EXPECT_EQ(captions(form.findChild<QMenu*>(QStringLiteral("Send1"))->actions()),
              (QStringList{"&Application", "&Clipboard", "&File", "&Mail Recipient"}));
    // The standard menus add to the window's own items, after them.
    EXPECT_EQ(captions(form.findChild<QMenu*>(QStringLiteral("Edit1"))->actions()).mid(0, 9),
              (QStringList{"&Undo", "Cu&t", "&Copy", "&Paste", "Select A&ll", "&Find...", "Find &Next",
                           "Find &Prior", "&Replace..."}));
    EXPECT_EQ(captions(form.findChild<QMenu*>(QStringLiteral("Help1"))->actions()).value(0),
              QStringLiteral("Usage &Notes..."));
    EXPECT_EQ(form.findChild<QMenu*>(QStringLiteral("Record1"))->actions().constFirst(), form.Goto1);

    // "&Customize Work Request..." follows the rules item, the table-properties item follows it.
    const QList<QAction*> admin = form.findChild<QMenu*>(QStringLiteral("Admin1"))->actions();
    const qsizetype rules = admin.indexOf(form.findChild<QAction*>(QStringLiteral("Rules1")));
    ASSERT_GE(rules, 0);
    EXPECT_EQ(admin.value(rules + 1), form.Customize1);
    EXPECT_EQ(admin.value(rules + 2), form.TableProperties1);

    // Every menu, item and button of the hint table carries its hint: the
    // short part as its tool tip, the long part for the status bar.
    for (const QString& name : ProbHintNames()) {
        SCOPED_TRACE(name.toStdString());
        const QString hint = ProbHint(name);
        QObject* object = form.findChild<QAction*>(name);
        if (object == nullptr) {
            object = form.findChild<QWidget*>(name);
        }
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->property("statusTip").toString(), GetLongHint(hint));
        EXPECT_EQ(object->property("toolTip").toString(), GetShortHint(hint));
    }
    // While a menu is open, an item's long hint shows in the status bar.
    form.MenuSelect(true);
    form.Print1->showStatusText(&form);
    EXPECT_EQ(form.StatusPanel->LastText(), QStringLiteral("Prints the Work Request"));
    form.MenuSelect(false);
    // Standard hints the window replaces with its own.
    EXPECT_EQ(form.findChild<QMenu*>(QStringLiteral("Window"))->menuAction()->statusTip(),
              QStringLiteral("Open the selected window"));
}

TEST(DetailMenus, EnablingFollowsModeAndRights)
{
    struct Case {
        const char* group;
        bool edit;     // the edit commands
        bool record;   // the record commands in View
        bool rules;    // Delete and Customize
    };
    for (const Case& c : {Case{"Guest", false, false, false}, Case{"User", true, true, false},
                          Case{"System", true, true, true}}) {
        SCOPED_TRACE(c.group);
        DetailClient client(QString::fromLatin1(c.group));
        ASSERT_TRUE(client.loggedIn());
        TProbForm& form = client.show(openRequest());
        EXPECT_EQ(form.editRecord1->isEnabled(), c.edit);
        EXPECT_EQ(form.EditButton->isEnabled(), c.edit);
        EXPECT_EQ(form.CutButton->isEnabled(), c.edit);
        EXPECT_EQ(form.NewChild1->isEnabled(), c.edit);
        EXPECT_EQ(form.New1->isEnabled(), c.edit);
        EXPECT_EQ(form.DuplicateMenu1->isEnabled(), c.edit);
        EXPECT_EQ(form.Print1->isEnabled(), c.record);
        EXPECT_EQ(form.ToClipboard1->isEnabled(), c.record);
        EXPECT_EQ(form.Delete1->isEnabled(), c.rules);
        EXPECT_EQ(form.Customize1->isEnabled(), c.rules);
        EXPECT_TRUE(form.ProjectTree1->isEnabled());
        EXPECT_TRUE(form.Find1->isEnabled());
        if (!c.edit) {
            continue;
        }
        // A new request: the record, related, find, tree and history
        // commands wait for its save; the edit commands stay.
        form.NewRecord();
        ASSERT_EQ(form.Mode(), TProbMode::New);
        for (QAction* item : {form.Print1, form.Send1, form.NewChild1, form.DuplicateMenu1, form.Find1,
                              form.ProjectTree1, form.ChangeHistory1, form.Refresh1}) {
            EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
        }
        EXPECT_FALSE(form.TreeButton->isEnabled());
        EXPECT_TRUE(form.Save1->isEnabled());
        EXPECT_TRUE(form.Cancel1->isEnabled());
        form.TabLog.Cancel();
        ASSERT_EQ(form.Mode(), TProbMode::View);
        EXPECT_TRUE(form.Print1->isEnabled());
        EXPECT_TRUE(form.ProjectTree1->isEnabled());
        EXPECT_TRUE(form.Find1->isEnabled());
    }
}

TEST(DetailMenus, ClipboardButtonsRunTheirItems)
{
    DetailClient client(QStringLiteral("User"));
    ASSERT_TRUE(client.loggedIn());
    TProbForm& form = client.show(openRequest());
    form.activateWindow();
    form.Log_TITLE->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), form.Log_TITLE);
    const QString title = form.Log_TITLE->text();
    ASSERT_FALSE(title.isEmpty());

    form.Log_TITLE->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    form.CopyButton->Click();
    EXPECT_EQ(QApplication::clipboard()->text(), title);

    // Opening the Edit menu enables its items for the focused control;
    // closing it gives the rights back.
    form.Log_TITLE->deselect();
    form.Edit1Click();
    EXPECT_FALSE(form.Copy1->isEnabled());
    EXPECT_TRUE(form.SelectAll1->isEnabled());
    form.UpdateCommandItems();
    EXPECT_TRUE(form.Copy1->isEnabled());

    // Paste puts the clipboard into the title (the window enters edit).
    form.EditButtonClick();
    form.Log_TITLE->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("pasted title"));
    form.pasteButton->Click();
    EXPECT_EQ(form.Log_TITLE->text(), QStringLiteral("pasted title"));
    form.TabLog.Cancel();
}

TEST(DetailMenus, UsageNotesForTheActiveField)
{
    DetailClient client(QStringLiteral("User"));
    ASSERT_TRUE(client.loggedIn());
    TProbForm& form = client.show(openRequest());
    form.activateWindow();
    form.Log_TITLE->setFocus();
    QApplication::processEvents();
    form.Notes1->trigger();
    TNotesForm* notes = NotesWindow();
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->isVisible());
    EXPECT_EQ(notes->windowTitle(), form.TabLog.FieldByName(fld_Title)->DisplayLabel() + QStringLiteral(" Usage Notes"));
    delete notes;
}

} // namespace
} // namespace kest::test
