/*
 * Keeps one process-wide set of replaceable hooks that the data code consults through a read-only
 * reference. Setters go through changing(), which ties the set into the program-wide reset before
 * handing it out, while reads and the reset itself go straight to seams(). Setting an empty
 * function removes a hook, so callers test a hook before calling it.
 */
#include "DataSeams.h"

#include "platform/sys/Seams.h"

namespace kest {

namespace {

DataSeams& seams()
{
    // Built on first use, so a hook can be set even while other files' statics are still being
    // initialised.
    static DataSeams s;
    return s;
}

// The first change registers the reset with the program's seams, so a run
// that resets its seams (the test main) also empties these.
DataSeams& changing()
{
    // Runs once per process, so setting hooks again after a reset adds no second registration. If
    // registering throws, the hook is not stored and the next setter tries again.
    static const bool registered = [] {
        addSeamReset(&resetDataSeams);
        return true;
    }();
    (void)registered;
    return seams();
}

} // namespace

const DataSeams& dataSeams()
{
    return seams();
}

void resetDataSeams()
{
    // Assigns into the same object, so references from dataSeams() stay valid and see the
    // defaults.
    seams() = DataSeams();
}

void setDatabaseUpgradeCheckHook(std::function<int(TTable* Log, TTable* LogAtt, TTable& People)> hook)
{
    changing().DatabaseUpgradeCheckHook = std::move(hook);
}

void setCreateDatabasesHook(std::function<TDatabase*()> hook)
{
    changing().CreateDatabasesHook = std::move(hook);
}

void setPrepareDataSetHook(std::function<void(TDataSet&)> hook)
{
    changing().PrepareDataSetHook = std::move(hook);
}

void setLogRuleLookupTableHook(std::function<QString(const QString& FieldName)> hook)
{
    changing().LogRuleLookupTableHook = std::move(hook);
}

// The hook returns nothing; its answer is whatever it leaves in the string passed by reference.
void setSiteFieldNameHook(std::function<void(QString& fieldName)> hook)
{
    changing().SiteFieldNameHook = std::move(hook);
}

void setFilterFieldNameHook(std::function<void(QString& fieldName)> hook)
{
    changing().FilterFieldNameHook = std::move(hook);
}

// TQuorTabList::CheckTabView runs this hook on its probe before comparing names, so it affects
// which tab profiles are accepted.
void setFilterTableDatabaseHook(std::function<void(TFilterTable& table)> hook)
{
    changing().FilterTableDatabaseHook = std::move(hook);
}

void setFilterTableIndexNameHook(std::function<void(QString& indexName)> hook)
{
    changing().FilterTableIndexNameHook = std::move(hook);
}

void setFilterTableNamesHook(std::function<void(QStringList& names)> hook)
{
    changing().FilterTableNamesHook = std::move(hook);
}

void setFilterTableLinesHook(std::function<void(QStringList& lines)> hook)
{
    changing().FilterTableLinesHook = std::move(hook);
}

void setFilterTableCalcFieldHook(std::function<void(TFilterTable& table, QStringList& names, bool rowsShown)> hook)
{
    changing().FilterTableCalcFieldHook = std::move(hook);
}

void setFilterTablePrepareHook(std::function<void(TFilterTable& table, TQuery& query)> hook)
{
    changing().FilterTablePrepareHook = std::move(hook);
}

// The stored hook itself returns a second callable, which can be empty too.
void setBusyWindowHook(std::function<std::function<void()>(QObject* Owner)> hook)
{
    changing().BusyWindowHook = std::move(hook);
}

} // namespace kest
