#include "ControlledExit.h"

#include "StartupConfig.h"
#include "WorkData.h"

#include "data/settings/QuorSQLConnect.h"
#include "data/tables/QuorLookupCache.h"
#include "platform/db/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "platform/sys/Seams.h"

namespace kest::shell {

namespace {

template <class Step>
void ignoringErrors(Step step)
{
    try {
        step();
    } catch (...) {
        // The program is ending; the next step must still run.
    }
}

} // namespace

void ReleaseDatabases()
{
    TSession& session = Session();
    for (int i = 0; i < session.DatabaseCount(); ++i) {
        TDatabase* database = session.Databases(i);
        for (TDataSet* dataSet : database->DataSets()) {
            if (dataSet->State() == dsEdit || dataSet->State() == dsInsert) {
                ignoringErrors([dataSet] { dataSet->Cancel(); });
            }
        }
        ignoringErrors([database] {
            if (database->Connected() && database->InTransaction()) {
                database->Rollback();
            }
        });
        ignoringErrors([database] { database->Close(); });
    }
    // Freed here, while the session they belong to still exists.
    sharedLookupCache().reset();
    clientState().SQLConnection.reset();
    clientState().LookupsDatabase.reset();
    clientState().MainDatabase.reset();
}

void installControlledExit()
{
    kest::setHaltHandler([](int) {
        // The data module signs the user off through the databases, so it
        // goes first; left to the end of the process it would reach them
        // after they were freed.
        ignoringErrors([] { clientState().WorkData.reset(); });
        ReleaseDatabases();
    });
}

} // namespace kest::shell
