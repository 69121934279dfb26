/*
 * Turns the settings file into the client's running configuration: paths, field names, database
 * mode and the database objects themselves. InitSystemSettings calls the local helpers in a fixed
 * order, each relying on what earlier ones left in programState and clientState. The server
 * directory decides which settings file is read, the settings decide names and mode, and these
 * decide the folders CreateDatabases opens. Most faults that prevent a start show a message and
 * end the program from within the helper, so the steps return no error to pass on.
 */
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
#include "platform/sys/HandedFiles.h"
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
    // Compares device and inode numbers, so two spellings, a symbolic link or a second mount of
    // one file system count as the same folder. If either path cannot be examined the answer is
    // false.
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void checkProgramName()
{
    // The comparison is exact, including case: "kest" is refused.
    if (QFileInfo(clientState().ProgramFile).fileName() != ClientFileName) {
        ShowMsgBox(QStringLiteral("Invalid File Name"),
                   QStringLiteral("Quorvin Kest must be named %1 to run.").arg(ClientFileName), mtError, 0, mbOK);
        kest::halt(1);
    }
}

// The server directory from Kest.ini beside the program, when no other was given.
void readLocalServerPath()
{
    const QString local = QDir(clientState().ProgramDir).filePath(QStringLiteral("Kest.ini"));
    // ServerDir differs from ProgramDir once the command line has named another folder, and
    // Kest.ini is then left unread. A file without a ServerPath entry leaves ServerDir unchanged.
    if (programState().ServerDir != clientState().ProgramDir || !QFileInfo::exists(local)) {
        return;
    }
    TIniMemo ini(local);
    programState().ServerDir = ini.ReadString(SettingsSection, QStringLiteral("ServerPath"), programState().ServerDir);
}

// The data layer's conversions and the database the views name.
void installDataHooks()
{
    // One field serves as the probe: if fld_ID already equals its SQL column name, the names are
    // not converted.
    if (fld_ID != SQLColumnName(fld_ID)) {
        ApplySQLFieldNames();
    }
    // The hooks let the data layer use these conversions without knowing the client code that
    // supplies them.
    kest::setFilterFieldNameHook([](QString& name) { ConvertFieldName(name); });
    kest::setFilterTableIndexNameHook([](QString& name) { ConvertFieldName(name); });
    kest::setFilterTableNamesHook([](QStringList& names) { ConvertFieldNames(names); });
    kest::setFilterTableLinesHook([](QStringList& lines) { ConvertFieldNameValues(lines); });
    kest::setFilterTableDatabaseHook([](TFilterTable& table) { SetMainDatabaseName(table); });
    kest::setDatabaseUpgradeCheckHook(kest::clientSeams().CheckDatabaseUpgrade);
    // The returned pointer is borrowed: clientState owns the database, and the next
    // CreateDatabases call destroys it.
    kest::setCreateDatabasesHook([] {
        CreateDatabases();
        return clientState().MainDatabase.get();
    });
    TMyAppUtils::InitCalcFieldLists();
}

// A client installed in a folder of its own starts the updater when the
// server holds a newer client, and ends.
void updateWhenOutOfDate()
{
    const QString serverClient = QDir(programState().ServerDir).filePath(ClientFileName);
    // Nothing to compare when the client runs straight from the server folder or the server folder
    // holds no client file.
    if (NormalizePath(clientState().ProgramFile) == NormalizePath(serverClient) || !QFileInfo(serverClient).isFile()) {
        return;
    }
    bool newer = false;
    try {
        // Only a version read without an exception can lead to an update; a failed read lets the
        // present client carry on.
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
    // Set before the installer is called, so it is already in place while the installer runs.
    programState().InstallMode = 1;
    const kest::StartResult started = runInstaller();
    if (!started.started) {
        ShowMsgBox(QStringLiteral("Update Error"),
                   QStringLiteral("A newer Kest is on the server, but neither Kestup nor setup could be "
                                  "started:\r") + started.message,
                   mtError, 0, mbOK);
    }
    // Reached whether or not the installer started: once a newer client is known and an installer
    // is available, this one does not go on.
    kest::halt(0);
}

// A server path stored in the settings that names this same folder is the
// form the other clients use; it is taken over (the file is never written).
void preferStoredServerPath()
{
    const QString stored = programState().SystemSettings->ReadString(SettingsSection, QStringLiteral("ServerPath"));
    // For example, if ServerDir is /mnt/k and the settings hold /srv/kest for the same folder,
    // ServerDir becomes /srv/kest. A stored path to a different folder is ignored, and a path from
    // the command line is kept as typed.
    if (!clientState().ServerPathGiven && !stored.isEmpty() && QFileInfo(stored).isDir()
        && sameFolder(stored, programState().ServerDir)) {
        programState().ServerDir = RemoveTrailingBackslash(stored);
    }
}

void findDefaultTabFile()
{
    clientState().DefaultTabFile = ResolvePath(programState().ServerDir, QStringLiteral("Default.qkp"));
    if (QFileInfo::exists(clientState().DefaultTabFile)) {
        return;
    }
    initializationError(QStringLiteral("The default tab settings file does not exist:\r") + clientState().DefaultTabFile
                            + QStringLiteral(".\r\rNo default tab settings will be used."),
                        mtWarning);
    // The empty name is how the rest of the client can tell that there is no default file; its
    // absence is a warning and start-up continues.
    clientState().DefaultTabFile.clear();
}

void findDatabaseFolders()
{
    // With a level other than 0 one folder holds everything. With level 0 the log and the lookups
    // have folders of their own, and CreateDatabases makes a database for each.
    if (programState().DatabaseLevel != 0) {
        programState().DatabaseDir =
            ResolvePath(programState().ServerDir,
                        programState().SystemSettings->ReadString(SettingsSection, QStringLiteral("DatabasePath"),
                                                                  QStringLiteral("Database")));
        return;
    }
    clientState().LogDir = ResolvePath(programState().ServerDir,
                                       programState().SystemSettings->ReadString(
                                           QStringLiteral("Log"), QStringLiteral("Path"), QStringLiteral("Log")));
    clientState().LookupsDir =
        ResolvePath(programState().ServerDir,
                    programState().SystemSettings->ReadString(QStringLiteral("Lookups"), QStringLiteral("Path"),
                                                              QStringLiteral("Lookups")));
    // The database folder is derived from the log folder: /srv/kest/Log gives /srv/kest/Database.
    // When "/Log" does not occur in the path, the folder is placed under ServerDir.
    const qsizetype log = clientState().LogDir.indexOf(QStringLiteral("/Log"));
    programState().DatabaseDir = log >= 0 ? clientState().LogDir.left(log) + QStringLiteral("/Database")
                                          : programState().ServerDir + QStringLiteral("/Database");
}

void setUpControlDirectory()
{
    try {
        // Set before the control directory is chosen, because SQL mode uses this folder for it. A
        // failure here or in the clean-up ends the program with code 1.
        clientState().TempDir = kest::shell::privateTempDir();
        // Documents handed to mail programs by a client that ended before
        // it could remove them (a crash, or a mail program still open then).
        kest::removeLeftHandedFiles(clientState().TempDir);
    } catch (const Exception& e) {
        initializationError(e.Message);
        kest::halt(1);
    }
    clientState().NetControlDir = programState().SQLMode
        ? clientState().TempDir
        : ResolvePath(programState().ServerDir,
                      programState().SystemSettings->ReadString(SettingsSection, QStringLiteral("NetFileDir")));
    // The check covers both sources, and it comes before the session is told, so the session is
    // not given a folder that was missing at this point.
    if (!QFileInfo(clientState().NetControlDir).isDir()) {
        initializationError(QStringLiteral("Initialization Error\rInvalid network file path: \r")
                            + clientState().NetControlDir);
        kest::halt(1);
    }
    Session().SetNetFileDir(clientState().NetControlDir);
}

} // namespace

// The order of the steps is part of the contract: the server path before the settings file, the
// scramble key and SQL mode before the names, the names before the column list, and the folders
// before the databases. Callers find SystemSettings, the name mapper and the databases ready
// afterwards.
bool InitSystemSettings()
{
    checkProgramName();
    readLocalServerPath();
    // The default name depends on ServerDir, so readLocalServerPath has to come first. A name from
    // the command line is resolved against the current folder: "my.ini" started from /home/a
    // becomes /home/a/my.ini.
    programState().SettingsFileName = programState().SettingsFileName.isEmpty()
        ? QDir(programState().ServerDir).filePath(QStringLiteral("KestSys.ini"))
        : QFileInfo(programState().SettingsFileName).absoluteFilePath();
    programState().SystemSettings = std::make_unique<TIniMemo>(programState().SettingsFileName);
    // Checked before anything is read from them: a missing server or
    // settings file is told as such.
    CheckPathExists(programState().ServerDir, true);
    CheckPathExists(programState().SettingsFileName, false);
    // Scrambled values (table access levels, a legacy SQL password) are
    // read with the site's key.
    kest::LoadScrambleKey(*programState().SystemSettings);
    programState().DatabaseLevel =
        programState().SystemSettings->ReadInteger(SettingsSection, QStringLiteral("DatabaseLevel"), 0);
    // Either source is enough: /Sql on the command line turns SQL mode on even where the settings
    // say no, but cannot turn it off.
    programState().SQLMode = programState().SystemSettings->ReadBool(SettingsSection, QStringLiteral("UseSQL"), false)
        || clientState().ForceSQL;
    installDataHooks();
    clientState().MailEnabled =
        programState().SystemSettings->ReadBool(SettingsSection, QStringLiteral("MailEnabled"), true);
    clientState().FieldRenames =
        programState().SystemSettings->ReadBool(SettingsSection, QStringLiteral("FieldRenames"), false);
    // Made even when FieldRenames is off, since the hook below and the tblPeople mapping use it in
    // both cases.
    nameMapper() = std::make_unique<TableMapper>(*programState().SystemSettings);
    if (clientState().FieldRenames) {
        nameMapper()->MapTableNames();
        nameMapper()->MapFieldNames();
        // The form's default lists were made from the standard names.
        nameMapper()->MapFormLayout();
    }
    // Every name read from storage (column lists, views, rules, template
    // fields) takes the site's name for its field from here on.
    kest::setSiteFieldNameHook(nameMapper()->FieldRenameMap.isEmpty()
                                   ? std::function<void(QString&)>()
                                   : [](QString& name) { name = nameMapper()->SiteFieldName(name); });
    // Cleared first, so the list holds just what this section of the settings gives; its names are
    // then converted like other stored names.
    programState().DefaultColumnList.clear();
    programState().SystemSettings->ReadSection(tblLog + QStringLiteral(":DefaultColumns"),
                                               programState().DefaultColumnList);
    ConvertFieldNames(programState().DefaultColumnList);
    // Placed before the folders and databases are set up, so a client about to be replaced ends
    // without having made them.
    updateWhenOutOfDate();
    programState().ServerDir = NormalizePath(programState().ServerDir);
    preferStoredServerPath();
    // Built after preferStoredServerPath, which may still have changed ServerDir.
    clientState().PrintTemplateDir = programState().ServerDir + QStringLiteral("/Template/Print");
    findDefaultTabFile();
    nameMapper()->MapTableName(tblPeople);
    findDatabaseFolders();
    setUpControlDirectory();
    CreateDatabases();
    return true;
}

void CreateDatabases()
{
    // The connection goes first because it was given a bare pointer to the main database;
    // releasing the database before it would leave that pointer dangling.
    clientState().SQLConnection.reset();
    clientState().LookupsDatabase.reset();
    clientState().MainDatabase.reset();
    if (programState().SQLMode) {
        clientState().MainDatabase = std::make_unique<TDatabase>();
        clientState().SQLConnection = std::make_unique<TQuorSQLConnect>();
        clientState().SQLConnection->SetDatabase(clientState().MainDatabase.get());
        clientState().SQLConnection->LoadSettings(*programState().SystemSettings);
        // Here the name comes from the database object, not from a constant, so tables must take
        // LogDatabaseName again after this call, as TSplashForm::FormCreate does.
        LogDatabaseName = clientState().MainDatabase->DatabaseName();
        clientState().LookupsDatabaseName.clear();
        return;
    }
    LogDatabaseName = QStringLiteral("Quorvin_Kest_");
    // Level 0 gives two databases, one over LogDir and one over LookupsDir. Higher levels give a
    // single one over DatabaseDir, and the empty lookups name marks that there is no second.
    if (programState().DatabaseLevel <= 0) {
        clientState().LookupsDatabaseName = QStringLiteral("Lookups");
        clientState().MainDatabase = MakeDatabase(LogDatabaseName, clientState().LogDir);
        clientState().LookupsDatabase = MakeDatabase(clientState().LookupsDatabaseName, clientState().LookupsDir);
        return;
    }
    clientState().LookupsDatabaseName.clear();
    clientState().MainDatabase = MakeDatabase(LogDatabaseName, programState().DatabaseDir);
}

// Returns null when the folder is missing and the program is already ending, or when the set-up
// throws; the second case is only traced. Callers store the result as it is, so MainDatabase and
// LookupsDatabase may be null.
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
