// The user closes the client when its settings file can no longer be
// written (a full disk, a quota): each window writes what it keeps as it is
// destroyed, every write fails, and the program still ends as it always
// does, with one message saying the settings were not saved and the file as
// it was. The client runs in a process of its own, which a limit on the
// size of the files it writes stands in for the full disk.

#include "ChildClient.h"

#include "client/app/ControlledExit.h"
#include "client/app/ProgramBody.h"
#include "client/app/SplashForm.h"
#include "client/main/PevForm.h"
#include "data/settings/IniMemo.h"
#include "tests/support/ChildProcess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

namespace {

// The settings file's digest and its folder's files, as one line.
QString settingsState(const QString& file)
{
    QFile f(file);
    const QByteArray digest = f.open(QIODevice::ReadOnly)
        ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex()
        : QByteArray("unreadable");
    return QString::fromLatin1(digest) + u' '
        + QFileInfo(file).dir().entryList(QDir::Files | QDir::Hidden, QDir::Name).join(u',');
}

// A client logged in as args[1] on the server directory args[0] opens a
// request in the detail window, then its user closes the main window. By
// then no file may grow past the size of the settings file, which holds
// more than the database's files will reach, so only the settings' writes
// fail. Prints the settings file, its state before the close and the
// case's folder; the program's own exit ends the process.
KEST_TEST_CHILD(clientClosedOnAFullDisk)
{
    kest::test::ChildClient client(args.at(0), args.at(1));
    TSplashForm* shell = client.shell();
    TPevForm* main = client.main();
    if (shell == nullptr || main == nullptr) {
        return 2;
    }
    QApplication::processEvents();
    kest::test::doubleClickRow(*main->Grid, 0);
    if (clientState().ProbForm == nullptr || !clientState().ProbForm->isVisible()) {
        return 3;
    }
    const QString settings = kest::test::ClientFixture::userSettingsFile();
    {
        TIniMemo ini(settings);
        ini.WriteAll([&ini] {
            for (int i = 0; i < 4000; ++i) {
                ini.WriteString(QStringLiteral("Padding"), QStringLiteral("Key%1").arg(i), QString(1000, u'x'));
            }
        });
    }
    std::printf("settings %s\nbefore %s\nfolder %s\n", qPrintable(settings), qPrintable(settingsState(settings)),
                qPrintable(client.fixture().folder()));
    std::fflush(stdout);
    kest::shell::installControlledExit();
    kest::test::limitFileSize(QFileInfo(settings).size());
    QTimer::singleShot(0, main, [main] { main->close(); });
    return kest::shell::RunStartedProgram(shell);
}

} // namespace

namespace kest::test {
namespace {

class ClosingWithSettingsUnwritable : public ::testing::TestWithParam<ServerKind> {};

TEST_P(ClosingWithSettingsUnwritable, TheClientEndsNormallyWithOneMessageAndTheFileWhole)
{
    JourneyClient client(3, GetParam());
    SKIP_WITHOUT_SERVER(client);
    const ChildResult run =
        runChild(QStringLiteral("clientClosedOnAFullDisk"), {client.fixture().serverDir(), QStringLiteral("TESTER")});
    const QString said = run.output + run.errors;
    QString settings, before, folder;
    for (const QString& line : run.output.split(u'\n')) {
        if (line.startsWith(QLatin1String("settings "))) {
            settings = line.mid(9);
        } else if (line.startsWith(QLatin1String("before "))) {
            before = line.mid(7);
        } else if (line.startsWith(QLatin1String("folder "))) {
            folder = line.mid(7);
        }
    }
    ASSERT_FALSE(settings.isEmpty()) << said.toStdString();
    EXPECT_EQ(run.exitCode, 0) << said.toStdString();
    EXPECT_EQ(run.output.count(QLatin1String("box: ")), 1) << said.toStdString();
    // The reason names the file and what the system said.
    EXPECT_TRUE(run.output.contains(
        QStringLiteral("box: Quorvin Kest: Your window settings could not be saved.\r\rCannot write the file \"%1\"")
            .arg(settings)))
        << said.toStdString();
    EXPECT_TRUE(run.output.contains(QLatin1String("File too large"))) << said.toStdString();
    // Neither changed nor cut, and no temporary file left beside it.
    EXPECT_EQ(settingsState(settings), before);
    QDir(folder).removeRecursively();
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, ClosingWithSettingsUnwritable,
                         ::testing::Values(ServerKind::Shared, ServerKind::Sql), serverKindName);

} // namespace
} // namespace kest::test
