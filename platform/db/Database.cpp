/*
 * Opens, holds and closes a database's connection and catalogue, either for the standard driver's
 * file in a directory or through a factory looked up by driver name. A non-null connection_ is
 * what counts as connected, and calls that go through connection() or catalogue() open the
 * database on demand. Locks, lock holders and sessions are asked of the server first and fall back
 * to files in the database directory. Data sets register through attach, and Close uses that
 * register to close them before the connection goes.
 */
#include "Database.h"

#include "Catalogue.h"
#include "DBErrors.h"
#include "DataSet.h"
#include "LockFiles.h"
#include "Session.h"
#include "SqliteConnection.h"

#include <QDir>
#include <QFileInfo>
#include <functional>

using namespace kest::db;

namespace {

const QString kStandard = QStringLiteral("STANDARD");

// Runs op; an engine error it throws gains a line naming the database.
void namingDatabase(const QString& name, const std::function<void()>& op)
{
    try {
        op();
    } catch (const EDBEngineError& e) {
        // The new error starts with a code and a message only, so the native details are copied by
        // hand. Callers that test ErrorCode see the same value as before; exceptions of other
        // types pass through unchanged.
        EDBEngineError named(e.ErrorCode(), e.Message + QStringLiteral("\nDatabase: ") + name);
        named.NativeError = e.NativeError;
        named.NativeMessage = e.NativeMessage;
        throw named;
    }
}

// The standard driver's locks: files beside the database directory.
class FileRecordLocks : public RecordLocks {
public:
    FileRecordLocks(std::shared_ptr<TableUseFile> uses, const QString& table, bool exclusive)
        : locks_(std::move(uses), table, exclusive)
    {
    }
    void lockRow(qint64 rowId) override { locks_.lockRow(rowId); }
    void unlockAll() override { locks_.unlockAll(); }
    int lockCount() const override { return locks_.lockCount(); }

private:
    TableLocks locks_;
};

QHash<QString, ConnectionFactory>& registry()
{
    // Made on first use, so a driver can register during static initialisation, whichever source
    // file is initialised first.
    static QHash<QString, ConnectionFactory> drivers;
    return drivers;
}

} // namespace

namespace kest::db {

void registerDriver(const QString& name, ConnectionFactory factory)
{
    // Upper case makes the lookup ignore case. Registering a name again replaces its factory.
    registry().insert(name.toUpper(), std::move(factory));
}

ConnectionFactory driverFactory(const QString& name)
{
    return registry().value(name.toUpper());
}

QStringList supportedDrivers()
{
    QStringList names = registry().keys();
    names.sort();
    // The standard driver is built in and not looked up in the registry, so it is added by hand,
    // after the sort, to stay first.
    names.prepend(kStandard);
    return names;
}

} // namespace kest::db

// A null session means the global one. The leading :: is needed because inside the class Session()
// would be the member that returns session_.
TDatabase::TDatabase(TSession* session)
    : session_(session != nullptr ? session : &::Session())
{
    session_->addDatabase(this);
}

TDatabase::~TDatabase()
{
    try {
        // An exception leaving a destructor would end the program.
        Close();
    } catch (...) {
        // Closing on the way out: nothing left to tell.
    }
    // Comes after Close, which may still need the session to release this database's use of the
    // directory.
    session_->removeDatabase(this);
}

void TDatabase::SetDatabaseName(const QString& name)
{
    if (Connected()) {
        DatabaseError(QStringLiteral("Cannot change the name of an open database"));
    }
    name_ = name;
}

void TDatabase::SetDriverName(const QString& name)
{
    // Close looks at the driver to decide whether to release the session's use, so the driver has
    // to stay the same from Open to Close.
    if (Connected()) {
        DatabaseError(QStringLiteral("Cannot change the driver of an open database"));
    }
    // Checked here so that Open can call the factory without testing it.
    if (name.compare(kStandard, Qt::CaseInsensitive) != 0 && !driverFactory(name)) {
        throw EDBEngineError(errc::EngineError, QStringLiteral("Driver '%1' is not supported; the supported drivers are %2")
                                                    .arg(name, supportedDrivers().join(QLatin1String(", "))));
    }
    // Stored in upper case because IsStandard compares exactly: "standard" becomes "STANDARD".
    driver_ = name.toUpper();
}

bool TDatabase::IsStandard() const
{
    return driver_ == kStandard;
}

QString TDatabase::Directory() const
{
    for (const QString& p : params_) {
        if (p.startsWith(QLatin1String("PATH="), Qt::CaseInsensitive)) {
            // Skips the five characters of "PATH=", so "Path=/data/a" gives "/data/a". The first
            // match wins.
            return p.mid(5);
        }
    }
    return QString();
}

void TDatabase::SetDirectory(const QString& path)
{
    // Removes every PATH entry, since Directory would return an older one that stands earlier in
    // the list. It runs backwards so that a removal does not shift entries still to be visited.
    for (int i = params_.size() - 1; i >= 0; --i) {
        if (params_[i].startsWith(QLatin1String("PATH="), Qt::CaseInsensitive)) {
            params_.removeAt(i);
        }
    }
    params_.append(QStringLiteral("PATH=") + path);
}

void TDatabase::Open()
{
    if (Connected()) {
        return;
    }
    if (!IsStandard()) {
        connection_ = driverFactory(driver_)(params_);
        catalogue_ = std::make_unique<Catalogue>(*connection_);
        return;
    }
    openStandard(nullptr);
}

void TDatabase::CreateDatabase(JournalMode mode)
{
    if (Connected()) {
        DatabaseError(QStringLiteral("Cannot make database %1: it is open").arg(name_));
    }
    if (!IsStandard()) {
        DatabaseError(QStringLiteral("Cannot make database %1: a %2 database is made on its server").arg(name_, driver_));
    }
    // A non-null mode tells openStandard to make the file; Open passes null for an existing one.
    openStandard(&mode);
}

void TDatabase::openStandard(const JournalMode* create)
{
    const QString dir = Directory();
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) {
        throw EDBEngineError(errc::FileNotFound,
                             QStringLiteral("Directory does not exist: '%1' (database %2)").arg(dir, name_));
    }
    const QString file = QDir(dir).filePath(QLatin1String(kDatabaseFileName));
    const QString shownName = name_.isEmpty() ? dir : name_;
    if (create == nullptr) {
        // Checked before the session registers in the directory: a folder
        // without a database is left as it was found.
        namingDatabase(shownName, [&] { SqliteConnection::checkDatabaseFile(file); });
    }
    session_->registerIn(dir);
    try {
        namingDatabase(shownName, [&] {
            connection_ = create != nullptr ? SqliteConnection::create(file, *create) : std::make_unique<SqliteConnection>(file);
        });
    } catch (...) {
        // connection_ is still null here, so a later Close would not release the use; it has to be
        // undone on the spot.
        session_->releaseUse(this);
        throw;
    }
    catalogue_ = std::make_unique<Catalogue>(*connection_);
}

void TDatabase::Close()
{
    // A copy of the keys, because a data set that detaches while it closes changes users_ during
    // the loop.
    const QList<TDataSet*> open = users_.keys();
    for (TDataSet* ds : open) {
        ds->Close();
    }
    users_.clear();
    tableUses_.reset();
    // Noted before the reset below, so that a second Close does not release the session's use
    // again.
    const bool wasOpen = connection_ != nullptr;
    // The catalogue was built on *connection_, so it goes before the connection does.
    catalogue_.reset();
    connection_.reset();
    if (wasOpen && IsStandard()) {
        session_->releaseUse(this);
    }
}

Connection& TDatabase::connection()
{
    // Returns at once when already connected; otherwise any caller, such as GetTableNames, opens
    // the database here and may get the errors of Open.
    Open();
    return *connection_;
}

Catalogue& TDatabase::catalogue()
{
    Open();
    return *catalogue_;
}

void TDatabase::StartTransaction()
{
    if (InTransaction()) {
        DatabaseError(QStringLiteral("A transaction is already active"));
    }
    const QString begin = connection().beginWriteStatement();
    connection().releaseStreams();
    // A driver with no write-transaction statement of its own returns an empty text and gets a
    // plain BEGIN.
    connection().execControl(begin.isEmpty() ? QStringLiteral("BEGIN") : begin);
}

void TDatabase::Commit()
{
    connection().execControl(QStringLiteral("COMMIT"));
}

void TDatabase::Rollback()
{
    connection().execControl(QStringLiteral("ROLLBACK"));
    connection_->noteWrite();
}

bool TDatabase::InTransaction() const
{
    // Looks at connection_ directly, so that asking does not open a closed database.
    return connection_ != nullptr && connection_->inTransaction();
}

void TDatabase::GetTableNames(QStringList& list)
{
    list = connection().tableNames();
}

std::unique_ptr<RecordLocks> TDatabase::openTableLocks(const QString& table, bool exclusive)
{
    if (auto locks = connection().serverLocks(table, exclusive)) {
        return locks;
    }
    if (!tableUses_) {
        // Fetched at the first table lock, then shared by later ones until Close drops it.
        tableUses_ = session_->databaseUse(Directory()).tableUses();
    }
    return std::make_unique<FileRecordLocks>(tableUses_, table, exclusive);
}

QList<LockHolder> TDatabase::lockHolders(const QString& table)
{
    QList<LockHolder> holders;
    if (connection().serverLockHolders(table, &holders)) {
        return holders;
    }
    // Reached when the server call returns false. The full name is needed, as the member function
    // of the same name hides the free one.
    return kest::db::lockHolders(Directory(), table);
}

QList<SessionInfo> TDatabase::ConnectedSessions()
{
    QList<SessionInfo> sessions;
    if (connection().serverSessions(&sessions)) {
        return sessions;
    }
    // A session registers in one control directory only (NetFileDir, else the
    // first database it opened), so the control directory does not tell who
    // has this database open; every open database of a program is marked by
    // its use file in the database directory, which does.
    for (const LockHolder& user : databaseUsers(Directory())) {
        SessionInfo s;
        s.user = user.user;
        s.host = user.host;
        s.pid = user.pid;
        sessions.append(s);
    }
    return sessions;
}

void TDatabase::attach(TDataSet* ds, const QString& table, bool exclusive)
{
    // Lower case makes "Orders" and "ORDERS" one table. Two shared uses go together, but if either
    // side is exclusive the second data set is refused. A data set does not conflict with itself,
    // so attaching again simply replaces its entry. Only data sets of this TDatabase object are
    // compared here.
    const QString key = table.toLower();
    for (auto it = users_.cbegin(); it != users_.cend(); ++it) {
        if (it.key() != ds && it.value().table == key && (exclusive || it.value().exclusive)) {
            throw EDBEngineError(errc::TableBusy, QStringLiteral("Table is busy.\nTable: %1").arg(table));
        }
    }
    users_.insert(ds, Use{key, exclusive});
}

void TDatabase::detach(TDataSet* ds)
{
    users_.remove(ds);
}
