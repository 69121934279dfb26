#include "ClientFixture.h"

#include "client/app/ControlledExit.h"
#include "client/app/MainWindowHook.h"
#include "client/app/ShellState.h"
#include "client/app/ShellWindows.h"
#include "client/app/SplashForm.h"
#include "client/app/StartupConfig.h"

#include "data/services/DataSeams.h"
#include "data/services/FileUtils.h"
#include "data/settings/Globals.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/tables/TableMapper.h"
#include "data/views/DBIUtils.h"
#include "data/views/QuorNotify.h"
#include "data/views/QuorNotifyList.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"

#include <QDir>
#include "data/gui/Rules.h"

#include <QFile>
#include <stdexcept>
#include <QSettings>

namespace kest::test {

void resetClientGlobals()
{
    kest::shell::mainWindowHook() = {};
    PevForm = nullptr;
    ProbForm = nullptr;
    // The main window makes the field rules once per program; each client
    // of a test reads them from its own server.
    delete RuleControl;
    TraceEnabled = false;
    HaltStage = 0;
    ForceSQL = false;
    ServerPathGiven = false;
    ProgramDir.clear();
    ProgramFile.clear();
    LastChangeID = 0;
    StartupComplete = false;
    ServerDir.clear();
    SettingsFileName.clear();
    SQLMode = false;
    DatabaseDir.clear();
    DefaultColumnList.clear();
    DatabaseLevel = 0;
    InstallMode = 0;
    LogDir.clear();
    LookupsDir.clear();
    TempDir.clear();
    NetControlDir.clear();
    DefaultTabFile.clear();
    PrintTemplateDir.clear();
    NameMapper.reset();
    LoginInfo = loginInformation{};
    Notifications = nullptr;
    NotifyList = nullptr;
    ChangesTakenByViews = true;
    ChangesTakenByDetail = true;
    kest::setTerminating(false);
    kest::setProgramVersionInfo({});
    kest::resetDataSeams();
    kest::restoreDeclaredNames();
}

ClientFixture::ClientFixture(int demoRequests) : programFile_(clientProgram())
{
    resetClientGlobals();
    // The user's settings and private temporary folder live in the case's folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder_.file(QStringLiteral("config")));
    oldTmpDir_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(folder_.path()));
    kest::tools::NewServerOptions options;
    options.Directory = serverDir();
    options.DemoRequests = demoRequests;
    kest::tools::makeServerDirectory(options);
    // The tool converted the names; the client converts them itself.
    kest::restoreDeclaredNames();
}

ClientFixture::~ClientFixture()
{
    stop();
    resetClientGlobals();
    if (oldTmpDir_.isNull()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", oldTmpDir_);
    }
}

QString ClientFixture::serverDir() const
{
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
    kest::tools::useColumnNames();
    TDatabase database;
    database.SetDatabaseName(QStringLiteral("Arrange"));
    database.SetDirectory(QDir(serverDir()).filePath(kest::tools::DatabaseFolder));
    database.Open();
    TTable table;
    table.SetDatabaseName(database.DatabaseName());
    table.SetTableName(tblPeople);
    table.Open();
    for (const auto& [id, group] : people) {
        table.Append();
        table.FieldByName(fld_Name)->SetAsString(id);
        table.FieldByName(fld_Perm)->SetAsString(group);
        table.FieldByName(fld_Net_Login)->SetAsString(id == logsInHere ? GetNetUserName() : QString());
        table.FieldByName(fld_Inactive)->SetAsInteger(0);
        table.Post();
    }
    table.Close();
    database.Close();
}

QString ClientFixture::useLocalCopy(const QString& name)
{
    const QString install = folder_.file(QStringLiteral("install"));
    QDir().mkpath(install);
    programFile_ = QDir(install).filePath(name);
    if (!QFile::exists(programFile_) && !QFile::copy(clientProgram(), programFile_)) {
        throw std::runtime_error("cannot copy the client program");
    }
    return install;
}

TSplashForm& ClientFixture::start(const QStringList& extra, bool withServerPath)
{
    stop();
    ProgramFile = programFile_;
    QStringList arguments{ProgramFile};
    if (withServerPath) {
        arguments << QStringLiteral("/P") << serverDir();
    }
    shell_ = std::make_unique<TSplashForm>(arguments + extra);
    return *shell_;
}

void ClientFixture::stop()
{
    shell_.reset();
    kest::shell::ReleaseDatabases();
    Session().SetNetFileDir(QString());
}

} // namespace kest::test
