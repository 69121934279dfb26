// The server's failures arrive as the engine's codes, with what they name.

#include "PgFixture.h"

using namespace kest::db;
using kest::test::PgFixture;

class PgErrorsTest : public PgFixture {};

TEST_F(PgErrorsTest, ServerFailuresBecomeEngineCodes)
{
    c_->exec(QStringLiteral("CREATE TABLE Codes (Code VARCHAR(10), Part INTEGER, Extra INTEGER)"));
    // The nocase collation makes abc and ABC the same key, so the first case below collides with
    // the row inserted next.
    c_->exec(QStringLiteral("CREATE UNIQUE INDEX kx7 ON Codes (Code COLLATE nocase, Part)"));
    run(*c_, QStringLiteral("INSERT INTO Codes (Code, Part) VALUES (?, ?)"), {QStringLiteral("abc"), 1});
    struct Case {
        const char* name;
        QString sql;
        QVariantList values;
        int code;
    };
    const Case cases[] = {
        {"same key in other case", QStringLiteral("INSERT INTO Codes (Code, Part) VALUES (?, ?)"), {QStringLiteral("ABC"), 1},
         errc::KeyViolation},
        {"missing table", QStringLiteral("SELECT * FROM NoSuchTable"), {}, errc::TableNotFound},
        {"missing column", QStringLiteral("SELECT NoSuchField FROM Codes"), {}, errc::FieldNotFound},
        {"table made twice", QStringLiteral("CREATE TABLE Codes (a INTEGER)"), {}, errc::TableExists},
        {"syntax", QStringLiteral("SELEC 1"), {}, errc::EngineError},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kest::test::engineCode([&] {
                      // Both ways to the server are covered: exec for plain text, run for a
                      // statement with values.
                      if (c.values.isEmpty()) {
                          c_->exec(c.sql);
                      } else {
                          run(*c_, c.sql, c.values);
                      }
                  }),
                  c.code)
            << c.name;
    }
}

TEST_F(PgErrorsTest, KeyViolationNamesTheIndexAndItsColumns)
{
    c_->exec(QStringLiteral("CREATE TABLE Pairs (Code VARCHAR(10), Part INTEGER)"));
    c_->exec(QStringLiteral("CREATE UNIQUE INDEX kx3 ON Pairs (Code COLLATE nocase, Part)"));
    const QString insert = QStringLiteral("INSERT INTO Pairs (Code, Part) VALUES (?, ?)");
    // The value has a comma and a blank in it, as a list of column names would, so reading the
    // columns must not be confused by the value.
    run(*c_, insert, {QStringLiteral("a, b"), 1});
    try {
        run(*c_, insert, {QStringLiteral("A, B"), 1});
        FAIL() << "duplicate key accepted";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), errc::KeyViolation);
        EXPECT_TRUE(e.Message.contains(QLatin1String("Index: kx3"))) << e.what();
        // The columns are read from the server's own text in NativeMessage. They come in lower
        // case because PostgreSQL folds unquoted names.
        EXPECT_EQ(c_->keyViolationColumns(e.NativeMessage), (QStringList{QStringLiteral("code"), QStringLiteral("part")}));
    }
}

TEST_F(PgErrorsTest, RowLockHeldByAnotherClientIsRecordLocked)
{
    c_->exec(QStringLiteral("CREATE TABLE Held (Code INTEGER)"));
    run(*c_, QStringLiteral("INSERT INTO Held VALUES (?)"), {1});
    auto other = connect();
    // A row lock lasts until its transaction ends. Without BEGIN it would be gone as soon as the
    // SELECT finished.
    other->exec(QStringLiteral("BEGIN"));
    run(*other, QStringLiteral("SELECT Code FROM Held FOR UPDATE"));
    // NOWAIT makes the server refuse at once. Without it this statement would wait for a lock that
    // only the ROLLBACK below, on this same thread, releases.
    EXPECT_EQ(kest::test::engineCode([&] { run(*c_, QStringLiteral("SELECT Code FROM Held FOR UPDATE NOWAIT")); }), errc::RecordLocked);
    other->exec(QStringLiteral("ROLLBACK"));
    // The rollback freed the row, so the same statement now succeeds and engineCode returns 0.
    EXPECT_EQ(kest::test::engineCode([&] { run(*c_, QStringLiteral("SELECT Code FROM Held FOR UPDATE NOWAIT")); }), 0);
}
