// Placeholder translation and CREATE TABLE reading: pure text, no server.

#include "platform/pg/PgSql.h"

#include <gtest/gtest.h>

using namespace kest::db::pg;

// The number counts placeholders, not question marks: "SELECT '?', ? FROM t" yields $1 and a count
// of 1.
TEST(PgSql, PlaceholdersBecomeNumberedOnlyOutsideLiteralsAndComments)
{
    struct Case {
        const char* name;
        const char* sql;
        const char* expected;
        int count;
    };
    // A doubled quote stays inside its literal, a line comment ends at the newline so the next ?
    // becomes $2, and an unterminated literal runs to the end of the text without an error.
    const Case cases[] = {
        {"plain", "SELECT a FROM t WHERE a = ? AND b > ?", "SELECT a FROM t WHERE a = $1 AND b > $2", 2},
        {"in literal", "SELECT '?', ? FROM t", "SELECT '?', $1 FROM t", 1},
        {"doubled quote", "SELECT 'it''s ?', ?", "SELECT 'it''s ?', $1", 1},
        {"quoted name", "SELECT \"a?\" FROM t WHERE x = ?", "SELECT \"a?\" FROM t WHERE x = $1", 1},
        {"line comment", "SELECT ? -- why?\n, ?", "SELECT $1 -- why?\n, $2", 2},
        {"block comment", "SELECT /* ? */ ?", "SELECT /* ? */ $1", 1},
        {"unterminated literal", "SELECT '?", "SELECT '?", 0},
        {"none", "SELECT 1", "SELECT 1", 0},
    };
    for (const Case& c : cases) {
        // No case expects -1, so a count left unwritten fails even where 0 is expected.
        int n = -1;
        EXPECT_EQ(positional(QString::fromUtf8(c.sql), &n), QString::fromUtf8(c.expected)) << c.name;
        EXPECT_EQ(n, c.count) << c.name;
    }
}

TEST(PgSql, CreateTableIsReadIntoNamesAndTypes)
{
    CreateTable t;
    ASSERT_TRUE(parseCreateTable(QStringLiteral("CREATE TABLE People (ID_ INTEGER NOT NULL, Name VARCHAR(20), "
                                                "Cost NUMERIC(32, 2), Notes kest_memo_240, PRIMARY KEY (ID_, Name))"),
                                 &t));
    EXPECT_EQ(t.table, QStringLiteral("People"));
    EXPECT_FALSE(t.ifNotExists);
    // The commas inside NUMERIC(32, 2) split nothing and the PRIMARY KEY clause is no column. A
    // wrong size stops the test before the indexing below.
    ASSERT_EQ(t.columns.size(), 4);
    EXPECT_EQ(t.columns[0].name, QStringLiteral("ID_"));
    EXPECT_EQ(t.columns[0].type, QStringLiteral("INTEGER"));
    EXPECT_EQ(t.columns[1].type, QStringLiteral("VARCHAR(20)"));
    EXPECT_EQ(t.columns[2].type, QStringLiteral("NUMERIC(32, 2)"));
    EXPECT_EQ(t.columns[3].type, QStringLiteral("kest_memo_240"));

    // Reusing t shows that a second parse replaces the earlier name and flag; keywords match in
    // lower case too.
    ASSERT_TRUE(parseCreateTable(QStringLiteral("create table if not exists kest_x (a TEXT COLLATE nocase NOT NULL)"), &t));
    EXPECT_TRUE(t.ifNotExists);
    EXPECT_EQ(t.table, QStringLiteral("kest_x"));

    // Without a column list, even a CREATE TABLE is refused.
    EXPECT_FALSE(parseCreateTable(QStringLiteral("CREATE INDEX kx1 ON t (a)"), &t));
    EXPECT_FALSE(parseCreateTable(QStringLiteral("CREATE TABLE t AS SELECT 1"), &t));
}
