// Saves work requests the way another user's program does: each save
// changes the record and appends its change row (stamp = highest + 1) in
// one transaction. The other side of the change-polling test. Exit code 0
// when every save committed.

#include "platform/db/Database.h"
#include "platform/db/TransactionGuard.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: kest_change_peer directory id...\n");
        return 2;
    }
    try {
        TDatabase db;
        db.SetDatabaseName(QStringLiteral("Work"));
        db.SetDirectory(QString::fromLocal8Bit(argv[1]));
        db.Open();
        TQuery q;
        q.SetDatabaseName(QStringLiteral("Work"));
        for (int i = 2; i < argc; ++i) {
            const int id = QString::fromLocal8Bit(argv[i]).toInt();
            kest::db::TransactionGuard guard(db);
            q.SetSQL(QStringLiteral("update Items set Qty = Qty + 1 where ID = :id"));
            q.ParamByName(QStringLiteral("id")).SetValue(id);
            q.ExecSQL();
            q.SetSQL(QStringLiteral("insert into Chg (ID, Stamp) select :id, coalesce(max(Stamp), 0) + 1 from Chg"));
            q.ParamByName(QStringLiteral("id")).SetValue(id);
            q.ExecSQL();
            guard.commit();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
