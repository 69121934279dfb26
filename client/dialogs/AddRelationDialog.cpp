#include "client/app/WorkData.h"

#include "client/dialogs/RelateForm.h"
#include "data/services/MsgBox.h"
#include "data/tables/KestDB.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

#include <QDialog>

bool TWorkData::AddRelationDialog(TDataSet& Table)
{
    TField* title = Table.FindField(fld_Title);
    return AddRelationDialog(Table.Fields(0)->AsString(), title ? title->AsString() : QString());
}

bool TWorkData::AddRelationDialog(const QString& ID, const QString& Title)
{
    bool ok = false;
    const int current = ID.trimmed().toInt(&ok);
    TRelateForm form;
    const bool parentEnabled = ok && !HasRelations(current, 1);
    if (form.ExecuteRelate(ID, nullptr, true, parentEnabled, Title) != QDialog::Accepted) {
        return false;
    }
    const QString other = form.GetRelatedID();
    if (other.isEmpty()) {
        return false;
    }
    if (other.trimmed() == ID.trimmed()) {
        ShowMsgBox(QStringLiteral("Cannot Relate"), QStringLiteral("Cannot relate an item to itself."), mtError, 0,
                   mbOK);
        return false;
    }
    // The Parent choice was offered only while there was no parent; a
    // parent added meanwhile is refused by the checks of the write.
    return AddRelationship(ID, other, form.GetRelation());
}
