// Bumps the revision stamps of the names <prefix>0 .. <prefix>N-1 once
// each, with a clock that stands still: one side of the concurrent-bump
// test. Opens the database first, then waits for the agreed start time so
// that both programs race for the same names.

#include "data/tables/QuorRevisions.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Database.h"
#include "platform/sys/Seams.h"

#include <QDateTime>
#include <QString>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: kest_stamp_bumper database-dir prefix count iso-time start-epoch-ms\n");
        return 2;
    }
    const QDateTime fixed = QDateTime::fromString(QString::fromLocal8Bit(argv[4]), Qt::ISODateWithMs);
    kest::setClock([fixed] { return fixed; });
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    const int count = QString::fromLocal8Bit(argv[3]).toInt();
    const qint64 start = QString::fromLocal8Bit(argv[5]).toLongLong();
    try {
        TDatabase database;
        database.SetDatabaseName(QStringLiteral("Stamps"));
        database.SetDirectory(QString::fromLocal8Bit(argv[1]));
        database.Open();
        TQuorRevisions revisions;
        revisions.SetDatabaseName(QStringLiteral("Stamps"));
        const qint64 wait = start - QDateTime::currentMSecsSinceEpoch();
        if (wait > 0) {
            QThread::msleep(quint64(wait));
        }
        for (int i = 0; i < count; ++i) {
            revisions.BumpRevision(prefix + QString::number(i));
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
