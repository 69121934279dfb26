#pragma once
// A client on a real server directory, in the test process: the server is
// made by the project's tool in a folder of the case, the per-user
// settings and the temporary folder point into that folder, and the shell
// (TSplashForm) runs the start-up configuration on the command line given.
// Teardown closes the databases and puts the program-wide state back.
//
//     ClientFixture client;
//     TSplashForm& shell = client.start();            // "/P <server>"
//     ... client.serverDir(), MainDatabase, LogTable ...
//
// In SQL mode the directory's tables are uploaded into a PostgreSQL
// database of the case's own on the test server (KEST_TEST_PG), dropped
// again at the end, and KestSys.ini points the client at it:
//
//     ClientFixture client(3, ServerKind::Sql);
//     SKIP_WITHOUT_SERVER(client);

#include "tests/support/TestSeams.h"
#include "tools/NewServer.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <string>

class TDatabase;
class TSplashForm;

namespace kest::test {

// Where the client's tables live: the server directory's own database, or
// a PostgreSQL database (SQL mode).
enum class ServerKind { Shared, Sql };

// "Shared" or "Sql", for the names of parameterised cases.
std::string serverKindName(const ::testing::TestParamInfo<ServerKind>& info);

class ClientFixture {
public:
    explicit ClientFixture(int demoRequests = 0, ServerKind kind = ServerKind::Shared);
    // Another client of an existing server directory (made by a fixture of
    // another process): settings and temporary folder of its own.
    struct Attach {
        QString serverDir;
    };
    explicit ClientFixture(const Attach& server);
    ~ClientFixture();
    ClientFixture(const ClientFixture&) = delete;
    ClientFixture& operator=(const ClientFixture&) = delete;

    // The case's folder and the server directory in it.
    QString folder() const { return folder_.path(); }
    QString serverDir() const;
    QString settingsFile() const;
    ServerKind kind() const { return kind_; }
    // False in SQL mode without a test server: nothing was made, the case
    // skips.
    bool available() const { return kind_ == ServerKind::Shared || !sqlDatabase_.isEmpty(); }
    // The server's work-request tables, opened under Alias as a program
    // would open them (the directory's database, or the SQL database).
    std::unique_ptr<TDatabase> openServerDatabase(const QString& alias) const;
    // The real client program of the build (a file named "Kest").
    static QString clientProgram();
    // The program file the client runs as: the build's, or after
    // useLocalCopy() a copy in the folder "install" of the case.
    QString programFile() const { return programFile_; }
    // Copies the client program into "install" under Name and runs as that
    // copy (a client installed in a folder of its own, with room for a
    // Kest.ini); gives the folder.
    QString useLocalCopy(const QString& name = QStringLiteral("Kest"));

    // Adds active people (user ID, permission group) to the server's People
    // table, before the client starts; LogsInHere gets this machine's
    // network name, so it may log in automatically from here.
    void addPeople(const QList<QPair<QString, QString>>& people, const QString& logsInHere) const;

    // Makes the shell with the command line "Kest /P <server>" followed by
    // Extra (or exactly "Kest" + Extra with withServerPath false), which
    // configures the client. The shell lives until the fixture goes.
    TSplashForm& start(const QStringList& extra = {}, bool withServerPath = true);
    // Starts the client as the program does on "Kest /P <server>" + Extra:
    // the shell, the data module, the log-in and the main window (PevForm,
    // which the fixture closes with the shell). Gives the shell; fails the
    // case when the program ended instead.
    TSplashForm* startProgram(const QStringList& extra = {});
    // The per-user settings file the client reads and writes.
    static QString userSettingsFile();
    // The settings with which UserID logs in by himself (he needs this
    // machine's network login in People) and no welcome window opens
    // unless Welcome.
    static void logInAutomatically(const QString& userID, bool welcome = false);
    TSplashForm* shell() const { return shell_.get(); }

    // Ends the client as the program does: the shell goes, the databases
    // are released. The fixture's destructor calls it.
    void stop();

private:
    // Uploads the directory's tables into a new SQL database and switches
    // the settings to it.
    void moveToSql();

    // Prepares the program-wide state and the case's folders.
    void assembleInFolder();

    TempFolder folder_;
    ServerKind kind_;
    QString attachedServer_;
    QString sqlDatabase_;
    QByteArray oldTmpDir_;
    QString programFile_;
    std::unique_ptr<TSplashForm> shell_;
    bool programStarted_ = false;
};

} // namespace kest::test

// Skips the case when its client has no server: an SQL-mode client while no
// PostgreSQL test server is given. A client of a server directory always has one.
#define SKIP_WITHOUT_SERVER(client)                                                                          \
    do {                                                                                                     \
        if (!(client).available()) {                                                                         \
            GTEST_SKIP() << "no PostgreSQL test server: eval \"$(bash scripts/test-servers.sh)\" first";     \
        }                                                                                                    \
    } while (false)
