#pragma once
// A scratch database "Work" (ScratchDatabase.h, the standard driver unless
// told otherwise) with a small work-request-like table "Items" for the
// filtered-table tests.

#include "data/views/FilterTable.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/TransactionGuard.h"
#include "tests/support/ScratchDatabase.h"

#include <gtest/gtest.h>

namespace kest::test {

class FilterTableFixture : public ScratchDatabase {
protected:
    explicit FilterTableFixture(DbDriver driver = DbDriver::Standard) : ScratchDatabase(driver) {}

    // ID, Name, Checked, Qty, Price, Cost, Due, DText (a date written as text).
    void makeItems(const QList<QVariantList>& rows)
    {
        TTable t;
        t.SetDatabaseName(QStringLiteral("Work"));
        t.SetTableName(QStringLiteral("Items"));
        t.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        t.FieldDefs().Add(QStringLiteral("Name"), ftString, 20);
        t.FieldDefs().Add(QStringLiteral("Checked"), ftSmallint);
        t.FieldDefs().Add(QStringLiteral("Qty"), ftInteger);
        t.FieldDefs().Add(QStringLiteral("Price"), ftFloat);
        t.FieldDefs().Add(QStringLiteral("Cost"), ftCurrency);
        t.FieldDefs().Add(QStringLiteral("Due"), ftDateTime);
        t.FieldDefs().Add(QStringLiteral("DText"), ftString, 12);
        t.IndexDefs().Add(QString(), QStringLiteral("ID"), ixPrimary | ixUnique);
        t.CreateTable();
        t.Open();
        kest::db::TransactionGuard transaction(*db_);
        for (const QVariantList& row : rows) {
            t.Append();
            for (int i = 0; i < row.size(); ++i) {
                t.Fields(i)->SetValue(row[i]);
            }
            t.Post();
        }
        transaction.commit();
    }

    void openView(TFilterTable& t)
    {
        t.SetDatabaseName(QStringLiteral("Work"));
        t.SetTableName(QStringLiteral("Items"));
        t.SetActive(true);
    }

    // The IDs of the view's key list in order.
    static QList<int> keyIds(const TFilterTable& t)
    {
        QList<int> ids;
        for (const kest::KeyEntry e : t.KeyList) {
            ids << int(e.id);
        }
        return ids;
    }
};

// The same cases on every driver (TEST_P, KEST_ON_EVERY_DRIVER).
class DriverFilterTableFixture : public FilterTableFixture, public ::testing::WithParamInterface<DbDriver> {
protected:
    DriverFilterTableFixture() : FilterTableFixture(GetParam()) {}
};

// A table "Ranked" (ID, Pri) with a case-blind index on Pri, as the open
// requests are ranged on their priority, filled with Rows where "-" stands
// for an empty text (a blank that is not null).
class RankedFixture : public DriverFilterTableFixture {
protected:
    void fillRanked(const QList<QVariantList>& Rows)
    {
        createTable("Ranked", {{"ID", ftInteger}, {"Pri", ftString, 5}},
                    {{"", "ID", ixPrimary | ixUnique}, {"PriIdx", "Pri;ID", ixCaseInsensitive}});
        fill("Ranked", Rows);
        exec("update Ranked set Pri = '' where Pri = '-'");
    }

    void exec(const QString& sql)
    {
        TQuery q;
        q.SetDatabaseName("Work");
        q.SetSQL(sql);
        q.ExecSQL();
    }
};

} // namespace kest::test
