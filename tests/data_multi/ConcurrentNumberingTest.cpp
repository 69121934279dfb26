#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "tests/support/TestSeams.h"

#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Two programs on one SQLite file number new records at the same time: every
// record is posted, no number is used twice and none is skipped.
TEST(ConcurrentNumbering, TwoProgramsNumberWithoutDuplicates)
{
    kest::test::TempFolder folder;
    {
        TDatabase db;
        db.SetDatabaseName(QStringLiteral("Setup"));
        db.SetDirectory(folder.path());
        db.Open();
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
    a.start(QStringLiteral(KEST_NUMBERING_PEER), {folder.path(), QStringLiteral("A"), QString::number(perProgram)});
    b.start(QStringLiteral(KEST_NUMBERING_PEER), {folder.path(), QStringLiteral("B"), QString::number(perProgram)});
    for (QProcess* p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }

    TDatabase db;
    db.SetDatabaseName(QStringLiteral("Check"));
    db.SetDirectory(folder.path());
    db.Open();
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
    EXPECT_EQ(*std::min_element(ids.begin(), ids.end()), 1);
    EXPECT_EQ(*std::max_element(ids.begin(), ids.end()), 2 * perProgram);
    EXPECT_EQ(perWho.value(QStringLiteral("A")), perProgram);
    EXPECT_EQ(perWho.value(QStringLiteral("B")), perProgram);
}

} // namespace
