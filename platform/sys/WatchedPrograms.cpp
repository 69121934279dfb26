#include "WatchedPrograms.h"

#include "HandedFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kest {

namespace {

// The end of a long error text is kept: that is where a program says why it stopped.
constexpr qint64 KeptErrorOutput = 4000;

int& runningCount()
{
    static int count = 0;
    return count;
}

// A file without a name for the program's standard error. A pipe would not
// do: once this process ended, the program's next line to standard error
// would end it too (a mail program with the user's unsent message).
int unnamedFile()
{
    QByteArray name = QFile::encodeName(QDir::tempPath() + QStringLiteral("/kest-errors-XXXXXX"));
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) {
        ::unlink(name.constData());
    }
    return fd;
}

QString readEnd(int fd)
{
    if (fd < 0) {
        return {};
    }
    const off_t size = ::lseek(fd, 0, SEEK_END);
    const off_t from = std::max<off_t>(0, size - KeptErrorOutput);
    QByteArray data(size > from ? qsizetype(size - from) : 0, '\0');
    const ssize_t got = data.isEmpty() ? 0 : ::pread(fd, data.data(), size_t(data.size()), from);
    data.truncate(got > 0 ? qsizetype(got) : 0);
    return QString::fromLocal8Bit(data).trimmed();
}

} // namespace

StartResult systemStartWatched(const QString& program, const QStringList& arguments, ProgramEndHandler ended)
{
    // Not owned by anything: it deletes itself when the program ends, and
    // one still running when this process ends is left to run (destroying
    // it would kill the program).
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    const int errors = unnamedFile();
    // The program reads the files handed to it after this returns, maybe
    // after this process has ended (or was killed): it inherits the locks
    // of their folders, so no start's clean-up takes them while it runs.
    const std::vector<int> locks = duplicateHandedFolderLocks();
    process->setChildProcessModifier([errors, locks] {
        if (errors >= 0) {
            ::dup2(errors, STDERR_FILENO);
        }
        for (const int lock : locks) {
            ::fcntl(lock, F_SETFD, 0);
        }
    });
    errno = 0;
    process->start();
    const int startError = errno;
    for (const int lock : locks) {
        ::close(lock);
    }
    errno = startError;
    if (!process->waitForStarted()) {
        StartResult result;
        result.errorCode = errno ? errno : ENOENT;
        result.message = process->errorString();
        if (errors >= 0) {
            ::close(errors);
        }
        delete process;
        return result;
    }
    ++runningCount();
    QObject::connect(process, &QProcess::finished, process,
                     [process, errors, ended = std::move(ended)](int exitCode, QProcess::ExitStatus status) {
                         ProgramEnd end;
                         end.crashed = status == QProcess::CrashExit;
                         end.exitCode = end.crashed ? 0 : exitCode;
                         end.errorOutput = readEnd(errors);
                         if (errors >= 0) {
                             ::close(errors);
                         }
                         --runningCount();
                         process->deleteLater();
                         if (ended) {
                             ended(end);
                         }
                     });
    return StartResult{true, 0, {}};
}

int runningWatchedPrograms()
{
    return runningCount();
}

} // namespace kest
