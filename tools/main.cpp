// kest-newserver: makes a new server directory, optionally with demo data.

#include "tools/NewServer.h"

#include "platform/sys/Exceptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>

namespace {
// The database utility for the new directory: the one installed beside this
// tool, else the one built with it, else one the system has installed.
QString findUtility()
{
    // The order of the list is the order of preference, since the first candidate that passes the
    // checks is returned at once.
    for (const QString& candidate : {QDir(QCoreApplication::applicationDirPath()).filePath(kest::tools::UtilityFile),
                                     QStringLiteral(KEST_BUILT_UTILITY)}) {
        // A folder can carry the execute permission too, so the test for a plain file is needed
        // beside the one for the permission.
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable()) {
            return info.absoluteFilePath();
        }
    }
    // This gives an empty string when nothing is found; main turns that into a warning.
    return QStandardPaths::findExecutable(kest::tools::UtilityFile);
}
} // namespace

int main(int argc, char* argv[])
{
    // The application object must exist before findUtility runs, because applicationDirPath
    // depends on it.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kest-newserver"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Makes a new, empty server directory."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("directory"), QStringLiteral("The folder to make (new or empty)."));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Adds <count> demo work requests."),
                                  QStringLiteral("count"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the demo data (default 1)."),
                                  QStringLiteral("number"), QStringLiteral("1"));
    const QCommandLineOption journal(QStringLiteral("journal"),
                                     QStringLiteral("The database's journal, kept for good: \"rollback\" (the default; "
                                                    "for a folder that clients reach over a network file system) or "
                                                    "\"wal\" (a write-ahead log, only when every client runs on the "
                                                    "machine that holds the folder)."),
                                     QStringLiteral("mode"), QStringLiteral("rollback"));
    parser.addOption(demo);
    parser.addOption(seed);
    parser.addOption(journal);
    // On --help or an unknown option, process() prints its text and ends the program, so the code
    // below sees only known options. Their values are still unchecked text.
    parser.process(app);
    // Exit status 2 means a wrong command line, 1 a directory that could not be made, and 0
    // success.
    if (parser.positionalArguments().size() != 1) {
        std::fprintf(stderr, "kest-newserver: give exactly one directory\n");
        return 2;
    }

    kest::tools::NewServerOptions options;
    options.Directory = parser.positionalArguments().first();
    bool ok = true;
    if (parser.isSet(demo)) {
        // toInt clears ok for text that is no number or does not fit an int. So "--demo abc" and
        // "--demo 99999999999" stop here, "--demo=-5" parses but fails the range check, and
        // "--demo 0" passes.
        options.DemoRequests = parser.value(demo).toInt(&ok);
        if (!ok || options.DemoRequests < 0) {
            std::fprintf(stderr, "kest-newserver: --demo takes a number of requests\n");
            return 2;
        }
    }
    // The seed is read even without --demo: its default "1" always parses, while a bad --seed is
    // refused although no demo data was asked for.
    options.DemoSeed = parser.value(seed).toUInt(&ok);
    if (!ok) {
        std::fprintf(stderr, "kest-newserver: --seed takes a number\n");
        return 2;
    }
    // Lower case lets "WAL" match as well. "rollback" leaves options.Journal as NewServerOptions
    // set it.
    const QString mode = parser.value(journal).toLower();
    if (mode == QLatin1String("wal")) {
        options.Journal = kest::db::JournalMode::WriteAhead;
    } else if (mode != QLatin1String("rollback")) {
        std::fprintf(stderr, "kest-newserver: --journal takes \"rollback\" or \"wal\"\n");
        return 2;
    }

    options.UtilityProgram = findUtility();
    // A missing utility does not stop the run; makeServerDirectory then gets an empty
    // UtilityProgram.
    if (options.UtilityProgram.isEmpty()) {
        std::fprintf(stderr, "kest-newserver: no KestAdm found to place in the directory; its clients will look for "
                             "one beside themselves\n");
    }

    QElapsedTimer timer;
    timer.start();
    // makeServerDirectory has no result to test: a failure arrives as an exception, and the
    // success line below is reached only when none was thrown.
    try {
        kest::tools::makeServerDirectory(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kest-newserver: %s\n", e.what());
        return 1;
    }
    std::printf("Made %s (%d demo requests) in %.1f s\n", qPrintable(options.Directory), options.DemoRequests,
                timer.elapsed() / 1000.0);
    return 0;
}
