// kest-pictures <server directory> <folder>: renders the client's windows,
// headless, on the server directory into PNG files in the folder. A tool
// for looking at the program without a display, not a test: a window that
// cannot be made ends the run with its error.
//
// The per-user settings live in a temporary folder for the run, so the
// pictures show what a user sees the first time and nobody's own settings
// change. The demo's AHARRIS logs in automatically from this machine, as
// the start-up benchmark's user does.

#include "AdmPictures.h"
#include "NotePictures.h"
#include "RulesPictures.h"
#include "OptionsPictures.h"
#include "FormLayoutPictures.h"
#include "MailPictures.h"
#include "PictureBook.h"
#include "RelationPictures.h"
#include "PrintViewPictures.h"
#include "ConditionPictures.h"
#include "DataPropPictures.h"
#include "ListPictures.h"
#include "ChartPictures.h"
#include "ReportPictures.h"
#include "LookupPictures.h"
#include "CommandPictures.h"
#include "UpgradePictures.h"

#include "client/admin/AboutInfoForm.h"
#include "client/dialogs/AboutBox.h"
#include "client/app/ControlledExit.h"
#include "client/app/KestApplication.h"
#include "client/app/Login.h"
#include "client/app/ProgramBody.h"
#include "program/ClientAssembly.h"
#include "client/app/RecordSets.h"
#include "client/app/ShellState.h"
#include "client/app/SplashForm.h"
#include "client/app/WorkData.h"
#include "client/detail/DateInfoForm.h"
#include "client/detail/ChangeInfoForm.h"
#include "client/dialogs/ViewMemoForm.h"
#include "client/dialogs/BackReminder.h"
#include "client/app/ClientSeams.h"
#include "client/dialogs/IntroForm.h"
#include "client/dialogs/NewTabForm.h"
#include "client/dialogs/ReadmeForm.h"
#include "client/app/ClientState.h"
#include "client/detail/ProbForm.h"
#include "client/detail/ProbSearch.h"
#include "DetailMenuPictures.h"
#include "controls/combos/KestLookupList.h"
#include "controls/forms/QuorFormPanel.h"
#include "controls/edits/KestDBEdit.h"
#include <QComboBox>
#include "client/lookups/BadValueForm.h"
#include "client/main/PevForm.h"
#include "controls/forms/CalendarForm.h"
#include "controls/forms/KestCalendar.h"
#include "controls/edits/KestDBMemo.h"
#include "controls/tabs/QuorTabControl.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/ProgramState.h"
#include "data/tables/KestDB.h"
#include "data/routines/DBIUtils.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>

namespace {

// One picture: a name and how to take it.
struct Picture {
    QString Name;
    std::function<void(PictureBook&, const QString& Name)> Take;
};

// A window made for the picture and closed after it.
Picture window(const QString& Name, std::function<std::unique_ptr<QWidget>()> Make)
{
    return {Name, [Make](PictureBook& book, const QString& name) {
                const std::unique_ptr<QWidget> w = Make();
                book.Take(name, *w);
            }};
}

// The modal dialogs Command opens, each cancelled after its picture.
Picture dialogs(const QString& Name, std::function<void()> Command)
{
    return {Name, [Command](PictureBook& book, const QString& name) { book.TakeDialogs(name, Command); }};
}

// Logs the demo's AHARRIS in without the dialog: allowed from this
// machine, remembered as the last user with automatic log-in.
void logInAutomatically()
{
    const QString user = QStringLiteral("AHARRIS");
    TTable people;
    people.SetDatabaseName(LogDatabaseName);
    people.SetTableName(tblPeople);
    people.Open();
    if (!people.Locate(fld_Name, user, {})) {
        throw std::runtime_error("the demo data has no AHARRIS");
    }
    if (people.FieldByName(fld_Net_Login)->AsString() != GetNetUserName()) {
        people.Edit();
        people.FieldByName(fld_Net_Login)->SetAsString(GetNetUserName());
        people.Post();
    }
    people.Close();
    programState().AppInfo.Registry->WriteString(QStringLiteral("Login"), QStringLiteral("LoginID"), user);
    programState().AppInfo.Registry->WriteBool(QStringLiteral("Login"), QStringLiteral("AutomaticLogin"), true);
    // The welcome window has a picture of its own.
    programState().AppInfo.Registry->WriteBool(QStringLiteral("Settings"), QStringLiteral("ShowIntro"), false);
    if (!RunLogin(false) || programState().LoginInfo.UserID != user) {
        throw std::runtime_error("the automatic log-in did not log AHARRIS in");
    }
}

// The date picker on a fixed day, so pictures compare from run to run.
std::unique_ptr<QWidget> calendar()
{
    auto picker = std::make_unique<TCalendarForm>();
    picker->Calendar()->SetCalendarDate(QDate(2026, 12, 14));
    picker->UpdateMonthCaption();
    return picker;
}

// The date information popup on the first closed request of Log.
std::unique_ptr<QWidget> dateInfo(TTable& Log, TDataSource& Source)
{
    Log.SetDatabaseName(LogDatabaseName);
    Log.SetTableName(tblLog);
    Log.Open();
    while (!Log.Eof() && Log.FieldByName(fld_CLOSE_DATE)->IsNull()) {
        Log.Next();
    }
    return std::make_unique<TDateInfoForm>(&Source);
}

// The "Bad Value" dialog for a value of the Priority table, as a user of
// the group Group sees it (the repairs show from the table's access level).
void badValue(TLookupResult Kind, const QString& Value, const QString& Group)
{
    const QString group = programState().Permissions.GroupName();
    programState().Permissions.SetGroup(Group);
    ShowBadValue(Value, QStringLiteral("Priority"), Kind, 359, tblPriority);
    programState().Permissions.SetGroup(group);
}

// The change history of a demo request with notes and several edits.
std::unique_ptr<QWidget> changeHistory()
{
    auto window = std::make_unique<TChangeInfoForm>();
    window->SetItem(QStringLiteral("20"));
    // A window renders after it shows, as ShowChangeHistoryWindow has it.
    window->show();
    window->RenderHistory();
    return window;
}

// The memo window on the description of the first demo request, with the
// window it was opened from.
void memoWindow(PictureBook& book, const QString& name)
{
    TTable table;
    table.SetDatabaseName(LogDatabaseName);
    table.SetTableName(tblLog);
    table.Open();
    TDataSource source(&table);
    QWidget owner;
    auto* memo = new TKestDBMemo(&owner);
    memo->SetDataSource(&source);
    memo->SetDataField(fld_DESCRIPTION);
    QPointer<TViewMemoForm> window;
    ShowMemoWindow(window, memo, table.FieldByName(fld_ID));
    book.Take(name, *window);
    delete window;
}

// The main window with its tabs in the stored style Style.
std::unique_ptr<QWidget> mainWindow(int Style)
{
    programState().AppInfo.Registry->WriteInteger(QStringLiteral("Tabs.Style"), QStringLiteral("Style"), Style);
    return std::make_unique<TPevForm>();
}

// The detail window in a mode: "view" on request 5, "edit" on it with the
// title being changed, "new" on a new request; the main window that opens
// it stays behind and goes with it.
Picture detailWindow(const QString& Name, const QString& Mode)
{
    return {Name, [Mode](PictureBook& book, const QString& name) {
                const auto main = std::make_unique<TPevForm>();
                ShowWorkRequest(
                    nullptr, Mode == QLatin1String("new") ? kest::TRequestRef::newRequest() : kest::TRequestRef::id(5),
                    true);
                auto* form = qobject_cast<TProbForm*>(clientState().ProbForm.data());
                if (!form) {
                    throw std::runtime_error("the detail window did not open");
                }
                if (Mode.startsWith(QLatin1String("zoom "))) {
                    const QString percent = Mode.mid(5) + QLatin1Char('%');
                    for (QAction* zoom : form->Zoom1->actions()) {
                        if (zoom->text().remove(QLatin1Char('&')) == percent) {
                            zoom->trigger();
                        }
                    }
                }
                if (Mode == QLatin1String("edit")) {
                    form->EditButtonClick();
                    form->TabLog.FieldByName(fld_Title)->SetAsString(form->TabLog.FieldByName(fld_Title)->AsString() +
                                                                      QStringLiteral(" (changed)"));
                }
                book.Take(name, *form);
                if (form->TabLog.State() != dsBrowse) {
                    form->TabLog.Cancel();
                }
                delete form;
            }};
}

// The find dialog of the detail window on request 5: the Find page on the
// title, or the Replace page on the external reference.
Picture findDialog(const QString& Name, bool Replace)
{
    return {Name, [Replace](PictureBook& book, const QString& name) {
                const auto main = std::make_unique<TPevForm>();
                ShowWorkRequest(nullptr, kest::TRequestRef::id(5), true);
                auto* form = qobject_cast<TProbForm*>(clientState().ProbForm.data());
                if (!form) {
                    throw std::runtime_error("the detail window did not open");
                }
                TSearchDialog& dialog = form->Search->EnsureDialog();
                QWidget* field = Replace ? form->FormPanel->FindFieldControl(fld_Ext_Ref_ID) : static_cast<QWidget*>(form->Log_TITLE);
                dialog.ShowFor(field, nullptr, Replace);
                dialog.SearchTextCombo->setText(QStringLiteral("pump"));
                if (Replace) {
                    dialog.ReplaceTextCombo->setText(QStringLiteral("valve"));
                }
                book.Take(name, dialog);
                delete form;
            }};
}

int run(const QString& serverDir, const QString& folder)
{
    QTemporaryDir userFolder;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userFolder.filePath(QStringLiteral("config")));
    kest::shell::prepareProgram();
    kest::program::assembleClient();
    programState().AppInfo.ProductName = QStringLiteral("Quorvin Kest 98");
    clientState().ProgramFile = QStringLiteral(KEST_CLIENT_PROGRAM);

    PictureBook book(folder);
    const auto shell =
        std::make_unique<TSplashForm>(QStringList{clientState().ProgramFile, QStringLiteral("/P"), serverDir});
    clientState().WorkData = std::make_unique<TWorkData>();

    // The tab dialogs show the record sets and the tabs of the demo's profile.
    const QStringList tabs{QStringLiteral("Open Requests"), QStringLiteral("All Requests")};
    QStringList recordSets;
    TTable dateLog;
    TDataSource dateSource(&dateLog);

    // Add a window with one line; pictures are taken in this order.
    const Picture beforeLogIn[] = {
        {QStringLiteral("splash"), [&](PictureBook& b, const QString& name) { b.Take(name, *shell); }},
        dialogs(QStringLiteral("login"), [] { RunLogin(true); }),
    };
    const Picture afterLogIn[] = {
        dialogs(QStringLiteral("readme"), [] { ShowReadme(false); }),
        // As the program opens it, with what the logged-in user may do.
        window(QStringLiteral("welcome"),
               [] {
                   kest::clientSeams().ShowWelcome(nullptr);
                   for (QWidget* w : QApplication::topLevelWidgets()) {
                       if (auto* welcome = qobject_cast<TIntroForm*>(w)) {
                           return std::unique_ptr<QWidget>(welcome);
                       }
                   }
                   return std::unique_ptr<QWidget>();
               }),
        dialogs(QStringLiteral("backup-reminder"), [] { ShowBackupReminder(); }),
        dialogs(QStringLiteral("new-tab"), [&] { TNewTabForm().ExecuteEdit(recordSets, tabs, -1, -1, 0); }),
        dialogs(QStringLiteral("modify-tab"), [&] { TNewTabForm().ExecuteEdit(recordSets, {tabs[0]}, 4, 1, 0); }),
        dialogs(QStringLiteral("delete-tab"),
                [&] { TNewTabForm().ExecuteDelete(tabs[1], QStringLiteral("Every request")); }),
        dialogs(QStringLiteral("tab-properties"), [] { TQuorTabControl().ShowTabProperties(); }),
        dialogs(QStringLiteral("bad-value-not-found"),
                [] { badValue(lvNotInList, QStringLiteral("5-Someday"), QStringLiteral("Admin")); }),
        dialogs(QStringLiteral("bad-value-inactive-user"),
                [] { badValue(lvInactive, QStringLiteral("Z-Closed"), QStringLiteral("User")); }),
        window(QStringLiteral("change-history"), changeHistory),
        {QStringLiteral("memo-window"), memoWindow},
        dialogs(QStringLiteral("system-information"), [] { ShowSystemInformation(); }),
        dialogs(QStringLiteral("about"), [] { ShowAbout(); }),
        window(QStringLiteral("main-tabs-top"), [] { return mainWindow(TQuorTabControl::StyleTop); }),
        window(QStringLiteral("main-tabs-left"), [] { return mainWindow(TQuorTabControl::StyleLeft); }),
        window(QStringLiteral("main-tabs-right"), [] { return mainWindow(TQuorTabControl::StyleRight); }),
        window(QStringLiteral("main-tabs-bottom"), [] { return mainWindow(TQuorTabControl::StyleBottom); }),
        window(QStringLiteral("main-tabs-buttons"), [] { return mainWindow(TQuorTabControl::StyleButtons); }),
        detailWindow(QStringLiteral("detail-view"), QStringLiteral("view")),
        detailWindow(QStringLiteral("detail-edit"), QStringLiteral("edit")),
        detailWindow(QStringLiteral("detail-new"), QStringLiteral("new")),
        detailWindow(QStringLiteral("detail-zoom-125"), QStringLiteral("zoom 125")),
        detailWindow(QStringLiteral("detail-zoom-150"), QStringLiteral("zoom 150")),
        detailWindow(QStringLiteral("detail-zoom-175"), QStringLiteral("zoom 175")),
        {QStringLiteral("detail-menus"), detailMenus},
        window(QStringLiteral("calendar"), [] { return calendar(); }),
        window(QStringLiteral("date-info"), [&] { return dateInfo(dateLog, dateSource); }),
        {QStringLiteral("detail-notes"), notesWindow},
        {QStringLiteral("attention-flag"), attentionDialog},
        {QStringLiteral("select-names"), selectNamesDialog},
        findDialog(QStringLiteral("find-dialog"), false),
        findDialog(QStringLiteral("replace-dialog"), true),
        window(QStringLiteral("mail-message"), MailMessageWindow),
        {QStringLiteral("condition"), [](PictureBook& b, const QString&) { takeConditionPictures(b); }},
    };

    for (const Picture& picture : beforeLogIn) {
        picture.Take(book, picture.Name);
    }
    logInAutomatically();
    BuildRecordSetLists(shell->TabLog, &recordSets);
    for (const Picture& picture : afterLogIn) {
        picture.Take(book, picture.Name);
    }
    printViewPictures(book);

    TakeRelationPictures(book);
    TakeListPictures(book);
    TakeChartPictures(book);
    TakeReportPictures(book);
    TakeDataPropPictures(book);
    TakeCommandPictures(book);
    TakeAdmPictures(book, serverDir);
    TakeRulesPictures(book);
    TakeOptionsPictures(book, shell->TabLog);
    TakeLookupPictures(book);
    TakeFormLayoutPictures(book);
    TakeUpgradePictures(book);

    dateLog.Close();
    clientState().WorkData.reset();
    for (const QString& file : book.Written()) {
        std::printf("%s\n", qPrintable(file));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    TKestApplication app(argc, argv);
    const QStringList arguments = TKestApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: kest-pictures <server directory> <folder for the pictures>\n");
        return 2;
    }
    try {
        const int result = run(arguments[1], arguments[2]);
        kest::shell::ReleaseDatabases();
        return result;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kest-pictures: %s\n", e.what());
        return 1;
    }
}
