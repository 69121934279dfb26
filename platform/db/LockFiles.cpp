#include "LockFiles.h"

#include "DBErrors.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSysInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace kest::db {

namespace {

const char* const kSessionDir = "kest-sessions";
const char* const kLockDir = "kest-locks";
const char* const kSessionSuffix = ".ses";
const char* const kUseSuffix = ".use";

[[noreturn]] void lockFileError(const QString& what, const QString& path)
{
    throw EDBEngineError(errc::LockFileFirst, QStringLiteral("Cannot use the lock file '%1': %2 (%3)")
                                                  .arg(path, what, QString::fromLocal8Bit(std::strerror(errno))));
}

// Takes (or, with F_UNLCK, drops) an OFD lock without waiting; false when another holds it.
bool ofdLock(int fd, short type, off_t start, off_t len)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

int openFile(const QString& path, int flags)
{
    const QByteArray p = QFile::encodeName(path);
    return ::open(p.constData(), flags | O_CLOEXEC, 0664);
}

QString uniqueStem()
{
    return QStringLiteral("%1-%2-%3")
        .arg(QSysInfo::machineHostName())
        .arg(::getpid())
        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

// Makes a file that carries its owner's lock from the moment it has its final
// name: it is created under a private name, locked, written, then renamed, so
// a clean-up never sees it unlocked. Returns the open, locked descriptor.
int createOwnedFile(const QString& dir, const QString& finalName, const QByteArray& content)
{
    if (!QDir().mkpath(dir)) {
        lockFileError(QStringLiteral("cannot make the directory"), dir);
    }
    const QString temp = QDir(dir).filePath(QStringLiteral(".new-") + finalName);
    const int fd = openFile(temp, O_RDWR | O_CREAT | O_EXCL);
    if (fd < 0) {
        lockFileError(QStringLiteral("cannot create"), temp);
    }
    const QString target = QDir(dir).filePath(finalName);
    if (!ofdLock(fd, F_WRLCK, 0, 0) || ::pwrite(fd, content.constData(), size_t(content.size()), 0) != content.size()
        || ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        const int saved = errno;
        ::unlink(QFile::encodeName(temp).constData());
        ::close(fd);
        errno = saved;
        lockFileError(QStringLiteral("cannot write"), target);
    }
    return fd;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True when the file's owner is gone. With remove set, a dead owner's file is
// deleted while this process holds its lock, so a live owner is never hit.
bool ownerDead(const QString& path, bool remove)
{
    const int fd = openFile(path, O_RDWR);
    if (fd < 0) {
        return false; // gone already, or not ours to judge
    }
    const bool dead = ofdLock(fd, F_WRLCK, 0, 0);
    if (dead && remove) {
        ::unlink(QFile::encodeName(path).constData());
    }
    ::close(fd);
    return dead;
}

QStringList filesIn(const QString& dir, const char* suffix)
{
    QStringList out;
    const QDir d(dir);
    for (const QString& name : d.entryList({QStringLiteral("*") + QLatin1String(suffix)}, QDir::Files | QDir::Hidden)) {
        if (!name.startsWith(QLatin1Char('.'))) {
            out.append(d.filePath(name));
        }
    }
    return out;
}

QString tableLockDir(const QString& databaseDir, const QString& table)
{
    return QDir(databaseDir).filePath(QLatin1String(kLockDir) + QLatin1Char('/') + table.toLower());
}

} // namespace

QString networkUserName()
{
    const struct passwd* pw = ::getpwuid(::geteuid());
    return pw != nullptr ? QString::fromLocal8Bit(pw->pw_name) : QString::number(::geteuid());
}

// ---------------------------------------------------------------- sessions

SessionFile::SessionFile(const QString& controlDir) : controlDir_(controlDir)
{
    const QString dir = QDir(controlDir).filePath(QLatin1String(kSessionDir));
    const QString name = uniqueStem() + QLatin1String(kSessionSuffix);
    const QByteArray content = (networkUserName() + QLatin1Char('\n') + QSysInfo::machineHostName() + QLatin1Char('\n')
                                + QString::number(::getpid()) + QLatin1Char('\n'))
                                   .toUtf8();
    fd_ = createOwnedFile(dir, name, content);
    fileName_ = QDir(dir).filePath(name);
}

SessionFile::~SessionFile()
{
    // Unlink before closing: the lock still marks the file as live meanwhile.
    ::unlink(QFile::encodeName(fileName_).constData());
    ::close(fd_);
}

QList<SessionInfo> liveSessions(const QString& controlDir)
{
    QList<SessionInfo> out;
    for (const QString& path : filesIn(QDir(controlDir).filePath(QLatin1String(kSessionDir)), kSessionSuffix)) {
        if (ownerDead(path, false)) {
            continue;
        }
        const QStringList lines = QString::fromUtf8(readAll(path)).split(QLatin1Char('\n'));
        if (lines.size() >= 3) {
            out.append(SessionInfo{lines[0], lines[1], lines[2].toLongLong(), path});
        }
    }
    return out;
}

int removeStaleSessions(const QString& controlDir)
{
    int removed = 0;
    for (const QString& path : filesIn(QDir(controlDir).filePath(QLatin1String(kSessionDir)), kSessionSuffix)) {
        removed += ownerDead(path, true) ? 1 : 0;
    }
    return removed;
}

// ---------------------------------------------------------------- table use and record locks

TableLocks::TableLocks(const QString& databaseDir, const QString& table, bool exclusive)
    : dir_(tableLockDir(databaseDir, table)), table_(table)
{
    const QString name = uniqueStem() + QLatin1String(kUseSuffix);
    const QByteArray head = (networkUserName() + QLatin1Char('\t') + QSysInfo::machineHostName() + QLatin1Char('\t')
                             + QString::number(::getpid()) + QLatin1Char('\n'))
                                .toUtf8();
    useFd_ = createOwnedFile(dir_, name, head);
    useFile_ = QDir(dir_).filePath(name);
    const QString rows = QDir(dir_).filePath(QStringLiteral("rows.lck"));
    rowsFd_ = openFile(rows, O_RDWR | O_CREAT);
    if (rowsFd_ < 0) {
        const int saved = errno;
        ::unlink(QFile::encodeName(useFile_).constData());
        ::close(useFd_);
        errno = saved;
        lockFileError(QStringLiteral("cannot open"), rows);
    }
    if (!ofdLock(rowsFd_, exclusive ? F_WRLCK : F_RDLCK, 0, 1)) {
        const QString user = holderOf(0);
        ::close(rowsFd_);
        ::unlink(QFile::encodeName(useFile_).constData());
        ::close(useFd_);
        throw EDBEngineError(errc::TableBusy, QStringLiteral("Table is busy.\nTable: %1\nUser: %2").arg(table, user));
    }
}

void TableLocks::setExclusive(bool exclusive)
{
    // A lock that cannot be converted stays as it was.
    if (!ofdLock(rowsFd_, exclusive ? F_WRLCK : F_RDLCK, 0, 1)) {
        throw EDBEngineError(errc::TableBusy, QStringLiteral("Table is busy.\nTable: %1\nUser: %2").arg(table_, holderOf(0)));
    }
}

TableLocks::~TableLocks()
{
    ::close(rowsFd_);
    ::unlink(QFile::encodeName(useFile_).constData());
    ::close(useFd_);
}

void TableLocks::lockRow(qint64 rowId)
{
    if (rows_.contains(rowId)) {
        return;
    }
    if (!ofdLock(rowsFd_, F_WRLCK, off_t(rowId), 1)) {
        if (errno != EAGAIN && errno != EACCES) {
            lockFileError(QStringLiteral("cannot lock a record"), QDir(dir_).filePath(QStringLiteral("rows.lck")));
        }
        throw EDBEngineError(errc::RecordLocked, QStringLiteral("Record locked by another user.\nTable: %1\nUser: %2")
                                                     .arg(table_, holderOf(rowId)));
    }
    rows_.append(rowId);
    writeUse();
}

void TableLocks::unlockAll()
{
    if (rows_.isEmpty()) {
        return;
    }
    for (qint64 row : std::as_const(rows_)) {
        ofdLock(rowsFd_, F_UNLCK, off_t(row), 1);
    }
    rows_.clear();
    writeUse();
}

void TableLocks::writeUse()
{
    // Rewritten in place and then cut to length, so a reader never finds the
    // file empty; the owner line never changes.
    QByteArray content = (networkUserName() + QLatin1Char('\t') + QSysInfo::machineHostName() + QLatin1Char('\t')
                          + QString::number(::getpid()) + QLatin1Char('\n'))
                             .toUtf8();
    for (qint64 row : std::as_const(rows_)) {
        content += QByteArray::number(row) + '\n';
    }
    if (::pwrite(useFd_, content.constData(), size_t(content.size()), 0) != content.size()
        || ::ftruncate(useFd_, off_t(content.size())) != 0) {
        lockFileError(QStringLiteral("cannot write"), useFile_);
    }
}

QString TableLocks::holderOf(qint64 rowId) const
{
    // Row 0 stands for the table itself: any other live user of it.
    const QByteArray wanted = QByteArray::number(rowId);
    for (const QString& path : filesIn(dir_, kUseSuffix)) {
        if (path == useFile_ || (rowId == 0 && ownerDead(path, false))) {
            continue;
        }
        const QList<QByteArray> lines = readAll(path).split('\n');
        if (rowId == 0 || (lines.size() > 1 && lines.mid(1).contains(wanted))) {
            return QString::fromUtf8(lines[0].split('\t').value(0));
        }
    }
    // The holder is between taking the lock and naming it in its file.
    return QStringLiteral("(unknown)");
}

QList<LockHolder> lockHolders(const QString& databaseDir, const QString& table)
{
    QList<LockHolder> out;
    for (const QString& path : filesIn(tableLockDir(databaseDir, table), kUseSuffix)) {
        if (ownerDead(path, false)) {
            continue;
        }
        const QList<QByteArray> lines = readAll(path).split('\n');
        const QList<QByteArray> head = lines.value(0).split('\t');
        if (head.size() < 3) {
            continue;
        }
        int locks = 0;
        for (int i = 1; i < lines.size(); ++i) {
            locks += lines[i].isEmpty() ? 0 : 1;
        }
        LockHolder h{QString::fromUtf8(head[0]), QString::fromUtf8(head[1]), head[2].toLongLong(), locks};
        auto same = std::find_if(out.begin(), out.end(), [&](const LockHolder& o) {
            return o.pid == h.pid && o.host == h.host && o.user == h.user;
        });
        if (same != out.end()) {
            same->locks += h.locks;
        } else {
            out.append(h);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const LockHolder& a, const LockHolder& b) {
        return a.locks != b.locks ? a.locks > b.locks : a.user < b.user;
    });
    return out;
}

QList<LockHolder> databaseUsers(const QString& databaseDir)
{
    return lockHolders(databaseDir, QLatin1String(kDatabaseUse));
}

int removeStaleLocks(const QString& databaseDir)
{
    int removed = 0;
    const QDir root(QDir(databaseDir).filePath(QLatin1String(kLockDir)));
    for (const QString& table : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QString& path : filesIn(root.filePath(table), kUseSuffix)) {
            removed += ownerDead(path, true) ? 1 : 0;
        }
    }
    return removed;
}

} // namespace kest::db
