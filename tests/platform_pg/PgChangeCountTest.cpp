// Table change counts on the server with several writing programs: a
// watcher hears of every committed write and of none that rolled back,
// the count moves by exactly the writes committed, writers never wait for
// each other's open transaction to count their own writes, a lone post is
// one statement, and sessions that ended leave the counts as they were.

#include "PgFixture.h"

#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableChangeWatcher.h"

#include <QFile>

using namespace kest::db;
using kest::test::PgFixture;

namespace {

class PgChangeCountTest : public PgFixture {
protected:
    void SetUp() override
    {
        PgFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        reader_ = database(QStringLiteral("Reader"));
        createReqTable(QStringLiteral("Reader"), {1}, QStringLiteral("first"));
    }
    void TearDown() override
    {
        tables_.clear();
        writers_.clear();
        reader_.reset();
        PgFixture::TearDown();
    }
    // Another program writing to Req; it gives up on any lock it waits for
    // after a while (far longer than a loaded machine ever holds one)
    // instead of hanging the test.
    TTable& writer(const QString& alias)
    {
        writers_.push_back(database(alias));
        writers_.back()->connection().exec(QStringLiteral("SET lock_timeout = '120s'"));
        auto t = std::make_unique<TTable>();
        t->SetDatabaseName(alias);
        t->SetTableName(QStringLiteral("Req"));
        t->Open();
        tables_.push_back(std::move(t));
        return *tables_.back();
    }
    static void add(TTable& t, int id, const QString& memo = QStringLiteral("added"))
    {
        t.Append();
        t.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        t.FieldByName(QStringLiteral("Memo"))->SetAsString(memo);
        t.Post();
    }
    qint64 count() { return reader_->connection().tableChangeCount(QStringLiteral("Req")); }

    std::unique_ptr<TDatabase> reader_;
    std::vector<std::unique_ptr<TDatabase>> writers_;
    std::vector<std::unique_ptr<TTable>> tables_;
};

} // namespace

TEST_F(PgChangeCountTest, ReaderHearsEveryCommittedWriteOfTwoWritersAndNoneRolledBack)
{
    TTable& a = writer(QStringLiteral("A"));
    TTable& b = writer(QStringLiteral("B"));
    TDatabase& aDb = *writers_[0];
    TDatabase& bDb = *writers_[1];
    TableChangeWatcher watcher(*reader_, QStringLiteral("Req"), 0);
    qint64 before = count();

    struct Step {
        const char* name;
        std::function<void()> write;
        int committed; // writes the count must have grown by
    };
    const QList<Step> steps{
        {"one post", [&] { add(a, 10); }, 1},
        {"a post while the other writer's counted write is still open",
         [&] {
             aDb.StartTransaction();
             add(a, 11);
             add(b, 12); // must not wait for A's transaction
             EXPECT_EQ(count(), before + 1) << "only B's committed write counts yet";
             aDb.Commit();
         },
         2},
        {"one writer rolls back while the other commits",
         [&] {
             aDb.StartTransaction();
             bDb.StartTransaction();
             add(a, 13);
             add(b, 14);
             aDb.Rollback();
             bDb.Commit();
         },
         1},
        {"a post refused by the server",
         [&] {
             EXPECT_EQ(kest::test::engineCode([&] { add(b, 10); }), errc::KeyViolation);
             b.Cancel();
         },
         0},
        {"rolled back alone",
         [&] {
             bDb.StartTransaction();
             add(b, 15);
             add(b, 16);
             bDb.Rollback();
         },
         0},
        {"several writes in one transaction",
         [&] {
             bDb.StartTransaction();
             add(b, 17);
             add(b, 18);
             bDb.Commit();
         },
         2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.write();
        EXPECT_EQ(count(), before + s.committed);
        EXPECT_EQ(watcher.poll(), s.committed > 0);
        EXPECT_FALSE(watcher.poll());
        before = count();
    }
}

// A post outside any transaction of the program's goes to the server with
// its count and its commit in one trip; what the server refuses, at the
// insert or only at the commit, must leave no row, no count and no own
// change behind, and the writer must go on posting.
TEST_F(PgChangeCountTest, ALonePostCountsOnceAndARefusedOneNothingWhereverTheServerRefusesIt)
{
    // The server refuses a request whose memo says so, but only as it commits.
    c_->exec(QStringLiteral("CREATE FUNCTION refuse_at_commit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                            "IF NEW.memo = 'refused' THEN RAISE EXCEPTION 'refused at commit'; END IF; RETURN NULL; END $$; "
                            "CREATE CONSTRAINT TRIGGER refuse AFTER INSERT ON req DEFERRABLE INITIALLY DEFERRED "
                            "FOR EACH ROW EXECUTE FUNCTION refuse_at_commit()"));
    TTable& a = writer(QStringLiteral("A"));
    Connection& own = writers_[0]->connection();
    TableChangeWatcher others(*reader_, QStringLiteral("Req"), 0);
    TableChangeWatcher self(*writers_[0], QStringLiteral("Req"), 0);
    const auto stored = [this](int id) { return scalar(QStringLiteral("SELECT count(*) FROM req WHERE id = ?"), {id}).toInt(); };

    struct Case {
        const char* name;
        QList<int> ids;
        QString memo;
        bool refused;
    };
    // Three posts: the insert's text runs unprepared, is prepared, then runs prepared.
    const QList<Case> cases{
        {"three posts in a row", {20, 21, 22}, QStringLiteral("added"), false},
        {"a key the table holds", {20}, QStringLiteral("again"), true},
        {"refused at the commit", {23}, QStringLiteral("refused"), true},
        {"the next post after a refusal", {24}, QStringLiteral("added"), false},
        {"refused at the commit once prepared", {25}, QStringLiteral("refused"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 before = count();
        const qint64 ownBefore = own.ownTableChanges(QStringLiteral("Req"));
        for (int id : c.ids) {
            const int code = kest::test::engineCode([&] { add(a, id, c.memo); });
            EXPECT_EQ(code != 0, c.refused);
            if (code != 0) {
                a.Cancel();
            }
            EXPECT_FALSE(own.inTransaction());
        }
        const int committed = c.refused ? 0 : int(c.ids.size());
        EXPECT_EQ(count(), before + committed);
        EXPECT_EQ(own.ownTableChanges(QStringLiteral("Req")), ownBefore + committed);
        EXPECT_EQ(others.poll(), committed > 0);
        EXPECT_FALSE(self.poll()) << "a program's own posts are not news to it";
        if (!c.refused) {
            for (int id : c.ids) {
                EXPECT_EQ(stored(id), 1) << id;
            }
        } else if (c.memo == QLatin1String("refused")) {
            EXPECT_EQ(stored(c.ids[0]), 0);
        }
    }
    // Inside the program's own transaction the posts count at its commit, as before.
    writers_[0]->StartTransaction();
    add(a, 26);
    add(a, 27);
    writers_[0]->Commit();
    EXPECT_EQ(stored(26) + stored(27), 2);
    EXPECT_TRUE(others.poll());
    EXPECT_FALSE(self.poll());
}

// What a lone post costs the server: one statement that inserts the row
// and counts it, committed as it ends, as a plain program would post; no
// other table written (a session's own changes are its row of the
// counts). Read from the test server's log, which it keeps for the
// writer's session meanwhile.
TEST_F(PgChangeCountTest, ALonePostIsOneStatementThatInsertsAndCountsTheRow)
{
    const QString logFolder = qEnvironmentVariable("KEST_TEST_SERVERS");
    if (logFolder.isEmpty()) {
        GTEST_SKIP() << "the test servers' folder (KEST_TEST_SERVERS) holds the server's log";
    }
    TTable& a = writer(QStringLiteral("A"));
    Connection& own = writers_[0]->connection();
    // The insert's text runs unprepared once, then is prepared: the posts looked at run prepared.
    add(a, 30);
    add(a, 31);
    const qint64 ownBefore = own.ownTableChanges(QStringLiteral("Req"));
    const QString session = QStringLiteral("[%1]").arg(run(own, QStringLiteral("SELECT pg_backend_pid()")).stmt->int64(0));
    QFile log(logFolder + QStringLiteral("/pg.log"));
    const qint64 from = log.size();
    own.exec(QStringLiteral("SET log_statement = 'all'"));
    for (int id : {32, 33, 34}) {
        add(a, id);
    }
    own.exec(QStringLiteral("RESET log_statement"));

    ASSERT_TRUE(log.open(QIODevice::ReadOnly) && log.seek(from));
    QStringList sent;
    while (!log.atEnd()) {
        const QString line = QString::fromUtf8(log.readLine());
        const qsizetype text = line.indexOf(QLatin1String(": "), line.indexOf(QLatin1String(" LOG:  ")) + 7);
        const QString statement = line.mid(text + 2).trimmed();
        if (line.contains(session) && line.contains(QLatin1String(" LOG:  ")) && text > 0 && !statement.startsWith(QLatin1String("RESET "))) {
            sent.append(statement);
        }
    }
    ASSERT_EQ(sent.size(), 3) << sent.join(QLatin1Char('\n')).toStdString();
    for (const QString& statement : sent) {
        EXPECT_TRUE(statement.startsWith(QLatin1String("WITH kest_posted AS (INSERT INTO Req "), Qt::CaseInsensitive))
            << statement.toStdString();
        EXPECT_EQ(statement.count(QLatin1String("INSERT INTO kest_change_counts ")), 1) << statement.toStdString();
        EXPECT_FALSE(statement.contains(QLatin1String("kest_own_changes")));
    }
    EXPECT_EQ(run(own, QStringLiteral("SELECT count(*) FROM pg_class WHERE relnamespace = pg_my_temp_schema()")).stmt->int64(0), 0)
        << "the session keeps no table of its own";
    // Its own changes still count exactly its posts.
    EXPECT_EQ(own.ownTableChanges(QStringLiteral("Req")), ownBefore + 3);
}

TEST_F(PgChangeCountTest, EndedSessionsAreFoldedAndTheCountStaysTheSame)
{
    TTable& a = writer(QStringLiteral("A"));
    add(a, 10);
    add(a, 11);
    const qint64 pid = run(writers_[0]->connection(), QStringLiteral("SELECT pg_backend_pid()")).stmt->int64(0);
    ASSERT_EQ(scalar(QStringLiteral("SELECT counter FROM kest_change_counts WHERE tbl = 'req' AND writer = ?::int4"), {pid}).toInt(), 2);
    const qint64 before = count();
    TableChangeWatcher watcher(*reader_, QStringLiteral("Req"), 0);
    tables_.clear();
    writers_.clear();
    ASSERT_TRUE(kest::test::waitOnTestServer([&] {
        return scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ?::int4"), {pid}).toInt() == 0;
    })) << "the ended session is still there";

    // The next program to connect folds the ended session's row.
    auto next = database(QStringLiteral("Next"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM kest_change_counts WHERE writer = ?::int4"), {pid}).toInt(), 0);
    EXPECT_EQ(count(), before);
    EXPECT_FALSE(watcher.poll()) << "folding is no change";
    add(writer(QStringLiteral("B")), 12);
    EXPECT_EQ(count(), before + 1);
    EXPECT_TRUE(watcher.poll());
}

TEST_F(PgChangeCountTest, DatabaseWithTheOlderCountersGoesOnFromTheirCounts)
{
    c_->exec(QStringLiteral("DROP TABLE kest_change_counts; "
                            "CREATE TABLE kest_changes (tbl VARCHAR(64) PRIMARY KEY, counter BIGINT NOT NULL); "
                            "INSERT INTO kest_changes VALUES ('req', 41)"));
    auto next = database(QStringLiteral("Next"));
    EXPECT_EQ(next->connection().tableChangeCount(QStringLiteral("Req")), 41);
    add(writer(QStringLiteral("A")), 10);
    EXPECT_EQ(next->connection().tableChangeCount(QStringLiteral("Req")), 42);
}
