/*
 * Runs named pieces of test code in a fresh process of the same binary. Registration fills a map
 * before main starts; the parent then launches its own executable with the option and a name, and
 * in that process runChildIfAsked finds the name, sets up an application and runs the function. In
 * a normal test run the same call returns nothing and the tests go on. The limit functions are for
 * use inside such a child, as they change the whole process.
 */
#include "ChildProcess.h"

#include "platform/sys/Seams.h"
#include "platform/sys/TimeZone.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <sys/resource.h>

namespace kest::test {

namespace {

constexpr const char* ChildOption = "--child";

struct Child {
    ChildMain main = nullptr;
    bool gui = false;
};

// A static inside the function, because registrations run while other files' globals are being set
// up, in no fixed order; the map is made on first use.
std::map<std::string, Child>& children()
{
    static std::map<std::string, Child> known;
    return known;
}

} // namespace

bool registerChild(const char* name, ChildMain main, bool gui)
{
    // A second child of the same name replaces the first, so names must be unique within a binary.
    children()[name] = {main, gui};
    return true;
}

std::optional<int> runChildIfAsked(int argc, char** argv, ChildApplication gui)
{
    // The option without a name counts as no request.
    if (argc < 3 || std::strcmp(argv[1], ChildOption) != 0) {
        return std::nullopt;
    }
    const auto child = children().find(argv[2]);
    if (child == children().end()) {
        std::fprintf(stderr, "no test child named %s\n", argv[2]);
        return 2;
    }
    if (child->second.gui && gui == nullptr) {
        std::fprintf(stderr, "the test child %s needs a binary that links the widgets\n", argv[2]);
        return 2;
    }
    kest::settleTimeZone();
    const std::unique_ptr<QCoreApplication> app =
        child->second.gui ? gui(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvin"));
    QCoreApplication::setApplicationName(QStringLiteral("Kest"));
    // Static: a child that ends through the program's exit still removes it.
    static QTemporaryDir settings;
    // Settings opened in the default format and user scope now land in the temporary folder, not
    // in the user's own files.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    setMessageBoxHandler([](const MessageBoxRequest& r) {
        std::printf("box: %s: %s\n", qPrintable(r.caption), qPrintable(r.text));
        // Output to a pipe is buffered, so without the flush the line would be lost if the child
        // crashed or was killed.
        std::fflush(stdout);
        return int(NoAnswer);
    });
    QStringList args;
    // The first three entries are the binary, the option and the child's name.
    for (int i = 3; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    try {
        return child->second.main(args);
    } catch (const std::exception& e) {
        // A child should not return 2, 3 or 4 itself: they already mean that it could not be
        // started, threw an exception or could not set a limit.
        std::fprintf(stderr, "child %s: %s\n", argv[2], e.what());
        return 3;
    }
}

void startChild(QProcess& process, const QString& name, const QStringList& args)
{
    // The path comes from the application object, so the parent needs one too.
    process.start(QCoreApplication::applicationFilePath(), QStringList{QString::fromLatin1(ChildOption), name} + args);
}

ChildResult runChild(const QString& name, const QStringList& args)
{
    QProcess process;
    startChild(process, name, args);
    ChildResult result;
    // Two minutes at most. A crashed child does finish in time, so the exit status is checked as
    // well.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        // Waits for the killed process to be gone before its error text is read and the QProcess
        // is destroyed.
        process.waitForFinished();
        ADD_FAILURE() << "child " << name.toStdString() << " crashed or hung: "
                      << process.readAllStandardError().toStdString();
        return result;
    }
    result.exitCode = process.exitCode();
    result.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

namespace {

// Lowers the soft limit Resource of this process to Value; the child ends
// with exit code 4 when it cannot.
void lowerLimit(decltype(RLIMIT_AS) resource, rlim_t value)
{
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0) {
        std::perror("getrlimit");
        std::exit(4);
    }
    // Only the soft limit changes; the hard limit is passed back as it was read.
    limit.rlim_cur = value;
    if (::setrlimit(resource, &limit) != 0) {
        std::perror("setrlimit");
        std::exit(4);
    }
}

} // namespace

void limitFileSize(qint64 bytes)
{
    // Set before the limit, since the signal's default action would end the child instead of
    // letting the write fail.
    std::signal(SIGXFSZ, SIG_IGN);
    lowerLimit(RLIMIT_FSIZE, rlim_t(bytes));
}

void limitAddressSpace(qint64 bytes)
{
    // Memory already mapped counts too, the binary and its libraries included, so the value must
    // leave room for them.
    lowerLimit(RLIMIT_AS, rlim_t(bytes));
}

void limitProcessorTime(int seconds)
{
    // Time used since the child started counts, not just time from this call.
    lowerLimit(RLIMIT_CPU, rlim_t(seconds));
}

} // namespace kest::test
