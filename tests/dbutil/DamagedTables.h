#pragma once
// Tables damaged on purpose, behind the engine's back, for the check and
// repair tests. The database must be closed while a helper runs.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <sqlite3.h>

namespace kest::test {

// Runs SQL on the file directly; false on any error.
inline bool rawExec(const QString& file, const QStringList& statements)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK;
    for (const QString& s : statements) {
        ok = ok && sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close(db);
    return ok;
}

// The first value of a query on the file, as text ("" on any error).
inline QString rawValue(const QString& file, const QString& sql)
{
    sqlite3* db = nullptr;
    QString out;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// Adds a row that the table's indexes never hear of.
inline bool addUnindexedRow(const QString& file, const QString& table, const QString& insert)
{
    const QString where = QStringLiteral(" WHERE type = 'index' AND tbl_name = '%1' AND sql IS NOT NULL").arg(table);
    return rawExec(file, {"CREATE TABLE keep AS SELECT * FROM sqlite_master" + where, "PRAGMA writable_schema = ON",
                          "DELETE FROM sqlite_master" + where})
        && rawExec(file, {insert, "PRAGMA writable_schema = ON", "INSERT INTO sqlite_master SELECT * FROM keep",
                          "PRAGMA writable_schema = OFF"})
        && rawExec(file, {"DROP TABLE keep"});
}

// Adds a row whose key the table's unique index already holds: the index
// is taken for a plain one while the row goes in.
inline bool addDuplicateRow(const QString& file, const QString& table, const QString& insert)
{
    const QString index = rawValue(file, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = '%1'"
                                                        " AND sql LIKE 'CREATE UNIQUE INDEX%'").arg(table));
    if (index.isEmpty()) {
        return false;
    }
    const QString where = QStringLiteral(" WHERE type = 'index' AND name = '%1'").arg(index);
    return rawExec(file, {"PRAGMA writable_schema = ON",
                          "UPDATE sqlite_master SET sql = replace(sql, 'CREATE UNIQUE INDEX', 'CREATE INDEX')" + where})
        && rawExec(file, {insert})
        && rawExec(file, {"PRAGMA writable_schema = ON",
                          "UPDATE sqlite_master SET sql = replace(sql, 'CREATE INDEX', 'CREATE UNIQUE INDEX')" + where});
}

// Overwrites the table's first data page with rubbish.
inline bool overwriteDataPage(const QString& file, const QString& table)
{
    const qint64 root = rawValue(file, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = '%1'").arg(table)).toLongLong();
    const qint64 pageSize = rawValue(file, QStringLiteral("PRAGMA page_size")).toLongLong();
    if (root <= 0 || pageSize <= 0 || !rawExec(file, {"PRAGMA wal_checkpoint(TRUNCATE)"})) {
        return false;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite) || !f.seek((root - 1) * pageSize + 8)) {
        return false;
    }
    return f.write(QByteArray(int(pageSize) - 8, '\x5a')) == pageSize - 8;
}

} // namespace kest::test
