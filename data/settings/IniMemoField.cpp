// TIniMemo's memo mode: the document's lines live in a memo field.

#include "IniMemo.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

namespace {
[[noreturn]] void noField() { throw ELogicError(QStringLiteral("Memo field is not assigned.")); }
} // namespace

void TIniMemo::LoadFromField()
{
    if (!MemoField) {
        noField();
    }
    // A table in browse state may hold an old copy of the record: read the stored text.
    TDataSet* dataSet = MemoField->DataSet();
    if (dataSet && dataSet->State() == dsBrowse && dynamic_cast<TTable*>(dataSet)) {
        dataSet->Refresh();
    }
    SetText(MemoField->AsString());
}

void TIniMemo::SaveToField()
{
    if (!MemoField) {
        noField();
    }
    MemoField->SetAsString(Text());
}
