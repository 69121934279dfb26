#include "ServerFixture.h"

#include <QProcess>
#include <cmath>

using kest::test::CacheServer;

namespace {

constexpr double Millisecond = 1.0 / 86400000.0;

double serial(const QDateTime& t)
{
    return kest::db::dateTimeToSerial(t);
}

// The RevTable rows of a name (any case): stamp and info.
QList<QPair<double, QString>> stampRows(const QString& alias, const QString& name)
{
    TQuery q;
    q.SetDatabaseName(alias);
    q.SetSQL(QStringLiteral("SELECT %1, %2 FROM %3 WHERE LOWER(%4) = LOWER(:name)").arg(fldRevision_, fldInfo_, tblRevTable, fldName_));
    q.ParamByName("name").SetAsString(name);
    q.Open();
    QList<QPair<double, QString>> rows;
    for (q.First(); !q.Eof(); q.Next()) {
        rows.append({q.Fields(0)->AsFloat(), q.Fields(1)->AsString()});
    }
    return rows;
}

} // namespace

TEST_P(CacheServer, StampBumpedByAnotherClientReloadsAfterCheckInterval)
{
    TQuorTableCache* theirs = b().cache.GetTableCache("status");
    TQuorTableCache* mine = a_->cache.GetTableCache("Status");
    auto description = [&] { return mine->GetFieldValue("New", fldDescription_, "-").toString(); };
    EXPECT_EQ(description(), "New");   // first use: the rows are read
    EXPECT_EQ(description(), "New");   // first check: no stamp yet, nothing to reload

    setField("B", tblStatus, "New", fldDescription_, "First");
    theirs->TouchRevision();

    // Each step moves the clock, lets the other client change the row when
    // it has a text, and says what this client shows afterwards.
    const struct { const char* what; qint64 seconds; const char* change; const char* shown; } steps[] = {
        {"30 s after the last read: not checked", 30, nullptr, "New"},
        {"60 s: still not due", 30, nullptr, "New"},
        {"61 s: due, stamp moved, reloaded", 1, nullptr, "First"},
        {"changed again, 30 s later", 30, "Second", "First"},
        {"clock set back an hour: read at once", -3600, nullptr, "Second"},
        {"changed again, same moment", 0, "Third", "Second"},
        {"a day later", 86400, nullptr, "Third"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        clock_.advanceSeconds(s.seconds);
        if (s.change != nullptr) {
            setField("B", tblStatus, "New", fldDescription_, s.change);
            theirs->TouchRevision();
        }
        EXPECT_EQ(description(), s.shown);
    }
}

// A save checks the table of every lookup field at once: the stamps are read
// in one statement, each check takes its table's stamp from that read once,
// and a stamp no check took is not kept for a later one.
TEST_P(CacheServer, StampsReadAheadServeOneCheckEach)
{
    TQuorTableCache* theirs = b().cache.GetTableCache("status");
    TQuorTableCache* mine = a_->cache.GetTableCache("Status");
    TQuorRevisions& stamps = a_->revisions;
    auto description = [&] { return mine->GetFieldValue("New", fldDescription_, "-").toString(); };
    auto change = [&](const char* text) {
        clock_.advanceSeconds(1);
        setField("B", tblStatus, "New", fldDescription_, text);
        theirs->TouchRevision();
    };
    mine->EnsureCurrent();
    EXPECT_EQ(description(), "New");

    // Changed before the read: the check sees it; a name without a stamp row reads as none.
    change("First");
    stamps.ReadAhead({"STATUS", "priority", "nosuchtable"});
    EXPECT_EQ(stamps.FindItem("nosuchtable")->LastRead, 0);
    mine->EnsureCurrent();
    EXPECT_EQ(description(), "First");

    // Changed after a read that no check took: the next check reads again.
    stamps.ReadAhead({"status", "priority"});
    change("Second");
    stamps.ForgetReadAhead();
    mine->EnsureCurrent();
    EXPECT_EQ(description(), "Second");

    // A stamp read ahead serves one check only.
    stamps.ReadAhead({"status", "priority"});
    change("Third");
    mine->EnsureCurrent();
    EXPECT_EQ(description(), "Second");
    mine->EnsureCurrent();
    EXPECT_EQ(description(), "Third");
}

TEST_P(CacheServer, BumpInsertsOnceThenAlwaysMovesTheStampForward)
{
    TQuorRevisions& stamps = a_->revisions;
    const double start = serial(clock_.now());

    stamps.BumpRevision("Status");
    auto rows = stampRows("A", "status");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows[0].first, start);
    EXPECT_EQ(rows[0].second, "");
    EXPECT_EQ(stamps.FindItem("STATUS")->Known, -1);   // this client reloads too
    EXPECT_EQ(stamps.CurrentName(), "status");

    // Same moment (two machines, one millisecond), a later time, a clock set
    // back: the stamp moves forward every time, so no reader can miss a bump.
    const struct { const char* what; qint64 seconds; double expected; } steps[] = {
        {"same moment", 0, start + Millisecond},
        {"ten minutes later", 600, start + 600.0 / 86400},
        {"clock set back an hour", -3600, start + 600.0 / 86400 + Millisecond},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        clock_.advanceSeconds(s.seconds);
        stamps.BumpRevision("STATUS");
        rows = stampRows("A", "status");
        ASSERT_EQ(rows.size(), 1);
        EXPECT_NEAR(rows[0].first, s.expected, Millisecond / 100);
        stamps.IsCurrent("status");
        EXPECT_EQ(stamps.ReadRevision(), rows[0].first);
    }
    EXPECT_EQ(stamps.SelectRevision(-1), rows[0].first);
    stamps.IsCurrent("never bumped");
    EXPECT_EQ(stamps.SelectRevision(-1), -1);
    EXPECT_EQ(stamps.ReadRevision(), 0);
}

TEST_P(CacheServer, ReaderSeesBumpMadeInTheSameMillisecondAsTheOneItRead)
{
    TQuorTableCache* theirs = b().cache.GetTableCache("status");
    setField("A", tblStatus, "New", fldDescription_, "Old");
    theirs->TouchRevision();
    TQuorTableCache* mine = a_->cache.GetTableCache("status");
    mine->EnsureLoaded();
    mine->EnsureLoaded();   // reads the stamp, reloads, acknowledges it
    EXPECT_EQ(mine->GetFieldValue("new", fldDescription_, "-"), "Old");

    setField("B", tblStatus, "New", fldDescription_, "New text");
    theirs->TouchRevision();   // same clock reading as the first bump
    clock_.advanceSeconds(61);
    EXPECT_EQ(mine->GetFieldValue("new", fldDescription_, "-"), "New text");
}

TEST_P(CacheServer, TwoProgramsBumpingOneStampAtOnce)
{
    // Two programs bump the same fresh names in the same order from the same
    // moment, so they race for the insert of each row. Both must succeed,
    // every name must have one row, and with both clocks reading the same
    // the second bump of each name must show as one tick more. A bump may
    // run inside the transaction of a save: there the insert that lost the
    // race must not spoil the rest of the transaction.
    constexpr int Names = 150;
    const QDateTime fixed = clock_.now();
    for (const char* mode : {"", "transaction"}) {
        SCOPED_TRACE(mode);
        const QString prefix = QStringLiteral("race%1_").arg(mode);
        const QString start = QString::number(QDateTime::currentMSecsSinceEpoch() + 500);
        QStringList arguments{location(), prefix, QString::number(Names), fixed.toString(Qt::ISODateWithMs), start};
        if (*mode != '\0') {
            arguments << mode;
        }
        QProcess programs[2];
        for (QProcess& p : programs) {
            p.start(QStringLiteral(KEST_STAMP_BUMPER), arguments);
            ASSERT_TRUE(p.waitForStarted());
        }
        for (QProcess& p : programs) {
            ASSERT_TRUE(p.waitForFinished(60000));
            EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        }
        for (int i = 0; i < Names; ++i) {
            const auto rows = stampRows("A", prefix + QString::number(i));
            ASSERT_EQ(rows.size(), 1) << i;
            EXPECT_EQ(std::llround((rows[0].first - serial(fixed)) / Millisecond), 1) << i;
        }
    }
}

TEST_P(CacheServer, StoredNameInOtherCaseIsTheSameStamp)
{
    appendRows(tblRevTable, {{"STATUS", 5.0, ""}});
    TQuorRevisions& stamps = a_->revisions;
    stamps.IsCurrent("status");
    EXPECT_EQ(stamps.ReadRevision(), 5.0);
    stamps.BumpRevision("Status");
    EXPECT_EQ(stamps.ReadRevision(), serial(clock_.now()));
    EXPECT_EQ(stampRows("A", "STATUS").size(), 1);
}
