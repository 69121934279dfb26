// Bumps the revision stamps of the names <prefix>0 .. <prefix>N-1 once
// each, with a clock that stands still: one side of the concurrent-bump
// test. Opens the database first (a directory or a PostgreSQL schema, see
// CacheDatabase.h), then waits for the agreed start time so that both
// programs race for the same names. With "transaction" each bump runs in a
// transaction of its own, as a save that stamps the table it changed does.

#include "CacheDatabase.h"

#include "data/tables/QuorRevisions.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Database.h"
#include "platform/db/TransactionGuard.h"
#include "platform/pg/PgDriver.h"
#include "platform/sys/Seams.h"

#include <QDateTime>
#include <QString>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr,
                     "usage: kest_stamp_bumper database-location prefix count iso-time start-epoch-ms [transaction]\n");
        return 2;
    }
    const bool inTransaction = argc == 7 && QString::fromLocal8Bit(argv[6]) == QLatin1String("transaction");
    const QDateTime fixed = QDateTime::fromString(QString::fromLocal8Bit(argv[4]), Qt::ISODateWithMs);
    kest::setClock([fixed] { return fixed; });
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    const int count = QString::fromLocal8Bit(argv[3]).toInt();
    const qint64 start = QString::fromLocal8Bit(argv[5]).toLongLong();
    try {
        kest::db::pg::registerDriver();
        TDatabase database;
        kest::test::openCacheDatabase(database, QStringLiteral("Stamps"), QString::fromLocal8Bit(argv[1]));
        TQuorRevisions revisions;
        revisions.SetDatabaseName(QStringLiteral("Stamps"));
        const qint64 wait = start - QDateTime::currentMSecsSinceEpoch();
        if (wait > 0) {
            QThread::msleep(quint64(wait));
        }
        for (int i = 0; i < count; ++i) {
            if (!inTransaction) {
                revisions.BumpRevision(prefix + QString::number(i));
                continue;
            }
            kest::db::TransactionGuard transaction(database);
            revisions.BumpRevision(prefix + QString::number(i));
            transaction.commit();
        }
    } catch (const EDBEngineError& e) {
        std::fprintf(stderr, "%s (%d: %s)\n", e.what(), e.NativeError, qPrintable(e.NativeMessage));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
