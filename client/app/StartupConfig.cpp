#include "StartupConfig.h"

#include "ShellState.h"
#include "UserTempDir.h"

#include "client/app/ClientSeams.h"

#include "data/services/DataSeams.h"
#include "data/services/FileUtils.h"
#include "data/services/MsgBox.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/settings/QuorSQLConnect.h"
#include "data/settings/Scrambler.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/tables/SQLNames.h"
#include "data/tables/TableMapper.h"
#include "data/views/FilterTable.h"
#include "data/routines/AppUtils.h"
#include "data/routines/DBIUtils.h"
#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "platform/sys/Exceptions.h"
#include "platform/sys/Seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

const QString SettingsSection = QStringLiteral("Settings");
// The client's program file is copied and restarted under this name.
const QString ClientFileName = QStringLiteral("Kest");

void initializationError(const QString& text, int kind = mtError)
{
    ShowMsgBox(QStringLiteral("Initialization Error"), text, kind, 0, mbOK);
}

// Whether two paths name one folder (the same file system object).
bool sameFolder(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void checkProgramName()
{
    if (QFileInfo(ProgramFile).fileName() != ClientFileName) {
        ShowMsgBox(QStringLiteral("Invalid File Name"),
                   QStringLiteral("Quorvin Kest must be named %1 to run.").arg(ClientFileName), mtError, 0, mbOK);
        kest::halt(1);
    }
}

// The server directory from Kest.ini beside the program, when no other was given.
void readLocalServerPath()
{
    const QString local = QDir(ProgramDir).filePath(QStringLiteral("Kest.ini"));
    if (ServerDir != ProgramDir || !QFileInfo::exists(local)) {
        return;
    }
    TIniMemo ini(local);
    ServerDir = ini.ReadString(SettingsSection, QStringLiteral("ServerPath"), ServerDir);
}

// The data layer's conversions and the database the views name.
void installDataHooks()
{
    if (fld_ID != SQLColumnName(fld_ID)) {
        ApplySQLFieldNames();
    }
    kest::setFilterFieldNameHook([](QString& name) { ConvertFieldName(name); });
    kest::setFilterTableIndexNameHook([](QString& name) { ConvertFieldName(name); });
    kest::setFilterTableNamesHook([](QStringList& names) { ConvertFieldNames(names); });
    kest::setFilterTableLinesHook([](QStringList& lines) { ConvertFieldNameValues(lines); });
    kest::setFilterTableDatabaseHook([](TFilterTable& table) { SetMainDatabaseName(table); });
    kest::setDatabaseUpgradeCheckHook(kest::clientSeams().CheckDatabaseUpgrade);
    kest::setCreateDatabasesHook([] {
        CreateDatabases();
        return MainDatabase.get();
    });
    TMyAppUtils::InitCalcFieldLists();
}

// A client installed in a folder of its own starts the updater when the
// server holds a newer client, and ends.
void updateWhenOutOfDate()
{
    const QString serverClient = QDir(ServerDir).filePath(ClientFileName);
    if (NormalizePath(ProgramFile) == NormalizePath(serverClient) || !QFileInfo(serverClient).isFile()) {
        return;
    }
    bool newer = false;
    try {
        newer = IsNewerVersion(serverClient);
    } catch (const Exception& e) {
        // A server copy without a readable version is not a reason to stop here.
        TraceLine(QStringLiteral("Update"), e.Message);
        return;
    }
    const auto& runInstaller = kest::clientSeams().RunInstaller;
    if (!newer || !runInstaller) {
        return;
    }
    InstallMode = 1;
    const kest::StartResult started = runInstaller();
    if (!started.started) {
        ShowMsgBox(QStringLiteral("Update Error"),
                   QStringLiteral("A newer Kest is on the server, but neither Kestup nor setup could be "
                                  "started:\r") + started.message,
                   mtError, 0, mbOK);
    }
    kest::halt(0);
}

// A server path stored in the settings that names this same folder is the
// form the other clients use; it is taken over (the file is never written).
void preferStoredServerPath()
{
    const QString stored = SystemSettings->ReadString(SettingsSection, QStringLiteral("ServerPath"));
    if (!ServerPathGiven && !stored.isEmpty() && QFileInfo(stored).isDir() && sameFolder(stored, ServerDir)) {
        ServerDir = RemoveTrailingBackslash(stored);
    }
}

void findDefaultTabFile()
{
    DefaultTabFile = ResolvePath(ServerDir, QStringLiteral("Default.qkp"));
    if (QFileInfo::exists(DefaultTabFile)) {
        return;
    }
    initializationError(QStringLiteral("The default tab settings file does not exist:\r") + DefaultTabFile
                            + QStringLiteral(".\r\rNo default tab settings will be used."),
                        mtWarning);
    DefaultTabFile.clear();
}

void findDatabaseFolders()
{
    if (DatabaseLevel != 0) {
        DatabaseDir = ResolvePath(
            ServerDir, SystemSettings->ReadString(SettingsSection, QStringLiteral("DatabasePath"), QStringLiteral("Database")));
        return;
    }
    LogDir = ResolvePath(ServerDir, SystemSettings->ReadString(QStringLiteral("Log"), QStringLiteral("Path"), QStringLiteral("Log")));
    LookupsDir = ResolvePath(
        ServerDir, SystemSettings->ReadString(QStringLiteral("Lookups"), QStringLiteral("Path"), QStringLiteral("Lookups")));
    const qsizetype log = LogDir.indexOf(QStringLiteral("/Log"));
    DatabaseDir = log >= 0 ? LogDir.left(log) + QStringLiteral("/Database") : ServerDir + QStringLiteral("/Database");
}

void setUpControlDirectory()
{
    try {
        TempDir = kest::shell::privateTempDir();
    } catch (const Exception& e) {
        initializationError(e.Message);
        kest::halt(1);
    }
    NetControlDir = SQLMode ? TempDir
                            : ResolvePath(ServerDir, SystemSettings->ReadString(SettingsSection, QStringLiteral("NetFileDir")));
    if (!QFileInfo(NetControlDir).isDir()) {
        initializationError(QStringLiteral("Initialization Error\rInvalid network file path: \r") + NetControlDir);
        kest::halt(1);
    }
    Session().SetNetFileDir(NetControlDir);
}

} // namespace

bool InitSystemSettings()
{
    checkProgramName();
    readLocalServerPath();
    SettingsFileName = SettingsFileName.isEmpty() ? QDir(ServerDir).filePath(QStringLiteral("KestSys.ini"))
                                                  : QFileInfo(SettingsFileName).absoluteFilePath();
    SystemSettings = std::make_unique<TIniMemo>(SettingsFileName);
    // Checked before anything is read from them: a missing server or
    // settings file is told as such.
    CheckPathExists(ServerDir, true);
    CheckPathExists(SettingsFileName, false);
    // Scrambled values (table access levels, a legacy SQL password) are
    // read with the site's key.
    kest::LoadScrambleKey(*SystemSettings);
    DatabaseLevel = SystemSettings->ReadInteger(SettingsSection, QStringLiteral("DatabaseLevel"), 0);
    SQLMode = SystemSettings->ReadBool(SettingsSection, QStringLiteral("UseSQL"), false) || ForceSQL;
    installDataHooks();
    MailEnabled = SystemSettings->ReadBool(SettingsSection, QStringLiteral("MailEnabled"), true);
    FieldRenames = SystemSettings->ReadBool(SettingsSection, QStringLiteral("FieldRenames"), false);
    NameMapper = std::make_unique<TableMapper>(*SystemSettings);
    if (FieldRenames) {
        NameMapper->MapTableNames();
        NameMapper->MapFieldNames();
        // The form's default lists were made from the standard names.
        NameMapper->MapFormLayout();
    }
    DefaultColumnList.clear();
    SystemSettings->ReadSection(tblLog + QStringLiteral(":DefaultColumns"), DefaultColumnList);
    ConvertFieldNames(DefaultColumnList);
    updateWhenOutOfDate();
    ServerDir = NormalizePath(ServerDir);
    preferStoredServerPath();
    PrintTemplateDir = ServerDir + QStringLiteral("/Template/Print");
    findDefaultTabFile();
    NameMapper->MapTableName(tblPeople);
    findDatabaseFolders();
    setUpControlDirectory();
    CreateDatabases();
    return true;
}

void CreateDatabases()
{
    SQLConnection.reset();
    LookupsDatabase.reset();
    MainDatabase.reset();
    if (SQLMode) {
        MainDatabase = std::make_unique<TDatabase>();
        SQLConnection = std::make_unique<TQuorSQLConnect>();
        SQLConnection->SetDatabase(MainDatabase.get());
        SQLConnection->LoadSettings(*SystemSettings);
        LogDatabaseName = MainDatabase->DatabaseName();
        LookupsDatabaseName.clear();
        return;
    }
    LogDatabaseName = QStringLiteral("Quorvin_Kest_");
    if (DatabaseLevel <= 0) {
        LookupsDatabaseName = QStringLiteral("Lookups");
        MainDatabase = MakeDatabase(LogDatabaseName, LogDir);
        LookupsDatabase = MakeDatabase(LookupsDatabaseName, LookupsDir);
        return;
    }
    LookupsDatabaseName.clear();
    MainDatabase = MakeDatabase(LogDatabaseName, DatabaseDir);
}

std::unique_ptr<TDatabase> MakeDatabase(const QString& Name, const QString& Folder)
{
    if (!QFileInfo(Folder).isDir()) {
        initializationError(QStringLiteral("Initialization Error\rIncorrect Database path for \"%1\"\rPath not found: %2")
                                .arg(Name, Folder));
        HaltUnlessTerminated();
        return nullptr;
    }
    try {
        auto database = std::make_unique<TDatabase>();
        database->SetDatabaseName(Name.toUpper());
        database->SetDriverName(QStringLiteral("STANDARD"));
        database->SetDirectory(Folder);
        return database;
    } catch (const Exception& e) {
        TraceLine(QStringLiteral("Database"), e.Message);
        return nullptr;
    }
}

void ReadTemplateInfo(TIniMemo& Settings, TemplateInfoType& Info)
{
    Info = kest::readTemplateInfo(Settings);
}

void ReadMailInfo(TIniMemo& Settings, MailInfoType& Info)
{
    // Another client or the options dialog may just have written them.
    if (!Settings.isMemoMode()) {
        Settings.UpdateFile();
    }
    Info = kest::readMailInfo(Settings);
}
