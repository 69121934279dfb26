// The connection and statement contract the engine's cursors rely on, and
// the dialect choices of the driver's behaviour description, on a real server.

#include "PgFixture.h"
#include "platform/db/Catalogue.h"

#include <pwd.h>
#include <unistd.h>

using namespace kest::db;
using kest::test::PgFixture;
using kest::test::engineCode;

namespace {

class PgStatementTest : public PgFixture {
protected:
    void SetUp() override
    {
        PgFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        TFieldDefs fields;
        fields.Add(QStringLiteral("Code"), ftString, 40);
        fields.Add(QStringLiteral("Qty"), ftInteger);
        Catalogue(*c_).createTable(QStringLiteral("Items"), fields, TIndexDefs());
    }
    void insert(const QVariant& code, const QVariant& qty)
    {
        run(*c_, QStringLiteral("INSERT INTO Items (Code, Qty) VALUES (?, ?)"), {code, qty});
    }
};

} // namespace

TEST_F(PgStatementTest, BehaviourFieldsMeanWhatTheSharedSqlExpects)
{
    const DriverBehaviour& b = c_->behaviour();
    insert(QStringLiteral("b"), 2);
    insert(QStringLiteral("A"), QVariant());
    insert(QStringLiteral("a"), 1);
    struct Case {
        const char* name;
        QString sql;
        QVariant expected;
        QVariantList binds = {};
    };
    const Case cases[] = {
        {"null-safe equal holds between nulls", QStringLiteral("SELECT NULL::int %1 NULL::int").arg(b.nullSafeEqual), true},
        {"null-safe equal fails between null and value", QStringLiteral("SELECT 1 %1 NULL::int").arg(b.nullSafeEqual), false},
        {"case-insensitive equality", QStringLiteral("SELECT 'ABC'%1 = 'abc'").arg(b.caseInsensitiveSuffix), true},
        {"case-insensitive order", QStringLiteral("SELECT 'b'%1 > 'A'").arg(b.caseInsensitiveSuffix), true},
        {"nulls first ascending",
         QStringLiteral("SELECT string_agg(coalesce(Qty::text, 'null'), ',' ORDER BY Qty%1) FROM Items").arg(b.ascendingNulls),
         QStringLiteral("null,1,2")},
        {"nulls last descending",
         QStringLiteral("SELECT string_agg(coalesce(Qty::text, 'null'), ',' ORDER BY Qty DESC%1) FROM Items").arg(b.descendingNulls),
         QStringLiteral("2,1,null")},
        {"rows counted by a case-insensitive key",
         QStringLiteral("SELECT count(*) FROM Items WHERE Code%1 = ?").arg(b.caseInsensitiveSuffix), 2, {QStringLiteral("A")}},
    };
    for (const Case& c : cases) {
        const QVariant got = scalar(c.sql, c.binds);
        EXPECT_EQ(got.toString(), c.expected.toString()) << c.name;
    }
}

TEST_F(PgStatementTest, RowIdentityIsStableAcrossUpdatesAndNamesTheInsertedRow)
{
    const QString id = c_->behaviour().rowIdColumn;
    insert(QStringLiteral("x"), 1);
    const qint64 first = c_->lastInsertRowId();
    insert(QStringLiteral("y"), 2);
    const qint64 second = c_->lastInsertRowId();
    EXPECT_NE(first, second);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Code FROM Items WHERE %1 = ?").arg(id), {second}).toString(), QStringLiteral("y"));

    run(*c_, QStringLiteral("UPDATE Items SET Qty = Qty + 10"));
    EXPECT_EQ(c_->changes(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Qty FROM Items WHERE %1 = ?").arg(id), {first}).toInt(), 11);
    // The identity column is the driver's own: not one of the table's fields.
    EXPECT_EQ(c_->readColumns(QStringLiteral("Items")).IndexOf(id), -1);
}

TEST_F(PgStatementTest, StatementsStepResetAndReadSideBySide)
{
    insert(QStringLiteral("a"), 1);
    insert(QStringLiteral("b"), 2);
    auto outer = c_->prepare(QStringLiteral("SELECT Code FROM Items ORDER BY Code"));
    auto inner = c_->prepare(QStringLiteral("SELECT Qty FROM Items WHERE Code = ?"));
    EXPECT_EQ(outer->columnCount(), 1);
    EXPECT_EQ(outer->columnName(0), QStringLiteral("Code"));   // declared case, not the server's folded name
    QStringList seen;
    while (outer->step()) {
        inner->bind(0, outer->value(0, ftString));
        ASSERT_TRUE(inner->step());
        seen.append(outer->value(0, ftString).toString() + QString::number(inner->int64(0)));
        EXPECT_FALSE(inner->step());
        inner->reset();
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("a1"), QStringLiteral("b2")}));
    EXPECT_FALSE(outer->step());

    // After reset the bindings are gone: the statement runs again with nulls.
    inner->bind(0, QStringLiteral("a"));
    ASSERT_TRUE(inner->step());
    inner->reset();
    EXPECT_FALSE(inner->step());
}

TEST_F(PgStatementTest, ValuesStayValuesWhateverTheyHold)
{
    const QString nasty = QStringLiteral("x'); DROP TABLE Items; --\\ ?");
    insert(nasty, 1);
    run(*c_, QStringLiteral("UPDATE Items SET Code = ? || Code WHERE Qty = ?"), {QStringLiteral("'"), 1});
    EXPECT_EQ(scalar(QStringLiteral("SELECT Code FROM Items")).toString(), QLatin1Char('\'') + nasty);
    EXPECT_EQ(c_->tableNames(), QStringList{QStringLiteral("Items")});
}

TEST_F(PgStatementTest, FailedStatementInATransactionCanBeRetried)
{
    c_->exec(QStringLiteral("CREATE UNIQUE INDEX kx_items ON Items (Code)"));
    c_->exec(QStringLiteral("BEGIN"));
    insert(QStringLiteral("a"), 1);
    EXPECT_EQ(engineCode([&] { insert(QStringLiteral("a"), 2); }), errc::KeyViolation);
    EXPECT_TRUE(c_->inTransaction());
    insert(QStringLiteral("b"), 2);
    c_->exec(QStringLiteral("COMMIT"));
    EXPECT_FALSE(c_->inTransaction());
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(Code, ',' ORDER BY Code) FROM Items")).toString(), QStringLiteral("a,b"));

    // A transaction the server has given up on (here through a failed
    // transaction command, which no savepoint guards) does not pass for committed.
    c_->exec(QStringLiteral("BEGIN"));
    insert(QStringLiteral("c"), 3);
    EXPECT_EQ(engineCode([&] { c_->exec(QStringLiteral("RELEASE SAVEPOINT no_such")); }), errc::EngineError);
    EXPECT_EQ(engineCode([&] { c_->exec(QStringLiteral("COMMIT")); }), errc::EngineError);
    EXPECT_FALSE(c_->inTransaction());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Items")).toInt(), 2);
}

TEST_F(PgStatementTest, SavepointOutsideATransactionBehavesAsOnTheOtherDriver)
{
    // Released: the writes stay, and the transaction it began is over.
    c_->exec(QStringLiteral("SAVEPOINT kest_sp"));
    EXPECT_TRUE(c_->inTransaction());
    insert(QStringLiteral("kept"), 1);
    c_->exec(QStringLiteral("RELEASE kest_sp"));
    EXPECT_FALSE(c_->inTransaction());

    // Rolled back to, then released: nothing stays.
    c_->exec(QStringLiteral("SAVEPOINT kest_sp"));
    insert(QStringLiteral("gone"), 2);
    c_->exec(QStringLiteral("SAVEPOINT kest_sp"));
    insert(QStringLiteral("gone2"), 3);
    c_->exec(QStringLiteral("RELEASE kest_sp"));
    EXPECT_TRUE(c_->inTransaction());
    c_->exec(QStringLiteral("ROLLBACK TO kest_sp"));
    c_->exec(QStringLiteral("RELEASE kest_sp"));
    EXPECT_FALSE(c_->inTransaction());

    // Rolled back to the first savepoint, written again, released: the
    // transaction goes on after the undoing, and only the later write stays.
    c_->exec(QStringLiteral("SAVEPOINT kest_sp"));
    insert(QStringLiteral("undone"), 4);
    c_->exec(QStringLiteral("ROLLBACK TO kest_sp"));
    EXPECT_TRUE(c_->inTransaction());
    insert(QStringLiteral("again"), 5);
    c_->exec(QStringLiteral("SAVEPOINT kest_sp"));
    insert(QStringLiteral("inner"), 6);
    c_->exec(QStringLiteral("ROLLBACK TO kest_sp"));
    c_->exec(QStringLiteral("RELEASE kest_sp"));
    EXPECT_TRUE(c_->inTransaction());
    c_->exec(QStringLiteral("RELEASE kest_sp"));
    EXPECT_FALSE(c_->inTransaction());

    // A second client sees only what was committed.
    auto other = connect();
    auto r = run(*other, QStringLiteral("SELECT string_agg(Code, ',' ORDER BY Code) FROM Items"));
    EXPECT_EQ(r.stmt->value(0, ftString).toString(), QStringLiteral("again,kept"));
}

TEST_F(PgStatementTest, TransactionBegunBySavepointReachesTheServerWithItsFirstStatement)
{
    auto other = connect();
    const QVariant pid = scalar(QStringLiteral("SELECT pg_backend_pid()"));
    const auto state = [&] {
        return run(*other, QStringLiteral("SELECT state FROM pg_stat_activity WHERE pid = ?::int"), {pid}).stmt->value(0, ftString).toString();
    };
    c_->exec(QStringLiteral("CREATE UNIQUE INDEX kx_items ON Items (Code)"));
    insert(QStringLiteral("a"), 1);

    // Begun and ended with nothing in it: the server never saw it.
    c_->exec(QStringLiteral("SAVEPOINT kest_sp"));
    EXPECT_TRUE(c_->inTransaction());
    EXPECT_EQ(state(), QStringLiteral("idle"));
    c_->exec(QStringLiteral("RELEASE kest_sp"));
    EXPECT_FALSE(c_->inTransaction());

    // The first statement fails: the transaction is open all the same and
    // unwinds as the engine's savepoint does it.
    c_->exec(QStringLiteral("SAVEPOINT kest_sp"));
    EXPECT_EQ(engineCode([&] { insert(QStringLiteral("a"), 2); }), errc::KeyViolation);
    EXPECT_TRUE(c_->inTransaction());
    EXPECT_EQ(state(), QStringLiteral("idle in transaction (aborted)"));
    c_->exec(QStringLiteral("ROLLBACK TO kest_sp"));
    c_->exec(QStringLiteral("RELEASE kest_sp"));
    EXPECT_FALSE(c_->inTransaction());

    // The link is cut before the first statement: that statement fails
    // clearly, the unwinding needs no server, and the next statement
    // connects anew with nothing half written.
    c_->exec(QStringLiteral("SAVEPOINT kest_sp"));
    run(*other, QStringLiteral("SELECT pg_terminate_backend(?::int, 120000)"), {pid});
    EXPECT_EQ(engineCode([&] { insert(QStringLiteral("lost"), 3); }), errc::IOError);
    c_->exec(QStringLiteral("ROLLBACK TO kest_sp"));
    c_->exec(QStringLiteral("RELEASE kest_sp"));
    EXPECT_FALSE(c_->inTransaction());
    c_->exec(QStringLiteral("SAVEPOINT kest_sp"));
    insert(QStringLiteral("b"), 4);
    c_->exec(QStringLiteral("RELEASE kest_sp"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(Code, ',' ORDER BY Code) FROM Items")).toString(), QStringLiteral("a,b"));
}

TEST_F(PgStatementTest, LostConnectionIsAClearErrorAndNothingHalfWrittenSurvives)
{
    auto killer = connect();
    const auto cut = [&] {
        const QVariant pid = scalar(QStringLiteral("SELECT pg_backend_pid()"));
        run(*killer, QStringLiteral("SELECT pg_terminate_backend(?::int, 120000)"), {pid});
    };

    // Outside a transaction: the failing statement says so, the next one connects anew.
    cut();
    EXPECT_EQ(engineCode([&] { insert(QStringLiteral("lost"), 1); }), errc::IOError);
    insert(QStringLiteral("after"), 2);

    // Inside one: everything up to the rollback fails, COMMIT included, and
    // the writes made before the cut are gone.
    c_->exec(QStringLiteral("BEGIN"));
    insert(QStringLiteral("half"), 3);
    cut();
    EXPECT_EQ(engineCode([&] { insert(QStringLiteral("more"), 4); }), errc::IOError);
    EXPECT_TRUE(c_->inTransaction());
    EXPECT_EQ(engineCode([&] { insert(QStringLiteral("more"), 4); }), errc::IOError);
    EXPECT_EQ(engineCode([&] { c_->exec(QStringLiteral("COMMIT")); }), errc::IOError);
    c_->exec(QStringLiteral("ROLLBACK"));
    EXPECT_FALSE(c_->inTransaction());
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(Code, ',') FROM Items")).toString(), QStringLiteral("after"));

    // The engine's own savepoint unwinding ends the transaction it began itself.
    c_->exec(QStringLiteral("SAVEPOINT kest_sp"));
    insert(QStringLiteral("half"), 5);
    cut();
    EXPECT_EQ(engineCode([&] { insert(QStringLiteral("more"), 6); }), errc::IOError);
    EXPECT_EQ(engineCode([&] { c_->exec(QStringLiteral("ROLLBACK TO kest_sp")); }), errc::IOError);
    EXPECT_EQ(engineCode([&] { c_->exec(QStringLiteral("RELEASE kest_sp")); }), errc::IOError);
    EXPECT_FALSE(c_->inTransaction());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Items")).toInt(), 1);
}

TEST_F(PgStatementTest, ConnectionCarriesTheLoginNameAsApplicationName)
{
    const QString app = scalar(QStringLiteral("SELECT application_name FROM pg_stat_activity WHERE pid = pg_backend_pid()")).toString();
    EXPECT_EQ(app, QString::fromLocal8Bit(getpwuid(geteuid())->pw_name));
}

TEST(PgConnect, UnreachableServerIsAClearEngineError)
{
    try {
        PgConnection c(QStringLiteral("host=127.0.0.1 port=1 dbname=none connect_timeout=2"));
        FAIL() << "connected to nothing";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), errc::FileNotFound);
        EXPECT_TRUE(e.Message.contains(QLatin1String("Cannot connect"))) << e.what();
    }
}
