#include "RequestSave.h"

#include "data/views/FilterTable.h"
#include "platform/db/Savepoint.h"

TRequestSave::TRequestSave(TRequestSaveHost& Host, TFilterTable& TabLog, TFilterTable* TabComments)
    : host_(Host), tabLog_(TabLog), tabComments_(TabComments)
{
}

TRequestSave::~TRequestSave() = default;

void TRequestSave::BindEvents() {}
void TRequestSave::NewRecord() {}
void TRequestSave::NewRelated(int) {}
void TRequestSave::Duplicate1Click(int) {}
bool TRequestSave::SaveButtonClick() { return false; }
void TRequestSave::CancelButton1Click() {}
void TRequestSave::ClearOrigValues(TDataSet&) {}
void TRequestSave::TabLogAfterInsert(TDataSet&) {}
void TRequestSave::SetOrigValues(TDataSet&) {}
void TRequestSave::TabLogBeforePost(TDataSet&) {}
void TRequestSave::TabLogPostError(TDataSet&, EDatabaseError&, TDataAction&) {}
void TRequestSave::TabLogAfterPost(TDataSet&) {}
void TRequestSave::TabLogAfterCancel(TDataSet&) {}
void TRequestSave::TabLogAfterDelete(TDataSet&) {}
void TRequestSave::TabLogAfterOpen(TDataSet&) {}
void TRequestSave::TabLogBeforeClose(TDataSet&) {}
bool TRequestSave::CheckRelatedState(bool) { return false; }
bool TRequestSave::StampMemoAuthor(TField&, TField&, TField&) { return false; }
void TRequestSave::refuse() {}
void TRequestSave::beginTransaction() {}
void TRequestSave::endTransaction(bool) {}
void TRequestSave::restoreEntries() {}

QList<int> CollectChildren(int) { return {}; }
bool CollectParents(int, QStringList&, QString&) { return true; }
bool IsClosedStatus(const QString&) { return false; }
