/*
 * Keeps the list of a program's databases and ties each directory in use to one shared use object
 * and the session to one registration file. OpenDatabase resolves a name to a listed database, or
 * makes one that the session owns. registerIn records the directory in databaseUses_, and has to
 * run before setDatabaseExclusive or databaseUse can find it. removeDatabase and releaseUse drop
 * that entry once no other connected database needs it. Lookups in databaseUses_ go through
 * useKey, so different spellings of one directory meet in the same entry.
 */
#include "Session.h"

#include "Catalogue.h"
#include "DBErrors.h"
#include "Database.h"
#include "LockFiles.h"
#include "SqliteConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

TSession::TSession() = default;

// The owned databases go first, then the directory uses, and the registration last, so the session
// is still registered while it holds a use.
TSession::~TSession()
{
    implicit_.clear();
    databaseUses_.clear();
    registration_.reset();
}

namespace {
QString useKey(const QString& dir)
{
    // canonicalFilePath resolves links but is empty for a path that does not exist; the fallback
    // then only tidies the text, so "/a/../b" becomes "/b".
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(dir).absoluteFilePath()) : canonical;
}

// The use files speak of tables; say that the database is what is busy.
[[noreturn]] void databaseBusy(const QString& dir, const EDBEngineError& e)
{
    // Takes what follows the first "User: " in the original message: "Table busy. User: u1" gives
    // "u1", and a message without that marker gives an empty name.
    throw EDBEngineError(kest::db::errc::TableBusy, QStringLiteral("Database is in use by another program.\nDatabase: %1\nUser: %2")
                                                        .arg(dir, e.Message.section(QStringLiteral("User: "), 1)));
}
} // namespace

TSession& Session()
{
    static TSession session;
    return session;
}

TDatabase* TSession::FindDatabase(const QString& name) const
{
    for (TDatabase* db : databases_) {
        if (db->DatabaseName().compare(name, Qt::CaseInsensitive) == 0) {
            return db;
        }
    }
    return nullptr;
}

TDatabase* TSession::OpenDatabase(const QString& name)
{
    TDatabase* db = FindDatabase(name);
    if (db == nullptr) {
        const QFileInfo dir(name);
        if (name.isEmpty() || !dir.isDir()) {
            throw EDBEngineError(kest::db::errc::FileNotFound,
                                 QStringLiteral("Unknown database or directory: '%1'").arg(name));
        }
        // The second lookup uses the canonical path, the name under which implicit databases are
        // made. Opening "/data/x" and later "/data/./x" therefore gives the same object instead of
        // a second one.
        const QString path = dir.canonicalFilePath();
        db = FindDatabase(path);
        if (db == nullptr) {
            auto made = std::make_unique<TDatabase>(this);
            made->SetDatabaseName(path);
            made->SetDirectory(path);
            db = made.get();
            // The session owns this object from here on, and keeps it even if Open() below throws.
            implicit_.push_back(std::move(made));
        }
    }
    db->Open();
    return db;
}

void TSession::GetDatabaseNames(QStringList& list) const
{
    list.clear();
    for (TDatabase* db : databases_) {
        list.append(db->DatabaseName());
    }
}

void TSession::GetTableNames(const QString& databaseName, QStringList& list)
{
    OpenDatabase(databaseName)->GetTableNames(list);
}

QString TSession::PrivateDir()
{
    // A scratch folder removed underneath the program (a temporary-folder
    // clean-up) is made again rather than handed out as a dead name.
    if (!scratch_ || !QFileInfo::exists(QDir(scratch_->path()).filePath(QLatin1String(kest::db::kDatabaseFileName)))) {
        auto scratch = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kest-scratch-XXXXXX"));
        if (!scratch->isValid()) {
            throw EDBEngineError(kest::db::errc::IOError, QStringLiteral("Cannot make the scratch directory."));
        }
        // Its database is made with it, since opening one never makes a file.
        // No other program shares it, and nothing in it outlives the program.
        kest::db::SqliteConnection::create(QDir(scratch->path()).filePath(QLatin1String(kest::db::kDatabaseFileName)),
                                           kest::db::JournalMode::Scratch);
        // Replaced only after the database file was made: if create() throws, the local
        // QTemporaryDir removes its folder and scratch_ stays as it was.
        scratch_ = std::move(scratch);
    }
    return scratch_->path();
}

void TSession::addDatabase(TDatabase* db)
{
    databases_.push_back(db);
}

void TSession::removeDatabase(TDatabase* db)
{
    databases_.erase(std::remove(databases_.begin(), databases_.end(), db), databases_.end());
    // Runs after the list entry is gone; releaseUse also skips db itself, so it gives the same
    // answer when a closing database is still listed.
    releaseUse(db);
}

void TSession::releaseUse(TDatabase* db)
{
    const QString dir = db->Directory();
    if (dir.isEmpty()) {
        return;
    }
    // The use ends with the last open database of this session on that directory.
    const QString key = useKey(dir);
    // With two connected databases on one directory, one opened through a link, closing the first
    // keeps the use because both keys are equal; closing the second ends it.
    const bool stillUsed = std::any_of(databases_.begin(), databases_.end(), [&](TDatabase* other) {
        return other != db && other->Connected() && !other->Directory().isEmpty() && useKey(other->Directory()) == key;
    });
    if (!stillUsed) {
        databaseUses_.erase(key);
    }
}

void TSession::SetNetFileDir(const QString& path)
{
    netFileDir_ = path;
    // An empty path is stored for a later registration but leaves an existing one where it is.
    if (registration_ && !path.isEmpty() && registration_->controlDir() != path) {
        // The new registration comes first so that the session is never unlisted.
        auto moved = std::make_unique<kest::db::SessionFile>(path);
        registration_ = std::move(moved);
    }
}

QString TSession::ControlDir() const
{
    return registration_ ? registration_->controlDir() : QString();
}

QString TSession::UserName() const
{
    return kest::db::networkUserName();
}

void TSession::registerIn(const QString& databaseDir)
{
    if (!registration_) {
        // Happens once: databases opened later in other directories add a use below but do not
        // move the registration.
        registration_ = std::make_unique<kest::db::SessionFile>(netFileDir_.isEmpty() ? databaseDir : netFileDir_);
    }
    const QString key = useKey(databaseDir);
    if (databaseUses_.find(key) == databaseUses_.end()) {
        try {
            databaseUses_[key] = std::make_unique<kest::db::DatabaseUse>(databaseDir);
        } catch (const EDBEngineError& e) {
            // A failed attempt must leave no entry, or databaseUse would find a null pointer and
            // the next registerIn would skip the directory as already in use.
            databaseUses_.erase(key);
            if (e.ErrorCode() != kest::db::errc::TableBusy) {
                throw;
            }
            databaseBusy(databaseDir, e);
        }
    }
}

void TSession::setDatabaseExclusive(const QString& databaseDir, bool exclusive)
{
    const auto it = databaseUses_.find(useKey(databaseDir));
    if (it == databaseUses_.end()) {
        // DatabaseError must not return, since the code below dereferences the iterator.
        DatabaseError(QStringLiteral("Database '%1' is not open").arg(databaseDir));
    }
    try {
        it->second->setExclusive(exclusive);
    } catch (const EDBEngineError& e) {
        databaseBusy(databaseDir, e);
    }
}

// The reference stays valid while other directories are added, as map nodes do not move, but
// dangles once releaseUse erases this directory's entry.
kest::db::DatabaseUse& TSession::databaseUse(const QString& databaseDir)
{
    const auto it = databaseUses_.find(useKey(databaseDir));
    if (it == databaseUses_.end()) {
        DatabaseError(QStringLiteral("Database '%1' is not open").arg(databaseDir));
    }
    return *it->second;
}

int TSession::RemoveStaleLocks()
{
    int removed = 0;
    if (registration_) {
        removed += kest::db::removeStaleSessions(registration_->controlDir());
    }
    for (TDatabase* db : databases_) {
        // Closed databases are skipped, so without a registration or an open database the result
        // is 0.
        if (db->Connected()) {
            removed += kest::db::removeStaleLocks(db->Directory());
        }
    }
    return removed;
}
