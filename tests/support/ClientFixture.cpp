/*
 * Runs a whole client inside the test process and clears it away again. A constructor resets the
 * program-wide state, assembles the client and points the user settings and TMPDIR at the case's
 * folder; it then makes a server directory, which SQL mode also uploads into PostgreSQL, or
 * attaches to an existing one. start() and startProgram() both stop the previous client before
 * they make a new shell. Settings path, environment and client state belong to the process, so two
 * fixtures alive at once would overwrite each other's.
 */
#include "ClientFixture.h"

#include "program/ClientAssembly.h"

#include "client/app/ControlledExit.h"
#include "client/app/ProgramBody.h"
#include "client/app/WorkData.h"
#include "client/app/ShellState.h"
#include "client/app/ClientState.h"
#include "client/app/SplashForm.h"
#include "client/app/StartupConfig.h"

#include "data/services/DataSeams.h"
#include "data/settings/IniMemo.h"
#include "dbutil/AdmRun.h"
#include "dbutil/SqlUploadRun.h"
#include "data/services/FileUtils.h"
#include "data/settings/Globals.h"
#include "data/settings/ProgramState.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/tables/TableMapper.h"
#include "data/routines/DBIUtils.h"
#include "data/routines/QuorNotify.h"
#include "data/routines/QuorNotifyList.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/pg/PgDriver.h"
#include "tests/support/TestServer.h"

#include <QDir>
#include "data/gui/Rules.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>
#include <QAtomicInteger>
#include <QSettings>
#include <unistd.h>

namespace kest::test {

namespace {

// Each client of a case starts as a program does: the program state (which
// frees the field rules and closes the databases itself), the data layer's
// hooks that the assembly installs again, and the dictionary's names.
void startLikeAProgram()
{
    resetProgramState();
    kest::resetDataSeams();
    kest::restoreDeclaredNames();
}

} // namespace

std::string serverKindName(const ::testing::TestParamInfo<ServerKind>& info)
{
    return info.param == ServerKind::Sql ? "Sql" : "Shared";
}

void ClientFixture::assembleInFolder()
{
    // Goes before assembleClient(): resetting the data layer's hooks afterwards would drop what
    // the assembly had just installed.
    startLikeAProgram();
    // The client as the program puts it together; a case that needs a fake
    // replaces one piece after this.
    kest::program::assembleClient();
    // The user's settings and private temporary folder live in the case's folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder_.file(QStringLiteral("config")));
    // Saved before it is overwritten. A variable that is not set gives a null array, which the
    // destructor tells apart from one set to an empty value.
    oldTmpDir_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(folder_.path()));
}

// Makes no server. The kind is Shared, so available() holds even without a PostgreSQL test server.
ClientFixture::ClientFixture(const Attach& server)
    : kind_(ServerKind::Shared), attachedServer_(server.serverDir), programFile_(clientProgram())
{
    assembleInFolder();
    // The attached directory's settings may name PostgreSQL, and moveToSql(), which otherwise
    // registers the driver, does not run here.
    kest::db::pg::registerDriver();
}

ClientFixture::ClientFixture(int demoRequests, ServerKind kind) : kind_(kind), programFile_(clientProgram())
{
    assembleInFolder();
    kest::tools::NewServerOptions options;
    options.Directory = serverDir();
    options.DemoRequests = demoRequests;
    kest::tools::makeServerDirectory(options);
    // Without a test server the directory is still made, but sqlDatabase_ stays empty, and
    // available() then gives false.
    if (kind_ == ServerKind::Sql && !testServer().isEmpty()) {
        moveToSql();
    }
    // The tool converted the names; the client converts them itself.
    kest::restoreDeclaredNames();
}

void ClientFixture::moveToSql()
{
    kest::db::pg::registerDriver();
    // The counter separates the fixtures of one process and the process ID separates processes:
    // the second SQL fixture of process 4711 gets kcli_4711_1.
    static QAtomicInteger<int> counter;
    // A database per case: parallel cases never see each other's
    // connections, locks or rows.
    const QString name = QStringLiteral("kcli_%1_%2").arg(getpid()).arg(counter.fetchAndAddRelaxed(1));
    {
        const auto admin = connectToTestServer();
        // Process IDs come round again, so an earlier run may have left a database of this name;
        // FORCE also ends sessions still connected to it.
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        admin->exec(QStringLiteral("CREATE DATABASE %1").arg(name));
    }
    // Set only once the database exists. From here openServerDatabase() opens PostgreSQL, which
    // the upload's destination below relies on, and the destructor knows what to drop.
    sqlDatabase_ = name;
    {
        TIniMemo ini(settingsFile());
        ini.WriteString(QStringLiteral("Settings"), QStringLiteral("Driver"), QStringLiteral("POSTGRESQL"));
        ini.WriteString(QStringLiteral("POSTGRESQL"), QStringLiteral("ServerName"),
                        testServerParam(QStringLiteral("host")) + u':' + testServerParam(QStringLiteral("port")));
        ini.WriteString(QStringLiteral("POSTGRESQL"), QStringLiteral("DatabaseName"), name);
        ini.WriteString(QStringLiteral("POSTGRESQL"), QStringLiteral("UserName"), testServerParam(QStringLiteral("user")));
        for (const auto& [key, value] : patientLinkSettings()) {
            ini.WriteString(QStringLiteral("POSTGRESQL"), key, value);
        }
    }
    // Opened by its folder and not through openServerDatabase(), which would already give the SQL
    // database.
    TDatabase source;
    source.SetDatabaseName(QStringLiteral("UploadSource"));
    source.SetDirectory(QDir(serverDir()).filePath(kest::tools::DatabaseFolder));
    source.Open();
    QStringList tables;
    source.GetTableNames(tables);
    // A fixed upload order, whatever order the names were listed in.
    tables.sort(Qt::CaseInsensitive);
    const std::unique_ptr<TDatabase> dest = openServerDatabase(QStringLiteral("UploadDest"));
    TAdmRun run;
    run.setUnattended(true);
    run.runLog().setPath(folder_.file(QStringLiteral("Upload.log")));
    TIniMemo settings(settingsFile());
    TSqlUploadRun upload(run);
    // The upload holds plain pointers to these locals. They are declared before it and so outlive
    // it.
    upload.source = &source;
    upload.dest = dest.get();
    upload.tables = tables;
    upload.settings = &settings;
    // Any other outcome fails the constructor, so no case runs on a partly filled database.
    if (upload.UploadToSQL() != TRunOutcome::Completed) {
        throw std::runtime_error("cannot upload the server directory's tables");
    }
    dest->Close();
    source.Close();
    // Written last, so the settings switch to SQL only after a completed upload.
    settings.WriteBool(QStringLiteral("Settings"), QStringLiteral("UseSQL"), true);
}

std::unique_ptr<TDatabase> ClientFixture::openServerDatabase(const QString& alias) const
{
    auto database = std::make_unique<TDatabase>();
    database->SetDatabaseName(alias);
    // Decided by the database made, not by kind_: in SQL mode without a test server this opens the
    // directory's own tables.
    if (sqlDatabase_.isEmpty()) {
        database->SetDirectory(QDir(serverDir()).filePath(kest::tools::DatabaseFolder));
    } else {
        database->SetDriverName(QStringLiteral("POSTGRESQL"));
        // Each entry is one "NAME=value" string, with host and port joined by a colon: localhost
        // and 5432 give "SERVER NAME=localhost:5432".
        database->Params() << QStringLiteral("SERVER NAME=") + testServerParam(QStringLiteral("host")) + u':' +
                                  testServerParam(QStringLiteral("port"))
                           << QStringLiteral("DATABASE NAME=") + sqlDatabase_
                           << QStringLiteral("USER NAME=") + testServerParam(QStringLiteral("user"))
                           << patientLinkParams();
    }
    database->Open();
    return database;
}

ClientFixture::~ClientFixture()
{
    // The client lets go of its databases before the state is reset and the SQL database is
    // dropped.
    stop();
    startLikeAProgram();
    if (!sqlDatabase_.isEmpty()) {
        // An exception leaving a destructor would end the whole test process.
        try {
            connectToTestServer()->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(sqlDatabase_));
        } catch (...) {
            // The test cluster goes away with the run anyway.
        }
    }
    if (oldTmpDir_.isNull()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", oldTmpDir_);
    }
}

QString ClientFixture::serverDir() const
{
    // An empty path counts as not attached and falls through to the case's own folder.
    if (!attachedServer_.isEmpty()) {
        return attachedServer_;
    }
    return folder_.file(QStringLiteral("Server"));
}

QString ClientFixture::settingsFile() const
{
    return QDir(serverDir()).filePath(kest::tools::SettingsFile);
}

QString ClientFixture::clientProgram()
{
    return QStringLiteral(KEST_CLIENT_PROGRAM);
}

void ClientFixture::addPeople(const QList<QPair<QString, QString>>& people, const QString& logsInHere) const
{
    // The names stay as this call sets them. Before starting a client in the same process, call
    // restoreDeclaredNames(), as addPeople() in MainWindowClient.h does.
    kest::tools::useColumnNames();
    const std::unique_ptr<TDatabase> database = openServerDatabase(QStringLiteral("Arrange"));
    TTable table;
    table.SetDatabaseName(database->DatabaseName());
    table.SetTableName(tblPeople);
    table.Open();
    for (const auto& [id, group] : people) {
        table.Append();
        table.FieldByName(fld_Name)->SetAsString(id);
        table.FieldByName(fld_Perm)->SetAsString(group);
        // The comparison is exact, including case; if no ID matches, nobody gets this machine's
        // login.
        table.FieldByName(fld_Net_Login)->SetAsString(id == logsInHere ? GetNetUserName() : QString());
        table.FieldByName(fld_Inactive)->SetAsInteger(0);
        table.Post();
    }
    table.Close();
    database->Close();
}

// Takes effect at the next start, which hands programFile_ to the client state.
QString ClientFixture::useLocalCopy(const QString& name)
{
    const QString install = folder_.file(QStringLiteral("install"));
    QDir().mkpath(install);
    programFile_ = QDir(install).filePath(name);
    // QFile::copy() does not overwrite and fails on an existing target, so a second call with the
    // same name keeps the copy already there.
    if (!QFile::exists(programFile_) && !QFile::copy(clientProgram(), programFile_)) {
        throw std::runtime_error("cannot copy the client program");
    }
    return install;
}

TSplashForm& ClientFixture::start(const QStringList& extra, bool withServerPath)
{
    // Destroys the previous shell, so references from an earlier start end here.
    stop();
    // Set before the shell is made, because making it already configures the client.
    clientState().ProgramFile = programFile_;
    QStringList arguments{clientState().ProgramFile};
    if (withServerPath) {
        arguments << QStringLiteral("/P") << serverDir();
    }
    shell_ = std::make_unique<TSplashForm>(arguments + extra);
    return *shell_;
}

TSplashForm* ClientFixture::startProgram(const QStringList& extra)
{
    stop();
    clientState().ProgramFile = programFile_;
    QStringList arguments{programFile_, QStringLiteral("/P"), serverDir()};
    try {
        // Set before the call, so that stop() also clears up windows and WorkData left by a start
        // that broke off.
        programStarted_ = true;
        shell_.reset(kest::shell::StartProgram(arguments + extra));
    } catch (const kest::HaltException&) {
        // Does not leave the function: the case is marked failed and the caller gets null, since
        // stop() emptied shell_.
        ADD_FAILURE() << "the client ended during its start";
    }
    return shell_.get();
}

// Depends on the path set in assembleInFolder(), so call it only while a fixture exists.
QString ClientFixture::userSettingsFile()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quorvin"), QStringLiteral("Kest"))
        .fileName();
}

void ClientFixture::logInAutomatically(const QString& userID, bool welcome)
{
    // The folder need not exist yet when no client has written settings.
    QDir().mkpath(QFileInfo(userSettingsFile()).absolutePath());
    TIniMemo settings(userSettingsFile());
    settings.WriteString(QStringLiteral("Login"), QStringLiteral("LoginID"), userID);
    settings.WriteBool(QStringLiteral("Login"), QStringLiteral("AutomaticLogin"), true);
    settings.WriteBool(QStringLiteral("Settings"), QStringLiteral("ShowIntro"), welcome);
}

// May be called with nothing started or twice in a row: the flag is then false and the shell
// already null.
void ClientFixture::stop()
{
    if (programStarted_) {
        // The program's own windows go before the shell, as when it ends:
        // every one of them, so none is left over the next case's windows.
        programStarted_ = false;
        kest::shell::DestroyProgramWindows(shell_.get());
        clientState().WorkData.reset();
    }
    shell_.reset();
    // Comes after the windows, WorkData and the shell, which may still use the databases while
    // they are destroyed.
    kest::shell::ReleaseDatabases();
    Session().SetNetFileDir(QString());
}

} // namespace kest::test
