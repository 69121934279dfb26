#include "VerifiedCopy.h"

#include "data/services/FileUtils.h"
#include "platform/sys/Exceptions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kest {
namespace {

constexpr qint64 BlockSize = 256 * 1024;

[[noreturn]] void fail(const QString& file, const QString& reason)
{
    throw EFOpenError(QStringLiteral("%1: %2").arg(file, reason));
}

QByteArray sha256Of(const QString& path, qint64& size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(path, file.errorString());
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    size = 0;
    while (!file.atEnd()) {
        const QByteArray block = file.read(BlockSize);
        if (block.isEmpty() && file.error() != QFileDevice::NoError) {
            fail(path, file.errorString());
        }
        hash.addData(block);
        size += block.size();
    }
    return hash.result();
}

// Removes the temporary file unless it was renamed into place.
class TempGuard {
public:
    explicit TempGuard(QString path) : path_(std::move(path)) {}
    ~TempGuard()
    {
        if (!path_.isEmpty()) {
            QFile::remove(path_);
        }
    }
    void release() { path_.clear(); }

private:
    QString path_;
};

QString tempPrefix(const QFileInfo& target) { return QStringLiteral(".") + target.fileName() + QStringLiteral("."); }

// True when Path still names the file open as Fd (a sweep may have removed
// it, or a new file taken its name, between the open and the lock).
bool namesOpenFile(int fd, const QString& path)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0
           && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// A new temporary file beside Target, open for writing and locked: the
// lock tells other runs that the copy is alive.
std::unique_ptr<QTemporaryFile> lockedTempFile(const QFileInfo& target)
{
    const QString pattern = QDir(target.absolutePath()).filePath(tempPrefix(target) + QStringLiteral("XXXXXX.tmp"));
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto file = std::make_unique<QTemporaryFile>(pattern);
        file->setAutoRemove(false);
        if (!file->open()) {
            fail(target.absolutePath(), QStringLiteral("cannot create a temporary file: ") + file->errorString());
        }
        if (::flock(file->handle(), LOCK_EX) != 0) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            file->remove();
            fail(file->fileName(), reason);
        }
        if (namesOpenFile(file->handle(), file->fileName())) {
            return file;
        }
        // Removed by another run's sweep before the lock: the name is no longer ours.
        file->close();
    }
    fail(target.absolutePath(), QStringLiteral("cannot keep a temporary file"));
}

} // namespace

void copyProgramFile(const QString& source, const QString& destination)
{
    const QFileInfo target(destination);
    // The file stays open, and so locked, until it has been renamed into place.
    const std::unique_ptr<QTemporaryFile> out = lockedTempFile(target);
    const QString temp = out->fileName();
    TempGuard guard(temp);

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        fail(source, in.errorString());
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 copied = 0;
    while (!in.atEnd()) {
        const QByteArray block = in.read(BlockSize);
        if (block.isEmpty() && in.error() != QFileDevice::NoError) {
            fail(source, in.errorString());
        }
        hash.addData(block);
        if (out->write(block) != block.size()) {
            fail(temp, out->errorString());
        }
        copied += block.size();
    }
    if (!out->flush()) {
        fail(temp, out->errorString());
    }
    if (::fsync(out->handle()) != 0) {
        fail(temp, QString::fromLocal8Bit(std::strerror(errno)));
    }

    // What reached the disk is what the source holds, read back from the file.
    qint64 sourceSize = 0;
    const QByteArray sourceHash = sha256Of(source, sourceSize);
    qint64 tempSize = 0;
    const QByteArray tempHash = sha256Of(temp, tempSize);
    if (copied != sourceSize || tempSize != sourceSize) {
        fail(temp, QStringLiteral("the copy has %1 bytes, the source %2").arg(tempSize).arg(sourceSize));
    }
    if (tempHash != sourceHash || hash.result() != sourceHash) {
        fail(temp, QStringLiteral("the copy's SHA-256 differs from the source's"));
    }
    const auto executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                            | QFileDevice::ExeOther;
    if (!QFile::setPermissions(temp, executable)) {
        fail(temp, QStringLiteral("cannot make the copy executable"));
    }
    // A running program keeps its old file open; the rename only swaps the name.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(destination).constData()) != 0) {
        fail(destination, QString::fromLocal8Bit(std::strerror(errno)));
    }
    guard.release();
}

} // namespace kest
