// Integrity check on files damaged on purpose, told apart by level, and the
// index rebuild that repairs the index-only case.

#include "tests/support/ScratchDatabase.h"

#include "platform/db/SqliteConnection.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

using namespace kest::test;
using namespace kest::db;

namespace {

// Runs SQL on the file behind the engine's back; false on any error.
bool rawExec(const QString& file, const QStringList& statements)
{
    sqlite3* db = nullptr;
    // Once one step fails, the && skips the remaining statements, but the handle is still closed
    // below.
    bool ok = sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK;
    for (const QString& s : statements) {
        ok = ok && sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close(db);
    return ok;
}

class Maintenance : public ScratchDatabase {
protected:
    Maintenance()
    {
        createTable("Dmg", {{"A", ftInteger}, {"B", ftString, 20}}, {{"ByA", "A", {}}});
        QList<QVariantList> rows;
        // A runs from 0 to 199, so the 999 added later matches no existing row.
        for (int i = 0; i < 200; ++i) {
            rows.append({i, QString("row %1").arg(i)});
        }
        fill("Dmg", rows);
        file_ = QDir(folder_.path()).filePath("kestdata.sqlite");
    }
    // The reference cast throws std::bad_cast if the connection is of another type, so a test
    // stops there.
    SqliteConnection& sqlite() { return dynamic_cast<SqliteConnection&>(db_->connection()); }
    // Adds a row the index never hears of: its entry in sqlite_master is
    // taken away while the row goes in, then put back.
    void dropAnIndexEntry()
    {
        db_->Close();
        // SQLite reads the schema when a connection first needs it, so this connection still knows
        // the index after the DELETE. The INSERT therefore waits for the next rawExec, whose new
        // connection finds no index to maintain.
        ASSERT_TRUE(rawExec(file_, {"CREATE TABLE keep AS SELECT * FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Dmg'",
                                    "PRAGMA writable_schema = ON",
                                    "DELETE FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Dmg'"}));
        // writable_schema holds per connection and must be set again. The restored row carries the
        // old rootpage, so ByA points to its former tree with 200 entries while the table has 201
        // rows.
        ASSERT_TRUE(rawExec(file_, {"INSERT INTO Dmg (A, B) VALUES (999, 'unindexed')",
                                    "PRAGMA writable_schema = ON",
                                    "INSERT INTO sqlite_master SELECT * FROM keep",
                                    "PRAGMA writable_schema = OFF"}));
        ASSERT_TRUE(rawExec(file_, {"DROP TABLE keep"}));
        db_->Open();
    }
    QString file_;
};

TEST_F(Maintenance, CleanTableReportsNoDamage)
{
    const auto report = sqlite().checkTable("Dmg");
    EXPECT_EQ(report.damage, SqliteConnection::Damage::None);
    EXPECT_TRUE(report.problems.isEmpty());
}

TEST_F(Maintenance, MissingIndexEntryIsIndexOnlyAndRebuildRepairsIt)
{
    dropAnIndexEntry();
    auto report = sqlite().checkTable("Dmg");
    EXPECT_EQ(report.damage, SqliteConnection::Damage::IndexesOnly) << report.problems.join("; ").toStdString();
    ASSERT_FALSE(report.problems.isEmpty());

    sqlite().rebuildIndexes("Dmg");
    report = sqlite().checkTable("Dmg");
    EXPECT_EQ(report.damage, SqliteConnection::Damage::None) << report.problems.join("; ").toStdString();
    TTable& t = open("Dmg", "ByA");
    // The search goes through ByA, so finding 999 shows that the rebuild indexed the row that was
    // missing.
    EXPECT_TRUE(t.FindKey({999}));
}

TEST_F(Maintenance, OverwrittenDataPageIsDataDamage)
{
    auto r = run(db_->connection(), "SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = 'Dmg'");
    ASSERT_TRUE(r.row);
    const qint64 root = r.stmt->int64(0);
    // The statement is released before the database is closed below, as is the next one.
    r.stmt.reset();
    auto ps = run(db_->connection(), "PRAGMA page_size");
    ASSERT_TRUE(ps.row);
    const qint64 pageSize = ps.stmt->int64(0);
    ps.stmt.reset();
    db_->Close();

    QFile f(file_);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // SQLite numbers pages from 1: with root 2 and 4096-byte pages the write starts at 4096 + 8 =
    // 4104. The first 8 header bytes, with page type and cell count, stay; the length of pageSize
    // - 8 ends the damage at this page's edge.
    ASSERT_TRUE(f.seek((root - 1) * pageSize + 8));
    f.write(QByteArray(int(pageSize) - 8, '\x5a'));
    f.close();

    db_->Open();
    const auto report = sqlite().checkTable("Dmg");
    EXPECT_EQ(report.damage, SqliteConnection::Damage::Data) << report.problems.join("; ").toStdString();
}

} // namespace
