// PgConnection: the structure version: changes of tables and indexes,
// made here or heard of from other programs through the server's
// notifications or its catalogue.
#include "PgConnection.h"

#include "platform/db/DBErrors.h"

#include <libpq-fe.h>

namespace kest::db {

qint64 PgConnection::schemaVersion()
{
    // Every change of structure writes the relation's catalogue row (new
    // table, new or dropped index, added column, rename), and each write
    // carries its transaction number: their sum and count change with it.
    // The schema is looked up once, not for every catalogue row the scan meets.
    auto r = run(*this, QStringLiteral("SELECT count(*) * 1000003 + coalesce(sum(xmin::text::bigint), 0) FROM pg_class "
                                       "WHERE relnamespace = (SELECT current_schema()::regnamespace)"));
    const qint64 mark = r.row ? r.stmt->int64(0) : 0;
    catalogueRead_.start();
    if (mark != catalogueMark_) {
        catalogueMark_ = mark;
        ++structure_;
    }
    return structure_;
}

qint64 PgConnection::heardSchemaVersion()
{
    // Every program of the system that changes structure notifies the
    // others when its change commits, and the server hands the notice to
    // each of them before it answers anything that began after that commit.
    // Outside a transaction the notices heard so far serve: no trip. Inside
    // one the server holds them back until it ends; the catalogue is read.
    // A change made with other tools sends no notice: the catalogue is read
    // again when it was last read a while ago.
    constexpr qint64 kCatalogueRereadMs = 2000;
    if (PQtransactionStatus(conn_) == PQTRANS_IDLE && lead_.isEmpty() && !broken_ && catalogueRead_.isValid()
        && catalogueRead_.elapsed() < kCatalogueRereadMs) {
        takeNotices();
        return structure_;
    }
    return schemaVersion();
}

void PgConnection::structureChanged()
{
    // Every connected program hears of it when the change commits; a
    // rolled-back one tells nobody.
    ++structure_;
    structureInTransaction_ = structureInTransaction_ || inTransaction();
    try {
        simple("SELECT pg_notify('kest_structure', current_schema())");
    } catch (const EDBEngineError&) {
        // Inside a transaction the lost link took the change with it. A
        // change made on its own stood, and the others hear of it only
        // when they next read the catalogue itself: the notice cannot
        // travel in the change's own statement, since some structure
        // statements refuse to run in a transaction.
    }
}

bool PgConnection::structureChangedSince(qint64 version)
{
    if (PQtransactionStatus(conn_) == PQTRANS_IDLE && lead_.isEmpty()) {
        takeNotices();
    }
    return structure_ != version;
}

void PgConnection::takeNotices()
{
    if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK || PQconsumeInput(conn_) == 0) {
        return;
    }
    // The notices name the schema whose structure changed: programs of
    // other databases kept on the same server are not this one's concern.
    QList<QByteArray> schemas;
    while (PGnotify* n = PQnotifies(conn_)) {
        schemas.append(QByteArray(n->extra));
        PQfreemem(n);
    }
    if (!schemas.isEmpty() && schemas.contains(currentSchema().toUtf8())) {
        ++structure_;
    }
}

} // namespace kest::db
