/*
 * Keeps field and index definitions in lists searched by name, ignoring case, and makes live
 * fields through the data set. Update hands the re-reading to the data set and does nothing for a
 * list made without one. An index keeps its fields as one ";" separated text, split again for each
 * lookup.
 */
#include "FieldDefs.h"

#include "DBErrors.h"
#include "DataSet.h"
#include "Field.h"

namespace kest::db {
QStringList splitFieldNames(const QString& names)
{
    QStringList out;
    // SkipEmptyParts drops "" but not blanks, hence the second test after trimming: "A; ;B;" gives
    // A and B.
    for (const QString& part : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (!t.isEmpty()) {
            out.append(t);
        }
    }
    return out;
}
} // namespace kest::db

// The reference points into the list, so a later Add or Clear can leave it dangling.
TFieldDef& TFieldDefs::Add(const QString& name, TFieldType type, int size, bool required)
{
    items_.append(TFieldDef(name, type, size, required));
    // Numbered after the append, so the first definition gets 1.
    items_.last().SetFieldNo(int(items_.size()));
    return items_.last();
}

int TFieldDefs::IndexOf(const QString& name) const
{
    for (int i = 0; i < items_.size(); ++i) {
        if (items_[i].Name().compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

const TFieldDef& TFieldDefs::Find(const QString& name) const
{
    const int i = IndexOf(name);
    if (i < 0) {
        throw EDBEngineError(kest::db::errc::FieldNotFound, QStringLiteral("Field '%1' not found").arg(name));
    }
    return items_[i];
}

TField* TFieldDef::CreateField(TDataSet* dataSet) const
{
    TField* f = dataSet->CreateField(name_, type_, size_, fkData);
    // The data set's CreateField is not passed the required flag, so it is set here.
    f->SetRequired(required_);
    return f;
}

void TFieldDefs::Update()
{
    if (dataSet_ != nullptr) {
        dataSet_->UpdateFieldDefs();
    }
}

QStringList TIndexDef::FieldList() const
{
    return kest::db::splitFieldNames(fields_);
}

TIndexDef& TIndexDefs::Add(const QString& name, const QString& fields, TIndexOptions options)
{
    items_.append(TIndexDef(name, fields, options));
    return items_.last();
}

int TIndexDefs::IndexOf(const QString& name) const
{
    for (int i = 0; i < items_.size(); ++i) {
        if (items_[i].Name().compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

const TIndexDef* TIndexDefs::GetIndexForFields(const QString& fields, bool caseInsensitive) const
{
    const QStringList wanted = kest::db::splitFieldNames(fields);
    for (const TIndexDef& def : items_) {
        const QStringList have = def.FieldList();
        // An index may have more fields than wanted but not fewer, which also keeps have[i] in
        // range below. "A;B;C" serves "a;b" but not "B;C". The case option must be equal.
        if (have.size() < wanted.size()
            || bool(def.Options() & ixCaseInsensitive) != caseInsensitive) {
            continue;
        }
        bool match = true;
        for (int i = 0; i < wanted.size() && match; ++i) {
            match = have[i].compare(wanted[i], Qt::CaseInsensitive) == 0;
        }
        if (match) {
            // Points into items_, so it holds only until the list changes.
            return &def;
        }
    }
    return nullptr;
}

void TIndexDefs::Update()
{
    if (dataSet_ != nullptr) {
        dataSet_->UpdateIndexDefs();
    }
}
