// A server or a path to it that stops answering: a statement fails clearly
// within the reply timeout instead of waiting as long as the freeze lasts,
// and the record locks of a program the server no longer hears from are
// freed within the idle lock timeout. A server that is only busy is waited
// for, and a live program keeps its locks however long its user edits.
//
// The frozen path is a relay process on loopback, stopped with SIGSTOP, so
// the freeze itself is certain. Only the links that go through it have the
// short timeouts that let these cases run in seconds; every link to the
// live server waits as patiently as every test's does, or as short a time
// as its case is about, with room for a machine whose cores are busy: a
// server that is only slow must not look frozen to a test. The frozen program's
// link has its short timeouts from the start, while the relay still
// passes everything: what it does before the freeze (connect, open, take
// its lock) is done again until a slow moment of a loaded machine no
// longer trips a short timeout there, so only what happens after the
// freeze can fail a case.

#include "PgFixture.h"
#include "TcpRelay.h"

#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/sys/TraceHook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <functional>
#include <stdexcept>

using namespace kest::db;
using kest::test::PgFixture;
using kest::test::TcpRelay;
using kest::test::engineCode;

namespace {

// The frozen path's link settings. The bounds below are these with slack
// for a loaded machine; every freeze lasts well beyond its bound, so what
// ends a wait within the bound is the timeout, never the thaw.
const QStringList kShortLiveness{QStringLiteral("REPLY TIMEOUT=2"), QStringLiteral("CONNECT TIMEOUT=2"),
                                 QStringLiteral("IDLE LOCK TIMEOUT=2")};
const qint64 kFailBoundMs = (2 + 2 + 8) * 1000; // reply timeout, the probe's connect timeout, slack
const qint64 kFreeBoundMs = (2 + 8) * 1000;     // idle lock timeout, slack
const int kFreezeSeconds = 40;
// Tries of what a frozen program does before the freeze: a loaded machine
// may make one of them slower than a short timeout, never all of them.
const int kPrepareAttempts = 20;

class PgLivenessTest : public PgFixture {
protected:
    void SetUp() override
    {
        PgFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        relay_ = std::make_unique<TcpRelay>(kest::test::testServerHost(), kest::test::testServerPort());
        mine_ = database(QStringLiteral("Mine"));
        createReqTable(QStringLiteral("Mine"), {1}, QStringLiteral("first"));
    }
    void TearDown() override
    {
        farTable_.reset();
        far_.reset();
        mine_.reset();
        relay_.reset();
        PgFixture::TearDown();
    }
    // A program whose link to the server runs through the relay, made ready
    // for the freeze by Prepare, which returns false when what it found
    // says a short timeout struck first (an engine error says the same).
    // Both are tried again on a link of their own.
    void openFar(const std::function<bool()>& prepare = [] { return true; })
    {
        for (int attempt = 1;; ++attempt) {
            try {
                far_ = database(QStringLiteral("Far"),
                                QStringList{QStringLiteral("PORT=%1").arg(relay_->port())} + kShortLiveness);
                if (prepare()) {
                    return;
                }
            } catch (const EDBEngineError&) {
                if (attempt == kPrepareAttempts) {
                    throw;
                }
            }
            farTable_.reset();
            far_.reset();
            if (attempt == kPrepareAttempts) {
                throw std::runtime_error("the program behind the live relay never got ready for the freeze");
            }
        }
    }
    std::unique_ptr<TTable> table(const QString& alias)
    {
        auto t = std::make_unique<TTable>();
        t->SetDatabaseName(alias);
        t->SetTableName(QStringLiteral("Req"));
        t->Open();
        return t;
    }
    QString storedMemo() { return scalar(QStringLiteral("SELECT memo FROM req WHERE id = 1")).toString(); }

    std::unique_ptr<TcpRelay> relay_;
    std::unique_ptr<TDatabase> mine_;
    std::unique_ptr<TDatabase> far_;
    std::unique_ptr<TTable> farTable_; // the far program's table, when its case has one
};

// The box tells the user how long the program really waited (the reply
// timeout and the probe's connect timeout together), in whole seconds, and
// nothing else: the statement is no text for a user.
void expectNoAnswerMessage(const QString& message, qint64 waitedMs)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral(
        "^Lost connection to the database server\\.\nThe server did not answer within (\\d+) seconds\\.$")).match(message);
    ASSERT_TRUE(m.hasMatch()) << message.toStdString();
    EXPECT_NEAR(m.captured(1).toInt(), waitedMs / 1000.0, 1.5) << message.toStdString();
}

} // namespace

TEST_F(PgLivenessTest, PostThroughAFrozenPathFailsWithinTheReplyTimeout)
{
    openFar([&] {
        farTable_ = table(QStringLiteral("Far"));
        farTable_->Edit();
        farTable_->FieldByName(QStringLiteral("Memo"))->SetAsString(QStringLiteral("never kept"));
        return true;
    });
    TTable* far = farTable_.get();
    QStringList traced;
    kest::setTraceHook([&traced](const QString& topic, const QString& message) { traced << topic + u'\t' + message; });
    relay_->freeze(kFreezeSeconds);
    QElapsedTimer clock;
    clock.start();
    try {
        far->Post();
        ADD_FAILURE() << "the post went through a frozen path after " << clock.elapsed() << " ms";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), errc::IOError);
        expectNoAnswerMessage(e.Message, clock.elapsed());
    }
    EXPECT_LT(clock.elapsed(), kFailBoundMs);
    kest::setTraceHook({});
    // The statement that got no answer is for whoever reads the trace.
    ASSERT_EQ(traced.size(), 1);
    EXPECT_TRUE(traced[0].startsWith(QLatin1String("No Answer\tUPDATE Req SET Memo"))) << traced[0].toStdString();
    EXPECT_EQ(far->State(), dsEdit);
    relay_->thaw();

    // The server never took the change, and the editor's lock is gone
    // with its session once the server hears of the closed link.
    EXPECT_EQ(storedMemo(), QStringLiteral("first"));
    auto mine = table(QStringLiteral("Mine"));
    QElapsedTimer wait;
    wait.start();
    while (engineCode([&] { mine->Edit(); }) == errc::RecordLocked && wait.elapsed() < 30000) {
        QThread::msleep(50);
    }
    EXPECT_EQ(mine->State(), dsEdit);
    mine->Cancel();

    // The next call connects anew through the thawed path. The far link
    // keeps its short timeouts, which a slow moment of a loaded machine may
    // trip on a live path: the edit is tried again, as its user would.
    far->Cancel();
    for (int attempt = 1;; ++attempt) {
        const int code = engineCode([&] {
            far->Refresh();
            far->Edit();
            far->FieldByName(QStringLiteral("Memo"))->SetAsString(QStringLiteral("second"));
            far->Post();
        });
        if (code == 0 || code != errc::IOError || attempt == kPrepareAttempts) {
            ASSERT_EQ(code, 0) << "after " << attempt << " tries";
            break;
        }
        if (far->State() != dsBrowse) {
            engineCode([&] { far->Cancel(); });
        }
    }
    EXPECT_EQ(storedMemo(), QStringLiteral("second"));
}

TEST_F(PgLivenessTest, QueryOnAFrozenPathFailsAndOnABusyServerIsWaitedFor)
{
    openFar();
    relay_->freeze(kFreezeSeconds);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(engineCode([&] { run(far_->connection(), QStringLiteral("SELECT count(*) FROM req")); }), errc::IOError);
    EXPECT_LT(clock.elapsed(), kFailBoundMs);
    relay_->thaw();

    // Twice the reply timeout and more of work on a live server: the probe
    // finds it busy each time, and the answer comes. The probe has the
    // connect timeout to get in and the reply timeout to answer. A server
    // sharing two busy cores with a whole test run once took more than ten
    // seconds to take a new connection, so the probe is given far more than
    // a live server ever needs: only a dead one would use it up.
    auto busy = database(QStringLiteral("Busy"), {QStringLiteral("REPLY TIMEOUT=8"), QStringLiteral("CONNECT TIMEOUT=120")});
    clock.restart();
    auto r = run(busy->connection(), QStringLiteral("SELECT 7 FROM pg_sleep(17)"));
    EXPECT_GE(clock.elapsed(), 17000);
    ASSERT_TRUE(r.row);
    EXPECT_EQ(r.stmt->int64(0), 7);
}

TEST_F(PgLivenessTest, LocksOfAProgramBehindAFrozenPathAreFreedWithinTheIdleLockTimeout)
{
    auto mine = table(QStringLiteral("Mine"));
    openFar([&] {
        farTable_ = table(QStringLiteral("Far"));
        farTable_->Edit();
        farTable_->FieldByName(QStringLiteral("Memo"))->SetAsString(QStringLiteral("never kept"));
        // Its lock is seen by the others; a far program silent for longer
        // than its idle lock timeout already lost it, and starts again.
        if (engineCode([&] { mine->Edit(); }) == errc::RecordLocked) {
            return true;
        }
        mine->Cancel();
        return false;
    });
    TTable* far = farTable_.get();

    relay_->freeze(kFreezeSeconds);
    QElapsedTimer clock;
    clock.start();
    while (engineCode([&] { mine->Edit(); }) == errc::RecordLocked && clock.elapsed() < 30000) {
        QThread::msleep(50);
    }
    ASSERT_EQ(mine->State(), dsEdit) << "the lock was still held after " << clock.elapsed() << " ms";
    EXPECT_LT(clock.elapsed(), kFreeBoundMs);
    mine->FieldByName(QStringLiteral("Memo"))->SetAsString(QStringLiteral("mine"));
    mine->Post();
    relay_->thaw();

    // The frozen program hears that its session ended; nothing of its edit is kept.
    EXPECT_EQ(engineCode([&] { far->Post(); }), errc::IOError);
    EXPECT_EQ(far->State(), dsEdit);
    far->Cancel();
    EXPECT_EQ(storedMemo(), QStringLiteral("mine"));
}

TEST_F(PgLivenessTest, LiveProgramKeepsItsLockPastTheIdleLockTimeoutAndLosesNothingWithoutLocks)
{
    // A live program speaks up every third of its idle lock timeout; the
    // timeout leaves a busy machine many seconds to deliver each word
    // (a machine whose two cores ran a whole test run twice over delayed
    // one by more than a second).
    const int idleLockSeconds = 9;
    auto live = database(QStringLiteral("Live"), {QStringLiteral("IDLE LOCK TIMEOUT=%1").arg(idleLockSeconds)});
    auto mine = table(QStringLiteral("Live"));
    auto theirs = database(QStringLiteral("Theirs"));
    auto other = table(QStringLiteral("Theirs"));
    mine->Edit();
    // The user edits for twice the idle lock timeout; the program idles in its event loop.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 2 * idleLockSeconds * 1000 + 500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        QThread::msleep(20);
    }
    EXPECT_EQ(engineCode([&] { other->Edit(); }), errc::RecordLocked);
    mine->FieldByName(QStringLiteral("Memo"))->SetAsString(QStringLiteral("kept"));
    mine->Post();
    EXPECT_EQ(storedMemo(), QStringLiteral("kept"));

    // Without record locks the server waits on a silent program as long as it takes.
    QThread::msleep((idleLockSeconds + 1) * 1000);
    mine->Refresh();
    EXPECT_EQ(mine->FieldByName(QStringLiteral("Memo"))->AsString(), QStringLiteral("kept"));
}
