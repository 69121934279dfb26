#include "QuorUniqueID.h"

#include "data/settings/StartupGlobals.h"

#include "platform/db/Database.h"
#include "platform/db/Driver.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <algorithm>

TQuorUniqueID::TQuorUniqueID() = default;

TQuorUniqueID::~TQuorUniqueID()
{
    unhookEvents();
}

void TQuorUniqueID::unhookEvents()
{
    if (dataset_ != nullptr) {
        dataset_->AfterOpen = nullptr;
        dataset_->BeforeInsert = nullptr;
        dataset_->AfterInsert = nullptr;
        dataset_->OnPostError = nullptr;
    }
}

void TQuorUniqueID::SetDataset(TTable* table)
{
    unhookEvents();
    dataset_ = table;
    idField_ = nullptr;
    if (dataset_ != nullptr) {
        hookEvents();
        if (dataset_->Active()) {
            findIDField();
        }
    }
}

void TQuorUniqueID::hookEvents()
{
    dataset_->AfterOpen = [this](TDataSet& ds) {
        findIDField();
        if (AfterOpen) {
            AfterOpen(ds);
        }
    };
    dataset_->BeforeInsert = [this](TDataSet&) {
        retries_ = 0;
        ComputeNextID();
    };
    dataset_->AfterInsert = [this](TDataSet&) { idField_->SetAsInteger(nextID_); };
    dataset_->OnPostError = [this](TDataSet&, EDatabaseError& e, TDataAction& action) {
        if (idField_ == nullptr || (idField_->DataType() != ftInteger && idField_->DataType() != ftSmallint)) {
            return;
        }
        auto* engine = dynamic_cast<EDBEngineError*>(&e);
        if (engine == nullptr || engine->ErrorCount() < 1 || engine->ErrorCode() != kest::db::errc::KeyViolation) {
            return;
        }
        // Another program took this number: only a clash on the numbered key
        // is ours to resolve, and never endlessly.
        if (!violatesNumberedKey(*engine) || retries_ >= MaxRetries) {
            return;
        }
        ++retries_;
        // The next number after the one that clashed, but also past every
        // number in use now; and each further clash leaps further ahead.
        // Stepping by one alone lets a program that inserts without pause
        // take every number just before this one does, until the retries run
        // out. A leap may leave numbers unused; numbers need only be unique.
        TField* master = MasterFieldName.isEmpty() ? nullptr : dataset_->FieldByName(MasterFieldName);
        const int fresh = extremeInUse(master != nullptr ? master->Value() : QVariant()) + step_;
        const int next = idField_->AsInteger() + step_;
        nextID_ = (step_ > 0 ? std::max(next, fresh) : std::min(next, fresh)) + (retries_ - 1) * step_;
        idField_->SetAsInteger(nextID_);
        action = daRetry;
    };
}

void TQuorUniqueID::findIDField()
{
    idField_ = dataset_->FieldByName(IDFieldName);
}

bool TQuorUniqueID::isSqlDatabase() const
{
    return programState().SQLMode;
}

bool TQuorUniqueID::violatesNumberedKey(const EDBEngineError& e) const
{
    const QStringList columns = dataset_->Database()->connection().keyViolationColumns(e.NativeMessage);
    return columns.contains(idField_->FieldName(), Qt::CaseInsensitive);
}

void TQuorUniqueID::ComputeNextID()
{
    TTable& t = *dataset_;
    findIDField();
    if (!isSqlDatabase()) {
        // The table's current range applies: a table limited to one parent's
        // records numbers among them.
        if (t.IndexName().compare(IDIndexName, Qt::CaseInsensitive) != 0) {
            t.SetIndexName(IDIndexName);
        }
        // Other programs' records count too: read the table afresh rather
        // than trusting rows this cursor read earlier.
        t.Refresh();
        if (step_ < 0) {
            t.First();
        } else {
            t.Last();
        }
        nextID_ = t.IsEmpty() ? step_ : idField_->AsInteger() + step_;
        return;
    }
    QVariant master;
    if (!MasterFieldName.isEmpty()) {
        TField* key = MasterTable != nullptr && MasterTable->Active() && MasterTable->FieldCount() > 0
                          ? MasterTable->Fields(0)
                          : nullptr;
        if (key == nullptr || key->AsString().isEmpty()) {
            nextID_ = step_;
            return;
        }
        master = key->Value();
    }
    nextID_ = extremeInUse(master) + step_;
}

int TQuorUniqueID::extremeInUse(const QVariant& master) const
{
    // Names come from the open table's own structure; the parent's key is bound.
    TTable& t = *dataset_;
    TQuery q;
    q.SetDatabaseName(t.DatabaseName());
    QString sql = QStringLiteral("Select %1(%2) from %3")
                      .arg(step_ < 0 ? QStringLiteral("MIN") : QStringLiteral("MAX"),
                           kest::db::checkedName(idField_->FieldName()), kest::db::checkedName(t.TableName()));
    const bool perMaster = !MasterFieldName.isEmpty() && master.isValid();
    if (perMaster) {
        sql += QStringLiteral(" Where %1 = :master").arg(kest::db::checkedName(t.FieldByName(MasterFieldName)->FieldName()));
    }
    q.SetSQL(sql);
    if (perMaster) {
        q.ParamByName(QStringLiteral("master")).SetValue(master);
    }
    q.Open();
    const int result = q.Fields(0)->AsInteger();
    q.Close();
    return result;
}
