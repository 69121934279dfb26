// Inserts N records into the table "Numbered", each numbered by
// TQuorUniqueID: the other side of the concurrent-numbering test. The
// database is a directory ("sqlite") or a PostgreSQL schema ("pg", with
// SQL mode on as the client would have it). Exit code 0 when every record
// was posted.

#include "data/tables/QuorUniqueID.h"
#include "data/settings/StartupGlobals.h"
#include "platform/pg/PgDriver.h"

#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: kest_numbering_peer sqlite|pg directory|parameters who count\n");
        return 2;
    }
    const bool pg = qstrcmp(argv[1], "pg") == 0;
    const QString where = QString::fromLocal8Bit(argv[2]);
    const QString who = QString::fromLocal8Bit(argv[3]);
    const int count = QString::fromLocal8Bit(argv[4]).toInt();
    try {
        TDatabase db;
        db.SetDatabaseName(QStringLiteral("Work"));
        if (pg) {
            kest::db::pg::registerDriver();
            programState().SQLMode = true;
            db.SetDriverName(QStringLiteral("POSTGRESQL"));
            // The database's parameters, one "NAME=value" per line.
            db.Params() = where.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        } else {
            db.SetDirectory(where);
        }
        db.Open();
        TTable t;
        t.SetDatabaseName(QStringLiteral("Work"));
        t.SetTableName(QStringLiteral("Numbered"));
        TQuorUniqueID id;
        id.IDFieldName = QStringLiteral("ID");
        id.SetDataset(&t);
        t.Open();
        for (int i = 0; i < count; ++i) {
            t.Insert();
            t.FieldByName(QStringLiteral("Who"))->SetAsString(who);
            try {
                t.Post();
            } catch (const EDBEngineError& e) {
                std::fprintf(stderr, "record %d, number %d: %s\n", i, id.NextID(), qPrintable(e.NativeMessage));
                throw;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
