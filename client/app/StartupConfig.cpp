#include "StartupConfig.h"

#include "data/settings/QuorSQLConnect.h"
#include "data/tables/TableMapper.h"
#include "platform/db/Database.h"

bool MailEnabled = true;
bool FieldRenames = false;
std::unique_ptr<TableMapper> NameMapper;
QString PrintTemplateDir;
QString DefaultTabFile;
QString LogDir;
QString LookupsDir;
QString TempDir;
QString NetControlDir;
std::unique_ptr<TDatabase> MainDatabase;
std::unique_ptr<TDatabase> LookupsDatabase;
QString LookupsDatabaseName;
std::unique_ptr<TQuorSQLConnect> SQLConnection;
