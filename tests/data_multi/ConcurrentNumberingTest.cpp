#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/pg/PgConnection.h"
#include "platform/pg/PgDriver.h"
#include "tests/support/TestSeams.h"

#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Two programs on one database number new records at the same time, each
// without pause: every record is posted and no number is used twice.
class ConcurrentNumbering : public ::testing::TestWithParam<bool> {
protected:
    ConcurrentNumbering()
    {
        if (GetParam()) {
            const QString server = qEnvironmentVariable("KEST_TEST_PG");
            if (server.isEmpty()) {
                throw std::runtime_error("KEST_TEST_PG is not set: run the tests through scripts/test.sh, "
                                         "or eval \"$(bash scripts/test-servers.sh)\" first");
            }
            kest::db::pg::registerDriver();
            schema_ = QStringLiteral("kn_%1").arg(getpid());
            kest::db::PgConnection admin(server);
            admin.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1").arg(schema_));
            // KEST_TEST_PG is plain "key=value" words.
            for (const QString& part : server.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                params_ << part.section(QLatin1Char('='), 0, 0).toUpper() + QLatin1Char('=') +
                               part.section(QLatin1Char('='), 1);
            }
            params_ << QStringLiteral("SCHEMA=") + schema_;
        }
    }
    ~ConcurrentNumbering() override
    {
        if (!schema_.isEmpty()) {
            try {
                kest::db::PgConnection admin(qEnvironmentVariable("KEST_TEST_PG"));
                admin.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema_));
            } catch (...) {
                // The cluster goes away with the test run anyway.
            }
        }
    }

    // Opens the test's database (makes it, with the standard driver, when asked).
    void open(TDatabase& db, const QString& alias, bool make = false)
    {
        db.SetDatabaseName(alias);
        if (GetParam()) {
            db.SetDriverName(QStringLiteral("POSTGRESQL"));
            db.Params() = params_;
        } else {
            db.SetDirectory(folder_.path());
        }
        if (make && !GetParam()) {
            db.CreateDatabase(kest::db::JournalMode::WriteAhead);
        } else {
            db.Open();
        }
    }
    QStringList peerArguments(const QString& who, int count) const
    {
        return {GetParam() ? QStringLiteral("pg") : QStringLiteral("sqlite"),
                GetParam() ? params_.join(QLatin1Char('\n')) : folder_.path(), who, QString::number(count)};
    }

    kest::test::TempFolder folder_;
    QString schema_;
    QStringList params_;
};

TEST_P(ConcurrentNumbering, TwoProgramsNumberWithoutDuplicates)
{
    {
        TDatabase db;
        open(db, QStringLiteral("Setup"), true);
        TTable t;
        t.SetDatabaseName(QStringLiteral("Setup"));
        t.SetTableName(QStringLiteral("Numbered"));
        t.FieldDefs().Add(QStringLiteral("ID"), ftInteger, 0, true);
        t.FieldDefs().Add(QStringLiteral("Who"), ftString, 10);
        t.IndexDefs().Add(QString(), QStringLiteral("ID"), ixPrimary | ixUnique);
        t.CreateTable();
    }
    constexpr int perProgram = 150;
    QProcess a, b;
    a.start(QStringLiteral(KEST_NUMBERING_PEER), peerArguments(QStringLiteral("A"), perProgram));
    b.start(QStringLiteral(KEST_NUMBERING_PEER), peerArguments(QStringLiteral("B"), perProgram));
    for (QProcess* p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }

    TDatabase db;
    open(db, QStringLiteral("Check"));
    TTable t;
    t.SetDatabaseName(QStringLiteral("Check"));
    t.SetTableName(QStringLiteral("Numbered"));
    t.Open();
    QSet<int> ids;
    QMap<QString, int> perWho;
    for (t.First(); !t.Eof(); t.Next()) {
        ids.insert(t.FieldByName(QStringLiteral("ID"))->AsInteger());
        ++perWho[t.FieldByName(QStringLiteral("Who"))->AsString()];
    }
    EXPECT_EQ(t.RecordCount(), 2 * perProgram);
    EXPECT_EQ(ids.size(), 2 * perProgram);
    ASSERT_FALSE(ids.isEmpty());
    EXPECT_EQ(*std::min_element(ids.begin(), ids.end()), 1);
    EXPECT_EQ(perWho.value(QStringLiteral("A")), perProgram);
    EXPECT_EQ(perWho.value(QStringLiteral("B")), perProgram);
}

INSTANTIATE_TEST_SUITE_P(Drivers, ConcurrentNumbering, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("PostgreSql") : std::string("Standard");
                         });

} // namespace
