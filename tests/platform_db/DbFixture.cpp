#include "DbFixture.h"

#include "platform/db/Field.h"

namespace kest::test {

DbFixture::DbFixture()
{
    db_ = std::make_unique<TDatabase>();
    db_->SetDatabaseName(QStringLiteral("Work"));
    db_->SetDirectory(folder_.path());
    db_->Open();
}

DbFixture::~DbFixture()
{
    tables_.clear();
    db_.reset();
}

void DbFixture::createTable(const QString& name, const QList<Field>& fields, const QList<Index>& indexes)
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

TTable& DbFixture::open(const QString& name, const QString& indexName)
{
    auto t = std::make_unique<TTable>();
    t->SetDatabaseName(QStringLiteral("Work"));
    t->SetTableName(name);
    t->SetIndexName(indexName);
    t->Open();
    tables_.push_back(std::move(t));
    return *tables_.back();
}

void DbFixture::fill(const QString& name, const QList<QVariantList>& rows)
{
    TTable& t = open(name);
    for (const QVariantList& row : rows) {
        t.Append();
        for (int i = 0; i < row.size(); ++i) {
            t.Fields(i)->SetValue(row[i]);
        }
        t.Post();
    }
    t.Close();
}

void expectEngineError(int code, const std::function<void()>& fn)
{
    try {
        fn();
        ADD_FAILURE() << "expected EDBEngineError " << code << ", nothing was thrown";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), code) << e.Message.toStdString();
    }
}

QStringList column(TDataSet& ds, const QString& field)
{
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        out.append(ds.FieldByName(field)->AsString());
    }
    return out;
}

} // namespace kest::test
