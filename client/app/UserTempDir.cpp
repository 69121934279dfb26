#include "UserTempDir.h"

#include "platform/sys/Exceptions.h"

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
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

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What became of a look at a folder the client may use.
enum class Found { Usable, Taken, Failed };

// Whether Path is this user's own folder, tightened to 0700 when it was
// looser; Error tells why not when it could not be looked at. Opened
// without following a link, then checked and tightened through the open
// handle: nothing can be swapped in between.
Found ownFolder(const QString& path, uid_t uid, int& error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return error == ENOTDIR || error == ELOOP ? Found::Taken : Found::Failed;
    }
    struct stat st {};
    Found found = Found::Usable;
    if (::fstat(fd, &st) != 0) {
        error = errno;
        found = Found::Failed;
    } else if (st.st_uid != uid) {
        found = Found::Taken;
    } else if ((st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
        error = errno;
        found = Found::Failed;
    }
    ::close(fd);
    return found;
}

// The user's runtime folder when it is one: a folder of this user that no
// other user may enter, so nobody else can make a name in it.
QString runtimeFolder(uid_t uid)
{
    const QString path = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat st {};
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || ::stat(QFile::encodeName(path).constData(), &st) != 0
        || !S_ISDIR(st.st_mode) || st.st_uid != uid || (st.st_mode & 077) != 0) {
        return {};
    }
    return path;
}

// The user's own folder in Base when "kest-<uid>" is someone else's: the
// first of this user's "kest-<uid>-XXXXXX" there, else a new one.
QString ownFolderBeside(const QString& base, const QString& name, uid_t uid)
{
    QStringList found = QDir(base).entryList({name + QStringLiteral("-??????")},
                                             QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    std::sort(found.begin(), found.end());
    for (const QString& entry : found) {
        const QString path = QDir(base).filePath(entry);
        int error = 0;
        if (ownFolder(path, uid, error) == Found::Usable) {
            return path;
        }
    }
    QByteArray made = QFile::encodeName(QDir(base).filePath(name + QStringLiteral("-XXXXXX")));
    if (::mkdtemp(made.data()) == nullptr) {
        refuse(QDir(base).filePath(name), systemError(errno));
    }
    return QFile::decodeName(made);
}

} // namespace

QString privateTempDir(const QString& Base)
{
    const uid_t uid = ::geteuid();
    QString base = Base;
    if (base.isEmpty()) {
        base = qEnvironmentVariable("TMPDIR");
    }
    if (base.isEmpty()) {
        base = runtimeFolder(uid);
    }
    if (base.isEmpty()) {
        base = QStringLiteral("/tmp");
    }
    const QString name = QStringLiteral("kest-%1").arg(uid);
    const QString path = QDir(base).filePath(name);
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST) {
        refuse(path, systemError(errno));
    }
    int error = 0;
    switch (ownFolder(path, uid, error)) {
    case Found::Usable:
        return path;
    case Found::Taken:
        // Another user (or a link to anywhere) made the name first: what
        // the client writes must not go there, and the client still starts.
        return ownFolderBeside(base, name, uid);
    case Found::Failed:
        break;
    }
    refuse(path, systemError(error));
}

} // namespace kest::shell
