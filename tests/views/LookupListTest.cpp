// The lookup value boxes on a real server directory: entries from the
// Priority lookup table's cache, Yes/No, the typed history, and the value
// grid that keeps an empty row for the next value.

#include "data/tables/KestDB.h"
#include "data/tables/QuorLookupCache.h"
#include "data/tables/QuorTableCache.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "tests/support/ClientFixture.h"
#include "views/lists/KestDBList.h"
#include "controls/combos/KestLookupList.h"
#include "tests/support/Patience.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>

using kest::test::ClientFixture;

namespace {

class LookupList : public ::testing::Test {
protected:
    void SetUp() override
    {
        client_.start();
        for (const auto& [key, inactive] : {std::pair{"A-Urgent", 0}, std::pair{"Z-Retired", 1}}) {
            TTable t;
            t.SetDatabaseName(LogDatabaseName);
            t.SetTableName(tblPriority);
            t.Open();
            t.Append();
            t.FieldByName(fld_PRIORITY)->SetValue(QString::fromLatin1(key));
            t.FieldByName(fld_Inactive)->SetValue(inactive);
            t.Post();
        }
        cache_ = sharedLookupCache()->GetTableCache(tblPriority);
        ASSERT_NE(cache_, nullptr);
        cache_->ReloadRows();
        cache_->FillList(all_, -1);
        cache_->FillList(active_, 0);
        std::sort(all_.begin(), all_.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        std::sort(active_.begin(), active_.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    }

    ClientFixture client_;
    TQuorTableCache* cache_ = nullptr;
    QStringList all_;
    QStringList active_;
};

} // namespace

TEST_F(LookupList, EntriesFollowTheCacheAndTheOptions)
{
    ASSERT_TRUE(all_.contains("Z-Retired"));
    ASSERT_FALSE(active_.contains("Z-Retired"));
    struct Case {
        const char* name;
        TKestLookupListOptions options;
        QStringList items;
    };
    const Case cases[] = {
        {"every key, sorted", {}, all_},
        {"a blank first", tloAddBlank, QStringList{""} + all_},
        {"active keys only", tloActiveOnly, active_},
        {"yes and no whatever the cache", tloYesNo | tloActiveOnly, {"No", "Yes"}},
    };
    for (const Case& c : cases) {
        TKestLookupList box;
        box.SetOptions(c.options);
        box.SetLookupCache(cache_);
        EXPECT_EQ(box.Items(), c.items) << c.name;
    }
}

TEST_F(LookupList, TypingIsLimitedByTheKeyFieldWithACacheAndFreeWithout)
{
    TTable log;
    log.SetDatabaseName(LogDatabaseName);
    log.SetTableName(tblLog);
    log.Open();
    cache_->SetDataSet(&log);
    cache_->SetDataField(fld_PRIORITY);
    TKestLookupList box;
    box.SetLookupCache(cache_);
    EXPECT_EQ(box.MaxLength(), log.FieldByName(fld_PRIORITY)->Size());
    EXPECT_EQ(box.Style(), csIncSearch);
    box.SetLookupCache(nullptr);
    EXPECT_EQ(box.MaxLength(), 0);
    EXPECT_EQ(box.Style(), csIncSearchEdit);
    // A box that took free text keeps taking it with the cache back.
    box.SetLookupCache(cache_);
    EXPECT_EQ(box.MaxLength(), log.FieldByName(fld_PRIORITY)->Size());
    EXPECT_EQ(box.Style(), csIncSearchEdit);
    cache_->SetDataSet(nullptr);
}

TEST_F(LookupList, HistoryRemembersNewTextsFirstAndComesBackWithoutACache)
{
    int exits = 0;
    QWidget form;
    auto* box = new TKestLookupList(&form);
    auto* other = new QLineEdit(&form);
    box->OnExit = [&](TCustomIncCombo*) { ++exits; };
    box->SetOptions(tloUseHistory);
    box->SetLookupCache(nullptr);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, kest::test::kPatientMs));
    for (const char* typed : {"printer", "network", "printer"}) {
        box->setFocus();
        box->setText(QString::fromLatin1(typed));
        other->setFocus();
    }
    EXPECT_EQ(exits, 3);
    EXPECT_EQ(box->History(), (QStringList{"network", "printer"}));
    EXPECT_EQ(box->Items().size(), 2) << "a text already there is not added again";

    box->SetLookupCache(cache_);
    EXPECT_EQ(box->Items(), all_);
    box->SetLookupCache(nullptr);
    const QStringList back = box->Items();
    EXPECT_EQ(QSet<QString>(back.begin(), back.end()), (QSet<QString>{"network", "printer"}));

    box->SetOptions({});
    EXPECT_TRUE(box->History().isEmpty());
}

TEST_F(LookupList, ValueGridKeepsOneEmptyRowForTheNextValue)
{
    TKestDBList grid;
    QStringList edits;
    grid.OnCellEdit = [&](QObject*, int, int row, const QString& value) {
        edits << QStringLiteral("%1:%2").arg(row).arg(value);
    };
    grid.CellEdited(0, 0, "");
    EXPECT_EQ(grid.Values(), QStringList{""}) << "an empty last value adds no row";
    grid.CellEdited(0, 0, "High");
    EXPECT_EQ(grid.Values(), (QStringList{"High", ""}));
    grid.CellEdited(0, 0, "Low");
    EXPECT_EQ(grid.Values(), (QStringList{"Low", ""})) << "an earlier row adds none";
    grid.CellEdited(0, 1, "Normal");
    EXPECT_EQ(grid.Values(), (QStringList{"Low", "Normal", ""}));
    EXPECT_EQ(edits, (QStringList{"0:", "0:High", "0:Low", "1:Normal"}));

    // The grid's own editing goes the same way.
    grid.item(2, 0)->setText("Later");
    EXPECT_EQ(grid.Values(), (QStringList{"Low", "Normal", "Later", ""}));
}

TEST_F(LookupList, InPlaceListFloatsOverTheSelectedCellWhileTheGridIsActive)
{
    QWidget form;
    form.resize(300, 300);
    auto* grid = new TKestDBList(&form);
    grid->setGeometry(0, 0, 200, 150);
    auto* other = new QLineEdit(&form);
    other->setGeometry(0, 200, 100, 20);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kest::test::kPatientMs));
    grid->SetValues({"A-Urgent"});

    grid->setFocus();
    grid->setCurrentCell(0, 0);
    EXPECT_FALSE(grid->LookupList()->isVisible()) << "no cache: the grid edits its cells itself";

    grid->SetLookupCache(cache_);
    grid->setCurrentCell(1, 0);
    grid->setCurrentCell(0, 0);
    ASSERT_TRUE(grid->LookupList()->isVisible());
    EXPECT_EQ(grid->LookupList()->text(), "A-Urgent");
    EXPECT_EQ(grid->LookupList()->geometry().top(), grid->rowViewportPosition(0) - 1);

    grid->LookupList()->setText("Z-Retired");
    grid->PlaceEditor();
    grid->CellEdited(0, 0, grid->LookupList()->text());
    EXPECT_EQ(grid->Values().first(), "Z-Retired");

    // Scrolling the selected row out of view takes the editor away.
    grid->SetValues(QStringList(30, "A-Urgent"));
    QCoreApplication::processEvents();
    grid->setCurrentCell(0, 0);
    ASSERT_TRUE(grid->LookupList()->isVisible());
    grid->scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_FALSE(grid->LookupList()->isVisible()) << "the selected row scrolled out of view";
    grid->scrollToTop();
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid->LookupList()->isVisible());

    other->setFocus();
    EXPECT_FALSE(grid->LookupList()->isVisible()) << "another control became active";

    grid->SetShown(false);
    EXPECT_FALSE(grid->isVisible());
}
