#pragma once
// A scratch database "Work" (ScratchDatabase.h, the standard driver unless
// told otherwise) with a table "Requests" for the record-list
// tests: ID, Title, Price and the marker fields Overdue, Discuss, Flag and
// Inactive. Rows are written in one transaction.

#include "data/views/FilterTable.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TransactionGuard.h"
#include "tests/support/ScratchDatabase.h"

#include <gtest/gtest.h>

namespace kest::test {

struct RequestRow {
    int id;
    QString title;
    double price = 0;
    int overdue = 0;
    int discuss = 0;
    int flag = 0;
    int inactive = 0;
};

class GridTableFixture : public ScratchDatabase {
protected:
    explicit GridTableFixture(DbDriver driver = DbDriver::Standard) : ScratchDatabase(driver) {}

    void makeRequests(const QList<RequestRow>& rows)
    {
        TTable t;
        t.SetDatabaseName(QStringLiteral("Work"));
        t.SetTableName(QStringLiteral("Requests"));
        t.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        t.FieldDefs().Add(QStringLiteral("Title"), ftString, 20);
        t.FieldDefs().Add(QStringLiteral("Price"), ftFloat);
        t.FieldDefs().Add(QStringLiteral("Overdue"), ftSmallint);
        t.FieldDefs().Add(QStringLiteral("Discuss"), ftSmallint);
        t.FieldDefs().Add(QStringLiteral("Flag"), ftSmallint);
        t.FieldDefs().Add(QStringLiteral("Inactive"), ftSmallint);
        t.IndexDefs().Add(QString(), QStringLiteral("ID"), ixPrimary | ixUnique);
        t.CreateTable();
        t.Open();
        kest::db::TransactionGuard transaction(*db_);
        for (const RequestRow& r : rows) {
            t.Append();
            t.Fields(0)->SetValue(r.id);
            t.Fields(1)->SetValue(r.title);
            t.Fields(2)->SetValue(r.price);
            t.Fields(3)->SetValue(r.overdue);
            t.Fields(4)->SetValue(r.discuss);
            t.Fields(5)->SetValue(r.flag);
            t.Fields(6)->SetValue(r.inactive);
            t.Post();
        }
        transaction.commit();
    }

    // Rows 1..count titled "R0001"... with descending prices.
    static QList<RequestRow> numbered(int count)
    {
        QList<RequestRow> rows;
        for (int i = 1; i <= count; ++i) {
            rows.append({i, QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0')), double(count - i)});
        }
        return rows;
    }

    void openView(TFilterTable& t)
    {
        t.SetDatabaseName(QStringLiteral("Work"));
        t.SetTableName(QStringLiteral("Requests"));
        t.SetActive(true);
    }
};

// The same cases on every driver (TEST_P, KEST_ON_EVERY_DRIVER).
class DriverGridTableFixture : public GridTableFixture, public ::testing::WithParamInterface<DbDriver> {
protected:
    DriverGridTableFixture() : GridTableFixture(GetParam()) {}
};

} // namespace kest::test
