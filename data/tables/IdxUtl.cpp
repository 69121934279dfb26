/*
 * Tells whether the indexes of one SQLite table are present and agree with its rows. The table
 * comes either from a path, which is checked at once, or from a table object, which is checked
 * only when CheckIndexes runs; setting one drops the other. CheckIndexes then combines the
 * engine's index catalogue with SQLite's integrity check and reports each index through the
 * callback.
 */
#include "IdxUtl.h"

#include "platform/db/DBErrors.h"
#include "platform/db/Driver.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString DatabaseFile = QStringLiteral("kestdata.sqlite");

[[noreturn]] void tableNotFound()
{
    throw ETUtilityError(kest::tutil::TableNotFound, QStringLiteral("Table not found."));
}

// Ignores case on both sides and counts tables only, so a view of that name is not found.
bool tableExists(const QString& databaseName, const QString& table)
{
    TQuery q;
    q.SetDatabaseName(databaseName);
    q.SetSQL(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(:T)"));
    q.ParamByName(QStringLiteral("T")).SetValue(table);
    q.Open();
    return q.Fields(0)->AsInteger() > 0;
}

} // namespace

void TIdxUtl::SetTableName(const QString& Path)
{
    // Everything is cleared first and filled in again only after the checks, so a failed call
    // leaves no table selected instead of the previous one.
    table_ = nullptr;
    tableName_.clear();
    directory_.clear();
    name_.clear();
    if (Path.trimmed().isEmpty()) {
        throw ETUtilityError(kest::tutil::InvalidParameters, QStringLiteral("Invalid TUVerify parameters"));
    }
    QString path = Path;
    // "/srv/data\Log.DB" becomes directory "/srv/data" and name "Log", and TableName then gives
    // "/srv/data/Log".
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(path);
    QString name = info.fileName();
    // Only the file's own extension goes; dots in the directory stay.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        name.truncate(dot);
    }
    const QString directory = info.absolutePath();
    // Checked before any database is opened: opening one would create its file.
    // Table names reach SQL text in the integrity check; only plain identifiers do.
    if (!kest::db::isPlainIdentifier(name) || !QFileInfo(QDir(directory).filePath(DatabaseFile)).isFile()
        || !tableExists(directory, name)) {
        tableNotFound();
    }
    directory_ = directory;
    name_ = name;
    tableName_ = directory + QLatin1Char('/') + name;
}

// Raises nothing itself: a null table or a name that is no plain identifier leaves name_ empty,
// which CheckIndexes refuses with InvalidParameters. The name is copied here, while the database
// name is asked of the table object at each use.
void TIdxUtl::SetTable(TTable* Table)
{
    table_ = Table;
    tableName_.clear();
    directory_.clear();
    name_.clear();
    if (Table && kest::db::isPlainIdentifier(Table->TableName())) {
        name_ = Table->TableName();
        const qsizetype dot = name_.lastIndexOf(QLatin1Char('.'));
        if (dot > 0) {
            name_.truncate(dot);
        }
    }
}

QString TIdxUtl::databaseName() const
{
    return table_ ? table_->DatabaseName() : directory_;
}

bool TIdxUtl::CheckIndexes()
{
    if (name_.isEmpty() || !kest::db::isPlainIdentifier(name_)) {
        throw ETUtilityError(kest::tutil::InvalidParameters, QStringLiteral("Invalid TUVerify parameters"));
    }
    // Needed even after SetTableName: SetTable makes no such check, and the table may have been
    // dropped since.
    if (!tableExists(databaseName(), name_)) {
        tableNotFound();
    }
    // The engine keeps each declared index in its catalogue together with
    // the name of the index in the file; an index whose file index is
    // missing, or which the integrity check names, is out of date.
    struct Index {
        QString name;
        // The name SQLite's messages use, which ties a message to its catalogue entry.
        QString physical;
        bool upToDate = true;
    };
    QList<Index> indexes;
    {
        TQuery q;
        q.SetDatabaseName(databaseName());
        // The subquery counts 0 for an index the file lacks, which makes it out of date before the
        // integrity check runs. The position order is also the order of the callbacks.
        q.SetSQL(QStringLiteral(
            "SELECT k.index_name, k.physical, "
            "(SELECT count(*) FROM sqlite_master m WHERE m.type = 'index' AND m.name = k.physical) "
            "FROM kest_indexes k WHERE lower(k.table_name) = lower(:T) ORDER BY k.position"));
        q.ParamByName(QStringLiteral("T")).SetValue(name_);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            indexes.append({q.Fields(0)->AsString(), q.Fields(1)->AsString(), q.Fields(2)->AsInteger() > 0});
        }
    }
    {
        TQuery q;
        q.SetDatabaseName(databaseName());
        q.SetSQL(QStringLiteral("PRAGMA integrity_check(%1)").arg(name_));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const QString message = q.Fields(0)->AsString();
            if (message == QLatin1String("ok")) {
                continue;
            }
            bool named = false;
            for (Index& index : indexes) {
                // "row 3 missing from index Log_A" marks Log_A; the word boundary keeps a message
                // about Log_A2 from marking it too.
                const QRegularExpression re(QStringLiteral("\\bindex %1\\b").arg(QRegularExpression::escape(index.physical)));
                if (re.match(message).hasMatch()) {
                    index.upToDate = false;
                    named = true;
                }
            }
            // Raised before the reporting loop, so the callback has not run for any index when
            // this happens.
            if (!named) {
                throw EDBEngineError(kest::db::errc::CorruptFile,
                                     QStringLiteral("Table %1 is damaged: %2").arg(name_, message));
            }
        }
    }
    // A table without catalogued indexes gives true. The loop goes on after the first bad index so
    // that the callback hears of each one.
    bool result = true;
    for (const Index& index : indexes) {
        result = result && index.upToDate;
        if (onInfoIdxCheck) {
            onInfoIdxCheck(this, index.name.isEmpty() ? QStringLiteral("Primary") : index.name, index.upToDate);
        }
    }
    return result;
}
