#include "UserTempDir.h"

#include "platform/sys/Exceptions.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kest::shell {

namespace {

[[noreturn]] void refuse(const QString& path, const QString& reason)
{
    throw EFOpenError(QStringLiteral("The temporary folder %1 cannot be used: %2.").arg(path, reason));
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

QString privateTempDir(const QString& Base)
{
    QString base = Base;
    if (base.isEmpty()) {
        base = qEnvironmentVariable("TMPDIR");
    }
    if (base.isEmpty()) {
        base = QStringLiteral("/tmp");
    }
    const uid_t uid = ::geteuid();
    const QString path = QDir(base).filePath(QStringLiteral("kest-%1").arg(uid));
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        refuse(path, systemError());
    }
    // Opened without following a link, then checked and tightened through
    // the open handle: nothing can be swapped in between.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        refuse(path, errno == ENOTDIR || errno == ELOOP ? QStringLiteral("it is not a folder") : systemError());
    }
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    const int statError = errno;
    const bool ours = statted && st.st_uid == uid;
    const bool tightened = ours && ((st.st_mode & 07777) == 0700 || ::fchmod(fd, 0700) == 0);
    const int chmodError = errno;
    ::close(fd);
    if (!statted) {
        errno = statError;
        refuse(path, systemError());
    }
    if (!ours) {
        refuse(path, QStringLiteral("it belongs to another user"));
    }
    if (!tightened) {
        errno = chmodError;
        refuse(path, systemError());
    }
    return path;
}

} // namespace kest::shell
