#include "HandedFiles.h"

#include "Exceptions.h"
#include "Seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace kest {

namespace {

const QString FolderPrefix = QStringLiteral("handed-");
// A folder is made under this name and renamed once its lock is held, so
// that a start's clean-up never takes a folder for left before its lock
// exists.
const QString MakingPrefix = QStringLiteral(".handed-");
const QString LockName = QStringLiteral("lock");

struct HeldFolder {
    QString path;
    int lock = -1;
};

// The folders this process holds, by root. At the end of the process each
// goes, unless a watched program (a mail program reading its files) still
// runs: that one holds the lock on, and the first start after it has ended
// removes the folder.
struct HeldFolders {
    std::mutex mutex;
    std::map<QString, HeldFolder> byRoot;
    ~HeldFolders()
    {
        const bool stillRead = runningWatchedPrograms() > 0;
        for (auto& [root, held] : byRoot) {
            if (!stillRead) {
                QDir(held.path).removeRecursively();
            }
            ::close(held.lock);
        }
    }
};

HeldFolders& heldFolders()
{
    static HeldFolders folders;
    return folders;
}

QString rootKey(const QString& Root)
{
    const QString canonical = QFileInfo(Root).canonicalFilePath();
    return canonical.isEmpty() ? QDir(Root).absolutePath() : canonical;
}

[[noreturn]] void cannotMake(const QString& Root, int Error)
{
    throw EFOpenError(QStringLiteral("Cannot create a folder in %1: %2")
                          .arg(QDir::toNativeSeparators(Root), QString::fromLocal8Bit(std::strerror(Error))));
}

HeldFolder makeFolder(const QString& Root)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        QByteArray making = QFile::encodeName(QDir(Root).filePath(MakingPrefix + QStringLiteral("XXXXXX")));
        if (::mkdtemp(making.data()) == nullptr) {
            cannotMake(Root, errno);
        }
        const QString makingPath = QFile::decodeName(making);
        const int lock = ::open(QFile::encodeName(QDir(makingPath).filePath(LockName)).constData(),
                                O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
        const int error = errno;
        if (lock < 0) {
            QDir(makingPath).removeRecursively();
            cannotMake(Root, error);
        }
        const QString path = QDir(Root).filePath(FolderPrefix + makingPath.right(6));
        // Renaming fails when the name is taken, or when another start took
        // the folder for left in the instant before the lock was held.
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0
            && ::rename(making.constData(), QFile::encodeName(path).constData()) == 0) {
            return {path, lock};
        }
        ::close(lock);
        QDir(makingPath).removeRecursively();
    }
    cannotMake(Root, EEXIST);
}

} // namespace

QString handedFilesFolder(const QString& Root)
{
    HeldFolders& folders = heldFolders();
    const std::lock_guard<std::mutex> guard(folders.mutex);
    const QString key = rootKey(Root);
    const auto at = folders.byRoot.find(key);
    if (at != folders.byRoot.end()) {
        if (QFileInfo(at->second.path).isDir()) {
            return at->second.path;
        }
        ::close(at->second.lock);
        folders.byRoot.erase(at);
    }
    const HeldFolder made = makeFolder(Root);
    folders.byRoot.emplace(key, made);
    return made.path;
}

int removeLeftHandedFiles(const QString& Root)
{
    HeldFolders& folders = heldFolders();
    const std::lock_guard<std::mutex> guard(folders.mutex);
    const auto own = folders.byRoot.find(rootKey(Root));
    const QString ownPath = own == folders.byRoot.end() ? QString() : QFileInfo(own->second.path).absoluteFilePath();
    const QFileInfoList found =
        QDir(Root).entryInfoList({FolderPrefix + u'*', MakingPrefix + u'*'},
                                 QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    int removed = 0;
    for (const QFileInfo& folder : found) {
        if (folder.absoluteFilePath() == ownPath) {
            continue;
        }
        const int lock = ::open(QFile::encodeName(QDir(folder.absoluteFilePath()).filePath(LockName)).constData(),
                                O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (lock < 0) {
            // Without its lock a folder is either being made at this moment
            // (its first name) or was never finished (its last): that one goes.
            if (folder.fileName().startsWith(FolderPrefix) && QDir(folder.absoluteFilePath()).removeRecursively()) {
                ++removed;
            }
            continue;
        }
        // The lock is free only when the process that made the folder has ended.
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0 && QDir(folder.absoluteFilePath()).removeRecursively()) {
            ++removed;
        }
        ::close(lock);
    }
    return removed;
}

std::vector<int> duplicateHandedFolderLocks()
{
    HeldFolders& folders = heldFolders();
    const std::lock_guard<std::mutex> guard(folders.mutex);
    std::vector<int> locks;
    for (const auto& [root, held] : folders.byRoot) {
        // A duplicate shares the open file and so its lock, which lasts
        // until the last descriptor of it is closed, in whatever process.
        const int copy = ::fcntl(held.lock, F_DUPFD_CLOEXEC, 0);
        if (copy >= 0) {
            locks.push_back(copy);
        }
    }
    return locks;
}

} // namespace kest
