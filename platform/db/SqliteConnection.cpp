#include "SqliteConnection.h"

#include "DBErrors.h"
#include "StoredDateTime.h"
#include "TextOrder.h"

#include "platform/sys/AtomicFile.h"
#include "platform/sys/CaseFold.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <unordered_map>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace kest::db {

namespace {

// The database files this program has open, by device and inode: the
// number of its connections on each and whether the file keeps a
// write-ahead log. Closing any descriptor of a file drops every POSIX lock
// the program holds on it, its connections' shared lock among them; a
// program that then closes the file would count itself the last one out
// and check the write-ahead log in and delete it under them. So a file open
// here already is never opened and closed outside SQLite.
using FileId = std::pair<dev_t, ino_t>;
struct OpenFile {
    int connections = 0;
    bool writeAhead = false;
};
QMutex openFilesMutex;
std::map<FileId, OpenFile> openFiles;

std::optional<FileId> fileIdOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return std::nullopt;
    }
    return FileId{st.st_dev, st.st_ino};
}

// Whether this program's connections on the file keep a write-ahead log;
// nothing when it has none open.
std::optional<bool> writeAheadHere(const QString& path)
{
    const std::optional<FileId> id = fileIdOf(path);
    if (!id) {
        return std::nullopt;
    }
    const QMutexLocker lock(&openFilesMutex);
    const auto it = openFiles.find(*id);
    if (it == openFiles.end()) {
        return std::nullopt;
    }
    return it->second.writeAhead;
}

// kest_fold(text): the program's one case rule (CaseFold.h) in SQL, so that
// conditions the server tests select what the same condition tests in
// memory. SQLite's own lower() and upper() change ASCII letters only.
// The collation "kest_alpha": the order PostgreSQL's case-insensitive
// collation gives, for the lists people read (alphabeticalSuffix).
int alphabeticalCollation(void*, int LengthA, const void* A, int LengthB, const void* B)
{
    const QStringView a(static_cast<const char16_t*>(A), LengthA / 2);
    const QStringView b(static_cast<const char16_t*>(B), LengthB / 2);
    return compareAlphabetically(a, b);
}

void foldFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_value* v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    if (p == nullptr) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    QByteArray out(p, sqlite3_value_bytes(v));
    // Most texts are ASCII: their bytes are lowered in place.
    bool ascii = true;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    if (!ascii) {
        out = foldCase(QString::fromUtf8(p, sqlite3_value_bytes(v))).toUtf8();
    }
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

// kest_contains(text, part): instr(kest_fold(COALESCE(text, '')), part) > 0
// for a part already folded, as a condition asks of every row it tests.
// An ASCII text is searched as it stands, its letters lowered on the way,
// without the folded copy; any other goes through kest_fold's own rule.
void containsFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* part = sqlite3_value_text(argv[1]);
    const int partSize = sqlite3_value_bytes(argv[1]);
    const bool nullText = sqlite3_value_type(argv[0]) == SQLITE_NULL;
    const auto* text = nullText ? reinterpret_cast<const unsigned char*>("") : sqlite3_value_text(argv[0]);
    const int textSize = nullText ? 0 : sqlite3_value_bytes(argv[0]);
    if (part == nullptr || text == nullptr) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    const auto lowered = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c; };
    bool ascii = true;
    bool found = partSize == 0;
    for (int i = 0; i < textSize && ascii && !found; ++i) {
        if (text[i] >= 0x80) {
            ascii = false;
        } else if (!found && i + partSize <= textSize && lowered(text[i]) == part[0]) {
            int j = 1;
            while (j < partSize && text[i + j] < 0x80 && lowered(text[i + j]) == part[j]) {
                ++j;
            }
            found = j == partSize;
        }
    }
    // A match in an ASCII stretch is a match in the folded text too.
    if (!ascii) {
        const QByteArray folded =
            foldCase(QString::fromUtf8(reinterpret_cast<const char*>(text), textSize)).toUtf8();
        found = folded.contains(QByteArrayView(reinterpret_cast<const char*>(part), partSize));
    }
    sqlite3_result_int(ctx, found ? 1 : 0);
}

const char* const kDateFormat = "yyyy-MM-dd";
const char* const kTimeFormat = "HH:mm:ss.zzz";
const char* const kDateTimeFormat = "yyyy-MM-dd HH:mm:ss.zzz";

// Stored dates and times are read often (every row of every walk), so the
// fixed forms are read by hand; anything else goes through Qt's parser.
QDate readDate(const char* p, int n)
{
    const QDate d = readStoredDate(p, n);
    return d.isValid() ? d : QDate::fromString(QString::fromUtf8(p, n), QLatin1String(kDateFormat));
}

QTime readTime(const char* p, int n)
{
    const QTime t = readStoredTime(p, n);
    return t.isValid() ? t : QTime::fromString(QString::fromUtf8(p, n), QLatin1String(kTimeFormat));
}

QDateTime readDateTime(const char* p, int n)
{
    QDate d;
    QTime t;
    if (readStoredDateTime(p, n, d, t)) {
        return QDateTime(d, t);
    }
    const QString text = QString::fromUtf8(p, n);
    QDateTime dt = QDateTime::fromString(text, QLatin1String(kDateTimeFormat));
    return dt.isValid() ? dt : QDateTime::fromString(text, Qt::ISODateWithMs);
}

} // namespace

// This connection's own bumps of the change counters, kept in memory:
// SQLite's commit hook hands a transaction's bumps over when it commits,
// its rollback hook drops them, and a savepoint rolled back to drops those
// made after it. A commit that fails (another program's read kept it
// waiting too long) leaves the transaction open: its bumps go back to
// pending until it commits again or rolls back.
struct SqliteOwnChanges {
    // Bumps of one table in a row, as a transaction made them.
    struct Run {
        QString key;
        qint64 count = 0;
    };
    QHash<QString, qint64> committed;
    std::vector<Run> pending;    // bumps of the open transaction, in order
    qint64 pendingCount = 0;     // their number
    std::vector<Run> committing; // handed to a commit that has not ended yet

    void add(const QString& key)
    {
        if (pending.empty() || pending.back().key != key) {
            pending.push_back(Run{key, 0});
        }
        ++pending.back().count;
        ++pendingCount;
    }
    // Drops the latest bumps until mark of them are left.
    void dropTo(qint64 mark)
    {
        while (pendingCount > mark && !pending.empty()) {
            Run& last = pending.back();
            const qint64 drop = std::min(last.count, pendingCount - mark);
            last.count -= drop;
            pendingCount -= drop;
            if (last.count == 0) {
                pending.pop_back();
            }
        }
    }
    static int onCommit(void* self)
    {
        auto* c = static_cast<SqliteOwnChanges*>(self);
        c->committing.insert(c->committing.end(), c->pending.begin(), c->pending.end());
        c->pending.clear();
        c->pendingCount = 0;
        return 0;
    }
    static void onRollback(void* self)
    {
        auto* c = static_cast<SqliteOwnChanges*>(self);
        c->pending.clear();
        c->pendingCount = 0;
        c->committing.clear();
    }
    // Called after every statement ends: a commit that ran in it either
    // ended the transaction or failed and left it open.
    void settle(sqlite3* db)
    {
        if (committing.empty()) {
            return;
        }
        if (sqlite3_get_autocommit(db) != 0) {
            for (const Run& r : committing) {
                committed[r.key] += r.count;
            }
        } else {
            for (const Run& r : committing) {
                pendingCount += r.count;
            }
            pending.insert(pending.begin(), committing.begin(), committing.end());
        }
        committing.clear();
    }
};

class SqliteStatement : public Statement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt, SqliteOwnChanges* changes) : db_(db), stmt_(stmt), changes_(changes) {}
    ~SqliteStatement() override
    {
        sqlite3_finalize(stmt_);
        changes_->settle(db_);
    }

    void bind(int index, const QVariant& v) override
    {
        const int i = index + 1;
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(stmt_, i);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int(stmt_, i, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                rc = sqlite3_bind_int64(stmt_, i, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                // SQLite stores NaN as NULL: it is kept as the text "NaN",
                // which a float column reads back (real()).
                if (std::isnan(v.toDouble())) {
                    rc = bindText(i, QStringLiteral("NaN"));
                } else {
                    rc = sqlite3_bind_double(stmt_, i, v.toDouble());
                }
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob64(stmt_, i, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDate:
                rc = bindText(i, v.toDate().toString(QLatin1String(kDateFormat)));
                break;
            case QMetaType::QTime:
                rc = bindText(i, v.toTime().toString(QLatin1String(kTimeFormat)));
                break;
            case QMetaType::QDateTime:
                rc = bindText(i, v.toDateTime().toString(QLatin1String(kDateTimeFormat)));
                break;
            default:
                rc = bindText(i, v.toString());
                break;
            }
        }
        if (rc != SQLITE_OK) {
            SqliteConnection::fail(db_, rc, QStringLiteral("bind"));
        }
    }

    bool step() override
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            return true;
        }
        changes_->settle(db_);
        if (rc == SQLITE_DONE) {
            return false;
        }
        // Report the statement's own extended code, then make it reusable.
        const int code = sqlite3_extended_errcode(db_);
        sqlite3_reset(stmt_);
        changes_->settle(db_);
        failWith(code);
    }

    void reset() override
    {
        // Resetting a write that has not run to its end ends it, and may commit it.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        changes_->settle(db_);
    }

    int columnCount() const override { return sqlite3_column_count(stmt_); }
    QString columnName(int c) const override { return QString::fromUtf8(sqlite3_column_name(stmt_, c)); }
    QString columnDeclType(int c) const override
    {
        const char* t = sqlite3_column_decltype(stmt_, c);
        return t != nullptr ? QString::fromUtf8(t) : QString();
    }
    qint64 int64(int c) const override { return sqlite3_column_int64(stmt_, c); }
    bool dateTimeParts(int c, QDate& date, QTime& time) const override
    {
        if (sqlite3_column_type(stmt_, c) != SQLITE_TEXT) {
            return Statement::dateTimeParts(c, date, time);
        }
        // The stored form as value() reads it first; any other goes its way.
        const char* p = raw(c);
        if (readStoredDateTime(p, sqlite3_column_bytes(stmt_, c), date, time)) {
            return true;
        }
        return Statement::dateTimeParts(c, date, time);
    }
    bool isNull(int c) const override { return sqlite3_column_type(stmt_, c) == SQLITE_NULL; }
    double real(int c) const override
    {
        if (sqlite3_column_type(stmt_, c) == SQLITE_TEXT
            && QByteArrayView(raw(c), sqlite3_column_bytes(stmt_, c)) == "NaN") {
            return std::numeric_limits<double>::quiet_NaN();
        }
        return sqlite3_column_double(stmt_, c);
    }
    QString text(int c) const override
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
        return QString::fromUtf8(p, sqlite3_column_bytes(stmt_, c));
    }
    bool utf8(int c, QByteArrayView& bytes) const override
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
        if (p == nullptr) {
            return false;
        }
        bytes = QByteArrayView(p, sqlite3_column_bytes(stmt_, c));
        return true;
    }

    QVariant value(int c, TFieldType type) const override
    {
        const int storage = sqlite3_column_type(stmt_, c);
        if (storage == SQLITE_NULL) {
            return {};
        }
        switch (type) {
        case ftString:
        case ftMemo:
            return text(c);
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
            return QVariant(int(sqlite3_column_int64(stmt_, c)));
        case ftBoolean:
            return QVariant(sqlite3_column_int64(stmt_, c) != 0);
        case ftFloat:
        case ftCurrency:
        case ftBCD:
            return QVariant(real(c));
        case ftDate:
            return QVariant(readDate(raw(c), sqlite3_column_bytes(stmt_, c)));
        case ftTime:
            return QVariant(readTime(raw(c), sqlite3_column_bytes(stmt_, c)));
        case ftDateTime:
            return QVariant(readDateTime(raw(c), sqlite3_column_bytes(stmt_, c)));
        case ftBlob:
        case ftGraphic:
        case ftBytes:
        case ftVarBytes:
            return blob(c);
        case ftUnknown:
            break;
        }
        switch (storage) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(stmt_, c)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt_, c));
        case SQLITE_BLOB:
            return blob(c);
        default:
            return text(c);
        }
    }

    [[noreturn]] void failWith(int code) const { SqliteConnection::fail(db_, code, QString()); }

private:
    int bindText(int i, const QString& s)
    {
        const QByteArray u = s.toUtf8();
        return sqlite3_bind_text64(stmt_, i, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    const char* raw(int c) const { return reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c)); }
    QVariant blob(int c) const
    {
        const void* p = sqlite3_column_blob(stmt_, c);
        return QVariant(QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(stmt_, c)));
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_;
    SqliteOwnChanges* changes_;
};

namespace {

// Magic numbers of the network filesystems statfs reports (linux/magic.h).
bool onNetworkFileSystem(const QString& dir)
{
    struct statfs st {};
    if (::statfs(QFile::encodeName(dir).constData(), &st) != 0) {
        return false;
    }
    switch (static_cast<unsigned long>(st.f_type) & 0xffffffffUL) {
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
        return true;
    default:
        return false;
    }
}

SqliteConnection::NetworkProbe networkProbe = &onNetworkFileSystem;

} // namespace

// Prepared statements by text. A statement handed out is reset and returned
// to the cache when its last user lets go, so no finished read keeps the
// file locked.
class SqliteStatementCache : public std::enable_shared_from_this<SqliteStatementCache> {
public:
    SqliteStatementCache(sqlite3* db, SqliteOwnChanges* changes) : db_(db), changes_(changes) {}

    std::shared_ptr<Statement> get(const QString& sql)
    {
        auto& pool = slots_[sql];
        Slot* slot = nullptr;
        for (Slot& s : pool) {
            if (!s.inUse) {
                slot = &s;
                break;
            }
        }
        if (slot == nullptr) {
            const QByteArray utf8 = sql.toUtf8();
            sqlite3_stmt* raw = nullptr;
            const int rc = sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
            if (rc != SQLITE_OK) {
                SqliteConnection::fail(db_, rc, sql);
            }
            pool.push_back(Slot{std::make_unique<SqliteStatement>(db_, raw, changes_), false});
            slot = &pool.back();
        }
        slot->inUse = true;
        std::weak_ptr<SqliteStatementCache> owner = weak_from_this();
        return std::shared_ptr<Statement>(slot->stmt.get(), [owner, slot](Statement* s) {
            if (owner.lock()) {
                s->reset();
                slot->inUse = false;
            }
        });
    }

private:
    struct Slot {
        std::unique_ptr<SqliteStatement> stmt;
        bool inUse = false;
    };

    sqlite3* db_;
    SqliteOwnChanges* changes_;
    std::unordered_map<QString, std::deque<Slot>> slots_;
};

namespace {

// The first bytes of every SQLite database file, and where its header keeps
// the file format versions: 2 means a write-ahead log, 1 a rollback journal.
const QByteArray kFileMagic("SQLite format 3\0", 16);
constexpr int kFormatVersionOffset = 18;

// Marks a file made here as this program's database (SQLite's application
// id); writing it also gives a new rollback-journal file its first page, so
// that a made database is never an empty file.
constexpr int kApplicationId = 0x4B657374;
// The same for a scratch database (see JournalMode::Scratch).
constexpr int kScratchApplicationId = 0x4B657358;

bool keepsWriteAheadLog(const QByteArray& header)
{
    return header.size() >= kFormatVersionOffset + 2 && header.startsWith(kFileMagic)
        && (header[kFormatVersionOffset] == 2 || header[kFormatVersionOffset + 1] == 2);
}

} // namespace

void SqliteConnection::checkDatabaseFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString path = QDir::toNativeSeparators(info.absoluteFilePath());
    if (!info.exists()) {
        throw EDBEngineError(errc::FileNotFound, QStringLiteral("The database file %1 does not exist.").arg(path));
    }
    if (info.size() == 0) {
        throw EDBEngineError(errc::CorruptFile,
                             QStringLiteral("The database file %1 is empty: it is not a database.").arg(path));
    }
    // Read before SQLite opens the file: opening a write-ahead file joins its
    // log, and from a network file system that must not happen even once.
    // A file this program has open already is not read again: that would
    // drop the locks of the connections that have it open (see openFiles).
    std::optional<bool> writeAhead = writeAheadHere(fileName);
    if (!writeAhead) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            throw EDBEngineError(errc::FileNotFound, QStringLiteral("The database file %1 cannot be read (%2).")
                                                         .arg(path, file.errorString()));
        }
        writeAhead = keepsWriteAheadLog(file.read(100));
    }
    if (*writeAhead && networkProbe(info.absolutePath())) {
        throw EDBEngineError(errc::NetworkWriteAhead,
                             QStringLiteral("The database file %1 keeps a write-ahead log, which programs that reach it "
                                            "over a network file system cannot share. Open it on the machine whose "
                                            "disk holds it; a database used over the network must keep a rollback "
                                            "journal.")
                                 .arg(path));
    }
}

SqliteConnection::SqliteConnection(const QString& fileName)
    : SqliteConnection(fileName, std::nullopt)
{
}

std::unique_ptr<SqliteConnection> SqliteConnection::create(const QString& fileName, JournalMode mode)
{
    return std::unique_ptr<SqliteConnection>(new SqliteConnection(fileName, mode));
}

SqliteConnection::SqliteConnection(const QString& fileName, std::optional<JournalMode> create)
    : fileName_(fileName)
{
    const QString path = QFileInfo(fileName).absoluteFilePath();
    if (create) {
        if (*create == JournalMode::WriteAhead && networkProbe(QFileInfo(path).absolutePath())) {
            throw EDBEngineError(errc::NetworkWriteAhead,
                                 QStringLiteral("The database file %1 would be on a network file system, where it "
                                                "cannot keep a write-ahead log; make it with a rollback journal.")
                                     .arg(QDir::toNativeSeparators(path)));
        }
        // Made here, never by SQLite: a file that exists already, even an
        // empty one, is someone's and is left alone.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            const bool exists = file.exists();
            throw EDBEngineError(exists ? errc::FileExists : errc::IOError,
                                 exists ? QStringLiteral("The database file %1 exists already.").arg(QDir::toNativeSeparators(path))
                                        : QStringLiteral("The database file %1 cannot be made (%2).")
                                              .arg(QDir::toNativeSeparators(path), file.errorString()));
        }
    } else {
        checkDatabaseFile(path);
    }
    const QByteArray nativePath = path.toUtf8();
    int rc = sqlite3_open_v2(nativePath.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    try {
        if (rc != SQLITE_OK) {
            fail(db_, rc, path);
        }
        sqlite3_extended_result_codes(db_, 1);
        // Another program's write holds the file only briefly; waiting this
        // long covers it, after that the caller gets TableBusy.
        sqlite3_busy_handler(db_, &SqliteConnection::waitWhileBusy, &busy_);
        if (create) {
            // The mode is set once, here, and kept in the file's header.
            const QString wanted = *create == JournalMode::WriteAhead ? QStringLiteral("wal") : QStringLiteral("delete");
            if (pragma("PRAGMA journal_mode=" + wanted.toLatin1()) != wanted) {
                throw EDBEngineError(errc::IOError, QStringLiteral("The database file %1 cannot keep a %2 journal here.")
                                                        .arg(QDir::toNativeSeparators(path), wanted));
            }
            pragma("PRAGMA application_id=" + QByteArray::number(*create == JournalMode::Scratch ? kScratchApplicationId : kApplicationId));
            // The change counters' table is there from the start, so that
            // watching a table never meets a database without it.
            pragma(QByteArray("CREATE TABLE ") + kChangeTableColumns);
        }
        // Reading the schema is what shows a file that is not a database or is damaged.
        rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            fail(db_, sqlite3_extended_errcode(db_), path);
        }
        // Conditions fold case through the program's own rule, so memory and SQL agree.
        rc = sqlite3_create_function_v2(db_, "kest_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                        nullptr, &foldFunction, nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_create_function_v2(db_, "kest_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                            nullptr, &containsFunction, nullptr, nullptr, nullptr);
        }
        if (rc == SQLITE_OK) {
            rc = sqlite3_create_collation_v2(db_, "kest_alpha", SQLITE_UTF16_ALIGNED, nullptr, &alphabeticalCollation,
                                             nullptr);
        }
        if (rc != SQLITE_OK) {
            fail(db_, rc, path);
        }
        if (pragma("PRAGMA application_id") == QString::number(kScratchApplicationId)) {
            // Its commits need not outlive a crash: no journal file, no syncs.
            pragma("PRAGMA journal_mode=memory");
            pragma("PRAGMA synchronous=off");
        }
        journalMode_ = pragma("PRAGMA journal_mode");
        busy_.writeAhead = journalMode_ == QLatin1String("wal");
    } catch (...) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        if (create) {
            QFile::remove(path);
        }
        throw;
    }
    ownChanges_ = std::make_unique<SqliteOwnChanges>();
    sqlite3_commit_hook(db_, &SqliteOwnChanges::onCommit, ownChanges_.get());
    sqlite3_rollback_hook(db_, &SqliteOwnChanges::onRollback, ownChanges_.get());
    cache_ = std::make_shared<SqliteStatementCache>(db_, ownChanges_.get());
    if (create || run(*this, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'kest_changes'")).row) {
        changeTableReady();
    }
    if (const std::optional<FileId> id = fileIdOf(path)) {
        const QMutexLocker lock(&openFilesMutex);
        OpenFile& open = openFiles[*id];
        ++open.connections;
        open.writeAhead = journalMode_ == QLatin1String("wal");
        fileId_ = {quint64(id->first), quint64(id->second)};
    }
}

void SqliteConnection::setNetworkProbe(NetworkProbe probe)
{
    networkProbe = probe != nullptr ? probe : &onNetworkFileSystem;
}

bool SqliteConnection::backupTo(const QString& target, const std::function<bool(int)>& progress)
{
    // The copy is made under a temporary name and renamed over the target
    // only when whole: a failed or cancelled copy leaves an older one as it was.
    std::unique_ptr<kest::AtomicFile> file;
    try {
        file = std::make_unique<kest::AtomicFile>(target);
    } catch (const EFOpenError& e) {
        throw EDBEngineError(errc::FileNotFound, QStringLiteral("Cannot create the copy '%1': %2").arg(target, e.Message));
    }
    const QString temp = file->temporaryPath();
    sqlite3* dest = nullptr;
    // The copy's connection goes before the temporary file does, journal and all.
    const auto discard = [&] {
        sqlite3_close_v2(dest);
        QFile::remove(temp + QStringLiteral("-journal"));
        file.reset();
    };
    const QByteArray path = QFile::encodeName(temp);
    int rc = sqlite3_open_v2(path.constData(), &dest, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        discard();
        throw EDBEngineError(errc::FileNotFound, QStringLiteral("Cannot create the copy '%1'.").arg(target));
    }
    // Nobody else sees the temporary file, and it takes the target's name
    // only after it is flushed to disk whole: a journal and syncs of its own
    // would guard nothing.
    sqlite3_exec(dest, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    releaseStreams();
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", db_, "main");
    if (b == nullptr) {
        try {
            fail(dest, sqlite3_errcode(dest), target);
        } catch (...) {
            discard();
            throw;
        }
    }
    bool cancelled = false;
    do {
        // Pages are copied in batches; between them the source is free, and a
        // write by another program only makes the next batch start over.
        rc = sqlite3_backup_step(b, 256);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            sqlite3_sleep(20);
        }
        const int total = sqlite3_backup_pagecount(b);
        const int percent = total > 0 ? int(100LL * (total - sqlite3_backup_remaining(b)) / total) : 100;
        if (progress && !progress(percent)) {
            cancelled = true;
            break;
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    // The source's size at the moment the copy was taken.
    const qint64 pages = sqlite3_backup_pagecount(b);
    sqlite3_backup_finish(b);
    const int finalRc = sqlite3_errcode(dest);
    const int systemError = sqlite3_system_errno(dest);
    if (cancelled || rc != SQLITE_DONE) {
        discard();
        if (cancelled) {
            return false;
        }
        QString reason = QString::fromUtf8(sqlite3_errstr(finalRc != SQLITE_OK ? finalRc : rc));
        if (systemError != 0) {
            reason += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(systemError));
        }
        throw EDBEngineError(errc::IOError, QStringLiteral("The copy '%1' could not be made (%2).").arg(target, reason));
    }
    qint64 pageSize = 0;
    sqlite3_stmt* sizeQuery = nullptr;
    if (sqlite3_prepare_v2(dest, "PRAGMA page_size", -1, &sizeQuery, nullptr) == SQLITE_OK
        && sqlite3_step(sizeQuery) == SQLITE_ROW) {
        pageSize = sqlite3_column_int64(sizeQuery, 0);
    }
    sqlite3_finalize(sizeQuery);
    rc = sqlite3_close_v2(dest);
    dest = nullptr;
    if (rc != SQLITE_OK) {
        discard();
        throw EDBEngineError(errc::IOError, QStringLiteral("The copy '%1' could not be made (%2).")
                                                .arg(target, QString::fromUtf8(sqlite3_errstr(rc))));
    }
    // A whole copy is exactly the source's pages long; a file that came out
    // shorter is caught here, before it takes the place of an older copy.
    const qint64 size = QFileInfo(temp).size();
    if (pageSize <= 0 || size != pages * pageSize) {
        discard();
        throw EDBEngineError(errc::IOError, QStringLiteral("The copy '%1' is incomplete: %2 bytes of %3.")
                                                .arg(target)
                                                .arg(size)
                                                .arg(pages * pageSize));
    }
    try {
        file->commit();
    } catch (const EFOpenError& e) {
        discard();
        throw EDBEngineError(errc::IOError, QStringLiteral("The copy '%1' could not be made: %2").arg(target, e.Message));
    }
    return true;
}

SqliteConnection::IntegrityReport SqliteConnection::checkTable(const QString& table)
{
    IntegrityReport report;
    releaseStreams();
    try {
        auto r = prepare(QStringLiteral("PRAGMA integrity_check(%1)").arg(checkedName(table)));
        while (r->step()) {
            const QString line = r->value(0, ftString).toString();
            if (line != QLatin1String("ok")) {
                report.problems.append(line);
            }
        }
    } catch (const EDBEngineError& e) {
        if (e.ErrorCode() != errc::CorruptFile) {
            throw;
        }
        report.problems.append(e.NativeMessage);
        report.damage = Damage::Data;
        return report;
    }
    // Index-only problems are the ones SQLite words as an index missing a
    // row, holding a row too many, or counting wrong; anything else means
    // pages or rows are damaged.
    static const QRegularExpression indexOnly(QStringLiteral(
        "^(row \\d+ missing from index \\S+|wrong # of entries in index \\S+|non-unique entry in index \\S+)$"));
    for (const QString& p : std::as_const(report.problems)) {
        if (!indexOnly.match(p).hasMatch()) {
            report.damage = Damage::Data;
            return report;
        }
        report.damage = Damage::IndexesOnly;
    }
    return report;
}

void SqliteConnection::rebuildIndexes(const QString& table)
{
    releaseStreams();
    exec(QStringLiteral("REINDEX %1").arg(checkedName(table)));
    noteWrite();
}

int SqliteConnection::waitWhileBusy(void* wait, int tries)
{
    // SQLite's own wait backs off to 100 ms between tries. With a rollback
    // journal a program writing one record after another holds the file
    // nearly all the time, and a waiter that looks so rarely misses every
    // gap between its transactions; one that looks every millisecond or so
    // gets its turn, and a first few quicker looks catch a short write.
    // With a write-ahead log every look opens a read of the log; waiters
    // looking that often always hold one, and the log can then never start
    // again from its beginning, so it grows and every commit checkpoints
    // into the file: there they look every millisecond from the first.
    auto& busy = *static_cast<BusyWait*>(wait);
    if (tries == 0) {
        busy.since.start();
    }
    if (busy.since.elapsed() >= kBusyWaitMs) {
        return 0;
    }
    ::usleep(tries < 10 && !busy.writeAhead ? 200 : 1000);
    return 1;
}

QString SqliteConnection::pragma(const QByteArray& sql)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.constData(), -1, &st, nullptr);
    QString result;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        } else {
            rc = sqlite3_extended_errcode(db_);
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_OK) {
        fail(db_, rc, QString::fromUtf8(sql));
    }
    return result;
}

SqliteConnection::~SqliteConnection()
{
    sqlite3_commit_hook(db_, nullptr, nullptr);
    sqlite3_rollback_hook(db_, nullptr, nullptr);
    cache_.reset();
    sqlite3_close_v2(db_);
    if (fileId_) {
        const QMutexLocker lock(&openFilesMutex);
        const auto it = openFiles.find(FileId{dev_t(fileId_->first), ino_t(fileId_->second)});
        if (it != openFiles.end() && --it->second.connections == 0) {
            openFiles.erase(it);
        }
    }
}

const DriverBehaviour& SqliteConnection::behaviour() const
{
    static const DriverBehaviour b{
        .name = QStringLiteral("sqlite"),
        .rowIdColumn = QStringLiteral("rowid"),
        .nullSafeEqual = QStringLiteral("IS"),
        .caseInsensitiveSuffix = QStringLiteral(" COLLATE NOCASE"),
        .alphabeticalSuffix = QStringLiteral(" COLLATE kest_alpha"),
        .sameKey = sameAsciiCaseless,
        // SQLite sorts nulls lowest already.
        .ascendingNulls = QString(),
        .descendingNulls = QString(),
        .nameColumnType = QStringLiteral("TEXT COLLATE NOCASE"),
        .rowIdDeclaration = QString(), // every row has its rowid already
        // A statement hands its rows over one by one as they are stepped.
        .readPageRows = 0,
        .writesReturnRows = false,
        // A write locks the whole database; there are no row locks.
        .lockForUpdate = QString(),
        // No statistics are gathered after a bulk load.
        .gatherStatistics = QString(),
    };
    return b;
}

std::shared_ptr<Statement> SqliteConnection::prepare(const QString& sql)
{
    return cache_->get(sql);
}

void SqliteConnection::exec(const QString& sql)
{
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_exec(db_, utf8.constData(), nullptr, nullptr, nullptr);
    ownChanges_->settle(db_);
    if (rc != SQLITE_OK) {
        fail(db_, sqlite3_extended_errcode(db_), sql);
    }
}

void SqliteConnection::execControl(const QString& sql)
{
    // Kept prepared: a post runs a savepoint or a transaction around every write.
    prepare(sql)->step();
}

qint64 SqliteConnection::ownTableChanges(const QString& table) const
{
    return ownChanges_->committed.value(table.toLower());
}

qint64 SqliteConnection::ownChangeMark() const
{
    return ownChanges_->pendingCount;
}

void SqliteConnection::rollBackOwnChanges(qint64 mark)
{
    ownChanges_->dropTo(mark);
}

void SqliteConnection::prepareChangeTables()
{
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + QLatin1String(kChangeTableColumns));
}

void SqliteConnection::recordOwnChange(const QString& key)
{
    // Autocommit: the bump's own statement committed it already.
    if (inTransaction()) {
        ownChanges_->add(key);
    } else {
        ++ownChanges_->committed[key];
    }
}

qint64 SqliteConnection::lastInsertRowId()
{
    return sqlite3_last_insert_rowid(db_);
}

int SqliteConnection::changes()
{
    return sqlite3_changes(db_);
}

bool SqliteConnection::inTransaction()
{
    return sqlite3_get_autocommit(db_) == 0;
}

void SqliteConnection::fail(sqlite3* db, int rc, const QString& context)
{
    const QString native = db != nullptr ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    int code = errc::EngineError;
    QString message;
    switch (rc & 0xff) {
    case SQLITE_CONSTRAINT:
        if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
            code = errc::KeyViolation;
            message = QStringLiteral("Key violation.");
        } else if (rc == SQLITE_CONSTRAINT_NOTNULL) {
            code = errc::RequiredField;
            message = QStringLiteral("Field value required.");
        } else {
            code = errc::MaxValue;
            message = QStringLiteral("Validity check failed.");
        }
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        code = errc::TableBusy;
        message = QStringLiteral("Table is busy: another user is writing to the database. Try again.");
        break;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        code = errc::CorruptFile;
        message = QStringLiteral("Corrupt database file.");
        break;
    case SQLITE_CANTOPEN:
        code = errc::FileNotFound;
        message = QStringLiteral("Cannot open database file.");
        break;
    case SQLITE_READONLY:
        code = errc::ReadOnlyData;
        message = QStringLiteral("Database is read-only.");
        break;
    case SQLITE_IOERR:
    case SQLITE_FULL:
        code = errc::IOError;
        message = QStringLiteral("Input/output error.");
        break;
    default:
        if (native.startsWith(QLatin1String("no such table"))) {
            code = errc::TableNotFound;
            message = QStringLiteral("Table does not exist.");
        } else {
            message = QStringLiteral("Database engine error.");
        }
        break;
    }
    QString full = message + QLatin1Char('\n') + native;
    if (!context.isEmpty()) {
        full += QLatin1Char('\n') + context;
    }
    EDBEngineError e(code, full);
    e.NativeError = rc;
    e.NativeMessage = native;
    throw e;
}

QString SqliteConnection::sqlType(const TFieldDef& def) const
{
    // Every name is chosen for the storage class SQLite gives it (text for
    // strings, dates and memos, integer, real, blob) and reads back as the
    // field's own kind.
    switch (def.DataType()) {
    case ftString:
        return QStringLiteral("VARCHAR(%1)").arg(def.Size());
    case ftSmallint:
        return QStringLiteral("SMALLINT");
    case ftInteger:
        return QStringLiteral("INTEGER");
    case ftWord:
        return QStringLiteral("WORD_INT");
    case ftBoolean:
        return QStringLiteral("BOOL_INT");
    case ftFloat:
        return QStringLiteral("FLOAT");
    case ftCurrency:
        return QStringLiteral("CURRENCY_REAL");
    case ftBCD:
        return QStringLiteral("BCD_REAL(%1)").arg(def.Size());
    case ftDate:
        return QStringLiteral("DATE_TEXT");
    case ftTime:
        return QStringLiteral("TIME_TEXT");
    case ftDateTime:
        return QStringLiteral("DATETIME_TEXT");
    case ftAutoInc:
        return QStringLiteral("AUTOINC_INT");
    case ftMemo:
        return QStringLiteral("MEMO_TEXT(%1)").arg(def.Size());
    case ftBlob:
        return QStringLiteral("BLOB(%1)").arg(def.Size());
    case ftGraphic:
        return QStringLiteral("GRAPHIC_BLOB(%1)").arg(def.Size());
    case ftBytes:
        return QStringLiteral("BYTES_BLOB(%1)").arg(def.Size());
    case ftVarBytes:
        return QStringLiteral("VARBYTES_BLOB(%1)").arg(def.Size());
    case ftUnknown:
        break;
    }
    throw EDBEngineError(errc::EngineError, QStringLiteral("Field '%1' has no storable type").arg(def.Name()));
}

TFieldDef SqliteConnection::fromDeclared(const QString& name, const QString& declared, bool notNull)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Za-z_]+)\\s*(?:\\(\\s*(\\d+)\\s*\\))?"));
    const auto m = re.match(declared);
    const QString base = m.captured(1).toUpper();
    const int size = m.captured(2).toInt();
    static const QHash<QString, TFieldType> types{
        {QStringLiteral("VARCHAR"), ftString},       {QStringLiteral("SMALLINT"), ftSmallint},
        {QStringLiteral("INTEGER"), ftInteger},      {QStringLiteral("INT"), ftInteger},
        {QStringLiteral("WORD_INT"), ftWord},        {QStringLiteral("BOOL_INT"), ftBoolean},
        {QStringLiteral("FLOAT"), ftFloat},          {QStringLiteral("REAL"), ftFloat},
        {QStringLiteral("CURRENCY_REAL"), ftCurrency}, {QStringLiteral("BCD_REAL"), ftBCD},
        {QStringLiteral("DATE_TEXT"), ftDate},       {QStringLiteral("TIME_TEXT"), ftTime},
        {QStringLiteral("DATETIME_TEXT"), ftDateTime}, {QStringLiteral("AUTOINC_INT"), ftAutoInc},
        {QStringLiteral("MEMO_TEXT"), ftMemo},       {QStringLiteral("TEXT"), ftMemo},
        {QStringLiteral("BLOB"), ftBlob},            {QStringLiteral("GRAPHIC_BLOB"), ftGraphic},
        {QStringLiteral("BYTES_BLOB"), ftBytes},     {QStringLiteral("VARBYTES_BLOB"), ftVarBytes},
    };
    TFieldDef def(name, types.value(base, ftUnknown), size, notNull);
    return def;
}

TFieldDefs SqliteConnection::readColumns(const QString& table)
{
    TFieldDefs defs;
    auto r = prepare(QStringLiteral("SELECT name, type, \"notnull\" FROM pragma_table_info(?) ORDER BY cid"));
    r->bind(0, table);
    while (r->step()) {
        const TFieldDef d = fromDeclared(r->value(0, ftString).toString(), r->value(1, ftString).toString(), r->int64(2) != 0);
        defs.Add(d.Name(), d.DataType(), d.Size(), d.Required());
    }
    return defs;
}

QStringList SqliteConnection::tableNames()
{
    QStringList names;
    auto r = prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!' AND name NOT LIKE 'kest!_%' ESCAPE '!' ORDER BY name"));
    while (r->step()) {
        names.append(r->value(0, ftString).toString());
    }
    return names;
}

bool SqliteConnection::physicalIndexExists(const QString& name)
{
    auto r = prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
    r->bind(0, name);
    return r->step();
}

QList<NativeIndex> SqliteConnection::nativeIndexes(const QString& table)
{
    // Origin "c": made by CREATE INDEX, not behind a UNIQUE or PRIMARY KEY
    // constraint of the table's own text.
    QStringList names;
    QList<bool> unique;
    {
        auto r = prepare(QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(?) WHERE origin = 'c' AND partial = 0 ORDER BY name"));
        r->bind(0, table);
        while (r->step()) {
            names.append(r->value(0, ftString).toString());
            unique.append(r->int64(1) != 0);
        }
    }
    QList<NativeIndex> out;
    for (int i = 0; i < names.size(); ++i) {
        NativeIndex index{names[i], unique[i], {}, {}, {}};
        bool plain = true;
        // cid -2 is an expression, -1 the rowid.
        auto r = prepare(QStringLiteral("SELECT cid, name, \"desc\", coll FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno"));
        r->bind(0, names[i]);
        while (r->step()) {
            plain = plain && r->int64(0) >= 0;
            index.columns.append(r->value(1, ftString).toString());
            index.descending.append(r->int64(2) != 0);
            index.caseInsensitive.append(r->value(3, ftString).toString().compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0);
        }
        if (plain && !index.columns.isEmpty()) {
            out.append(index);
        }
    }
    return out;
}

QString SqliteConnection::storedTableName(const QString& table)
{
    auto r = prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    r->bind(0, table);
    return r->step() ? r->value(0, ftString).toString() : QString();
}

TFieldDef SqliteConnection::resultField(const Statement& s, int column, const QVariantList& rawValues)
{
    const QString name = s.columnName(column);
    const QString declared = s.columnDeclType(column);
    if (!declared.isEmpty()) {
        TFieldDef def = fromDeclared(name, declared, false);
        if (def.DataType() != ftUnknown) {
            return def;
        }
    }
    // An expression: the widest kind among the values read.
    bool anyText = false, anyReal = false, anyInt = false, anyBlob = false, wide = false;
    int longest = 1;
    for (const QVariant& v : rawValues) {
        switch (v.typeId()) {
        case QMetaType::LongLong:
            anyInt = true;
            wide = wide || v.toLongLong() > INT_MAX || v.toLongLong() < INT_MIN;
            break;
        case QMetaType::Double:
            anyReal = true;
            break;
        case QMetaType::QByteArray:
            anyBlob = true;
            break;
        case QMetaType::QString:
            anyText = true;
            longest = std::max(longest, int(v.toString().size()));
            break;
        default:
            break;
        }
    }
    if (anyBlob) {
        return TFieldDef(name, ftBlob);
    }
    if (anyText) {
        return longest > 255 ? TFieldDef(name, ftMemo) : TFieldDef(name, ftString, std::max(longest, 20));
    }
    if (anyReal || wide) {
        return TFieldDef(name, ftFloat);
    }
    if (anyInt) {
        return TFieldDef(name, ftInteger);
    }
    return TFieldDef(name, ftString, 20);
}

QStringList SqliteConnection::keyViolationColumns(const QString& nativeMessage) const
{
    // "UNIQUE constraint failed: Table.a, Table.b"
    const int colon = nativeMessage.indexOf(QLatin1Char(':'));
    QStringList columns;
    if (colon < 0) {
        return columns;
    }
    for (const QString& part : nativeMessage.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        columns.append(t.mid(t.indexOf(QLatin1Char('.')) + 1));
    }
    return columns;
}

QVariant SqliteConnection::fromRaw(const QVariant& raw, TFieldType type) const
{
    if (!raw.isValid()) {
        return raw;
    }
    switch (type) {
    case ftDate:
    case ftTime:
    case ftDateTime: {
        const QByteArray u = raw.toString().toUtf8();
        if (type == ftDate) {
            return readDate(u.constData(), int(u.size()));
        }
        if (type == ftTime) {
            return readTime(u.constData(), int(u.size()));
        }
        return readDateTime(u.constData(), int(u.size()));
    }
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return raw.toInt();
    case ftBoolean:
        return raw.toBool();
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return raw.toDouble();
    case ftString:
    case ftMemo:
        return raw.toString();
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes:
        return raw.toByteArray();
    case ftUnknown:
        break;
    }
    return raw;
}

qint64 SqliteConnection::schemaVersion()
{
    auto r = prepare(QStringLiteral("PRAGMA schema_version"));
    return r->step() ? r->int64(0) : 0;
}

} // namespace kest::db
