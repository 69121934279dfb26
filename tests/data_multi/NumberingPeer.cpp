// Inserts N records into the table "Numbered" of the database in a
// directory, each numbered by TQuorUniqueID: the other side of the
// concurrent-numbering test. Exit code 0 when every record was posted.

#include "data/QuorUniqueID.h"

#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: kest_numbering_peer directory who count\n");
        return 2;
    }
    const QString who = QString::fromLocal8Bit(argv[2]);
    const int count = QString::fromLocal8Bit(argv[3]).toInt();
    try {
        TDatabase db;
        db.SetDatabaseName(QStringLiteral("Work"));
        db.SetDirectory(QString::fromLocal8Bit(argv[1]));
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
