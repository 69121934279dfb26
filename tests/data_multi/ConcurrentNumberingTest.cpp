/*
 * Starts two peer processes that insert into one scratch table, then reads the table back through
 * a separate connection to check the numbers they were given. The test is run for each database
 * driver, and the fixture turns the driver in use into the peer's command line. The table must
 * exist before either peer starts, so it is created during set-up.
 */
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "tests/support/ScratchDatabase.h"

#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Two programs on one database number new records at the same time, each
// without pause: every record is posted and no number is used twice.
class ConcurrentNumbering : public kest::test::DriverScratchDatabase {
protected:
    void SetUp() override
    {
        DriverScratchDatabase::SetUp();
        // A skip in the base set-up only returns from that function, so it is checked here before
        // the database is used.
        if (IsSkipped()) {
            return;
        }
        createTable(QStringLiteral("Numbered"), {{QStringLiteral("ID"), ftInteger, 0, true}, {QStringLiteral("Who"), ftString, 10}},
                    {{QString(), QStringLiteral("ID"), ixPrimary | ixUnique}});
    }
    QStringList peerArguments(const QString& who, int count) const
    {
        if (isStandard()) {
            return {QStringLiteral("sqlite"), folder_.path(), who, QString::number(count)};
        }
        // This database object is never opened; it only collects the connection parameters, which
        // travel as one newline-joined argument that the peer splits again.
        TDatabase described;
        kest::test::pointAtTestServer(described, schema_);
        return {QStringLiteral("pg"), described.Params().join(QLatin1Char('\n')), who, QString::number(count)};
    }
};
KEST_ON_EVERY_DRIVER(ConcurrentNumbering);

TEST_P(ConcurrentNumbering, TwoProgramsNumberWithoutDuplicates)
{
    constexpr int perProgram = 150;
    QProcess a, b;
    a.start(QStringLiteral(KEST_NUMBERING_PEER), peerArguments(QStringLiteral("A"), perProgram));
    b.start(QStringLiteral(KEST_NUMBERING_PEER), peerArguments(QStringLiteral("B"), perProgram));
    // Waiting begins only once both are started, so their inserts can overlap.
    for (QProcess* p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }

    const auto check = openAgain(QStringLiteral("Check"));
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
    // 300 rows with 300 distinct IDs means no repeats; a duplicate would leave the set smaller
    // than the row count.
    EXPECT_EQ(t.RecordCount(), 2 * perProgram);
    EXPECT_EQ(ids.size(), 2 * perProgram);
    ASSERT_FALSE(ids.isEmpty());
    EXPECT_EQ(*std::min_element(ids.begin(), ids.end()), 1);
    EXPECT_EQ(perWho.value(QStringLiteral("A")), perProgram);
    EXPECT_EQ(perWho.value(QStringLiteral("B")), perProgram);
}

} // namespace
