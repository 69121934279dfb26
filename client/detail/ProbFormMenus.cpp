// The detail window's menu bar, built from its menu table, the hints of
// its menus, items and tool buttons, and the enabling of its commands.

#include "ProbForm.h"
#include "ProbCustomize.h"
#include "ProbMenus.h"

#include "client/admin/NotesForm.h"
#include "client/app/CommandTable.h"
#include "client/app/EditUtil.h"
#include "client/app/MailRule.h"
#include "controls/bars/ButtonPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/forms/QuorHints.h"
#include "data/gui/ControlUtils.h"
#include "data/gui/Rules.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "platform/ui/Beep.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QMenuBar>

using namespace kest::detail;

namespace {

// The menu bar of Window from its menu table; the menus by name. The
// items and submenus of the window's own commands go to Own.
QHash<QString, QMenu*> buildProbMenuBar(QMainWindow& Window,
                                        std::vector<std::pair<TProbCmd, QPointer<QObject>>>& Own)
{
    kest::commands::TCommandBuilder build(Window);
    // The detail window's Bold Font has no hint.
    build.Hint(kest::commands::Cmd::BoldFont, QString());
    QHash<QString, QMenu*> menus;
    // Rows are taken in table order, and a row finds its menu by name among those made so far. A
    // menu or submenu row must therefore come before the rows that name it, or the lookup gives
    // null and the next call on it fails.
    for (const TProbMenuItem& row : ProbMenuItems()) {
        if (row.Menu.isEmpty()) {
            QMenu* menu = Window.menuBar()->addMenu(row.Caption);
            menu->setObjectName(row.Name);
            // The menu's own action gets the same object name as the menu. A search by name for a
            // QAction, as in findMenuMembers and applyHints, then also finds a top-level menu's
            // entry in the bar.
            menu->menuAction()->setObjectName(row.Name);
            menus.insert(row.Name, menu);
            continue;
        }
        QMenu* menu = menus.value(row.Menu);
        if (row.Name.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        // An item comes from one of three sources: a shared command made by the builder, a
        // submenu's action, or a plain item. Only the last two can go to Own; shared commands are
        // enabled through EnableCommands instead.
        QAction* item = nullptr;
        if (row.Command) {
            item = build.Item(*menu, *row.Command);
        } else if (row.SubMenu) {
            QMenu* sub = menu->addMenu(row.Caption);
            sub->setObjectName(row.Name);
            menus.insert(row.Name, sub);
            item = sub->menuAction();
            if (row.Own) {
                // The submenu itself is recorded, not its action, so UpdateCommandItems meets it
                // as a widget.
                Own.emplace_back(*row.Own, sub);
            }
        } else {
            item = menu->addAction(row.Caption);
            item->setCheckable(row.Checkable);
            if (row.Own) {
                Own.emplace_back(*row.Own, item);
            }
        }
        // Set after the item is made, so the row's name, shortcut and visibility replace whatever
        // the builder gave a shared item. A row without a shortcut clears it. For a submenu these
        // go to its action, which carries the same name as the menu.
        item->setObjectName(row.Name);
        item->setShortcut(row.Shortcut);
        item->setVisible(!row.Hidden);
    }
    return menus;
}

// The members that name menu items, found by their names.
void findMenuMembers(TProbForm& Form)
{
    const std::pair<const char*, QAction**> members[] = {
        {"New1", &Form.New1},
        {"NewWorkRequest1", &Form.NewWorkRequest1},
        {"NewPeer1", &Form.NewPeer1},
        {"NewChild1", &Form.NewChild1},
        {"NewParent1", &Form.NewParent1},
        {"DuplicateMenu1", &Form.DuplicateMenu1},
        {"Duplicate1", &Form.Duplicate1},
        {"DuplicatePeer1", &Form.DuplicatePeer1},
        {"DuplicateChild1", &Form.DuplicateChild1},
        {"DuplicateParent1", &Form.DuplicateParent1},
        {"ViewDetail1", &Form.ViewDetail1},
        {"editRecord1", &Form.editRecord1},
        {"Save1", &Form.Save1},
        {"Cancel1", &Form.Cancel1},
        {"Delete1", &Form.Delete1},
        {"PrinterSetup1", &Form.PrinterSetup1},
        {"Print1", &Form.Print1},
        {"Send1", &Form.Send1},
        {"ToApplication1", &Form.ToApplication1},
        {"ToClipboard1", &Form.ToClipboard1},
        {"ToFile1", &Form.ToFile1},
        {"ToMailRecipient1", &Form.ToMailRecipient1},
        {"Login1", &Form.Login1},
        {"Close1", &Form.Close1},
        {"Undo1", &Form.Undo1},
        {"Cut1", &Form.Cut1},
        {"Copy1", &Form.Copy1},
        {"Paste1", &Form.Paste1},
        {"SelectAll1", &Form.SelectAll1},
        {"Find1", &Form.Find1},
        {"FindNext1", &Form.FindNext1},
        {"FindPrior1", &Form.FindPrior1},
        {"Replace1", &Form.Replace1},
        {"LargeButtons1", &Form.LargeButtons1},
        {"Refresh1", &Form.Refresh1},
        {"BoldFont1", &Form.BoldFont1},
        {"Goto1", &Form.Goto1},
        {"First1", &Form.First1},
        {"Previous1", &Form.Previous1},
        {"Next1", &Form.Next1},
        {"Last1", &Form.Last1},
        {"Discuss1", &Form.Discuss1},
        {"SetFlags1", &Form.SetFlags1},
        {"ProjectTree1", &Form.ProjectTree1},
        {"ChangeHistory1", &Form.ChangeHistory1},
        {"Notes1", &Form.Notes1},
    };
    // The search runs over the window's children, so the menu bar must be complete by now. A name
    // that no action carries leaves its member null, and the connects that follow in buildMenus
    // rely on these members being set.
    for (const auto& [name, member] : members) {
        *member = Form.findChild<QAction*>(QLatin1String(name));
    }
}

} // namespace

// The order matters here: the bar is built first, then the item members are looked up, and only
// then are handlers connected to them. The tool buttons must already exist, because their pointers
// are stored and their OnClick is set on the way.
void TProbForm::buildMenus()
{
    const QHash<QString, QMenu*> menus = buildProbMenuBar(*this, ownCommands_);
    // The buttons of the window's own commands, and those of shared commands
    // it decides as its own.
    const std::pair<TProbCmd, TSpeedBtn*> buttons[] = {
        {TProbCmd::CutButton, CutButton},           {TProbCmd::CopyButton, CopyButton},
        {TProbCmd::PasteButton, pasteButton},       {TProbCmd::FindNext, FindNextButton},
        {TProbCmd::FindPrior, FindPriorButton},     {TProbCmd::ToMailRecipient, MailButton},
        {TProbCmd::DiscussButton, DiscussBtn},      {TProbCmd::SetFlags, FlagButton},
        {TProbCmd::TreeButton, TreeButton},         {TProbCmd::ChangeButton, ChangeButton}};
    // The list holds pairs rather than one object per command, so a command may have both an item
    // and a button in it, and UpdateCommandItems gives each of them the same state.
    for (const auto& [command, button] : buttons) {
        ownCommands_.emplace_back(command, button);
    }
    findMenuMembers(*this);
    Zoom1 = menus.value(QStringLiteral("Zoom1"));
    FormInfo.ZoomMenu = Zoom1;
    // Only the items in the Zoom menu at this moment are connected; one added later would do
    // nothing when chosen. Each lambda keeps its own copy of the action, which ZoomClick needs to
    // know which zoom was picked.
    for (QAction* z : Zoom1->actions()) {
        connect(z, &QAction::triggered, this, [this, z] { ZoomClick(z); });
    }
    connect(BoldFont1, &QAction::triggered, this, &TProbForm::BoldFont1Click);
    ToolPanel->SetBigButtonMenuItem(LargeButtons1);

    connect(PrinterSetup1, &QAction::triggered, this, &TProbForm::PrinterSetup1Click);
    connect(Login1, &QAction::triggered, this, &TProbForm::Login1Click);
    connect(Close1, &QAction::triggered, this, &TProbForm::Close1Click);
    connect(Notes1, &QAction::triggered, this, &TProbForm::Notes1Click);
    // The kind tells NewRelated which relation the new request gets: 0 for a peer, 1 for a child,
    // 2 for a parent.
    for (auto [item, kind] : {std::pair{NewPeer1, 0}, {NewChild1, 1}, {NewParent1, 2}}) {
        connect(item, &QAction::triggered, this, [this, kind = kind] { NewRelated(kind); });
    }
    // The tags follow the numbering of the New items above, with -1 for the plain duplicate, which
    // has no relation. DuplicateChild1, for example, calls Duplicate1Click(1).
    for (auto [item, tag] : {std::pair{Duplicate1, -1}, {DuplicatePeer1, 0}, {DuplicateChild1, 1}, {DuplicateParent1, 2}}) {
        connect(item, &QAction::triggered, this, [this, tag = tag] { Duplicate1Click(tag); });
    }
    // Opening the Edit menu enables its items for the focused control; once
    // it closes the items follow the rights again (their shortcuts stay usable).
    QMenu* edit = menus.value(QStringLiteral("Edit1"));
    connect(edit, &QMenu::aboutToShow, this, &TProbForm::Edit1Click);
    connect(edit, &QMenu::aboutToHide, this, &TProbForm::UpdateCommandItems);
    // The clipboard buttons run their menu items, whose command the standard
    // Edit menu binds.
    CutButton->OnClick = [this](TWin97Button&) { Cut1->trigger(); };
    CopyButton->OnClick = [this](TWin97Button&) { Copy1->trigger(); };
    pasteButton->OnClick = [this](TWin97Button&) { Paste1->trigger(); };

    // The mode commands and navigation.
    auto bind = [this](QAction* item, TSpeedBtn* b, void (TProbForm::*handler)()) {
        // The item and its tool button run the same handler, so a mode command behaves alike from
        // either place. Goto1 and Refresh1 pass a null button and are connected as items only.
        connect(item, &QAction::triggered, this, handler);
        if (b) {
            b->OnClick = [this, handler](TWin97Button&) { (this->*handler)(); };
        }
    };
    bind(NewWorkRequest1, Newbutton, &TProbForm::NewRecord);
    bind(editRecord1, EditButton, &TProbForm::EditButtonClick);
    bind(Save1, SaveButton, &TProbForm::SaveButtonClick);
    bind(Cancel1, CancelButton, &TProbForm::CancelButton1Click);
    bind(First1, FirstButton, &TProbForm::First1Click);
    bind(Previous1, PriorButton, &TProbForm::Previous1Click);
    bind(Next1, NextButton, &TProbForm::Next1Click);
    bind(Last1, LastButton, &TProbForm::Last1Click);
    bind(Goto1, nullptr, &TProbForm::Goto1Click);
    bind(Refresh1, nullptr, &TProbForm::Refresh1Click);
    // These two connect further items, such as Find1 and Print1, and copy the shortcuts of
    // FindNext1 and FindPrior1, so they have to run after findMenuMembers and after the table's
    // shortcuts are set.
    buildToolCommands();
    buildViewCommands();
}

void TProbForm::buildAdminItems()
{
    auto* admin = findChild<QMenu*>(QStringLiteral("Admin1"));
    if (admin == nullptr) {
        return;
    }
    // The window's own item follows the standard menu's rules item.
    QAction* rules = kest::commands::ItemOf(*this, kest::commands::Cmd::Rules);
    // With the actions A, Rules, B the index is 1 and the new item goes before B. If Rules is
    // last, or is not in this menu (index -1), before stays null and insertAction appends at the
    // end.
    const QList<QAction*> items = admin->actions();
    const qsizetype at = items.indexOf(rules);
    QAction* before = at >= 0 && at + 1 < items.size() ? items.at(at + 1) : nullptr;
    Customize1 = new QAction(QStringLiteral("&Customize Work Request..."), admin);
    Customize1->setObjectName(QStringLiteral("Customize1"));
    admin->insertAction(before, Customize1);
    // From here on UpdateCommandItems enables and disables this item like the window's other own
    // commands.
    ownCommands_.emplace_back(TProbCmd::Customize, Customize1);
    connect(Customize1, &QAction::triggered, this, [this] { CustomizeClick(*this); });
}

void TProbForm::applyHints()
{
    for (const QString& name : ProbHintNames()) {
        const QString hint = ProbHint(name);
        // An action is tried before a widget. Where a menu and its action share a name, the hint
        // goes to the action. A name that matches neither is passed over.
        if (auto* item = findChild<QAction*>(name)) {
            item->setToolTip(GetShortHint(hint));
            item->setStatusTip(GetLongHint(hint));
        } else if (auto* control = findChild<QWidget*>(name)) {
            control->setToolTip(GetShortHint(hint));
            control->setStatusTip(GetLongHint(hint));
        }
    }
}

TProbCommandState TProbForm::commandState() const
{
    // The state is gathered afresh on each call and kept nowhere, so a change of mode, rights or
    // mail setting counts at the next question. Without rules the discussion field is taken as not
    // protected.
    TProbCommandState state;
    state.Mode = Mode();
    state.Rights = programState().Permissions.Rights();
    state.RecordCommands = recordCommandsAsked_;
    state.MailEnabled = IsMailEnabled();
    state.DiscussProtected = FormInfo.Rules && FormInfo.Rules->IsProtected(fld_Discuss);
    return state;
}

bool TProbForm::CommandOn(TProbCmd Command) const
{
    return ProbEnabled(commandState()).Own.contains(Command);
}

bool TProbForm::RecordCommandsOn() const
{
    const TProbCommandState state = commandState();
    // Two conditions must both hold before the record commands are considered at all: they were
    // asked for, and the current mode wants them. The rights, the protection of the discussion
    // field and the mail setting then decide the result.
    return RecordCommands(state.RecordCommands && RecordCommandsWanted(state.Mode), state.Rights,
                          state.DiscussProtected, state.MailEnabled)
        .Enabled;
}

void TProbForm::UpdateCommandItems()
{
    const TProbEnabled on = ProbEnabled(commandState());
    kest::commands::EnableCommands(*this, ProbSharedCommands(), on.Shared);
    // The recorded objects are held by QPointer, so one that has been destroyed reads as null,
    // fails both casts and is skipped. Buttons and submenus are widgets; plain items are actions,
    // which are not, hence the two branches.
    for (const auto& [command, made] : ownCommands_) {
        if (auto* widget = qobject_cast<QWidget*>(made.data())) {
            widget->setEnabled(on.Own.contains(command));
        } else if (auto* item = qobject_cast<QAction*>(made.data())) {
            item->setEnabled(on.Own.contains(command));
        }
    }
}

void TProbForm::Edit1Click()
{
    UpdateEditMenu(*this, true);
    // Without any right nothing can be changed, whatever the control allows.
    if (!RightsFor(programState().Permissions.Rights(), programState().Permissions.Level()).EditCommands) {
        // This has to follow UpdateEditMenu, which would otherwise set the items again. Copy1 and
        // SelectAll1 keep the state it gave them, since they change nothing in the request.
        for (QAction* item : {Undo1, Cut1, Paste1}) {
            item->setEnabled(false);
        }
    }
}

void TProbForm::Close1Click()
{
    close();
}

void TProbForm::Notes1Click()
{
    // The last active editor is preferred to the focus, but only if it lies in this window;
    // otherwise the window's focus widget is asked. A control without a field, or a closed table,
    // ends in a beep.
    QWidget* control = FormInfo.ActiveEditControl;
    if (control == nullptr || !isAncestorOf(control)) {
        control = focusWidget();
    }
    const TField* field = control != nullptr ? GetControlField(control) : nullptr;
    if (field == nullptr || !TabLog.Active()) {
        kest::beep();
        return;
    }
    ShowFieldNotes(TabLog, *field);
    if (QWidget* notes = NotesWindow()) {
        notes->raise();
        notes->activateWindow();
    }
}
