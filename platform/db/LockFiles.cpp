#include "LockFiles.h"

#include "DBErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <QHash>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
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

const QString& hostName()
{
    static const QString name = QSysInfo::machineHostName();
    return name;
}

// The first line of every use file: who the program is.
QByteArray ownerLine()
{
    return (programUserName() + QLatin1Char('\t') + hostName() + QLatin1Char('\t') + QString::number(::getpid())
            + QLatin1Char('\n'))
        .toUtf8();
}

QString uniqueStem()
{
    return QStringLiteral("%1-%2-%3")
        .arg(hostName())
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

QString lockRoot(const QString& databaseDir)
{
    return QDir(databaseDir).filePath(QLatin1String(kLockDir));
}

QString tableLockDir(const QString& databaseDir, const QString& table)
{
    return lockRoot(databaseDir) + QLatin1Char('/') + table.toLower();
}

// A session's shared table use file as read back.
struct TableUse {
    QString table; // lower case
    int objects = 0;
    QList<qint64> rows;
};
struct UseRecord {
    bool valid = false;
    QString user;
    QString host;
    qint64 pid = 0;
    QList<TableUse> tables;
};

UseRecord readTableUses(const QString& path)
{
    UseRecord r;
    const QList<QByteArray> lines = readAll(path).split('\n');
    const QList<QByteArray> head = lines.value(0).split('\t');
    if (head.size() < 3) {
        return r;
    }
    r.user = QString::fromUtf8(head[0]);
    r.host = QString::fromUtf8(head[1]);
    r.pid = head[2].toLongLong();
    for (int i = 1; i < lines.size(); ++i) {
        if (lines[i] == ".") {
            r.valid = true; // the text ends here; anything after is an older tail
            break;
        }
        const QList<QByteArray> parts = lines[i].split('\t');
        if (parts.size() < 2) {
            continue;
        }
        TableUse use{QString::fromUtf8(parts[0]), parts[1].toInt(), {}};
        for (const QByteArray& row : parts.value(2).split(' ')) {
            if (!row.isEmpty()) {
                use.rows.append(row.toLongLong());
            }
        }
        r.tables.append(use);
    }
    return r;
}

// The user named in the first line of another live program's use file in
// the directory (the files of one table's or the database's own users).
QString otherUser(const QString& dir, const QString& ownFile)
{
    for (const QString& path : filesIn(dir, kUseSuffix)) {
        if (path != ownFile && !ownerDead(path, false)) {
            return QString::fromUtf8(readAll(path).split('\n').value(0).split('\t').value(0));
        }
    }
    return QStringLiteral("(unknown)");
}

[[noreturn]] void tableBusy(const QString& table, const QString& user)
{
    throw EDBEngineError(errc::TableBusy, QStringLiteral("Table is busy.\nTable: %1\nUser: %2").arg(table, user));
}

} // namespace

QString networkUserName()
{
    // Looked up once: the password database may be a network service.
    static const QString name = [] {
        const struct passwd* pw = ::getpwuid(::geteuid());
        return pw != nullptr ? QString::fromLocal8Bit(pw->pw_name) : QString::number(::geteuid());
    }();
    return name;
}

namespace {

struct ProgramUser {
    std::mutex lock;
    QString name;
    std::atomic<quint64> generation{0};
};

ProgramUser& programUser()
{
    static ProgramUser user;
    return user;
}

} // namespace

void setProgramUserName(const QString& name)
{
    // One line of a use file per field: a tab or line break in a user ID
    // would split it.
    QString clean = name.trimmed();
    clean.replace(QRegularExpression(QStringLiteral("[\\t\\r\\n]")), QStringLiteral(" "));
    ProgramUser& u = programUser();
    const std::lock_guard<std::mutex> hold(u.lock);
    if (u.name != clean) {
        u.name = clean;
        ++u.generation;
    }
}

QString programUserName()
{
    ProgramUser& u = programUser();
    const std::lock_guard<std::mutex> hold(u.lock);
    return u.name.isEmpty() ? networkUserName() : u.name;
}

quint64 programUserGeneration()
{
    return programUser().generation.load();
}

// ---------------------------------------------------------------- sessions

SessionFile::SessionFile(const QString& controlDir) : controlDir_(controlDir)
{
    const QString dir = QDir(controlDir).filePath(QLatin1String(kSessionDir));
    const QString name = uniqueStem() + QLatin1String(kSessionSuffix);
    const QByteArray content = (programUserName() + QLatin1Char('\n') + hostName() + QLatin1Char('\n')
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

// ---------------------------------------------------------------- the session's table use file

// One file per session and database names every table the session's table
// objects have open and the rows they hold. Opening, closing, locking and
// unlocking rewrite it in place: no file is made, renamed or removed for a
// table object, only for the session.
class TableUseFile {
public:
    explicit TableUseFile(const QString& databaseDir) : root_(lockRoot(databaseDir))
    {
        const QString name = uniqueStem() + QLatin1String(kUseSuffix);
        head_ = ownerLine();
        fd_ = createOwnedFile(root_, name, head_ + ".\n");
        fileName_ = QDir(root_).filePath(name);
    }
    ~TableUseFile()
    {
        for (const std::vector<int>& fds : std::as_const(spare_)) {
            for (int fd : fds) {
                ::close(fd);
            }
        }
        // Unlink before closing: the lock still marks the file as live meanwhile.
        ::unlink(QFile::encodeName(fileName_).constData());
        ::close(fd_);
    }
    TableUseFile(const TableUseFile&) = delete;
    TableUseFile& operator=(const TableUseFile&) = delete;

    const QString& root() const { return root_; }
    const QString& fileName() const { return fileName_; }

    QString rowsFileName(const QString& key) const { return root_ + QLatin1Char('/') + key + QStringLiteral("/rows.lck"); }

    // A descriptor of the table's record lock file that holds no lock: one
    // a closed table object of the session gave back, else a new one.
    int takeRowsFile(const QString& key)
    {
        std::vector<int>& spare = spare_[key];
        if (!spare.empty()) {
            const int fd = spare.back();
            spare.pop_back();
            return fd;
        }
        const QString dir = root_ + QLatin1Char('/') + key;
        if (!QDir().mkpath(dir)) {
            lockFileError(QStringLiteral("cannot make the directory"), dir);
        }
        const QString rows = rowsFileName(key);
        const int fd = openFile(rows, O_RDWR | O_CREAT);
        if (fd < 0) {
            lockFileError(QStringLiteral("cannot open"), rows);
        }
        return fd;
    }
    // Takes a table object's descriptor back, every lock on it dropped.
    void giveBackRowsFile(const QString& key, int fd)
    {
        if (ofdLock(fd, F_UNLCK, 0, 0)) {
            spare_[key].push_back(fd);
        } else {
            ::close(fd);
        }
    }

    void add(const TableLocks* l)
    {
        users_.push_back(l);
        try {
            rewrite();
        } catch (...) {
            users_.pop_back();
            throw;
        }
    }
    void remove(const TableLocks* l)
    {
        std::erase(users_, l);
        try {
            rewrite();
        } catch (...) {
            // A closing table cannot report anything; the next rewrite mends the file.
        }
    }

    void rewrite()
    {
        // Each table once, in the order the session first opened it.
        QList<const TableLocks*> firsts;
        for (const TableLocks* l : users_) {
            if (std::none_of(firsts.cbegin(), firsts.cend(), [&](const TableLocks* f) { return f->table() == l->table(); })) {
                firsts.append(l);
            }
        }
        head_ = ownerLine();
        QByteArray content = head_;
        for (const TableLocks* f : std::as_const(firsts)) {
            int objects = 0;
            QByteArray rows;
            for (const TableLocks* l : users_) {
                if (l->table() != f->table()) {
                    continue;
                }
                ++objects;
                for (qint64 row : l->rows()) {
                    rows += (rows.isEmpty() ? "" : " ") + QByteArray::number(row);
                }
            }
            content += f->table().toUtf8() + '\t' + QByteArray::number(objects) + '\t' + rows + '\n';
        }
        content += ".\n";
        // Written over the old text and not cut: the end line tells a reader
        // where the text stops, and it never finds the file empty.
        if (::pwrite(fd_, content.constData(), size_t(content.size()), 0) != content.size()) {
            lockFileError(QStringLiteral("cannot write"), fileName_);
        }
    }

private:
    QString root_;
    QString fileName_;
    int fd_ = -1;
    QByteArray head_;
    std::vector<const TableLocks*> users_;
    QHash<QString, std::vector<int>> spare_;
};

// ---------------------------------------------------------------- the database's use

DatabaseUse::DatabaseUse(const QString& databaseDir) : databaseDir_(databaseDir)
{
    const QString dir = tableLockDir(databaseDir, QLatin1String(kDatabaseUse));
    const QString name = uniqueStem() + QLatin1String(kUseSuffix);
    useFd_ = createOwnedFile(dir, name, ownerLine());
    useFile_ = QDir(dir).filePath(name);
    const QString rows = QDir(dir).filePath(QStringLiteral("rows.lck"));
    rowsFd_ = openFile(rows, O_RDWR | O_CREAT);
    if (rowsFd_ < 0) {
        const int saved = errno;
        ::unlink(QFile::encodeName(useFile_).constData());
        ::close(useFd_);
        errno = saved;
        lockFileError(QStringLiteral("cannot open"), rows);
    }
    if (!ofdLock(rowsFd_, F_RDLCK, 0, 1)) {
        const QString user = otherUser(dir, useFile_);
        ::close(rowsFd_);
        ::unlink(QFile::encodeName(useFile_).constData());
        ::close(useFd_);
        tableBusy(QLatin1String(kDatabaseUse), user);
    }
}

DatabaseUse::~DatabaseUse()
{
    ::close(rowsFd_);
    ::unlink(QFile::encodeName(useFile_).constData());
    ::close(useFd_);
}

void DatabaseUse::setExclusive(bool exclusive)
{
    // Holds nest: a step that needs the database alone inside a run that
    // holds it so gives it back to the run, not to everyone.
    if (!exclusive) {
        if (exclusiveHolds_ > 0 && --exclusiveHolds_ == 0) {
            ofdLock(rowsFd_, F_RDLCK, 0, 1);
        }
        return;
    }
    // A lock that cannot be converted stays as it was.
    if (exclusiveHolds_ == 0 && !ofdLock(rowsFd_, F_WRLCK, 0, 1)) {
        tableBusy(QLatin1String(kDatabaseUse), otherUser(QFileInfo(useFile_).path(), useFile_));
    }
    ++exclusiveHolds_;
}

std::shared_ptr<TableUseFile> DatabaseUse::tableUses()
{
    if (!tables_) {
        tables_ = std::make_shared<TableUseFile>(databaseDir_);
    }
    return tables_;
}

// ---------------------------------------------------------------- table use and record locks

namespace {

// The user of another live program (or another table object of this one)
// that has the table open (row 0) or the row locked, as the session use
// files say.
QString holderOf(const QString& root, const QString& table, qint64 rowId)
{
    for (const QString& path : filesIn(root, kUseSuffix)) {
        const UseRecord r = readTableUses(path);
        const bool named = std::any_of(r.tables.cbegin(), r.tables.cend(), [&](const TableUse& u) {
            return u.table == table && (rowId == 0 || u.rows.contains(rowId));
        });
        if (named && !ownerDead(path, false)) {
            return r.user;
        }
    }
    // The holder is between taking the lock and naming it in its file.
    return QStringLiteral("(unknown)");
}

} // namespace

TableLocks::TableLocks(std::shared_ptr<TableUseFile> uses, const QString& table, bool exclusive)
    : uses_(std::move(uses)), table_(table.toLower()), shownTable_(table)
{
    rowsFd_ = uses_->takeRowsFile(table_);
    if (!ofdLock(rowsFd_, exclusive ? F_WRLCK : F_RDLCK, 0, 1)) {
        uses_->giveBackRowsFile(table_, rowsFd_);
        tableBusy(table, holderOf(uses_->root(), table_, 0));
    }
    try {
        uses_->add(this);
    } catch (...) {
        uses_->giveBackRowsFile(table_, rowsFd_);
        throw;
    }
}

TableLocks::~TableLocks()
{
    uses_->giveBackRowsFile(table_, rowsFd_);
    uses_->remove(this);
}

void TableLocks::lockRow(qint64 rowId)
{
    if (rows_.contains(rowId)) {
        return;
    }
    if (!ofdLock(rowsFd_, F_WRLCK, off_t(rowId), 1)) {
        if (errno != EAGAIN && errno != EACCES) {
            lockFileError(QStringLiteral("cannot lock a record"), uses_->rowsFileName(table_));
        }
        throw EDBEngineError(errc::RecordLocked, QStringLiteral("Record locked by another user.\nTable: %1\nUser: %2")
                                                     .arg(shownTable_, holderOf(uses_->root(), table_, rowId)));
    }
    rows_.append(rowId);
    uses_->rewrite();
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
    uses_->rewrite();
}

namespace {

// Adds a program's entry, or its locks to the entry it has already.
void addHolder(QList<LockHolder>& out, const LockHolder& h)
{
    auto same = std::find_if(out.begin(), out.end(), [&](const LockHolder& o) {
        return o.pid == h.pid && o.host == h.host && o.user == h.user;
    });
    if (same != out.end()) {
        same->locks += h.locks;
    } else {
        out.append(h);
    }
}

void sortHolders(QList<LockHolder>& out)
{
    std::stable_sort(out.begin(), out.end(), [](const LockHolder& a, const LockHolder& b) {
        return a.locks != b.locks ? a.locks > b.locks : a.user < b.user;
    });
}

} // namespace

QList<LockHolder> lockHolders(const QString& databaseDir, const QString& table)
{
    const QString key = table.toLower();
    if (key == QLatin1String(kDatabaseUse)) {
        return databaseUsers(databaseDir);
    }
    QList<LockHolder> out;
    for (const QString& path : filesIn(lockRoot(databaseDir), kUseSuffix)) {
        const UseRecord r = readTableUses(path);
        const auto use = std::find_if(r.tables.cbegin(), r.tables.cend(), [&](const TableUse& u) { return u.table == key; });
        if (use == r.tables.cend() || ownerDead(path, false)) {
            continue;
        }
        addHolder(out, LockHolder{r.user, r.host, r.pid, int(use->rows.size())});
    }
    sortHolders(out);
    return out;
}

QList<LockHolder> databaseUsers(const QString& databaseDir)
{
    QList<LockHolder> out;
    for (const QString& path : filesIn(tableLockDir(databaseDir, QLatin1String(kDatabaseUse)), kUseSuffix)) {
        if (ownerDead(path, false)) {
            continue;
        }
        const QList<QByteArray> head = readAll(path).split('\n').value(0).split('\t');
        if (head.size() >= 3) {
            addHolder(out, LockHolder{QString::fromUtf8(head[0]), QString::fromUtf8(head[1]), head[2].toLongLong(), 0});
        }
    }
    sortHolders(out);
    return out;
}

int removeStaleLocks(const QString& databaseDir)
{
    // The sessions' table use files, then the database's use files and any
    // left in a table's own directory.
    int removed = 0;
    const QDir root(lockRoot(databaseDir));
    for (const QString& path : filesIn(root.path(), kUseSuffix)) {
        removed += ownerDead(path, true) ? 1 : 0;
    }
    for (const QString& table : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QString& path : filesIn(root.filePath(table), kUseSuffix)) {
            removed += ownerDead(path, true) ? 1 : 0;
        }
    }
    return removed;
}

} // namespace kest::db
