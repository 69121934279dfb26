// Another program on the same database: the other side of the multi-user
// tests. It reports each step on stdout and takes orders on stdin.
//
//   A first argument "--network" makes the database count as being on a
//   network filesystem (a file keeping a write-ahead log is refused).
//
//   kest_db_peer edit <database dir> <table> <ID> [control dir]
//       edits the record with that ID, prints "editing", then obeys
//       "post <Qty>" (prints "posted") until stdin ends.
//   kest_db_peer update <database dir> <table> <ID> <Qty>
//       sets Qty of that record and exits.
//   kest_db_peer stress <database dir> <table> <tag> <count>
//       appends <count> records (Tag, N = 0.., Qty = 0) and edits each to
//       Qty = 1 right after; a busy database (also at opening) is waited out
//       as a user would, by trying again. Prints "progress <n>" every 50 records.
//   kest_db_peer session <database dir> <control dir> [table]
//       opens the database (and the table), prints "ready", waits for
//       stdin to end.
//   kest_db_peer read <database dir> <table>
//       prints "ready", then for each line on stdin reads the whole table
//       through a query and prints "<field>,<field>,... rows <count>".

#include "platform/db/DBErrors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/SqliteConnection.h"
#include "platform/db/Table.h"

#include <QString>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

namespace {

void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void openOn(TTable& t, const QString& dir, const QString& table, const QString& id)
{
    t.SetDatabaseName(dir);
    t.SetTableName(table);
    t.Open();
    if (!t.Locate(QStringLiteral("ID"), id.toInt(), {})) {
        throw EDatabaseError(QStringLiteral("no record %1").arg(id));
    }
}

// Runs op, trying again while the database is busy.
void retryBusy(const std::function<void()>& op)
{
    for (int attempt = 0;; ++attempt) {
        try {
            op();
            return;
        } catch (const EDBEngineError& e) {
            if (e.ErrorCode() != kest::db::errc::TableBusy || attempt == 100) {
                throw;
            }
        }
    }
}

int stress(const QStringList& a)
{
    TTable t;
    t.SetDatabaseName(a[1]);
    t.SetTableName(a[2]);
    retryBusy([&] { t.Open(); });
    const int count = a[4].toInt();
    for (int n = 0; n < count; ++n) {
        t.Append();
        t.FieldByName(QStringLiteral("Tag"))->SetAsString(a[3]);
        t.FieldByName(QStringLiteral("N"))->SetAsInteger(n);
        t.FieldByName(QStringLiteral("Qty"))->SetAsInteger(0);
        retryBusy([&] { t.Post(); });
        retryBusy([&] {
            t.Edit();
            t.FieldByName(QStringLiteral("Qty"))->SetAsInteger(1);
            t.Post();
        });
        if ((n + 1) % 50 == 0) {
            std::printf("progress %d\n", n + 1);
            std::fflush(stdout);
        }
    }
    return 0;
}

int run(const QStringList& a)
{
    if (a.size() == 5 && a[0] == QLatin1String("stress")) {
        return stress(a);
    }
    if (a.size() >= 4 && a[0] == QLatin1String("edit")) {
        if (a.size() >= 5) {
            Session().SetNetFileDir(a[4]);
        }
        TTable t;
        openOn(t, a[1], a[2], a[3]);
        t.Edit();
        say("editing");
        std::string line;
        while (std::getline(std::cin, line)) {
            const QStringList words = QString::fromStdString(line).split(QLatin1Char(' '));
            if (words.value(0) == QLatin1String("post")) {
                t.FieldByName(QStringLiteral("Qty"))->SetAsInteger(words.value(1).toInt());
                t.Post();
                say("posted");
            }
        }
        return 0;
    }
    if (a.size() == 5 && a[0] == QLatin1String("update")) {
        TTable t;
        openOn(t, a[1], a[2], a[3]);
        t.Edit();
        t.FieldByName(QStringLiteral("Qty"))->SetAsInteger(a[4].toInt());
        t.Post();
        return 0;
    }
    if (a.size() >= 3 && a[0] == QLatin1String("session")) {
        Session().SetNetFileDir(a[2]);
        Session().OpenDatabase(a[1]);
        TTable t;
        if (a.size() >= 4) {
            t.SetDatabaseName(a[1]);
            t.SetTableName(a[3]);
            t.Open();
        }
        say("ready");
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        return 0;
    }
    if (a.size() == 3 && a[0] == QLatin1String("read")) {
        TQuery q;
        q.SetDatabaseName(a[1]);
        q.SetSQL(QStringLiteral("SELECT * FROM %1").arg(a[2]));
        say("ready");
        std::string line;
        while (std::getline(std::cin, line)) {
            q.Open();
            QStringList names;
            for (int i = 0; i < q.FieldCount(); ++i) {
                names.append(q.Fields(i)->FieldName());
            }
            const QString out = names.join(QLatin1Char(',')) + QStringLiteral(" rows %1").arg(q.RecordCount());
            q.Close();
            say(out.toUtf8().constData());
        }
        return 0;
    }
    std::fprintf(stderr, "usage: kest_db_peer edit|update|stress|session|read ...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        args.append(QString::fromLocal8Bit(argv[i]));
    }
    if (args.value(0) == QLatin1String("--network")) {
        args.removeFirst();
        kest::db::SqliteConnection::setNetworkProbe([](const QString&) { return true; });
    }
    try {
        return run(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
