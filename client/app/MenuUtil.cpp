/*
 * Fills the standard menus of a window and keeps them current while the program runs.
 * SetupStandardMenus drives the work: it finds each menu by object name, adds or binds its items,
 * then links the new window with the other open windows through their Window menus.
 * AddWindowAndHelpMenus has to run before it, because a menu that does not exist yet is skipped.
 * Later changes come from signals: aboutToShow refreshes Window, Tools and Admin, and a focus
 * change refreshes the active window's list. Dialogs are reached through the client seams, which
 * are read at the click.
 */
#include "MenuUtil.h"

#include "AppRoutines.h"
#include "ClientSeams.h"
#include "CommandTable.h"
#include "LookupTables.h"
#include "MenuRules.h"
#include "PopUpTextMenu.h"

#include "controls/combos/KestComboEdit.h"
#include "controls/forms/FormList.h"
#include "controls/forms/QuorForm.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/ProgramState.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "data/tables/QuorTableCache.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>
#include <algorithm>

namespace {

// Help contexts that mark created items.
constexpr int WindowItemHelp = 157;
// FillLookupItems deletes the items carrying this number before it lists the tables again, so an
// item that must survive in the Admin menu needs another one.
constexpr int LookupItemHelp = 122;
const char* const HelpContextProperty = "kestHelpContext";
// Holds the listed window as a QObject pointer. An item without this property is not a window
// entry, and refreshWindowMenu leaves it alone.
const char* const WindowProperty = "kestWindow";

// Runs a dialog of the menus through the client's seams: the dialogs live
// above the base. An item whose dialog is not installed does nothing.
void runMenuDialog(const std::function<void()>& Show)
{
    if (Show) {
        Show();
    }
}

QAction* addItem(QMenu& Menu, const QString& Name, const QString& Caption, const QString& Hint, int HelpContext)
{
    QAction* item = Menu.addAction(Caption);
    item->setObjectName(Name);
    // The hint may have two parts split by a bar: "Options|Change settings" gives the tool tip
    // "Options" and the status tip "Change settings". Without a bar both show the whole text.
    item->setStatusTip(Hint.section(QLatin1Char('|'), -1));
    item->setToolTip(Hint.section(QLatin1Char('|'), 0, 0));
    item->setProperty(HelpContextProperty, HelpContext);
    return item;
}

int helpContext(const QAction* Item)
{
    // An item without the property reads as 0, which matches no help context used here.
    return Item->property(HelpContextProperty).toInt();
}

// Whether Form's Options item is on: the window's own rule, or else any
// group but Guest.
bool optionsAllowed(const TQuorForm& Form)
{
    // The window's rule replaces the group check at this point, but ShowUserOptions tests the
    // group again, so a window that says yes still cannot open the options for a group that
    // OptionsEnabled refuses.
    if (Form.OptionsAllowed) {
        return Form.OptionsAllowed();
    }
    return kest::menus::OptionsEnabled(programState().Permissions.Level());
}

QMenu* namedMenu(TQuorForm& Form, const char* Name)
{
    // The search goes through all descendants, so it also finds menus created under the menu bar.
    // The object name decides, not the caption.
    return Form.findChild<QMenu*>(QLatin1String(Name));
}

// The windows of the program that list one another, in creation order.
QList<TQuorForm*> quorForms()
{
    QList<TQuorForm*> forms;
    for (const QPointer<QWidget>& w : kest::forms::forms()) {
        // The list holds guarded pointers: an entry whose window was destroyed is null, fails the
        // cast and is skipped, as is a form of another class.
        if (auto* f = qobject_cast<TQuorForm*>(w.data())) {
            forms.append(f);
        }
    }
    return forms;
}

// Adds an item for Target at the top of Form's Window menu.
void addWindowItem(QMenu& Window, TQuorForm& Target)
{
    auto* item = new QAction(Target.windowTitle(), &Window);
    // Stored as a plain QObject pointer because FindFormByHandle reads back exactly that type. It
    // does not keep the window alive, so it may outlast it.
    item->setProperty(WindowProperty, QVariant::fromValue(static_cast<QObject*>(&Target)));
    item->setProperty(HelpContextProperty, WindowItemHelp);
    // A click toggles a checkable item by itself; refreshWindowMenu sets the check again from the
    // active window.
    item->setCheckable(true);
    // Inserting before the first action puts the newest window on top and leaves the separator and
    // "&Minimize All" at the bottom. In an empty menu the null position appends.
    QAction* first = Window.actions().isEmpty() ? nullptr : Window.actions().constFirst();
    Window.insertAction(first, item);
    QObject::connect(item, &QAction::triggered, item, [item] { WindowItemClick(*item); });
}

void refreshWindowMenu(QMenu& Window, const QWidget* Active)
{
    // The loop runs over a copy of the action list, so removing an item from the menu does not
    // disturb it.
    for (QAction* item : Window.actions()) {
        if (!item->property(WindowProperty).isValid()) {
            continue;   // the separator and "&Minimize All" stay
        }
        QWidget* w = FindFormByHandle(*item);
        if (w == nullptr) {
            Window.removeAction(item);
            // Taken out of the menu at once, but deleted when control is back in the event loop,
            // so a signal of the item still being handled does not lose its sender.
            item->deleteLater();
            continue;
        }
        item->setText(w->windowTitle());
        // A hidden window keeps its item, unseen, and the item returns when the window is shown
        // again.
        item->setVisible(w->isVisible());
        item->setChecked(w == Active);
    }
}

void adminMenuClick(TQuorForm& Form, QMenu& Admin)
{
    // The window's own handler goes first, since FillLookupItems counts positions in the menu as
    // it then stands; UpdateAdminMenus comes last so that it sees the finished list.
    if (Form.OnAdminMenu) {
        Form.OnAdminMenu(&Admin);
    }
    FillLookupItems(Admin);
    UpdateAdminMenus(Form);
}

} // namespace

void AddWindowAndHelpMenus(TQuorForm& Form)
{
    // The object name set here is what later lookups go by, so a second call finds the menu and
    // adds nothing.
    if (namedMenu(Form, "Window") == nullptr) {
        Form.menuBar()->addMenu(QStringLiteral("&Window"))->setObjectName(QStringLiteral("Window"));
    }
    if (namedMenu(Form, "Help1") == nullptr) {
        Form.menuBar()->addMenu(QStringLiteral("&Help"))->setObjectName(QStringLiteral("Help1"));
    }
}

// Meant to run once for a window: the Help and Tools builders append their items without looking
// for earlier ones, and a second run would list the window twice. The Admin menu alone is made to
// be rebuilt.
void SetupStandardMenus(TQuorForm& Form)
{
    BindEditMenu(Form);
    BuildHelpMenu(Form);
    BuildToolsMenu(Form);
    RebuildAdminMenu(Form);
    QMenu* window = namedMenu(Form, "Window");
    if (window != nullptr) {
        if (window->actions().isEmpty()) {
            window->addSeparator();
            QAction* all = addItem(*window, QStringLiteral("MinimizeAll1"), QStringLiteral("&Minimize All"),
                                   QStringLiteral("Minimizes all windows"), 160);
            QObject::connect(all, &QAction::triggered, all, [] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    // showMinimized also shows a hidden window, so hidden ones must be passed over
                    // or they would turn up in the task bar.
                    if (w->isVisible()) {
                        w->showMinimized();
                    }
                }
            });
        }
        // The menu being opened is brought up to date, whichever window is active.
        QObject::connect(window, &QMenu::aboutToShow, window,
                         [window] { refreshWindowMenu(*window, QApplication::activeWindow()); });
    }
    // Links both ways: each other window gets an item here, and this one gets an item in each of
    // their Window menus. Form may already be among the open forms, so it is skipped and added
    // once after the loop. With A and B open, a new C lists C, B, A.
    for (TQuorForm* other : quorForms()) {
        if (window != nullptr && other != &Form) {
            addWindowItem(*window, *other);
        }
        if (QMenu* theirs = other != &Form ? namedMenu(*other, "Window") : nullptr) {
            addWindowItem(*theirs, Form);
        }
    }
    if (window != nullptr) {
        addWindowItem(*window, Form);
    }
    // The program keeps the Window menus current as the active window changes.
    static const bool watching = [] {
        // The static initializer runs at the first call, so one connection serves all windows
        // however many are set up.
        QObject::connect(qApp, &QApplication::focusChanged, qApp, [] { ActiveFormChange(); });
        return true;
    }();
    (void)watching;
}

void BindEditMenu(TQuorForm& Form)
{
    QMenu* edit = namedMenu(Form, "Edit1");
    if (edit == nullptr) {
        return;
    }
    using kest::commands::Cmd;
    const std::pair<Cmd, void (*)(QWidget*)> commands[] = {
        {Cmd::Undo, &UndoClick}, {Cmd::Copy, &CopyClick}, {Cmd::Cut, &CutClick},
        {Cmd::Paste, &PasteClick}, {Cmd::SelectAll, &SelectAllClick}};
    for (const auto& [command, run] : commands) {
        // A window need not have all five commands; the missing ones are passed over.
        QAction* item = kest::commands::ItemOf(Form, command);
        if (item == nullptr) {
            continue;
        }
        // One command per item: the shared one replaces a window's own.
        QObject::disconnect(item, &QAction::triggered, nullptr, nullptr);
        // Form is the context object, so the connection ends with the window and the captured
        // pointer is not used after that.
        QObject::connect(item, &QAction::triggered, &Form, [form = &Form, run = run] { run(form); });
    }
}

void BuildHelpMenu(TQuorForm& Form)
{
    QMenu* help = namedMenu(Form, "Help1");
    if (help == nullptr) {
        return;
    }
    // No help file is installed: the help finder and the search stay off.
    addItem(*help, QStringLiteral("HelpContents1"), QStringLiteral("Quorvin Kest Help &Contents..."),
            QStringLiteral("Shows Help Contents"), 441)
        ->setEnabled(false);
    addItem(*help, QStringLiteral("HelpSearch1"), QStringLiteral("&Search for Help on..."),
            QStringLiteral("Seaches help for a keyword"), 445)
        ->setEnabled(false);
    help->addSeparator();
    QObject::connect(addItem(*help, QStringLiteral("Welcome1"), QStringLiteral("W&elcome Screen..."),
                             QStringLiteral("Opens the Welcome Screen"), 810),
                     &QAction::triggered, &Form, [form = &Form] {
                         // The welcome screen takes the window as an argument, so it cannot go
                         // through runMenuDialog; a seam that is not installed does nothing here
                         // as well.
                         if (const auto& show = kest::clientSeams().ShowWelcome) {
                             show(form);
                         }
                     });
    QObject::connect(addItem(*help, QStringLiteral("Readme1"), QStringLiteral("Quorvin Kest &ReadMe..."),
                             QStringLiteral("Shows the ReadMe file"), 4),
                     &QAction::triggered, &Form, [] { runMenuDialog(kest::clientSeams().ShowReadme); });
    help->addSeparator();
    QObject::connect(addItem(*help, QStringLiteral("HelpSystemInfo1"), QStringLiteral("System &Information..."),
                             QStringLiteral("Displays program information"), 41),
                     &QAction::triggered, &Form, [] { runMenuDialog(kest::clientSeams().ShowSystemInformation); });
    help->addSeparator();
    QObject::connect(addItem(*help, QStringLiteral("WebPage1"), QStringLiteral("Quorvin &Web Page..."),
                             QStringLiteral("Opens the Quorvin web page with your browser"), 503),
                     &QAction::triggered, &Form, [form = &Form] { HelpWebPage(form); });
    QObject::connect(addItem(*help, QStringLiteral("About1"), QStringLiteral("&About..."),
                             QStringLiteral("Displays program information"), 506),
                     &QAction::triggered, &Form, [] { runMenuDialog(kest::clientSeams().ShowAbout); });
}

void BuildToolsMenu(TQuorForm& Form)
{
    QMenu* tools = namedMenu(Form, "Tools1");
    if (tools == nullptr) {
        return;
    }
    // The separator sets the options apart from the window's own tools, so an empty menu gets none
    // at its top.
    if (!tools->actions().isEmpty()) {
        tools->addSeparator();
    }
    QAction* options = addItem(*tools, QStringLiteral("OptionsMenu1"), QStringLiteral("&Options..."),
                               QStringLiteral("Change user options settings"), 779);
    QObject::connect(options, &QAction::triggered, &Form, [form = &Form] {
        // A shortcut or a stale menu reaches the item too.
        if (optionsAllowed(*form)) {
            ShowUserOptions();
        }
    });
    QObject::connect(tools, &QMenu::aboutToShow, &Form, [form = &Form] { UpdateOptionsItem(*form); });
    // Set once now as well, because a shortcut can reach the item before the menu has ever been
    // opened.
    UpdateOptionsItem(Form);
}

void UpdateOptionsItem(TQuorForm& Form)
{
    // Looked up by name each time, so a window without a Tools menu simply has nothing to update.
    if (QAction* options = Form.findChild<QAction*>(QStringLiteral("OptionsMenu1"))) {
        options->setEnabled(optionsAllowed(Form));
    }
}

void ShowUserOptions()
{
    // Guests have no options: the command checks, not only the menu.
    if (!kest::menus::OptionsEnabled(programState().Permissions.Level())) {
        return;
    }
    // The handler is looked up at the call, so one installed after the menus were built is still
    // used.
    if (const auto& handler = kest::clientSeams().ShowUserOptions) {
        handler();
        return;
    }
    ShowMsgBox(QStringLiteral("Options"), QStringLiteral("The user options are not available."), mtInformation, 0,
               mbOK);
}

void RebuildAdminMenu(TQuorForm& Form)
{
    QMenu* admin = namedMenu(Form, "Admin1");
    if (admin == nullptr) {
        return;
    }
    for (QAction* item : admin->actions()) {
        admin->removeAction(item);
        // Only items owned by the menu or the window are deleted. An action that belongs to
        // something else is merely taken out, since its owner still holds it.
        if (item->parent() == admin || item->parent() == &Form) {
            delete item;
        }
    }
    BuildAdminMenu(*admin);
    // The lookup tables are not listed yet at this point; adminMenuClick adds them when the menu
    // opens.
    UpdateAdminMenus(Form);
    // Bound once, however often the menu is rebuilt.
    if (!admin->property("kestAdminBound").toBool()) {
        admin->setProperty("kestAdminBound", true);
        QObject::connect(admin, &QMenu::aboutToShow, &Form, [form = &Form, admin] { adminMenuClick(*form, *admin); });
    }
}

void BuildAdminMenu(QMenu& Admin)
{
    using kest::commands::Cmd;
    kest::commands::TCommandBuilder build(Admin);
    const auto fromTable = [&Admin, &build](Cmd Id, int HelpContext) {
        QAction* item = build.Item(Admin, Id);
        item->setProperty(HelpContextProperty, HelpContext);
        return item;
    };
    QAction* people = fromTable(Cmd::People, 282);
    if (sharedLookupCache()) {
        // Without a shared cache the item keeps no data, and OpenLookupTableItem then returns
        // without opening anything.
        people->setData(QVariant::fromValue(static_cast<void*>(sharedLookupCache()->FindTableCache(tblPeople))));
    }
    QObject::connect(people, &QAction::triggered, people, [people] { OpenLookupTableItem(*people); });
    // The lookup tables go between these two separators: FillLookupItems inserts before the third
    // entry, which is the second separator.
    Admin.addSeparator();
    Admin.addSeparator();
    // Each window binds its rules command and enables the item then.
    fromTable(Cmd::Rules, 131)->setEnabled(false);
    Admin.addSeparator();
    if (!programState().SQLMode) {
        QObject::connect(addItem(Admin, QStringLiteral("BackupRem1"), QStringLiteral("&Backup Reminder..."),
                                 QStringLiteral("Sets the database backup reminder interval"), 667),
                         &QAction::triggered, &Admin, [] {
                             // The right is checked at the click, so an item left enabled from an
                             // earlier state does not open the tool.
                             if (AdminToolsAllowed()) {
                                 runMenuDialog(kest::clientSeams().ShowBackupReminder);
                             }
                         });
    }
    QObject::connect(addItem(Admin, QStringLiteral("DBUtility1"), QStringLiteral("&Database Utility..."),
                             QStringLiteral("Opens the Database Utility for database maintenance and shutdown"), 295),
                     &QAction::triggered, &Admin, [] {
                         if (AdminToolsAllowed()) {
                             RunDatabaseUtility(1, QString());
                         }
                     });
}

void FillLookupItems(QMenu& Menu)
{
    // The old lookup items go first; otherwise they would be counted when the insert position is
    // taken, and the list would grow at each opening.
    for (QAction* item : Menu.actions()) {
        if (helpContext(item) == LookupItemHelp) {
            Menu.removeAction(item);
            delete item;
        }
    }
    TLabelledCaches tables;
    FillLookupTableList(tables);
    std::stable_sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(a.first, b.first) < 0;
    });
    const QList<QAction*> present = Menu.actions();
    // The position is fixed before the loop, and inserting each item before the same action keeps
    // the sorted order. With two entries or fewer it is null and the items are appended.
    QAction* before = present.size() > 2 ? present.at(2) : nullptr;
    for (const auto& [label, cache] : tables) {
        // People has its own item at the top of the menu, so it is left out here whatever the case
        // of its name.
        if (cache == nullptr || cache->Name().compare(tblPeople, Qt::CaseInsensitive) == 0) {
            continue;
        }
        auto* item = new QAction(label + QStringLiteral("..."), &Menu);
        item->setStatusTip(QStringLiteral("Set up the ") + label + QStringLiteral(" ") + QStringLiteral("Table"));
        item->setProperty(HelpContextProperty, LookupItemHelp);
        // The pointer must go in as a TQuorTableCache pointer turned into void, because
        // OpenLookupTableItem casts it straight back to that type.
        item->setData(QVariant::fromValue(static_cast<void*>(cache)));
        QObject::connect(item, &QAction::triggered, item, [item] { OpenLookupTableItem(*item); });
        Menu.insertAction(before, item);
    }
}

void OpenLookupTableItem(QAction& Item)
{
    auto* cache = static_cast<TQuorTableCache*>(Item.data().value<void*>());
    if (cache == nullptr) {
        return;
    }
    // The window the item belongs to: its menu hangs from the window's menu bar.
    QWidget* owner = nullptr;
    if (auto* menu = qobject_cast<QMenu*>(Item.parent()); menu != nullptr && menu->parentWidget() != nullptr) {
        owner = menu->parentWidget()->window();
    }
    QString value;
    // The window remembers its focus widget while a menu is open, so the combo the user was in can
    // still be found.
    auto* combo = qobject_cast<TKestDBComboEdit*>(owner != nullptr ? owner->focusWidget() : nullptr);
    // A combo on another table would supply a value that means nothing in this one, so the editor
    // then opens without a value.
    if (combo != nullptr && combo->TableCache() == cache) {
        value = combo->text();
    }
    ShowLookupSetup(cache->Name(), value);
}

QWidget* FindFormByHandle(const QAction& Item)
{
    const QObject* target = Item.property(WindowProperty).value<QObject*>();
    if (target == nullptr) {
        return nullptr;
    }
    // Compared, never followed: the window may be gone.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == target) {
            return w;
        }
    }
    return nullptr;
}

void WindowItemClick(QAction& Item)
{
    QWidget* w = FindFormByHandle(Item);
    // Covers both a window that has closed since the menu was filled and one that is disabled and
    // must not be brought forward.
    if (w == nullptr || !w->isEnabled()) {
        return;
    }
    if (w->isMinimized()) {
        w->showNormal();
    }
    w->raise();
    w->activateWindow();
}

void ActiveFormChange()
{
    // This is null when another program has the focus; the cast then gives null too and no menu is
    // touched.
    QWidget* active = QApplication::activeWindow();
    auto* form = qobject_cast<TQuorForm*>(active);
    if (form == nullptr) {
        return;
    }
    if (QMenu* window = namedMenu(*form, "Window")) {
        refreshWindowMenu(*window, active);
    }
}

void HelpWebPage(QWidget* Form)
{
    (void)Form;
    // Without shared settings the address is empty and goes through the same check as one that was
    // read.
    const QString address = programState().SystemSettings
        ? programState().SystemSettings->ReadString(QStringLiteral("Settings"), QStringLiteral("WebPage")).trimmed()
        : QString();
    // The address comes from the shared settings, which any user of the
    // server directory may edit: nothing but a web page is opened.
    if (!kest::menus::IsWebAddressAllowed(address)) {
        ShowMsgBox(QStringLiteral("Cannot Access Internet"),
                   kest::menus::WebPageFailureText(kest::menus::WebNotOpened, address), mtError, 0, mbOK);
        return;
    }
    // Strict parsing leaves a malformed address invalid instead of repairing it into one that
    // differs from the text just checked.
    const QUrl url(address, QUrl::StrictMode);
    const auto& opener = kest::clientSeams().OpenWebAddress;
    // An installed opener replaces the desktop service completely, and its result decides whether
    // the failure is reported.
    const bool opened = opener ? opener(url) : QDesktopServices::openUrl(url);
    if (!opened) {
        ShowMsgBox(QStringLiteral("Cannot Access Internet"),
                   kest::menus::WebPageFailureText(kest::menus::WebNoAssociation, address), mtError, 0, mbOK);
    }
}
