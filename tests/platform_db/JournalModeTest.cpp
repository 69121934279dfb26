// A database's journal mode belongs to the database: chosen when it is made,
// kept by every program that opens it, local or over a network file system.
// A client on a network file system refuses a file that keeps a write-ahead
// log rather than join it.

#include "tests/support/ScratchDatabase.h"
#include "PeerProcess.h"

#include "platform/db/Driver.h"
#include "platform/db/Field.h"
#include "platform/db/SqliteConnection.h"

#include <QDir>
#include <QFile>
#include <optional>

using namespace kest::test;
using namespace kest::db;

namespace {

// The mode the file's header records: bytes 18 and 19 are 1 for a rollback
// journal, 2 for a write-ahead log.
QString headerMode(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        return "no file";
    }
    const QByteArray header = f.read(20);
    if (header.size() < 20) {
        return "no header";
    }
    if (header[18] == 1 && header[19] == 1) {
        return "rollback";
    }
    if (header[18] == 2 && header[19] == 2) {
        return "wal";
    }
    return "mixed";
}

// Every database in the test process counts as reached over a network file
// system while this lives.
class OnNetworkFileSystem {
public:
    OnNetworkFileSystem() { SqliteConnection::setNetworkProbe([](const QString&) { return true; }); }
    ~OnNetworkFileSystem() { SqliteConnection::setNetworkProbe(nullptr); }
};

QString modeOf(TDatabase& db)
{
    return dynamic_cast<SqliteConnection&>(db.connection()).journalMode();
}

TEST(JournalMode, MadeOnceAndKeptByTheClientsThatOpenIt)
{
    const struct {
        const char* name;
        JournalMode mode;
        bool network;
        QString header; // empty: refused
    } cases[] = {
        {"rollback, local disk", JournalMode::Rollback, false, "rollback"},
        {"write-ahead, local disk", JournalMode::WriteAhead, false, "wal"},
        {"rollback, network file system", JournalMode::Rollback, true, "rollback"},
        {"write-ahead, network file system", JournalMode::WriteAhead, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QString file = folder.file("kestdata.sqlite");
        {
            std::optional<OnNetworkFileSystem> network;
            if (c.network) {
                network.emplace();
            }
            TDatabase db;
            db.SetDatabaseName("Made");
            db.SetDirectory(folder.path());
            if (c.header.isEmpty()) {
                expectEngineError(errc::NetworkWriteAhead, [&] { db.CreateDatabase(c.mode); });
                EXPECT_FALSE(QFile::exists(file));
                continue;
            }
            db.CreateDatabase(c.mode);
        }
        EXPECT_EQ(headerMode(file), c.header);
        // A client on a local disk, then one over the network where the
        // mode allows it: each works in the file's mode and leaves it so.
        for (const bool network : {false, true}) {
            if (network && c.header == "wal") {
                continue;
            }
            std::optional<OnNetworkFileSystem> probe;
            if (network) {
                probe.emplace();
            }
            TDatabase db;
            db.SetDatabaseName("Client");
            db.SetDirectory(folder.path());
            db.Open();
            EXPECT_EQ(modeOf(db), c.header == "wal" ? "wal" : "delete") << "network " << network;
            db.connection().exec("CREATE TABLE IF NOT EXISTS T (x INTEGER)");
            db.connection().exec("INSERT INTO T VALUES (1)");
        }
        EXPECT_EQ(headerMode(file), c.header);
    }
}

class SharedDatabase : public ScratchDatabase {
protected:
    explicit SharedDatabase(JournalMode journal) : ScratchDatabase(DbDriver::Standard, journal)
    {
        createTable("Load", {{"Tag", ftString, 8}, {"N", ftInteger}, {"Qty", ftInteger}}, {{"ByTag", "Tag;N", {}}});
    }
    QString dir() const { return folder_.path(); }
    QString file() const { return folder_.file("kestdata.sqlite"); }
};

class RollbackDatabase : public SharedDatabase {
protected:
    RollbackDatabase() : SharedDatabase(JournalMode::Rollback) {}
};

class WriteAheadDatabase : public SharedDatabase {
protected:
    WriteAheadDatabase() : SharedDatabase(JournalMode::WriteAhead) {}
};

// Network and local programs starting on one file at once, each writing:
// no local program switches the file to a write-ahead log under the others.
TEST_F(RollbackDatabase, NetworkAndLocalProgramsTogetherKeepTheRollbackJournal)
{
    constexpr int perWriter = 20;
    std::vector<std::unique_ptr<Peer>> writers;
    for (int i = 0; i < 8; ++i) {
        QStringList args{"stress", dir(), "Load", "w" + QString::number(i), QString::number(perWriter)};
        if (i % 4 != 0) {
            args.prepend("--network"); // six network programs, two local ones
        }
        writers.push_back(std::make_unique<Peer>(args));
    }
    for (size_t i = 0; i < writers.size(); ++i) {
        EXPECT_EQ(writers[i]->finish(), 0) << "writer " << i << ": " << writers[i]->errors().toStdString();
    }
    EXPECT_EQ(headerMode(file()), "rollback");
    EXPECT_EQ(modeOf(*db_), "delete");
    auto r = run(db_->connection(), "SELECT count(*), sum(Qty) FROM Load");
    ASSERT_TRUE(r.row);
    EXPECT_EQ(r.stmt->int64(0), 8 * perWriter);
    EXPECT_EQ(r.stmt->int64(1), 8 * perWriter);
    EXPECT_FALSE(QFile::exists(file() + "-wal"));
}

// The file is in use in write-ahead mode by a local program (this one) when
// network programs come: they refuse, naming the file, and the mode stays.
TEST_F(WriteAheadDatabase, NetworkProgramRefusesAFileKeepingAWriteAheadLog)
{
    TTable& mine = open("Load");
    mine.Append();
    mine.FieldByName("Tag")->SetAsString("local");
    mine.Post();

    Peer other({"--network", "session", dir(), dir(), "Load"});
    EXPECT_EQ(other.finish(), 1);
    const QString errors = QString::fromLocal8Bit(other.errors());
    EXPECT_TRUE(errors.contains("write-ahead log")) << errors.toStdString();
    EXPECT_TRUE(errors.contains(file())) << errors.toStdString();

    {
        OnNetworkFileSystem network;
        TDatabase db;
        db.SetDatabaseName("Remote");
        db.SetDirectory(dir());
        try {
            db.Open();
            ADD_FAILURE() << "a network client joined the write-ahead log";
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(), errc::NetworkWriteAhead);
            EXPECT_TRUE(e.Message.contains("Database: Remote")) << e.Message.toStdString();
        }
        EXPECT_FALSE(db.Connected());
    }
    EXPECT_EQ(headerMode(file()), "wal");
    mine.Append();
    mine.FieldByName("Tag")->SetAsString("again");
    mine.Post();
    EXPECT_EQ(mine.RecordCount(), 2);
}

} // namespace

// A second database of this program on the same file, then another program
// that opens the file and closes it last but for this one: the log must
// stay, since this program still has it open. Opening the second database
// must not drop this program's hold on the file.
TEST_F(WriteAheadDatabase, AnotherProgramClosingDoesNotTakeTheLogFromUnderThisOne)
{
    TTable& mine = open("Load");
    mine.Append();
    mine.FieldByName("Tag")->SetAsString("before");
    mine.Post();
    TDatabase second;
    second.SetDatabaseName("Second");
    second.SetDirectory(dir());
    second.Open();

    Peer other({"session", dir(), dir(), "Load"});
    ASSERT_TRUE(other.expect("ready"));
    EXPECT_EQ(other.finish(), 0) << other.errors().toStdString();
    EXPECT_TRUE(QFile::exists(file() + "-wal")) << "the other program took the log as the last one out";

    mine.Append();
    mine.FieldByName("Tag")->SetAsString("after");
    mine.Post();
    auto r = run(second.connection(), "SELECT count(*) FROM Load");
    ASSERT_TRUE(r.row);
    EXPECT_EQ(r.stmt->int64(0), 2);
    TDatabase third;
    third.SetDatabaseName("Third");
    third.SetDirectory(dir());
    third.Open();
    auto check = run(third.connection(), "PRAGMA integrity_check");
    ASSERT_TRUE(check.row);
    EXPECT_EQ(check.stmt->value(0, ftUnknown).toString(), "ok");
}
