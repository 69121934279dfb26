#pragma once
// A scratch database "Work" with a small work-request-like table "Items"
// for the filtered-table tests.

#include "data/views/FilterTable.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "tests/support/TestSeams.h"

#include <gtest/gtest.h>

namespace kest::test {

class FilterTableFixture : public ::testing::Test {
protected:
    FilterTableFixture()
    {
        db_.SetDatabaseName(QStringLiteral("Work"));
        db_.SetDirectory(folder_.path());
        db_.CreateDatabase(kest::db::JournalMode::WriteAhead);
    }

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
        for (const QVariantList& row : rows) {
            t.Append();
            for (int i = 0; i < row.size(); ++i) {
                t.Fields(i)->SetValue(row[i]);
            }
            t.Post();
        }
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
        for (const kest::KeyEntry& e : t.KeyList) {
            ids << int(e.id);
        }
        return ids;
    }

    TempFolder folder_;
    TDatabase db_;
};

} // namespace kest::test
