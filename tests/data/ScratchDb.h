/*
 * Gives each test its own database on disk and closes it before the folder goes. A test derives
 * from the fixture, declares tables with createTable, adds rows with fill and takes closed table
 * objects from table() to open itself. These helpers reach the database by the name "Work" and not
 * through db_, so they depend on the constructor having created it under that name.
 */
#pragma once
// A scratch database "Work" in a temporary folder, with helpers to declare
// tables, fill them and read a column back.

#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "tests/support/TestSeams.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

namespace kest::test {

class ScratchDb : public ::testing::Test {
protected:
    ScratchDb()
    {
        db_.SetDatabaseName(QStringLiteral("Work"));
        db_.SetDirectory(folder_.path());
        db_.CreateDatabase(kest::db::JournalMode::WriteAhead);
    }
    ~ScratchDb() override
    {
        // Table objects go before the database they use is closed.
        tables_.clear();
        db_.Close();
    }

    struct Field {
        QString name;
        TFieldType type;
        int size = 0;
        bool required = false;
    };
    struct Index {
        QString name;
        QString fields;
        TIndexOptions options;
    };
    void createTable(const QString& name, const QList<Field>& fields, const QList<Index>& indexes = {})
    {
        TTable t;
        t.SetDatabaseName(QStringLiteral("Work"));
        t.SetTableName(name);
        for (const Field& f : fields) {
            t.FieldDefs().Add(f.name, f.type, f.size, f.required);
        }
        for (const Index& i : indexes) {
            t.IndexDefs().Add(i.name, i.fields, i.options);
        }
        t.CreateTable();
    }
    // A table object on "Work", closed (owned by the fixture).
    TTable& table(const QString& name, const QString& database = QStringLiteral("Work"))
    {
        // Held by pointer, so references returned earlier stay valid when the vector grows.
        tables_.push_back(std::make_unique<TTable>());
        TTable& t = *tables_.back();
        t.SetDatabaseName(database);
        t.SetTableName(name);
        return t;
    }
    // Values are matched to fields by position; a row with fewer values than the table has fields
    // leaves the last ones unset.
    void fill(const QString& name, const QList<QVariantList>& rows)
    {
        TTable t;
        t.SetDatabaseName(QStringLiteral("Work"));
        t.SetTableName(name);
        t.Open();
        for (const QVariantList& row : rows) {
            t.Append();
            for (int i = 0; i < row.size(); ++i) {
                t.Fields(i)->SetValue(row[i]);
            }
            t.Post();
        }
    }
    // Moves the cursor of ds and leaves it at the end.
    static QStringList column(TDataSet& ds, const QString& field)
    {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            out.append(ds.FieldByName(field)->AsString());
        }
        return out;
    }
    static void expectEngineError(int code, const std::function<void()>& fn)
    {
        try {
            fn();
            ADD_FAILURE() << "expected EDBEngineError " << code << ", nothing was thrown";
        } catch (const EDBEngineError& e) {
            EXPECT_EQ(e.ErrorCode(), code) << e.Message.toStdString();
        }
    }

    // Declared first and so destroyed last, after the objects whose files lie in it.
    TempFolder folder_;
    TDatabase db_;
    std::vector<std::unique_ptr<TTable>> tables_;
};

} // namespace kest::test
