// What the client starts to install or update itself, by install mode:
// always an argument list and the server folder as working folder.

#include "client/admin/Installer.h"
#include "tests/support/TestSeams.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(Installer, ProgramForEachInstallMode)
{
    kest::test::TempFolder folder;
    const QString server = folder.file("my server");
    const QString local = folder.file("local client");
    QDir().mkpath(server);
    QDir().mkpath(local);
    const QString setup = server + "/setup";
    const QString cwd = QDir::currentPath();
    struct Case {
        const char* name;
        int mode;
        bool sqlMode;
        QStringList given;   // the client's own command line
        TInstallerStart expected;
    };
    const QList<Case> cases = {
        {"self-update", 1, false, {}, {server + "/Kestup", {"/L", local}, server}},
        {"self-update in SQL mode", 1, true, {}, {server + "/Kestup", {"/L", local, "/Args", "/SQL"}, server}},
        {"self-update keeps the command line", 1, false, {"/P", server, "/Trace"},
         {server + "/Kestup", {"/L", local, "/Args", "/P", server, "/Trace"}, server}},
        // The restarted client runs in the server folder: paths given
        // relative to where it was started are made absolute.
        {"relative paths are made absolute", 1, false, {"/p", "srv/kest", "/File", "my.ini", "/Halt", "3"},
         {server + "/Kestup", {"/L", local, "/Args", "/p", cwd + "/srv/kest", "/File", cwd + "/my.ini", "/Halt", "3"},
          server}},
        {"SQL mode asked on the command line is not asked twice", 1, true, {"/sql", "/Path", server},
         {server + "/Kestup", {"/L", local, "/Args", "/sql", "/Path", server}, server}},
        {"automatic setup", 2, false, {"/P", server}, {setup, {"/Auto"}, server}},
        {"manual setup", 3, false, {"/P", server}, {setup, {}, server}},
        {"undecided is manual setup", 0, true, {}, {setup, {}, server}},
        {"SQL client installer", 4, true, {}, {setup, {}, server}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A trailing separator and a "." step are canonicalised away.
        const TInstallerStart start = InstallerFor(c.mode, server + "/./", local + "/", c.sqlMode, c.given);
        EXPECT_EQ(start.Program, c.expected.Program);
        EXPECT_EQ(start.Arguments, c.expected.Arguments);
        EXPECT_EQ(start.WorkingDir, c.expected.WorkingDir);
    }
}
