// The table utility on its own: its parameter errors, and what its
// progress reaches (the verify and rebuild windows while they work, the
// progress events) with and without progress reporting.

#include "dbutil/RepairDialogs.h"
#include "dbutil/TUtility.h"
#include "tests/dbutil/DamagedTables.h"
#include "tests/support/ScratchDatabase.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <functional>

using namespace kest::test;

namespace {

class TableUtility : public ScratchDatabase {
protected:
    // A table of 50 rows with a primary and two secondary indexes.
    void SetUp() override
    {
        ScratchDatabase::SetUp();
        createTable("Items", {{"A", ftInteger}, {"B", ftString, 20}, {"C", ftInteger}},
                    {{"", "A", ixPrimary}, {"ByB", "B", {}}, {"ByC", "C", {}}});
        QList<QVariantList> rows;
        for (int i = 0; i < 50; ++i) {
            // C runs through 0 to 6 again and again, so the index ByC holds repeated values, while
            // A and B differ in every row.
            rows.append({i, QString("row %1").arg(i), i % 7});
        }
        fill("Items", rows);
        db_->Close();
    }
    QString dir() const { return folder_.path(); }
    QString file() const { return QDir(dir()).filePath("kestdata.sqlite"); }
};

// The message of the ETUtilityError that Action throws; empty when none.
QString errorOf(const std::function<void()>& action)
{
    // Other exceptions are not caught here and leave the function, so they cannot pass for a
    // parameter error.
    try {
        action();
    } catch (const ETUtilityError& e) {
        return e.Message;
    }
    return {};
}

TEST_F(TableUtility, ParametersItRefuses)
{
    // One utility serves all the cases, and their order counts: the first two need it to have no
    // table yet.
    TTUtility util;
    const struct {
        const char* name;
        std::function<void()> action;
        QString error;
    } cases[] = {
        {"verify without a table", [&] { util.Verify(); }, "Invalid TUVerify parameters"},
        {"structure without a table", [&] { util.GetStructure("Items"); }, "Invalid TURebuild parameters"},
        {"table in a missing folder", [&] { util.SetTableName(QDir(dir()).filePath("nowhere/Items")); },
         "Invalid directory path"},
        {"missing table", [&] { util.SetTableName(QDir(dir()).filePath("Gone")); }, "Table not found."},
        {"name that is no identifier", [&] { util.SetTableName(QDir(dir()).filePath("Items;x")); }, "Table not found."},
        {"rebuild without a structure", [&] { util.Rebuild({}); }, "Invalid table description pointer parameter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.action), c.error);
        // Checked after each case because the following ones rely on it. A refused SetTableName
        // must leave no table behind.
        EXPECT_TRUE(util.TableName().isEmpty());
    }
    // A table found, its extension dropped; a rebuild without a BadTable folder is refused.
    util.SetTableName(QDir(dir()).filePath("Items.db"));
    EXPECT_EQ(util.TableName(), QDir(dir()).filePath("Items"));
    // GetStructure gives this same message when no table is set. The name checked just above rules
    // that out, so the refusal points to Rebuild.
    EXPECT_EQ(errorOf([&] { util.Rebuild(util.GetStructure("Items")); }), "Invalid TURebuild parameters");
    // A later missing table clears the one before.
    EXPECT_EQ(errorOf([&] { util.SetTableName(QDir(dir()).filePath("Gone")); }), "Table not found.");
    EXPECT_TRUE(util.TableName().isEmpty());
}

TEST_F(TableUtility, ProgressReachesTheWindowsWhileTheyWork)
{
    // One row missing from its index is enough for level 1 below, and it gives the rebuild
    // something to put right.
    ASSERT_TRUE(addUnindexedRow(file(), "Items", "INSERT INTO Items (A, B, C) VALUES (999, 'extra', 1)"));
    TVerifyDlg verifyDlg;
    TRebuildDlg rebuildDlg;
    TTUtility util;
    // Reporting is off at first and is switched on by handing over a dialog, without a call of
    // SetCBActive.
    EXPECT_FALSE(util.CBActive());
    util.SetCBVerifyDialog(&verifyDlg);
    EXPECT_TRUE(util.CBActive());
    util.SetCBRebuildDialog(&rebuildDlg);
    util.SetTableName(QDir(dir()).filePath("Items"));
    util.SetBadTableDir(QDir(dir()).filePath("BadTable"));

    QList<int> phases;
    QStringList statusTexts;
    QList<QPair<int, int>> indexNumbers;
    // Runs inside Verify, once for each event, and compares the event with what the window shows
    // at that moment. The window must therefore be updated before the event is sent. Phase 7 goes
    // with the status line, 6 with the index numbers, and 0 to 2 with the three gauges.
    util.OnInfoVerify = [&](TTUtility* sender, const TUtilProgressRec& rec) {
        EXPECT_EQ(sender, &util);
        // A failed ASSERT in here leaves the callback, not the test. It keeps the lines below from
        // using a window that does not exist.
        ASSERT_TRUE(verifyDlg.Exists());
        phases.append(rec.phase);
        if (rec.phase == 7) {
            statusTexts.append(verifyDlg.window()->findChild<QLabel*>("LabelStatus")->text());
        } else if (rec.phase == 6) {
            indexNumbers.append({verifyDlg.window()->findChild<QLabel*>("LabelZeroOf")->text().toInt(),
                                 verifyDlg.window()->findChild<QLabel*>("LabelOfZero")->text().toInt()});
        } else {
            static const char* gauges[] = {"GaugeHeader", "GaugeIndex", "GaugeData"};
            // The phase is the index into the gauge names, so 1 picks GaugeIndex. A phase past the
            // array must not get that far.
            ASSERT_LT(rec.phase, 3);
            EXPECT_EQ(verifyDlg.window()->findChild<QProgressBar*>(gauges[rec.phase])->value(), rec.percent);
        }
    };
    util.Verify();
    EXPECT_EQ(util.VerifyStatus(), 1);
    EXPECT_FALSE(verifyDlg.Exists());
    EXPECT_EQ(statusTexts, QStringList{"Verifying Items"});
    // Just the first four events are compared: the status line, then the header, index and data
    // gauges in that order. Later events may follow as the work goes on.
    EXPECT_EQ(phases.mid(0, 4), (QList<int>{7, 0, 1, 2}));
    // Every index of the table, numbered in turn (the primary key's among them).
    ASSERT_FALSE(indexNumbers.isEmpty());
    for (int i = 0; i < indexNumbers.size(); ++i) {
        // The total shown must equal the number of events, so an index reported twice or left out
        // would fail. Three events would have to read 1 of 3, 2 of 3 and 3 of 3.
        EXPECT_EQ(indexNumbers[i], qMakePair(i + 1, int(indexNumbers.size())));
    }
    EXPECT_GE(indexNumbers.size(), 2);

    QList<int> percents;
    QStringList packed;
    util.OnInfoRebuild = [&](TTUtility*, const TUtilProgressRec& rec) {
        ASSERT_TRUE(rebuildDlg.Exists());
        EXPECT_EQ(rec.phase, 8);
        percents.append(rec.percent);
        const QString line = rebuildDlg.window()->findChild<QLabel*>("LabelNumPacked")->text();
        // A negative percent marks an event that carries a line of text instead of a gauge
        // position. With a real percentage the line must be empty.
        if (rec.percent < 0) {
            packed.append(line);
        } else {
            EXPECT_TRUE(line.isEmpty());
            EXPECT_EQ(rebuildDlg.window()->findChild<QProgressBar*>("GaugeRebuild")->value(), rec.percent);
        }
    };
    util.Rebuild(util.GetStructure("Items"));
    EXPECT_FALSE(rebuildDlg.Exists());
    EXPECT_EQ(packed, QStringList{"Copying Items"});
    ASSERT_FALSE(percents.isEmpty());
    // The list also holds the negative value of the text event, so the last entry is what proves
    // that the gauge ended full.
    EXPECT_EQ(percents.last(), 100);
    // OnInfoVerify is still set and runs again here, but the lists it fills have already been
    // compared.
    util.Verify();
    EXPECT_EQ(util.VerifyStatus(), 0);
}

TEST_F(TableUtility, WithoutProgressReportingNothingIsShownOrSent)
{
    TVerifyDlg verifyDlg;
    TTUtility util;
    util.SetCBVerifyDialog(&verifyDlg);
    // Must come after SetCBVerifyDialog, which switches reporting on by itself.
    util.SetCBActive(false);
    util.SetTableName(QDir(dir()).filePath("Items"));
    int events = 0;
    util.OnInfoVerify = [&](TTUtility*, const TUtilProgressRec&) {
        ++events;
        EXPECT_FALSE(verifyDlg.Exists());
    };
    util.Verify();
    EXPECT_EQ(events, 0);
    EXPECT_FALSE(verifyDlg.Exists());
    // The check itself still ran to its end and found the table sound; just its reporting was off.
    EXPECT_EQ(util.VerifyStatus(), 0);
}

TEST(TableUtilityNames, BackupCopyNeverTakesAUsedName)
{
    const QDateTime when(QDate(2026, 12, 14), QTime(9, 5, 7));
    QStringList used;
    // Holds the list by reference, so the names assigned to it later count for the second call.
    const auto taken = [&](const QString& name) { return used.contains(name); };
    EXPECT_EQ(TTUtility::backupFileName("Log", when, taken), "Log-20261214-090507.sqlite");
    used = {"Log-20261214-090507.sqlite", "Log-20261214-090507-2.sqlite"};
    // The plain name and "-2" are both taken, so the counter, which begins at 2, moves on to 3.
    EXPECT_EQ(TTUtility::backupFileName("Log", when, taken), "Log-20261214-090507-3.sqlite");
}

} // namespace
