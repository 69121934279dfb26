#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kest {

namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The file a name stands for: a link is replaced through its target, so the
// link itself stays.
QString resolvedPath(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        return info.symLinkTarget();
    }
    return info.absoluteFilePath();
}

int retryOnInterrupt(const std::function<int()>& call)
{
    int rc;
    do {
        rc = call();
    } while (rc < 0 && errno == EINTR);
    return rc;
}

// The start of every temporary file's name beside Path: ".<name>.".
QString temporaryStem(const QString& path)
{
    const QFileInfo target(path);
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() + u'.';
}

// True when Path still names the file open as Fd (a sweep may have removed
// it, or a new file taken its name, between the open and the lock).
bool namesOpenFile(int fd, const QString& path)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0
           && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

AtomicFile::AtomicFile(const QString& path) : path_(resolvedPath(path))
{
    // What earlier writers of the file left when they died goes first.
    removeAbandonedCopies(path_);
    createLockedTemporary();
    try {
        keepPermissions();
    } catch (...) {
        discard();   // no destructor runs for an object whose constructor throws
        throw;
    }
}

void AtomicFile::createLockedTemporary()
{
    const QString stem = temporaryStem(path_);
    // A hidden name with its own suffix: folder listings of the program's
    // files do not show a half-written one.
    for (int attempt = 0;; ++attempt) {
        temp_ = stem + QString::number(QRandomGenerator::global()->generate64() % 0x1000000000ULL, 36) +
                QStringLiteral(".tmp");
        const QByteArray name = QFile::encodeName(temp_);
        // Created with the usual mode, so the umask applies as to any new file.
        fd_ = retryOnInterrupt([&] { return ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
        if (fd_ < 0) {
            const int error = errno;
            if (error == EEXIST && attempt < 100) {
                continue;
            }
            temp_.clear();
            fail("cannot create a temporary file beside it", error);
        }
        if (retryOnInterrupt([&] { return ::flock(fd_, LOCK_EX); }) != 0) {
            // A file system without locks: no sweep there can lock, so none
            // removes the file either.
            return;
        }
        if (namesOpenFile(fd_, temp_)) {
            // The lock belongs to the open file, which this second descriptor
            // keeps open after the file is closed for writing.
            lockFd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
            if (lockFd_ < 0) {
                const int error = errno;
                discard();
                fail("cannot keep a temporary file", error);
            }
            return;
        }
        // Taken for abandoned and removed by another writer's sweep between
        // its creation and the lock: the name is no longer this writer's.
        ::close(fd_);
        fd_ = -1;
        temp_.clear();
        if (attempt >= 100) {
            fail("cannot keep a temporary file", EEXIST);
        }
    }
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::keepPermissions()
{
    struct stat old {};
    if (::stat(QFile::encodeName(path_).constData(), &old) != 0) {
        if (errno != ENOENT) {
            fail("cannot read the old file's permissions", errno);
        }
        return;
    }
    if (S_ISDIR(old.st_mode)) {
        fail("it is a folder", EISDIR);
    }
    // The group first: changing it may clear set-id bits the mode restores.
    // Only a member of the old group may keep it; otherwise the file gets
    // the writer's group, as any file the writer makes.
    if (::fchown(fd_, uid_t(-1), old.st_gid) != 0 && errno != EPERM) {
        fail("cannot give the new file the old one's group", errno);
    }
    if (::fchmod(fd_, old.st_mode & 07777) != 0) {
        fail("cannot give the new file the old one's permissions", errno);
    }
}

void AtomicFile::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // Removed while still locked, so no sweep takes the name for another's.
    if (!committed_ && !temp_.isEmpty()) {
        ::unlink(QFile::encodeName(temp_).constData());
    }
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

void AtomicFile::fail(const char* step, int error)
{
    throw EFOpenError(QStringLiteral("Cannot write the file \"%1\": %2: %3.")
                          .arg(path_, QString::fromLatin1(step), systemReason(error)));
}

void AtomicFile::write(const QByteArray& bytes)
{
    // Gathered into blocks, so a writer of many short lines makes few calls.
    if (buffer_.capacity() < BlockSize) {
        // One block's room kept from the first write on, not grown anew
        // after every flush.
        buffer_.reserve(BlockSize + BlockSize / 4);
    }
    buffer_.append(bytes);
    if (buffer_.size() >= BlockSize) {
        flushBuffer();
    }
}

int writeWhole(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        data += n;
        size -= n;
    }
    return 0;
}

void AtomicFile::flushBuffer()
{
    if (const int error = writeWhole(fd_, buffer_.constData(), buffer_.size()); error != 0) {
        fail("cannot write", error);
    }
    buffer_.resize(0);
}

void AtomicFile::commit()
{
    flushBuffer();
    // A full disk may show only now, when delayed blocks are allocated.
    if (retryOnInterrupt([&] { return ::fsync(fd_); }) != 0) {
        fail("cannot flush it to disk", errno);
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        fail("cannot close it", errno);
    }
    const QFileInfo target(path_);
    if (::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(path_).constData()) != 0) {
        fail("cannot replace the old file", errno);
    }
    committed_ = true;
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
    // The rename itself reaches the disk with the folder. Some file systems
    // cannot flush a folder (EINVAL): nothing more can be done there. Any
    // other failure is reported, as the rename may not outlive a crash.
    const int dir = ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        fail("cannot open its folder to flush it", errno);
    }
    const int rc = retryOnInterrupt([&] { return ::fsync(dir); });
    const int error = errno;
    ::close(dir);
    if (rc != 0 && error != EINVAL && error != ENOTSUP) {
        fail("cannot flush its folder to disk", error);
    }
}

void writeFileAtomically(const QString& path, const QByteArray& content)
{
    AtomicFile file(path);
    file.write(content);
    file.commit();
}

void removeAbandonedCopies(const QString& path)
{
    const QString target = resolvedPath(path);
    const QFileInfo info(target);
    const QDir dir(info.absolutePath());
    // ".<name>.", letters or digits (the random part), ".tmp".
    const QRegularExpression name(QStringLiteral("^\\.") + QRegularExpression::escape(info.fileName())
                                  + QStringLiteral("\\.[A-Za-z0-9]{1,16}\\.tmp$"));
    const QStringList entries = dir.entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        if (!name.match(entry).hasMatch()) {
            continue;
        }
        const QString file = dir.filePath(entry);
        const QByteArray encoded = QFile::encodeName(file);
        const int fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            continue;
        }
        // Locked: a live writer has it. Unlocked: its writer is gone.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && namesOpenFile(fd, file)) {
            ::unlink(encoded.constData());
        }
        ::close(fd);
    }
}

} // namespace kest
