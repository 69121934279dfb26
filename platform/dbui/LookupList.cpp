#include "LookupList.h"

#include "platform/db/DataSet.h"
#include "platform/db/DisabledControls.h"
#include "platform/db/Field.h"

#include <QScopedValueRollback>

namespace kest::dbui {

void LookupList::SetKeyField(const QString& name)
{
    keyField_ = name;
    reload();
}

void LookupList::SetListField(const QString& name)
{
    listField_ = name;
    reload();
}

int LookupList::rowOf(const QVariant& value) const
{
    if (!value.isValid()) {
        return -1;
    }
    for (int i = 0; i < keys_.size(); ++i) {
        // A text key may stand for a number and the other way round.
        if (keys_[i] == value || keys_[i].toString() == value.toString()) {
            return i;
        }
    }
    return -1;
}

void LookupList::reload()
{
    // Walking the list data set makes it announce a change when its
    // controls come back; that change is this reload's own.
    if (loading_) {
        return;
    }
    QScopedValueRollback guard(loading_, true);
    TDataSet* ds = DataSet();
    // A list being edited is left alone: moving would post its edit.
    if (ds != nullptr && Active() && ds->State() != dsBrowse) {
        return;
    }
    keys_.clear();
    texts_.clear();
    TField* key = Active() && ds != nullptr ? ds->FindField(keyField_) : nullptr;
    TField* text = Active() && ds != nullptr ? ds->FindField(listField_.isEmpty() ? keyField_ : listField_) : nullptr;
    if (key != nullptr && text != nullptr) {
        const TBookmark here = ds->GetBookmark();
        kest::db::DisabledControls quiet(*ds);
        for (ds->First(); !ds->Eof(); ds->Next()) {
            keys_.append(key->Value());
            texts_.append(text->DisplayText());
        }
        if (!here.isEmpty()) {
            ds->GotoBookmark(here);
        }
    }
    onChange_();
}

} // namespace kest::dbui
